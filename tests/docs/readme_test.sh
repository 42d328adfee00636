#!/usr/bin/env bash
# Every command block of the README (```sh) run as it is written, on a fresh copy of the tree (the
# files git knows, nothing built), one block after another from the top of the copy, as a reader
# would type them. A block that needs a display, root or the network says so in the line before
# it (<!-- not run by the README test: needs ... -->) and is not run; any other mark fails.
# Then what each run block promises: the bug report's picture, speaker log and exit code 0, the
# recorded game played again, the staged install and the package.
#
# usage: bash tests/docs/readme_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "README test FAILED: $*"
  exit 1
}

# The blocks, each to a file of its own: block-N.sh, or block-N.skip with the reason.
mkdir -p "$scratch/blocks"
awk -v out="$scratch/blocks" '
  /^ *```sh *$/ { n++; inside = 1; file = out "/block-" n (mark ? ".skip" : ".sh")
                  if (mark) print mark > file; mark = ""; next }
  inside && /^ *``` *$/ { inside = 0; close(file); next }
  inside { if (file ~ /\.sh$/) { sub(/^  /, ""); print > file } ; next }
  /<!-- not run by the README test: / { mark = $0; next }
  NF { mark = "" }' "$source_dir/README.md"
blocks=$(ls "$scratch/blocks" | wc -l)
[ "$blocks" -ge 5 ] || fail "only $blocks command blocks found in the README"
for skip in "$scratch"/blocks/*.skip; do
  [ -e "$skip" ] || continue
  grep -Eq 'needs (a display|root|the network)' "$skip" && grep -q '(' "$skip" ||
    fail "$(basename "$skip" .skip) of the README is not run, and says no display, root or network with why: $(cat "$skip")"
done

# A fresh copy of the tree: the files git has, none built.
mkdir -p "$scratch/kudlen"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - -cf -) | tar -xf - -C "$scratch/kudlen"
cd "$scratch/kudlen"
# The recording that the README's --play block plays, as kudlen --record writes one.
printf 'kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\nkey 1200 x\nkey 30000 esc\nend\n' \
  > game.txt
# As a reader's shell runs them: not under this suite's make (its job server and options), each
# block in one shell, its output kept.
for block in $(ls "$scratch"/blocks/*.sh | sort -V); do
  name=$(basename "$block" .sh)
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u MAKEOVERRIDES bash -o pipefail "$block" \
    > "$scratch/$name.log" 2>&1 < /dev/null ||
    fail "$name failed (exit code $?): $(cat "$block") ... $(tail -20 "$scratch/$name.log")"
done

# The bug report: its three outputs, and the run's exit code 0.
grep -qx 'exit code 0' "$scratch"/block-*.log || fail "the bug report's run did not end with exit code 0"
for file in garden.png tones.txt last.png; do
  [ -s "$file" ] || fail "the README's commands made no $file"
done
[ -x stage/usr/games/kudlen ] || fail "the staged install has no usr/games/kudlen"
ls build-deb/kudlen_*.deb > /dev/null 2>&1 || fail "make package made no package"
echo "README test: $(ls "$scratch"/blocks/*.sh | wc -l) command blocks run, $(ls "$scratch"/blocks/*.skip 2> /dev/null | wc -l) marked as needing a display or root"
