#!/usr/bin/env bash
# Configures and builds Kelmora in build/.
#
#   scripts/build.sh        everything: program, tools, tests and benchmarks
#   scripts/build.sh run    only the program; a new build/ is configured
#                           without tests, benchmarks and tools, so neither
#                           GoogleTest nor Qt Test is needed (start.sh); an
#                           existing one is kept as it is
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-all} in
  all)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKELMORA_BUILD_TESTS=ON -DKELMORA_BUILD_BENCH=ON -DKELMORA_BUILD_TOOLS=ON >/dev/null
    cmake --build build -j"$(nproc)"
    ;;
  run)
    options=()
    [ -e build/CMakeCache.txt ] || options=(-DKELMORA_BUILD_TESTS=OFF -DKELMORA_BUILD_BENCH=OFF)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
    cmake --build build -j"$(nproc)" --target kelmora
    ;;
  *)
    echo "usage: $0 [run]" >&2
    exit 2
    ;;
esac
