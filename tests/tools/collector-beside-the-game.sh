#!/usr/bin/env bash
# The bot plays a new install's tutorial headless against the real
# collector on loopback, in three runs: the collector is stopped while the
# bot harvests for step 2 and started again at step 3; the game is killed
# in step 4; the second run plays steps 4 to 6 with the collector away and
# is killed in step 7 with its events still queued; the third, with the
# collector back, ends the tutorial and quits. Then every event the game
# recorded (the lines its log shows) is in the store exactly once, as
# recorded, nothing else is, and the report's funnel has the player at
# each step the bot went through. About 5 CPU seconds.
set -uo pipefail
game=$1 collector=$2 report=$3
work=$(mktemp -d)
game_pid="" collector_pid=""
trap '[[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null
      [[ -n $collector_pid ]] && kill -KILL "$collector_pid" 2>/dev/null
      [[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    tail -n 20 "$work"/collector-*.log 2>/dev/null
    exit 1
}
export SDL_AUDIODRIVER=dummy
key=scenario-key-0123456789abcdef
echo "$key" >"$work/keys"
export BRAMBLEWICK_ANALYTICS_KEY=$key
store=$work/events.sqlite
port=0
starts=0

# The collector in the background; returns once it listens (its first line).
start_collector() {
    starts=$((starts + 1))
    local log=$work/collector-$starts.log line
    mkfifo "$work/ready"
    "$collector" --port "$port" --sqlite "$store" --keys "$work/keys" >"$work/ready" 2>"$log" &
    collector_pid=$!
    IFS= read -r line <"$work/ready"
    rm -f "$work/ready"
    [[ $line == *"listening on http://127.0.0.1:"* ]] || fail "collector start $starts said: $line"
    port=$(sed -E 's|.*127\.0\.0\.1:([0-9]+)/events.*|\1|' <<<"$line")
}
# SIGTERM: it answers what is in flight, then ends.
stop_collector() {
    kill -TERM "$collector_pid"
    wait "$collector_pid" || fail "collector run $starts ended with status $?"
    collector_pid=""
}

# play RUN MINUTES [WHEN ACTION]...: one run of the bot; at the first line
# that ends with WHEN, ACTION: "stop" or "start" the collector, or "kill"
# the game. Keeps what the game printed in $work/out-RUN.
play() {
    local run=$1 minutes=$2 line status
    shift 2
    local -a whens=() actions=()
    while (($#)); do
        whens+=("$1") actions+=("$2")
        shift 2
    done
    coproc GAME { exec "$game" --headless --fast --autoplay --minutes "$minutes" \
        --data-dir "$work/data" --analytics-url "http://127.0.0.1:$port/events" \
        2>"$work/err-$run"; }
    local out=${GAME[0]} pid=$GAME_PID killed=0 next=0
    game_pid=$pid
    while IFS= read -r line <&"$out"; do
        echo "$line" >>"$work/out-$run"
        if ((next < ${#whens[@]})) && [[ $line == *"${whens[next]}" ]]; then
            # The game holds still while the collector stops or starts.
            kill -STOP "$pid"
            case ${actions[next]} in
            stop) stop_collector ;;
            start) start_collector ;;
            kill) killed=1 ;;
            esac
            kill -"$( ((killed)) && echo KILL || echo CONT)" "$pid"
            next=$((next + 1))
        fi
    done
    wait "$pid" 2>/dev/null
    status=$?
    game_pid=""
    ((next == ${#whens[@]})) || fail "run $run ended before \"${whens[next]}\""
    if ((killed)); then
        ((status == 137)) || fail "run $run was to be killed, but it ended with status $status"
    else
        ((status == 0)) || fail "run $run ended with status $status: $(tail -n 5 "$work/err-$run")"
    fi
}

start_collector
play 1 10 "step 2 lands" stop "step 3 lands" start "step 4 lands" kill
stop_collector
play 2 10 "step 7 lands" kill
start_collector
play 3 4
for run in 1 2; do
    grep -q "Analytics: sending .* failed" "$work/out-$run" "$work/err-$run" ||
        fail "run $run never found the collector away"
done
grep -q "autoplay tutorial frame [0-9]* done" "$work/out-3" || fail "the tutorial did not end in run 3"
# A batch still in flight at the quit goes at the next start.
for run in 4 5 6; do
    /usr/bin/python3 - "$work/data/analytics-queue.jsonl" <<'EOF' && break
import json, sys
waiting, sent = set(), set()
try:
    lines = open(sys.argv[1]).read().splitlines()
except FileNotFoundError:
    lines = []
for line in lines:
    entry = json.loads(line)
    if isinstance(entry.get("sent"), list):
        sent.update(entry["sent"])
    else:
        waiting.add(entry["id"])
sys.exit(0 if waiting <= sent else 1)
EOF
    "$game" --headless --fast --frames 300 --data-dir "$work/data" \
        --analytics-url "http://127.0.0.1:$port/events" >"$work/out-$run" 2>"$work/err-$run" ||
        fail "run $run ended with status $?"
done
stop_collector

/usr/bin/python3 - "$store" "$report" "$work"/out-* <<'EOF' || exit 1
import json, re, sqlite3, subprocess, sys
store, report = sys.argv[1], sys.argv[2]
recorded, steps_ended = {}, set()
lines = [line for path in sys.argv[3:] for line in open(path)]
for line in lines:
    if line.startswith("Analytics event: "):
        event = json.loads(line[len("Analytics event: "):])
        recorded[event["id"]] = event
    match = re.match(r"autoplay tutorial frame \d+ step (\d+) ends", line)
    if match:
        steps_ended.add(int(match.group(1)))

def fail(message):
    print("FAIL: " + message)
    sys.exit(1)

rows = sqlite3.connect(store).execute(
    "SELECT id, name, time, properties FROM events").fetchall()
stored = {}
for id, name, time, properties in rows:
    if id in stored:
        fail(f"event {id} is stored twice")
    stored[id] = {"name": name, "time": time, "properties": json.loads(properties)}
lost = sorted(set(recorded) - set(stored))
extra = sorted(set(stored) - set(recorded))
if lost:
    fail(f"{len(lost)} of {len(recorded)} recorded events are not stored: "
         + ", ".join(recorded[i]["name"] for i in lost))
if extra:
    fail(f"{len(extra)} stored events were never recorded: {extra}")
for id, event in recorded.items():
    kept = stored[id]
    if (kept["name"], kept["time"], kept["properties"]) != (
            event["name"], event["time"], event["properties"]):
        fail(f"event {id} was recorded as {event} but stored as {kept}")
if steps_ended != set(range(1, 8)):
    fail(f"the bot ended the tutorial's steps {sorted(steps_ended)}, not all seven")

picture = store + ".png"
figures = json.loads(subprocess.run([report, "--sqlite", store, "--json", "--png", picture],
                                    check=True, capture_output=True, text=True).stdout)
with open(picture, "rb") as file:
    if file.read(8) != b"\x89PNG\r\n\x1a\n":
        fail(f"the report's picture {picture} is not a PNG")
funnel = [row["players"] for row in figures["funnel"]]
if funnel != [1] * 7 or figures["finished"] != 1:
    fail(f"the report's funnel is {funnel}, finished {figures['finished']}: "
         "the bot went through all seven steps once, as one player")
starts = sum(1 for e in recorded.values() if e["name"] == "session_start")
if figures["sessions_per_player"] != {str(starts): 1}:
    fail(f"sessions per player {figures['sessions_per_player']}, the game started {starts} times")
print(f"{len(recorded)} events recorded in {starts} runs, each stored once; "
      f"funnel {funnel}, finished {figures['finished']}")
EOF
grep -h "^analytics-collector: [45][0-9][0-9]" "$work"/collector-*.log && fail "the collector refused a batch"
echo "collector beside the game: ok ($starts collector starts)"
