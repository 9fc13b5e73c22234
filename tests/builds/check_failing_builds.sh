#!/usr/bin/env bash
# check_failing_builds.sh ROOT BUILD_DIR
# A build that cannot compile must fail loudly:
# - scripts/build.sh with a source that does not compile exits non-zero and
#   shows the compiler's message for it;
# - a forms source including a header of the app layer does not compile,
#   while one including its own and lower layers' headers does.
set -u
root="$1"
build="$2"
fail=0
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

"$root/scripts/build.sh" deliberately_broken >"$scratch/build.log" 2>&1
status=$?
if [ "$status" -eq 0 ]; then
  echo "build.sh reported success for a source that does not compile"; fail=1
fi
if ! grep -q "deliberately_broken.cpp.*error" "$scratch/build.log"; then
  echo "build.sh did not show the compiler's error:"; tail -n 20 "$scratch/build.log"; fail=1
fi

if cmake --build "$build" --target upward_include >"$scratch/upward.log" 2>&1; then
  echo "a forms source compiled with an app header"; fail=1
elif ! grep -q "app/startup.h" "$scratch/upward.log"; then
  echo "the upward include failed for another reason:"; tail -n 20 "$scratch/upward.log"; fail=1
fi
if ! cmake --build "$build" --target downward_include >"$scratch/downward.log" 2>&1; then
  echo "a forms source could not include its own or base's headers:"; tail -n 20 "$scratch/downward.log"; fail=1
fi
exit $fail
