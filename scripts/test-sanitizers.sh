#!/usr/bin/env bash
# Builds the whole test suite a second time with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ (or
# $KELMORA_SANITIZE_BUILD_DIR) and runs it with ctest. Any report ends the
# test that caused it with a failure. Leak reports are suppressed only for
# the third-party libraries named, with the reason, in tests/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${KELMORA_SANITIZE_BUILD_DIR:-build-sanitize}"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
