#!/usr/bin/env bash
# Installs the packages the build, the tests and the benchmarks need that a
# fresh machine of this kind lacks.  The library itself needs none of them:
# GMP and MPFR are test oracles, QD and CGAL benchmark peers, rsvg-convert
# (librsvg2-bin) renders the tool's pictures in its test, clang builds the
# fuzz targets.
set -euo pipefail
need=()
# clang and its runtime libraries (libFuzzer) serve the fuzz build alone;
# the library and every other build use g++.
for pkg in cmake g++ libgtest-dev libbenchmark-dev libgmp-dev libmpfr-dev libqd-dev libcgal-dev pkg-config librsvg2-bin \
           clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}" > /dev/null
fi
