#!/usr/bin/env bash
# The layer check on small trees of its own: it passes a tree in order and
# names each include that breaks it (a framework file including the game, a
# game folder including one above it, a circle among the engine's folders,
# an include by a path from the file's own folder).
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/engine/{core,objects} "$tree"/framework/backbone "$tree"/game/{low,high}
echo 'set(TESSEL_LAYERS backbone)' >"$tree/framework/CMakeLists.txt"
echo 'set(GAME_LAYERS low high)' >"$tree/game/CMakeLists.txt"
echo '#include "engine/core/Core.h"' >"$tree/engine/objects/Objects.h"
touch "$tree/engine/core/Core.h" "$tree/framework/backbone/Users.h" "$tree/game/low/Low.h"
echo '#include "game/low/Low.h"' >"$tree/game/high/High.h"
"$check" --root "$tree" --quiet

fails() {
    local expected=$1 output
    if output=$("$check" --root "$tree" --quiet 2>&1); then
        echo "the check passed a tree with $2" >&2
        exit 1
    fi
    grep -qF -- "$expected" <<<"$output" || { echo "$output" >&2; exit 1; }
}
echo '#include "game/high/High.h"' >"$tree/framework/backbone/Users.h"
fails "wrong way: framework/backbone -> game/high (framework/backbone/Users.h:1" \
    "the framework including the game"
: >"$tree/framework/backbone/Users.h"
echo '#include "game/high/High.h"' >"$tree/game/low/Low.h"
fails "wrong way: game/low -> game/high (game/low/Low.h:1 includes game/high/High.h)" \
    "a game folder including one above"
fails "circle: game/high -> game/low -> game/high" "a circle of game folders"
: >"$tree/game/low/Low.h"
echo '#include "engine/objects/Objects.h"' >"$tree/engine/core/Core.h"
fails "circle: engine/core -> engine/objects -> engine/core" "a circle of engine folders"
mkdir "$tree/game/middle" && touch "$tree/game/middle/Middle.cpp"
fails "game/middle has sources but is not in the order" "a folder out of the order"
rm -r "$tree/game/middle"
: >"$tree/engine/core/Core.h"
"$check" --root "$tree" --quiet
# A path from the file's own folder is found past the include roots.
echo '#include "../high/High.h"' >"$tree/game/low/Low.cpp"
fails "game/low/Low.cpp:1 includes ../high/High.h from its own folder's place" \
    "a game folder including one above by a relative path"
