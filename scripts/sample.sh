#!/usr/bin/env bash
# Builds the library and the zulexp tool, then runs the tool on its built-in
# samples: `zulexp intersect` on the bracket drawing (the table of its
# intersection points, and zulexp-intersect.svg), then `zulexp grid`, the
# near-degenerate orientation grid (zulexp-grid.svg).  Arguments go to
# `zulexp intersect`.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target zulexp
./build/tools/zulexp intersect "$@"
echo
./build/tools/zulexp grid
