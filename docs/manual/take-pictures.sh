#!/usr/bin/env bash
# Takes the pictures of the user manual (docs/manual/pictures) from the program itself: builds a
# small demo shop, starts the program on it on a private virtual screen (Xvfb, the openbox window
# manager), opens each window with the keys an operator would press (xdotool) and saves the window
# (ImageMagick's import). Run it by hand after a build when the windows change, look at the pictures,
# commit them:
#
#   docs/manual/take-pictures.sh [BUILD_DIR [NAME...]]   (default: build, every picture)
#
# Each picture is taken on a fresh copy of the demo shop, and the program is ended without its exit:
# the shop is never changed from one picture to the next. The clock is never touched.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift $(($# > 0 ? 1 : 0))
only=" $* "
out="$here/pictures"
size=1024x700

for tool in Xvfb openbox xdotool import convert; do
  command -v "$tool" >/dev/null || {
    echo "take-pictures: $tool is missing (apt-get install xvfb openbox xdotool imagemagick)" >&2
    exit 1
  }
done
[ -x "$build/bin/qinglan" ] && [ -x "$build/bin/qinglan-demo-shop" ] || {
  echo "take-pictures: build the program first ($build/bin/qinglan)" >&2
  exit 1
}

work=$(mktemp -d)
display=":$((500 + RANDOM % 400))"
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 & xvfb=$!
sleep 1
export DISPLAY=$display
openbox >/dev/null 2>&1 & wm=$!
sleep 1

# The demo shop: a program directory with the program, its background picture and the backup folder.
# Its history ends on a fixed day so that the same rentals are overdue each time.
mkdir -p "$work/demo/备份" "$work/empty/备份"
for dir in demo empty; do cp "$build/bin/qinglan" "$build/bin/1.jpg" "$work/$dir/"; done
"$build/bin/qinglan-demo-shop" --size small "$work/demo" >/dev/null
# A shop's old book list, as Excel in a Chinese Windows saves CSV (GBK), with one row the check refuses.
printf '%s\r\n' "书号,书名,分类,作者,定价,日租金,册数" "8001,天龙八部,武侠,金庸,25.50,0.5,3" \
  "8002,围城,小说,钱钟书,18.00,0.3,2" "8003,平凡的世界,小说,路遥,39.80,0.5,2" \
  "8004,三体,科幻,刘慈欣,23.00,两毛,1" "8005,活着,小说,余华,20.00,0.3,1" |
  iconv -f UTF-8 -t GBK >"$work/demo/books.csv"

# await TEXT: waits (up to 20 s) until the active window's title holds TEXT, then a moment more for
# the window to be drawn.
await() {
  local tries
  for tries in $(seq 40); do
    xdotool getactivewindow getwindowname 2>/dev/null | grep -q -- "$1" && { sleep 1; return 0; }
    sleep 0.5
  done
  echo "take-pictures: no window \"$1\" came up" >&2
  return 1
}

# shot NAME SHOP WHAT KEYS...: starts the program on a copy of SHOP (demo or empty), logs in (the
# password is empty), closes the reminder when SHOP is demo, sends KEYS, and saves WHAT — "window",
# the active window with its frame, as pictures/NAME.png, "screen" as pictures/NAME.jpg, or "sheet",
# the first page of the PDF file run/labels.pdf that the keys had the program print, as pictures/NAME.png. KEYS are
# xdotool key names, or type:TEXT, click:X,Y (on the screen) or await:TITLE (see await).
shot() {
  local name=$1 shop=$2 what=$3
  shift 3
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || return 0
  rm -rf "$work/run" && cp -r "$work/$shop" "$work/run"
  "$work/run/qinglan" >/dev/null 2>&1 & app=$!
  await 用户登录
  if [ "$name" != login ]; then
    xdotool key Return
    if [ "$shop" = demo ]; then
      await 提醒器
      [ "$name" != reminder ] && xdotool key Escape && await 青岚阁租书管理系统
    fi
  fi
  local key
  for key in "$@"; do
    case $key in
      await:*) await "${key#await:}"; continue ;;
      type:*) xdotool type --delay 150 "${key#type:}" ;;
      click:*) # a place on the screen, x,y (the windows open at the same places each time)
        local at=${key#click:}
        xdotool mousemove "${at%,*}" "${at#*,}" click 1 ;;
      *) xdotool key "$key" ;;
    esac
    sleep 1
  done
  sleep 1
  if [ "$what" = sheet ]; then
    # A printed sheet: the first page of the PDF file the keys had the program write (run/labels.pdf).
    local pdf=$work/run/labels.pdf
    for _ in $(seq 20); do [ -s "$pdf" ] && break; sleep 0.5; done
    pdftoppm -r 60 -png -f 1 -l 1 -singlefile "$pdf" "$work/shot"
  elif [ "$what" = screen ]; then
    import -window root "$work/shot.png"
  else
    import -frame -window "$(xdotool getactivewindow)" "$work/shot.png"
  fi
  # Small pictures: a window in few colours, the whole screen (the cover's soft colours) as JPEG.
  if [ "$what" = sheet ]; then
    convert "$work/shot.png" -strip -bordercolor gray70 -border 1 -colors 32 "PNG8:$out/$name.png"
  elif [ "$what" = screen ]; then
    convert "$work/shot.png" -strip -quality 75 "$out/$name.jpg"
  else
    convert "$work/shot.png" -strip -colors 96 "PNG8:$out/$name.png"
  fi
  kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true
  app=
  echo "take-pictures: $name"
}

mkdir -p "$out"
shot login demo window
shot reminder demo window
shot main demo screen
shot lists demo screen alt+e r
shot backup demo screen alt+x
shot book demo window alt+f s
shot booktype demo window alt+f s await:图书登记 click:509,245 await:图书类型
shot member demo window alt+f r
shot topup demo window alt+f c await:会员 type:HY00001 Return space
shot accounttrail demo window alt+f c await:会员 type:HY00001 Return click:530,415 await:帐户明细
shot rental demo window alt+f j await:租借 type:HY00001 Return
shot search demo window alt+f j await:租借 F3 await:查找 click:500,163 type:王 Return
shot profit demo window alt+e a
shot settle demo window alt+e l
# The day's takings after a day's work at the counter: HY00001 borrows TS000002 and pays it back in
# cash at once with the older debt (F7 ticks every row, F6 settles); the demo shop itself has no till
# journal.
shot daytakings demo window alt+f j await:租借 type:HY00001 Return type:TS000002 Return F5 F7 F6 Return \
  Escape await:青岚阁租书管理系统 alt+e j await:当日结算
shot settings demo window alt+x x
shot import demo window alt+e i await:导入图书或会员 alt+o "type:$work/run/books.csv" Return \
  await:导入图书或会员 alt+c
# The label window with the labels of the first 24 books listed by range, and the sheet it prints (no
# printer on the virtual screen: the program offers a PDF file, written as run/labels.pdf).
shot labels demo window alt+e b await:打印标签 type:TS000001 Return type:TS000024 Return
shot labelsheet demo sheet alt+e b await:打印标签 type:TS000001 Return type:TS000024 Return alt+p \
  await:提示信息 alt+y await:存为 "type:$work/run/labels.pdf" Return
# A stock-taking of shelf A-19 by scans alone: 在架, 在架, a copy of A-17 (位置不对), one scanned twice and
# one recorded as lent (应在外), the last answer showing; TS000186 of the shelf stays unscanned.
shot stocktaking demo window alt+e p await:图书盘点 Tab type:A-19 alt+s type:TS000002 Return \
  type:TS000115 Return type:TS000003 Return type:TS000002 Return type:TS000183 Return
shot empty empty screen
du -ch "$out"/* | tail -1
