#!/usr/bin/python3
"""Reads the analytics collector's store and tells what the players did:
the tutorial funnel (players reaching each of its seven steps, and
finishing it), the minute of play at which each step is reached (median
and quartiles), sessions per player, and the home's level over play time.

Usage: scripts/analytics-report.py [--sqlite FILE | --postgres CONN]
                                   [--png OUT] [--json]
  --sqlite FILE    the collector's SQLite file (analytics-events.sqlite
                   unless told)
  --postgres CONN  a libpq connection string or postgresql:// address
  --png OUT        also draw the four of them into a PNG
  --json           print the figures as JSON instead of text

A player is a device (the identifier its session_start names). An event
whose batch named no device is counted as a player of its own in the
funnel, and left out of the minutes; the report says how many there were.
Minutes of play add up each session from its session_start to its last
event, so the hours between sessions do not count, nor a silence of more
than half an hour within one (a clock set forward, say). Needs Debian's
python3-matplotlib and, for PostgreSQL, python3-psycopg2
(scripts/install-deps.sh installs both).
"""
import argparse
import json
import sqlite3
import statistics
import sys
from collections import defaultdict
from datetime import datetime, timedelta, timezone

STEPS = 7
# A longer silence is not play: a device whose clock was set forward in a
# session, or a game left without an event, adds nothing for it.
LONGEST_PAUSE = timedelta(minutes=30)


def fail(message):
    sys.exit(f"analytics-report: {message}")


def read_sqlite(path):
    try:
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        rows = db.execute("SELECT id, name, time, properties, device FROM events").fetchall()
        db.close()
    except sqlite3.Error as e:
        fail(f"the SQLite file {path} cannot be read: {e}")
    return rows, f"SQLite file {path}"


def read_postgres(connection):
    try:
        import psycopg2
    except ImportError:
        fail("reading PostgreSQL needs python3-psycopg2 (scripts/install-deps.sh)")
    try:
        db = psycopg2.connect(connection)
        with db.cursor() as cursor:
            cursor.execute("SELECT id, name, time, properties, device FROM events")
            rows = cursor.fetchall()
        db.close()
    except psycopg2.Error as e:
        fail(f"the PostgreSQL database cannot be read: {str(e).strip()}")
    return rows, "PostgreSQL database " + db.dsn.split("password=")[0].strip()


def parse_time(text):
    """A UTC time as the collector keeps it: 2027-01-03T05:43:41.123Z."""
    base, _, fraction = text.rstrip("Z").partition(".")
    moment = datetime.strptime(base, "%Y-%m-%dT%H:%M:%S").replace(tzinfo=timezone.utc)
    return moment + timedelta(microseconds=int((fraction + "000000")[:6]))


class Event:
    def __init__(self, row):
        self.id, self.name, time, properties, self.device = row
        self.time = parse_time(time)
        try:
            self.properties = json.loads(properties)
        except ValueError:
            self.properties = None
        if not isinstance(self.properties, dict):
            self.properties = {}

    def number(self, key):
        value = self.properties.get(key)
        return value if isinstance(value, int) and not isinstance(value, bool) else None


def play_minutes(events):
    """Each event of one device with its minute of play."""
    events = sorted(events, key=lambda e: e.time)
    played = 0.0  # seconds of the sessions before this one
    start = last = events[0].time
    timed = []
    for event in events:
        if (event.name == "session_start" and event is not events[0]) or \
                event.time - last > LONGEST_PAUSE:
            played += (last - start).total_seconds()
            start = event.time
        last = event.time
        timed.append(((played + (event.time - start).total_seconds()) / 60.0, event))
    return timed


def step_reached(event):
    """The tutorial step this event shows a player has reached (1 to 7), 8
    for the tutorial finished, or None. A step is reached when the one
    before it is completed; the seventh's completion ends the tutorial,
    which "tutorial_completed" then says."""
    if event.name == "tutorial_started":
        return 1
    if event.name == "tutorial_step_completed":
        step = event.number("step")
        if step is not None and 1 <= step < STEPS:
            return step + 1
    if event.name == "tutorial_completed":
        return STEPS + 1
    return None


def quartiles(values):
    values = sorted(values)
    if len(values) == 1:
        return values[0], values[0], values[0]
    q1, median, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return q1, median, q3


def figures(rows, source):
    events, unreadable = [], 0
    for row in rows:
        try:
            events.append(Event(row))
        except (TypeError, ValueError):
            unreadable += 1  # written by something other than the collector
    by_device = defaultdict(list)
    unnamed = []
    for event in events:
        (by_device[event.device] if event.device else unnamed).append(event)

    # The funnel: a player reaches a step once, however often it was reported.
    reached = defaultdict(set)  # step -> players
    for event in events:
        step = step_reached(event)
        if step is not None:
            reached[step].add(event.device or ("unnamed", event.id))
    funnel = [{"step": step, "players": len(reached[step])} for step in range(1, STEPS + 1)]

    minutes = defaultdict(list)  # step -> the minute each player reached it
    levels = defaultdict(list)  # level -> the minute each player reached it
    progress = {}  # device -> [(minute, level)]
    sessions = {}
    for device, own in by_device.items():
        sessions[device] = sum(1 for e in own if e.name == "session_start")
        first_step, first_level, curve = {}, {}, [(0.0, 0)]
        timed = play_minutes(own)
        for minute, event in timed:
            step = step_reached(event)
            if step is not None and step not in first_step:
                first_step[step] = minute
            level = event.number("level_id") if event.name == "level_started" else None
            if level is not None and level not in first_level:
                first_level[level] = minute
                curve.append((minute, level))
        for step, minute in first_step.items():
            minutes[step].append(minute)
        for level, minute in first_level.items():
            levels[level].append(minute)
        # The home's level from the first minute to the last one played.
        curve.append((timed[-1][0], curve[-1][1]))
        progress[device] = curve

    step_minutes = []
    for step in range(1, STEPS + 2):
        if minutes[step]:
            q1, median, q3 = quartiles(minutes[step])
            step_minutes.append({"step": step, "players": len(minutes[step]), "q1": q1,
                                 "median": median, "q3": q3})
    per_player = defaultdict(int)
    for count in sessions.values():
        per_player[count] += 1
    return {
        "source": source,
        "events": len(events),
        "players": len(by_device),
        "unnamed_events": len(unnamed),
        "unreadable_events": unreadable,
        "funnel": funnel,
        "finished": len(reached[STEPS + 1]),
        "step_minutes": step_minutes,
        "sessions_per_player": {str(k): per_player[k] for k in sorted(per_player)},
        "levels": [{"level": level, "players": len(levels[level]),
                    "median_minute": statistics.median(levels[level])}
                   for level in sorted(levels)],
        "progress": {device: curve for device, curve in sorted(progress.items())},
    }


def step_label(step):
    return "finished" if step == STEPS + 1 else f"step {step}"


def plural(count, word):
    return f"{count} {word}{'' if count == 1 else 's'}"


def print_text(report):
    print(f"{plural(report['events'], 'event')} from {plural(report['players'], 'player')} "
          f"in {report['source']}")
    if report["unreadable_events"]:
        print(f"  {plural(report['unreadable_events'], 'event')} left out: "
              "a time that is not a UTC time")
    if report["unnamed_events"]:
        print(f"  {report['unnamed_events']} events came in batches that named no device: "
              "each counts as a player of its own in the funnel, and has no minute of play")
    print("\nTutorial funnel (players reaching each step):")
    top = max([row["players"] for row in report["funnel"]] + [1])
    for row in report["funnel"] + [{"step": STEPS + 1, "players": report["finished"]}]:
        share = 100.0 * row["players"] / top
        print(f"  {step_label(row['step']):>8}  {row['players']:6}  {share:5.1f}%  "
              f"{'#' * round(share / 5)}")
    print("\nMinute of play each step is reached (quartile 1 / median / quartile 3):")
    if not report["step_minutes"]:
        print("  none: no step came with its device")
    for row in report["step_minutes"]:
        print(f"  {step_label(row['step']):>8}  {row['q1']:6.1f} / {row['median']:6.1f} / "
              f"{row['q3']:6.1f}  ({plural(row['players'], 'player')})")
    print("\nSessions per player:")
    for count, players in report["sessions_per_player"].items():
        print(f"  {count:>3} session{'s' if count != '1' else ' '}  {plural(players, 'player')}")
    print("\nHome level over play time (players reaching it, median minute):")
    if not report["levels"]:
        print("  none yet")
    for row in report["levels"]:
        print(f"  level {row['level']:>2}  {plural(row['players'], 'player'):>10}  "
              f"{row['median_minute']:6.1f} min")


def plot(report, path):
    import matplotlib

    matplotlib.use("Agg")  # no display needed
    import matplotlib.pyplot as plt
    from matplotlib.ticker import MaxNLocator

    figure, ((funnel, timing), (sessions, levels)) = plt.subplots(2, 2, figsize=(12, 8.5))
    figure.suptitle(f"Bramblewick analytics: {report['players']} players, "
                    f"{report['events']} events", fontsize=14)

    labels = [f"{s}" for s in range(1, STEPS + 1)] + ["done"]
    counts = [row["players"] for row in report["funnel"]] + [report["finished"]]
    bars = funnel.bar(labels, counts, color=["#4c9be8"] * STEPS + ["#3cb371"])
    funnel.bar_label(bars, padding=2)
    funnel.set_title("Tutorial funnel: players reaching each step")
    funnel.set_xlabel("tutorial step")
    funnel.set_ylabel("players")
    funnel.set_ylim(0, max(counts + [1]) * 1.15)

    rows = report["step_minutes"]
    if rows:
        x = [STEPS + 1 if r["step"] == STEPS + 1 else r["step"] for r in rows]
        median = [r["median"] for r in rows]
        timing.errorbar(x, median, yerr=[[r["median"] - r["q1"] for r in rows],
                                         [r["q3"] - r["median"] for r in rows]],
                        fmt="o-", color="#e8734c", capsize=5, label="median, quartiles")
        timing.set_xticks(range(1, STEPS + 2), labels)
        timing.legend(loc="upper left")
    else:
        timing.text(0.5, 0.5, "no step came with its device", ha="center",
                    transform=timing.transAxes)
    timing.set_title("Minute of play each step is reached")
    timing.set_xlabel("tutorial step")
    timing.set_ylabel("minutes of play")

    per = report["sessions_per_player"]
    sessions.bar(list(per.keys()), list(per.values()), color="#9b6fd6")
    sessions.set_title("Sessions per player")
    sessions.set_xlabel("sessions")
    sessions.set_ylabel("players")

    for curve in report["progress"].values():
        levels.step([m for m, _ in curve], [lvl for _, lvl in curve], where="post", alpha=0.4,
                    color="#3cb371")
    if report["levels"]:
        levels.plot([r["median_minute"] for r in report["levels"]],
                    [r["level"] for r in report["levels"]], "o-", color="#1f6f43",
                    label="median minute a level is reached")
        levels.legend(loc="lower right")
    if not report["progress"]:
        levels.text(0.5, 0.5, "no player named its device", ha="center",
                    transform=levels.transAxes)
    levels.set_title("Home level over play time (a line a player)")
    levels.set_xlabel("minutes of play")
    levels.set_ylabel("home level")
    for axes in (funnel, sessions, levels):
        axes.yaxis.set_major_locator(MaxNLocator(integer=True))

    figure.tight_layout()
    figure.savefig(path, dpi=90)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    store = parser.add_mutually_exclusive_group()
    store.add_argument("--sqlite", default=None)
    store.add_argument("--postgres", default=None)
    parser.add_argument("--png")
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    if args.postgres:
        rows, source = read_postgres(args.postgres)
    else:
        rows, source = read_sqlite(args.sqlite or "analytics-events.sqlite")
    report = figures(rows, source)
    if args.json:
        print(json.dumps(report, indent=1))
    else:
        print_text(report)
    if args.png:
        plot(report, args.png)


if __name__ == "__main__":
    main()
