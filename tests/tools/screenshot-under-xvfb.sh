#!/usr/bin/env bash
# The game in a real window on a virtual display: it boots to the island,
# a mouse drag walks the character through the window's own event handling,
# and the last frame is written as a PNG with something on it.
set -euo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1080x1920x24" \
    "$game" --frames 130 --fast --stats --data-dir "$work/data" --drag 0.5,0.6,0.75,0.45 \
    --screenshot "$work/shot.png" 2>&1 | tee "$work/log.txt"
grep -q "the main scene is running" "$work/log.txt"
if grep -qi "error\|exception" "$work/log.txt"; then
    echo "the run logged an error" >&2
    exit 1
fi
[[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]]
# A blank frame compresses to almost nothing; the island does not.
size=$(stat -c %s "$work/shot.png")
echo "screenshot: $size bytes"
((size > 20000))
