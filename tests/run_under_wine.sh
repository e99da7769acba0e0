#!/bin/sh
# Runs a Windows GoogleTest program under Wine.
#   run_under_wine.sh WINE PROGRAM REPORT [ARGS...]
# Wine can exit 0 when the program dies of an unhandled exception (its
# debugger reports the crash and ends the process), so the program only
# passes when GoogleTest also wrote its XML report at a normal end and the
# report counts no failure.
set -u
wine=$1
program=$2
report=$3
shift 3
rm -f "$report"
"$wine" "$program" --gtest_output="xml:$report" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "$program: exit status $status" >&2
  exit "$status"
fi
if [ ! -s "$report" ]; then
  echo "$program: no test report; the program did not finish normally" >&2
  exit 1
fi
summary=$(grep -m1 '<testsuites ' "$report")
case $summary in
  *' failures="0"'*' errors="0"'*) ;;
  *)
    echo "$program: the report counts failures: $summary" >&2
    exit 1
    ;;
esac
if grep -q '<failure' "$report"; then
  echo "$program: the report lists failures" >&2
  exit 1
fi
exit 0
