#!/usr/bin/env bash
# The Debian package of a build folder, made with Debian's own tools: the build installed
# stripped for /usr into a scratch root, its control file (dist/control.in, filled in by the
# build) given the libraries' packages from dpkg-shlibdeps and the installed size counted from
# the files as dpkg-gencontrol counts it, and dpkg-deb. With SOURCE_DATE_EPOCH set (the Makefile
# sets it to the last commit's time), every entry's time in the package is that time, so the same
# sources give the same bytes.
#
# usage: bash tools/make_deb.sh BUILD_DIR OUT_DIR   (writes OUT_DIR/kudlen_VERSION_ARCH.deb)
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/root

DESTDIR=$root cmake --install "$build" --prefix /usr --strip > "$stage/log" 2>&1 ||
  { cat "$stage/log"; exit 1; }
# As a package installs them whatever the umask: directories 755, files not writable by others.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod go-w {} +

# The libraries' packages (dpkg-shlibdeps reads no control file of ours, but wants one there).
mkdir -p "$stage/debian"
: > "$stage/debian/control"
programs=$(find "$root/usr/games" -type f)
# shellcheck disable=SC2086
depends=$(cd "$stage" && dpkg-shlibdeps -O $programs 2> "$stage/log") ||
  { cat "$stage/log"; exit 1; }
depends=${depends#shlibs:Depends=}
# The installed size in KiB, as dpkg-gencontrol counts it: each file rounded up to a KiB, one
# for every other entry.
size=$(find "$root" -mindepth 1 \( -type f -printf '%s\n' -o -printf '1024\n' \) |
  awk '{ total += int(($1 + 1023) / 1024) } END { print total }')

mkdir -p "$root/DEBIAN"
sed -e "s|%INSTALLED_SIZE%|$size|" -e "s|%DEPENDS%|$depends|" "$build/dist/control" \
  > "$root/DEBIAN/control"
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
  xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
# Every entry's time the sources' (files copied from the tree keep the time of their checkout).
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
fi
version=$(sed -n 's/^Version: //p' "$root/DEBIAN/control")
arch=$(sed -n 's/^Architecture: //p' "$root/DEBIAN/control")
dpkg-deb --root-owner-group -Zxz --build "$root" "$out/kudlen_${version}_${arch}.deb" > /dev/null
echo "$out/kudlen_${version}_${arch}.deb"
