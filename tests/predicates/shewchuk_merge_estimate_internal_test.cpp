// The merge that forms its own estimate on the way must write the same
// components as the plain merge and report the same double as a separate
// Estimate pass over them, bit for bit (sign of zero included), in every
// rounding mode and on inputs that cancel, tie in magnitude or contain
// zeros.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "predicates/ZULExpShewchukInternal.h"
#include "support/TestInputs.h"

namespace {

namespace zs = zulexp_shewchuk;
using zulexp_test::kRoundingModes;
using zulexp_test::RoundingModeName;
using zulexp_test::ScopedRoundingMode;

// An expansion of up to n terms (increasing magnitude) from the sum of n
// doubles of wildly different magnitudes, merged in one at a time.
std::vector<double> RandomExpansion(std::mt19937_64& g, int n) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> ex(-80, 80);
  std::vector<double> e{std::ldexp(u(g), ex(g))}, t(n + 2);
  for (int i = 1; i < n; ++i) {
    const double x = std::ldexp(u(g), ex(g));
    const int len = zs::FastExpansionSumZeroelim(static_cast<int>(e.size()), e.data(), 1, &x, t.data());
    e.assign(t.begin(), t.begin() + len);
  }
  return e;
}

TEST(MergeEstimate, MatchesTheMergeAndASeparateEstimate) {
  std::mt19937_64 g(20261223);
  std::uniform_int_distribution<int> len(1, 24), family(0, 4);
  int zeros = 0;
  for (const int mode : kRoundingModes) {
    ScopedRoundingMode rounding(mode);
    for (int trial = 0; trial < 4000; ++trial) {
      std::vector<double> e = RandomExpansion(g, len(g)), f;
      switch (family(g)) {
        case 0:  // unrelated
          f = RandomExpansion(g, len(g));
          break;
        case 1:  // the exact negation: the sum is zero
          for (double x : e) f.push_back(-x);
          break;
        case 2:  // equal magnitudes, some signs flipped: ties and partial cancellation
          for (double x : e) f.push_back(g() & 1 ? x : -x);
          break;
        case 3:  // a negation with its smallest term moved by an ulp
          for (double x : e) f.push_back(-x);
          f[0] = std::nextafter(f[0], g() & 1 ? INFINITY : -INFINITY);
          break;
        default:  // signed zeros, alone or below the negation
          e = {g() & 1 ? 0.0 : -0.0};
          f = {g() & 1 ? 0.0 : -0.0};
          if (g() & 1) {
            const std::vector<double> r = RandomExpansion(g, len(g));
            e.insert(e.end(), r.begin(), r.end());
            for (double x : r) f.push_back(-x);
          }
          break;
      }
      const int elen = static_cast<int>(e.size()), flen = static_cast<int>(f.size());
      std::vector<double> plain(elen + flen + 1), fused(elen + flen + 1);
      const int plain_len = zs::FastExpansionSumZeroelim(elen, e.data(), flen, f.data(), plain.data());
      double estimate = 1.0;
      const int fused_len =
          zs::FastExpansionSumZeroelimEstimate(elen, e.data(), flen, f.data(), fused.data(), estimate);
      ASSERT_EQ(fused_len, plain_len) << RoundingModeName(mode) << " trial " << trial;
      for (int i = 0; i < plain_len; ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fused[i]), std::bit_cast<std::uint64_t>(plain[i]));
      const double separate = zs::Estimate(plain_len, plain.data());
      ASSERT_EQ(std::bit_cast<std::uint64_t>(estimate), std::bit_cast<std::uint64_t>(separate))
          << RoundingModeName(mode) << " trial " << trial << ": " << estimate << " vs " << separate;
      zeros += separate == 0.0;
    }
  }
  // The cancelling families must have exercised the zero results.
  EXPECT_GT(zeros, 1000);
}

}  // namespace
