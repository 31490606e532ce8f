#!/usr/bin/env bash
# Draws the application icons (run once; the PNGs are kept in the repository).
# A dark rounded tile, a green inner tile and a dark "P" mark, drawn large and
# scaled down so the small sizes stay smooth.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

dark='#0F1115'   # rgb(15, 17, 21)
green='#5FD49A'  # rgb(95, 212, 154)
big="$(mktemp --suffix=.png)"
trap 'rm -f "$big"' EXIT

convert -size 1024x1024 xc:none \
  -fill "$dark" -draw 'roundrectangle 0,0 1023,1023 224,224' \
  -fill "$green" -draw 'roundrectangle 88,88 935,935 168,168' \
  -fill none -stroke "$dark" -strokewidth 104 \
  -draw 'stroke-linecap round stroke-linejoin round path "M 388,772 L 388,276 L 556,276 A 150,150 0 0 1 556,576 L 388,576"' \
  "$big"

for entry in 32x32:32 128x128:128 128x128@2x:256; do
  name="${entry%%:*}" size="${entry##*:}"
  convert "$big" -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time PNG32:"${name}.png"
done
