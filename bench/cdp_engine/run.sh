#!/usr/bin/env bash
# bench/cdp_engine/run.sh: figures of the DevTools engine with Debian's
# headless shell and its full Chromium side by side (see bench.cpp and
# footprint.py). Needs the x86_64 test build (cdp_engine_bench.exe beside
# cdp/node.dll, Larkspan.exe); BUILD names its output folder (default
# out/x86_64); RUNS the starts measured per browser (default 10).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${BUILD:-$root/out/x86_64}"
browsers=()
for browser in /usr/lib/chromium/chromium-headless-shell /usr/bin/chromium; do
  [ -x "$browser" ] && browsers+=("$browser")
done
[ "${#browsers[@]}" -gt 0 ] || { echo "bench: neither chromium-headless-shell nor chromium is installed"; exit 1; }
exec "$root/scripts/with-test-env.sh" "$root/out/bench-cdp/env" bash -c '
  bin="$1"; root="$2"; shift 2
  for browser in "$@"; do
    echo "== $browser (load $(cut -d" " -f1-3 /proc/loadavg))"
    LARKSPAN_BROWSER="Z:${browser//\//\\}" /usr/lib/wine/wine64 "$bin/cdp_engine_bench.exe" 2>/dev/null
  done
  args=()
  for browser in "$@"; do args+=(--browser "$browser"); done
  /usr/bin/python3 "$root/bench/cdp_engine/footprint.py" "$bin" --runs "${RUNS:-10}" "${args[@]}"
' _ "$bin" "$root" "${browsers[@]}"
