#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test (unit tests, then GUI tests under Xvfb), then
# builds and runs them all again under AddressSanitizer and UndefinedBehaviorSanitizer (its own build folder).
# Arguments go to both ctest runs. SANITIZE=0 skips the second round.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD=${BUILD_DIR:-build}
ASAN_BUILD=${ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

# The GUI tests need an X display: without DISPLAY, an Xvfb of our own for this run.
. scripts/xvfb.sh
trap stop_xvfb EXIT
start_xvfb

(cd "$BUILD" && ctest --output-on-failure -j"$(nproc)" "$@")

if [ "${SANITIZE:-1}" != "0" ]; then
  cmake -S . -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKR_SANITIZE=ON >/dev/null
  cmake --build "$ASAN_BUILD" -j"$(nproc)"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$ASAN_BUILD" && ctest --output-on-failure -j"$(nproc)" "$@")
fi
