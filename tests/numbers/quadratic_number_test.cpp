// Quadratic and rational numbers over the three cascade types: the worked
// cases, the flags-only twin shortcut, scaling, the exception strings, the
// rounding-mode contract of the interval instances, and the behaviour of
// numbers outside the contract.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpQuadraticNumber.h"
#include "numbers/ZULExpRationalNumber.h"
#include "numbers/ZULExpRounding.h"

namespace {

using Exact = ZULExpFloatRingExtensionTS;

template <class T>
class QuadraticNumberTest : public ::testing::Test {
 protected:
  using Q = ZULExpQuadraticNumber<T>;
  using R = ZULExpRationalNumber<T>;
  static constexpr bool kExact = std::is_same_v<T, Exact>;

  // Interval arithmetic runs under a guard, as the cascade runs it.
  ZULExpRounding guard_;

  static Q Make(double a, double b, double c, bool minus) { return Q(T(a), T(b), T(c), minus); }
  // The exact type must give `expected`; a filtered type may also say -2.
  static void Expect(int expected, ZULExpSign_t got, int line) {
    if (kExact || got != ZULExpSIGNUNKNOWN) {
      EXPECT_EQ(static_cast<int>(got), expected) << "line " << line;
    }
  }
  // A value of T compared with a double (exactly for the exact type).
  static bool Equals(const T& x, double d) {
    if constexpr (std::is_same_v<T, ZULExpDynamic>) {
      return x.Value() == d;
    } else if constexpr (std::is_same_v<T, ZULExpInterval>) {
      return x.LowerBound() == d && x.UpperBound() == d;
    } else {
      return x.compare(Exact(d)) == 0;
    }
  }
};

using CascadeTypes = ::testing::Types<ZULExpDynamic, ZULExpInterval, Exact>;
TYPED_TEST_SUITE(QuadraticNumberTest, CascadeTypes);

#define EXPECT_SIGN(expected, expr) this->Expect(expected, (expr), __LINE__)

// t^2 - 2t - 3 = 0: minus root -1, plus root 3.
TYPED_TEST(QuadraticNumberTest, RootsOfOneEquation) {
  using T = TypeParam;
  auto lo = this->Make(1, 1, -3, true), hi = this->Make(1, 1, -3, false);
  EXPECT_SIGN(-1, ZULExpCompareNumbers(lo, hi));
  EXPECT_SIGN(+1, ZULExpCompareNumbers(hi, lo));
  EXPECT_SIGN(0, ZULExpCompareNumbers(lo, lo));
  EXPECT_SIGN(0, ZULExpCompareNumbers(hi, hi));
  lo.twin = &hi;
  hi.twin = &lo;
  EXPECT_EQ(ZULExpCompareNumbers(lo, hi), ZULExpNEGATIVE);
  EXPECT_EQ(ZULExpCompareNumbers(hi, lo), ZULExpPOSITIVE);
  // Against doubles: the centre b/a = 1 decides by the flag alone, the
  // polynomial decides elsewhere.
  EXPECT_SIGN(-1, ZULExpCompareNumbers(lo, T(1.0)));
  EXPECT_SIGN(+1, ZULExpCompareNumbers(hi, T(1.0)));
  EXPECT_SIGN(0, ZULExpCompareNumbers(hi, T(3.0)));
  EXPECT_SIGN(-1, ZULExpCompareNumbers(hi, T(4.0)));
  EXPECT_SIGN(+1, ZULExpCompareNumbers(hi, T(2.0)));
  EXPECT_SIGN(0, ZULExpCompareNumbers(lo, T(-1.0)));
  EXPECT_SIGN(-1, SignOf(lo));
  EXPECT_SIGN(+1, SignOf(hi));
  EXPECT_SIGN(0, SignOf(this->Make(1, 1, 0, true)));  // t^2 - 2t = 0: roots 0 and 2
  // The same root of a scaled equation (D and G exactly zero); the filter
  // cannot see an exact zero through products of nonzero numbers and may
  // answer -2, intervals and exact numbers answer 0.
  const ZULExpSign_t scaled = ZULExpCompareNumbers(hi, this->Make(2, 2, -6, false));
  EXPECT_SIGN(0, scaled);
  if (!std::is_same_v<T, ZULExpDynamic>) {
    EXPECT_EQ(scaled, ZULExpZERO);
  }
}

TYPED_TEST(QuadraticNumberTest, TwinDecidesByFlagsAlone) {
  auto q1 = this->Make(1, 1, -3, true);
  const auto other = this->Make(5, 7, 1, false);   // different equation: root 2.6 > -1 anyway
  const auto far = this->Make(1, -100, 1, false);  // plus root near -0.005, yet the twin link wins
  q1.twin = &other;
  EXPECT_EQ(ZULExpCompareNumbers(q1, other), ZULExpNEGATIVE);
  auto q2 = this->Make(1, 1, -3, false);
  q2.twin = &far;
  EXPECT_EQ(ZULExpCompareNumbers(q2, far), ZULExpZERO);  // equal flags give 0
  q2.is_minus_root = false;
  auto far_minus = far;
  far_minus.is_minus_root = true;
  q2.twin = &far_minus;
  EXPECT_EQ(ZULExpCompareNumbers(q2, far_minus), ZULExpPOSITIVE);
  // Only the first operand's link is consulted, and a copy keeps the link.
  const auto copy = q1;
  EXPECT_EQ(copy.twin, &other);
  EXPECT_SIGN(+1, ZULExpCompareNumbers(other, q1));
}

TYPED_TEST(QuadraticNumberTest, MultiplyByScalar) {
  using T = TypeParam;
  const auto lo = this->Make(1, 1, -3, true);
  // -2 * (-1) = 2, the plus root of t^2 + 4t - 12 = 0.
  const auto p = MultiplyByScalar(lo, T(-2.0), ZULExpNEGATIVE);
  EXPECT_TRUE(this->Equals(p.a, 1) && this->Equals(p.b, -2) && this->Equals(p.c, -12));
  EXPECT_FALSE(p.is_minus_root);
  EXPECT_EQ(p.twin, nullptr);
  EXPECT_SIGN(0, ZULExpCompareNumbers(p, T(2.0)));
  const auto s = MultiplyByScalar(lo, T(0.5), ZULExpPOSITIVE);
  EXPECT_TRUE(s.is_minus_root);
  EXPECT_SIGN(0, ZULExpCompareNumbers(s, T(-0.5)));
  // Sign 0: the number 0, as the minus root of t^2 - 2t = 0, whatever the
  // operand; it compares as 0 exactly.
  for (const auto& q : {lo, this->Make(3, -7, 2, false)}) {
    auto z = MultiplyByScalar(q, T(0.0), ZULExpZERO);
    EXPECT_TRUE(this->Equals(z.a, 1) && this->Equals(z.b, 1) && this->Equals(z.c, 0));
    EXPECT_TRUE(z.is_minus_root);
    EXPECT_EQ(z.twin, nullptr);
    EXPECT_EQ(SignOf(z), ZULExpZERO);
    EXPECT_SIGN(0, ZULExpCompareNumbers(z, T(0.0)));
    EXPECT_SIGN(-1, ZULExpCompareNumbers(z, T(1e-300)));
    EXPECT_SIGN(+1, ZULExpCompareNumbers(z, T(-1e-300)));
    EXPECT_SIGN(-1, ZULExpCompareNumbers(z, this->Make(1, 1, -3, false)));
    EXPECT_SIGN(+1, ZULExpCompareNumbers(z, lo));
  }
  // Undecided sign: the exact string, as a constant character pointer.
  try {
    (void)MultiplyByScalar(lo, T(2.0), ZULExpSIGNUNKNOWN);
    ADD_FAILURE() << "no exception";
  } catch (const char* what) {
    EXPECT_STREQ(what, "Product of a quadratic number by a scalar of unknown sign!");
  }
}

TYPED_TEST(QuadraticNumberTest, Rationals) {
  using T = TypeParam;
  using Rat = ZULExpRationalNumber<T>;
  const Rat half_neg(T(1.0), T(-2.0));
  EXPECT_SIGN(0, ZULExpCompareNumbers(half_neg, T(-0.5)));
  EXPECT_SIGN(+1, ZULExpCompareNumbers(half_neg, T(-1.0)));
  EXPECT_SIGN(-1, ZULExpCompareNumbers(half_neg, T(0.0)));
  EXPECT_SIGN(0, ZULExpCompareNumbers(half_neg, Rat(T(-3.0), T(6.0))));
  EXPECT_SIGN(-1, ZULExpCompareNumbers(Rat(T(-3.0), T(-7.0)), Rat(T(3.0), T(6.0))));
  // Quadratic against rational: 3 = 9/3 = -9/-3, -1 = 1/-1, centre 1 = -2/-2.
  const auto lo = this->Make(1, 1, -3, true), hi = this->Make(1, 1, -3, false);
  EXPECT_SIGN(0, ZULExpCompareNumbers(hi, Rat(T(9.0), T(3.0))));
  EXPECT_SIGN(0, ZULExpCompareNumbers(hi, Rat(T(-9.0), T(-3.0))));
  EXPECT_SIGN(0, ZULExpCompareNumbers(lo, Rat(T(1.0), T(-1.0))));
  EXPECT_SIGN(-1, ZULExpCompareNumbers(lo, Rat(T(-2.0), T(-2.0))));
  EXPECT_SIGN(+1, ZULExpCompareNumbers(hi, Rat(T(-2.0), T(-2.0))));
  EXPECT_SIGN(+1, ZULExpCompareNumbers(hi, Rat(T(-1.0), T(-0.5))));
}

// Outside the contract: a zero denominator, a <= 0, b^2 - ac <= 0.  The
// comparisons return one of the four signs without failing; a zero
// denominator makes rationals compare equal to each other and p/0 compare
// as sgn(-p) against a double, as the formulas read.
TYPED_TEST(QuadraticNumberTest, OutsideTheContractStillAnswers) {
  using T = TypeParam;
  using Rat = ZULExpRationalNumber<T>;
  const Rat inf_like(T(3.0), T(0.0));
  EXPECT_EQ(ZULExpCompareNumbers(inf_like, Rat(T(1.0), T(2.0))), ZULExpZERO);
  EXPECT_EQ(ZULExpCompareNumbers(inf_like, T(5.0)), ZULExpNEGATIVE);
  EXPECT_EQ(ZULExpCompareNumbers(Rat(T(-3.0), T(0.0)), T(5.0)), ZULExpPOSITIVE);
  const double degenerate[][3] = {{0, 1, 1}, {-1, 0, 1},  {1, 0, 0}, {1, 0, 1},
                                  {0, 0, 0}, {-2, 3, -5}, {1, 2, 4}};
  for (const auto& k : degenerate) {
    for (bool minus : {true, false}) {
      const auto q = this->Make(k[0], k[1], k[2], minus);
      for (const auto& other : {this->Make(1, 1, -3, true), this->Make(1, 1, -3, false), q}) {
        const int s = ZULExpCompareNumbers(q, other);
        EXPECT_TRUE(s >= -2 && s <= 1);
      }
      const int s1 = ZULExpCompareNumbers(q, T(0.5));
      const int s2 = ZULExpCompareNumbers(q, inf_like);
      const int s3 = SignOf(q);
      EXPECT_TRUE(s1 >= -2 && s1 <= 1 && s2 >= -2 && s2 <= 1 && s3 >= -2 && s3 <= 1);
      (void)ToDouble(false, 0.0, q);
    }
  }
}

// The interval instances set rounding toward minus infinity and leave it
// set; a guard around them restores the caller's mode.  Results do not
// depend on the caller's mode.
TEST(QuadraticNumberRounding, IntervalInstancesNeedTheCallersGuard) {
  using Q = ZULExpQuadraticNumber<ZULExpInterval>;
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    {
      ZULExpRounding guard;
      const Q hi(ZULExpInterval(1.0), ZULExpInterval(1.0), ZULExpInterval(-3.0), false);
      const Q other(ZULExpInterval(1.0), ZULExpInterval(0.0), ZULExpInterval(-2.0), false);  // sqrt 2
      EXPECT_EQ(ZULExpCompareNumbers(hi, other), ZULExpPOSITIVE);
      EXPECT_EQ(ZULExpCompareNumbers(hi, ZULExpInterval(3.0)), ZULExpZERO);
      EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    }
    EXPECT_EQ(std::fegetround(), mode);
  }
  std::fesetround(FE_TONEAREST);
}

TEST(QuadraticNumberToDouble, FilteredClosedForms) {
  using QD = ZULExpQuadraticNumber<ZULExpDynamic>;
  using QI = ZULExpQuadraticNumber<ZULExpInterval>;
  const QD d(ZULExpDynamic(1.0), ZULExpDynamic(1.0), ZULExpDynamic(-3.0), false);
  EXPECT_EQ(ToDouble(false, 0.25, d), 3.25);
  EXPECT_EQ(ToDouble(true, 0.0, QD(ZULExpDynamic(1.0), ZULExpDynamic(1.0), ZULExpDynamic(-3.0), true)), -1.0);
  // Interval midpoints: a = [1, 3] (2), b = [0, 4] (2), c = [-8, 0] (-4):
  // (2 + sqrt(4 + 8)) / 2, refined or not.
  const QI i(ZULExpInterval(1.0, 3.0), ZULExpInterval(0.0, 4.0), ZULExpInterval(-8.0, 0.0), false);
  const double expected = (2.0 + std::sqrt(12.0)) / 2.0 + 1.0;
  EXPECT_EQ(ToDouble(false, 1.0, i), expected);
  EXPECT_EQ(ToDouble(true, 1.0, i), expected);
  // A negative discriminant takes its root as 0; a = 0 gives IEEE results.
  EXPECT_EQ(ToDouble(false, 0.0, QD(ZULExpDynamic(2.0), ZULExpDynamic(1.0), ZULExpDynamic(5.0), true)), 0.5);
  EXPECT_TRUE(std::isinf(
      ToDouble(false, 0.0, QD(ZULExpDynamic(0.0), ZULExpDynamic(1.0), ZULExpDynamic(5.0), false))));
}

}  // namespace
