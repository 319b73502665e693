#!/usr/bin/env bash
# Serves the web build at http://localhost:${PORT:-8080}/ for a browser on
# this machine (a phone on the same network can use the machine's address).
set -euo pipefail
cd "$(dirname "$0")/../build/web/app/web"
exec python3 -m http.server "${PORT:-8080}" --bind "${BIND:-127.0.0.1}"
