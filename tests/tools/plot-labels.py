#!/usr/bin/python3
"""Draws a crowded two hours with scripts/plot-balance.py and fails where two
of its purchase labels (or the tutorial's mark) print over each other.

Usage: plot-labels.py PLOT-BALANCE.py WORK-DIR
"""
import runpy
import sys
from pathlib import Path

import matplotlib.figure

script, work = sys.argv[1], Path(sys.argv[2])
header = ("seconds,coins,juice,backpack,minion_juice,HooverPower,MoveSpeed,Home,"
          "minions,tutorial,event")
rows = [header]
# Seven purchases and the tutorial's end within half a minute, and a burst
# late, as the bot's first minutes and a rich late game give.
crowded = {120 + 4 * i: f"HooverPower {i + 1}" for i in range(7)}
crowded.update({6000 + 3 * i: f"ContainerCapacity {i + 10}" for i in range(5)})
for second in range(0, 7201, 1):
    event = crowded.get(second, "")
    if event or second % 5 == 0:
        rows.append(f"{second}.00,10,20,5,0,1,1,1,1,{1 if second >= 130 else 0},{event}")
source = work / "crowded.csv"
source.write_text("\n".join(rows) + "\n")

drawn = []
original = matplotlib.figure.Figure.savefig
matplotlib.figure.Figure.savefig = lambda figure, *a, **k: (drawn.append(figure),
                                                           original(figure, *a, **k))
sys.argv = [script, str(source), str(work / "crowded.png")]
runpy.run_path(script, run_name="__main__")

figure = drawn[0]
renderer = figure.canvas.get_renderer()
labels = [t for t in figure.axes[0].texts if t.get_text().strip()]
boxes = [(t.get_text().strip(), t.get_window_extent(renderer)) for t in labels]
assert len(boxes) == 13, f"expected 13 labels, drew {len(boxes)}"
overlaps = [(a, b) for i, (a, box) in enumerate(boxes) for b, other in boxes[i + 1:]
            if box.overlaps(other)]
if overlaps:
    sys.exit("labels print over each other: " + "; ".join(f"{a} / {b}" for a, b in overlaps))
print("13 crowded labels, none over another")
