#!/bin/sh
# The game's icon at SIZE x SIZE, made by kudlen-replay from the title picture that a run without
# keys ends on (exit code 3: the keys ran out), in a scratch folder of its own with copies of the
# data files: one game at a time plays in a folder, and the build makes its icons side by side.
#
# usage: sh tools/make_icon.sh KUDLEN_REPLAY DATA_DIR SIZE OUT.png
set -eu
replay=$1 data=$2 size=$3 out=$4
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
cp "$data/EGAVGA.BGI" "$data/LITT.CHR" "$game/"
set +e
"$replay" --dir "$game" --icon "$size" --screenshot "$out"
code=$?
set -e
test "$code" = 3
