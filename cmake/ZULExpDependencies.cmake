# The library needs nothing but the standard library.  The tests need
# GoogleTest and the GMP and MPFR oracles; the benchmarks need Google
# Benchmark, and with ZULEXP_BENCH_PEERS the peer libraries.  Every one the
# chosen options need is found here, at configure time: a missing one stops
# the configuration with the Debian package that provides it.

set(ZULEXP_MISSING_PACKAGES)

# Records `package` as missing unless every variable after it is true.
function(zulexp_require package)
  foreach(v IN LISTS ARGN)
    if(NOT ${v})
      list(APPEND ZULEXP_MISSING_PACKAGES "${package}")
      set(ZULEXP_MISSING_PACKAGES ${ZULEXP_MISSING_PACKAGES} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

if(ZULEXP_BUILD_TESTS OR ZULEXP_BENCH_PEERS OR ZULEXP_BUILD_FUZZ)
  find_path(ZULEXP_GMP_INCLUDE gmp.h)
  find_path(ZULEXP_GMPXX_INCLUDE gmpxx.h)
  find_library(ZULEXP_GMP_LIB gmp)
  find_library(ZULEXP_GMPXX_LIB gmpxx)
  zulexp_require("GMP and gmpxx (libgmp-dev)"
    ZULEXP_GMP_INCLUDE ZULEXP_GMPXX_INCLUDE ZULEXP_GMP_LIB ZULEXP_GMPXX_LIB)
endif()

if(ZULEXP_BUILD_TESTS)
  find_package(GTest QUIET)
  zulexp_require("GoogleTest (libgtest-dev)" GTest_FOUND)
  find_package(Threads QUIET)
  zulexp_require("POSIX threads" Threads_FOUND)
endif()

if(ZULEXP_BUILD_TESTS OR ZULEXP_BUILD_FUZZ)
  find_path(ZULEXP_MPFR_INCLUDE mpfr.h)
  find_library(ZULEXP_MPFR_LIB mpfr)
  zulexp_require("MPFR (libmpfr-dev)" ZULEXP_MPFR_INCLUDE ZULEXP_MPFR_LIB)
endif()

# The fuzz targets need clang's libFuzzer runtime (libclang-rt-*-dev).
if(ZULEXP_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZULEXP_BUILD_FUZZ needs clang: configure a separate build directory with "
      "-DCMAKE_CXX_COMPILER=clang++")
  endif()
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
  check_cxx_source_compiles(
    "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }"
    ZULEXP_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  zulexp_require("the libFuzzer runtime (libclang-rt-14-dev)" ZULEXP_HAVE_LIBFUZZER)
endif()

if(ZULEXP_BUILD_BENCH)
  find_package(benchmark QUIET)
  zulexp_require("Google Benchmark (libbenchmark-dev)" benchmark_FOUND)
endif()

if(ZULEXP_BENCH_PEERS)
  # The same cache variables as bench/CMakeLists.txt, which then finds them
  # already set.
  set(ZULEXP_BENCH_GMP ${ZULEXP_GMP_LIB} CACHE FILEPATH "GMP for the benchmark peers")
  set(ZULEXP_BENCH_GMPXX ${ZULEXP_GMPXX_LIB} CACHE FILEPATH "gmpxx for the benchmark peers")
  find_path(ZULEXP_BENCH_QD_INCLUDE qd/dd_real.h)
  find_library(ZULEXP_BENCH_QD qd)
  zulexp_require("QD (libqd-dev)" ZULEXP_BENCH_QD_INCLUDE ZULEXP_BENCH_QD)
  find_package(CGAL QUIET)
  zulexp_require("CGAL (libcgal-dev)" CGAL_FOUND)
endif()

if(ZULEXP_MISSING_PACKAGES)
  list(JOIN ZULEXP_MISSING_PACKAGES "\n  " missing)
  message(FATAL_ERROR
    "Missing packages needed by the chosen build options:\n  ${missing}\n"
    "Install them with scripts/install-deps.sh, or configure with "
    "-DZULEXP_BUILD_TESTS=OFF, -DZULEXP_BUILD_BENCH=OFF or -DZULEXP_BENCH_PEERS=OFF "
    "to build without the tests, the benchmarks or the benchmark peers.")
endif()
