#!/usr/bin/env bash
# Installs what building and running need (only what is missing), builds the
# program, and starts it through the launcher in a working directory of its
# own outside the checkout (default ~/.local/share/kelmora-dev). The launcher
# makes the first settings file there as for the installed program: the sample
# data/kelmora.ini with the home directory as start directory and the
# language taken from the locale; an existing settings file is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
scripts/build.sh run
workdir=${KELMORA_WORKDIR:-${XDG_DATA_HOME:-$HOME/.local/share}/kelmora-dev}
exec packaging/kelmora-launcher --settings-dir "$workdir" --program "$PWD/build/app/kelmora" \
  --sample "$PWD/data/kelmora.ini"
