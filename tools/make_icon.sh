#!/usr/bin/env bash
# make_icon.sh SVG ICO: renders the SVG at 16, 24, 32, 48 and 64 pixels (32 bits
# per pixel, with alpha) and packs them into one Windows icon.
set -euo pipefail
svg="$1"; ico="$2"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
pngs=()
for size in 16 24 32 48 64; do
  rsvg-convert -w "$size" -h "$size" -o "$work/$size.png" "$svg"
  pngs+=("$work/$size.png")
done
# The 64-pixel picture is stored uncompressed (-r is for PNG-compressed entries).
icotool -c -o "$ico" "${pngs[@]}"
