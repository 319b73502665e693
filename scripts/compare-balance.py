#!/usr/bin/python3
"""Draws two tunings side by side from two bot runs' time series
(bramblewick --simulate N --csv FILE, the second with --set ...) as a PNG:
coins over the game minutes with the coins earned a minute, the minute each
level was first reached in each run, and the longest wait for a purchase
(overall and after the tutorial); the figures and their difference (B - A)
are printed too.

Usage: scripts/compare-balance.py A.csv B.csv OUT.png
Needs Debian's python3-matplotlib (scripts/install-deps.sh installs it).
"""
import importlib.util
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402

# The balance plot's reading of a series, shared.
_spec = importlib.util.spec_from_file_location(
    "plot_balance", Path(__file__).with_name("plot-balance.py"))
plot_balance = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(plot_balance)

COLOURS = ("#e0a21b", "#2a6fdb")  # A, B


def figures(path):
    """What the comparison shows of one run: its minutes and coins, the
    minute each level was first reached, the tutorial's end and the longest
    waits for a purchase (overall and after the tutorial)."""
    try:
        header, series, purchases = plot_balance.read(path)
    except OSError as error:
        sys.exit(f"compare-balance: {path}: {error.strerror}")
    minutes = [s / 60.0 for s in series["seconds"]]
    reached = {}
    for name in header[len(plot_balance.FIXED):-3] + ["minions"]:
        values = series[name]
        start = int(values[0]) if values else 0
        for at, value in zip(minutes, values):
            for level in range(start + 1, int(value) + 1):
                reached.setdefault(f"{name} {level}", at)
            start = max(start, int(value))
    done = next((at for at, d in zip(minutes, series["tutorial"]) if d > 0), None)
    end = minutes[-1] if minutes else 0.0
    moments = [0.0] + [at for at, _ in purchases] + [end]
    waits = [b - a for a, b in zip(moments, moments[1:])]
    after = [b - max(a, done) for a, b in zip(moments, moments[1:])
             if done is not None and b > done]
    return {
        "minutes": minutes,
        "coins": series["coins"],
        "reached": reached,
        "done": done,
        "longest": max(waits) if waits else 0.0,
        "longest after": max(after) if after else None,
        "end": end,
        "purchases": len(purchases),
    }


def shown(value):
    return "never" if value is None else f"{value:5.1f}"


def difference(a, b):
    return "" if a is None or b is None else f"{b - a:+5.1f}"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    paths = [Path(sys.argv[1]), Path(sys.argv[2])]
    target = Path(sys.argv[3])
    runs = [figures(path) for path in paths]
    names = [f"A: {paths[0].name}", f"B: {paths[1].name}"]

    # Every level either run reached, in the order A (then B) first reached it.
    levels = sorted(set(runs[0]["reached"]) | set(runs[1]["reached"]),
                    key=lambda level: min(run["reached"].get(level, 1e9) for run in runs))

    figure = plt.figure(figsize=(14, 9))
    grid = figure.add_gridspec(2, 2, width_ratios=[3, 2], height_ratios=[3, 2])
    coins = figure.add_subplot(grid[0, 0])
    first = figure.add_subplot(grid[:, 1])
    waits = figure.add_subplot(grid[1, 0])

    earned = coins.twinx()
    for run, name, colour, side in zip(runs, names, COLOURS, (-0.22, 0.22)):
        coins.plot(run["minutes"], run["coins"], color=colour, linewidth=2, label=name)
        income = plot_balance.income_per_minute(run["minutes"], run["coins"])
        earned.bar([m + 0.5 + side for m in range(len(income))], income, width=0.42,
                   color=colour, alpha=0.22)
        if run["done"] is not None:
            coins.axvline(run["done"], color=colour, linestyle="--", linewidth=1.2)
    coins.set_ylabel("coins")
    coins.set_xlabel("game minutes")
    coins.grid(alpha=0.3)
    coins.legend(loc="upper left", fontsize="small")
    coins.set_title(loc="left", label="coins over time (bars: coins earned a minute; "
                                      "dashed: the tutorial's end)", fontsize=10)
    earned.set_ylabel("coins earned a minute")
    earned.set_ylim(bottom=0)
    earned.set_zorder(coins.get_zorder() - 1)  # the bars stay behind the balances
    coins.patch.set_visible(False)

    rows = range(len(levels))
    for row, level in zip(rows, levels):
        at = [run["reached"].get(level) for run in runs]
        if None not in at:
            first.plot(at, [row, row], color="#999999", linewidth=1, zorder=1)
    for run, name, colour, marker in zip(runs, names, COLOURS, ("o", "s")):
        points = [(run["reached"][level], row) for row, level in zip(rows, levels)
                  if level in run["reached"]]
        first.scatter([p[0] for p in points], [p[1] for p in points], color=colour,
                      marker=marker, s=22, label=name, zorder=2)
    first.set_yticks(list(rows))
    first.set_yticklabels(levels, fontsize=7)
    first.invert_yaxis()
    first.set_xlabel("game minute first reached")
    first.grid(axis="x", alpha=0.3)
    first.legend(loc="lower right", fontsize="small")
    first.set_title(loc="left", label="the minute each level is first reached", fontsize=10)

    kinds = ["longest wait", "longest wait after the tutorial"]
    for index, (run, name, colour) in enumerate(zip(runs, names, COLOURS)):
        values = [run["longest"], run["longest after"] or 0.0]
        positions = [k + (index - 0.5) * 0.38 for k in range(len(kinds))]
        bars = waits.bar(positions, values, width=0.36, color=colour, label=name)
        for bar, value in zip(bars, values):
            waits.text(bar.get_x() + bar.get_width() / 2, value, f"{value:.1f}", ha="center",
                       va="bottom", fontsize=8)
    tallest = max(max(run["longest"], run["longest after"] or 0.0) for run in runs)
    waits.set_ylim(0, max(tallest, 0.1) * 1.3)  # room for the legend over the bars
    waits.set_xticks(range(len(kinds)))
    waits.set_xticklabels(kinds)
    waits.set_ylabel("game minutes without a purchase")
    waits.grid(axis="y", alpha=0.3)
    waits.legend(loc="upper center", ncol=2, fontsize="small")
    waits.set_title(loc="left", label="the longest wait for a purchase", fontsize=10)

    figure.tight_layout()
    figure.savefig(target, dpi=100)

    print(f"A: {paths[0]} ({runs[0]['end']:.0f} game minutes, {runs[0]['purchases']} purchases)")
    print(f"B: {paths[1]} ({runs[1]['end']:.0f} game minutes, {runs[1]['purchases']} purchases)")
    print(f"{'':38}    A      B    B - A")
    lines = [("tutorial done at minute", runs[0]["done"], runs[1]["done"]),
             ("longest wait", runs[0]["longest"], runs[1]["longest"]),
             ("longest wait after the tutorial", runs[0]["longest after"],
              runs[1]["longest after"])]
    lines += [(f"{level} first at minute", runs[0]["reached"].get(level),
               runs[1]["reached"].get(level)) for level in levels]
    for what, a, b in lines:
        print(f"{what:38} {shown(a)}  {shown(b)}  {difference(a, b)}")
    print(f"compare-balance: wrote {target}")


if __name__ == "__main__":
    main()
