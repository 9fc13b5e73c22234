#!/usr/bin/env bash
# second_run_passes.sh CTEST_LOG: the names of the tests that failed and then
# passed when CTest ran them again (--repeat until-pass), one a line, sorted.
# CTest writes a status line for every run of a test:
#   "12/80 Test #12: name ......***Failed  0.1 sec" and, for the run again,
#   "      Test #12: name ......   Passed  0.1 sec".
set -euo pipefail
awk '
  /Test +#[0-9]+: / {
    name = $0
    sub(/.*Test +#[0-9]+: /, "", name)
    sub(/ \.+.*$/, "", name)
    if ($0 ~ /\.+ +Passed/) { last[name] = "passed" } else { last[name] = "failed"; failedOnce[name] = 1 }
  }
  END { for (name in failedOnce) if (last[name] == "passed") print name }
' "$1" | sort
