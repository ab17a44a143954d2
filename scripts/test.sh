#!/usr/bin/env bash
# Installs what is missing for building and testing, builds everything, and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)"
