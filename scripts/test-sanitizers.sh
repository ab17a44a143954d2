#!/usr/bin/env bash
# Builds the whole test suite (the benchmarks' smoke tests included) a second
# time with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ (or $KELMORA_SANITIZE_BUILD_DIR) and runs it with ctest. Any
# report ends the test that caused it with a failure. Leak reports are suppressed only for
# the third-party libraries named, with the reason, in tests/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${KELMORA_SANITIZE_BUILD_DIR:-build-sanitize}"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORA_BUILD_BENCH=ON \
  -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
# LeakSanitizer cannot run in a process that strace traces, as the syscall
# benchmark's smoke test does with its own child; that one test runs with
# the other two sanitizers only.
traced='^walker_syscalls_smoke$'
# GIO's trash leaks inside GLib (tests/lsan.supp); its suppression needs whole
# stacks, which only the slow unwinder gives, so the tests that move files to
# the trash run with it (about three times slower).
trashing='^test_result_context_menu'
ctest --output-on-failure -j"$(nproc)" -E "$traced|$trashing"
ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" ctest --output-on-failure -j"$(nproc)" -R "$trashing"
ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" ctest --output-on-failure -R "$traced"
