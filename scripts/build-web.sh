#!/usr/bin/env bash
# Builds the game for the browser into build/web/app/web (index.html,
# bramblewick.js, .wasm, .data) with Debian's emscripten, installing what
# is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-web-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web
echo "The web build is in build/web/app/web: serve it with scripts/serve-web.sh"
