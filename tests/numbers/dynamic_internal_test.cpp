// The dynamic filter: its bookkeeping, its sign rule, and the soundness of
// its error bound against exact evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <fpu_control.h>
#include <xmmintrin.h>
#include <limits>
#include <random>

#include "numbers/ZULExpDynamic.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

TEST(Dynamic, SignRuleAndBookkeeping) {
  EXPECT_EQ(ZULExpDynamic(0.0).Sign(), ZULExpZERO);
  EXPECT_EQ(ZULExpDynamic(-3.5).Sign(), ZULExpNEGATIVE);
  EXPECT_EQ(ZULExpDynamic(0x1p-1000).Sign(), ZULExpPOSITIVE) << "a double is exact";
  const ZULExpDynamic z = ZULExpDifference<ZULExpDynamic>(1.0, 1.0);
  EXPECT_EQ(z.Value(), 0.0);
  EXPECT_EQ(z.Bound(), 0.0);
  EXPECT_EQ(z.Count(), 1u);
  EXPECT_EQ(z.Sign(), ZULExpZERO);
  const ZULExpDynamic unset;
  EXPECT_EQ(unset.Value(), 666.0);
  EXPECT_EQ(unset.Bound(), 666.0);
  EXPECT_EQ(unset.Count(), 666u);

  ZULExpDynamic c5 = ZULExpDifference<ZULExpDynamic>(3.0, 1.0);
  for (int i = 0; i < 4; ++i) c5 += ZULExpDynamic(1.0);
  ZULExpDynamic c2 = ZULExpDifference<ZULExpDynamic>(3.0, 1.0) + ZULExpDynamic(0.0);
  ASSERT_EQ(c5.Count(), 5u);
  ASSERT_EQ(c2.Count(), 2u);
  EXPECT_EQ((c5 + c2).Count(), 6u);
  EXPECT_EQ((c5 - c2).Count(), 6u);
  EXPECT_EQ((c5 * c2).Count(), 8u);
  EXPECT_EQ((c5 * c2).Bound(), c5.Bound() * c2.Bound());
  EXPECT_EQ((c5 - c2).Bound(), c5.Bound() + c2.Bound());
  EXPECT_EQ(ZULExpCompare(c5, c2), ZULExpPOSITIVE);
}

// The threshold doubles with the rounding mode of MXCSR, the unit that does
// the arithmetic, whatever the x87 field says: (1 + 2^-50) - 1 = 2^-50 lies
// between the threshold 1.5 2^-52 (2 + 2^-50) of round to nearest and its
// double.
TEST(Dynamic, ThresholdFollowsTheArithmeticUnitsMode) {
  const struct {
    unsigned short x87;
    unsigned int sse;
    ZULExpSign_t sign;
  } cases[] = {
      {_FPU_RC_NEAREST, _MM_ROUND_NEAREST, ZULExpPOSITIVE},
      {_FPU_RC_NEAREST, _MM_ROUND_UP, ZULExpSIGNUNKNOWN},
      {_FPU_RC_UP, _MM_ROUND_NEAREST, ZULExpPOSITIVE},
      {_FPU_RC_UP, _MM_ROUND_UP, ZULExpSIGNUNKNOWN},
      {_FPU_RC_DOWN, _MM_ROUND_TOWARD_ZERO, ZULExpSIGNUNKNOWN},
  };
  volatile double a = 1.0 + 0x1p-50, b = 1.0;
  for (const auto& c : cases) {
    fpu_control_t saved_cw;
    _FPU_GETCW(saved_cw);
    const unsigned int saved_csr = _mm_getcsr();
    fpu_control_t cw = static_cast<fpu_control_t>((saved_cw & ~_FPU_RC_ZERO) | c.x87);
    _FPU_SETCW(cw);
    _MM_SET_ROUNDING_MODE(c.sse);
    const ZULExpDynamic d = ZULExpDynamic(a) - ZULExpDynamic(b);
    const ZULExpSign_t sign = d.Sign();
    _mm_setcsr(saved_csr);
    _FPU_SETCW(saved_cw);
    EXPECT_EQ(d.Value(), 0x1p-50);
    EXPECT_EQ(sign, c.sign) << "x87 " << c.x87 << " sse " << c.sse;
  }
}

TEST(Dynamic, ValueExactlyAtTheThresholdIsUndecided) {
  // Collinear (0,0),(1,1),(3,3): value 0, bound 6, undecided.
  const ZULExpDynamic ax = ZULExpDifference<ZULExpDynamic>(1, 0), by = ZULExpDifference<ZULExpDynamic>(3, 0);
  const ZULExpDynamic d = ax * by - ax * by;
  EXPECT_EQ(d.Value(), 0.0);
  EXPECT_GT(d.Bound(), 0.0);
  EXPECT_EQ(d.Sign(), ZULExpSIGNUNKNOWN);
  // value 1, bound 2^51, count 2: threshold 4 * 2^-52 * 2^51 * 0.5 = 1.
  const ZULExpDynamic tie =
      ZULExpDifference<ZULExpDynamic>(0x1p50 + 0.5, 0.0) + ZULExpDifference<ZULExpDynamic>(-0x1p50 + 0.5, 0.0);
  ASSERT_EQ(tie.Value(), 1.0);
  ASSERT_EQ(tie.ErrorBound(), 1.0);
  EXPECT_EQ(tie.Sign(), ZULExpSIGNUNKNOWN);
  // Just above the threshold: decided in round to nearest; in a directed
  // mode the threshold doubles (each rounding may cost 2u there).
  // value 1.5, bound 2^51 - 0.5, count 2: threshold 1 - 2^-52.
  const ZULExpDynamic over =
      ZULExpDifference<ZULExpDynamic>(0x1p50 + 0.5, 0.0) + ZULExpDifference<ZULExpDynamic>(-0x1p50 + 1.0, 0.0);
  ASSERT_EQ(over.Value(), 1.5);
  EXPECT_EQ(over.Sign(), ZULExpPOSITIVE);
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    zulexp_test::ScopedRoundingMode rm(mode);
    EXPECT_EQ(over.Sign(), ZULExpSIGNUNKNOWN) << zulexp_test::RoundingModeName(mode);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ((ZULExpDynamic(nan) + ZULExpDynamic(1.0)).Sign(), ZULExpSIGNUNKNOWN);
}

// Random polynomial expressions of coordinate differences: whenever the
// filter decides, it decides right (inputs kept far from underflow and
// overflow), in every rounding mode.  Near-cancelling terms make the
// undecided band matter.
class DynamicInEveryMode : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(RoundingModes, DynamicInEveryMode, testing::ValuesIn(zulexp_test::kRoundingModes));

TEST_P(DynamicInEveryMode, DecidedSignsAreExact) {
  zulexp_test::ScopedRoundingMode rm(GetParam());
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  long decided = 0, total = 0;
  for (int k = 0; k < 20000; ++k) {
    // x*y - z*w + s*(x - z)*(y - w), with z, w within a random 2^-p of x, y.
    const double p = std::ldexp(1.0, -static_cast<int>(rng() % 60));
    const double a = u(rng), b = u(rng), c = u(rng), d = u(rng), s0 = u(rng);
    const double e = a + p * u(rng), f = b + p * u(rng), g = c + p * u(rng), h = d + p * u(rng);
    using D = ZULExpDynamic;
    const D x = ZULExpDifference<D>(a, b), y = ZULExpDifference<D>(c, d);
    const D z = ZULExpDifference<D>(e, f), w = ZULExpDifference<D>(g, h);
    const D expr = x * y - z * w + D(s0) * (x - z) * (y - w);
    const mpq_class X = zulexp_test::Exact(a) - zulexp_test::Exact(b), Y = zulexp_test::Exact(c) - zulexp_test::Exact(d);
    const mpq_class Z = zulexp_test::Exact(e) - zulexp_test::Exact(f), W = zulexp_test::Exact(g) - zulexp_test::Exact(h);
    const mpq_class exact = X * Y - Z * W + zulexp_test::Exact(s0) * (X - Z) * (Y - W);
    const ZULExpSign_t s = expr.Sign();
    ++total;
    if (s != ZULExpSIGNUNKNOWN) {
      ++decided;
      ASSERT_EQ(s, sgn(exact)) << k;
    }
  }
  std::printf("dynamic filter: %ld of %ld random expressions decided, all exact\n", decided, total);
  EXPECT_GT(decided, total / 4);
  EXPECT_LT(decided, total);
}

}  // namespace
