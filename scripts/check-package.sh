#!/usr/bin/env bash
# Builds the Debian package from a build folder (cpack -G DEB) and checks it:
#  - its files: the program, the demo-shop tool, 1.jpg, the help, the launcher, the metainfo and the icons,
#    all under /usr, and nothing of the build (tests, libraries);
#  - its dependencies: the Debian package of every library the two programs link (as this machine's dpkg
#    knows them) is in Depends, with the plugins and font that are loaded rather than linked;
#  - that it starts: unpacked into a throw-away root, the program run as a user with a fresh home keeps
#    its data in ~/.local/share/qinglan and writes nothing into the unpacked installation.
# Usage: check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "check-package: $1"
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(find "$work/out" -maxdepth 1 -name '*.deb' -print -quit)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "check-package: no .deb made"; exit 1; }
echo "package: $(basename "$deb")"

# ---------------------------------------------------------------- files
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
id=cn.qinglange.Qinglan
for path in /usr/bin/qinglan /usr/bin/qinglan-demo-shop /usr/share/qinglan/1.jpg \
  /usr/share/doc/qinglan/README.md /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
  /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/qinglan.png; do
  grep -qxF "$path" "$work/files" || fail "$path is not in the package"
done
outside=$(grep -v -e '^/usr/' -e '^/$' "$work/files" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
built=$(grep -E '/tst_|\.a$|\.so|/include/' "$work/files" || true)
[ -z "$built" ] || fail "build files in the package: $built"

# ---------------------------------------------------------------- dependencies
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names in Depends, one a line (alternatives included, versions left off).
tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' >"$work/depends"
has_dependency() { grep -qxF "$1" "$work/depends"; }
for program in qinglan qinglan-demo-shop; do
  while read -r soname; do
    # "libzip.so.4 => /usr/lib/…/libzip.so.4 (0x…)"; the dynamic loader itself is listed by its path alone.
    path=$(ldd "$build/bin/$program" |
      awk -v so="$soname" '$1 == so { print $3 } $1 ~ ("/" so "$") { print $1 }' | head -n 1)
    [ -n "$path" ] || { fail "$program: $soname not found"; continue; }
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
    owner=${owner%%:*}
    [ -n "$owner" ] || { fail "$program: no Debian package holds $path"; continue; }
    has_dependency "$owner" || fail "$program links $soname of $owner, which is not in Depends"
  done < <(objdump -p "$build/bin/$program" | awk '$1 == "NEEDED" { print $2 }')
done
has_dependency qt6-qpa-plugins || fail "Qt's platform plugins are not in Depends"
has_dependency fonts-wqy-microhei || fail "no Chinese font in Depends"

# ---------------------------------------------------------------- an unpacked installation starts
root="$work/root"
dpkg-deb -x "$deb" "$root"
find "$root" | sort >"$work/before"
mkdir -p "$work/home"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/qinglan" >"$work/run.log" 2>&1 &
pid=$!
data="$work/home/.local/share/qinglan"
for _ in $(seq 100); do
  [ -f "$data/zsx.db" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
for path in zsx.db 备份 1.jpg; do
  [ -e "$data/$path" ] || fail "the installed program did not make ~/.local/share/qinglan/$path"
done
cmp -s "$data/1.jpg" "$root/usr/share/qinglan/1.jpg" || fail "1.jpg in the user's folder is not the installed one"
find "$root" | sort >"$work/after"
diff "$work/before" "$work/after" >/dev/null || {
  diff "$work/before" "$work/after" || true
  fail "the program wrote into its installation"
}
[ "$failures" -eq 0 ] || { cat "$work/run.log"; exit 1; }
echo "check-package: all good"
