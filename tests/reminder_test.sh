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
pet sick "2026-03-10 10:00:00" x,right,right,right,enter,enter,enter,enter,enter,esc  # 5 sleeps by day
pet year_end "2026-12-31 10:00:00" x,esc                             # a new pet on 31 December
mkdir -p "$scratch/none"

# The dangers' texts, with their figures from the status model (kudlen --status --format json at
# the same clock): {cost} a start now, {cost_tomorrow} a start tomorrow, {dies_tomorrow} the cause
# of the death a start tomorrow finds, {dead} that of a start now, {health} and {cure_below} and
# {cure}, {year} and {next_year}. A field the model does not hold at that clock fails the case.
model_text() {  # FOLDER CLOCK TEMPLATE
  faketime "$2" "$build/kudlen" --dir "$scratch/$1" --status --format json |
    /usr/bin/python3 -c '
import datetime, json, sys
report = json.load(sys.stdin)
today = datetime.date.fromisoformat(report["date"])
def effect(start):
    saved = report["saved"]
    parts = [f"{k} {start[k] - saved[k]:+d}" for k in ("love", "health", "weight") if start[k] != saved[k]]
    return ", ".join(parts) or "no change"
class Model(dict):
    def __missing__(self, key):
        death, start = report.get("death_day") or {}, report["start_now"]
        cure = next((a for a in report.get("actions", []) if a["action"] == "cure"), {})
        if key == "cost" and start["days_counted"] > 1 and not start["dies_of"]:
            return effect(start)
        if key == "cost_tomorrow" and not report["forecast"][0]["dies_of"]:
            return effect(report["forecast"][0])
        if key == "dies_tomorrow" and death.get("date") == str(today + datetime.timedelta(1)):
            return death["cause"]
        if key == "dead" and start["dies_of"]:
            return start["dies_of"]
        if key == "health" and "health" in start:
            return start["health"]
        if key == "cure_below" and cure:
            return cure["helps_while_health_below"]
        if key == "cure" and cure:
            return cure["use_now"]["text"]
        if key == "year" and report["new_year"]["last_day"] == str(today):
            return today.year
        if key == "next_year":
            return report["new_year"]["kills_at_first_start_in"]
        sys.exit(f"the status model holds no {key} at {today}")
print(sys.argv[1].format_map(Model()), end="")
' "$3"
}

# ---- The table: save, clock, urgency, the notification's summary and body ("" when none is sent)
nl=$'\n'
play_clean="Play now: a good hour until 20:59, 0 of 10 used today${nl}Clean now: a good hour until 20:59, 0 of 4 used today"
cases=(
  "fed|2026-03-10 15:20:00|1|Kudlen: feed, play, clean and wash now|Feed now: a good hour until 15:59, 1 of 4 used today${nl}${play_clean}${nl}Wash now: a good hour until 17:59, 0 of 1 used today${nl}Tomorrow is the last day a start costs nothing."
  "washed|2026-03-10 10:30:00|1|Kudlen: play and clean now|${play_clean}${nl}Tomorrow is the last day a start costs nothing."
  "fed|2026-03-10 21:30:00|1|Kudlen: tomorrow is the last day a start costs nothing|Tomorrow is the last day a start costs nothing."
  "fed|2026-03-11 23:10:00|1|Kudlen: start him today for free|Today is the last day a start costs nothing.${nl}Sleep now: a good hour until 5:59, 0 of 2 used today"
  "fed|2026-03-11 21:30:00|1|Kudlen: start him today for free|Today is the last day a start costs nothing."
  # A start already costs: what, and what tomorrow; the good hours after.
  "fed|2026-03-12 21:30:00|1|Kudlen: a start now costs|A start now costs {cost}; tomorrow it costs {cost_tomorrow}."
  "fed|2026-03-12 20:00:00|1|Kudlen: a start now costs|A start now costs {cost}; tomorrow it costs {cost_tomorrow}.${nl}Play now: a good hour until 20:59, 0 of 10 used today${nl}Clean now: a good hour until 20:59, 0 of 4 used today"
  # The evening before a start finds him dead, and the morning of that day: critical.
  "fed|2026-03-13 20:00:00|2|Kudlen: start him today|Start Kudlen today: tomorrow a start finds him dead, of {dies_tomorrow}.${nl}A start now costs {cost}.${nl}Play now: a good hour until 20:59, 0 of 10 used today${nl}Clean now: a good hour until 20:59, 0 of 4 used today"
  "fed|2026-03-14 08:00:00|2|Kudlen: a start today finds him dead|A start today finds Kudlen dead, of {dead}; the start after brings a new puppy."
  "fed|2026-03-15 08:00:00|||"  # dead since yesterday: nothing more to tell
  # 31 December: the first start in the new year kills him, however well looked after.
  "year_end|2026-12-31 20:00:00|2|Kudlen: the last day of {year} with him|Today is the last day of {year} with Kudlen: the first start in {next_year} finds him dead, however well looked after.${nl}Today is the last day a start costs nothing.${nl}${play_clean}"
  # A health low enough for a cure to help.
  "sick|2026-03-10 12:30:00|1|Kudlen: cure now|Health {health} is below {cure_below}: a cure now gives {cure}.${nl}${play_clean}${nl}Wash now: a good hour until 17:59, 0 of 1 used today${nl}Tomorrow is the last day a start costs nothing."
  "none|2026-03-10 15:20:00|||" # no pet
)
sent=0
summaries=()
for row in "${cases[@]}"; do
  IFS='|' read -r folder clock urgency summary body <<< "${row%%${nl}*}"
  body=${row#*|*|*|*|}
  what="$folder at $clock"
  summary=$(model_text "$folder" "$clock" "$summary") || fail "$what: $summary"
  body=$(model_text "$folder" "$clock" "$body") || fail "$what: $body"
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
  # What the service received, with its urgency, and what went over the bus.
  wait_for_count "$scratch/service.log" '^urgency: ' "$sent"
  [ "$(count_in "$scratch/service.log" '^summary: ')" = "$sent" ] ||
    fail "$what: the service got $(count_in "$scratch/service.log" '^summary: ') of $sent"
  tail -n "$(($(wc -l <<< "$body") + 2))" "$scratch/service.log" > "$scratch/got"
  [ "$(cat "$scratch/got")" = "summary: $summary${nl}body: $body${nl}urgency: $urgency" ] ||
    fail "$what: the service got$nl$(cat "$scratch/got")"
  summaries+=("$summary")
done
# dbus-monitor saw each Notify call, from the app "Kudlen", with each summary.
wait_for_count "$scratch/monitor.log" 'member=Notify' "$sent"
[ "$(count_in "$scratch/monitor.log" 'member=Notify')" = "$sent" ] ||
  fail "dbus-monitor saw $(count_in "$scratch/monitor.log" 'member=Notify') Notify calls, not $sent"
for summary in "${summaries[@]}"; do
  grep -qF "string \"$summary\"" "$scratch/monitor.log" ||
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
# ---- The timer runs the reminder at the start of every action's good hours, as the game has them,
# and in the evening, at the hour of the calendar's alarms the evening before a day that matters ----
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
timer_hours=$(sed -n 's/^OnCalendar=\*-\*-\* \([0-9,]*\):00:00$/\1/p' "$source_dir/dist/kudlen-remind.timer" |
  tr ',' '\n' | sed 's/^0//' | sort -n | tr '\n' ' ')
good_starts=$(faketime "2026-03-10 15:20:00" "$build/kudlen" --dir "$scratch/fed" --status --format json |
  /usr/bin/python3 -c 'import json, sys
print(" ".join(str(h) for h in sorted({int(s["from"][:2]) for a in json.load(sys.stdin)["actions"]
                                        for s in a["good_hours"]})) + " ")')
evening=$(faketime "2026-03-12 12:00:00" "$build/kudlen" --dir "$scratch/fed" --calendar - |
  sed -n 's/^TRIGGER:-PT\([0-9]*\)H\r$/\1/p' | sort -u)
[ "$(wc -w <<< "$evening")" = 1 ] || fail "the calendar's alarms the evening before: $evening"
good_starts=$(tr ' ' '\n' <<< "$good_starts $((24 - evening))" | sed '/^$/d' | sort -nu | tr '\n' ' ')
[ -n "$timer_hours" ] && [ "$timer_hours" = "$good_starts" ] ||
  fail "the timer runs at hours $timer_hours, not at the good hours' starts and the evening's: $good_starts"
if command -v systemd-analyze > /dev/null; then
  systemd-analyze calendar "$(sed -n 's/^OnCalendar=//p' "$source_dir/dist/kudlen-remind.timer")" \
    > /dev/null || fail "systemd-analyze does not read the timer's OnCalendar"
fi
echo "$test_name: passed ($sent reminders sent, $((${#cases[@]} - sent)) cases with none)"
