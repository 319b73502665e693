#!/usr/bin/env bash
# save-tool on a save the game made, and on broken files: clear messages,
# exit 2 for input it cannot take, never a crash.
set -uo pipefail
game=$1
tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$game" --headless --fast --frames 5 --data-dir "$work/data" >/dev/null || fail "the game did not run"
save="$work/data/main.save"
[[ -f $save ]] || fail "the game wrote no save"

out=$("$tool" show "$save") || fail "show failed on a good save"
grep -q '"componentStates"' <<<"$out" || fail "show did not decode the profile's text"
grep -q '"IsOn"' <<<"$out" || fail "show did not decode the component records"
out=$("$tool" check "$save") || fail "check failed on a good save: $out"
grep -q 'VibrationSettings.json: loaded' <<<"$out" || fail "check did not list the components: $out"

expect() {  # expect CODE TEXT -- command...
    local code=$1 text=$2
    shift 3
    local got
    got=$("$@" 2>&1)
    local rc=$?
    ((rc == code)) || fail "$* exited $rc, not $code: $got"
    grep -q -- "$text" <<<"$got" || fail "$* said \"$got\", not \"$text\""
}
printf 'not json' > "$work/a"
expect 2 "line 1, column 1" -- "$tool" show "$work/a"
head -c 30 "$save" > "$work/b"
expect 2 "the text ends" -- "$tool" check "$work/b"
printf '[1,2]' > "$work/c"
expect 2 "one JSON object" -- "$tool" show "$work/c"
printf '{"id":5}' > "$work/d"
expect 2 "expected an object" -- "$tool" check "$work/d"
printf '{}' > "$work/e"
expect 1 "Ids mismatch" -- "$tool" check "$work/e"
python3 -c "print('['*100000 + ']'*100000)" > "$work/f"
expect 2 "nesting deeper" -- "$tool" show "$work/f"
python3 -c "print('{\"id\":{\"_guid\":\"' + 'x'*5000000 + '\"}}')" > "$work/g"
expect 1 "Ids mismatch" -- "$tool" check "$work/g"
python3 -c "print(' ' * (9 * 1024 * 1024))" > "$work/h"
expect 2 "more than a save may hold" -- "$tool" check "$work/h"
printf '%s' "$(<"$save")" | sed 's/IsOn\\\\\\":[a-z]*/IsOn\\\\\\":7/' > "$work/i"
expect 1 "VibrationSettings.json: loaded in part" -- "$tool" check "$work/i"
expect 2 "Unable to read" -- "$tool" show "$work/missing"
expect 2 "Usage" -- "$tool" frobnicate
echo "save-tool: all cases behave"
