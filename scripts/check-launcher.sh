#!/usr/bin/env bash
# Checks the desktop launcher and the AppStream metainfo under packaging/ with the desktop's own
# validators (desktop-file-utils, appstream), and that the launcher names the class of the program's
# windows (StartupWMClass), WINDOW-CLASS when given (the build passes the one the program sets).
# Exits 1 when anything is wrong.
# Usage: check-launcher.sh [WINDOW-CLASS]
set -uo pipefail
window_class=${1:-}
cd "$(dirname "$0")/../packaging" || exit 2
failures=0
for desktop in *.desktop; do
  desktop-file-validate "$desktop" || failures=$((failures + 1))
  named=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  if [ -z "$named" ]; then
    echo "$desktop: no StartupWMClass"
    failures=$((failures + 1))
  elif [ -n "$window_class" ] && [ "$named" != "$window_class" ]; then
    echo "$desktop: StartupWMClass=$named, but the program's windows are of class $window_class"
    failures=$((failures + 1))
  fi
done
for metainfo in *.metainfo.xml; do
  appstreamcli validate --no-net --explain "$metainfo" || failures=$((failures + 1))
  # The metainfo launches the desktop file of the same name, which must be the one installed.
  id=${metainfo%.metainfo.xml}
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || {
    echo "$metainfo: does not launch $id.desktop"
    failures=$((failures + 1))
  }
  [ -f "$id.desktop" ] || { echo "$metainfo: no $id.desktop beside it"; failures=$((failures + 1)); }
done
# The icon the launcher names is drawn at every size that is installed.
icon=$(sed -n 's/^Icon=//p' ./*.desktop)
for size in 16 32 48 64 128 256; do
  file "icons/${size}x${size}/$icon.png" | grep -q "PNG image data, $size x $size" || {
    echo "icons/${size}x${size}/$icon.png: missing or not $size x $size"
    failures=$((failures + 1))
  }
done
exit $((failures > 0))
