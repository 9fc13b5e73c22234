#!/usr/bin/env bash
# bench/cdp_engine/run.sh: figures of the DevTools engine at 833 x 546 (see
# bench.cpp). Needs the x86_64 test build (cdp_engine_bench.exe beside
# cdp/node.dll); BUILD names its output folder (default out/x86_64).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${BUILD:-$root/out/x86_64}"
[ -x /usr/bin/chromium ] || { echo "bench: /usr/bin/chromium is not installed"; exit 1; }
exec "$root/scripts/with-test-env.sh" "$root/out/bench-cdp/env" \
  bash -c '/usr/lib/wine/wine64 "$1/cdp_engine_bench.exe" 2>/dev/null' _ "$bin"
