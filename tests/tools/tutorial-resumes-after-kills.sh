#!/usr/bin/env bash
# tutorial-resumes-after-kills.sh GAME [MINUTES]
#
# The bot plays a new game's tutorial once, headless and fast; its trace
# gives the frame of each step's moments (its start, its camera flights, a
# popup open, the moment its goal is reached, its end). The game is a
# function of its start, so a second game from the same (empty) data folder
# held after that many frames stands at the same moment; its trace up to
# there must be the recorded one. For each of the seven steps, games are
# held so right after its action, in its camera flights and with a popup
# open, and left two ways: killed with SIGKILL as they stand (the folder is
# taken while the game holds still, which is what a SIGKILL leaves), and
# sent to the background (the game pauses and saves, as a phone makes it)
# and then killed. The bot plays on from each folder: it must finish the
# tutorial within MINUTES game minutes (6 unless given), reporting every
# step once, and a step saved after its goal must not ask for it again.
# A folder the same as one already played on (the same save and the same
# reports) is not played again: the game would play it the same way.
set -uo pipefail
game=$1
bound=${2:-6}
work=$(mktemp -d)
game_pid=""
trap '[[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    [[ -f $work/err ]] && { echo "--- the game's errors:"; grep -v '^\[message\]' "$work/err"; }
    exit 1
}
mkdir "$work/start"  # a new player's data folder, empty

# start DIR ARGS...: the bot's game on DIR in the background, its lines on
# the file descriptor `out`.
start() {
    local dir=$1
    shift
    coproc GAME { exec "$game" --headless --fast --autoplay --data-dir "$dir" "$@" 2>"$work/err"; }
    exec {out}<&"${GAME[0]}"
    game_pid=$GAME_PID
}
# finish STATUS...: waits for the game, whose status must be one of those given.
finish() {
    local pid=$game_pid status
    exec {out}<&-
    wait "$pid" 2>/dev/null
    status=$?
    game_pid=""
    [[ " $* " == *" $status "* ]] || fail "the game ended with status $status, not $*"
    ! grep -q '^\[\(error\|exception\)\]' "$work/err" || fail "the game logged errors"
}

# The recorded run: its trace lines, up to the tutorial's end.
start "$work/record" --minutes "$bound"
while IFS= read -r line <&"$out"; do
    [[ $line == "autoplay tutorial "* ]] && echo "$line" >>"$work/trace"
    [[ $line == "autoplay tutorial "*" done" ]] && kill -TERM "$game_pid"
done
finish 0
grep -q " done$" "$work/trace" || fail "the bot did not finish a new game's tutorial in $bound minutes"

# The moments of step S: its goal reached (its end when both come in one
# frame), the middle of each camera flight, the last popup open before the
# goal (the frame after it opened).
moments() {
    awk -v s="$1" '
        $6 != s { next }
        { f = $4; what = $7 }
        what == "flies" { flies = f }
        what == "lands" && flies { print int((flies + f) / 2); flies = 0 }
        what == "popup" && $8 != "none" && !goal { popup = f }
        what == "popup" && $8 == "none" && popup && !goal { if (f > popup + 1) open = popup + 1; popup = 0 }
        what == "goal" { goal = f }
        what == "ends" {
            if (flies) print int((flies + f) / 2)
            if (popup && (!goal || goal > popup + 1)) open = popup + 1
            if (open) print open
            if (!goal) goal = f
            print goal
        }' "$work/trace" | sort -n | uniq
}

# The trace a held game printed must be the recorded one up to its frame.
same_start() {
    local frame=$1
    diff <(awk -v f="$frame" '$4 <= f' "$work/trace") "$work/held" >/dev/null ||
        fail "the game held after $frame frames did not play as the recorded one"
}

# stop FRAME: a game from the start held after FRAME frames; the folder as
# it holds still goes to killed-FRAME, then the game is sent to the
# background, killed once it has paused, and its folder is paused-FRAME.
stop() {
    local frame=$1 dir=$work/paused-$1 line
    cp -r "$work/start" "$dir"
    : >"$work/held"
    start "$dir" --hold-at "$frame"
    while IFS= read -r line <&"$out"; do
        [[ $line == "autoplay tutorial "* ]] && echo "$line" >>"$work/held"
        if [[ $line == "Bramblewick held after $frame frames" ]]; then
            same_start "$frame"
            cp -r "$dir" "$work/killed-$frame"
            kill -USR1 "$game_pid"
        fi
        [[ $line == "autoplay paused "* ]] && break
    done
    kill -KILL "$game_pid"
    finish 137
}

# What the game plays on from in a folder: the save, the settings and what
# the reports say of the tutorial (their ids and times aside).
folder_key() {
    {
        cat "$1/main.save" "$1/preferences.json" 2>/dev/null
        grep -o '"name":"tutorial[a-z_]*","properties":{[^}]*}' "$1/analytics.jsonl"
    } | sha256sum | cut -d' ' -f1
}

# resume DIR: the bot plays on from the folder until the tutorial is done;
# `resumed_at` is the step it began in (8: it was done), `asked` the steps
# whose goal it reached. Nothing when the folder was played on before.
resume() {
    local dir=$1 line done="" first="" key at what
    key=$(folder_key "$dir")
    if grep -qx "$key" "$work/played" 2>/dev/null; then
        resumed_at="" asked=""
        return
    fi
    echo "$key" >>"$work/played"
    asked=" "
    start "$dir" --minutes "$bound"
    while IFS= read -r line <&"$out"; do
        [[ $line == "autoplay tutorial "* ]] || continue
        read -r _ _ _ _ _ at what _ <<<"$line"
        [[ -z $first && $what == begins* ]] && first=$at
        [[ $what == goal ]] && asked+="$at "
        if [[ $line == *" done" ]]; then
            done=yes
            kill -TERM "$game_pid"
        fi
    done
    finish 0
    [[ -n $done ]] || fail "from $(basename "$dir"), the tutorial was not done in $bound game minutes"
    resumed_at=${first:-8}
    local events=$dir/analytics.jsonl n
    for n in 1 2 3 4 5 6 7; do
        (($(grep -c "\"tutorial_step_completed\",\"properties\":{\"step\":$n}" "$events") == 1)) ||
            fail "from $(basename "$dir"), step $n was not reported once"
    done
    (($(grep -c '"tutorial_completed"' "$events") == 1)) ||
        fail "from $(basename "$dir"), the tutorial's end was not reported once"
}

stops=0 played=0
for step in 1 2 3 4 5 6 7; do
    frames=$(moments "$step")
    [[ -n $frames ]] || fail "the recorded trace shows no moment of step $step"
    goal=$(awk -v s="$step" '$6 == s && ($7 == "goal" || $7 == "ends") { print $4; exit }' "$work/trace")
    for frame in $frames; do
        stop "$frame"
        for how in killed paused; do
            resume "$work/$how-$frame"
            stops=$((stops + 1))
            if [[ -z $resumed_at ]]; then
                echo "step $step, $how after $frame frames: as a folder played on before"
                continue
            fi
            played=$((played + 1))
            # Nothing of a step is lost but the step itself: it resumes there or after.
            ((resumed_at >= step)) ||
                fail "stopped in step $step after $frame frames ($how), the game resumed at step $resumed_at"
            if [[ $how == paused ]] && ((frame >= goal)) && [[ $asked == *" $step "* ]]; then
                fail "saved after step $step reached its goal (frame $frame), the resumed game asked for it again"
            fi
            echo "step $step, $how after $frame frames: resumed at step $resumed_at, tutorial done"
        done
        rm -rf "$work/killed-$frame" "$work/paused-$frame"
    done
done
echo "the tutorial was finished after all $stops stops in its seven steps ($played folders played on)"
