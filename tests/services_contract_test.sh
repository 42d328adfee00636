#!/usr/bin/env bash
# The Services contract (tests/contract/) held against the window backend: kudlen-contract-window
# runs the promises on the window's game thread under an Xvfb of its own, keys pressed as key
# events through the window's event loop; and once without any display, where opening must fail
# and say why.
#
# usage: bash tests/services_contract_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

test_name="services contract test"
fail() {
  echo "services contract test FAILED: $*"
  exit 1
}
. "$(dirname "$0")/window_session.sh"
require_tools Xvfb
contract=$build/kudlen-contract-window

# No display: the open fails, with its reason.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= timeout 60 "$contract" "$scratch/none.log" \
  > "$scratch/none.out" 2> "$scratch/none.err"
code=$?
set -e
[ "$code" = 0 ] && grep -q '^no display: .' "$scratch/none.out" ||
  fail "without a display (exit $code): $(cat "$scratch/none.out" "$scratch/none.err")"

start_display
set +e
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/sound.raw" timeout 120 "$contract" \
  "$scratch/speaker.log" > "$scratch/report" 2> "$scratch/err"
code=$?
set -e
cat "$scratch/report"
[ "$code" = 0 ] && grep -q '^contract: \([0-9]*\) of \1 promises kept$' "$scratch/report" ||
  fail "exit $code: $(grep -v '^kept' "$scratch/report"; cat "$scratch/err")"
echo "services contract test: passed"
