#!/usr/bin/env bash
# asset-check on a copy that still writes the names the UI group and the
# walking agent had before: each is refused where it stands.
set -euo pipefail
source "$(dirname "$0")/asset-check-on-a-copy.sh"
sed -i 's/"UiGroup"/"CanvasGroup"/' "$copy/templates/BonusPopup.json"
sed -i 's/"_navigationAgent"/"_navMeshAgent"/' "$copy/templates/Minion.json"
refused "old names"
grep -q 'templates/BonusPopup.json: .*unknown component type "CanvasGroup"' <<<"$output"
grep -q 'templates/Minion.json: .*_navMeshAgent: unknown field' <<<"$output"
