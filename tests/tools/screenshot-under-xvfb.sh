#!/usr/bin/env bash
# The game in a real window on a virtual display: it must draw the island
# and write the last frame as a PNG with something on it.
set -euo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1080x1920x24" \
    "$game" --frames 20 --fast --stats --data-dir "$work/data" --screenshot "$work/shot.png"
[[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]]
# A blank frame compresses to almost nothing; the island does not.
size=$(stat -c %s "$work/shot.png")
echo "screenshot: $size bytes"
((size > 20000))
