#!/usr/bin/env bash
# The real window when things go wrong around it: a speaker log that names the save or a FIFO, a
# full disk under PrintScreen's shot and the speaker log,
# Ctrl+C in the terminal during a long pause (it ends the game within a pause step), and a lost
# display connection (the X server killed: the pet is kept as the close button keeps it).
#
# usage: bash tests/window_faults_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

test_name="window faults test"
fail() {
  echo "window faults test FAILED: $*"
  exit 1
}
. "$(dirname "$0")/window_session.sh"
require_tools Xvfb xdotool

unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy

start_game() {  # NAME: kudlen in the folder NAME; waits for its window
  (cd "$scratch/$1" && exec "$kudlen" --scale 1 > "$scratch/$1.out" 2> "$scratch/$1.err") &
  game_pid=$!
  wait_for_window "$1"
}

finish_game() {  # NAME CODE SECONDS: the game ends by itself within SECONDS with exit code CODE
  local code=
  for _ in $(seq $(($3 * 10))); do
    kill -0 "$game_pid" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2> /dev/null; then
    kill -9 "$game_pid"
    fail "$1: still running after $3 s"
  fi
  set +e
  wait "$game_pid"
  code=$?
  set -e
  game_pid=
  [ "$code" = "$2" ] || fail "$1: exit code $code, not $2 ($(cat "$scratch/$1.err"))"
}

# ---- The speaker log never takes the save and never blocks (no display needed) ----
# By each of its names: the option, the variable, and the variable's old name.

mkdir "$scratch/log"
cp "$build/EGAVGA.BGI" "$build/LITT.CHR" "$scratch/log/"
printf 'pet of sixty-two bytes, kept whatever the speaker log is told..' > "$scratch/log/kudlen.dat"
cp "$scratch/log/kudlen.dat" "$scratch/log.before"
mkfifo "$scratch/log/fifo"
for named_by in --speaker-log KUDLEN_SPEAKER_LOG KUDLEN_TONE_LOG; do
  run_with_log() {  # FILE: kudlen with its speaker log at FILE, named by $named_by
    if [ "$named_by" = --speaker-log ]; then
      (cd "$scratch/log" && timeout 20 env -u DISPLAY "$kudlen" --speaker-log "$1" 2> ../log.err)
    else
      (cd "$scratch/log" && timeout 20 env -u DISPLAY "$named_by=$1" "$kudlen" 2> ../log.err)
    fi
  }
  set +e
  run_with_log Kudlen.Dat
  code=$?
  set -e
  [ "$code" = 2 ] && grep -q -- "^kudlen: $named_by .*Kudlen.Dat: it is the save file in" "$scratch/log.err" ||
    fail "$named_by naming the save: exit $code ($(cat "$scratch/log.err"))"
  cmp -s "$scratch/log/kudlen.dat" "$scratch/log.before" || fail "the speaker log emptied the save"
  set +e
  run_with_log fifo
  code=$?
  set -e
  [ "$code" = 2 ] && grep -q "cannot write $scratch/log/fifo: it is a FIFO that no program reads" "$scratch/log.err" ||
    fail "$named_by naming a FIFO: exit $code ($(cat "$scratch/log.err"))"
done

# ---- Ctrl+C during the greeting's twelve-second pause: the break comes at once ----

start_display
mkdir "$scratch/greeting"
cp "$build/EGAVGA.BGI" "$build/LITT.CHR" "$scratch/greeting/"
start_game greeting
timeout 5 xdotool key --window "$window" space
sleep 1
kill -INT "$game_pid"
finish_game greeting 255 3
[ "$(cat "$scratch/greeting.out")" = "^C" ] || fail "Ctrl+C wrote '$(cat "$scratch/greeting.out")'"
[ ! -e "$scratch/greeting/kudlen.dat" ] || fail "Ctrl+C during the greeting left a save"

# ---- The X server goes away in the menu: the reckoned pet is saved, as by the close button ----

mkdir "$scratch/pet"
cp "$build/EGAVGA.BGI" "$build/LITT.CHR" "$scratch/pet/"
"$replay" --dir "$scratch/pet" --clock "$(date -d yesterday '+%Y-%m-%d') 12:00:00" \
  --keys space,esc > /dev/null || fail "kudlen-replay could not make a pet"
cp -r "$scratch/pet" "$scratch/reference"
"$replay" --dir "$scratch/reference" --keys space,esc > /dev/null || fail "no reference save"

# ---- A full disk (the file size limit at nothing): PrintScreen's shot and the speaker log are
# said to fail and leave no empty file; the save is untouched ----

mkdir "$scratch/full" "$scratch/full-log"
cp "$scratch/pet/"* "$scratch/full/"
# Standard error goes through a pipe: a file of its own would meet the limit too.
(
  set -o pipefail
  cd "$scratch/full"
  # A write past the limit fails instead of killing (the game itself asks the same; a sanitizer's
  # runtime may write before it has).
  (ulimit -f 0; trap '' XFSZ; exec "$kudlen" --scale 1 --speaker-log "$scratch/full-log/log") \
    2>&1 > /dev/null |
    cat > "$scratch/full.err"
) &
game_pid=$!
wait_for_window full
timeout 5 xdotool key --window "$window" space
sleep 1
timeout 5 xdotool key --window "$window" Print
sleep 1
timeout 5 xdotool key --window "$window" Right
sleep 1
timeout 5 xdotool key --clearmodifiers --window "$window" ctrl+Pause
finish_game full 255 10
grep -q "^kudlen: no screenshot: cannot write .*screenshots/kudlen-.*\.png: File too large$" \
  "$scratch/full.err" || fail "a shot on a full disk: $(cat "$scratch/full.err")"
grep -q "^kudlen: cannot write $scratch/full-log/log: File too large$" "$scratch/full.err" ||
  fail "a speaker log on a full disk: $(cat "$scratch/full.err")"
left=$(find "$scratch/full-log" "$scratch/full/screenshots" -mindepth 1)
[ -z "$left" ] || fail "a full disk left files: $left"
cmp -s "$scratch/full/kudlen.dat" "$scratch/pet/kudlen.dat" || fail "a full disk changed the save"

cp -r "$scratch/pet" "$scratch/lost"
start_game lost
timeout 5 xdotool key --window "$window" space
sleep 1
kill -9 "$xvfb_pid"
xvfb_pid=
finish_game lost 0 10
grep -q 'display connection was lost' "$scratch/lost.err" ||
  fail "no word of the lost display: $(cat "$scratch/lost.err")"
cmp -s "$scratch/lost/kudlen.dat" "$scratch/reference/kudlen.dat" ||
  fail "the lost display did not save the pet as the close button would"
echo "window faults test passed"
