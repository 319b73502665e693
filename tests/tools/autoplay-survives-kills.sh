#!/usr/bin/env bash
# The bot plays a fresh install headless for 10 game minutes and more in four
# runs. The first and the third end as a phone ends an app: sent to the
# background (it saves and stops), then killed with SIGKILL; each next run
# must start with exactly the progress the last one had when it went. The
# second is killed with SIGKILL as soon as it has bought something (the line
# that says so waits for the save the purchase made), with no pause: the next
# run must start with the purchase. The last run quits by itself, and the
# progress it ends with must show the game was played.
set -uo pipefail
game=$1
work=$(mktemp -d)
game_pid=""
trap '[[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    echo "--- the game's errors:"
    cat "$work"/err-* 2>/dev/null
    exit 1
}

# What a progress line says, without its label and game time.
progress_of() { sed -E 's/^autoplay [a-z]+ [0-9]+:[0-9]+ //; s/^autoplay [0-9]+:[0-9]+ //' <<<"$1"; }

# play RUN MINUTES [KILL_AT]: one run; with KILL_AT ("03:00") it is sent to
# the background at that progress line and killed once it has paused; with
# KILL_AT "bought" it is killed at its first purchase line, without a pause.
# Sets `started` and `ended` to the run's first and last progress lines.
play() {
    local run=$1 minutes=$2 kill_at=${3:-} line status
    started="" ended=""
    coproc GAME { exec "$game" --headless --fast --autoplay --minutes "$minutes" \
        --data-dir "$work/data" 2>"$work/err-$run"; }
    local out=${GAME[0]} pid=$GAME_PID
    game_pid=$pid
    while IFS= read -r line <&"$out"; do
        case $line in
        "autoplay start "*) started=$line ;;
        "autoplay paused "* | "autoplay quit "*) ended=$line ;;
        "autoplay bought "*)
            if [[ $kill_at == bought ]]; then
                kill -KILL "$pid"
                ended=$line
                break
            fi
            ;;
        esac
        if [[ -n $kill_at && $line == "autoplay $kill_at "* ]]; then
            kill -USR1 "$pid"
        fi
        if [[ $line == "autoplay paused "* ]]; then
            kill -KILL "$pid"
            break
        fi
    done
    wait "$pid" 2>/dev/null
    status=$?
    [[ -n $started ]] || fail "run $run printed no start line"
    [[ -n $ended ]] || fail "run $run ended (status $status) without a last line to check"
    if [[ -n $kill_at ]]; then
        ((status == 137)) || fail "run $run was to be killed, but it ended with status $status"
    else
        ((status == 0)) || fail "run $run ended with status $status"
    fi
    if grep -q '^\[\(error\|exception\)\]' "$work/err-$run"; then
        fail "run $run logged errors"
    fi
}

# The levels a line shows, "MoveSpeed 2" a line each.
levels_of() { sed -E 's/.*\| stats (.*) \| minions.*/\1/; s/\| buildings//' <<<"$1" | xargs -n 2; }

play 1 10 "04:00"
echo "run 1 went at: $ended"
before=$(progress_of "$ended")
play 2 10 bought
[[ $(progress_of "$started") == "$before" ]] ||
    fail "run 2 started with \"$(progress_of "$started")\", run 1 had \"$before\""
echo "run 2 was killed at: $ended"
bought=$ended
play 3 10 "03:00"
# Every level of the purchase's line, at least: the juice picked since may be gone.
while read -r name level; do
    now=$(levels_of "$started" | awk -v n="$name" '$1 == n { print $2 }')
    [[ -n $now ]] && ((now >= level)) ||
        fail "run 3 started with $name ${now:-missing}, run 2 had bought up to $level: $started"
done < <(levels_of "$bought")
echo "run 3 started with the purchase: $started"
echo "run 3 went at: $ended"
before=$(progress_of "$ended")
play 4 3
[[ $(progress_of "$started") == "$before" ]] ||
    fail "run 4 started with \"$(progress_of "$started")\", run 3 had \"$before\""
echo "the game ended with: $ended"
ls "$work/data" | grep -q unreadable && fail "a save was kept aside as unreadable"

# What ten minutes of play must reach: the tutorial done, juice sold for
# coins that built the home and the minion hut and bought stat levels.
final=$(progress_of "$ended")
[[ $final == *"tutorial done"* ]] || fail "after ten minutes the tutorial is not done: $final"
hut=$(sed -E 's/.*MinionHut ([0-9]+).*/\1/' <<<"$final")
((hut >= 1)) || fail "after ten minutes the minion hut is not built: $final"
home=$(sed -E 's/.*buildings Home ([0-9]+).*/\1/' <<<"$final")
((home >= 1)) || fail "after ten minutes the home is not built: $final"
stats=$(sed -E 's/.*\| stats (.*) \| buildings.*/\1/' <<<"$final" |
    awk '{ for (i = 2; i <= NF; i += 2) sum += $i } END { print sum + 0 }')
((stats >= 3)) || fail "after ten minutes only $stats stat levels were bought: $final"
echo "the bot played 10 game minutes over three kills and lost nothing"
