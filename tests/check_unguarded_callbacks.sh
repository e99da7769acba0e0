#!/bin/sh
# The callbacks the host calls without the floating-point state guard
# (create, destroy, the panels' get, set and change notification, input
# events, flags, render init and cleanup, the no-error new-time, start-up,
# shutdown and the activations) run in the host's state, so neither they nor
# any function of the module they call may hold a floating-point arithmetic,
# comparison or conversion instruction: such work belongs behind the guard
# (module/entries.h).
#   check_unguarded_callbacks.sh OBJDUMP IMAGE
set -eu
objdump=$1
image=$2
"$objdump" -d --no-show-raw-insn "$image" | awk -v image="$image" '
  function own(name) { return name ~ /^_ZN6kavrix/ }
  function root(name) {
    return own(name) && name ~ /(create|destroy|[Pp]anelGet|[Pp]anelSet|ChangeNotify|[Ii]nputEvent|activate|Activate|zeroFlags|noErrorInit|viewRenderInit|doNothingCleanup|noErrorNewTime|startup|shutdown)/
  }
  /^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); known[fn] = 1; next }
  fn == "" { next }
  $2 ~ /^((add|sub|mul|div|sqrt|min|max)[sp][sd]|cvt[a-z0-9]*|u?comis[sd]|round[sp][sd]|cmp[a-z]*[sp][sd])$/ {
    if (!(fn in fp)) fp[fn] = $2
  }
  $2 ~ /^(call|jmp)/ && $NF ~ /^<.*>$/ {
    callee = $NF; gsub(/[<>]/, "", callee); sub(/\+0x[0-9a-f]+$/, "", callee)
    if (own(callee) && callee != fn) calls[fn] = calls[fn] " " callee
  }
  END {
    n = 0
    for (f in known) if (root(f)) { queue[++n] = f; seen[f] = f }
    if (n == 0) { print image ": no unguarded callback found"; exit 1 }
    roots = n
    for (i = 1; i <= n; ++i) {
      f = queue[i]
      if (f in fp) { print image ": " fp[f] " in " f ", reached from " seen[f]; bad = 1 }
      k = split(calls[f], next_, " ")
      for (j = 1; j <= k; ++j) if (!(next_[j] in seen)) { seen[next_[j]] = seen[f]; queue[++n] = next_[j] }
    }
    if (bad) exit 1
    print image ": no floating-point instruction in the " roots " unguarded callbacks and the " n - roots " functions they call"
  }'
