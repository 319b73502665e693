#!/usr/bin/env bash
# Installs the Debian packages Bramblewick needs to build, run and test.
# Prints nothing and does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfmt-dev nlohmann-json3-dev libglm-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libstb-dev librecast-dev fonts-dejavu-core
  libcurl4-openssl-dev libcpp-httplib-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0
  clang libclang-rt-14-dev ccache
  python3-matplotlib
  libsqlite3-dev libpq-dev postgresql python3-psycopg2
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [[ "$status" == ii* ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
