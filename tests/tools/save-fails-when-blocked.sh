#!/usr/bin/env bash
# The headless game whose save cannot be written (a folder where its
# temporary file goes): each failed write is an error naming the file and
# the reason, and the run exits non-zero with its last save's failure as its
# last line. Freed, the next run removes what a killed write left and saves.
set -uo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
data=$work/data
temporary=$data/main.save.tmp
run() { "$game" --headless --fast --frames 150 --data-dir "$data" 2>&1; }

mkdir -p "$temporary"
out=$(run)
status=$?
((status == 5)) || fail "blocked, the game ended with status $status: $out"
grep -qF "[error] Unable to remove \"$temporary\": Is a directory" <<<"$out" ||
    fail "the folder in the save's way was not named at start: $out"
grep -qF "[error] The progress could not be saved: Unable to write \"$temporary\": Is a directory" \
    <<<"$out" || fail "no error names the file that could not be written: $out"
last=$(tail -n 1 <<<"$out")
[[ $last == "[error] Bramblewick quit after 150 frames, and its last save failed: "* ]] ||
    fail "the last line does not say the save failed: $last"
[[ ! -e $data/main.save ]] || fail "a save was written through the block"

# A killed write's leftover, where the folder was: removed, and the run saves.
rmdir "$temporary"
printf '{"id":{"_gu' >"$temporary"
out=$(run) || fail "freed, the game ended with status $?: $out"
[[ ! -e $temporary ]] || fail "the unfinished write was left: $out"
grep -q '^\[error\]' <<<"$out" && fail "freed, the game logged errors: $out"
[[ -s $data/main.save ]] || fail "freed, the game wrote no save"
echo "a save that cannot be written is an error and fails the run; a freed one is written"
