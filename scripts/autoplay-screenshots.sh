#!/usr/bin/env bash
# Pictures of one bot's game at given game minutes (default 0 10 30): the bot
# plays headless and fast up to each minute on one data folder, then the
# game opens that save on a virtual display for a moment, the bot still
# playing, and writes the frame.
# Usage: scripts/autoplay-screenshots.sh GAME OUT_DIR [MINUTE...]
set -euo pipefail
game=$1
out=$2
shift 2
minutes=("$@")
((${#minutes[@]})) || minutes=(0 10 30)
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
played=0
for minute in "${minutes[@]}"; do
    if ((minute > played)); then
        "$game" --headless --fast --autoplay --minutes $((minute - played)) --data-dir "$data" |
            grep '^autoplay quit' || true
        played=$minute
    fi
    shot="$out/minute-$(printf %02d "$minute").png"
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1080x1920x24" \
        "$game" --fast --autoplay --frames 240 --data-dir "$data" --screenshot "$shot" >/dev/null
    echo "wrote $shot"
done
