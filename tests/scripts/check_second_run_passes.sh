#!/usr/bin/env bash
# The summary's list of tests that passed only when run again: exactly the
# tests that failed (in any way) and then passed, whatever else the log holds.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
expected=$'Suite.Flaky\nTable/Rows.Case/3'
actual="$("$here/../../scripts/second_run_passes.sh" "$here/ctest_repeat.log")"
if [ "$actual" != "$expected" ]; then
  printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$actual"
  exit 1
fi
# A run without repeats lists nothing.
empty="$(printf '1/1 Test #1: Suite.Good ......   Passed    0.07 sec\n' | "$here/../../scripts/second_run_passes.sh" /dev/stdin)"
[ -z "$empty" ] || { echo "listed for a clean run: $empty"; exit 1; }
