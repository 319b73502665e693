#!/usr/bin/env bash
# The bot plays headless and fast for MINUTES game minutes; at each of its
# progress lines the game's resident memory is read. Prints one line per
# minute and, from minute 5 on, the spread against minute 5; exits non-zero
# if the game fails or the memory grows by more than 10% after minute 5.
# Usage: scripts/autoplay-memory.sh GAME [MINUTES]   (e.g. the asan build's game)
set -uo pipefail
game=$1
minutes=${2:-30}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

coproc GAME { exec "$game" --headless --fast --autoplay --minutes "$minutes" --data-dir "$data"; }
pid=$GAME_PID
base="" top=0
while IFS= read -r line <&"${GAME[0]}"; do
    [[ $line =~ ^autoplay\ ([0-9]+):00\  ]] || continue
    minute=$((10#${BASH_REMATCH[1]}))
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || break
    [[ -n $rss ]] || break
    if ((minute == 5)); then base=$rss; fi
    if [[ -n $base ]] && ((rss > top)); then top=$rss; fi
    echo "minute $minute: resident $((rss / 1024)) MB"
done
wait "$pid"
status=$?
((status == 0)) || { echo "the game ended with status $status"; exit 1; }
[[ -n $base ]] || { echo "the run was shorter than 5 minutes"; exit 1; }
growth=$(((top - base) * 1000 / base))
echo "after minute 5: at most $((top / 1024)) MB against $((base / 1024)) MB at minute 5 (+$((growth / 10)).$((growth % 10))%)"
((growth <= 100))
