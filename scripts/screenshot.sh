#!/usr/bin/env bash
# Builds Kelmora and saves, drawn offscreen, docs/screenshots/main-window.png
# (the main window after a search of this repository for the window sources)
# and help-window.png and about-window.png (both as the menu opens them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kelmora_screenshot kelmora_screenshot_help_about -j"$(nproc)"
QT_QPA_PLATFORM=offscreen build/tools/kelmora_screenshot \
  data/kelmora.ini "$PWD" 'u_*.cpp' docs/screenshots/main-window.png
QT_QPA_PLATFORM=offscreen build/tools/kelmora_screenshot_help_about \
  data/kelmora.ini docs/screenshots/help-window.png docs/screenshots/about-window.png
