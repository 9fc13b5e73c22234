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
# The web-view engine: the DevTools engine when a browser is here (it
# prefers Debian's lean chromium-headless-shell to the full chromium), the
# stand-in otherwise. The download engine: Debian's aria2c behind a small
# wrapper named aria2c.exe (it drops "-D", see the wrapper).
cdp_engine=""
if { [ -x /usr/lib/chromium/chromium-headless-shell ] || [ -x /usr/bin/chromium ]; } && [ -f out/x86_64/cdp/node.dll ]; then
  cp out/x86_64/cdp/node.dll "$run/"
  cdp_engine=1
elif [ -f out/x86_64/node.dll ]; then
  cp out/x86_64/node.dll "$run/"
fi
if [ -x /usr/bin/aria2c ]; then cp cdp_engine/aria2c_wrapper.sh "$run/aria2c.exe"; fi

if [ -n "${DISPLAY:-}" ]; then
  export WINEPREFIX="${WINEPREFIX:-$root/out/run-prefix}" WINEDEBUG=-all LANG=C.UTF-8
  exec /usr/lib/wine/wine64 "$run/Larkspan.exe"
fi

# The browser needs a few seconds more to start than the stand-in.
export LK_RUN_SECONDS="${LK_RUN_SECONDS:-${cdp_engine:+20}}"
scripts/with-test-env.sh out/run-env bash -c '
  cd "$1"
  /usr/lib/wine/wine64 Larkspan.exe &
  sleep "${LK_RUN_SECONDS:-8}"
  import -window root ../screenshot.png
  # Closed like a user closes it, so the engine closes its browser.
  /usr/lib/wine/wine64 taskkill /im Larkspan.exe >/dev/null 2>&1 || true
  sleep 3
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  # Wine does not stop the Linux programs it started: the browser of this
  # prefix and the aria2c of this folder, each by its process id.
  for pid in $(pgrep -f -- "--user-data-dir=$WINEPREFIX/" || true); do kill "$pid" 2>/dev/null || true; done
  for pid in $(pgrep -x aria2c || true); do
    [ "$(readlink "/proc/$pid/cwd")" = "$1" ] && kill "$pid" 2>/dev/null || true
  done
' _ "$root/$run"
echo "run: screenshot saved to out/screenshot.png"
