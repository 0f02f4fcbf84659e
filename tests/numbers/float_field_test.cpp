// ZULExpFloatFieldExtensionTS against GMP rationals: sums and differences of
// doubles of very different magnitudes and of random quotients (equal and
// unequal denominators, zeros, negative parts), the normalisation invariants
// and the exponent band, comparison and the conversion to double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "numbers/ZULExpExactAccessInternal.h"
#include "numbers/ZULExpFloatFieldExtensionTS.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using Field = ZULExpFloatFieldExtensionTS;
using Float = ZULExpFloatRingExtensionTS;
using FA = zulexp_detail::FloatFieldAccess;

mpq_class Value(const Field& x) {
  return mpq_class(x.Sign()) * zulexp_test::ToMpq(FA::Numerator(x)) / zulexp_test::ToMpq(FA::Denominator(x));
}
int Exponent(const Float& x) { return static_cast<int>(x.GetLog2()); }

// The normal form of an arithmetic result.
void ExpectNormalised(const Field& x) {
  const Float& n = FA::Numerator(x);
  const Float& d = FA::Denominator(x);
  EXPECT_GE(n.Sign(), 0);
  EXPECT_GT(d.Sign(), 0);
  if (x.Sign() == 0) {
    EXPECT_TRUE(n.IsZero());
    EXPECT_EQ(Exponent(n), 0);
    EXPECT_EQ(Exponent(d), -52);
    EXPECT_EQ(d.compare(Float(1.0)), 0);
  } else {
    EXPECT_TRUE(n.IsPositive());
  }
}

double RandomDouble(std::mt19937_64& rng, int min_exp, int max_exp) {
  std::uniform_real_distribution<double> m(0.5, 1.0);
  std::uniform_int_distribution<int> e(min_exp, max_exp);
  const double x = std::ldexp(m(rng), e(rng));
  return rng() % 2 ? x : -x;
}

// A random quotient (a b) / (c d) of doubles with signs anywhere, normalised.
Field RandomQuotient(std::mt19937_64& rng, int spread) {
  auto r = [&] { return RandomDouble(rng, -spread, spread); };
  return FA::Make(Float(r()) * Float(r()), Float(r()) * Float(r()), rng() % 2 ? 1 : -1);
}

TEST(FloatField, SumsAndDifferencesAgreeWithGmp) {
  std::mt19937_64 rng(1234);
  long operations = 0, conversions = 0;
  for (int chain = 0; chain < 400; ++chain) {
    const int spread = chain % 4 == 0 ? 1000 : (chain % 4 == 1 ? 300 : 40);
    Field acc(RandomDouble(rng, -spread, spread));
    mpq_class exact = Value(acc);
    for (int step = 0; step < 8; ++step) {
      Field term;
      switch (rng() % 6) {
        case 0:
          term = Field(0.0);
          break;
        case 4:
          term = Field(std::ldexp(RandomDouble(rng, 0, 0), -1073 + static_cast<int>(rng() % 52)));
          break;  // subnormal
        case 1:
          term = RandomQuotient(rng, spread / 4 + 1);
          break;
        case 2:
          term = acc;
          break;  // x - x and x + x
        default:
          term = Field(RandomDouble(rng, -spread, spread));
          break;
      }
      const mpq_class t = Value(term);
      const bool subtract = rng() % 2;
      const Field before = acc;
      acc = subtract ? acc - term : acc + term;
      exact = subtract ? mpq_class(exact - t) : mpq_class(exact + t);
      ASSERT_EQ(Value(acc), exact) << "chain " << chain << " step " << step;
      if (before.Sign() != 0 && term.Sign() != 0) ExpectNormalised(acc);
      // compare against the operands and a perturbed copy.
      EXPECT_EQ(acc.compare(before), cmp(exact, Value(before)) > 0 ? 1 : (exact == Value(before) ? 0 : -1));
      EXPECT_EQ(acc.compare(term), sgn(mpq_class(exact - t)));
      EXPECT_EQ(acc == acc, true);
      EXPECT_EQ(acc < term, cmp(exact, t) < 0);
      EXPECT_EQ(acc > term, cmp(exact, t) > 0);
      EXPECT_EQ(acc != term, cmp(exact, t) != 0);
      ++operations;
      // The conversion: about 53 bits, when the value is a normal double.
      const double d = static_cast<double>(acc);
      if (exact == 0) {
        EXPECT_EQ(d, 0.0);
      } else if (abs(exact) > mpq_class(std::ldexp(1.0, -1000)) &&
                 abs(exact) < mpq_class(std::ldexp(1.0, 1000))) {
        const mpq_class rel = abs(mpq_class((mpq_class(d) - exact) / exact));
        EXPECT_LT(rel, mpq_class(std::ldexp(1.0, -50))) << d;
        ++conversions;
      }
    }
  }
  std::printf("quotient operations checked: %ld, conversions: %ld\n", operations, conversions);
}

// After Normalize the larger exponent m has moved once by k - 20 + 32 j
// (j >= 0 zero limbs removed), with k = 150 - m for m outside [-120, 150],
// k = -850 above 1000 and 1150 below -1000, k limited to [-1000, 1000];
// inside the band nothing changes.
TEST(FloatField, ExponentBand) {
  std::mt19937_64 rng(77);
  int checked = 0;
  for (int i = 0; i < 300; ++i) {
    const int e1 = static_cast<int>(rng() % 5000) - 2500, e2 = e1 + static_cast<int>(rng() % 200) - 100;
    Float n = Float(RandomDouble(rng, 0, 0)) * Float(RandomDouble(rng, 0, 0));
    Float d = Float(RandomDouble(rng, 0, 0));
    n.Ldexp(e1 - Exponent(n));
    d.Ldexp(e2 - Exponent(d));
    const int m = std::max(e1, e2);
    const Field raw = FA::MakeRaw(n, d, 1);
    const Field x = FA::Make(n, d, 1);
    ASSERT_EQ(Value(x), Value(raw));
    const int k =
        std::clamp(m > 1000 ? -850 : (m < -1000 ? 1150 : (m < -120 || m > 150 ? 150 - m : 0)), -1000, 1000);
    const int moved = x.GetMaxExponent() - m;
    if (k == 0) {
      EXPECT_EQ(moved, 0);
    } else {
      EXPECT_GE(moved - (k - 20), 0);
      EXPECT_EQ((moved - (k - 20)) % 32, 0)
          << m << " " << e1 << " " << e2 << " after " << Exponent(FA::Numerator(x)) << " "
          << Exponent(FA::Denominator(x));
    }
    ++checked;
  }
  // A larger exponent of 2000 is shifted once by 2^-850 and stays above 150.
  Float big(1.0);
  big.Ldexp(2052);  // stored exponent 2000
  const Field x = FA::Make(big, Float(1.0), 1);
  EXPECT_EQ(x.GetMaxExponent(), 1194);  // 2000 - 850 - 20 + 2 * 32
  EXPECT_EQ(Value(x), Value(FA::MakeRaw(big, Float(1.0), 1)));
  std::printf("band cases: %d\n", checked);
}

TEST(FloatField, WorkedCases) {
  const Field neg(-2.5);
  EXPECT_EQ(neg.Sign(), -1);
  EXPECT_EQ(FA::Numerator(neg).compare(Float(2.5)), 0);
  EXPECT_EQ(FA::Denominator(neg).compare(Float(1.0)), 0);
  EXPECT_EQ(static_cast<double>(neg), -2.5);
  const Field zero(0.0);
  EXPECT_EQ(zero.Sign(), 0);
  EXPECT_TRUE(zero.IsZero());
  EXPECT_EQ(static_cast<double>(zero), 0.0);
  EXPECT_EQ(Field(-0.0).Sign(), 0);
  // 0.1 + 0.2, the exact sum of the two doubles.
  const Field sum = Field(0.1) + Field(0.2);
  EXPECT_TRUE(sum > Field(0.3));
  EXPECT_TRUE(sum < Field(0.30000000000000004));
  EXPECT_EQ(static_cast<double>(sum), 0.30000000000000004);
  EXPECT_EQ(Value(sum), mpq_class(0.1) + mpq_class(0.2));
  // x - x is the zero quotient 0 / 1.
  const Field q = Field(0.1) + Field(1e-30);
  const Field diff = q - q;
  EXPECT_EQ(diff.Sign(), 0);
  ExpectNormalised(diff);
  ExpectNormalised(Field(0.0) - Field(0.0));
  EXPECT_EQ((Field(0.0) - Field(3.0)).Sign(), -1);
  // 1 - 3 over the common denominator 1: numerator 2, sign -1.
  const Field m2 = Field(1.0) - Field(3.0);
  EXPECT_EQ(m2.Sign(), -1);
  EXPECT_EQ(FA::Numerator(m2).compare(Float(2.0)), 0);
  EXPECT_EQ(FA::Denominator(m2).compare(Float(1.0)), 0);
  EXPECT_EQ(Field(1.0).GetMaxExponent(), -52);
  Field f(4.0);
  f.FlipSign();
  EXPECT_TRUE(f.IsNegative());
  f.FlipSign();
  EXPECT_TRUE(f.IsPositive());
  Field z(0.0);
  z.FlipSign();
  EXPECT_EQ(z.Sign(), 0);
  // Negative parts move their signs into the sign field; a zero numerator
  // gives the zero form whatever the denominator.
  const Field both = FA::Make(Float(-3.0), Float(-4.0), 1);
  EXPECT_EQ(both.Sign(), 1);
  EXPECT_EQ(static_cast<double>(both), 0.75);
  const Field one = FA::Make(Float(3.0), Float(-4.0), -1);
  EXPECT_EQ(one.Sign(), 1);
  ExpectNormalised(FA::Make(Float(0.0), Float(-7.0), -1));
  // Copies and swap carry all three fields.
  Field a(1.5), b(-2.0);
  a.swap(b);
  EXPECT_EQ(static_cast<double>(a), -2.0);
  EXPECT_EQ(static_cast<double>(b), 1.5);
}

}  // namespace
