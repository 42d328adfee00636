# Sourced by the real-window test scripts (tests/window_test.sh, tests/window_faults_test.sh): the
# programs under test, a scratch folder that goes at the end with the game and the display left
# running, and an Xvfb of the script's own. The script sets `test_name` and defines `fail` first;
# `$1` is the build folder.

build=$(cd "$1" && pwd)
kudlen=$build/kudlen
replay=$build/kudlen-replay

# Ends the script unless every tool named is on PATH.
require_tools() {
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "$test_name: $tool is missing (make deps)"; exit 1; }
  done
}

scratch=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  if [ -n "${KEEP_WINDOW_TEST:-}" ]; then
    echo "$test_name: files kept in $scratch"
  else
    rm -rf "$scratch"
  fi
}
trap cleanup EXIT

# Starts an X server of the script's own (the first free display) and points DISPLAY at it.
start_display() {
  rm -f "$scratch/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
  done
  [ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  export DISPLAY=":$(cat "$scratch/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# Waits for the game's window to be shown (only a mapped window: a screenshot of one not yet
# shown can hang with the server grabbed) and sets `window`; NAME names the game's stderr file.
# The title is Kudlen, and what the game is at after it ("Kudlen - press a key").
wait_for_window() {
  window=
  for _ in $(seq 100); do
    window=$(timeout 5 xdotool search --onlyvisible --name '^Kudlen( - .*)?$' 2> /dev/null |
      head -n 1) &&
      [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "$1: no window titled Kudlen appeared ($(cat "$scratch/$1.err"))"
}
