#!/usr/bin/env bash
# make-profile refuses a building level the game has not, before it runs the
# game or writes a thing: the game would set it back and keep the save aside.
set -euo pipefail
tool=$1
assets=$(dirname "$tool")/../assets
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The last level a building's asset holds, however far the content goes.
last() {
    /usr/bin/python3 -c 'import json, sys
print(len(json.load(open(sys.argv[1]))["fields"]["_levelsData"]) - 1)' "$assets/buildings/$1.json"
}
hut=$(last MinionHut) home=$(last Home) shop=$(last Shop)
for args in "--hut $((hut + 1)):--hut $((hut + 1)): the levels of buildings/MinionHut.json go from 0 to $hut" \
    "--home -1:--home -1: the levels of buildings/Home.json go from 0 to $home" \
    "--shop $((shop + 6)):--shop $((shop + 6)): the levels of buildings/Shop.json go from 0 to $shop"; do
    if output=$("$tool" "$dir/profile" ${args%%:*} 2>&1); then
        echo "make-profile took ${args%%:*}" >&2
        exit 1
    fi
    grep -qF -- "${args#*:}" <<<"$output" || { echo "$output" >&2; exit 1; }
    [[ ! -e $dir/profile ]] || { echo "make-profile wrote $dir/profile" >&2; exit 1; }
done
