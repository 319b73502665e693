#!/usr/bin/env bash
# The bot's game from a fresh install in two runs: the first ends once the
# walking lesson is done, the second goes on from that save past the end
# of the tutorial. From then on the character must keep harvesting: the
# backpack rises again after the tutorial's end and after every sale.
# (A guide in the shop's card over a price out of reach once held every
# touch here, and the backpack stayed empty until the game was restarted.)
set -uo pipefail
game=$1
minutes=${2:-6}
within=${3:-60} # game seconds the backpack may stay empty
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    grep -h '^\[\(error\|exception\)\]' "$work"/err-* 2>/dev/null
    exit 1
}

"$game" --headless --fast --autoplay --frames 240 --data-dir "$work/data" \
    >"$work/out-1" 2>"$work/err-1" || fail "run 1 ended with status $?"
grep -q '"step":1' "$work/data/analytics.jsonl" ||
    fail "run 1 did not finish the walking lesson"
"$game" --headless --fast --autoplay --minutes "$minutes" --csv "$work/run.csv" \
    --data-dir "$work/data" >"$work/out-2" 2>"$work/err-2" || fail "run 2 ended with status $?"

# Each moment the backpack must fill again (the tutorial's end, then every
# sale, seen as the backpack dropping) and when it did; a wait is judged
# only when the run went on long enough after it.
report=$(awk -F, -v within="$within" '
    NR == 1 { for (i = 1; i <= NF; ++i) column[$i] = i; next }
    {
        t = $column["seconds"]; backpack = $column["backpack"] + 0
        if ($column["tutorial"] + 0 && !ended) {
            ended = 1; waiting = 1; since = t; from = backpack; what = "the tutorial ended"
        } else if (ended && backpack < last) {
            waiting = 1; since = t; from = backpack; what = "a sale"
        } else if (waiting && backpack > from) {
            waiting = 0; ++refills
        }
        if (waiting && t - since > within) {
            printf "stuck: %s at %.0f s, and the backpack stayed at %d until %.0f s\n", \
                what, since, backpack, t
            stuck = 1; exit
        }
        last = backpack; end = t
    }
    END { if (!ended) print "unfinished"; else if (!stuck) printf "ok %d %.0f\n", refills, end }
' "$work/run.csv")
case $report in
stuck:*) fail "$report" ;;
unfinished) fail "the tutorial was not done after $minutes minutes: $(tail -1 "$work/out-2")" ;;
esac
read -r _ refills end <<<"$report"
((refills >= 2)) ||
    fail "only $refills refills of the backpack after the tutorial, to $end s"
echo "after the tutorial the backpack filled again $refills times, after every sale"
