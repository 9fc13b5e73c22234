#!/usr/bin/env bash
# Sets up, builds and runs every test suite. The last line sums them all:
#   N passed, N failed
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/build.sh || { echo "build failed"; echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
add() { passed=$((passed + $1)); failed=$((failed + $2)); printf '%-28s %5d passed, %d failed\n' "$3" "$1" "$2" >> out/test-summary.txt; }
: > out/test-summary.txt

# Every CTest suite of the 64-bit build, under wine64 with a private prefix and display.
# A test that fails is run once more, so a rare hiccup of a browser or program
# started under Wine does not fail the run; a real fault fails twice. The
# summary names every test that passed only when run again.
log=out/ctest.log
scripts/with-test-env.sh out/test-env \
  ctest --test-dir out/build-x86_64 --output-on-failure -j "${LK_JOBS:-2}" --timeout 300 \
  --repeat until-pass:2 > "$log" 2>&1
tail -n 40 "$log" | sed -n '/tests passed/,$p'
line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
if [ -n "$line" ]; then
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  add $((total - bad)) "$bad" "native and wine tests"
else
  cat "$log" | tail -n 30
  add 0 1 "native and wine tests"
fi

# The page's own suites (lints, unit and browser tests).
if [ -f page/package.json ]; then
  (cd page && npm test) > out/page-test.log 2>&1
  last=$(tail -n 1 out/page-test.log)
  if [[ "$last" =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    add "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "page"
  else
    tail -n 30 out/page-test.log
    add 0 1 "page"
  fi
fi

echo
cat out/test-summary.txt
second_run=$(scripts/second_run_passes.sh "$log" 2>/dev/null || true)
if [ -n "$second_run" ]; then
  echo
  echo "Passed only when run again ($(wc -l <<<"$second_run")):"
  sed 's/^/  /' <<<"$second_run"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
