#!/usr/bin/env bash
# Installs what the browser build and its test need: Debian's emscripten,
# binaryen, chromium and brotli, python3-fonttools (the page's font is cut
# to the interface's letters), dpkg-dev for the source of Recast and Detour
# (fetched by scripts/fetch-recast-source.sh), then the browser test's node
# packages from web/test's lock file. Prints nothing when everything is
# already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten binaryen chromium brotli dpkg-dev nodejs npm fonts-dejavu-core python3 python3-fonttools)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [[ "$status" == ii* ]] || missing+=("$p")
done
# Node may come from another package than Debian's; its npm then comes with it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || kept+=("$p"); done
  missing=("${kept[@]+"${kept[@]}"}")
fi

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scripts/fetch-recast-source.sh

if [[ -f web/test/package-lock.json && ! -d web/test/node_modules/playwright-core ]]; then
  (cd web/test && npm ci --no-audit --no-fund --silent)
fi
