#!/bin/bash
# The layers of the code hold: every include in src/ is an edge src/layers.txt allows, and the list
# has no cycle (tools/check_layers.sh, which the build runs too). And the check does fail: on a
# scratch copy of src/ with an include against the layers, with a folder the list does not name,
# and with a cycle in the list.
# Usage: layering_test.sh BUILD_DIR SOURCE_DIR
set -u
source_dir=${2:?usage: layering_test.sh BUILD_DIR SOURCE_DIR}
check="bash $source_dir/tools/check_layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "FAIL: $1"
  failed=1
}

out=$($check "$source_dir/src" 2>&1) || fail "the tree breaks its layers: $out"

# Each case: what it does to a fresh copy of src/, and what the check must then say.
cases=(
  "the screen includes the game|echo '#include \"driver/game.h\"' >> screen/screen.h|screen/screen.h: #include \"driver/game.h\": screen may not include driver"
  "a backend includes another's header|echo '#include \"platform/window/keymap.h\"' >> platform/headless/headless_services.cpp|platform/headless may not include platform/window"
  "a folder the list does not name|mkdir extra && echo '#include \"screen/screen.h\"' > extra/extra.cpp|extra: a folder that layers.txt does not name"
  "a cycle in the list|sed -i 's/^base:\$/base: pet/' layers.txt|has a cycle through"
)
for c in "${cases[@]}"; do
  IFS='|' read -r what change expected <<< "$c"
  rm -rf "$scratch/src" && cp -r "$source_dir/src" "$scratch/src"
  (cd "$scratch/src" && eval "$change") || { fail "$what: the change did not apply"; continue; }
  if out=$($check "$scratch/src" 2>&1); then
    fail "$what: the check passed"
  elif ! grep -qF "$expected" <<< "$out"; then
    fail "$what: the check said \"$out\", not \"$expected\""
  fi
done
[ $failed = 0 ] && echo "layering: the tree holds its layers, and the check fails on each bad change"
exit $failed
