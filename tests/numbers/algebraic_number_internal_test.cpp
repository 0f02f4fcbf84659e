// Tagged algebraic numbers over the three cascade types: dispatch of every
// operation on the kind, the shift and scaling of each kind (the shift
// differentially against the GMP oracle), and the exception strings of
// operations on undefined numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "numbers/ZULExpAlgebraicNumberInternal.h"
#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpRounding.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using Exact = ZULExpFloatRingExtensionTS;

// Fixture instantiated once for each number type in CascadeTypes. Its builders make the same value
// over any of the three types, so one test body with one set of expected signs serves the filtered
// and the exact arithmetic alike.
template <class T>
class AlgebraicNumberTest : public ::testing::Test {
 protected:
  using A = ZULExpAlgebraicNumber<T>;
  using Q = ZULExpQuadraticNumber<T>;
  using Rat = ZULExpRationalNumber<T>;
  static constexpr bool kExact = std::is_same_v<T, Exact>;
  ZULExpRounding guard_;  // interval arithmetic runs under a guard

  static A Plain(double x) { return A(T(x)); }
  static A Ratio(double p, double q) { return A(Rat(T(p), T(q))); }
  // Coefficients follow a t^2 - 2 b t + c = 0, so b is half the usual linear term, negated.
  // Root(1, 1, -3, ...) has b^2 - a c = 4 and roots (1 ± 2) / 1, that is 3, or -1 with minus set.
  static A Root(double a, double b, double c, bool minus) { return A(Q(T(a), T(b), T(c), minus)); }
  // A filtered type may answer undecided, which passes silently; a decided sign must be right. The
  // exact type has no such excuse, so there an unknown sign fails the comparison too.
  static void Expect(int expected, ZULExpSign_t got, const char* what) {
    if (kExact || got != ZULExpSIGNUNKNOWN) {
      EXPECT_EQ(static_cast<int>(got), expected) << what;
    }
  }
};

using CascadeTypes = ::testing::Types<ZULExpDynamic, ZULExpInterval, Exact>;
TYPED_TEST_SUITE(AlgebraicNumberTest, CascadeTypes);

// Only a thrown const char* is caught and compared by content. An exception of another type leaves
// this helper and fails the test in the framework.
template <class F>
void ExpectThrows(F f, const char* message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const char* what) {
    EXPECT_STREQ(what, message);
  }
}

TYPED_TEST(AlgebraicNumberTest, UndefinedNumbersThrowNamingTheOperation) {
  using T = TypeParam;
  const typename TestFixture::A undefined, two = this->Plain(2.0);
  EXPECT_EQ(undefined.kind, ZULExpNUMBERUNDEF);
  ExpectThrows([&] { (void)(undefined - T(1.0)); }, "Operator - on ZULExpNUMBERUNDEF");
  ExpectThrows([&] { (void)MultiplyByScalar(undefined, T(2.0), ZULExpPOSITIVE); },
               "MultiplyByScalar ZULExpNUMBERUNDEF");
  // Both operand orders are needed, because the dispatch looks at two kinds and either one may be
  // the undefined one.
  ExpectThrows([&] { (void)ZULExpCompareNumbers(undefined, two); }, "Compare ZULExpNUMBERUNDEF");
  ExpectThrows([&] { (void)ZULExpCompareNumbers(two, undefined); }, "Compare ZULExpNUMBERUNDEF");
  ExpectThrows([&] { (void)ToDouble(false, 0.0, undefined); }, "ToDouble ZULExpNUMBERUNDEF");
  // The quadratic kind passes an undecided sign on, which throws.
  ExpectThrows([&] { (void)MultiplyByScalar(this->Root(1, 1, -3, true), T(2.0), ZULExpSIGNUNKNOWN); },
               "Product of a quadratic number by a scalar of unknown sign!");
  // The other kinds do not use the sign.
  EXPECT_NO_THROW((void)MultiplyByScalar(two, T(2.0), ZULExpSIGNUNKNOWN));
  EXPECT_NO_THROW((void)MultiplyByScalar(this->Ratio(1, 2), T(2.0), ZULExpSIGNUNKNOWN));
}

// Values 2 (plain), 5/2 as -5/-2 (rational), 3 and -1 (the roots of
// t^2 - 2t - 3), 3 again as 6/2 and as a plain number: every pair of kinds.
TYPED_TEST(AlgebraicNumberTest, ComparesEveryPairOfKinds) {
  using Num = typename TestFixture::A;
  const Num numbers[] = {this->Plain(2.0),           this->Ratio(-5, -2), this->Root(1, 1, -3, false),
                         this->Root(1, 1, -3, true), this->Ratio(6, 2),   this->Plain(3.0)};
  const double values[] = {2, 2.5, 3, -1, 3, 3};
  // Runs over ordered pairs, including each number with itself, so both argument orders of a mixed
  // pair are checked and equal values must give 0 across kinds (3 as root, as 6/2 and as plain).
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      const int expected = (values[i] > values[j]) - (values[i] < values[j]);
      this->Expect(expected, ZULExpCompareNumbers(numbers[i], numbers[j]), "pair");
    }
  }
  // Any kind value beyond the enumeration is treated as quadratic.
  Num odd = this->Root(1, 1, -3, false);
  // Only the tag changes; the quadratic coefficients set by Root stay in place, so the number must
  // still compare as 3.
  odd.kind = static_cast<ZULExpNumberKind>(7);
  this->Expect(0, ZULExpCompareNumbers(odd, this->Plain(3.0)), "odd kind");
  this->Expect(-1, ZULExpCompareNumbers(this->Plain(2.0), odd), "odd kind");
}

TYPED_TEST(AlgebraicNumberTest, ShiftAndScaleKeepTheKind) {
  using T = TypeParam;
  const auto plain = this->Plain(2.0) - T(0.5);
  EXPECT_EQ(plain.kind, ZULExpNUMBERPLAIN);
  this->Expect(0, ZULExpCompareNumbers(plain, this->Plain(1.5)), "plain shift");
  const auto ratio = this->Ratio(-5, -2) - T(1.0);  // (-5 + 2) / -2 = 3/2
  EXPECT_EQ(ratio.kind, ZULExpNUMBERRATIONAL);
  this->Expect(-1, ratio.rational.denominator.Sign(), "denominator kept");
  this->Expect(0, ZULExpCompareNumbers(ratio, this->Plain(1.5)), "rational shift");
  auto hi = this->Root(1, 1, -3, false), lo = this->Root(1, 1, -3, true);
  // Links the two roots of one equation, so that the check below can tell that a shift drops the
  // link: the shifted number has new coefficients, which the old twin does not share.
  hi.quadratic.twin = &lo.quadratic;
  const auto shifted = hi - T(3.0);  // 3 - 3: the root 0 of t^2 + 4t = 0
  EXPECT_EQ(shifted.kind, ZULExpNUMBERQUADRATIC);
  EXPECT_EQ(shifted.quadratic.twin, nullptr);
  EXPECT_FALSE(shifted.quadratic.is_minus_root);
  this->Expect(0, ZULExpCompareNumbers(shifted, this->Plain(0.0)), "quadratic shift");
  // The minus root moves with its equation: -1 - 3 = -4, the other root of t^2 + 4t = 0.
  this->Expect(0, ZULExpCompareNumbers(lo - T(3.0), this->Plain(-4.0)), "quadratic shift");
  // Scaling: 2 * 3, (-5 * 3) / -2, -2 * (-1) = 2 (the image of the minus root
  // is a plus root), 0 * anything = 0.
  this->Expect(
      0, ZULExpCompareNumbers(MultiplyByScalar(this->Plain(2.0), T(3.0), ZULExpPOSITIVE), this->Plain(6.0)),
      "plain scale");
  const auto r3 = MultiplyByScalar(this->Ratio(-5, -2), T(3.0), ZULExpPOSITIVE);
  EXPECT_EQ(r3.kind, ZULExpNUMBERRATIONAL);
  this->Expect(0, ZULExpCompareNumbers(r3, this->Plain(7.5)), "rational scale");
  // A negative factor reverses the order of the roots: 3 and -1 become -6 and 2, so the smaller
  // root turns into the larger one and the flag must flip.
  const auto q2 = MultiplyByScalar(lo, T(-2.0), ZULExpNEGATIVE);
  EXPECT_FALSE(q2.quadratic.is_minus_root);
  this->Expect(0, ZULExpCompareNumbers(q2, this->Plain(2.0)), "quadratic scale");
  this->Expect(0, ZULExpCompareNumbers(MultiplyByScalar(hi, T(0.0), ZULExpZERO), this->Plain(0.0)),
               "zero scale");
}

// (q - y) against x, for roots of random equations, against the oracle.
TYPED_TEST(AlgebraicNumberTest, ShiftAgreesWithOracle) {
  using T = TypeParam;
  using namespace zulexp_test;
  std::mt19937_64 rng(99);
  int checked = 0;
  for (int i = 0; i < 300; ++i) {
    Recipe r;
    r.kind = Recipe::kFromRoots;
    // The leading coefficient must be positive, since Valid() and the oracle's root formula b/a ±
    // sqrt(delta)/a rely on a > 0.
    r.u = std::fabs(RandomMagnitude(rng, -10, 10));
    r.v = RandomMagnitude(rng, -10, 10);
    r.w = RandomMagnitude(rng, -10, 10);
    r.minus = rng() % 2;
    // Skips equations without two distinct roots; with v == w the discriminant is zero.
    if (!OracleRoot(r).Valid()) continue;
    // Every third case shifts by the selected root itself: with v = 2 and w = 5, minus picks 2 and
    // plus picks 5. When x is also 0 the difference is exactly zero, the hardest sign to decide.
    const double y = i % 3 == 0 ? (r.minus == (r.v < r.w) ? r.v : r.w) : RandomMagnitude(rng, -10, 10);
    const double x = i % 2 == 0 ? 0.0 : RandomMagnitude(rng, -10, 10);
    auto k = Coefficients<T>(r);
    const typename TestFixture::A q(ZULExpQuadraticNumber<T>(k[0], k[1], k[2], r.minus));
    // q - y against x has the sign of q against y + x. The sum is formed in rationals, since
    // adding the doubles first could round and change the expected sign.
    const int expected = Compare(OracleRoot(r), mpq_class(mpq_class(y) + x));
    this->Expect(expected, ZULExpCompareNumbers(q - T(y), this->Plain(x)), "shift");
    ++checked;
  }
  std::printf("shift cases: %d\n", checked);
}

// The second argument is added to the converted number, for example 0.5 + 1/4 = 0.75. This is a
// plain TEST, so the fixture's rounding guard is not in force here.
TEST(AlgebraicNumberToDouble, DispatchesByKindAndType) {
  using AD = ZULExpAlgebraicNumber<ZULExpDynamic>;
  using AI = ZULExpAlgebraicNumber<ZULExpInterval>;
  using AE = ZULExpAlgebraicNumber<Exact>;
  EXPECT_EQ(ToDouble(false, 0.5, AD(ZULExpDynamic(2.0))), 2.5);
  EXPECT_EQ(
      ToDouble(false, 0.5, AD(ZULExpRationalNumber<ZULExpDynamic>(ZULExpDynamic(1.0), ZULExpDynamic(4.0)))),
      0.75);
  const ZULExpQuadraticNumber<ZULExpDynamic> qd(ZULExpDynamic(1.0), ZULExpDynamic(1.0), ZULExpDynamic(-3.0),
                                                false);
  EXPECT_EQ(ToDouble(true, 1.0, AD(qd)), 4.0);
  EXPECT_EQ(ToDouble(false, 0.5, AI(ZULExpInterval(1.0, 3.0))), 2.5);
  // The expected value comes from the midpoints of numerator and denominator, 2 / 4 + 0.5 = 1. The
  // midpoint of the quotient interval [1/5, 1] would give 1.1 instead.
  EXPECT_EQ(
      ToDouble(false, 0.5,
               AI(ZULExpRationalNumber<ZULExpInterval>(ZULExpInterval(1.0, 3.0), ZULExpInterval(3.0, 5.0)))),
      1.0);
  const ZULExpQuadraticNumber<ZULExpInterval> qi(ZULExpInterval(1.0, 3.0), ZULExpInterval(0.0, 4.0),
                                                 ZULExpInterval(-8.0, 0.0), false);
  // Compared with the quadratic number's own conversion, called with the flag off: for intervals
  // the flag must make no difference.
  EXPECT_EQ(ToDouble(true, 1.0, AI(qi)), ToDouble(false, 1.0, qi));
  // Exact kinds: the exact conversions (largest double not above with the
  // switch on and refinement asked for).
  const AE tenth(ZULExpRationalNumber<Exact>(Exact(1.0), Exact(10.0)));
  const AE plain(Exact(0.1) + Exact(1e-30));
  const AE root(ZULExpQuadraticNumber<Exact>(Exact(1.0), Exact(0.0), Exact(-2.0), false));
  EXPECT_EQ(ToDouble(true, 0.0, tenth), 0.1);
  EXPECT_EQ(ToDouble(true, 0.0, plain), 0.1);
  // Before the switch is turned on the root is only held to a tolerance; below, with the switch
  // on, the same call must equal std::sqrt(2.0) exactly.
  EXPECT_NEAR(ToDouble(false, 0.0, root), std::sqrt(2.0), 1e-12);
  ZULExpEnableNewApproximate on;
  // The double 0.1 lies slightly above 1/10, so the largest double not above the fraction is its
  // lower neighbour. Without the flag the result stays at 0.1.
  EXPECT_EQ(ToDouble(true, 0.0, tenth), std::nextafter(0.1, 0.0));
  EXPECT_EQ(ToDouble(false, 0.0, tenth), 0.1);
  EXPECT_EQ(ToDouble(false, 0.0, plain), 0.1);  // 0.1 + 1e-30 lies above the double 0.1
  EXPECT_EQ(ToDouble(false, 0.0, root), std::sqrt(2.0));
}

}  // namespace
