#!/usr/bin/env bash
# The monkey (bramblewick --monkey) for MINUTES game minutes per seed, headless
# and fast, twice a seed: on a new install and on a game the bot has played
# past the tutorial. Each run ends with the save loaded again and the bot
# playing on from it. Prints a line per run, what failed and how to see it
# again, and the game minutes run in all; exits 1 if any run failed.
# Usage: scripts/monkey.sh GAME MINUTES SEED...   (a seed may be a range: 1-20)
# PLAYED_MINUTES (default 8): how long the bot plays the second start first.
set -uo pipefail
if (($# < 3)); then
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
game=$1
minutes=$2
shift 2
seeds=()
for arg in "$@"; do
    if [[ $arg =~ ^([0-9]+)-([0-9]+)$ ]]; then
        seeds+=($(seq "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"))
    elif [[ $arg =~ ^[0-9]+$ ]]; then
        seeds+=("$arg")
    else
        echo "monkey.sh: \"$arg\" is not a seed nor a range of seeds like 1-20" >&2
        exit 2
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

# The played start: the bot's first minutes, once, copied for every seed.
"$game" --headless --fast --autoplay --minutes "${PLAYED_MINUTES:-8}" --data-dir "$work/played" \
    >"$work/played.log" 2>&1 || {
    echo "FAIL: the bot could not play the start the monkey plays on from:"
    tail -n 20 "$work/played.log"
    exit 1
}

runs=0 failed=0 total=0
for seed in "${seeds[@]}"; do
    for start in new played; do
        data="$work/run-$seed-$start"
        rm -rf "$data"
        [[ $start == played ]] && cp -r "$work/played" "$data"
        log="$work/run-$seed-$start.log"
        "$game" --headless --fast --monkey --minutes "$minutes" --seed "$seed" --data-dir "$data" \
            >"$log" 2>&1
        status=$?
        runs=$((runs + 1))
        # The game minutes the monkey played: all of them, or up to its failure.
        played=$minutes
        if at=$(grep -oE '^monkey failed at frame [0-9]+ \(([0-9.]+) s' "$log"); then
            played=$(awk -v s="${at##*\(}" 'BEGIN { printf "%.2f", s / 60 }')
        fi
        total=$(awk -v a="$total" -v b="$played" 'BEGIN { print a + b }')
        if ((status == 0)); then
            echo "seed $seed, $start start: passed ($played game minutes)"
            continue
        fi
        failed=$((failed + 1))
        echo "seed $seed, $start start: FAILED (status $status, after $played game minutes)"
        # What failed, with what it says beneath.
        awk '/^(monkey failed at|monkey failed after|autoplay stuck)/ { keep = 1; print; next }
             keep && /^ / { print; next } { keep = 0 }' "$log" | sed 's/^/    /'
        echo "    again, on a new folder DIR:"
        [[ $start == played ]] &&
            echo "      $game --headless --fast --autoplay --minutes ${PLAYED_MINUTES:-8} --data-dir DIR"
        echo "      $game --headless --fast --monkey --minutes $minutes --seed $seed --data-dir DIR"
    done
done
echo "$runs runs, $total game minutes of monkey, $failed failed"
((failed == 0))
