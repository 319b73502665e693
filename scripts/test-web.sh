#!/usr/bin/env bash
# Builds the web build, tests its server with odd requests and runs the
# browser test: headless Chromium as a phone, driven by Playwright. Screenshots and figures go to web/test/output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
cd web/test
node --test server.test.mjs browser.test.mjs
