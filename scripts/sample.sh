#!/usr/bin/env bash
# Builds the library and the zulexp tool, then runs the tool on its built-in
# sample (the near-degenerate orientation grid).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target zulexp
./build/tools/zulexp "$@"
