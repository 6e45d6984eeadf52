#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, runs every test, then runs the engine's
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHEETWRIGHT_WERROR=ON
cmake --build build-test -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-test --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSHEETWRIGHT_WERROR=ON -DSHEETWRIGHT_SANITIZE=ON \
  -DSHEETWRIGHT_GUI=OFF
cmake --build build-asan -j "$jobs" --target spreadsheet_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 build-asan/bin/spreadsheet_tests
