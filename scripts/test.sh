#!/usr/bin/env bash
# Builds the library and its tests (Release, the optimised build the tests
# must pass in) and runs every test.  Arguments are passed on to the CMake
# configuration (CI adds -DZULEXP_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j"$(nproc)"
cd build && ctest --output-on-failure -j"$(nproc)"
