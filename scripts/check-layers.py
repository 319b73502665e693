#!/usr/bin/env python3
"""Prints the include graph between the folders of the engine, the framework
and the game, and fails on a circle or on an include that goes the wrong way.
An include is written from the project's root: one that names a file from
the including file's own folder ("../scenes/X.h") is found there, past the
include roots, and fails too.

The layers stand engine < framework < game: a layer includes only those
below it. Inside the framework and the game, the folders stand in the order
their CMakeLists.txt sets (TESSEL_LAYERS, GAME_LAYERS; the game's top folder,
which registers every folder's types, above them all): a folder includes
only folders before it. The engine's folders have no written order (the
links of its libraries are its order); among them, a circle fails.

    scripts/check-layers.py [--root DIR] [--quiet]
"""

import argparse
import re
import sys
from collections import defaultdict
from pathlib import Path

LAYERS = ["engine", "framework", "game"]
# Where each ordered layer writes its folders' order, and under what name.
ORDERS = {"framework": "TESSEL_LAYERS", "game": "GAME_LAYERS"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:engine|framework|game)/[^"]+)"')
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_order(root, layer):
    """The folders of `layer` from the bottom up, as its CMakeLists.txt sets them."""
    cmake = root / layer / "CMakeLists.txt"
    name = ORDERS[layer]
    match = re.search(r"set\(\s*" + name + r"\s+([^)]*)\)", cmake.read_text())
    if not match:
        sys.exit(f"check-layers: {cmake} sets no {name} (the order of its folders)")
    text = re.sub(r"#[^\n]*", "", match.group(1))
    order = [f"{layer}/{folder}" for folder in text.split()]
    if layer == "game":
        order.append("game")  # the top folder registers every folder's types
    return order


def folder_of(path):
    """A file's folder as the graph names it: its directory from the root."""
    return str(Path(path).parent)


def scan(root):
    """edges[a][b]: the first (file, line, included path) by which folder a includes b."""
    edges = defaultdict(dict)
    folders = set()
    near = []
    for layer in LAYERS:
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            rel = path.relative_to(root)
            source = folder_of(rel)
            folders.add(source)
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                quoted = QUOTED.match(line)
                if quoted and (path.parent / quoted.group(1)).is_file():
                    # Found beside the file, not through the include roots: the
                    # compiler lets such an include reach any folder.
                    near.append(f"{rel}:{number} includes {quoted.group(1)} from its own "
                                f"folder's place; name it from the project's root")
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = folder_of(match.group(1))
                if target != source and target not in edges[source]:
                    edges[source][target] = (str(rel), number, match.group(1))
    return folders, edges, near


def layer_of(folder):
    return folder.split("/", 1)[0]


def find_circles(folders, edges):
    """Each strongly connected group of more than one folder, as a path round it."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, {})):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(folders | set(edges)):
        if node not in index:
            visit(node)
    return [circle_through(group, edges) for group in groups]


def circle_through(group, edges):
    """One walk from the group's first folder back to it, inside the group."""
    members = set(group)
    start = group[0]
    parents = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for nxt in sorted(edges.get(node, {})):
            if nxt not in members:
                continue
            if nxt == start:
                path = [node]
                while parents[path[-1]] is not None:
                    path.append(parents[path[-1]])
                return list(reversed(path)) + [start]
            if nxt not in parents:
                parents[nxt] = node
                queue.append(nxt)
    return group + [start]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    parser.add_argument("--quiet", action="store_true", help="print the problems only")
    args = parser.parse_args()
    root = args.root.resolve()

    ranks = {}
    for layer in ORDERS:
        for rank, folder in enumerate(read_order(root, layer)):
            ranks[folder] = rank
    folders, edges, near = scan(root)

    problems = list(near)
    for folder in sorted(folders):
        if layer_of(folder) in ORDERS and folder not in ranks:
            problems.append(
                f"{folder} has sources but is not in the order of "
                f"{layer_of(folder)}/CMakeLists.txt ({ORDERS[layer_of(folder)]})")
    for source in sorted(edges):
        for target, (path, number, included) in sorted(edges[source].items()):
            where = f"{path}:{number} includes {included}"
            below = LAYERS.index(layer_of(source)) - LAYERS.index(layer_of(target))
            if below < 0:
                problems.append(f"wrong way: {source} -> {target} ({where}): "
                                f"{layer_of(source)} stands below {layer_of(target)}")
            elif below == 0 and source in ranks and target in ranks:
                if ranks[target] > ranks[source]:
                    problems.append(
                        f"wrong way: {source} -> {target} ({where}): "
                        f"{layer_of(source)}/CMakeLists.txt orders it above")
            elif below == 0 and layer_of(source) in ORDERS and target not in ranks:
                problems.append(f"{source} -> {target} ({where}): no such folder in the order")
    for circle in find_circles(folders, edges):
        steps = []
        for a, b in zip(circle, circle[1:]):
            path, number, _ = edges[a][b]
            steps.append(f"  {a} -> {b} ({path}:{number})")
        problems.append("circle: " + " -> ".join(circle) + "\n" + "\n".join(steps))

    if not args.quiet:
        for layer in LAYERS:
            if layer in ORDERS:
                order = [f.split("/", 1)[1] if "/" in f else "(top)"
                         for f in read_order(root, layer)]
                print(f"{layer}, bottom to top: {' < '.join(order)}")
        print()
        order = sorted(folders, key=lambda f: (LAYERS.index(layer_of(f)), ranks.get(f, 0), f))
        for folder in order:
            inside = [t for t in edges.get(folder, {}) if layer_of(t) == layer_of(folder)]
            inside.sort(key=lambda t: (ranks.get(t, 0), t))
            below = sorted({layer_of(t) for t in edges.get(folder, {})} - {layer_of(folder)},
                           key=LAYERS.index)
            line = f"{folder} -> {' '.join(inside) if inside else '(none)'}"
            if below:
                line += f"   [and {', '.join(below)}]"
            print(line)
        print()

    for problem in problems:
        print(f"check-layers: {problem}", file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    if not args.quiet:
        print("check-layers: no circle, no include the wrong way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
