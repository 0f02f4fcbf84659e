// The round-to-nearest forms of the renormalizing kernels against their
// general forms, bit for bit: TwoSumNearest against Two-Sum, the one-sum
// settling scan against the Two-Sum scan, and the whole sum
// (MergeRenormalizeNearest) against MergeRenormalizeGeneral, on operands
// that are renormalized, overlapping, cancelling, unsorted, with zeros of
// both signs, subnormal, next to overflow, infinite or NaN.  Where the
// round-to-nearest path declines (-1) the general one runs; the test
// checks that it declines on the inputs that need it (cancellation out of
// order, non-finite results) and that it runs on the rest.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "predicates/ZULExpFPExpansionKernelsInternal.h"

namespace {

using namespace zulexp_detail;

std::uint64_t Bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Equal bits, any NaN equal to any NaN (which NaN comes out of two NaN
// operands depends on the operand order).
bool Same(double a, double b) { return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b); }

class Gen {
 public:
  explicit Gen(std::uint64_t seed) : g_(seed) {}
  int Int(int n) { return static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }
  // A signed double with a random 53-bit (or, one time in four, 6-bit)
  // significand and exponent in [lo, hi]; one time in sixteen a zero of
  // either sign.
  double Next(int lo, int hi) {
    if (Int(16) == 0) return Int(2) ? 0.0 : -0.0;
    const bool short_mantissa = Int(4) == 0;
    const std::uint64_t bits = short_mantissa ? (g_() >> 58) | 0x40 : (g_() >> 11) | (std::uint64_t{1} << 52);
    const double m = std::ldexp(static_cast<double>(bits), short_mantissa ? -7 : -53);
    return (g_() & 1 ? -1.0 : 1.0) * std::ldexp(m, lo + Int(hi - lo + 1));
  }
  // n components of one of several kinds, most significant first.
  std::vector<double> Operand(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    const int kind = Int(6);
    int top = Int(121) - 60;
    if (kind == 3) top = -1000 - Int(60);  // subnormal range
    if (kind == 4) top = 1000 + Int(24);   // next to overflow
    int ex = top;
    for (double& c : x) {
      if (kind == 1) {
        c = Next(top - 3, top);  // overlapping
      } else if (kind == 2) {
        c = Next(-60, 60);  // unsorted
      } else {
        c = Next(ex, ex);  // nonoverlapping, as renormalized results are
        ex -= 40 + Int(31);
        if (ex < -1074) ex = -1074;
      }
    }
    if (kind == 5 && Int(2))
      x[static_cast<std::size_t>(Int(n))] = Int(3) == 0 ? NAN : (Int(2) ? INFINITY : -INFINITY);
    return x;
  }

 private:
  std::mt19937_64 g_;
};

TEST(ZULExpFPExpansionNearest, TwoSumNearestIsTwoSum) {
  Gen g(1);
  const double specials[] = {0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1p-1022, 1.0, -1.0, 0x1.fffffffffffffp1022};
  for (int trial = 0; trial < 200000; ++trial) {
    double a = g.Next(-1074, 1020), b = g.Next(-1074, 1020);
    if (trial % 8 == 0) b = specials[g.Int(8)];
    if (trial % 8 == 1) a = specials[g.Int(8)];
    if (trial % 8 == 2) b = -a;
    if (trial % 8 == 3) b = std::ldexp(a, -g.Int(60));
    double s0, e0, s1, e1;
    TwoSum(a, b, s0, e0);
    if (!std::isfinite(s0)) continue;  // overflow: outside the forms' contract
    TwoSumNearest(a, b, s1, e1);
    ASSERT_TRUE(Bits(s0) == Bits(s1) && Bits(e0) == Bits(e1)) << std::hexfloat << a << " + " << b;
  }
}

TEST(ZULExpFPExpansionNearest, SettlingScanTestsAsTwoSumScan) {
  Gen g(2);
  for (int trial = 0; trial < 50000; ++trial) {
    const int n = 2 + g.Int(12);
    std::vector<double> x = g.Operand(n);
    bool finite = true;
    for (double c : x) finite &= std::isfinite(c);
    if (!finite) continue;
    // Pairs that give themselves back are the interesting ones: make some.
    for (int j = 0; j + 1 < n; ++j)
      if (g.Int(2)) {
        double s, e;
        TwoSum(x[static_cast<std::size_t>(j + 1)], x[static_cast<std::size_t>(j)], s, e);
        if (std::isfinite(s)) x[static_cast<std::size_t>(j)] = s, x[static_cast<std::size_t>(j + 1)] = e;
      }
    for (int from = 0; from < n; ++from)
      ASSERT_EQ(FirstMovingPair<false>(x.data(), from, n), FirstMovingPair<true>(x.data(), from, n));
  }
}

TEST(ZULExpFPExpansionNearest, SumsHaveTheGeneralBitsOrDecline) {
  Gen g(3);
  int ran = 0, declined = 0, declined_finite = 0;
  for (int trial = 0; trial < 40000; ++trial) {
    const int ne = 1 + g.Int(16);
    const int nf = std::max(1, 8 - ne) + g.Int(16);
    const std::vector<double> e = g.Operand(ne);
    std::vector<double> f = g.Operand(nf);
    if (g.Int(4) == 0)  // cancellation: f = -e with one component moved
      for (int i = 0; i < nf; ++i)
        f[static_cast<std::size_t>(i)] =
            i < ne ? -e[static_cast<std::size_t>(i)] : std::ldexp(f[static_cast<std::size_t>(i)], -60);
    std::vector<double> general(static_cast<std::size_t>(ne + nf)), nearest(general.size());
    int cg = -7, cn = -7;
    const int kg = MergeRenormalizeGeneral(e.data(), ne, f.data(), nf, general.data(), cg);
    const int kn = MergeRenormalizeNearest(e.data(), ne, f.data(), nf, nearest.data(), cn);
    if (kn < 0) {
      ++declined;
      declined_finite += AllFinite(general.data(), kg);
      continue;
    }
    ++ran;
    ASSERT_EQ(kg, kn) << "trial " << trial;
    ASSERT_EQ(cg, cn) << "trial " << trial;
    for (int i = 0; i < kg; ++i)
      ASSERT_TRUE(Same(general[i], nearest[i])) << "trial " << trial << " component " << i;
  }
  // Both paths are exercised: declined sums with finite results are the
  // compactions that met their operands out of order.
  EXPECT_GT(ran, 10000);
  EXPECT_GT(declined - declined_finite, 100);
  EXPECT_GT(declined_finite, 100);
}

TEST(ZULExpFPExpansionNearest, DirectedModesDecline) {
  const double e[] = {1.0, 0x1p-60, 0x1p-120, 0x1p-180}, f[] = {3.0, 0x1p-58, 0x1p-119, -0x1p-200};
  double out[8];
  int certified;
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    const int saved = std::fegetround();
    std::fesetround(mode);
    const int k = MergeRenormalizeNearest(e, 4, f, 4, out, certified);
    std::fesetround(saved);
    EXPECT_EQ(k, -1) << mode;
  }
  EXPECT_GE(MergeRenormalizeNearest(e, 4, f, 4, out, certified), 0);
}

}  // namespace
