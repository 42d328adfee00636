#!/usr/bin/env bash
# A game folder on a file system that folds letter case, where "game" and "GAME" are one folder
# that may report two inodes: a FAT image mounted through FUSE (Debian's fusefat) in a private
# mount namespace, inside a scratch folder. Reached in another case, the folder is the same folder:
# an output naming the save through it is refused, and a second game through it is refused while
# the folder is locked. Where no FUSE file system can be mounted (not root, no /dev/fuse, no
# fusefat) the test says so and is skipped (exit code 77).
#
# usage: bash tests/case_folding_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
mkfs=$(command -v mkfs.vfat || echo /sbin/mkfs.vfat)
if [ "$(id -u)" != 0 ] || [ ! -c /dev/fuse ] || ! command -v fusefat > /dev/null ||
  [ ! -x "$mkfs" ] || ! command -v unshare > /dev/null; then
  echo "case folding test: no file system that folds case can be mounted here" \
    "(it needs root, /dev/fuse, fusefat and mkfs.vfat): not tried"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
truncate -s 8M "$scratch/fat.img"
"$mkfs" "$scratch/fat.img" > /dev/null
mkdir "$scratch/m"

# Everything from here runs in a mount namespace of its own: the mount is seen by nothing else and
# goes with the namespace.
export build scratch
exec unshare -m --propagation private bash -euo pipefail -c '
fail() {
  echo "case folding test FAILED: $*"
  exit 1
}
cd "$scratch"
fusefat -o rw+ fat.img m > /dev/null 2>&1 || { echo "case folding test: fusefat cannot mount here: not tried"; exit 77; }
trap "fusermount -u \"$scratch/m\" 2> /dev/null || umount \"$scratch/m\"" EXIT
echo "case folding test: on a FAT image mounted through fusefat"
mkdir m/game
cp "$build/EGAVGA.BGI" "$build/LITT.CHR" m/game/
replay=("$build/kudlen-replay" --clock "2026-03-05 10:00:00")
"${replay[@]}" --dir m/game --keys x,esc > /dev/null || fail "the first game did not play"
cp m/game/kudlen.dat pet
[ "$(stat -c %i m/game)" != "$(stat -c %i m/GAME)" ] ||
  echo "case folding test: (this fusefat gives both spellings one inode)"

# Outputs naming the save through the folder in another case.
set +e
"${replay[@]}" --dir m/game --keys x,right --screenshot m/GAME/kudlen.dat > /dev/null 2> err
code=$?
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$build/kudlen" --dir m/game \
  --record m/GAME/KUDLEN.DAT > /dev/null 2> err2
code2=$?
set -e
[ "$code" = 2 ] && grep -q "which no output may replace" err || fail "--screenshot: $code $(cat err)"
[ "$code2" = 2 ] && grep -q "which no output may replace" err2 || fail "--record: $code2 $(cat err2)"
cmp -s pet m/game/kudlen.dat || fail "an output went over the save"

# A second game through the other spelling while the folder is locked.
# (a game locks the folder under the spelling its parent lists: "game")
for held in m/game; do
  set +e
  flock -n "$held" "${replay[@]}" --dir m/GAME --keys x,enter,esc > /dev/null 2> err
  code=$?
  set -e
  [ "$code" = 2 ] && grep -q "Kudlen is already running" err ||
    fail "a game through m/GAME while $held is locked: $code $(cat err)"
  cmp -s pet m/game/kudlen.dat || fail "the second game changed the pet"
done
echo "case folding test passed"
'
