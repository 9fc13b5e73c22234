#!/usr/bin/env bash
# Builds the page, both programs and the release folder:
#   out/i686/Larkspan.exe    the shipped 32-bit program
#   out/x86_64/...           the 64-bit test build and test programs
#   out/release/             what a user unpacks
# scripts/build.sh TARGET... builds only those CMake targets, in both
# architectures, and leaves the release folder alone. A failed build stops
# the script with the compiler's messages and a non-zero exit.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh

jobs="${LK_JOBS:-2}"
targets=()
for target in "$@"; do targets+=(--target "$target"); done

if [ -f page/package.json ]; then
  (cd page && npm run --silent build >/dev/null)
fi

for arch in i686 x86_64; do
  build="out/build-$arch"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake" \
      -DLK_OUTPUT_DIR="$root/out/$arch" >/dev/null
  fi
  # Progress lines are left out; under pipefail the build's own status is the
  # line's status, since the filter never fails (even with nothing to show).
  cmake --build "$build" -j "$jobs" "${targets[@]}" | { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }
done
if [ ${#targets[@]} -gt 0 ]; then exit 0; fi

# The release folder: the 32-bit program and the engine's default settings.
rm -rf out/release
mkdir -p out/release
cp out/i686/Larkspan.exe out/release/
if [ -d conf ]; then cp -r conf/. out/release/; fi
echo "build: out/i686/Larkspan.exe, out/x86_64/Larkspan.exe, out/release/"
