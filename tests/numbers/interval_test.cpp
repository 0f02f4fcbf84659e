// Interval arithmetic: documented end points, the rounding-mode protocol,
// and every end point against the exact result rounded by MPFR.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <random>

#include "ZULMathExactPredicates.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();

struct Row {
  const char* name;
  ZULExpInterval x;
  char op;
  ZULExpInterval y;
  double lo, hi;
};

// x is taken by value, so the compound operators change a copy and the caller's interval survives
// for the next operator or mode. Any character other than +, - and * divides. Each caller here
// holds a ZULExpRounding in scope around the call.
ZULExpInterval Apply(ZULExpInterval x, char op, const ZULExpInterval& y) {
  switch (op) {
    case '+': return x += y;
    case '-': return x -= y;
    case '*': return x *= y;
    default: return x /= y;
  }
}

TEST(Interval, DocumentedEndPoints) {
  // The expected ends are exact doubles, compared with no tolerance. In "sum of ends" the upper
  // end is 2 + 2^-60, which is not a double, so it must go up to the next one, 2 + 2^-51; the
  // lower end 1 - 5 = -4 is exact and must not move.
  const Row rows[] = {
      {"[1,2]*[3,4]", {1, 2}, '*', {3, 4}, 3, 8},
      {"both straddle", {-1, 2}, '*', {-3, 4}, -6, 8},
      {"negative times positive", {-2, -1}, '*', {3, 4}, -8, -3},
      {"divisor straddles zero", {1, 2}, '/', {-1, 1}, -kInf, kInf},
      {"[1,2]/[4,8]", {1, 2}, '/', {4, 8}, 0.125, 0.5},
      {"1/3", {1, 1}, '/', {3, 3}, 0x1.5555555555555p-2, 0x1.5555555555556p-2},
      {"0.1+0.2", {0.1, 0.1}, '+', {0.2, 0.2}, 0x1.3333333333333p-2, 0x1.3333333333334p-2},
      {"sum of ends", {1, 2}, '+', {-5, 0x1p-60}, -4, 0x1.0000000000001p1},
      {"difference", {1, 2}, '-', {0x1p-60, 3}, -2, 2},
      {"difference rounded down", {1, 1}, '-', {0x1p-60, 0x1p-60}, 0x1.fffffffffffffp-1, 1},
      {"zero end", {0, 1}, '*', {-1, 0}, -1, 0},
  };
  for (int mode : zulexp_test::kRoundingModes) {
    for (const Row& r : rows) {
      zulexp_test::ScopedRoundingMode rm(mode);
      ZULExpRounding guard;
      const ZULExpInterval z = Apply(r.x, r.op, r.y);
      EXPECT_EQ(z.LowerBound(), r.lo) << r.name << " " << zulexp_test::RoundingModeName(mode);
      EXPECT_EQ(z.UpperBound(), r.hi) << r.name << " " << zulexp_test::RoundingModeName(mode);
    }
  }
  // Flags are sticky, so they are cleared first; otherwise a division in the rows above could
  // satisfy the check below.
  std::feclearexcept(FE_ALL_EXCEPT);
  {
    ZULExpRounding guard;
    ZULExpInterval(1, 2) /= ZULExpInterval(-1, 1);
  }
  EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0) << "the whole line is computed as IEEE 1/0";
}

TEST(Interval, DifferenceOfTwoDoublesBracketsTheExactValue) {
  ZULExpRounding guard;
  // 1 - 1e-30 lies strictly between 1 and the double just below it, 1 - 2^-53, so the tightest
  // bracket is exactly that pair.
  const ZULExpInterval d = ZULExpDifference<ZULExpInterval>(1.0, 1e-30);
  EXPECT_EQ(d.LowerBound(), std::nextafter(1.0, 0.0));
  EXPECT_EQ(d.UpperBound(), 1.0);
}

TEST(Interval, ArithmeticSetsDownwardAndQueriesTouchNothing) {
  for (int mode : zulexp_test::kRoundingModes) {
    zulexp_test::ScopedRoundingMode rm(mode);
    ZULExpRounding guard;
    const ZULExpInterval x(-1, 5);
    (void)x.Abs();
    (void)-x;
    (void)x.Sign();
    (void)x.IsZero();
    EXPECT_EQ(std::fegetround(), mode);
    for (char op : {'+', '-', '*', '/'}) {
      ZULExpRounding inner;
      Apply(x, op, ZULExpInterval(2, 3));
      // Read while inner is still alive, so this is the mode the operator itself leaves behind.
      EXPECT_EQ(std::fegetround(), FE_DOWNWARD) << op;
    }
  }
}

TEST(Interval, SignAbsAndDefault) {
  EXPECT_EQ(ZULExpInterval(0.0, 0.0).Sign(), ZULExpZERO);
  EXPECT_EQ(ZULExpInterval(-0.0, 0.0).Sign(), ZULExpZERO);
  EXPECT_EQ(ZULExpInterval(0.0, 1e-300).Sign(), ZULExpSIGNUNKNOWN);
  EXPECT_EQ(ZULExpInterval(1e-300, 1.0).Sign(), ZULExpPOSITIVE);
  EXPECT_EQ(ZULExpInterval(-2, -1e-300).Sign(), ZULExpNEGATIVE);
  struct AbsRow {
    double lo, hi, abs_lo, abs_hi;
  };
  // An interval straddling zero gets lower end 0 and the larger magnitude as upper end, so [-5, 1]
  // gives [0, 5]; a negative one swaps its ends, so [-3, -2] gives [2, 3].
  for (const AbsRow& r : {AbsRow{-1, 5, 0, 5}, AbsRow{-5, 1, 0, 5}, AbsRow{-3, -2, 2, 3}, AbsRow{2, 3, 2, 3}}) {
    const ZULExpInterval a = ZULExpInterval(r.lo, r.hi).Abs();
    EXPECT_EQ(a.LowerBound(), r.abs_lo);
    EXPECT_EQ(a.UpperBound(), r.abs_hi);
  }
  // The default ends are inverted, 666 above -666, so no number lies between them; Sign still
  // answers positive rather than unknown.
  const ZULExpInterval unset;
  EXPECT_EQ(unset.LowerBound(), 666.0);
  EXPECT_EQ(unset.UpperBound(), -666.0);
  EXPECT_EQ(unset.Sign(), ZULExpPOSITIVE);
  EXPECT_EQ(ZULExpCompare(ZULExpInterval(1, 2), ZULExpInterval(3, 4)), ZULExpNEGATIVE);
  // The intervals share the point 2, so equality is possible and the order stays undecided.
  EXPECT_EQ(ZULExpCompare(ZULExpInterval(1, 2), ZULExpInterval(2, 4)), ZULExpSIGNUNKNOWN);
}

// The exact hull of {x op y} rounded outward by MPFR, for the end-point
// combinations the case tables pick.
double Round(const mpq_class& q, mpfr_rnd_t rnd) {
  mpfr_t f;
  mpfr_init2(f, 53);
  mpfr_set_q(f, q.get_mpq_t(), rnd);
  const double d = mpfr_get_d(f, rnd);
  mpfr_clear(f);
  return d;
}

TEST(Interval, EndPointsAreTheExactHullRoundedOutward) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(-2.0, 2.0);
  std::uniform_int_distribution<int> expo(-60, 60);
  long checked = 0;
  for (int k = 0; k < 4000; ++k) {
    double e[4];
    for (double& v : e) v = std::ldexp(mant(rng), expo(rng));
    // Zeros go in before the swaps, so the ends are still put in order afterwards.
    if (k % 5 == 0) e[rng() % 4] = 0.0;
    if (e[0] > e[1]) std::swap(e[0], e[1]);
    if (e[2] > e[3]) std::swap(e[2], e[3]);
    if (k % 4 == 1) e[1] = e[0], e[3] = e[2];  // two points
    if (k % 8 == 3) e[0] = e[1] = -0.0;         // a signed-zero point
    const ZULExpInterval x(e[0], e[1]), y(e[2], e[3]);
    for (char op : {'+', '-', '*', '/'}) {
      // This also skips divisors that merely touch zero, since the exact quotient a / b below
      // would divide by zero.
      if (op == '/' && e[2] <= 0 && e[3] >= 0) continue;  // zero in the divisor: whole line or IEEE
      // Each operation is monotonic in either operand while the other is fixed, so the extremes
      // lie among the four end-point pairs. For [-1, 2] * [-3, 4] these are 3, -4, -6 and 8,
      // giving [-6, 8].
      mpq_class lo, hi;
      bool first = true;
      for (int i = 0; i < 2; ++i) {
        for (int j = 2; j < 4; ++j) {
          const mpq_class a = zulexp_test::Exact(e[i]), b = zulexp_test::Exact(e[j]);
          // GMP's operators return a different expression type each, so every branch is converted
          // to mpq_class to give the conditional one type.
          const mpq_class v = op == '+' ? mpq_class(a + b) : op == '-' ? mpq_class(a - b) : op == '*' ? mpq_class(a * b) : mpq_class(a / b);
          if (first || v < lo) lo = v;
          if (first || v > hi) hi = v;
          first = false;
        }
      }
      for (int mode : zulexp_test::kRoundingModes) {
        zulexp_test::ScopedRoundingMode rm(mode);
        ZULExpRounding guard;
        const ZULExpInterval z = Apply(x, op, y);
        ASSERT_EQ(z.LowerBound(), Round(lo, MPFR_RNDD)) << op << " " << k;
        ASSERT_EQ(z.UpperBound(), Round(hi, MPFR_RNDU)) << op << " " << k;
        ++checked;
      }
    }
  }
  std::printf("interval end points checked against MPFR: %ld\n", checked);
}

}  // namespace
