#!/usr/bin/env bash
# Builds the search library and the tests of the walker, its helper
# threads, the sort, the information pane's details, the file-system questions' helpers and the
# event tone's helper a second time with ThreadSanitizer in build-tsan/ (or
# $KELMORA_TSAN_BUILD_DIR) and runs them; any report of a data race fails the
# test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${KELMORA_TSAN_BUILD_DIR:-build-tsan}"
sanitizer="-fsanitize=thread"
tests=(test_walker test_walker_prefetch test_reliability_tree test_result_sort test_file_details test_event_tone
  test_file_system_questions)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitizer -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizer" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${tests[@]}"

# Some tests walk in a forked child (to drop privileges or to survive a
# hang); helper threads of an earlier walk may still be ending when they
# fork, and the child's walk starts threads of its own.
# Reports inside glibc that it orders with locks of its own are suppressed
# (tests/tsan.supp, each with its reason).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/tests/tsan.supp"
# The chain of 100 000 directories outlasts its alarm under the sanitizer;
# it shares nothing between threads that the other tests do not.
export GTEST_FILTER='-*ChainOf100000*'
cd "$build"
# The tone once more against a sound server whose name never resolves (a
# run of test_event_tone in a private mount namespace; skipped without root).
ctest --output-on-failure -R "^($(IFS='|'; echo "${tests[*]}")|test_event_tone_silent_name_server)\$"
