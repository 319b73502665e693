#!/usr/bin/python3
"""Draws a bot run's time series (bramblewick --simulate N --csv FILE) as a PNG:
coins and juice over the game minutes above, every stat's, building's and
outfit's level and the minions below, a line at each purchase with what was
bought, and a red one where the bot found the game stuck.

Usage: scripts/plot-balance.py RUN.csv [PLOT.png]   (default: RUN.png)
Above the balances, pale bars give the coins earned in each game minute.
Needs Debian's python3-matplotlib (scripts/install-deps.sh installs it).
"""
import csv
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import MaxNLocator  # noqa: E402

FIXED = ("seconds", "coins", "juice", "backpack", "minion_juice")
TAIL = ("minions", "tutorial", "event")
MARKS = {"start", "quit", "paused", "stuck"}
DPI = 110
LABEL_POINTS = 7  # the purchases' labels


def read(path):
    with open(path, newline="") as file:
        rows = list(csv.reader(file))
    if not rows:
        sys.exit(f"plot-balance: {path} is empty")
    header = rows[0]
    if tuple(header[:len(FIXED)]) != FIXED or tuple(header[-3:]) != TAIL:
        sys.exit(f"plot-balance: {path} line 1 is not a bot's time series header: "
                 f"{','.join(header)}")
    series = {name: [] for name in header[:-1]}
    purchases = []
    for number, row in enumerate(rows[1:], start=2):
        if len(row) != len(header):
            sys.exit(f"plot-balance: {path} line {number} has {len(row)} fields, "
                     f"the header {len(header)}")
        try:
            values = [float(v) for v in row[:-1]]
        except ValueError as error:
            sys.exit(f"plot-balance: {path} line {number}: {error}")
        for name, value in zip(header[:-1], values):
            series[name].append(value)
        if row[-1] and row[-1] not in MARKS:
            purchases.append((values[0] / 60.0, row[-1]))
    return header, series, purchases


def read_stuck(path):
    """The minute of the row the bot's soft-lock watch ended the run with."""
    with open(path, newline="") as file:
        for row in csv.reader(file):
            if row and row[-1] == "stuck":
                return float(row[0]) / 60.0
    return None


def milestones(header, series, purchases):
    """The lines a designer reads first: when each level was first reached,
    the first minion, and the longest stretch without a purchase."""
    minutes = [s / 60.0 for s in series["seconds"]]
    lines = []
    for name in header[len(FIXED):-3] + ["minions", "tutorial"]:
        start = series[name][0] if series[name] else 0
        for at, value in zip(minutes, series[name]):
            if value > start:
                lines.append(f"{name}: first raised at minute {at:.1f}")
                break
        else:
            lines.append(f"{name}: never raised")
    moments = [0.0] + [at for at, _ in purchases] + [minutes[-1] if minutes else 0.0]
    gaps = [(b - a, a) for a, b in zip(moments, moments[1:])]
    if gaps:
        gap, since = max(gaps)
        lines.append(f"longest stretch without a purchase: {gap:.1f} minutes, from minute {since:.1f}")
    done = next((at for at, d in zip(minutes, series["tutorial"]) if d > 0), None)
    if done is not None:
        after = [(b - max(a, done), max(a, done)) for a, b in zip(moments, moments[1:]) if b > done]
        if after:
            gap, since = max(after)
            lines.append(f"after the tutorial: {gap:.1f} minutes, from minute {since:.1f}")
    return lines


def minion_rates(header, series):
    """The juice a minute the minions brought home at each level of each
    minion building, over the whole minutes the run spent at that level: what
    the building's away rate (_awayJuicePerMinute) is set from."""
    lines = []
    minutes = [s / 60.0 for s in series["seconds"]]
    for name in header[len(FIXED):-3]:
        if "Minion" not in name:
            continue
        spans = {}  # level: [first minute, last minute, juice at first, juice at last]
        for at, level, juice in zip(minutes, series[name], series["minion_juice"]):
            span = spans.setdefault(int(level), [at, at, juice, juice])
            span[1], span[3] = at, juice
        for level, (first, last, start, end) in sorted(spans.items()):
            # The first minute at a level the new minion walks out to its bushes.
            if level > 0 and last - first >= 2.0:
                lines.append(f"{name} level {level}: the minions brought "
                             f"{(end - start) / (last - first):.1f} juice a minute "
                             f"(minutes {first:.1f} to {last:.1f})")
    return lines


def label_lanes(marks, spacing, lanes=3):
    """Where each purchase's label stands so that none prints over another: a
    label takes the lane that is free soonest, at its purchase's minute or,
    where labels crowd, as soon after it as that lane is `spacing` minutes
    clear (a label's thickness)."""
    free = [float("-inf")] * lanes
    places = []
    for at, _ in marks:
        lane = min(range(lanes), key=lambda i: (max(at, free[i]), i))
        x = max(at, free[lane])
        free[lane] = x + spacing
        places.append((x, lane))
    return places


def income_per_minute(minutes, coins):
    """Coins gained in each whole game minute: rises of the balance only, so
    a purchase does not count as negative income."""
    if not minutes:
        return []
    earned = [0.0] * (int(minutes[-1]) + 1)
    for (a, before), after in zip(zip(minutes, coins), coins[1:]):
        if after > before:
            earned[int(a)] += after - before
    return earned


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    source = Path(sys.argv[1])
    target = Path(sys.argv[2]) if len(sys.argv) == 3 else source.with_suffix(".png")
    header, series, purchases = read(source)
    minutes = [s / 60.0 for s in series["seconds"]]
    levels = header[len(FIXED):-3]

    figure, (money, ladder) = plt.subplots(2, 1, figsize=(12, 8), sharex=True, dpi=DPI,
                                           gridspec_kw={"height_ratios": [3, 2]})
    money.plot(minutes, series["coins"], color="#e0a21b", label="coins", linewidth=2)
    money.plot(minutes, series["juice"], color="#a64dff", label="juice", linewidth=2)
    money.plot(minutes, series["backpack"], color="#a64dff", label="backpack", linewidth=1,
               linestyle=":")
    money.set_ylabel("balance")
    money.grid(alpha=0.3)

    for name in levels + ["minions"]:  # the tutorial is a marker, not a level
        # Outfits dashed, the minions dotted: the colours come round again
        # after ten lines.
        style = "--" if name.endswith("Outfit") else ":" if name == "minions" else "-"
        ladder.step(minutes, series[name], where="post", label=name, linewidth=1.6,
                    linestyle=style)
    ladder.set_ylabel("level")
    ladder.yaxis.set_major_locator(MaxNLocator(integer=True))
    ladder.set_ylim(bottom=-0.3)
    ladder.set_xlabel("game minutes")
    ladder.legend(loc="upper left", ncol=4, fontsize="small")
    ladder.grid(alpha=0.3)

    top = max(series["coins"] + series["juice"] + [1.0])
    end = minutes[-1] if minutes else 0.0
    done = next((at for at, d in zip(minutes, series["tutorial"]) if d > 0), None)
    marks = sorted(purchases + ([(done, "tutorial done")] if done is not None else []),
                   key=lambda mark: mark[0])
    money.set_xlim(-0.05 * max(end, 1.0), 1.05 * max(end, 1.0))
    figure.tight_layout()
    # A label's thickness in minutes, from the drawn axis' width in pixels.
    width = money.get_window_extent().width
    spacing = LABEL_POINTS * 1.3 * figure.dpi / 72.0 * (1.1 * max(end, 1.0)) / width
    for (at, what), (x, lane) in zip(marks, label_lanes(marks, spacing)):
        tutorial = what == "tutorial done"
        for axis in (money, ladder):
            if tutorial:
                axis.axvline(at, color="#e76f51", linestyle="--", linewidth=1.4)
            else:
                axis.axvline(at, color="#2a9d8f", alpha=0.35, linewidth=1)
        money.text(x, top * (1.0 - 0.3 * lane), " " + what, rotation=90, va="top", ha="right",
                   fontsize=LABEL_POINTS, color="#e76f51" if tutorial else "#1d6f65")
    income = income_per_minute(minutes, series["coins"])
    if income:
        earned = money.twinx()
        earned.bar([m + 0.5 for m in range(len(income))], income, width=0.9, color="#e0a21b",
                   alpha=0.18, label="coins earned a minute")
        earned.set_ylabel("coins earned a minute")
        earned.set_ylim(bottom=0)
        earned.set_zorder(money.get_zorder() - 1)  # the bars stay behind the balances
        money.patch.set_visible(False)
    handles = [h for axis in figure.axes[:1] + figure.axes[2:] for h in axis.get_legend_handles_labels()[0]]
    # above the plot, where no purchase label runs
    money.legend(handles=handles, loc="lower right", bbox_to_anchor=(1.0, 1.0), ncol=4,
                 frameon=False, fontsize="small")
    stuck = read_stuck(source)
    if stuck is not None:
        for axis in (money, ladder):
            axis.axvline(stuck, color="#d62828", linewidth=2)
        money.text(stuck, top * 0.5, " stuck", rotation=90, va="center", ha="right",
                   fontsize=9, color="#d62828")
    money.set_title(loc="left", label=f"{source.name}: {end:.0f} game minutes, {len(purchases)} purchases")
    figure.tight_layout()
    figure.savefig(target, dpi=DPI)
    for line in milestones(header, series, purchases) + minion_rates(header, series):
        print(line)
    if stuck is not None:
        print(f"the bot found the game stuck at minute {stuck:.1f}")
    print(f"plot-balance: wrote {target}")


if __name__ == "__main__":
    main()
