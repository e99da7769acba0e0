#!/bin/sh
# The module's dynamic symbol table must define exactly one symbol.
set -eu
symbols=$(nm -D --defined-only "$1" | awk '{print $NF}' | sort)
if [ "$symbols" != "_mod_descrip" ]; then
  echo "expected only _mod_descrip, found:" >&2
  echo "$symbols" >&2
  exit 1
fi
echo "exports: $symbols"
