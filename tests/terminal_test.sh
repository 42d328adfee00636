#!/usr/bin/env bash
# kudlen-terminal in a pseudo-terminal, as a player over SSH has it: the rows of the whole-games
# table marked for it, each on its clock (faketime) and all at once, must end with the replay's
# exit code, standard output, save, diary and tones (pitches and lengths, on the real clock), and
# its last picture the row's picture scaled down to half blocks; and the terminal is restored on
# every way out: Esc, Ctrl+C, SIGTERM and a hang-up (the link dropped), the last two keeping the
# pet as a closed window does. Without a terminal of its own the game does not start and says why.
#
# usage: bash tests/terminal_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "${1:?usage: terminal_test.sh BUILD_DIR SOURCE_DIR}" && pwd)
source_dir=$(cd "${2:?usage: terminal_test.sh BUILD_DIR SOURCE_DIR}" && pwd)
fail() {
  echo "terminal test FAILED: $*"
  exit 1
}
for tool in faketime python3 convert dpkg; do
  command -v $tool > /dev/null || { echo "terminal test: skipped, no $tool (make deps)"; exit 77; }
done
scratch=$(mktemp -d)
trap '[ -n "${KEEP_TERMINAL_TEST:-}" ] || rm -rf "$scratch"' EXIT
terminal=$build/kudlen-terminal
golden=$source_dir/tests/golden/games
play="python3 $source_dir/tests/tools/pty_play.py"
. "$source_dir/tests/tools/row_diary.sh"
table=$source_dir/tests/whole_games.txt

# A game folder NAME with the data files and the save SAVE (the table's column).
game_dir() {
  mkdir "$scratch/$1"
  cp "$build/EGAVGA.BGI" "$build/LITT.CHR" "$scratch/$1/"
  local save=$2 from
  [ "$save" = - ] && return
  from=${save#=}
  if [ "${from%/*}" != "$from" ]; then
    head -c "${from#*/}" "$golden/${from%/*}.dat" > "$scratch/$1/kudlen.dat"
    local want=${from#*/} have
    have=$(stat -c %s "$scratch/$1/kudlen.dat")
    [ "$have" -ge "$want" ] || head -c $((want - have)) /dev/zero >> "$scratch/$1/kudlen.dat"
  else
    cp "$golden/$from.dat" "$scratch/$1/kudlen.dat"
  fi
}
# The clock is faked by faketime's library loaded into the game itself, not by its wrapper
# program: the game must be the terminal's own process, which a hang-up reaches.
faketime_library=$(dpkg -L libfaketime 2> /dev/null | grep '/libfaketime.so.1$' | head -1)
[ -n "$faketime_library" ] || fail "no libfaketime.so.1 (make deps)"
# Plays kudlen-terminal in folder NAME at CLOCK with pty_play's OPTIONS; its exit code in NAME.code.
run() {
  local name=$1 clock=$2
  shift 2
  set +e
  (cd "$scratch/$name" && $play --text "$scratch/$name.out" --picture "$scratch/$name.ppm" "$@" -- \
    env LD_PRELOAD="$faketime_library" FAKETIME="@$clock" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    FAKETIME_DONT_RESET=1 "$terminal" --speaker-log "$scratch/$name.log") 2> "$scratch/$name.err"
  echo $? > "$scratch/$name.code"
  set -e
}
tones() { awk '$2 == "on" { on = $1; hz = $3 } $2 == "off" && hz { print hz, $1 - on; hz = 0 }' "$1"; }

# ---- The rows, all at once ----
rows=$("$build/kudlen-game-rows" "$table" terminal) || fail "the whole-games table cannot be read"
marked=$("$build/kudlen-game-rows" --count "$table" terminal)
began=$(date +%s)
while IFS=$'\t' read -r name clock save keys code; do
  game_dir "row-$name" "$save"
  run "row-$name" "$clock" --keys "$keys" --expect-picture "$golden/$name.png" \
    --cells "$build/kudlen-half-block-cells" &
done <<< "$rows"
wait
ran=$(($(date +%s) - began + 1))
played=0
while IFS=$'\t' read -r name clock save keys code; do
  r=$scratch/row-$name
  [ "$(cat "$r.code")" = "$code" ] || fail "row $name: exit $(cat "$r.code"), not $code: $(cat "$r.err")"
  cmp -s "$r.out" "$golden/$name.out" || fail "row $name: standard output: $(cat -A "$r.out")"
  why=$(row_diary_fault "$golden/$name.csv" "$r/kudlen-diary.csv" "$clock" "$ran")
  [ -z "$why" ] || fail "row $name: $why"
  if [ -f "$golden/$name.dat" ]; then
    cmp -s "$r/kudlen.dat" "$golden/$name.dat" || fail "row $name: the save left"
  else
    [ ! -e "$r/kudlen.dat" ] || fail "row $name: a save was left"
  fi
  paste <(tones "$golden/$name.tones") <(tones "$r.log") | awk '
    { d = $4 - $2; if (d < 0) d = -d; if (NF != 4 || $1 != $3 || d > 0.0025) bad = 1 }
    END { exit bad }' &&
    [ "$(tones "$golden/$name.tones" | wc -l)" = "$(tones "$r.log" | wc -l)" ] ||
    fail "row $name: the tones: $(tones "$r.log" | tr '\n' ';')"
  played=$((played + 1))
done <<< "$rows"
echo "terminal test: $played of the whole-games table's rows played"
[ "$played" = "$marked" ] && [ "$played" -gt 0 ] ||
  fail "$played rows of the whole-games table played, where it marks $marked for the terminal"

# ---- The other ways out: SIGTERM and a hang-up leave as a closed window, keeping the pet ----
day='2026-03-06 09:00:00'
game_dir term =new-pet-esc
game_dir hangup =new-pet-esc
run term "$day" --keys space --signal-after SIGTERM:1500 &
run hangup "$day" --keys space --hang-up-after 1500 &
wait
for way in term hangup; do
  [ "$(cat "$scratch/$way.code")" = 0 ] || fail "$way: exit $(cat "$scratch/$way.code"): $(cat "$scratch/$way.err")"
  cmp -s "$scratch/$way/kudlen.dat" "$golden/next-day-esc.dat" || fail "$way: the pet was not kept"
done

# ---- No terminal: no start, and why ----
game_dir none -
set +e
(cd "$scratch/none" && "$terminal" < /dev/null > "$scratch/none.out" 2> "$scratch/none.err")
code=$?
set -e
[ "$code" = 1 ] && grep -q "no terminal" "$scratch/none.err" ||
  fail "without a terminal: exit $code, $(cat "$scratch/none.err")"
echo "terminal test passed"
