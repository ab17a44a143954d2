#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kelmora in a working directory
# of its own outside the checkout (default ~/.local/share/kelmora-dev), which
# gets a copy of data/kelmora.ini with the home directory as start directory
# on first use. An existing settings file there is never overwritten.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
workdir=${KELMORA_WORKDIR:-${XDG_DATA_HOME:-$HOME/.local/share}/kelmora-dev}
mkdir -p "$workdir"
if [ ! -e "$workdir/kelmora.ini" ]; then
  # Keep the file's CR LF line ends; the home directory goes in as it is.
  awk '/^AktDir=/ { printf "AktDir=%s\r\n", ENVIRON["HOME"]; next } { print }' \
    data/kelmora.ini >"$workdir/kelmora.ini"
fi
binary=$PWD/build/app/kelmora
cd "$workdir"
exec "$binary"
