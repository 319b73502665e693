#!/usr/bin/env bash
# asset-check on a copy of the game's assets whose tutorial cannot be
# finished: a collecting target above a new backpack, a gift below the
# cheapest upgrade, two steps with one Id. Each must be named.
set -euo pipefail
source "$(dirname "$0")/asset-check-on-a-copy.sh"
scene="$copy/scenes/Main.json"
sed -i 's/"_targetJuiceAmount": [0-9]*/"_targetJuiceAmount": 1000/' "$scene"
sed -i 's/"Volume": [0-9]*/"Volume": 1/' "$copy/templates/BonusPopup.json"
# The last step takes the Id of the one before it.
last=$(grep -o '"_guid": "b7a3c1e0-2416[^"]*"' "$scene")
sed -i "s/$last/\"_guid\": \"b7a3c1e0-2415-4a5b-9c6d-000000002415\"/" "$scene"
refused "a tutorial that cannot be finished"
grep -q "_targetJuiceAmount: is 1000 but a new player's container holds" <<<"$output"
grep -q "_bonusPopup: the gift of 1 does not pay for the cheapest upgrade" <<<"$output"
grep -q "has the _id b7a3c1e0-2415-4a5b-9c6d-000000002415 of an earlier step" <<<"$output"
