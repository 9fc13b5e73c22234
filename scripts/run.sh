#!/usr/bin/env bash
# Sets up, builds and starts the program (the 64-bit build under wine64).
# With a display it runs there; without one it runs in a private Xvfb, saves a
# screenshot to out/screenshot.png and closes after a few seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/build.sh

run=out/run
rm -rf "$run"; mkdir -p "$run"
cp out/x86_64/Larkspan.exe "$run/"
if [ -d conf ]; then cp -r conf/. "$run/"; fi
# The engine: the stand-in, until a real one is built for this machine.
[ -f out/x86_64/node.dll ] && cp out/x86_64/node.dll "$run/"

if [ -n "${DISPLAY:-}" ]; then
  export WINEPREFIX="${WINEPREFIX:-$root/out/run-prefix}" WINEDEBUG=-all LANG=C.UTF-8
  exec /usr/lib/wine/wine64 "$run/Larkspan.exe"
fi

scripts/with-test-env.sh out/run-env bash -c '
  cd "$1"
  /usr/lib/wine/wine64 Larkspan.exe &
  sleep "${LK_RUN_SECONDS:-8}"
  import -window root ../screenshot.png
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
' _ "$root/$run"
echo "run: screenshot saved to out/screenshot.png"
