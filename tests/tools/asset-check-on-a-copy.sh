# Sourced by the asset checker's tests that spoil a copy of the game's
# assets: `copy` is that copy (gone at exit), and `refused WHAT` runs the
# checker on it, fails the test when the checker passes, and leaves what it
# printed in `output` for the test's greps.
# shellcheck shell=bash
checker=$1
assets=$2
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$assets"/. "$copy"

refused() {
    if output=$("$checker" "$copy" 2>&1); then
        echo "asset-check passed on $1"
        exit 1
    fi
    echo "$output"
}
