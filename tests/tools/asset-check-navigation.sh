#!/usr/bin/env bash
# The island's navigation broken one way at a time, on copies of the game's
# assets: asset-check fails and names the file and the field of each. With
# a broken bake the headless game builds the mesh from the geometry, says
# so naming the bake, and its bot plays the first minute as it does from
# the good bake; with a crowd setting out of range it stops with the reason.
set -euo pipefail
checker=$1
game=$2
assets=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

play() {  # play ASSETS: the game's lines over its first game minute
    rm -rf "$work/data"
    "$game" --headless --fast --autoplay --minutes 1 --assets "$1" --data-dir "$work/data" 2>&1
}
good=$(play "$assets" | grep '^autoplay')
grep -q "^autoplay 01:00 " <<<"$good" || fail "the bot played no minute on the good assets: $good"

fresh() {
    rm -rf "$work/assets"
    cp -r "$assets" "$work/assets"
}

checked() {  # checked LINE: asset-check fails on the copy, printing LINE
    local out
    if out=$("$checker" "$work/assets" 2>&1); then
        fail "asset-check passed: $out"
    fi
    grep -qF -- "$work/assets/$1" <<<"$out" || fail "asset-check did not print \"$1\": $out"
}

broken_bake() {  # broken_bake EDIT LINE: EDIT is Python on the bake's fields, f
    fresh
    python3 - "$work/assets/navigation/Main.json" "$1" <<'PY'
import json, sys
path, edit = sys.argv[1], sys.argv[2]
bake = json.load(open(path))
f = bake["fields"]
exec(edit)
json.dump(bake, open(path, "w"), indent=2)
PY
    checked "navigation/Main.json: fields.$2"
    local out
    out=$(play "$work/assets") || fail "the game failed on the bake's $2: $out"
    grep -q '^\[warning\] The baked navigation mesh does not fit its surface (.*(navigation/Main.json) at engine/navigation/[A-Za-z]*\.cpp:[0-9]*$' \
        <<<"$out" || fail "no warning naming the bake for $2: $out"
    [[ "$(grep '^autoplay' <<<"$out")" == "$good" ]] || fail "the bot played otherwise with $2: $out"
}

broken_bake 'f["tilesX"] = -1' 'tilesX: -1 is not the 5 tiles the walkable geometry spans along x'
broken_bake 'f["tilesY"] = 1000000' \
    'tilesY: 1000000 is not the 5 tiles the walkable geometry spans along z'
broken_bake 'f["tiles"][0] = "QUJD" * 2000' \
    'tiles[0]: is not a tile layer of this version: it begins otherwise'
broken_bake 'f["tiles"][1] = f["tiles"][0]' 'tiles[1]: tile 0, 0, layer 0 is tiles[0] already'
broken_bake 'f["finishedTiles"][0] = f["finishedTiles"][1]' \
    'finishedTiles[0]: it is tile 1, 0, layer 0, not that of its layer (0, 0, layer 0)'
broken_bake 'del f["tiles"][3:]' \
    'tiles: the 3 tile layers, their finished tiles or where they lie are not those baked'

# The first rock two metres east (its x is the first line after its name)
# after the bake: the bake is stale.
fresh
sed -i '/"name": "Rock (1)"/,/\]/ s/^\( *\)-4.5,$/\1-2.5,/' "$work/assets/scenes/Main.json"
cmp -s "$work/assets/scenes/Main.json" "$assets/scenes/Main.json" &&
    fail "the rock did not move: the scene's layout is not what this test expects"
checked 'scenes/Main.json: Island.bake: the baked navigation mesh "navigation/Main.json" is stale'

# The shop a metre east after the bake: the walkable geometry is the same
# (it stands beside the island's tree), but the finished tiles under it were
# carved otherwise.
fresh
sed -i '/"name": "Shop"/,/\]/ s/^\( *\)0.0,$/\11.0,/' "$work/assets/scenes/Main.json"
cmp -s "$work/assets/scenes/Main.json" "$assets/scenes/Main.json" &&
    fail "the shop did not move: the scene's layout is not what this test expects"
checked 'scenes/Main.json: Island.bake: the baked navigation mesh "navigation/Main.json" was carved by other obstacles than the scene'"'"'s: the game makes 1 of its tiles at each start'

# A crowd the game cannot hold: refused at load, the game stops with the line.
fresh
sed -i 's/"maxAgents": 128/"maxAgents": -1/' "$work/assets/scenes/Main.json"
line='scenes/Main.json: objects[3].components[0].fields.maxAgents: -1 is outside 1 to 65535'
checked "$line"
if out=$(play "$work/assets"); then
    fail "the game ran with maxAgents -1: $out"
fi
grep -qF -- "$line" <<<"$(tail -n 1 <<<"$out")" || fail "the game's last line is not the reason: $out"
echo "every broken navigation is named, and the game walks or stops with the reason"
