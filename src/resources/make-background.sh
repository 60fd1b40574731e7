#!/usr/bin/env bash
# Draws 1.jpg, the pale paper-and-bamboo background tiled behind the main list. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 320x320 -seed 7 xc:'#f1f5ee' -attenuate 0.25 +noise Gaussian -blur 0x2 -modulate 100,15 \
  -fill none -stroke '#d5e3d2' -strokewidth 1 \
  -draw "line 0,40 320,40" -draw "line 0,120 320,120" -draw "line 0,200 320,200" -draw "line 0,280 320,280" \
  -stroke '#c9dcc5' -strokewidth 3 -draw "line 290,0 290,320" -draw "line 284,60 296,60" \
  -draw "line 284,160 296,160" -draw "line 284,260 296,260" \
  -quality 88 1.jpg
