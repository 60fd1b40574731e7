#!/usr/bin/env bash
# Checks the desktop launcher and the AppStream metainfo under packaging/ with the desktop's own
# validators (desktop-file-utils, appstream). Exits 1 when either reports a problem.
set -uo pipefail
cd "$(dirname "$0")/../packaging" || exit 2
failures=0
for desktop in *.desktop; do
  desktop-file-validate "$desktop" || failures=$((failures + 1))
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
