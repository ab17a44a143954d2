#!/usr/bin/env bash
# Installs the Debian 12 packages Kelmora needs to build, run and test; only
# what is missing, so a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus fonts-dejavu-core
  strace
  clang libclang-rt-14-dev
  desktop-file-utils appstream lintian dpkg-dev file xvfb xauth xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
