#!/usr/bin/env bash
# The README's pictures, made again from the game as it is: each from a
# profile of its own on a virtual display, written half size into docs/.
# With --browser the phone in the browser too (it runs the browser test,
# which builds the web build; its picture of a 390 x 844 phone is taken).
# Usage: scripts/make-pictures.sh [--browser]
set -euo pipefail
cd "$(dirname "$0")/.."
browser=0
for arg in "$@"; do
    case $arg in
        --browser) browser=1 ;;
        *) echo "usage: scripts/make-pictures.sh [--browser]" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target bramblewick
game=build/release/app/bramblewick/bramblewick
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

# NAME FOLDER GAME-ARGUMENTS...: one picture of the game in a phone's window.
shot() {
    local name=$1 data=$2
    shift 2
    xvfb-run -a -s "-screen 0 1080x1920x24" "$game" --fast --data-dir "$data" \
        --screenshot "$work/$name.png" "$@" >/dev/null
    half "$work/$name.png" "docs/$name.png"
}

half() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
image.resize((image.width // 2, image.height // 2), Image.LANCZOS).save(sys.argv[2], optimize=True)
PY
    echo "wrote $2"
}

mkdir -p docs
# A new profile: the tutorial's first lesson.
shot tutorial "$work/new" --frames 230
# Past the tutorial with a small town: the island as a player knows it.
scripts/make-profile.py "$work/town" --home 2 --hut 2 --processor 2 --shop 1 >/dev/null
shot island "$work/town" --frames 600
# Harvesting at the bush left of the start.
scripts/make-profile.py "$work/harvest" --home 0 --hut 0 >/dev/null
shot harvesting "$work/harvest" --frames 420 --drag 0.5,0.6,0.3,0.62 --lift 195
# The home's card, with the coins to build it.
scripts/make-profile.py "$work/card" --home 0 --hut 0 --coins 100 >/dev/null
shot building-card "$work/card" --frames 330 --drag 0.5,0.6,0.3,0.7 --lift 90
# The upgrades popup with coins to spend.
scripts/make-profile.py "$work/upgrades" --home 1 --hut 1 --coins 500 >/dev/null
shot upgrades "$work/upgrades" --frames 260 --tap 0.926,0.104@150

# The bot's first half hour.
"$game" --simulate 30 --csv "$work/balance.csv" --data-dir "$work/sim" >/dev/null
/usr/bin/python3 scripts/plot-balance.py "$work/balance.csv" docs/balance-30min.png
echo "wrote docs/balance-30min.png"

if ((browser)); then
    scripts/test-web.sh >/dev/null
    cp web/test/output/2-walked-and-harvested.png docs/browser-phone.png
    echo "wrote docs/browser-phone.png"
fi
