#!/usr/bin/env bash
# asset-check on a copy of the game's assets whose island moved a rock
# after its navigation mesh was baked: it must fail and say the bake is stale.
set -euo pipefail
checker=$1
assets=$2
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$assets"/. "$copy"
python3 - "$copy/scenes/Main.json" <<'PY'
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
island = next(o for o in scene["objects"] if o["name"] == "Island")
rocks = next(o for o in island["children"] if o["name"] == "Rocks")
rocks["children"][0]["position"][0] += 2.0
json.dump(scene, open(path, "w"), indent=2)
PY
if output=$("$checker" "$copy" 2>&1); then
    echo "asset-check passed on a scene changed since its bake"
    exit 1
fi
echo "$output"
grep -q "scenes/Main.json: Island.bake: the baked navigation mesh \"navigation/Main.json\" is stale" <<<"$output"
