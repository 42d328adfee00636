#!/bin/sh
# The game's icon at SIZE x SIZE, made by kudlen-replay from the title picture that a run without
# keys ends on (exit code 3: the keys ran out), in a scratch folder of its own with copies of the
# data files: one game at a time plays in a folder, and the build makes its icons side by side.
# With SIZE "title", the title picture itself, whole, as the game draws it (the page shows it
# before its program has started).
#
# usage: sh tools/make_icon.sh KUDLEN_REPLAY DATA_DIR SIZE|title OUT.png
set -eu
replay=$1 data=$2 size=$3 out=$4
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
cp "$data/EGAVGA.BGI" "$data/LITT.CHR" "$game/"
set --
[ "$size" = title ] || set -- --icon "$size"
set +e
"$replay" --dir "$game" "$@" --screenshot "$out"
code=$?
set -e
test "$code" = 3
