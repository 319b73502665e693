#!/usr/bin/env bash
# asset-check on a copy of the game's assets with one file broken: it must
# fail and name that file.
set -euo pipefail
source "$(dirname "$0")/asset-check-on-a-copy.sh"
broken=$(cd "$copy" && find . -name '*.json' | sort | head -n 1)
printf '{ "type": "Template", "guid": ' > "$copy/$broken"
refused "a broken copy"
grep -q "${broken#./}" <<<"$output"
