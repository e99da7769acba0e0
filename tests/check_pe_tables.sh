#!/bin/sh
# Reads a Windows x64 image's export and import tables.
#   check_pe_tables.sh OBJDUMP IMAGE [EXPORT...]
# Fails unless the image is PE32+ for x86-64, exports exactly the names
# given (none for a program), and imports only from the operating system's
# own libraries: the C and C++ runtimes must be linked in.
set -eu
objdump=$1
image=$2
shift 2
expected=$(printf '%s\n' "$@" | sed '/^$/d' | sort)

dump=$("$objdump" -p "$image")
status=0

if ! printf '%s\n' "$dump" | grep -q 'file format pei-x86-64'; then
  echo "$image: not a PE32+ x86-64 image" >&2
  status=1
fi
if [ -n "$expected" ] && ! printf '%s\n' "$dump" | grep -q '^[[:space:]]*DLL$'; then
  echo "$image: not marked as a DLL" >&2
  status=1
fi

# Every exported name, and the count of export address slots, so that an
# export by ordinal only is caught too.
exports=$(printf '%s\n' "$dump" | awk '
  /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
  names && /^[[:space:]]*$/ { names = 0 }
  names { print $NF }' | sort)
slots=$(printf '%s\n' "$dump" | awk '
  /^Number in:/ { counting = 1; next }
  counting && /Export Address Table/ { print $NF; exit }')
count=$(printf '%s\n' "$expected" | sed '/^$/d' | wc -l)
if [ "$exports" != "$expected" ]; then
  echo "$image: exports differ; expected:" >&2
  printf '  %s\n' $expected >&2
  echo "found:" >&2
  printf '  %s\n' $exports >&2
  status=1
fi
if [ "$count" -gt 0 ] && [ "$((0x${slots:-0}))" -ne "$count" ]; then
  echo "$image: $((0x${slots:-0})) export address slots, expected $count" >&2
  status=1
fi

# The descriptor is data: each export must lie in a section without code.
if [ -n "$expected" ]; then
  base=$(printf '%s\n' "$dump" | awk '$1 == "ImageBase" { print $2; exit }')
  sections=$("$objdump" -h "$image" | awk '
    $1 ~ /^[0-9]+$/ { name = $2; size = $3; vma = $4; next }
    name != "" { print name, vma, size, ($0 ~ /CODE/ ? "code" : "data"); name = "" }')
  for rva in $(printf '%s\n' "$dump" | awk '/Export RVA/ { print $(NF - 2) }'); do
    address=$((0x$base + 0x$rva))
    kind=$(printf '%s\n' "$sections" | while read -r name vma size flags; do
      if [ "$address" -ge "$((0x$vma))" ] && [ "$address" -lt "$((0x$vma + 0x$size))" ]; then
        echo "$name $flags"
        break
      fi
    done)
    case $kind in
      *" data") ;;
      *)
        echo "$image: export at RVA $rva is not in a data section (${kind:-none})" >&2
        status=1
        ;;
    esac
  done
fi

imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/ { print $NF }')
if [ -z "$imports" ]; then
  echo "$image: no import table" >&2
  status=1
fi
for dll in $imports; do
  case $(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll | ntdll.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll | \
      api-ms-win-core-*.dll | advapi32.dll | user32.dll | shell32.dll | ws2_32.dll | \
      bcrypt.dll | bcryptprimitives.dll) ;;
    *)
      echo "$image: imports $dll, which is not an operating-system library" >&2
      status=1
      ;;
  esac
done

if [ "$status" -eq 0 ]; then
  echo "$image: exports [$(echo $exports)], imports [$(echo $imports)]"
fi
exit $status
