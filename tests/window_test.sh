#!/usr/bin/env bash
# The real window, played as a person would: the kudlen binary under its own Xvfb, keys typed with
# xdotool, the window photographed with ImageMagick, the speaker recorded through SDL's disk audio
# driver. Every picture must equal, pixel for pixel, what kudlen-replay draws for the same keys;
# the recorded sound must hold the tones that kudlen-replay logs, at their pitches and lengths.
#
# usage: bash tests/window_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

test_name="window test"
failed=0
fail() {
  echo "window test FAILED: $*"
  failed=1
  exit 1
}
. "$(dirname "$0")/window_session.sh"
. "$(dirname "$0")/tools/row_diary.sh"
require_tools Xvfb xdotool xwd xwininfo xprop xtrace xlogo convert compare od awk faketime
source_dir=$(cd "$2" && pwd)

# ---- Command line and start-up failures: no window needed ----

"$kudlen" --help | grep -q -- --scale || fail "--help"
"$kudlen" --version | grep -q '^kudlen ' || fail "--version"
set +e
"$kudlen" --bogus > "$scratch/out" 2> "$scratch/err"
code=$?
set -e
[ "$code" = 2 ] && [ ! -s "$scratch/out" ] && [ "$(wc -l < "$scratch/err")" = 1 ] ||
  fail "an unknown option gives exit code 2 and one line on stderr (got $code)"

mkdir "$scratch/nodriver"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY "$kudlen" --dir "$scratch/nodriver" > "$scratch/out" 2> "$scratch/err"
code=$?
set -e
[ "$code" = 1 ] && [ ! -s "$scratch/out" ] &&
  grep -qx 'kudlen: cannot start graphics: EGAVGA.BGI not found in the current directory' \
    "$scratch/err" || fail "no EGAVGA.BGI: exit 1 and its reason (got $code: $(cat "$scratch/err"))"

mkdir "$scratch/nodisplay"
cp "$build/EGAVGA.BGI" "$build/LITT.CHR" "$scratch/nodisplay/"
set +e
(cd "$scratch/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$kudlen" \
  > ../out 2> ../err)
code=$?
set -e
[ "$code" = 1 ] && [ ! -s "$scratch/out" ] && [ "$(wc -l < "$scratch/err")" = 1 ] &&
  grep -q '^kudlen: cannot start graphics: no display' "$scratch/err" ||
  fail "no display: exit 1 and one line (got $code: $(cat "$scratch/err"))"

# ---- The display ----

start_display
export LP_NUM_THREADS=0  # Mesa's software renderer without its thread pool

# ---- Started from a desktop menu: none of the standard streams is a terminal ----

# A start as a desktop menu or a file manager makes it: no terminal on any stream, so that what the
# game has to say goes into a message box as well. It runs through xtrace, which records the X
# protocol between it and the display: the box's text is read from what the box drew.
fake_display=$((${DISPLAY#:} + 1000))  # xtrace's display in front of ours, free as ours is
desktop_start() {  # NAME DIR [OPTION...]: kudlen in DIR, in the background (desktop_pid)
  rm -f "$scratch/$1.code"
  # Its exit code into NAME.code: xtrace's own may end before the game's last client.
  (cd "$2" && exec xtrace -n -d "$DISPLAY" -D ":$fake_display" -o "$scratch/$1.x11" -- \
    bash -c '"$@" < /dev/null > "$0.out" 2> "$0.err"; echo $? > "$0.code"' "$scratch/$1" \
    "$kudlen" "${@:3}" > /dev/null 2>&1) &
  desktop_pid=$!
}
desktop_end() {  # NAME CODE: the start ends within five seconds with exit code CODE
  for _ in $(seq 50); do
    [ -s "$scratch/$1.code" ] && break
    sleep 0.1
  done
  [ -s "$scratch/$1.code" ] || { kill -KILL "$desktop_pid"; fail "$1: it did not end"; }
  wait "$desktop_pid" 2> /dev/null || true
  rm -f "/tmp/.X11-unix/X$fake_display"
  [ "$(cat "$scratch/$1.code")" = "$2" ] ||
    fail "$1: exit code $(cat "$scratch/$1.code"), not $2 ($(cat "$scratch/$1.err"))"
}
# The box: a window titled Kudlen of the dialog kind (no class, unlike the game's window). Its
# text must be TEXT, one line; then its button is pressed with the pointer, as a player does.
press_desktop_box() {  # NAME TEXT
  local box= drawn x y size
  for _ in $(seq 100); do
    box=$(xwininfo -root -tree | awk '$2 == "\"Kudlen\":" && $3 == "()" { print $1; exit }')
    [ -n "$box" ] && xwininfo -id "$box" | grep -q 'Map State: IsViewable' &&
      grep -q PolyText8 "$scratch/$1.x11" 2> /dev/null && break
    box=
    sleep 0.1
  done
  [ -n "$box" ] || fail "$1: no message box appeared ($(cat "$scratch/$1.err"))"
  xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
    fail "$1: the box is no dialog"
  # The strings drawn, a string being text drawn left to right on one baseline; the box draws
  # its message's lines, then its button's label, each time it is exposed.
  drawn=$(sed -n "s/.*PolyText8 .* x=\([0-9-]*\) y=\([0-9-]*\) texts={delta=0 s='\(.*\)'};$/\1 \2 \3/p" \
    "$scratch/$1.x11" | awk '{
      x = $1; y = $2; sub(/^[^ ]* [^ ]* /, "")
      if (y != last_y || x <= last_x) { if (NR > 1) print text; text = "" }
      text = text $0; last_x = x; last_y = y
    } END { print text }' | awk '!seen[$0]++')
  [ "$drawn" = "$2"$'\n'OK ] || fail "$1: the box showed '$drawn', not '$2' and its button"
  # The button: the one place of its border's colour, pressed in its middle.
  timeout 5 xwd -silent -nobdrs -id "$box" > "$scratch/$1.box.xwd" ||
    fail "$1: could not photograph the box"
  size=$(convert "xwd:$scratch/$1.box.xwd" -fill black +opaque '#8C8781' -format '%@' info:)
  [[ "$size" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "$1: the box has no button"
  x=$(($(xwininfo -id "$box" | awk '/Absolute upper-left X/ { print $NF }') + BASH_REMATCH[3] +
    BASH_REMATCH[1] / 2))
  y=$(($(xwininfo -id "$box" | awk '/Absolute upper-left Y/ { print $NF }') + BASH_REMATCH[4] +
    BASH_REMATCH[2] / 2))
  timeout 5 xdotool mousemove --sync "$x" "$y" click 1
}

# With no data file: the reason of the failed start, in the box and on standard error.
mkdir "$scratch/desktop-nodriver"
desktop_start desktop-nodriver "$scratch/desktop-nodriver" --dir "$scratch/desktop-nodriver"
reason='kudlen: cannot start graphics: EGAVGA.BGI not found in the current directory'
press_desktop_box desktop-nodriver "$reason"
desktop_end desktop-nodriver 1
[ ! -s "$scratch/desktop-nodriver.out" ] && [ "$(cat "$scratch/desktop-nodriver.err")" = "$reason" ] ||
  fail "no data file from the desktop: standard error: $(cat "$scratch/desktop-nodriver.err")"

# ---- A pet to play with, and what kudlen-replay makes of the keys ----

# The pet was left yesterday, so that starting today changes its record (age, date of reckoning)
# and a save can be told from no save.
mkdir "$scratch/pet"
cp "$build/EGAVGA.BGI" "$build/LITT.CHR" "$scratch/pet/"
"$replay" --dir "$scratch/pet" --clock "$(date -d yesterday '+%Y-%m-%d') 12:00:00" \
  --keys space,esc > /dev/null || fail "kudlen-replay could not make a pet"
[ -f "$scratch/pet/kudlen.dat" ] || fail "kudlen-replay left no save file"

game_dir() {  # NAME: a fresh copy of the pet's folder
  rm -rf "${scratch:?}/$1"
  cp -r "$scratch/pet" "$scratch/$1"
}

reference() {  # NAME KEYS: kudlen-replay's picture after KEYS, and its speaker log
  game_dir "ref-$1"
  set +e
  "$replay" --dir "$scratch/ref-$1" --keys "$2" --screenshot "$scratch/$1.png" \
    --speaker-log "$scratch/$1.tones" > /dev/null
  set -e
}
reference opening ""
reference menu space
reference right1 space,right
reference right2 space,right,right
reference help space,right,right,f1
reference back space,right,right,f1,space
reference esc space,right,right,f1,space,esc

# ---- The real window ----

diary_says() {  # NAME ENDED: the game's one diary line, after its save, says how it ended
  local diary="$scratch/$1/kudlen-diary.csv"
  [ -f "$diary" ] && [ "$(wc -l < "$diary")" = 2 ] &&
    [ "$(tail -n 1 "$diary" | cut -d, -f2)" = "$2" ] ||
    fail "$1: the diary does not say $2: $(cat "$diary" 2> /dev/null)"
  [ ! "$diary" -ot "$scratch/$1/kudlen.dat" ] || fail "$1: the diary was written before the save"
}

start_game() {  # NAME [OPTION...]: starts kudlen in a fresh folder NAME, recording its sound
  game_dir "$1"
  touch -d '2000-01-01' "$scratch/$1/kudlen.dat"
  (cd "$scratch/$1" &&
    SDL_AUDIODRIVER=${GAME_AUDIO:-disk} SDL_DISKAUDIOFILE="$scratch/$1.raw" \
      KUDLEN_SPEAKER_LOG="$scratch/$1.log" \
      exec "$kudlen" --scale 1 "${@:2}" > "$scratch/$1.out" 2> "$scratch/$1.err") &
  game_pid=$!
  wait_for_window "$1"
  timeout 5 xdotool windowfocus --sync "$window" 2> /dev/null || true
}

expect_picture() {  # NAME: the window shows kudlen-replay's picture NAME (the game may still draw)
  local metric=
  for _ in $(seq 100); do
    # xwd reads the window without grabbing the server (ImageMagick's import grabs it, and now
    # and then never lets go); never wait on it long all the same.
    if timeout 5 xwd -silent -nobdrs -id "$window" > "$scratch/$1.xwd" 2> /dev/null &&
      convert "xwd:$scratch/$1.xwd" "png:$scratch/$1.window.png" 2> /dev/null; then
      metric=$(compare -metric AE "$scratch/$1.png" "$scratch/$1.window.png" null: 2>&1 || true)
      [ "$metric" = 0 ] && return 0
    fi
    sleep 0.1
  done
  fail "the window never showed the picture '$1' (last: $metric pixels differ)"
}

key() { timeout 5 xdotool key --clearmodifiers "$@"; }
print_screen() {  # NAME: PrintScreen in the game of folder NAME; `shot` is the file it wrote
  key Print
  for _ in $(seq 50); do
    ls "$scratch/$1/screenshots/"kudlen-*.png > /dev/null 2>&1 && break
    sleep 0.1
  done
  shot=$(ls "$scratch/$1/screenshots/"kudlen-*.png 2> /dev/null | head -n 1)
}
title_is() {  # TEXT [SECONDS]: the window's title is TEXT within SECONDS (5)
  for _ in $(seq $((${2:-5} * 10))); do
    [ "$(timeout 5 xdotool getwindowname "$window" 2> /dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The picture at a size that is no whole factor: its place in the window (the part not black,
# WIDTHxHEIGHT+LEFT+TOP) and its columns. On a row of the grass's checker fill, every column of
# the fill's green holds as much green, summed over the display columns from its neighbours'
# middles, as one column's width: within TOLERANCE of a display pixel. Drawing each game pixel as
# whole display pixels would give some a pixel more than others (0.7 off at these sizes).
checker_columns() {  # IMAGE WxH+X+Y: the largest difference from the column width
  [[ "$2" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  local pw=${BASH_REMATCH[1]} ph=${BASH_REMATCH[2]} px=${BASH_REMATCH[3]} py=${BASH_REMATCH[4]}
  local g row
  # The first game row from the second on with a display row inside it (not blended with the next).
  read -r g row < <(awk -v ph="$ph" 'BEGIN { s = ph / 480; for (g = 2; g < 40; g++) {
    r = int(g * s); if (r < g * s) r++; if (r + 1 <= (g + 1) * s) { print g, r; exit } } }')
  convert "$1" -crop "${pw}x1+$px+$((py + row))" +repage -depth 8 txt:- |
    awk -v pw="$pw" -v g="$g" -F'[(),]+' 'NR > 1 { green[NR - 2] = $3; if ($3 > top) top = $3 }
      END { s = pw / 640
        for (c = 3; c < 636; c++) {
          if ((c + g) % 2) continue  # a black column of the checker
          m = 0
          for (x = int((c - 0.5) * s); x <= (c + 1.5) * s; x++)
            if (x + 0.5 >= (c - 0.5) * s && x + 0.5 < (c + 1.5) * s) m += green[x] / top
          d = m > s ? m - s : s - m
          if (d > worst) worst = d
        }
        printf "%.3f\n", worst }'
}
expect_fill() {  # NAME WxH+X+Y TOLERANCE: the window shows the menu so, within ten seconds
  local box= worst=
  for _ in $(seq 50); do
    if timeout 5 xwd -silent -nobdrs -id "$window" > "$scratch/$1.xwd" 2> /dev/null &&
      convert "xwd:$scratch/$1.xwd" "png:$scratch/$1.window.png" 2> /dev/null; then
      box=$(convert "$scratch/$1.window.png" -format '%@' info:)
      if [ "$box" = "$2" ]; then
        worst=$(checker_columns "$scratch/$1.window.png" "$box")
        awk -v w="$worst" -v t="$3" 'BEGIN { exit !(w <= t) }' && return 0
      fi
    fi
    sleep 0.2
  done
  fail "$1: the picture is $box, not $2, or its columns are uneven (off by ${worst:-?} of a pixel)"
}
# Window sizes that are no whole multiple of 640 x 480, and the picture in each.
fill_sizes=("1000 620 826x620+87+0" "900 700 900x675+0+12" "1000 740 986x740+7+0")
fill_window() {  # NAME TOLERANCE: the menu in a window of each size, from the window's top left
  timeout 5 xdotool windowmove "$window" 0 0
  for size in "${fill_sizes[@]}"; do
    read -r w h box <<< "$size"
    timeout 5 xdotool windowsize "$window" "$w" "$h"
    expect_fill "$1-${w}x$h" "$box" "$2"
  done
}

finish_game() {  # NAME EXPECTED_CODE: waits for the game to end
  local code
  for _ in $(seq 150); do
    kill -0 "$game_pid" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2> /dev/null; then
    kill -KILL "$game_pid" 2> /dev/null || true
    wait "$game_pid" 2> /dev/null || true
    game_pid=
    fail "$1: the game did not end"
  fi
  set +e
  wait "$game_pid"
  code=$?
  set -e
  game_pid=
  [ "$code" = "$2" ] || fail "$1: exit code $code, not $2 ($(cat "$scratch/$1.err"))"
}

# One session played as a person would: every picture, the exit code and the saved pet must be
# right; the tones, timed on the real clock, must be right too. A virtual machine can stall a
# whole process for ten milliseconds and more now and then, so a session whose only fault is its
# timing is played again, up to three times in all.
play_session() {
  start_game play
  expect_picture opening
  key space
  expect_picture menu
  key Right
  expect_picture right1
  key Right
  expect_picture right2
  key F1
  expect_picture help
  key space
  expect_picture back
  key Escape
  finish_game play 0

  [ ! -s "$scratch/play.out" ] || fail "standard output: $(cat "$scratch/play.out")"
  cmp -s "$scratch/play/kudlen.dat" "$scratch/ref-esc/kudlen.dat" ||
    fail "the saved pet differs from kudlen-replay's"
  diary_says play esc
  # Its numbers are the save's: love, health, weight and age.
  [ "$(tail -n 1 "$scratch/play/kudlen-diary.csv" | cut -d, -f4-7)" = \
    "$(od -An -t d2 -j 48 -N 8 "$scratch/play/kudlen.dat" | awk '{print $1","$2","$3","$4}')" ] ||
    fail "the diary's numbers are not the save's: $(tail -n 1 "$scratch/play/kudlen-diary.csv")"

  # ---- The speaker log: the tones as the game switched them, on the real clock ----

  # "MS on HZ" / "MS off" into "HZ MS" per tone.
  tones() { awk '$2 == "on" { on = $1; hz = $3 } $2 == "off" && hz { print hz, $1 - on; hz = 0 }' "$1"; }
  tones "$scratch/esc.tones" > "$scratch/expected"
  tones "$scratch/play.log" > "$scratch/logged"
  grep -Evq '^[0-9]+\.[0-9]{3} (on [0-9]+|off)$' "$scratch/play.log" &&
    fail "speaker log lines: $(grep -Ev '^[0-9]+\.[0-9]{3} (on [0-9]+|off)$' "$scratch/play.log" | head -3)"
  paste "$scratch/expected" "$scratch/logged" | awk -v n="$(wc -l < "$scratch/expected")" '
    NF != 4 || $1 != $3 { print "tone " NR ": wanted " $1 " Hz " $2 " ms, logged " $3 " Hz " $4 " ms"; bad = 1 }
    # Stamped on the timeline of the pauses, every tone is as long as its pause, however late the
    # game thread wakes: to the rounding of the log (a microsecond at each end).
    { d = $4 - $2; if (d < 0) d = -d; if (d > 0.0025) { print "tone " NR ": " $1 " Hz lasted " $4 " ms, not " $2; bad = 1 } }
    END { if (NR != n) bad = 1; exit bad }' || { echo "window test: the speaker log does not match kudlen-replay's"; return 1; }

  # ---- The recorded sound ----

  # The disk driver writes what the speaker played: signed 16-bit mono at 48 kHz. Each tone is a run
  # of edges a steady half period apart, after silence or after a tone of another pitch.
  od -An -v -td2 -w2 "$scratch/play.raw" | awk -v rate=48000 '
    # Prints "HZ MS" for each run of edges, an edge being a change between the two levels of the
    # wave (or its first level after silence).
    function close_group(end) {
      if (n >= 3) printf "%.3f %.1f\n", rate * (n - 1) / (2 * (last - first)), (end - first) * 1000 / rate
      n = 0
    }
    {
      level = $1 > 1000 ? 1 : ($1 < -1000 ? -1 : 0)
      if (level == 0) {
        if (NR - loud > rate / 1000) { if (n) close_group(loud + 1); prev = 0 }
        next
      }
      loud = NR
      if (level == prev) next
      prev = level
      if (n >= 2) {
        half = (last - first) / (n - 1)
        if (NR - last > 1.2 * half || NR - last < 0.8 * half) close_group(NR)
      }
      if (n == 0) first = NR
      last = NR
      n++
    }
    END { if (n) close_group(loud + 1) }' > "$scratch/heard"
  paste "$scratch/expected" "$scratch/heard" | awk -v n="$(wc -l < "$scratch/expected")" '
    function abs(x) { return x < 0 ? -x : x }
    NF != 4 { print "tone " NR ": wanted " $1 " Hz " $2 " ms, heard " $3 " " $4; bad = 1; next }
    abs($3 - $1) > 1 { print "tone " NR ": heard " $3 " Hz, not " $1; bad = 1 }
    abs($4 - $2) > 0.02 * $2 { print "tone " NR ": heard " $4 " ms, not " $2; bad = 1 }
    END { if (NR != n) bad = 1; exit bad }' ||
    { echo "window test: the recorded sound does not hold the tones: $(tr '\n' ';' < "$scratch/heard")"; return 1; }
}

for attempt in 1 2 3; do
  play_session && break
  [ "$attempt" = 3 ] && fail "the tones were off in three sessions"
  echo "window test: timing off in session $attempt, playing again"
done

# ---- Full screen (Alt+Enter and back), without and with a window manager ----

# Without one (a bare X server), the window keeps its size: the picture stays whole and centred in
# it, in full screen and after going back, also in a window made larger.
start_game fullscreen
expect_picture opening
key space
expect_picture menu
key alt+Return
expect_picture menu
key alt+Return
expect_picture menu
# Made larger, to sizes that are no whole factor: the picture fills the window, smoothed.
fill_window fullscreen 0.05
key Escape
finish_game fullscreen 0
# The same with the graphics card scaling: its linear filter samples the enlarged picture rather
# than averaging it, which leaves the columns within a third of a pixel.
start_game gpu --gpu
expect_picture opening
title_is "Kudlen - press a key" || fail "the title picture's title: $(xdotool getwindowname "$window")"
key space
expect_picture menu
title_is Kudlen || fail "the menu's title: $(xdotool getwindowname "$window")"
fill_window gpu 0.35
# Keys pressed while the food falls wait in the keyboard buffer: the title counts them until the
# menu has read them. Esc's tones: the title says that the game saves and leaves.
key Return
sleep 0.5
key x x
title_is "Kudlen - 2 keys waiting" || fail "keys waiting: $(xdotool getwindowname "$window")"
title_is Kudlen 30 || fail "after the feed: $(xdotool getwindowname "$window")"
key Escape
title_is "Kudlen - saving and leaving" || fail "Esc's tones: $(xdotool getwindowname "$window")"
finish_game gpu 0
# With one (evilwm, which carries out the switch), the window fills the screen and the picture
# the screen's height, smoothed; back in a window, the window's own size again.
if command -v evilwm > /dev/null; then
  evilwm -fn fixed > "$scratch/evilwm.log" 2>&1 &
  wm_pid=$!
  sleep 0.5
  kill -0 "$wm_pid" 2> /dev/null || fail "evilwm did not start: $(cat "$scratch/evilwm.log")"
  start_game fullscreen-wm
  expect_picture opening
  key space
  expect_picture menu
  # A second start on its folder, from the desktop, while another window covers the game: the
  # game's window comes to the front (the window manager makes it the active one), the start
  # says so on standard error and leaves, and no message box is shown.
  xlogo -geometry 1024x768+0+0 > /dev/null 2>&1 &
  cover_pid=$!
  for _ in $(seq 50); do
    timeout 5 xdotool search --onlyvisible --class xlogo > /dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.5
  desktop_start forward "$scratch/fullscreen-wm" --scale 1
  desktop_end forward 1
  [ ! -s "$scratch/forward.out" ] && [ "$(cat "$scratch/forward.err")" = "kudlen: Kudlen is already \
running in $scratch/fullscreen-wm (one game at a time in a folder); its window is brought to the front" ] ||
    fail "a second start with a window manager: standard error: $(cat "$scratch/forward.err")"
  ! grep -q PolyText8 "$scratch/forward.x11" || fail "a second start with a window manager drew a box"
  xprop -root _NET_ACTIVE_WINDOW | grep -q "# $(printf '0x%x' "$window")\$" ||
    fail "the running game's window is not the active one: $(xprop -root _NET_ACTIVE_WINDOW)"
  # In front of the cover: the window shows the game's picture again.
  expect_picture menu
  kill "$cover_pid"
  wait "$cover_pid" 2> /dev/null || true
  key alt+Return
  expect_fill fullscreen-wm 1024x768+0+0 0.05
  key alt+Return
  expect_picture menu
  key Escape
  finish_game fullscreen-wm 0
  kill "$wm_pid" 2> /dev/null || true
  wait "$wm_pid" 2> /dev/null || true
else
  echo "window test: evilwm is not installed (make deps), full screen with a window manager not run"
fi

# ---- Ctrl+Break: the end at once, nothing saved ----

start_game break
expect_picture opening
key space
expect_picture menu
# A larger window: the picture as large as it fits, drawn anew into a new framebuffer.
timeout 5 xdotool windowmove "$window" 0 0
timeout 5 xdotool windowsize "$window" 1000 740
expect_fill break 986x740+7+0 0.05
# PrintScreen keeps the game's own 640 x 480 picture, whatever the window shows.
print_screen break
[ -n "$shot" ] && [ "$(compare -metric AE "$scratch/menu.png" "$shot" null: 2>&1)" = 0 ] ||
  fail "PrintScreen in a larger window is not the game's picture"
key ctrl+Pause
finish_game break 255
[ "$(cat "$scratch/break.out")" = "^C" ] || fail "Ctrl+Break wrote '$(cat "$scratch/break.out")'"
cmp -s "$scratch/break/kudlen.dat" "$scratch/pet/kudlen.dat" &&
  [ "$(stat -c %Y "$scratch/break/kudlen.dat")" = "$(date -d 2000-01-01 +%s)" ] ||
  fail "Ctrl+Break wrote the save file"
[ "$(tail -n 1 "$scratch/break/kudlen-diary.csv" | cut -d, -f2)" = break ] ||
  fail "the diary of Ctrl+Break: $(cat "$scratch/break/kudlen-diary.csv")"

# ---- Ctrl+C in the terminal that started the game: the same break ----

start_game interrupt --record "$scratch/interrupt.rec"
expect_picture opening
key space
expect_picture menu
kill -INT "$game_pid"
finish_game interrupt 255
[ "$(cat "$scratch/interrupt.out")" = "^C" ] || fail "Ctrl+C wrote '$(cat "$scratch/interrupt.out")'"
[ "$(grep '^key ' "$scratch/interrupt.rec" | cut -d ' ' -f 3 | tr '\n' ,)" = "space,ctrl+break," ] &&
  [ "$(tail -n 1 "$scratch/interrupt.rec")" = end ] ||
  fail "the recording of a game ended by Ctrl+C: $(cat "$scratch/interrupt.rec")"
[ "$(stat -c %Y "$scratch/interrupt/kudlen.dat")" = "$(date -d 2000-01-01 +%s)" ] ||
  fail "Ctrl+C wrote the save file"

# ---- The window's close button, pressed as a window manager does: the pet is kept ----

start_game button
expect_picture opening
key space
expect_picture menu
timeout 5 "$build/kudlen-press-close" "$window" || fail "could not press the close button"
finish_game button 0
[ ! -s "$scratch/button.out" ] || fail "the close button wrote '$(cat "$scratch/button.out")'"
cmp -s "$scratch/button/kudlen.dat" "$scratch/ref-esc/kudlen.dat" ||
  fail "the close button did not save the pet as Esc would"
diary_says button close
grep -q ' on 300$' "$scratch/button.log" && fail "the close button sounded Esc's tones"

# ---- Closing the window by SIGTERM, as a session's end sends it: the pet is kept ----
# (and, on the way, the pointer)

start_game close
expect_picture opening
key space
expect_picture menu

# ---- On the way: the pointer over the window hides after a few seconds still, shows when moved ----

pointer_is() {  # shown|hidden: the pointer is so within two seconds
  for _ in $(seq 20); do
    [ "$(timeout 5 "$build/kudlen-pointer-shown" 2> /dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
timeout 5 xdotool mousemove --window "$window" 320 240
pointer_is shown || fail "the pointer does not show when it moves over the window"
sleep 3
pointer_is hidden || fail "the pointer still shows after seconds without moving"
timeout 5 xdotool mousemove_relative 5 5
pointer_is shown || fail "the pointer does not show again when it moves"

kill -TERM "$game_pid"
finish_game close 0
[ ! -s "$scratch/close.out" ] || fail "closing wrote '$(cat "$scratch/close.out")'"
cmp -s "$scratch/close/kudlen.dat" "$scratch/ref-esc/kudlen.dat" ||
  fail "closing did not save the pet as Esc would"
diary_says close close
# ---- A quiet start: -h is --help, which names the save file as it is written; with no sound
# device only the game's own line reaches standard error ----

cmp -s <("$kudlen" -h) <("$kudlen" --help) && "$kudlen" -h | grep -q 'kudlen\.dat' ||
  fail "-h is not --help, or it does not name kudlen.dat"

GAME_AUDIO=alsa ALSA_CARD=NoSuchCard start_game quiet
expect_picture opening
kill -TERM "$game_pid"
finish_game quiet 0
[ "$(wc -l < "$scratch/quiet.err")" = 1 ] && grep -q '^kudlen: playing without sound: ' "$scratch/quiet.err" ||
  fail "no sound device: standard error holds more than the game's line: $(head -5 "$scratch/quiet.err")"

# ---- The status report: reads the save file, writes nothing, opens no window ----

game_dir status
chmod a-w "$scratch/status/kudlen.dat"
touch -d '2000-01-01' "$scratch/status/kudlen.dat"
set +e
(cd "$scratch/status" && env -u DISPLAY "$kudlen" --status > ../status.out 2> ../status.err)
code=$?
set -e
[ "$code" = 0 ] && [ ! -s "$scratch/status.err" ] && grep -q '^Saved: love' "$scratch/status.out" &&
  grep -q '^wash ' "$scratch/status.out" || fail "--status (got $code: $(cat "$scratch/status.err"))"
cmp -s "$scratch/status/kudlen.dat" "$scratch/pet/kudlen.dat" &&
  [ "$(stat -c %Y "$scratch/status/kudlen.dat")" = "$(date -d 2000-01-01 +%s)" ] &&
  [ "$(ls "$scratch/status")" = "$(ls "$scratch/pet")" ] || fail "--status wrote into the game folder"

# ---- A recorded game with a wash and a screenshot, played again by kudlen-replay ----

wash_keys=space,right,right,right,right,right
reference wash-menu "$wash_keys"
reference wash-done "$wash_keys,enter"
# The jets, halfway through the click burst: 1250 ms of arrows, 9250 ms of the shower coming in,
# then half a second of clicks.
game_dir ref-jets
mkdir "$scratch/ref-jets-shots" "$scratch/replayed-shots"
"$replay" --dir "$scratch/ref-jets" --keys "$wash_keys,enter" --shots "$scratch/ref-jets-shots" \
  --shot-at 10750 > /dev/null || true
cp "$scratch/ref-jets-shots/at-10750.png" "$scratch/jets.png"

start_game rec --record "$scratch/rec.txt"
expect_picture opening
key space
expect_picture menu
key Right Right Right Right Right
expect_picture wash-menu
# A second start on the folder of a running game, with no window manager to bring the running
# game forward: it says so on standard error, one line, exit code 1, nothing touched.
ls -l --time-style=full-iso "$scratch/rec" > "$scratch/rec.before"
set +e
# Started from a terminal, whose line this is (a pseudo-terminal, as the suite may run with none:
# started with no terminal at all, the game puts the same line up in a message box and waits).
(cd "$scratch/rec" && timeout 20 script -qec "'$kudlen' --scale 1 > ../second.out 2> ../second.err" \
  /dev/null > /dev/null)
code=$?
set -e
[ "$code" = 1 ] && [ "$(wc -l < "$scratch/second.err")" = 1 ] &&
  grep -q "Kudlen is already running in $scratch/rec" "$scratch/second.err" ||
  fail "a second window on the same folder: exit $code ($(cat "$scratch/second.err"))"
# The same from the desktop (no terminal on any stream): the line in a box too, its OK pressed.
desktop_start second-desktop "$scratch/rec" --scale 1
already="kudlen: Kudlen is already running in $scratch/rec (one game at a time in a folder)"
press_desktop_box second-desktop "$already"
desktop_end second-desktop 1
[ ! -s "$scratch/second-desktop.out" ] && [ "$(cat "$scratch/second-desktop.err")" = "$already" ] ||
  fail "a second start from the desktop: standard error: $(cat "$scratch/second-desktop.err")"
ls -l --time-style=full-iso "$scratch/rec" | cmp -s - "$scratch/rec.before" ||
  fail "a second window on the same folder touched it"
print_screen rec
[ -n "$shot" ] || fail "PrintScreen wrote no screenshot ($(cat "$scratch/rec.err"))"
[ "$(compare -metric AE "$scratch/wash-menu.png" "$shot" null: 2>&1)" = 0 ] ||
  fail "the screenshot is not the picture shown"
# Its whole path, one to open from wherever the game was started.
grep -qx "kudlen: screenshot $(cd "$scratch/rec" && pwd -P)/screenshots/$(basename "$shot")" \
  "$scratch/rec.err" || fail "the screenshot's path is not on standard error: $(cat "$scratch/rec.err")"
key Return
entered=$(date +%s)
# The water stands on the screen for half a second of the wash, about nine seconds after Enter:
# photograph the window as often as it goes from shortly before the burst until the jets are seen.
sleep 7
jets=0
while [ "$(($(date +%s) - entered))" -lt 15 ]; do
  timeout 5 xwd -silent -nobdrs -id "$window" > "$scratch/wash.xwd" 2> /dev/null &&
    convert "xwd:$scratch/wash.xwd" "png:$scratch/wash.window.png" 2> /dev/null || continue
  [ "$(compare -metric AE "$scratch/jets.png" "$scratch/wash.window.png" null: 2>&1)" = 0 ] &&
    { jets=1; break; }
done
[ "$jets" = 1 ] || fail "no picture of the wash's burst showed the jets"
expect_picture wash-done
key Escape
finish_game rec 0

# The recording: its version, the clock, the save the game started from, the eight keys pressed
# and its end.
[ "$(sed -n 1p "$scratch/rec.txt")" = "kudlen recording 2" ] &&
  grep -Eqx 'clock [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}' "$scratch/rec.txt" &&
  grep -qx "save $(od -An -v -tx1 "$scratch/pet/kudlen.dat" | tr -d ' \n')" "$scratch/rec.txt" &&
  [ "$(tail -n 1 "$scratch/rec.txt")" = end ] || fail "the recording: $(cat "$scratch/rec.txt")"
[ "$(grep -c '^key ' "$scratch/rec.txt")" = 8 ] ||
  fail "the recording holds other keys than the eight pressed: $(cat "$scratch/rec.txt")"
# Played again in an empty folder: the recording gives it the save and kudlen-replay the data
# files; the same pictures, the same last picture, the same save.
mkdir "$scratch/replayed"
set +e
"$replay" --dir "$scratch/replayed" --play "$scratch/rec.txt" --shots "$scratch/replayed-shots" \
  --screenshot "$scratch/replayed.png" > /dev/null 2> "$scratch/replayed.err"
code=$?
set -e
[ "$code" = 0 ] || fail "kudlen-replay --play: exit code $code ($(cat "$scratch/replayed.err"))"
cmp -s "$scratch/replayed/kudlen.dat" "$scratch/rec/kudlen.dat" ||
  fail "the replayed game saved another pet than the window's"
# Each picture the window waited on is one the replayed game waited on (an extended key is read
# as two codes, so the replay waits twice on the same picture).
for name in opening menu wash-menu wash-done; do
  found=0
  for f in "$scratch/replayed-shots/"wait-*.png; do
    [ "$(compare -metric AE "$f" "$scratch/$name.window.png" null: 2>&1)" = 0 ] && { found=1; break; }
  done
  [ "$found" = 1 ] || fail "the replayed game never showed the window's picture '$name'"
done
[ "$(compare -metric AE "$scratch/replayed.png" "$scratch/wash-done.window.png" null: 2>&1)" = 0 ] ||
  fail "the replayed game's last picture is not the window's"
compare_last=$(ls "$scratch/replayed-shots/"wait-*.png | tail -n 1)
[ "$(compare -metric AE "$compare_last" "$scratch/wash-done.window.png" null: 2>&1)" = 0 ] ||
  fail "the replayed game did not end on the window's last picture"

# ---- The rows of the whole-games table marked for the window, on the row's clock ----
# Each key is pressed once the window shows the picture kudlen-replay waits on before it; the last
# key of these rows draws nothing, so the picture before it is the row's last. The game ends on the
# row's standard output, save, tones and diary (its moment on the running clock).

golden="$source_dir/tests/golden/games"
window_key() {  # kudlen-replay's key name as xdotool's
  case "$1" in
    space) echo space ;; esc) echo Escape ;; enter) echo Return ;; left) echo Left ;;
    right) echo Right ;; f1) echo F1 ;; ctrl+break) echo ctrl+Pause ;; *) echo "$1" ;;
  esac
}
# The rows marked for the window, from the table's one reader; every one of them is played.
rows=$("$build/kudlen-game-rows" "$source_dir/tests/whole_games.txt" window) ||
  fail "the whole-games table cannot be read"
marked=$("$build/kudlen-game-rows" --count "$source_dir/tests/whole_games.txt" window)
played=0
while IFS=$'\t' read -r name clock save keys code; do
  played=$((played + 1))
  mkdir "$scratch/row-$name"
  cp "$build/EGAVGA.BGI" "$build/LITT.CHR" "$scratch/row-$name/"
  if [ "$save" != - ]; then
    from=${save#=}
    if [ "${from%/*}" != "$from" ]; then
      head -c "${from#*/}" "$golden/${from%/*}.dat" > "$scratch/row-$name/kudlen.dat"
    else
      cp "$golden/$from.dat" "$scratch/row-$name/kudlen.dat"
    fi
  fi
  cp -r "$scratch/row-$name" "$scratch/row-$name-start"
  began=$(date +%s)
  (cd "$scratch/row-$name" &&
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/row-$name.raw" \
      KUDLEN_TONE_LOG="$scratch/row-$name.log" FAKETIME_DONT_FAKE_MONOTONIC=1 \
      exec faketime -f "@$clock" "$kudlen" --scale 1 > "$scratch/row-$name.out" 2> "$scratch/row-$name.err") &
  game_pid=$!
  wait_for_window "row-$name"
  timeout 5 xdotool windowfocus --sync "$window" 2> /dev/null || true
  IFS=, read -ra row_keys <<< "$keys"
  pressed=
  for key in "${row_keys[@]}"; do
    rm -rf "$scratch/ref-row"
    cp -r "$scratch/row-$name-start" "$scratch/ref-row"
    set +e
    "$replay" --dir "$scratch/ref-row" --clock "$clock" ${pressed:+--keys "${pressed#,}"} \
      --screenshot "$scratch/row-$name-at.png" > /dev/null 2>&1
    set -e
    expect_picture "row-$name-at"
    key "$(window_key "$key")"
    pressed="$pressed,$key"
  done
  cmp -s "$scratch/row-$name-at.png" "$golden/$name.png" ||
    [ "$(compare -metric AE "$scratch/row-$name-at.png" "$golden/$name.png" null: 2>&1)" = 0 ] ||
    fail "row $name: the window's last picture is not the row's"
  finish_game "row-$name" "$code"
  why=$(row_diary_fault "$golden/$name.csv" "$scratch/row-$name/kudlen-diary.csv" "$clock" \
    $(($(date +%s) - began + 1)))
  [ -z "$why" ] || fail "row $name: $why"
  cmp -s "$scratch/row-$name.out" "$golden/$name.out" ||
    fail "row $name: standard output: $(cat "$scratch/row-$name.out")"
  if [ -f "$golden/$name.dat" ]; then
    cmp -s "$scratch/row-$name/kudlen.dat" "$golden/$name.dat" || fail "row $name: the save left"
  else
    [ ! -e "$scratch/row-$name/kudlen.dat" ] || fail "row $name: a save was left"
  fi
  paste <(tones "$golden/$name.tones") <(tones "$scratch/row-$name.log") | awk '
    { d = $4 - $2; if (d < 0) d = -d; if (NF != 4 || $1 != $3 || d > 0.0025) bad = 1 }
    END { exit bad }' && [ "$(tones "$golden/$name.tones" | wc -l)" = "$(tones "$scratch/row-$name.log" | wc -l)" ] ||
    fail "row $name: the tones: $(tones "$scratch/row-$name.log" | tr '\n' ';')"
done <<< "$rows"
echo "window test: $played of the whole-games table's rows played"
[ "$played" = "$marked" ] && [ "$played" -gt 0 ] ||
  fail "$played rows of the whole-games table played, where it marks $marked for the window"

echo "window test passed"
