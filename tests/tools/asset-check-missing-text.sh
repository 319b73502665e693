#!/usr/bin/env bash
# asset-check on a copy of the game's assets with a text taken out of the
# French table and a card naming a key no table has: it must fail and name
# the locale, its file and each key.
set -euo pipefail
source "$(dirname "$0")/asset-check-on-a-copy.sh"
python3 - "$copy" <<'PY'
import json, sys
root = sys.argv[1]
path = f"{root}/locales/fr.json"
table = json.load(open(path, encoding="utf-8"))
del table["texts"]["exchange.sell"]
json.dump(table, open(path, "w", encoding="utf-8"), ensure_ascii=False)
card = f"{root}/templates/buildings/ExchangePopup.json"
text = open(card, encoding="utf-8").read()
assert '"key": "exchange.you_get"' in text
open(card, "w", encoding="utf-8").write(text.replace('"key": "exchange.you_get"',
                                                     '"key": "exchange.you_gets"'))
PY
refused "a copy with a text missing"
grep -q 'locales/fr.json.*texts.exchange.sell: missing in locale "fr"' <<<"$output"
grep -q 'templates/buildings/ExchangePopup.json.*"exchange.you_gets" is no text of locales/en.json' <<<"$output"
