#!/usr/bin/env bash
# Builds Kelmora and saves docs/screenshots/main-window.png: the main window,
# drawn offscreen, after a search of this repository for the window sources.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kelmora_screenshot -j"$(nproc)"
QT_QPA_PLATFORM=offscreen build/tools/kelmora_screenshot \
  data/kelmora.ini "$PWD" 'u_*.cpp' docs/screenshots/main-window.png
