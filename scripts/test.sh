#!/usr/bin/env bash
# Sets up the machine, checks the sources' layout against .clang-format, builds everything with warnings as
# errors and runs every test (unit tests, then GUI tests under Xvfb), then builds and runs them all again in
# two more rounds, each in its own build folder: under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), then under ThreadSanitizer (build-tsan/).
# Arguments go to every ctest run. SANITIZE=0 skips both sanitizer rounds; ASAN=0 or TSAN=0 skips one.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# The layout first: a file that .clang-format would change fails the run before anything is built.
./scripts/check_format.sh
BUILD=${BUILD_DIR:-build}
ASAN_BUILD=${ASAN_BUILD_DIR:-build-asan}
TSAN_BUILD=${TSAN_BUILD_DIR:-build-tsan}
# Warnings are errors in this build (every file it compiles is the project's own).
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKR_WERROR=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

# The GUI tests need an X display: without DISPLAY, an Xvfb of our own for this run.
. scripts/xvfb.sh
trap stop_xvfb EXIT
start_xvfb

(cd "$BUILD" && ctest --output-on-failure -j"$(nproc)" "$@")

if [ "${SANITIZE:-1}" != "0" ] && [ "${ASAN:-1}" != "0" ]; then
  cmake -S . -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKR_SANITIZE=ON >/dev/null
  cmake --build "$ASAN_BUILD" -j"$(nproc)"
  (
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    cd "$ASAN_BUILD" && ctest --output-on-failure -j"$(nproc)" "$@"
  )
fi

if [ "${SANITIZE:-1}" != "0" ] && [ "${TSAN:-1}" != "0" ]; then
  start=$SECONDS
  cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKR_TSAN=ON >/dev/null
  cmake --build "$TSAN_BUILD" -j"$(nproc)"
  (
    # Every report fails its test (exit code 66); the suppressions cover only the test server's library.
    export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
    # The tests run without address randomisation where setarch can turn it off: ThreadSanitizer's
    # run-time of GCC 12 stops with "unexpected memory mapping" on kernels that randomise mmap more widely
    # than it expects.
    no_aslr=()
    setarch "$(uname -m)" -R true 2>/dev/null && no_aslr=(setarch "$(uname -m)" -R)
    cd "$TSAN_BUILD" && "${no_aslr[@]}" ctest --output-on-failure -j"$(nproc)" "$@"
  )
  echo "ThreadSanitizer round: $((SECONDS - start)) s (build and tests)"
fi
