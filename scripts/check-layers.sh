#!/usr/bin/env bash
# Checks that includes under src/ point only downward:
#   data (core)  <  the subsystems' core (lists, rentals, catalogue, members, accounts, app)
#   <  gui/ (shared widgets)  <  <subsystem>/gui/  <  app/gui/ (the shell)
# A subsystem's windows never include another subsystem's windows (they meet through signals wired in
# app/gui), and a core file includes no Qt header outside Qt Core. Prints each offending line; exits 1
# when there is one.
# Usage: check-layers.sh [qt-headers-dir]   (default: found under /usr/include)
set -uo pipefail
cd "$(dirname "$0")/../src" || exit 2

qt_headers=${1:-}
if [ -z "$qt_headers" ]; then
  qt_headers=$(dirname "$(find /usr/include -maxdepth 3 -type d -name QtCore -print -quit 2>/dev/null)")
fi
if [ ! -d "$qt_headers/QtCore" ]; then
  echo "check-layers: Qt headers not found (looked for QtCore under '$qt_headers')" >&2
  exit 2
fi

# layer PATH -> "rank subsystem" for a path relative to src/
layer() {
  local path=$1 top=${1%%/*} rest=${1#*/}
  case "$path" in
    app/gui/*) echo "4 app" ;;
    gui/*) echo "2 -" ;;
    data/*) echo "0 data" ;;
    *)
      if [ "${rest%%/*}" = gui ] && [ "$rest" != "$path" ]; then echo "3 $top"; else echo "1 $top"; fi ;;
  esac
}

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

while IFS= read -r file; do
  read -r rank sub <<<"$(layer "$file")"
  while IFS= read -r line; do
    lineno=${line%%:*}
    text=${line#*:}
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      target=${BASH_REMATCH[1]}
      [ -f "$target" ] || continue  # a generated file (ui_*.h, *.moc) or a neighbour of its own folder
      read -r trank tsub <<<"$(layer "$target")"
      if [ "$trank" -gt "$rank" ]; then
        fail "src/$file:$lineno: includes $target, which is above it"
      elif [ "$rank" = 3 ] && [ "$trank" = 3 ] && [ "$sub" != "$tsub" ]; then
        fail "src/$file:$lineno: $sub's windows include $tsub's ($target); wire them through signals in app/gui"
      fi
    elif [ "$rank" -le 1 ] && [[ $text =~ \#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z0-9_/]*)\> ]]; then
      header=${BASH_REMATCH[1]}
      case "$header" in
        QtCore/*) ;;
        Qt*/*) fail "src/$file:$lineno: core file includes <$header>" ;;
        *) [ -e "$qt_headers/QtCore/$header" ] || [ "$header" = QtCore ] ||
             fail "src/$file:$lineno: core file includes <$header>, which is not part of Qt Core" ;;
      esac
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find . -path ./resources -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's#^\./##' | sort)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: every include points downward"
