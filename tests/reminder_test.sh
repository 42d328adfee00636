#!/usr/bin/env bash
# kudlen --remind on a private session bus: a dbus-daemon of the test's own, a stand-in for the
# desktop's notification service, and dbus-monitor catching what goes over the bus. The saves
# are made by kudlen-replay as a player makes them; the clock is frozen with faketime. Each
# notification's text is checked from a table, and the save is never written. Then: no session
# bus, and the reminder says so and leaves with 1.
#
# usage: bash tests/reminder_test.sh BUILD_DIR
set -euo pipefail
test_name=reminder_test
fail() {
  echo "$test_name FAILED: $*"
  exit 1
}
build=$(cd "$1" && pwd)
for tool in dbus-daemon dbus-monitor faketime; do
  command -v "$tool" > /dev/null || fail "$tool is missing (make deps)"
done
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  [ -n "${KEEP_REMINDER_TEST:-}" ] && echo "kept $scratch" || rm -rf "$scratch"
}
trap cleanup EXIT
export TZ=UTC

count_in() {  # FILE PATTERN: how many lines of FILE match
  grep -c "$2" "$1" || true
}
wait_for_count() {  # FILE PATTERN N: until N lines of FILE match (ten seconds at most)
  for _ in $(seq 100); do
    [ "$(count_in "$1" "$2")" -ge "$3" ] && return
    sleep 0.1
  done
}

# ---- The private bus, the monitor and the stand-in service ----
dbus-daemon --session --nofork --nopidfile --print-address=3 3> "$scratch/address" \
  2> "$scratch/daemon.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/address" ] && break; sleep 0.1; done
[ -s "$scratch/address" ] || fail "dbus-daemon did not start: $(cat "$scratch/daemon.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$scratch/address")
export DBUS_SESSION_BUS_ADDRESS
dbus-monitor "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  > "$scratch/monitor.log" 2>&1 &
pids+=($!)
"$build/kudlen-notification-service" > "$scratch/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$scratch/service.log" && break; sleep 0.1; done
grep -q ready "$scratch/service.log" || fail "the stand-in service: $(cat "$scratch/service.log")"
# The monitor is listening once its own NameAcquired has come.
for _ in $(seq 100); do grep -q NameAcquired "$scratch/monitor.log" && break; sleep 0.1; done

# ---- The saves, made by playing ----
pet() {  # NAME CLOCK KEYS: a game folder with the save a game left
  mkdir -p "$scratch/$1"
  cp "$build/EGAVGA.BGI" "$build/LITT.CHR" "$scratch/$1/"
  "$build/kudlen-replay" --dir "$scratch/$1" --clock "$2" --keys "$3" > /dev/null ||
    fail "kudlen-replay for $1"
}
pet fed "2026-03-10 15:05:00" x,enter,esc                            # a new pet, fed once
pet washed "2026-03-10 10:00:00" x,right,right,right,right,right,enter,esc  # washed once
mkdir -p "$scratch/none"

# ---- The table: save, clock, the notification's summary and body ("" when none is sent) ----
nl=$'\n'
cases=(
  "fed|2026-03-10 15:20:00|Kudlen: feed, play, clean and wash now|Feed now: a good hour until 15:59, 1 of 4 used today${nl}Play now: a good hour until 20:59, 0 of 10 used today${nl}Clean now: a good hour until 20:59, 0 of 4 used today${nl}Wash now: a good hour until 17:59, 0 of 1 used today${nl}Tomorrow is the last day a start costs nothing."
  "washed|2026-03-10 10:30:00|Kudlen: play and clean now|Play now: a good hour until 20:59, 0 of 10 used today${nl}Clean now: a good hour until 20:59, 0 of 4 used today${nl}Tomorrow is the last day a start costs nothing."
  "fed|2026-03-10 21:30:00|Kudlen: tomorrow is the last day a start costs nothing|Tomorrow is the last day a start costs nothing."
  "fed|2026-03-11 23:10:00|Kudlen: sleep now|Sleep now: a good hour until 5:59, 0 of 2 used today${nl}Today is the last day a start costs nothing."
  "fed|2026-03-12 21:30:00||"  # two days away: a start costs already, and no hour is good
  "fed|2026-03-20 15:20:00||"  # ten days away: a start finds the pet dead
  "none|2026-03-10 15:20:00||" # no pet
)
sent=0
for row in "${cases[@]}"; do
  IFS='|' read -r folder clock summary body <<< "${row%%${nl}*}"
  body=${row#*|*|*|}
  what="$folder at $clock"
  before=$(cat "$scratch/$folder/kudlen.dat" 2> /dev/null | od -An -tx1 || true)
  faketime "$clock" "$build/kudlen" --dir "$scratch/$folder" --remind > "$scratch/out" \
    2> "$scratch/err" || fail "$what: exit $? ($(cat "$scratch/err"))"
  after=$(cat "$scratch/$folder/kudlen.dat" 2> /dev/null | od -An -tx1 || true)
  [ "$before" = "$after" ] || fail "$what: the save changed"
  if [ -z "$summary" ]; then
    [ ! -s "$scratch/out" ] || fail "$what: a reminder where none is due: $(cat "$scratch/out")"
    continue
  fi
  sent=$((sent + 1))
  [ "$(cat "$scratch/out")" = "$summary$nl$body" ] ||
    fail "$what: printed$nl$(cat "$scratch/out")${nl}not$nl$summary$nl$body"
  # What the service received, and what went over the bus.
  wait_for_count "$scratch/service.log" '^summary: ' "$sent"
  [ "$(count_in "$scratch/service.log" '^summary: ')" = "$sent" ] ||
    fail "$what: the service got $(count_in "$scratch/service.log" '^summary: ') of $sent"
  tail -n "$(($(wc -l <<< "$body") + 1))" "$scratch/service.log" > "$scratch/got"
  [ "$(cat "$scratch/got")" = "summary: $summary${nl}body: $body" ] ||
    fail "$what: the service got$nl$(cat "$scratch/got")"
done
# dbus-monitor saw each Notify call, from the app "Kudlen", with each summary.
wait_for_count "$scratch/monitor.log" 'member=Notify' "$sent"
[ "$(count_in "$scratch/monitor.log" 'member=Notify')" = "$sent" ] ||
  fail "dbus-monitor saw $(count_in "$scratch/monitor.log" 'member=Notify') Notify calls, not $sent"
for row in "${cases[@]}"; do
  IFS='|' read -r _ _ summary _ <<< "${row%%${nl}*}"
  [ -z "$summary" ] || grep -qF "string \"$summary\"" "$scratch/monitor.log" ||
    fail "dbus-monitor did not see \"$summary\""
done
grep -qF 'string "Kudlen"' "$scratch/monitor.log" || fail "no app name Kudlen on the bus"

# ---- No session bus: the reminder says so; the report needs none ----
set +e
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$scratch/none" \
  faketime "2026-03-10 15:20:00" "$build/kudlen" --dir "$scratch/fed" --remind \
  > "$scratch/out" 2> "$scratch/err"
code=$?
set -e
[ "$code" = 1 ] && grep -q '^kudlen: no reminder sent, no session bus' "$scratch/err" ||
  fail "no bus: exit $code, $(cat "$scratch/err")"
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$scratch/none" \
  "$build/kudlen" --dir "$scratch/fed" --status > /dev/null || fail "--status without a bus"
# ---- A bus that takes the connection and never answers its handshake: given up at 10 s ----
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(4)
print("ready", flush=True)
c, _ = s.accept()
time.sleep(60)
' "$scratch/silent.sock" > "$scratch/silent.log" &
silent=$!
for _ in $(seq 50); do grep -q ready "$scratch/silent.log" && break; sleep 0.1; done
set +e
DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/silent.sock" timeout 30 \
  faketime "2026-03-10 15:20:00" "$build/kudlen" --dir "$scratch/fed" --remind \
  > "$scratch/out" 2> "$scratch/err"
code=$?
set -e
kill "$silent" 2> /dev/null || true
[ "$code" = 1 ] && grep -q '^kudlen: no reminder sent, .*within 10 s' "$scratch/err" ||
  fail "a silent bus: exit $code, $(cat "$scratch/err")"
# ---- The timer runs the reminder at the start of every action's good hours, as the game has them ----
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
timer_hours=$(sed -n 's/^OnCalendar=\*-\*-\* \([0-9,]*\):00:00$/\1/p' "$source_dir/dist/kudlen-remind.timer" |
  tr ',' '\n' | sed 's/^0//' | sort -n | tr '\n' ' ')
good_starts=$(faketime "2026-03-10 15:20:00" "$build/kudlen" --dir "$scratch/fed" --status --format json |
  /usr/bin/python3 -c 'import json, sys
print(" ".join(str(h) for h in sorted({int(s["from"][:2]) for a in json.load(sys.stdin)["actions"]
                                        for s in a["good_hours"]})) + " ")')
[ -n "$timer_hours" ] && [ "$timer_hours" = "$good_starts" ] ||
  fail "the timer runs at hours $timer_hours, the good hours start at $good_starts"
if command -v systemd-analyze > /dev/null; then
  systemd-analyze calendar "$(sed -n 's/^OnCalendar=//p' "$source_dir/dist/kudlen-remind.timer")" \
    > /dev/null || fail "systemd-analyze does not read the timer's OnCalendar"
fi
echo "$test_name: passed ($sent reminders sent, $((${#cases[@]} - sent)) cases with none)"
