#!/usr/bin/env bash
# asset-check on a copy of the game's assets with one file broken: it must
# fail and name that file.
set -euo pipefail
checker=$1
assets=$2
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$assets"/. "$copy"
broken=$(cd "$copy" && find . -name '*.json' | sort | head -n 1)
printf '{ "type": "Template", "guid": ' > "$copy/$broken"
if output=$("$checker" "$copy" 2>&1); then
    echo "asset-check passed on a broken copy"
    exit 1
fi
echo "$output"
grep -q "${broken#./}" <<<"$output"
