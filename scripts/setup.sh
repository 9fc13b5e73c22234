#!/usr/bin/env bash
# Installs everything building, running and testing need. Idempotent and quiet:
# a second run on a ready machine returns in a moment.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools binutils-mingw-w64
  cmake ninja-build googletest
  wine wine64 xvfb x11-utils imagemagick fonts-wqy-microhei
  aria2 transmission-cli mktorrent python3-libtorrent
  qemu-user-static gcc-i686-linux-gnu libc6-dev-i386-cross
  chromium chromium-headless-shell libstb-dev librsvg2-bin icoutils xxd
  nlohmann-json3-dev
  locales hyperfine
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The page's own tools, pinned by its lock file: installed again whenever the
# lock file is newer than what was installed from it.
if [ -f "$here/page/package-lock.json" ]; then
  installed="$here/page/node_modules/.package-lock.json"
  if [ ! -f "$installed" ] || [ "$here/page/package-lock.json" -nt "$installed" ]; then
    (cd "$here/page" && npm ci --silent --no-audit --no-fund >/dev/null)
  fi
fi
