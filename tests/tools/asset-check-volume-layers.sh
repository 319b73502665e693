#!/usr/bin/env bash
# asset-check on a copy of the game's assets whose volumes name their layers
# badly: a layer listed twice, a layer with a space at its end, and a layer
# reacted to that no volume is on. Each must be named with its file.
set -euo pipefail
source "$(dirname "$0")/asset-check-on-a-copy.sh"
python3 - "$copy/templates" <<'PY'
import json, sys

def sphere(node):
    # The first sphere volume in the tree: a bush's body, a minion's reach.
    for c in node.get("components", []):
        if c["type"] == "SphereVolume":
            return c["fields"]
    return next(filter(None, map(sphere, node.get("children", []))), None)

for name, field, value in [("Minion", "reactsTo", ["Bush", "Bush"]),
                           ("GroveBush", "layer", "Bush "),
                           ("GoldenBush", "reactsTo", ["Hover"])]:
    path = f"{sys.argv[1]}/{name}.json"
    with open(path) as f:
        data = json.load(f)
    sphere(data["root"])[field] = value
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
PY
refused "volumes with bad layers"
grep -q 'templates/Minion.json.*reactsTo.*the layer "Bush" is named twice' <<<"$output"
grep -q 'templates/GroveBush.json.*layer.*the layer "Bush " has spaces at its ends' <<<"$output"
grep -q 'templates/GoldenBush.json.*reactsTo.*no volume is on the layer "Hover"' <<<"$output"
