#!/usr/bin/env bash
# Draws the program's pictures: the start-up picture, the login background and outline, the cover picture
# over the main list and the side panel's animated picture. Needs ImageMagick 6 (convert) and the CJK font
# fonts-wqy-microhei. Writes into the folder of this script; the output is deterministic.
set -euo pipefail
cd "$(dirname "$0")"

FONT=$(fc-list | grep -i 'wqy-microhei' | head -1 | cut -d: -f1)
[ -n "$FONT" ] || { echo "fonts-wqy-microhei is needed" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# Palette (shared with make-icons.py): slate ink, misty teal, paper, wood, a seal red used sparingly.
INK='#2E4A56'; TEAL='#3D7C7A'; MIST='#DCE8E4'; PAPER='#F5F1E7'; SEAL='#A94438'

# Layered mountain ridges in mist: ridge <width> <height> <base-y> <amplitude> <seed> <colour> <blur> -> png.
# The ridge line is a sum of two sines, so it is smooth and repeatable.
ridge() {
  local w=$1 h=$2 base=$3 amp=$4 seed=$5 col=$6 blur=$7 out=$8
  local pts="0,$h" x y
  for ((x = 0; x <= w; x += 6)); do
    y=$(awk -v x="$x" -v b="$base" -v a="$amp" -v s="$seed" -v w="$w" 'BEGIN {
      printf "%d", b - a * (0.6 * sin(x / w * 6.283 * 1.3 + s) + 0.4 * sin(x / w * 6.283 * 3.1 + 2 * s)) }')
    pts="$pts $x,$y"
  done
  pts="$pts $w,$h"
  convert -size "${w}x${h}" xc:none -fill "$col" -draw "polygon $pts" -blur "0x$blur" "$out"
}

# A shelf of book spines: shelf <width> <shelf-y> <x0> <seed> -> draw commands on stdout.
shelf() {
  local width=$1 sy=$2 x=$3 seed=$4
  local colours=('#3D7C7A' '#8B6B4E' '#4A74A0' '#A94438' '#5E8C4F' '#C2A37E' '#7A5C8E' '#2E4A56' '#B8955A')
  local i=0 r bw bh c
  echo "fill #6E5440 rectangle $((x - 8)),$sy $((x + width + 8)),$((sy + 5))"
  echo "fill #8B6B4E rectangle $((x - 8)),$sy $((x + width + 8)),$((sy + 1))"
  while :; do
    r=$(( (i * 37 + seed * 11) % 97 ))
    bw=$(( 9 + r % 8 ))
    bh=$(( 44 + (r * 7) % 30 ))
    [ $((x + bw)) -le $((width + $3 - 24)) ] || break
    c=${colours[$(( (i + seed) % ${#colours[@]} ))]}
    echo "fill $c stroke #00000030 stroke-width 1 roundrectangle $x,$((sy - bh)) $((x + bw - 1)),$((sy - 1)) 1,1"
    echo "stroke none fill #F5F1E7A0 rectangle $((x + 2)),$((sy - bh + 8)) $((x + bw - 3)),$((sy - bh + 10))"
    echo "fill #F5F1E760 rectangle $((x + 2)),$((sy - 14)) $((x + bw - 3)),$((sy - 13))"
    x=$((x + bw + 1))
    i=$((i + 1))
  done
  # the last book leans against the others
  echo "fill #5E8C4F stroke #00000030 polygon $((x + 1)),$((sy - 1)) $((x + 12)),$((sy - 1)) $((x + 30)),$((sy - 50)) $((x + 19)),$((sy - 53))"
  echo "stroke none fill #F5F1E7A0 polygon $((x + 16)),$((sy - 42)) $((x + 25)),$((sy - 39)) $((x + 24)),$((sy - 37)) $((x + 15)),$((sy - 40))"
}

# ---------------------------------------------------------------- start-up picture, 431 x 323
ridge 431 323 120 18 1.0 '#C5D8D3' 3 "$TMP/r1.png"
ridge 431 323 150 14 2.3 '#AECBC5' 2 "$TMP/r2.png"
ridge 431 323 178 10 4.1 '#98BDB6' 1.2 "$TMP/r3.png"
shelf 170 292 226 3 >"$TMP/shelf-splash.mvg"
convert -size 431x323 gradient:"$MIST"-"$PAPER" \
  "$TMP/r1.png" -composite "$TMP/r2.png" -composite "$TMP/r3.png" -composite \
  \( -size 431x150 gradient:'#F5F1E700'-"$PAPER" \) -geometry +0+173 -composite \
  -draw "$(cat "$TMP/shelf-splash.mvg")" \
  -fill "$SEAL" -draw "roundrectangle 44,52 84,92 4,4" \
  -font "$FONT" -fill '#FFF8EE' -pointsize 15 -draw "text 49,70 '青岚'" -draw "text 49,87 '书阁'" \
  -fill "$INK" -pointsize 29 -draw "text 96,84 '青岚阁租书管理系统'" \
  -fill "$TEAL" -pointsize 22 -draw "text 362,84 '2.0'" \
  -fill "$TEAL" -draw "rectangle 96,98 386,99" \
  -fill '#5C6F76' -pointsize 13 -draw "text 97,121 '图书租借 · 会员帐户 · 利润统计 · 数据备份'" \
  -fill '#7A8A8F' -pointsize 12 -draw "text 24,300 '正在载入，请稍候…'" \
  -fill none -stroke "$INK" -strokewidth 1 -draw "rectangle 0,0 430,322" \
  -strip -quality 90 splash.jpg

# ---------------------------------------------------------------- login outline 300 x 152 and background 299 x 153
# The outline is a leaf: large rounded corners top left and bottom right, small ones at the other two.
# Hard-edged alpha (no anti-aliasing), because the window is cut to the mask of its opaque pixels.
LEAF='path "M 34,0 L 292,0 Q 299,0 299,8 L 299,118 Q 299,151 266,151 L 8,151 Q 0,151 0,143 L 0,34 Q 0,0 34,0 Z"'
convert -size 300x152 xc:none +antialias -fill white -draw "$LEAF" -strip PNG32:login-outline.png

ridge 299 153 128 7 0.7 '#C9DBD6' 2 "$TMP/l1.png"
ridge 299 153 140 5 2.9 '#B4CEC8' 1 "$TMP/l2.png"
# the same leaf, one pixel inside, as a teal rim; a soft band at the top behind the window's title
LEAF_IN='path "M 34,1 L 291,1 Q 297,1 297,8 L 297,118 Q 297,150 265,150 L 8,150 Q 1,150 1,143 L 1,34 Q 1,1 34,1 Z"'
convert -size 299x153 gradient:'#E7EFEC'-"$PAPER" "$TMP/l1.png" -composite "$TMP/l2.png" -composite \
  \( -size 299x40 gradient:'#C8DCD7'-'#E7EFEC00' \) -composite \
  -fill '#FFFFFF50' -draw "roundrectangle 14,6 285,146 10,10" \
  -fill none -stroke "$TEAL" -strokewidth 2 -draw "$LEAF_IN" \
  -strip -quality 92 login.jpg

# ---------------------------------------------------------------- cover picture, 846 x 420
ridge 846 420 190 34 0.4 '#CFDFDA' 4 "$TMP/c1.png"
ridge 846 420 236 26 1.9 '#B9D1CB' 3 "$TMP/c2.png"
ridge 846 420 280 20 3.7 '#A3C4BD' 2 "$TMP/c3.png"
shelf 300 392 510 5 >"$TMP/shelf-cover.mvg"
# a small two-storey pavilion (阁) on the middle ridge, drawn before that ridge so that its foot sinks in
pavilion() {
  local cx=$1 gy=$2 col=$3
  local p="fill $col"
  p="$p rectangle $((cx - 16)),$((gy - 4)) $((cx + 16)),$((gy + 6))"
  p="$p rectangle $((cx - 12)),$((gy - 16)) $((cx - 9)),$((gy - 4)) rectangle $((cx + 9)),$((gy - 16)) $((cx + 12)),$((gy - 4))"
  p="$p polygon $((cx - 25)),$((gy - 14)) $((cx - 17)),$((gy - 18)) $((cx - 12)),$((gy - 22)) $((cx + 12)),$((gy - 22))"
  p="$p $((cx + 17)),$((gy - 18)) $((cx + 25)),$((gy - 14)) $((cx + 14)),$((gy - 16)) $((cx - 14)),$((gy - 16))"
  p="$p rectangle $((cx - 8)),$((gy - 30)) $((cx + 8)),$((gy - 22))"
  p="$p polygon $((cx - 18)),$((gy - 28)) $((cx - 11)),$((gy - 32)) $((cx - 6)),$((gy - 36)) $((cx + 6)),$((gy - 36))"
  p="$p $((cx + 11)),$((gy - 32)) $((cx + 18)),$((gy - 28)) $((cx + 9)),$((gy - 30)) $((cx - 9)),$((gy - 30))"
  p="$p rectangle $((cx - 1)),$((gy - 41)) $((cx + 1)),$((gy - 36))"
  echo "$p"
}
PAVILION=$(pavilion 700 218 '#9DBDB6')
convert -size 846x420 gradient:'#D5E4E0'-"$PAPER" \
  "$TMP/c1.png" -composite -draw "$PAVILION" "$TMP/c2.png" -composite "$TMP/c3.png" -composite \
  \( -size 846x170 gradient:'#F5F1E700'-"$PAPER" \) -geometry +0+250 -composite \
  -draw "$(cat "$TMP/shelf-cover.mvg")" \
  -fill "$SEAL" -draw "roundrectangle 70,92 126,148 5,5" \
  -font "$FONT" -fill '#FFF8EE' -pointsize 21 -draw "text 77,117 '青岚'" -draw "text 77,141 '书阁'" \
  -fill "$INK" -pointsize 44 -draw "text 144,136 '青岚阁租书管理系统'" \
  -fill "$TEAL" -pointsize 32 -draw "text 549,136 '2.0'" \
  -fill "$TEAL" -draw "rectangle 146,154 596,155" \
  -fill '#5C6F76' -pointsize 17 -draw "text 146,188 '图书租借 · 会员帐户 · 利润统计 · 数据备份'" \
  -fill '#6B7D83' -pointsize 15 -draw "text 72,360 '请从左侧的卷帘菜单或上方的工具条选择要做的事。'" \
  -strip -quality 86 cover.jpg

# ---------------------------------------------------------------- side picture, 110 x 90, animated GIF
# An open book on the counter whose right page now and then turns over: a rest, five frames of the turn.
BASE="fill #C9DBD6 ellipse 55,78 48,6 0,360
      fill #8B6B4E path 'M 8,70 L 55,76 L 102,70 L 102,30 L 55,36 L 8,30 Z'
      fill #F7F3E8 stroke #BFB49C stroke-width 1 path 'M 12,66 Q 34,64 55,71 L 55,33 Q 34,26 12,28 Z'
      path 'M 98,66 Q 76,64 55,71 L 55,33 Q 76,26 98,28 Z'
      stroke #A7B9B5 line 18,38 48,41 line 18,45 48,48 line 18,52 48,55 line 18,59 40,61
      line 62,41 92,38 line 62,48 92,45 line 62,55 92,52 line 62,61 84,60"
convert -size 110x90 xc:'#E8EFEC' -draw "$BASE" "$TMP/side-rest.png"
frames=("$TMP/side-rest.png")
for angle in 25 60 90 120 155; do
  # The turning page: its outer edge swings from x = 98 (0 degrees) over the spine to x = 12 (180 degrees),
  # lifted while it is upright.
  read -r ex lift < <(awk -v a="$angle" 'BEGIN { r = a * 3.14159 / 180;
    printf "%d %d\n", 55 + 43 * cos(r), 14 * sin(r) }')
  top=$((28 - lift)); bottom=$((66 - lift))
  shade=$([ "$angle" -le 90 ] && echo '#F7F3E8' || echo '#EFE8D6')
  f="$TMP/side-$angle.png"
  convert "$TMP/side-rest.png" \
    -fill "$shade" -stroke '#BFB49C' -strokewidth 1 \
    -draw "path 'M 55,33 Q $(((55 + ex) / 2)),$((top - 2)) $ex,$top L $ex,$bottom Q $(((55 + ex) / 2)),$((bottom - 2)) 55,71 Z'" \
    "$f"
  frames+=("$f")
done
convert -loop 0 -delay 250 "${frames[0]}" -delay 10 "${frames[@]:1}" \
  -dither None -colors 48 -layers Optimize side.gif

ls -l splash.jpg login.jpg login-outline.png cover.jpg side.gif
