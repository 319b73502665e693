#!/usr/bin/env bash
# A what-if simulation: two seeded runs of one game minute with the start's
# coins set otherwise, each run's series beside the file named and a summary;
# a wrong path is refused naming it; the comparison plot draws two runs.
set -uo pipefail
game=$1
compare=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

set=profile/components/Economy.json._account._accounts[0]._amount
out=$("$game" --simulate 1 --seeds 2 --csv "$work/rich.csv" --set "$set=500" 2>&1) ||
    fail "the simulation failed: $out"
for seed in 1 2; do
    [[ -f $work/rich-seed$seed.csv ]] || fail "no series for seed $seed: $(ls "$work")"
    coins=$(sed -n 2p "$work/rich-seed$seed.csv" | cut -d, -f2)
    [[ $coins == 500 ]] || fail "seed $seed started with $coins coins, not the 500 set"
done
grep -q "^simulate: 2 runs of 1 game minutes" <<<"$out" || fail "no summary: $out"
grep -q "^  tutorial done at minute  *never" <<<"$out" || fail "no tutorial line: $out"

out=$("$game" --simulate 1 --csv "$work/x.csv" --set "${set/\[0\]/[7]}=5" 2>&1)
status=$?
((status == 2)) || fail "a wrong path ended with status $status: $out"
grep -q "fields._account._accounts\[7\]._amount: cannot be set: fields._account._accounts has 2 entries" \
    <<<"$out" || fail "the wrong path is not named: $out"

"$game" --simulate 1 --csv "$work/plain.csv" >/dev/null 2>&1 || fail "the plain run failed"
out=$("$compare" "$work/plain.csv" "$work/rich-seed1.csv" "$work/compare.png" 2>&1) ||
    fail "the comparison failed: $out"
[[ $(head -c 8 "$work/compare.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "$work/compare.png is not a PNG"
grep -q "^longest wait  " <<<"$out" || fail "no figures printed: $out"
echo "a what-if runs its seeds with the value set, a wrong path is named, two runs compare"
