#!/bin/sh
# Reads the version a Windows image carries: its version resource (the
# numbers and the texts Windows shows under Properties > Details) and the
# "Kavrix VERSION" text that kavrix-host --version finds in the module.
#   check_version_resource.sh OBJDUMP STRINGS IMAGE VERSION [FILENAME]
# FILENAME is the name the resource gives the file (default kavrix.p); only
# the module carries the text.
set -eu
objdump=$1
strings=$2
image=$3
version=$4
filename=${5:-kavrix.p}
status=0
fail() {
  echo "$image: $*" >&2
  status=1
}

# Type 16 is a version resource.
if ! "$objdump" -p "$image" | grep -q 'Entry: ID: 0x000010,'; then
  fail "no version resource"
fi

# The fixed part: signature 0xFEEF04BD, structure version 1.0, then the file
# and product versions as major.minor and patch.0, little-endian words.
le32() { printf '%08x' "$1" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/'; }
IFS=. read -r major minor patch <<END
$version
END
high=$(le32 $((major * 65536 + minor)))
low=$(le32 $((patch * 65536)))
expected="bd04effe00000100$high$low$high$low"
offset=$("$objdump" -h "$image" | awk '$2 == ".rsrc" { print $6 }')
size=$("$objdump" -h "$image" | awk '$2 == ".rsrc" { print $3 }')
if [ -z "$offset" ]; then
  fail "no .rsrc section"
else
  bytes=$(od -An -tx1 -v -j $((0x$offset)) -N $((0x$size)) "$image" | tr -d ' \n')
  case $bytes in
    *"$expected"*) ;;
    *) fail "the fixed version words are not $version.0 (expected $expected)" ;;
  esac
fi

# The texts, as UTF-16 strings: each name is followed by its value.
texts=$("$strings" -a -el "$image")
for pair in "FileVersion=$version" "ProductVersion=$version" "ProductName=Kavrix" \
  "OriginalFilename=$filename" "FileDescription=" "LegalCopyright=" "CompanyName="; do
  name=${pair%%=*}
  want=${pair#*=}
  value=$(printf '%s\n' "$texts" | awk -v name="$name" 'found { print; exit } $0 == name { found = 1 }')
  if [ -z "$value" ]; then
    fail "no $name text"
  elif [ -n "$want" ] && [ "$value" != "$want" ]; then
    fail "$name is \"$value\", expected \"$want\""
  fi
done
case $(printf '%s\n' "$texts" | awk '$0 == "LegalCopyright" { getline; print; exit }') in
  *"The Kavrix authors"*) ;;
  *) fail "LegalCopyright does not name The Kavrix authors" ;;
esac

if [ "$filename" = kavrix.p ] && ! "$strings" -a "$image" | grep -qx "Kavrix $version"; then
  fail "no \"Kavrix $version\" text"
fi

if [ "$status" -eq 0 ]; then
  echo "$image: version resource of $version"
fi
exit $status
