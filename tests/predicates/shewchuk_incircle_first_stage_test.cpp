// The incircle first stage tries a cheaper test before the published one
// and returns the same double whenever it passes, so it must never pass
// where the published test fails.  Checked here on the two tests' own
// formulas, evaluated as the stage evaluates them, over point sets at every
// scale (coordinates from 2^-520 to 2^520, where the largest squared lift
// crosses the guards at 2^-900 and 2^1020), near-cocircular ones moved by a
// few ulps, and repeated points; and the predicate's sign against the
// exact one where nothing underflows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "predicates/ZULExpShewchuk.h"
#include "predicates/ZULExpShewchukInternal.h"

namespace {

using S = ZULExpShewchuk;
using zulexp_shewchuk::kIccErrBoundA;
// The stage's constant for the cheaper test: 6 kIccErrBoundA (1 + 2^-40).
constexpr double kIccCheap = 6.0 * kIccErrBoundA * (1.0 + 0x1p-40);

struct Stage {
  double det, permanent, lsq;
};

// The stage's values in scalar form: each operation is the IEEE operation
// the packed stage performs on that lane.
Stage Evaluate(const double* pa, const double* pb, const double* pc, const double* pd) {
  const double adx = pa[0] - pd[0], ady = pa[1] - pd[1];
  const double bdx = pb[0] - pd[0], bdy = pb[1] - pd[1];
  const double cdx = pc[0] - pd[0], cdy = pc[1] - pd[1];
  const double alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
  const double bdxcdy = bdx * cdy, cdxady = cdx * ady, cdxbdy = cdx * bdy, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double det = (alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy)) + clift * (adxbdy - bdxady);
  const double permanent = ((std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                            (std::fabs(cdxady) + std::fabs(adxcdy)) * blift) +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  double l = alift > blift ? alift : blift;
  l = l > clift ? l : clift;
  return {det, permanent, l * l};
}

TEST(IncircleFirstStage, CheapTestImpliesThePublishedOne) {
  std::mt19937_64 g(4242);
  std::uniform_real_distribution<double> u(-1.0, 1.0), angle(0.0, 6.283185307179586);
  long cheap_passed = 0, cheap_failed = 0;
  for (int n = 0; n < 1000000; ++n) {
    const int e = static_cast<int>(g() % 1041) - 520;
    double p[8];
    if (n % 4 == 0) {
      // Four points on a circle, rounded, some moved by an ulp.
      const double r = std::ldexp(1.0 + 0.5 * u(g), e), cx = std::ldexp(u(g), e), cy = std::ldexp(u(g), e);
      for (int i = 0; i < 4; ++i) {
        const double t = angle(g);
        p[2 * i] = cx + r * std::cos(t);
        p[2 * i + 1] = cy + r * std::sin(t);
      }
      double& moved = p[g() % 8];
      moved = std::nextafter(moved, g() % 2 ? INFINITY : -INFINITY);
    } else {
      for (double& x : p) x = std::ldexp(u(g), e - static_cast<int>(g() % 8));
      if (n % 4 == 1) {
        p[6] = p[0];  // a repeated point
        p[7] = p[1];
      }
    }
    const Stage s = Evaluate(p, p + 2, p + 4, p + 6);
    const bool cheap = s.lsq >= 0x1p-900 && s.lsq <= 0x1p1020 && std::fabs(s.det) > s.lsq * kIccCheap;
    (cheap ? cheap_passed : cheap_failed)++;
    if (cheap) {
      ASSERT_GT(std::fabs(s.det), kIccErrBoundA * s.permanent) << n;
      ASSERT_EQ(S::incircle(p, p + 2, p + 4, p + 6), s.det) << n;
    }
    // The predicates are exact while nothing underflows or overflows: at
    // scales from 2^-200 to 2^200 the lifts' products stay normal.
    if (e < -200 || e > 200) continue;
    const double exact = S::incircleexact(p, p + 2, p + 4, p + 6);
    const double adaptive = S::incircle(p, p + 2, p + 4, p + 6);
    ASSERT_EQ((adaptive > 0) - (adaptive < 0), (exact > 0) - (exact < 0)) << n;
  }
  EXPECT_GT(cheap_passed, 150000);
  EXPECT_GT(cheap_failed, 100000);
}

}  // namespace
