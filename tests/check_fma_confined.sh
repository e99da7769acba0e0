#!/bin/sh
# The FMA build of the fast paths (the trigonometric functions, exp, the
# logarithms, pow and erf) stays apart from the baseline: every instruction
# of the VEX encoding (which FMA and the -mfma build's other instructions
# use) lies in a function of the FMA build's namespaces, and no other
# function calls or jumps into one. The only way in is the tables that the
# processor check picks (math/crmath/isa.h).
#   check_fma_confined.sh OBJDUMP IMAGE
set -eu
objdump=$1
image=$2
"$objdump" -d --no-show-raw-insn "$image" | awk -v image="$image" '
  function fma(name) { return name ~ /^_ZN6kavrix2cr(4trig)?3fma/ }
  /^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); next }
  $2 ~ /^v/ && $2 !~ /^ver[rw]$/ { vex[fn] = 1 }
  $2 ~ /^(call|jmp|j[a-z]+)/ && $NF ~ /^<.*>$/ {
    callee = $NF; gsub(/[<>]/, "", callee); sub(/\+0x[0-9a-f]+$/, "", callee)
    if (fma(callee) && !fma(fn)) { print image ": " fn " calls into the FMA build: " callee; bad = 1 }
  }
  END {
    n = 0
    for (f in vex) {
      if (fma(f)) { ++n; continue }
      print image ": VEX instructions outside the FMA build, in " f; bad = 1
    }
    if (n == 0) { print image ": no function of the FMA build found"; bad = 1 }
    if (bad) exit 1
    print image ": VEX instructions only in the " n " functions of the FMA build"
  }'
