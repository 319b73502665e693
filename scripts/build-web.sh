#!/usr/bin/env bash
# Builds the game for the browser into build/web/app/web (index.html,
# bramblewick.js, .wasm, .data) with Debian's emscripten.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-4}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
echo "The web build is in build/web/app/web: serve it with scripts/serve-web.sh"
