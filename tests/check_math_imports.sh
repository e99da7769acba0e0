#!/bin/sh
# The built module takes no mathematics from the C library:
#   - it needs (ELF) or imports (PE) no C mathematics function;
#   - on ELF, it does not need libm at all;
#   - its code holds no x87 transcendental or control instruction, except an
#     x87 reset in a runtime start-up routine that only start-up code calls,
#     which is printed with where it is.
#   check_math_imports.sh OBJDUMP IMAGE PENDING_LIST
# PENDING_LIST names the functions still allowed from the C library, one a
# line. Exit 0 when nothing is found; 77 (skipped) when all that is found
# belongs to a listed function, after printing it; 1 for anything else.
set -eu
objdump=$1
image=$2
pending=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$3" | tr -d ' \r')

# C99's <math.h> with its float and long double forms, and the common
# extensions; a leading underscore is the Microsoft runtime's spelling.
base="acos acosh asin asinh atan atan2 atanh cbrt ceil copysign cos cosh drem erf erfc exp exp10
exp2 expm1 fabs fdim finite floor fma fmax fmin fmod frexp gamma hypot ilogb isinf isnan j0 j1
jn ldexp lgamma llrint llround log log10 log1p log2 logb lrint lround modf nan nearbyint nextafter
nexttoward pow pow10 remainder remquo rint round scalb scalbln scalbn significand sin sincos sinh
sqrt tan tanh tgamma trunc y0 y1 yn"
isMath() {
  name=${1#_}
  name=${name#_}
  for b in $base; do
    case $name in "$b" | "${b}f" | "${b}l" | "${b}_finite" | "${b}f_finite" | "${b}l_finite") return 0 ;; esac
  done
  return 1
}
# The listed function a symbol belongs to, if any (sincos serves sin and cos).
owner() {
  name=${1#_}
  name=${name#_}
  name=${name%_finite}
  for p in $pending; do
    case $name in
      "$p") echo "$p"; return 0 ;;
      sincos) case $p in sin | cos) echo "$p"; return 0 ;; esac ;;
    esac
  done
  return 1
}

format=$("$objdump" -f "$image" | awk '/file format/ { print $NF }')
case $format in
  pei-x86-64)
    symbols=$("$objdump" -p "$image" | awk '
      /^[[:space:]]*DLL Name:/ { dll = $NF; next }
      dll != "" && /^[[:space:]]*[0-9a-fA-F]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]+$/ { print $NF }')
    ;;
  elf64-x86-64)
    nm=${objdump%objdump}nm
    symbols=$("$nm" -D --undefined-only "$image" | awk '{ sub(/@.*/, "", $NF); print $NF }')
    ;;
  *)
    echo "$image: unknown format '$format'" >&2
    exit 1
    ;;
esac

failed=0
allowed=""
for s in $symbols; do
  isMath "$s" || continue
  if who=$(owner "$s"); then
    allowed="$allowed $s"
  else
    echo "$image: takes $s from the C library" >&2
    failed=1
  fi
done

if [ "$format" = elf64-x86-64 ] && [ -z "$pending" ]; then
  if "$objdump" -p "$image" | grep -q 'NEEDED[[:space:]]*libm\.'; then
    echo "$image: still linked with the C mathematics library" >&2
    failed=1
  fi
fi

# x87 instructions, each with the function it is in. Allowed only while some
# function is still taken from the C library: its code is linked in on PE.
# The runtime's constructor and destructor lists are pointers the linker
# places in .text on PE: their bytes decode as whatever the addresses spell.
x87=$("$objdump" -d --no-show-raw-insn "$image" | awk '
  /^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); data = fn ~ /^__(C|D)TOR_LIST__$/; next }
  data { next }
  $2 ~ /^(fsin|fcos|fsincos|fptan|fpatan|fyl2x|fyl2xp1|f2xm1|fscale|fprem|fprem1|frndint|fldcw)$/ {
    print $2 " in " fn
  }' | sort | uniq -c)
if [ -n "$x87" ]; then
  if [ -n "$pending" ]; then
    echo "x87 instructions, allowed while functions come from the C library:"
    echo "$x87"
  else
    echo "$image: x87 instructions:" >&2
    echo "$x87" >&2
    failed=1
  fi
fi

# Instructions that reset or reload the x87 state. The mingw-w64 runtime's
# _fpreset (fninit) is linked into kavrix.p: the loader runs it through the
# runtime's TLS callback on every thread that starts after the DLL is loaded.
# It is allowed there, and only while start-up code alone calls it; no node
# uses x87 arithmetic, so the reset changes none of the module's results.
startup="__mingw_TLScallback _CRT_INIT DllMainCRTStartup _DllMainCRTStartup pre_c_init __main"
reset=$("$objdump" -d --no-show-raw-insn "$image" | awk -v startup="$startup" '
  BEGIN { n = split(startup, s, " "); for (i = 1; i <= n; i++) ok[s[i]] = 1 }
  /^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); data = fn ~ /^__(C|D)TOR_LIST__$/; next }
  data { next }
  $2 ~ /^(fninit|finit|fnclex|fclex|fldenv|frstor|fnsave|fsave)$/ { at[fn] = at[fn] " " $2 }
  $2 ~ /^call/ && $NF ~ /^<.*>$/ {
    callee = $NF; gsub(/[<>]/, "", callee); sub(/\+0x[0-9a-f]+$/, "", callee)
    callers[callee] = callers[callee] " " fn
  }
  END {
    for (f in at) {
      from = callers[f]; bad = (f != "_fpreset")
      m = split(from, c, " ")
      for (i = 1; i <= m; i++) if (!(c[i] in ok)) bad = 1
      print (bad ? "bad" : "ok") ":" at[f] " in " f " (called from" (from == "" ? " nowhere" : from) ")"
    }
  }' | sort -u)
if [ -n "$reset" ]; then
  if echo "$reset" | grep -q '^bad:'; then
    echo "$image: x87 state reset outside the runtime's start-up:" >&2
    echo "$reset" | sed -n 's/^bad://p' >&2
    failed=1
  fi
  if echo "$reset" | grep -q '^ok:'; then
    echo "x87 state reset in the runtime's start-up, reached by no node:"
    echo "$reset" | sed -n 's/^ok://p'
  fi
fi

[ "$failed" -eq 0 ] || exit 1
if [ -n "$allowed" ] || { [ -n "$x87" ] && [ -n "$pending" ]; }; then
  echo "still from the C library:$allowed"
  echo "not yet the module's own: $(echo $pending)"
  exit 77
fi
echo "$image: no mathematics from the C library"
exit 0
