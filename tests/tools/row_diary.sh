# The diary a desktop front end left after a row of the whole-games table, against the row's
# golden diary (tests/golden/games/NAME.csv, kept by the replay test; no such file: no diary).
# Sourced by the scripts that play the rows in the window and the terminal.
#
# Those play on faketime's running clock, started at the row's clock, so the moment of the game's
# end is the replay's (whose clock moves only by the game's waits) plus whatever the keys and the
# machine took: it must lie from the golden moment to the row's clock plus SECONDS, the longest
# the front end can have run. Every other byte of the diary is the golden one's.

# row_diary_fault GOLDEN DIARY CLOCK SECONDS: prints what is wrong with DIARY; nothing when it is
# the row's.
row_diary_fault() {
  local golden=$1 diary=$2 clock=$3 seconds=$4 want got start
  if [ ! -f "$golden" ]; then
    [ ! -e "$diary" ] || echo "a diary was written where the replay writes none: $(cat "$diary")"
    return 0
  fi
  [ -f "$diary" ] || { echo "no diary was written"; return 0; }
  if [ "$(head -n 1 "$diary")" != "$(head -n 1 "$golden")" ] ||
    [ "$(wc -l < "$diary")" != "$(wc -l < "$golden")" ] ||
    [ "$(cut -d, -f2- "$diary")" != "$(cut -d, -f2- "$golden")" ]; then
    echo "the diary is not the replay's: $(tr '\n' ';' < "$diary")"
    return 0
  fi
  want=$(date -d "$(tail -n 1 "$golden" | cut -d, -f1)" +%s)
  got=$(date -d "$(tail -n 1 "$diary" | cut -d, -f1)" +%s 2> /dev/null) ||
    { echo "the diary's moment is no moment: $(tail -n 1 "$diary")"; return 0; }
  start=$(date -d "$clock" +%s)
  [ "$got" -ge "$want" ] && [ "$got" -le $((start + seconds)) ] ||
    echo "the diary's moment $(tail -n 1 "$diary" | cut -d, -f1) is not from" \
      "$(tail -n 1 "$golden" | cut -d, -f1) to $seconds s after $clock"
}
