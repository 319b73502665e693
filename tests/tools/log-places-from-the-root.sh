#!/usr/bin/env bash
# A log entry names its file from the project's root also when the compiler
# is handed the file by a path relative to the build folder, as ccache with
# a base folder hands it: the project's own options map that path away.
# Run in the build folder: COMPILER RELATIVE-PATH-OF-PROBE OPTIONS...
set -euo pipefail
compiler=$1 probe=$2
shift 2
expanded=$("$compiler" "$@" -E -P -x c++ "$probe")
grep -qF '"tests/tools/log-place.cpp"' <<<"$expanded" || {
    echo "a log entry in $probe would name: $(grep -o '"[^"]*"' <<<"$expanded")" >&2
    exit 1
}
