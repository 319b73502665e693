#!/usr/bin/env bash
# make-profile refuses a building level the game has not, before it runs the
# game or writes a thing: the game would set it back and keep the save aside.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for args in "--hut 4:--hut 4: the levels of buildings/MinionHut.json go from 0 to 3" \
    "--home -1:--home -1: the levels of buildings/Home.json go from 0 to 4" \
    "--shop 9:--shop 9: the levels of buildings/Shop.json go from 0 to 3"; do
    if output=$("$tool" "$dir/profile" ${args%%:*} 2>&1); then
        echo "make-profile took ${args%%:*}" >&2
        exit 1
    fi
    grep -qF -- "${args#*:}" <<<"$output" || { echo "$output" >&2; exit 1; }
    [[ ! -e $dir/profile ]] || { echo "make-profile wrote $dir/profile" >&2; exit 1; }
done
