#!/usr/bin/python3
"""The diary and the chart, from where a player starts: games played by kudlen-replay --diary in
one game folder (each way a game ends that a replay has: Esc, a death, N for a new pet, Ctrl+Break,
the keys running out), each diary line checked against the save the game left; then
kudlen --chart on a fixed clock (faketime), its points read back from the SVG against the diary's
lines and the status model's forecast (kudlen --status --format json), its marks against the
deaths, the new pets, today and the death day; and the chart made a PNG by rsvg-convert (librsvg),
left in the build folder for a look.

usage: diary_chart_test.py BUILD_DIR
"""
import csv
import datetime
import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

BUILD = os.path.abspath(sys.argv[1])
KUDLEN = os.path.join(BUILD, "kudlen")
REPLAY = os.path.join(BUILD, "kudlen-replay")
ACTIONS = ["feed", "cure", "play", "sleep", "clean", "wash"]
SVG = "{http://www.w3.org/2000/svg}"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def slots(folder):
    path = os.path.join(folder, "kudlen.dat")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return struct.unpack("<31h", f.read())


def diary_rows(folder):
    path = os.path.join(folder, "kudlen-diary.csv")
    if not os.path.exists(path):
        return []
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


# Each game: its clock, its keys, how it ends, and the death's cause.
GAMES = [
    ("2026-03-01 08:10:00", "x,enter,esc", "esc", ""),                  # a new pet, fed
    ("2026-03-02 11:10:00", "x,enter,right,right,enter,esc", "esc", ""),
    ("2026-03-03 15:10:00", "x,enter,enter,right,right,enter,esc", "esc", ""),
    ("2026-03-04 16:00:00", "x,right,right,enter,ctrl+break", "break", ""),
    ("2026-03-05 19:10:00", "x,enter,right,right,enter", "stop", ""),    # the keys run out
    ("2026-03-06 09:30:00", "x,enter,right,right,enter,right,right,right,enter,esc", "esc", ""),
    ("2026-03-16 10:00:00", "x,space", "death", "hunger"),               # ten days away
    ("2026-03-17 10:00:00", "x,enter,right,right,enter,n,esc", "esc", ""),  # two new pets
    ("2026-03-18 15:00:00", "x,enter,right,right,enter,esc", "esc", ""),
    ("2026-03-19 11:00:00", "x,enter,esc", "esc", ""),
]

SCRATCH = tempfile.mkdtemp()
try:
    folder = os.path.join(SCRATCH, "game")
    os.makedirs(folder)
    for name in ("EGAVGA.BGI", "LITT.CHR"):
        shutil.copy(os.path.join(BUILD, name), folder)
    env = dict(os.environ, TZ="UTC")
    for n, (clock, keys, ended, cause) in enumerate(GAMES):
        had_save = slots(folder) is not None
        run = subprocess.run([REPLAY, "--dir", folder, "--clock", clock, "--keys", keys,
                              "--diary", os.path.join(folder, "kudlen-diary.csv")],
                             capture_output=True, text=True, timeout=60, env=env)
        rows = diary_rows(folder)
        what = f"the game at {clock}"
        check(len(rows) == n + 1, f"{what}: {len(rows)} diary lines")
        check(run.stderr.count("diary") == 0, f"{what}: {run.stderr}")
        row = rows[-1]
        check(row["time"].startswith(clock[:15]), f"{what}: the moment {row['time']}")
        check(row["ended"] == ended and row["cause"] == cause, f"{what}: ended {row}")
        saved = slots(folder)
        if ended == "death":
            check(saved is None, f"{what}: the save after a death")
        elif ended in ("esc",):
            # The line holds what the save holds: the numbers, and the day's uses.
            numbers = [int(row[k]) for k in ("love", "health", "weight", "age")]
            check(numbers == list(saved[24:28]), f"{what}: {numbers}, the save {saved[24:28]}")
            day = datetime.date.fromisoformat(clock[:10])
            for k, action in enumerate(ACTIONS):
                log = saved[4 * k:4 * k + 4]
                uses = log[3] if tuple(log[:3]) == (day.year, day.month, day.day) else 0
                check(int(row[action]) == uses, f"{what}: {action} {row[action]}, the save {uses}")
        new_pets = int(row["new_pets"])
        want = 2 if "n," in keys else (0 if had_save else 1)
        check(new_pets == want, f"{what}: {new_pets} new pets, not {want}")

    # ---- The chart, at noon the day after the last game ----
    # The clock stands still (faketime -f without @): the three runs below must see one moment, and
    # a busy machine can take a second between them.
    clock = "2026-03-20 12:00:00"
    chart = os.path.join(SCRATCH, "chart.svg")
    run = subprocess.run(["faketime", "-f", clock, KUDLEN, "--dir", folder, "--chart", chart,
                          "--days", "30"], capture_output=True, text=True, timeout=60, env=env)
    check(run.returncode == 0, f"--chart: {run.returncode} {run.stderr}")
    report = json.loads(subprocess.run(["faketime", "-f", clock, KUDLEN, "--dir", folder, "--status",
                                        "--format", "json"], capture_output=True, text=True,
                                       timeout=60, env=env).stdout)
    svg = ET.parse(chart).getroot()
    points = {}
    for c in svg.iter(SVG + "circle"):
        points.setdefault((c.get("data-from"), c.get("data-series")), []).append(c)
    y = lambda v: 340 - max(0, min(100, v)) / 100 * (340 - 56)
    rows = [r for r in diary_rows(folder) if r["love"] != ""]
    forecast = [report["start_now"]] + report["forecast"]
    forecast = [f for f in forecast if f["dies_of"] is None][:15]
    for series in ("health", "weight", "love"):
        diary_points = points.get(("diary", series), [])
        got = [(p.get("data-at").replace("T", " "), int(p.get("data-value"))) for p in diary_points]
        want = [(r["time"], int(r[series])) for r in rows]
        check(got == want, f"the chart's {series} from the diary: {got}, the diary {want}")
        got = [(p.get("data-at")[:10], int(p.get("data-value")))
               for p in points.get(("forecast", series), [])]
        want = [(f["date"], f[series]) for f in forecast]
        check(got == want, f"the chart's {series} ahead: {got}, the forecast {want}")
        for p in diary_points + points.get(("forecast", series), []):
            check(abs(float(p.get("cy")) - y(int(p.get("data-value")))) < 0.06,
                  f"{series} at {p.get('data-at')}: drawn at {p.get('cy')}")
    marks = {}
    for line in svg.iter(SVG + "line"):
        kind = (line.get("class") or "").replace("mark ", "")
        if kind:
            marks[kind] = marks.get(kind, 0) + 1
    all_rows = diary_rows(folder)
    want = {"death": sum(r["ended"] == "death" for r in all_rows),
            "new-pet": sum(int(r["new_pets"]) > 0 for r in all_rows), "today": 1,
            "death-day": 1 if report["death_day"] else 0}
    check(marks == {k: v for k, v in want.items() if v}, f"the marks {marks}, not {want}")
    # The game's colours only.
    palette = set()
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets",
                           "egavga_palette.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                palette.add("#" + line.split()[-1].lower())
    used = {e.get(a).lower() for e in svg.iter() for a in ("fill", "stroke")
            if e.get(a) and e.get(a) != "none"}
    check(used <= palette, f"colours outside the game's 16: {used - palette}")
    # The same chart on standard output; the save is no chart; a PNG for a look.
    out = subprocess.run(["faketime", "-f", clock, KUDLEN, "--dir", folder, "--chart", "-", "--days",
                          "30"], capture_output=True, timeout=60, env=env).stdout
    check(out == open(chart, "rb").read(), "--chart - differs from the file")
    before = open(os.path.join(folder, "kudlen.dat"), "rb").read()
    run = subprocess.run([KUDLEN, "--dir", folder, "--chart", os.path.join(folder, "kudlen.dat")],
                         capture_output=True, text=True, timeout=60)
    check(run.returncode == 2 and "save file" in run.stderr, f"the save as chart: {run.stderr}")
    check(open(os.path.join(folder, "kudlen.dat"), "rb").read() == before, "the save kept")
    png = os.path.join(BUILD, "chart.png")
    run = subprocess.run(["rsvg-convert", chart, "-o", png], capture_output=True, text=True,
                         timeout=60)
    check(run.returncode == 0, f"rsvg-convert: {run.stderr}")
    with open(png, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (640, 400),
          "the PNG")
    shutil.copy(chart, os.path.join(BUILD, "chart.svg"))
finally:
    shutil.rmtree(SCRATCH)
print(f"diary and chart: {len(GAMES)} games, {len(failures)} failed; {BUILD}/chart.png to look at")
sys.exit(1 if failures else 0)
