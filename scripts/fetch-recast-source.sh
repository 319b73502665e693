#!/usr/bin/env bash
# Fetches the Recast and Detour source that the browser build compiles:
# Debian's source package at the version cmake/recastnavigation.pin names,
# into build/sources, its upstream tarball checked against the pinned
# SHA-256. When apt knows no source packages, an entry for them is made
# from the machine's own apt sources (the same archive, of type deb-src).
# Prints nothing and does nothing when the source is already there.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=../cmake/recastnavigation.pin
source cmake/recastnavigation.pin

dir=build/sources
dsc=${RECAST_PACKAGE}_${RECAST_VERSION}.dsc
sha_of() { sha256sum "$1" | cut -d' ' -f1; }
if [[ -f $dir/$dsc && -f $dir/$RECAST_TARBALL ]] && [[ $(sha_of "$dir/$RECAST_TARBALL") == "$RECAST_SHA256" ]]; then
  exit 0
fi

sudo=()
((EUID == 0)) || sudo=(sudo)
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

# The machine's entries for its release's archive, as source entries: the
# one-line kind from sources.list, the deb822 kind from *.sources.
one_line_entries() {
  [[ -f /etc/apt/sources.list ]] || return 0
  awk -v suite="$codename" '
    $1 == "deb" {
      n = 2
      if ($2 ~ /^\[/) { while (n <= NF && $n !~ /\]$/) n++; n++ }
      if ($(n + 1) == suite) { $1 = "deb-src"; print }
    }' /etc/apt/sources.list
}
deb822_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f && $f != "$list" ]] || continue
    awk -v suite="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && (" " suites " ") ~ (" " suite " ")) {
          print "Types: deb-src"; print "Suites: " suite; printf "%s", rest; print ""
        }
        types = suites = rest = enabled = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      { key = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value) }
      key == "types:" { types = value; next }
      key == "suites:" { suites = value; next }
      key == "enabled:" { enabled = tolower(value); next }
      { rest = rest $0 "\n" }
      END { flush() }' "$f"
  done
}

list=/etc/apt/sources.list.d/bramblewick-source.sources
if ! apt-cache showsrc --only-source "$RECAST_PACKAGE" 2>/dev/null | grep -qx "Version: $RECAST_VERSION"; then
  if [[ ! -f $list && ! -f ${list%.sources}.list ]]; then
    entries=$(deb822_entries)
    if [[ -n $entries ]]; then
      printf '%s\n' "$entries" | "${sudo[@]}" tee "$list" >/dev/null
    else
      list=${list%.sources}.list
      entries=$(one_line_entries)
      if [[ -z $entries ]]; then
        echo "fetch-recast-source: no apt source of Debian's ${codename:-release} to make a source entry from" >&2
        exit 1
      fi
      printf '%s\n' "$entries" | "${sudo[@]}" tee "$list" >/dev/null
    fi
    echo "Added Debian's source packages to apt: $list"
  elif [[ ! -f $list ]]; then
    list=${list%.sources}.list
  fi
  # Only the source entry's lists: the others are as fresh as they were.
  "${sudo[@]}" apt-get update -qq -o Dir::Etc::sourcelist="$list" -o Dir::Etc::sourceparts=- \
    -o APT::Get::List-Cleanup=0
fi

mkdir -p "$dir"
work=$(mktemp -d "$dir/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
# As root apt would hand the download to its own user, who cannot write here.
as_root=()
((EUID != 0)) || as_root=(-o APT::Sandbox::User=root)
if ! (cd "$work" && apt-get source -qq --download-only "${as_root[@]}" "$RECAST_PACKAGE=$RECAST_VERSION" >/dev/null); then
  echo "fetch-recast-source: apt could not fetch the source of $RECAST_PACKAGE $RECAST_VERSION" >&2
  exit 1
fi
found=$(sha_of "$work/$RECAST_TARBALL")
if [[ $found != "$RECAST_SHA256" ]]; then
  echo "fetch-recast-source: $RECAST_TARBALL has SHA-256 $found, not the $RECAST_SHA256 that cmake/recastnavigation.pin pins; nothing kept" >&2
  exit 1
fi
mv "$work"/* "$dir"/
echo "Fetched the source of $RECAST_PACKAGE $RECAST_VERSION into $dir"
