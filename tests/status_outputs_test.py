#!/usr/bin/python3
"""kudlen --status --format json and kudlen --calendar, from where a player starts them: the real
program in a game folder on a fixed local clock (faketime), over a table of saved pets and
clocks. The calendar is read back by python3-icalendar and by a calendar program (khal), not by
anything of ours: short titles, the day's counts on today's events only, the alarms on the days
that matter (and at the good hours only with --alarms), the same events in both. Then a
cross-check against the game itself: for each event of a few calendars, kudlen-replay does that
action one minute after the event's start and the saved record shows the effect the event names
for its hours, and one minute after its end the effect it names for other hours. Last, the
example in docs/status-json.md is the report of the moment and the pet it shows, field by field.

usage: status_outputs_test.py BUILD_DIR
"""
import datetime
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

import icalendar

BUILD = os.path.abspath(sys.argv[1])
KUDLEN = os.path.join(BUILD, "kudlen")
REPLAY = os.path.join(BUILD, "kudlen-replay")
ACTIONS = ["feed", "cure", "play", "sleep", "clean", "wash"]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def save_bytes(reckoned, love=60, health=60, weight=30, age=5, logs=None):
    """The 62 bytes of a save: every action's log at the reckoned date with no use, but for
    `logs` (action: (date, count))."""
    slots = []
    for action in ACTIONS:
        date, count = (logs or {}).get(action, (reckoned, 0))
        slots += [date.year, date.month, date.day, count]
    slots += [love, health, weight, age, reckoned.year, reckoned.month, reckoned.day]
    return struct.pack("<31h", *slots)


def game_folder(save):
    folder = tempfile.mkdtemp(dir=SCRATCH)
    for name in ("EGAVGA.BGI", "LITT.CHR"):
        shutil.copy(os.path.join(BUILD, name), folder)
    if save is not None:
        with open(os.path.join(folder, "kudlen.dat"), "wb") as f:
            f.write(save)
    return folder


def kudlen(folder, clock, *args):
    """The real kudlen, its clock frozen at `clock` (local time, in UTC here)."""
    env = dict(os.environ, TZ="UTC")
    run = subprocess.run(["faketime", clock, KUDLEN, "--dir", folder, *args], env=env,
                         capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise RuntimeError(f"kudlen {args}: exit {run.returncode}: {run.stderr}")
    return run.stdout


def folder_state(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}


def calendar_of(folder, clock, days, *more):
    path = os.path.join(SCRATCH, "pet.ics")
    kudlen(folder, clock, "--calendar", path, "--days", str(days), *more)
    with open(path, "rb") as f:
        raw = f.read()
    os.remove(path)
    cal = icalendar.Calendar.from_ical(raw)
    events = []
    for e in cal.walk("VEVENT"):
        start, end = e.decoded("DTSTART"), e.decoded("DTEND")
        alarms = [a for a in e.walk("VALARM")]
        events.append({
            "uid": str(e["UID"]), "summary": str(e["SUMMARY"]),
            "description": str(e["DESCRIPTION"]), "start": start, "end": end,
            "alarms": [a.decoded("TRIGGER") for a in alarms],
            "stamp": e.decoded("DTSTAMP"),
        })
    return raw, events


def actions_of(event):
    """The actions a good-hour event is for ("20260310T06-play-clean@kudlen"), or the cure's."""
    m = re.search(r"(?:T\d\d|-cure)((?:-(?:feed|cure|play|sleep|clean|wash))*)@kudlen$",
                  event["uid"])
    if m and event["uid"].endswith("-cure@kudlen") and not m.group(1):
        return ["cure"]
    return m.group(1).split("-")[1:] if m else []


def khal_events(raw, first_day, days):
    """The events of `raw` as khal (a calendar program) lists them after importing the file:
    (start, end, title, has an alarm), start and end as khal prints them."""
    home = tempfile.mkdtemp(dir=SCRATCH)
    vdir = os.path.join(home, "calendar")
    os.makedirs(vdir)
    config = os.path.join(home, "config")
    with open(config, "w") as f:
        f.write(f"[calendars]\n[[kudlen]]\npath = {vdir}\n[sqlite]\npath = {home}/khal.db\n"
                "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                "longdatetimeformat = %Y-%m-%d %H:%M\n")
    ics = os.path.join(home, "pet.ics")
    with open(ics, "wb") as f:
        f.write(raw)
    env = dict(os.environ, TZ="UTC", HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home)
    khal = lambda *args: subprocess.run(["khal", "-c", config, *args], env=env,
                                        capture_output=True, text=True, timeout=60,
                                        stdin=subprocess.DEVNULL)
    run = khal("import", "--batch", ics)
    if run.returncode != 0:
        raise RuntimeError(f"khal import: {run.stderr}")
    run = khal("list", "--once", "--format", "{start}|{end}|{title}|{alarm-symbol}",
               "--day-format", "", first_day.isoformat(), f"{days + 40}d")
    if run.returncode != 0:
        raise RuntimeError(f"khal list: {run.stderr}")
    return sorted(tuple(line.split("|")[:3]) + (line.split("|")[3].strip() != "",)
                  for line in run.stdout.splitlines() if line.strip())


def as_khal(e):
    """An event as khal lists it: an all-day event ends on its own day there."""
    if isinstance(e["start"], datetime.datetime):
        fmt = lambda t: t.strftime("%Y-%m-%d %H:%M")
        return (fmt(e["start"]), fmt(e["end"]), e["summary"], bool(e["alarms"]))
    last = e["end"] - datetime.timedelta(days=1)
    return (e["start"].isoformat(), last.isoformat(), e["summary"], bool(e["alarms"]))


def day(text):
    return datetime.date.fromisoformat(text)


def at(text):
    return datetime.datetime.fromisoformat(text)


def path_get(report, path):
    """"actions.feed.next_good_hour.from": the field, with actions named instead of numbered."""
    value = report
    for key in path.split("."):
        if isinstance(value, list):
            value = next(a for a in value if a.get("action") == key)
        else:
            value = value[key]
    return value


D = datetime.date
CASES = [
    {
        "name": "before 8:00",
        "save": save_bytes(D(2026, 3, 10)), "clock": "2026-03-10 07:30:00",
        "json": {"start_now.days_counted": 0, "actions.feed.next_good_hour.from": "08:00",
                 "actions.feed.next_good_hour.now": False,
                 "actions.feed.next_good_hour.date": "2026-03-10",
                 "actions.play.next_good_hour.now": True,
                 "actions.sleep.next_good_hour.from": "22:00",
                 "actions.wash.next_good_hour.text": "at 9:00",
                 "last_free_day": "2026-03-11", "death_day.date": "2026-03-18",
                 "death_day.cause": "hunger"},
        "events": [("feed", "2026-03-10 08:00", "2026-03-10 09:00"),
                   ("feed", "2026-03-10 19:00", "2026-03-10 20:00"),
                   ("play", "2026-03-10 07:00", "2026-03-10 21:00"),
                   ("sleep", "2026-03-10 22:00", "2026-03-11 00:00"),
                   ("sleep", "2026-03-11 00:00", "2026-03-11 06:00")],
        "absent": [("sleep", "2026-03-10 00:00")],
        "all_day": [("last-free-day", "2026-03-11"), ("costly", "2026-03-12"),
                    ("costly", "2026-03-17"), ("death-day", "2026-03-18")],
        "cross_check": True,
    },
    {
        "name": "inside a feed hour with 3 uses",
        "save": save_bytes(D(2026, 3, 10), logs={"feed": (D(2026, 3, 10), 3)}),
        "clock": "2026-03-10 15:20:00",
        "json": {"actions.feed.used_today": 3, "actions.feed.daily_limit": 4,
                 "actions.feed.next_good_hour.now": True,
                 "actions.feed.use_now.health": 3},
        "events": [("feed", "2026-03-10 15:00", "2026-03-10 16:00", "Used 3 of 4 today"),
                   ("feed", "2026-03-10 19:00", "2026-03-10 20:00", "Used 3 of 4 today"),
                   ("feed", "2026-03-11 08:00", "2026-03-11 09:00", "At most 4 a day")],
        "absent": [("feed", "2026-03-10 08:00"), ("feed", "2026-03-10 11:00")],
        "cross_check": True,
    },
    {
        "name": "past a daily limit",
        "save": save_bytes(D(2026, 3, 10), logs={"wash": (D(2026, 3, 10), 1),
                                                 "play": (D(2026, 3, 10), 10)}),
        "clock": "2026-03-10 10:00:00",
        "json": {"actions.wash.next_good_hour.now": False,
                 "actions.wash.next_good_hour.date": "2026-03-11",
                 "actions.wash.next_good_hour.from": "09:00",
                 "actions.wash.next_good_hour.text": "at 9:00 tomorrow",
                 "actions.wash.use_now.health": -1, "actions.wash.use_now.love": -2,
                 "actions.play.next_good_hour.date": "2026-03-11",
                 "actions.play.next_good_hour.from": "06:00"},
        "events": [("wash", "2026-03-11 09:00", "2026-03-11 18:00"),
                   ("play", "2026-03-11 06:00", "2026-03-11 21:00")],
        "absent": [("wash", "2026-03-10 10:00"), ("play", "2026-03-10 10:00")],
        "cross_check": True,
    },
    {
        "name": "sleep across midnight, both used",
        "save": save_bytes(D(2026, 3, 10), logs={"sleep": (D(2026, 3, 10), 2)}),
        "clock": "2026-03-10 23:30:00",
        "json": {"actions.sleep.next_good_hour.date": "2026-03-11",
                 "actions.sleep.next_good_hour.from": "00:00",
                 "actions.sleep.use_now.health": -2},
        "events": [("sleep", "2026-03-11 00:00", "2026-03-11 06:00"),
                   ("sleep", "2026-03-11 22:00", "2026-03-12 00:00")],
        "absent": [("sleep", "2026-03-10 23:00")],
        "cross_check": True,
    },
    {
        "name": "sleep before midnight, one left",
        "save": save_bytes(D(2026, 3, 10), logs={"sleep": (D(2026, 3, 10), 1)}),
        "clock": "2026-03-10 23:30:00",
        "json": {"actions.sleep.next_good_hour.now": True, "actions.sleep.use_now.health": 3},
        "events": [("sleep", "2026-03-10 23:00", "2026-03-11 00:00", "Used 1 of 2 today"),
                   ("sleep", "2026-03-11 00:00", "2026-03-11 06:00", "At most 2 a day")],
    },
    {
        "name": "a cure below 15 health",
        "save": save_bytes(D(2026, 3, 10), health=12), "clock": "2026-03-10 12:00:00",
        "json": {"actions.cure.use_now.health": 25, "actions.cure.helps_while_health_below": 15,
                 "actions.cure.next_good_hour": None},
        "events": [("cure", "2026-03-10 12:00", "2026-03-11 00:00")],
        "cross_check": True,
    },
    {
        "name": "a cure at 15 health",
        "save": save_bytes(D(2026, 3, 10), health=15), "clock": "2026-03-10 12:00:00",
        "json": {"actions.cure.use_now.health": -10},
        "absent": [("cure", "2026-03-10 12:00")],
    },
    {
        "name": "28 December",
        "save": save_bytes(D(2026, 12, 28)), "clock": "2026-12-28 12:00:00",
        "json": {"death_day.date": "2027-01-01", "death_day.cause": "a new year",
                 "new_year.kills_at_first_start_in": 2027},
        "events": [("feed", "2026-12-31 19:00", "2026-12-31 20:00")],
        "all_day": [("year-end", "2026-12-31"), ("death-day", "2027-01-01")],
        "last_day": "2026-12-31",
    },
    {
        "name": "31 December",
        "save": save_bytes(D(2026, 12, 31)), "clock": "2026-12-31 20:30:00",
        "json": {"last_free_day": "2026-12-31", "death_day.date": "2027-01-01",
                 "actions.play.next_good_hour.now": True},
        "events": [("play", "2026-12-31 20:00", "2026-12-31 21:00"),
                   ("sleep", "2026-12-31 22:00", "2027-01-01 00:00")],
        "all_day": [("year-end", "2026-12-31"), ("last-free-day", "2026-12-31"),
                    ("death-day", "2027-01-01")],
        "last_day": "2026-12-31",
    },
    {
        "name": "a dead pet",
        "save": save_bytes(D(2026, 3, 1)), "clock": "2026-03-10 12:00:00",
        "json": {"start_now.dies_of": "hunger", "start_now.days_counted": 9, "pet": True},
        "no_actions": True, "all_day": [("dead", "2026-03-10")], "event_count": 1,
    },
    {
        "name": "no save",
        "save": None, "clock": "2026-03-10 12:00:00",
        "json": {"pet": False, "version": 1}, "no_actions": True, "event_count": 0,
    },
]


def check_case(case):
    name = case["name"]
    folder = game_folder(case["save"])
    before = folder_state(folder)
    report = json.loads(kudlen(folder, case["clock"], "--status", "--format", "json"))
    for path, expected in case.get("json", {}).items():
        try:
            value = path_get(report, path)
        except (KeyError, StopIteration):
            value = "(missing)"
        check(value == expected, f"{name}: {path} is {value!r}, not {expected!r}")
    check(report["version"] == 1 and report["date"] == case["clock"][:10]
          and report["time"] == case["clock"][11:16], f"{name}: version, date and time")
    check(("actions" not in report) == bool(case.get("no_actions")), f"{name}: actions")
    # The text report is made from the same data: its next good hours are the JSON's.
    text = kudlen(folder, case["clock"], "--status")
    for action in report.get("actions", []):
        line = next((l for l in text.splitlines() if l.startswith(action["action"] + " ")), "")
        nxt = action["next_good_hour"]["text"] if action["next_good_hour"] else "-"
        check(f"  {nxt}  " in line, f"{name}: the text's {action['action']} line: {line!r}")
        check(action["use_now"]["text"] in line, f"{name}: the text's {action['action']} effect")

    raw, events = calendar_of(folder, case["clock"], 7)
    check(folder_state(folder) == before, f"{name}: the folder changed")
    check(b"\r\n" in raw and b"\n" not in raw.replace(b"\r\n", b""), f"{name}: CRLF lines")
    check(all(len(l) <= 75 for l in raw.split(b"\r\n")), f"{name}: lines folded at 75 octets")
    if "event_count" in case:
        check(len(events) == case["event_count"], f"{name}: {len(events)} events")
    uids = [e["uid"] for e in events]
    check(len(uids) == len(set(uids)), f"{name}: UIDs repeat")
    for e in events:
        floating = isinstance(e["start"], datetime.date) and getattr(e["start"], "tzinfo", None) is None
        check(floating, f"{name}: {e['uid']} is not a floating local time")
        check(e["stamp"].tzinfo is not None, f"{name}: {e['uid']}'s DTSTAMP is not UTC")
        check("\n" not in e["summary"] and e["summary"], f"{name}: {e['uid']}'s summary")
        if case.get("last_day"):
            check(e["start"] if isinstance(e["start"], datetime.date) else True, "")
    timed = {(action, e["start"]): e for e in events
             if isinstance(e["start"], datetime.datetime) for action in actions_of(e)}
    for action, start, end, *words in case.get("events", []):
        e = timed.get((action, at(start)))
        check(e is not None, f"{name}: no {action} event at {start}")
        if e:
            check(e["end"] == at(end), f"{name}: the {action} event at {start} ends {e['end']}")
            for w in words:
                check(w in e["description"], f"{name}: {e['description']!r} does not say {w!r}")
    for action, start in case.get("absent", []):
        check((action, at(start)) not in timed, f"{name}: an event {action} at {start}")
    all_day = {(e["uid"].split("-", 1)[1].split("@")[0], e["start"]): e for e in events
               if not isinstance(e["start"], datetime.datetime)}
    for kind, date in case.get("all_day", []):
        e = all_day.get((kind, day(date)))
        check(e is not None, f"{name}: no all-day {kind} event on {date}: {sorted(all_day)}")
    # Short titles; the day's counts on today's events only, the daily limit on later days.
    today = day(case["clock"][:10])
    limits = {a["action"]: a for a in report.get("actions", [])}
    for e in events:
        check(len(e["summary"]) <= 40, f"{name}: a title of {len(e['summary'])}: {e['summary']!r}")
        start = e["start"].date() if isinstance(e["start"], datetime.datetime) else e["start"]
        for action in actions_of(e):
            a = limits[action]
            if a["daily_limit"] is None:
                continue
            counted = f"Used {a['used_today']} of {a['daily_limit']} today."
            if start == today:
                check(counted in e["description"], f"{name}: {e['uid']} does not say {counted!r}")
            else:
                check("today" not in e["description"].lower()
                      and f"At most {a['daily_limit']} a day" in e["description"],
                      f"{name}: {e['uid']}: {e['description']!r}")
    # Alarms the evening before and that morning of each day that matters (the new year's death is
    # told on 31 December); none at the good hours unless asked for.
    evening_and_morning = [datetime.timedelta(hours=-4), datetime.timedelta(hours=8)]
    death = report.get("death_day") or {}
    for (kind, date), e in all_day.items():
        rings = kind in ("last-free-day", "costly", "year-end") or (
            kind == "death-day" and death.get("cause") != "a new year")
        check(e["alarms"] == (evening_and_morning if rings else []),
              f"{name}: the {kind} event on {date} rings at {e['alarms']}")
    for e in events:
        if isinstance(e["start"], datetime.datetime):
            check(e["alarms"] == [], f"{name}: {e['uid']} rings without --alarms")
    if report.get("death_day") and report["start_now"]["dies_of"] is None:
        costly = sorted(d for (kind, d) in all_day if kind == "costly")
        want = [day(f["date"]) for f in [report["start_now"], *report["forecast"]]
                if f["days_counted"] > 1 and f["dies_of"] is None]
        check(costly == want, f"{name}: costly days {costly}, the forecast's {want}")
    _, with_alarms = calendar_of(folder, case["clock"], 7, "--alarms")
    for e in with_alarms:
        if isinstance(e["start"], datetime.datetime):
            check(e["alarms"] == [datetime.timedelta(0)], f"{name}: {e['uid']} with --alarms")
    # A calendar program reads the same events.
    khal = khal_events(raw, today, 7)
    ours = sorted(set(as_khal(e) for e in events))
    check(sorted(set(khal)) == ours, f"{name}: khal lists {sorted(set(khal))}, not {ours}")
    if case.get("last_day"):
        last = day(case["last_day"])
        for e in events:
            start = e["start"].date() if isinstance(e["start"], datetime.datetime) else e["start"]
            check(start <= last or not actions_of(e),
                  f"{name}: a good hour after the year's end: {e['uid']}")
    return folder, report, events


# ---- The cross-check against the game: kudlen-replay does each event's action ----
EFFECT = re.compile(r"(love|health|weight) ([+-]\d+)")


def effect_of(text):
    return {k: int(v) for k, v in EFFECT.findall(text)}


def numbers(folder):
    with open(os.path.join(folder, "kudlen.dat"), "rb") as f:
        slots = struct.unpack("<31h", f.read())
    return {"love": slots[24], "health": slots[25], "weight": slots[26]}


def replayed_effect(save, action, moment):
    """What the action does, started at `moment` in a folder holding `save`: the record after
    the action against the record a start alone leaves."""
    clock = moment.strftime("%Y-%m-%d %H:%M:%S")
    results = []
    for keys in ("x,esc", "x," + "right," * ACTIONS.index(action) + "enter,esc"):
        folder = game_folder(save)
        run = subprocess.run([REPLAY, "--dir", folder, "--clock", clock, "--keys", keys],
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 0 or not os.path.exists(os.path.join(folder, "kudlen.dat")):
            raise RuntimeError(f"kudlen-replay at {clock} {action} {keys}: {run.returncode} "
                               f"{run.stdout} {run.stderr}")
        results.append(numbers(folder))
    return {k: results[1][k] - results[0][k] for k in results[0] if results[1][k] != results[0][k]}


def in_good_hours(report, action, t):
    """Whether `t` lies in the action's good hours as the JSON report gives them."""
    spans = path_get(report, f"actions.{action}.good_hours")
    minute = t.strftime("%H:%M")
    return any(s["from"] <= minute <= s["to"] if s["from"] <= s["to"]
               else minute >= s["from"] or minute <= s["to"] for s in spans)


def cross_check(case, report, events):
    name = case["name"]
    minute = datetime.timedelta(minutes=1)
    covered = lambda action, t: in_good_hours(report, action, t)
    checked = 0
    for e in events:
        for action, good, other in re.findall(
                r"^(\w+): in these hours (.*?); at other hours (.*?)\.", e["description"], re.M):
            action = action.lower()
            got = replayed_effect(case["save"], action, e["start"] + minute)
            want = effect_of(good)
            check(got == want, f"{name}: {action} at {e['start'] + minute}: {got}, the event says {want}")
            checked += 1
            if not covered(action, e["end"] + minute):
                got = replayed_effect(case["save"], action, e["end"] + minute)
                want = effect_of(other)
                check(got == want, f"{name}: {action} at {e['end'] + minute}: {got}, other hours {want}")
                checked += 1
        if actions_of(e) == ["cure"]:
            got = replayed_effect(case["save"], "cure", e["start"] + minute)
            want = effect_of(re.search(r"a cure gives (.*?)\.", e["description"]).group(1))
            check(got == want, f"{name}: cure at {e['start'] + minute}: {got}, the event says {want}")
            checked += 1
    return checked


# ---- The example of docs/status-json.md: the report at the moment, of the pet, it shows ----
DOC = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "docs",
                   "status-json.md")


def documented_example():
    """The doc's example as JSON, each shortening ("...", the last of an object or array) kept
    as a marker: the key "..." or the item "..."."""
    with open(DOC) as f:
        block = re.search(r"An example, shortened:\n\n```json\n(.*?)```", f.read(), re.S)
    if not block:
        raise RuntimeError(f"{DOC}: no example")
    text = block.group(1).replace("{...}", '{"...": null}')
    return json.loads(text.replace(", ...}", ', "...": null}').replace(", ...]", ', "..."]'))


def unlike(shown, real, where):
    """Where the example `shown` differs from the report `real`: every field and item it shows,
    at its place; a shortened object or array may hold more than it shows, no other."""
    if isinstance(shown, dict):
        if not isinstance(real, dict):
            return [f"{where}: an object, the report has {json.dumps(real)}"]
        out = [f"{where}.{key}: not in the report" for key in shown
               if key != "..." and key not in real]
        out += [d for key in shown if key in real for d in unlike(shown[key], real[key],
                                                                   f"{where}.{key}")]
        if "..." not in shown:
            out += [f"{where}.{key}: in the report, not shown" for key in real if key not in shown]
        return out
    if isinstance(shown, list):
        short = bool(shown) and shown[-1] == "..."
        items = shown[:-1] if short else shown
        if not isinstance(real, list) or len(real) < len(items) or (not short and
                                                                    len(real) != len(items)):
            return [f"{where}: {len(items)} items, the report has {json.dumps(real)}"]
        return [d for i, item in enumerate(items) for d in unlike(item, real[i], f"{where}[{i}]")]
    if shown == real and type(shown) is type(real):
        return []
    return [f"{where}: {json.dumps(shown)}, the report says {json.dumps(real)}"]


def check_documented_example():
    shown = documented_example()
    saved, today = shown["saved"], D.fromisoformat(shown["date"])
    logs = {a["action"]: (today, a["used_today"]) for a in shown.get("actions", []) if a != "..."}
    folder = game_folder(save_bytes(D.fromisoformat(saved["reckoned"]), saved["love"],
                                    saved["health"], saved["weight"], saved["age"], logs))
    real = json.loads(kudlen(folder, f"{shown['date']} {shown['time']}:00", "--status", "--format",
                             "json"))
    for d in unlike(shown, real, "the object"):
        check(False, f"docs/status-json.md, its example: {d}")


SCRATCH = tempfile.mkdtemp()
try:
    check_documented_example()
    crossed = 0
    for case in CASES:
        folder, report, events = check_case(case)
        if case.get("cross_check"):
            _, short = calendar_of(folder, case["clock"], 2)
            crossed += cross_check(case, report, short)
    check(crossed > 40, f"only {crossed} cross-checks")
    # A calendar that cannot be written is refused, and nothing else is written.
    folder = game_folder(save_bytes(D(2026, 3, 10)))
    env = dict(os.environ, TZ="UTC")
    run = subprocess.run(["faketime", "2026-03-10 12:00:00", KUDLEN, "--dir", folder,
                          "--calendar", os.path.join(folder, "kudlen.dat")], env=env,
                         capture_output=True, text=True)
    check(run.returncode != 0 and "save file" in run.stderr, f"the save as calendar: {run.stderr}")
    check(len(open(os.path.join(folder, "kudlen.dat"), "rb").read()) == 62, "the save kept")
    # Options that do not go together, or values out of range: exit 2 and one line, nothing run.
    for args in (["--format", "json"], ["--status", "--format", "xml"], ["--days", "3"],
                 ["--calendar", "x.ics", "--days", "0"], ["--calendar", "x.ics", "--days", "367"],
                 ["--status", "--remind"], ["--calendar", "x.ics", "--status"]):
        run = subprocess.run([KUDLEN, "--dir", folder, *args], capture_output=True, text=True)
        check(run.returncode == 2 and len(run.stderr.splitlines()) == 1 and not run.stdout,
              f"{args}: exit {run.returncode}, {run.stderr!r}")
    check(not os.path.exists(os.path.join(folder, "x.ics")), "a refused calendar was written")
finally:
    shutil.rmtree(SCRATCH)
print(f"status outputs: {len(CASES)} cases, {crossed} replayed checks, {len(failures)} failed")
sys.exit(1 if failures else 0)
