#!/bin/sh
# The libraries an ELF file needs at run time must all be among those named.
#   check_elf_needed.sh OBJDUMP FILE LIBRARY...
set -eu
objdump=$1
file=$2
shift 2
status=0
needed=$("$objdump" -p "$file" | awk '$1 == "NEEDED" { print $2 }')
for library in $needed; do
  allowed=no
  for name in "$@"; do
    [ "$library" = "$name" ] && allowed=yes
  done
  if [ $allowed = no ]; then
    echo "$file needs $library, which is not one of: $*" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "$file needs:" $needed
exit $status
