#!/usr/bin/env bash
# Serves the web build at http://localhost:${PORT:-8080}/ for a browser on
# this machine (a phone on the same network can use the machine's address:
# BIND=0.0.0.0). The precompressed copies go to browsers that take them, the
# hashed files are kept by browsers for a year, the page is checked on every
# visit (web/server.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
exec node web/server.mjs build/web/app/web --port "${PORT:-8080}" --bind "${BIND:-127.0.0.1}"
