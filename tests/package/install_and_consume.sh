#!/bin/sh
# Installs the built library into a scratch prefix, then builds and runs a
# throw-away consumer twice: through find_package and through pkg-config.
set -eu
build="$1"; work="$2"; src="$3"
rm -rf "$work"; mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
# Only public headers are installed: no internal header, and every header the
# umbrella includes (the consumers below include the umbrella).
internal=$(find "$work/prefix/include" -name '*Internal.h')
if [ -n "$internal" ]; then
  echo "internal headers installed:"; echo "$internal"; exit 1
fi
cmake -S "$src/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" > "$work/configure.log"
cmake --build "$work/consumer" > "$work/build.log"
"$work/consumer/consumer"
libdir=$(ls -d "$work"/prefix/lib*/pkgconfig | head -1)
PKG_CONFIG_PATH="$libdir" pkg-config --exists ZULMathExactPredicates
# shellcheck disable=SC2046
c++ -std=c++20 "$src/consumer/main.cpp" -o "$work/consumer_pc" \
  $(PKG_CONFIG_PATH="$libdir" pkg-config --cflags --libs ZULMathExactPredicates) \
  -Wl,-rpath,"$(PKG_CONFIG_PATH="$libdir" pkg-config --variable=libdir ZULMathExactPredicates)"
"$work/consumer_pc"
echo "find_package and pkg-config consumers ok"
