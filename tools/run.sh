#!/usr/bin/env bash
# Installs what is missing, builds, and starts Sheetwright.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target sheetwright
exec build/bin/sheetwright "$@"
