#!/usr/bin/env bash
# Builds the x86_64 program (with its tests' helpers) and prints the host
# window's paint and dispatch figures, under wine64 and a private Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
build=out/bench-host
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake \
  -DLK_OUTPUT_DIR="$root/$build/bin" >/dev/null
cmake --build "$build" -j2 --target host_paint_bench standin_node >/dev/null
scripts/with-test-env.sh "$build" /usr/lib/wine/wine64 "$root/$build/bin/host_paint_bench.exe"
