// The predicates' first stages are compiled into the caller.  This program
// compiles every differential test of shewchuk_predicates_test.cpp into a
// translation unit where the compiler may fuse a*b + c into fused
// multiply-adds (FMA instructions on, contraction on) without the predicate
// header seeing __FP_FAST_FMA, so the first stages run with the products
// fused: the signs must still be exact.  (With __FP_FAST_FMA, as under -mfma,
// the header keeps the products unfused and the results are the library's.)
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#pragma GCC push_options
#pragma GCC target("fma")
#pragma GCC optimize("fp-contract=fast")

namespace {

// 1 + 2^-30 times 1 - 2^-30 is 1 - 2^-60: fused, minus 1 gives -2^-60;
// rounded first, 0.  Tells whether this translation unit really fuses.
[[gnu::noinline]] double FusedProbe(double a, double b, double c) { return a * b + c; }

bool CpuHasFma() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma");
}

class ContractedFirstStages : public testing::Environment {
 public:
  void SetUp() override {
    if (!CpuHasFma()) GTEST_SKIP() << "no FMA instructions on this processor";
    volatile double a = 1 + 0x1p-30, b = 1 - 0x1p-30, c = -1;
    ASSERT_EQ(FusedProbe(a, b, c), -0x1p-60) << "the compiler did not fuse: the test would prove nothing";
    std::printf("[ contracted ] first stages compiled with fused multiply-adds\n");
  }
};
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new ContractedFirstStages);

}  // namespace

#include "shewchuk_predicates_test.cpp"

#pragma GCC pop_options
