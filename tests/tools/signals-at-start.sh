#!/usr/bin/env bash
# The headless game sent to the background, or told to quit, the moment it
# is spawned: the signal must reach the game, never end it. The script runs
# with these signals held (it starts itself again under perl), as a launcher
# may start a game, so that one sent at once waits for the game to take it,
# at whatever point of its start it is, instead of ending the shell's own
# child before that has become the game.
set -uo pipefail
if [[ -z ${SIGNALS_HELD:-} ]]; then
    SIGNALS_HELD=1 exec perl -MPOSIX -e \
        'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGUSR1, SIGUSR2, SIGTERM)) or die;
         exec @ARGV or die "$ARGV[0]: $!"' -- "$0" "$@"
fi
game=$1
work=$(mktemp -d)
game_pid=""
trap '[[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
frames=300

# start SIGNAL: the game spawned and sent SIGNAL at once. Brought back when
# it says it is in the background; sets `paused`, `last` and `status`.
start() {
    rm -rf "$work/data"
    coproc GAME { exec "$game" --headless --fast --frames "$frames" --data-dir "$work/data" 2>&1; }
    local out=${GAME[0]} line
    game_pid=$GAME_PID
    kill "-$1" "$game_pid"
    paused=0 last=""
    while IFS= read -r line <&"$out"; do
        last=$line
        if [[ $line == "Bramblewick paused in the background" ]]; then
            paused=1
            kill -USR2 "$game_pid"
        fi
    done
    wait "$game_pid"
    status=$?
    game_pid=""
}

for round in 1 2 3; do
    start USR1
    ((status == 0)) || fail "round $round: sent to the background at start, it ended with status $status"
    ((paused)) || fail "round $round: sent to the background at start, it never went: $last"
    [[ $last == "Bramblewick quit after $frames frames" ]] ||
        fail "round $round: brought back, it did not play on to its end: $last"
done
# Sent to the background and brought back at once once it runs, one signal
# right after the other: taken in that order (the second is not taken inside
# the first), it plays on.
rm -rf "$work/data"
coproc GAME { exec "$game" --headless --fast --frames "$frames" --data-dir "$work/data" 2>&1; }
game_pid=$GAME_PID
last=""
while IFS= read -r line <&"${GAME[0]}"; do
    last=$line
    if [[ $line == "Bramblewick starting"* ]]; then  # its handlers are in
        kill -USR1 "$game_pid"
        kill -USR2 "$game_pid"
    fi
done
wait "$game_pid"
status=$?
game_pid=""
((status == 0)) && [[ $last == "Bramblewick quit after $frames frames" ]] ||
    fail "sent to the background and back at once, it did not play on to its end (status $status): $last"

start TERM
((status == 0)) || fail "told to quit at start, it ended with status $status"
[[ $last =~ ^"Bramblewick quit after "([0-9]+)" frames"$ ]] && ((BASH_REMATCH[1] < frames)) ||
    fail "told to quit at start, it did not quit early: $last"
echo "a signal sent as the game starts sends it to the background or quits it, and ends nothing"
