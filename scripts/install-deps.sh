#!/usr/bin/env bash
# Installs every Debian package needed to build, test and run the program. Safe to run again.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev
  qt6-qpa-plugins
  libsqlcipher-dev libicu-dev libzip-dev libsodium-dev libpulse-dev
  libfreexl-dev libxlsxwriter-dev libzint-dev zbar-tools
  fonts-wqy-microhei xdg-utils qt6-translations-l10n
  clang-format poppler-utils
  desktop-file-utils appstream dpkg-dev file
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
