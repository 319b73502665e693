#!/usr/bin/env bash
# asset-check on a copy of the game's assets whose island moved a rock
# after its navigation mesh was baked: it must fail and say the bake is stale.
set -euo pipefail
checker=$1
assets=$2
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$assets"/. "$copy"
# The first rock two metres east (its x is the first line after its name).
scene="$copy/scenes/Main.json"
sed -i '/"name": "Rock (1)"/,/\]/ s/^\( *\)-4.5,$/\1-2.5,/' "$scene"
if cmp -s "$scene" "$assets/scenes/Main.json"; then
    echo "the rock did not move: the scene's layout is not what this test expects"
    exit 1
fi
if output=$("$checker" "$copy" 2>&1); then
    echo "asset-check passed on a scene changed since its bake"
    exit 1
fi
echo "$output"
grep -q "scenes/Main.json: Island.bake: the baked navigation mesh \"navigation/Main.json\" is stale" <<<"$output"
