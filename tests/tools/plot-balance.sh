#!/usr/bin/env bash
# Two simulated game minutes drawn as a PNG; a broken series is refused with
# the line that is wrong.
set -uo pipefail
game=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$("$game" --simulate 2 --csv "$work/run.csv" 2>&1) || fail "the simulation failed: $out"
grep -q "^autoplay 02:00 " <<<"$out" || fail "no progress line for minute 2: $out"
rows=$(($(wc -l <"$work/run.csv") - 1))
((rows >= 24)) || fail "two minutes wrote only $rows rows"
"$script" "$work/run.csv" "$work/run.png" >/dev/null || fail "the plot was not drawn"
[[ $(head -c 8 "$work/run.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "$work/run.png is not a PNG"

head -n 3 "$work/run.csv" >"$work/broken.csv"
echo "61.00,10,oops" >>"$work/broken.csv"
out=$("$script" "$work/broken.csv" 2>&1) && fail "a broken series was drawn"
grep -q "broken.csv line 4" <<<"$out" || fail "the error does not name the line: $out"
echo "a simulation is drawn; a broken series is refused by line"
