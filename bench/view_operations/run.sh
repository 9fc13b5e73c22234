#!/usr/bin/env bash
# Builds the x86_64 program (with the engine stand-in) and prints the figures
# of a page capture and of the text conversions, under wine64.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
build=out/bench-view-operations
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake \
  -DLK_OUTPUT_DIR="$root/$build/bin" >/dev/null
cmake --build "$build" -j2 --target view_operations_bench standin_node >/dev/null
scripts/with-test-env.sh "$build" /usr/lib/wine/wine64 "$root/$build/bin/view_operations_bench.exe"
