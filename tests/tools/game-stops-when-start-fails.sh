#!/usr/bin/env bash
# The headless game on copies of the game's assets with one start-up step
# broken: it must exit non-zero, the reason its last line, long before the
# frames it was given run out.
set -uo pipefail
game=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run_broken() {  # run_broken FILE FROM TO TEXT; no FROM: without the file
    local file=$1 from=$2 to=$3 text=$4
    rm -rf "$work/assets" "$work/data"
    cp -r "$assets" "$work/assets"
    if [[ -n $from ]]; then
        sed -i "s|$from|$to|" "$work/assets/$file"
    else
        rm "$work/assets/$file"
    fi
    local out rc
    out=$("$game" --headless --fast --frames 100000 --data-dir "$work/data" \
        --assets "$work/assets" 2>&1)
    rc=$?
    ((rc != 0)) || fail "$file broken, the game exited 0: $out"
    grep -q -- "$text" <<<"$(tail -n 1 <<<"$out")" ||
        fail "$file broken, the last line is not \"$text\": $out"
}

run_broken scenes/Main.json '"tileSize": 48' '"tileSize": 0' 'tileSize: 0 is outside 8 to 255'
run_broken scenes/Initial.json '"Scene"' '"Nothing"' 'unknown asset type "Nothing"'
run_broken scenes/Initial.json '' '' 'scenes/Initial.json: there is no such file'
echo "the game stops with the reason when start-up fails"
