// ZULExpFloatRingExtensionTS against GMP rationals: exact conversion,
// sums, differences, products (schoolbook and Karatsuba) and comparison on
// doubles of the whole range, the two bound methods, the per-thread switch,
// and the documented edge cases.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>

#include "numbers/ZULExpDifference.h"
#include "numbers/ZULExpRounding.h"
#include "numbers/ZULExpSwitchesInternal.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::Access;
using zulexp_test::Limbs;
using zulexp_test::ToMpq;
using BigInt = ZULExpBigIntegerTS;
using Float = ZULExpFloatRingExtensionTS;

// An arithmetic result: exact value, and normal form (lowest limb nonzero,
// top limb nonzero) unless zero.
void ExpectResult(const Float& got, const mpq_class& want, const char* what) {
  ASSERT_EQ(ToMpq(got), want) << what;
  ASSERT_EQ(static_cast<int>(got.Sign()), sgn(want)) << what;
  if (!got.IsZero()) {
    const Limbs& l = Access::Limbs(Access::Mantissa(got));
    ASSERT_NE(l.front(), 0u) << what;
    ASSERT_NE(l.back(), 0u) << what;
  }
}

// ---------------------------------------------------------------- edge cases

TEST(FloatRingEdgeCases, Representation) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    const char* name;
    Float x;
    Limbs limbs;
    int sign;
    int exponent;
  } cases[] = {
      {"undefined", Float(), {}, ZULExpSIGNUNKNOWN, 666},
      {"1.0 is not normalised", Float(1.0), {0, 1u << 20}, 1, -52},
      {"-1.5", Float(-1.5), {0, 0x180000u}, -1, -52},
      {"+0", Float(0.0), {}, 0, 0},
      {"-0", Float(-0.0), {}, 0, 0},
      {"smallest subnormal", Float(tiny), {1, 0}, 1, -1074},
      {"largest subnormal",
       Float(std::bit_cast<double>(0x000FFFFFFFFFFFFFull)),
       {0xFFFFFFFFu, 0xFFFFFu},
       1,
       -1074},
      {"+inf is 2^1024", Float(std::numeric_limits<double>::infinity()), {0, 1u << 20}, 1, 972},
      {"from big integer, normalised", Float(Access::Make({0, 0, 7}, ZULExpNEGATIVE), 5), {7}, -1, 69},
      {"0 + y copies y", Float(0.0) + Float(1.0), {0, 1u << 20}, 1, -52},
      {"y + 0 copies y", Float(1.0) + Float(0.0), {0, 1u << 20}, 1, -52},
      {"0 - y negates and normalises", Float(0.0) - Float(1.0), {1u << 20}, -1, -20},
      {"product with zero", Float(3.0) * Float(-0.0), {}, 0, 0},
      {"1.5 * 2^3 by Ldexp", Float(1.5).Ldexp(3), {0, 0x180000u}, 1, -49},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Access::Limbs(Access::Mantissa(c.x)), c.limbs) << c.name;
    EXPECT_EQ(static_cast<int>(c.x.Sign()), c.sign) << c.name;
    EXPECT_EQ(Access::Exponent(c.x), c.exponent) << c.name;
    EXPECT_EQ(c.x.size(), c.limbs.size()) << c.name;
  }

  // The three constructors from a big integer agree.
  BigInt m = Access::Make({0, 3}, ZULExpPOSITIVE);
  const BigInt cm = m;
  const Float from_ref(m, 1), from_const(cm, 1), from_moved(std::move(m), 1);
  for (const Float* f : {&from_ref, &from_const, &from_moved}) {
    EXPECT_EQ(Access::Limbs(Access::Mantissa(*f)), Limbs{3});
    EXPECT_EQ(Access::Exponent(*f), 33);
  }
}

TEST(FloatRingEdgeCases, ExactValues) {
  const Float one(1.0);
  EXPECT_EQ(one.Estimate(), 1.0);
  double m = 0;
  int e = 0;
  one.ConvertToDouble(m, e);
  EXPECT_EQ(m, 0x1p-12);
  EXPECT_EQ(e, 12);

  const Float zero = one - one;
  EXPECT_TRUE(zero.IsZero());
  EXPECT_EQ(one.compare(Float(BigInt(1), 0)), ZULExpZERO);  // different representations

  const Float big_plus_tiny = Float(std::numeric_limits<double>::denorm_min()) + Float(0x1p1000);
  EXPECT_EQ(Access::Exponent(big_plus_tiny), -1074);
  EXPECT_EQ(mpz_sizeinbase(zulexp_test::ToMpz(Access::Mantissa(big_plus_tiny)).get_mpz_t(), 2), 2075u);
  EXPECT_EQ(ToMpq(big_plus_tiny), zulexp_test::Exact(1.0, -1074) + zulexp_test::Exact(1.0, 1000));

  const Float p = Float(1 + 0x1p-52) * Float(1 - 0x1p-52);
  EXPECT_EQ(ToMpq(p), mpq_class(1) - zulexp_test::Exact(1.0, -104));
  EXPECT_EQ(p.compare(one), ZULExpNEGATIVE);
  EXPECT_EQ(one.compare(p), ZULExpPOSITIVE);

  Float twelve(1.5);
  twelve.Ldexp(3);
  EXPECT_EQ(twelve.Estimate(), 12.0);
  EXPECT_EQ(twelve.GetLog2(), -49.0);

  Float a(2.0), b(-3.0);
  a.swap(b);
  EXPECT_EQ(a.Estimate(), -3.0);
  EXPECT_EQ(b.Estimate(), 2.0);
  a.FlipSign();
  EXPECT_TRUE(a.IsPositive());
  a.EstimateForDebug();

  EXPECT_EQ(ToMpq(ZULExpDifference<Float>(0x1p-1074, 0x1p1023)),
            zulexp_test::Exact(1.0, -1074) - zulexp_test::Exact(1.0, 1023));
}

TEST(FloatRingEdgeCases, ComparisonOperators) {
  // (x, y, sign of x - y); representations differ on purpose.
  const struct {
    Float x, y;
    int sign;
  } cases[] = {
      {Float(1.0), Float(BigInt(1), 0), 0}, {Float(1.0), Float(2.0), -1},
      {Float(-1.0), Float(-2.0), 1},        {Float(-1.0), Float(0.0), -1},
      {Float(0.0), Float(-0.0), 0},         {Float(0.5), Float(-4.0), 1},
      {Float(3.0), Float(BigInt(3), 0), 0}, {Float(BigInt(-3), 1), Float(-6.0), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.x.compare(c.y)), c.sign);
    EXPECT_EQ(c.x == c.y, c.sign == 0);
    EXPECT_EQ(c.x != c.y, c.sign != 0);
    EXPECT_EQ(c.x < c.y, c.sign < 0);
    EXPECT_EQ(c.x <= c.y, c.sign <= 0);
    EXPECT_EQ(c.x > c.y, c.sign > 0);
    EXPECT_EQ(c.x >= c.y, c.sign >= 0);
  }
}

TEST(FloatRingEdgeCases, Visu) {
  testing::internal::CaptureStdout();
  Float(1.0).Visu();
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Val = 0 100000 [2] sign 1\n\tExponent: -52\n");
}

// Infinities and NaNs are outside the contract; they must still convert to
// finite numbers and compute without crashing or hanging.
TEST(FloatRingEdgeCases, NonFiniteInput) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ToMpq(Float(inf)), zulexp_test::Exact(1.0, 1024));
  EXPECT_EQ(ToMpq(Float(-inf)), -zulexp_test::Exact(1.0, 1024));
  for (double bad :
       {inf, -inf, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::signaling_NaN()}) {
    const Float x(bad);
    EXPECT_FALSE(x.IsZero());
    const mpq_class q = ToMpq(x);
    ExpectResult(x + Float(1e-300), q + mpq_class(1e-300), "bad + tiny");
    ExpectResult(x * x - Float(0x1p-1074), q * q - zulexp_test::Exact(1.0, -1074), "bad^2 - min");
    EXPECT_EQ(x.compare(Float(1.0)), sgn(q - 1));
    EXPECT_TRUE(std::isinf(x.Estimate()));
    (void)x.LowerBound();
    (void)x.UpperBound();
  }
}

// ---------------------------------------------------------------- differential

TEST(FloatRingVsGmp, SumsProductsCompare) {
  std::mt19937_64 rng(77001);
  std::size_t cases = 0;
  for (int i = 0; i < 6000; ++i) {
    const double a = zulexp_test::RandomDouble(rng);
    const double b = zulexp_test::RandomDouble(rng, i % 2 ? a : 1.0);
    const Float fa(a), fb(b);
    const mpq_class qa(a), qb(b);
    ASSERT_EQ(ToMpq(fa), qa);
    ExpectResult(fa + fb, qa + qb, "a + b");
    ExpectResult(fa - fb, qa - qb, "a - b");
    ExpectResult(fa * fb, qa * qb, "a * b");
    ExpectResult(ZULExpDifference<Float>(a, b), qa - qb, "ZULExpDifference");
    ASSERT_EQ(static_cast<int>(fa.compare(fb)), sgn(qa - qb));
    // Mixed representations: normalised sums against unnormalised doubles.
    const Float s = fa + fb;
    ASSERT_EQ(static_cast<int>(s.compare(fa)), sgn(qb));
    Float c = fa;
    c += fb;
    c -= fb;
    ASSERT_EQ(c.compare(fa), ZULExpZERO);
    c *= fb;
    ExpectResult(c, qa * qb, "a *= b");
    cases += 9;
  }
  std::printf("float sum/product/compare cases: %zu\n", cases);
}

// The normal form from GMP: a sum counts units of 2^min(ex, ey) (the
// operand with the larger exponent shifted left), a product units of
// 2^(ex + ey); whole zero limbs then leave the low end, 32 per limb added to
// the exponent.  Limb for limb and exponent for exponent, on mantissas of
// one to four limbs (the 128-bit paths and the stack-aligned sums; converted
// doubles unnormalised, subnormals with a zero high limb), alignments around
// the 64-bit limit, cancellations, in the fresh forms, in place in copies
// (room exactly their length) and in converted doubles (room to spare).
void ExpectNormalForm(const Float& got, const mpz_class& units, int exponent, const std::string& what) {
  ASSERT_EQ(static_cast<int>(got.Sign()), sgn(units)) << what;
  if (units == 0) {
    ASSERT_TRUE(Access::Limbs(Access::Mantissa(got)).empty()) << what;
    return;
  }
  mpz_class m = abs(units);
  while (mpz_divisible_2exp_p(m.get_mpz_t(), 32)) {
    m >>= 32;
    exponent += 32;
  }
  ASSERT_EQ(Access::Limbs(Access::Mantissa(got)), zulexp_test::LimbsOf(m)) << what;
  ASSERT_EQ(Access::Exponent(got), exponent) << what;
}

TEST(FloatRingVsGmp, NormalFormOfShortMantissas) {
  std::mt19937_64 rng(77005);
  std::vector<Float> base;
  for (int i = 0; i < 24; ++i) {
    const double a = zulexp_test::RandomDouble(rng), b = zulexp_test::RandomDouble(rng, a);
    if (a == 0 || b == 0) continue;
    base.push_back(Float(a));  // two limbs
    base.push_back(Float(a) * Float(b));  // three or four limbs
  }
  for (double d : {1.0, -0x1p-1074, 0x1.8p-1040, 3.0}) base.push_back(Float(d));
  base.push_back(Access::MakeRaw(Access::Make({0xFFFFFFFFu}, ZULExpNEGATIVE), 5));
  base.push_back(Access::MakeRaw(Access::Make({0xFFFFFFFFu, 0xFFFFFFFFu}, ZULExpPOSITIVE), -7));
  std::size_t cases = 0;
  for (const Float& x : base) {
    const mpz_class mx = zulexp_test::ToMpz(Access::Mantissa(x));
    const int ex = Access::Exponent(x);
    for (const Float& y0 : base) {
      for (int d : {0, 1, -1, 31, -31, 32, -32, 33, -63, 63, 64, -64, 65, -100}) {
        const Float y = Access::MakeRaw(Access::Mantissa(y0), ex + d);
        const mpz_class my = zulexp_test::ToMpz(Access::Mantissa(y));
        const int ey = ex + d, e = ex < ey ? ex : ey;
        const mpz_class sx = mx << (ex - e), sy = my << (ey - e);
        const std::string what = std::to_string(cases) + " d " + std::to_string(d);
        ExpectNormalForm(x + y, sx + sy, e, what + " x + y");
        ExpectNormalForm(x - y, sx - sy, e, what + " x - y");
        ExpectNormalForm(x * y, mx * my, ex + ey, what + " x * y");
        Float c = x;
        c += y;
        ExpectNormalForm(c, sx + sy, e, what + " c += y");
        c = x;
        c -= y;
        ExpectNormalForm(c, sx - sy, e, what + " c -= y");
        c = x;
        c *= y;
        ExpectNormalForm(c, mx * my, ex + ey, what + " c *= y");
        // x itself minus y, as x - x when they agree: cancels to zero.
        c = Access::MakeRaw(Access::Mantissa(y), ey);
        c -= y;
        ExpectNormalForm(c, 0, e, what + " y - y");
        cases += 7;
      }
    }
  }
  // Converted doubles (room for eight limbs) in place.
  for (int i = 0; i < 4000; ++i) {
    const double a = zulexp_test::RandomDouble(rng), b = zulexp_test::RandomDouble(rng, a);
    Float s(a), p(a), m(a);
    s += Float(b);
    m -= Float(b);
    p *= Float(b);
    const Float fa(a), fb(b);
    const mpz_class ma = zulexp_test::ToMpz(Access::Mantissa(fa)), mb = zulexp_test::ToMpz(Access::Mantissa(fb));
    const int ea = Access::Exponent(fa), eb = Access::Exponent(fb), e = ea < eb ? ea : eb;
    if (!fa.IsZero() && !fb.IsZero()) {
      ExpectNormalForm(s, (ma << (ea - e)) + (mb << (eb - e)), e, "converted +=");
      ExpectNormalForm(m, (ma << (ea - e)) - (mb << (eb - e)), e, "converted -=");
      ExpectNormalForm(p, ma * mb, ea + eb, "converted *=");
      cases += 3;
    }
  }
  std::printf("short-mantissa normal-form cases: %zu\n", cases);
}

// A mantissa built by a chain of left shifts carries one zero limb on top
// per shift; made into a binary float it keeps its value, and its estimate
// and bounds, which read the top limbs, stay right in every rounding mode.
TEST(FloatRingVsGmp, MantissaWithZeroLimbsOnTop) {
  for (int v : {1, -5, 0x7FFFFFFF}) {
    BigInt m(v);
    for (int shift : {40, 1, 33, 7, 64}) m = m.LeftShift(shift);
    ASSERT_EQ(Access::Limbs(m).back(), 0u);
    const mpq_class want = mpq_class(zulexp_test::ToMpz(m)) / 8;
    const Float x(m, -3);
    ExpectResult(x, want, "shifted mantissa");
    for (int mode : zulexp_test::kRoundingModes) {
      zulexp_test::ScopedRoundingMode r(mode);
      EXPECT_LE(zulexp_test::Exact(x.LowerBound()), want) << v;
      EXPECT_GE(zulexp_test::Exact(x.UpperBound()), want) << v;
      EXPECT_EQ(x.Estimate(), want.get_d()) << v;
    }
  }
}

// 2x2 determinants of doubles across the range, near-singular ones included,
// and their signs through compare.
TEST(FloatRingVsGmp, Determinants) {
  std::mt19937_64 rng(77002);
  std::size_t cases = 0;
  for (int i = 0; i < 3000; ++i) {
    const double a = zulexp_test::RandomDouble(rng), b = zulexp_test::RandomDouble(rng, a),
                 c = zulexp_test::RandomDouble(rng, a);
    // d close to b c / a makes the determinant cancel to a few ulps.
    const double d = i % 2 ? zulexp_test::RandomDouble(rng, c) : (a != 0 ? b * c / a : 1.0);
    if (!std::isfinite(d)) continue;
    const Float det = Float(a) * Float(d) - Float(b) * Float(c);
    const mpq_class want = mpq_class(a) * mpq_class(d) - mpq_class(b) * mpq_class(c);
    ExpectResult(det, want, "det");
    ASSERT_EQ(static_cast<int>((Float(a) * Float(d)).compare(Float(b) * Float(c))), sgn(want));
    ++cases;
  }
  std::printf("float determinant cases: %zu\n", cases);
}

// Karatsuba products (both operands >= 400 limbs) against the schoolbook
// product of the mantissas and against GMP.  Raw operands with a zero low
// half make the low parts zero; zero blocks at the split point make the high
// parts normalise to a nonzero exponent; a short second operand leaves the
// low parts with zero limbs on top.
TEST(FloatRingVsGmp, KaratsubaProducts) {
  std::mt19937_64 rng(77003);
  struct Shape {
    std::size_t nx, ny;
    bool zero_low_half;
    bool zero_block_at_split;
  };
  const Shape shapes[] = {{400, 400, false, false},  {401, 777, false, true},  {1000, 1000, false, false},
                          {1000, 1000, true, false}, {800, 1200, false, true}, {399, 5000, false, false}};
  std::size_t cases = 0;
  for (const Shape& s : shapes) {
    for (int sign_case = 0; sign_case < 2; ++sign_case) {
      Limbs lx = zulexp_test::RandomLimbs(rng, s.nx), ly = zulexp_test::RandomLimbs(rng, s.ny);
      const std::size_t k = std::min(s.nx, s.ny) / 2;
      if (s.zero_low_half) std::fill(lx.begin(), lx.begin() + static_cast<std::ptrdiff_t>(k), 0u);
      if (s.zero_block_at_split) {
        std::fill(lx.begin() + static_cast<std::ptrdiff_t>(k),
                  lx.begin() + static_cast<std::ptrdiff_t>(k + 20), 0u);
        std::fill(ly.begin() + static_cast<std::ptrdiff_t>(k - 10),
                  ly.begin() + static_cast<std::ptrdiff_t>(k + 3), 0u);
      }
      lx.front() |= s.zero_low_half ? 0u : 1u;
      const ZULExpSign_t sx = sign_case ? ZULExpNEGATIVE : ZULExpPOSITIVE;
      const Float x = Access::MakeRaw(Access::Make(lx, sx), -100);
      const Float y = Access::MakeRaw(Access::Make(ly, ZULExpNEGATIVE), 37);
      const Float product = x * y;
      const Float schoolbook(Access::Mantissa(x) * Access::Mantissa(y), -63);
      ExpectResult(product, ToMpq(x) * ToMpq(y), "karatsuba vs gmp");
      ASSERT_EQ(Access::Limbs(Access::Mantissa(product)), Access::Limbs(Access::Mantissa(schoolbook)));
      ASSERT_EQ(Access::Exponent(product), Access::Exponent(schoolbook));
      ASSERT_EQ(product.Sign(), schoolbook.Sign());
      ++cases;
    }
  }
  std::printf("karatsuba cases: %zu\n", cases);
}

// LowerBound <= value <= UpperBound with either switch, in every rounding
// mode, on values inside the normal double range.
TEST(FloatRingVsGmp, Bounds) {
  std::mt19937_64 rng(77004);
  auto moderate = [&rng]() {
    const double m = static_cast<double>(rng() >> 11) * (rng() % 2 ? 1 : -1);
    return std::ldexp(m, static_cast<int>(rng() % 400) - 200 - 53);
  };
  const int modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
  std::size_t cases = 0;
  for (int i = 0; i < 3000; ++i) {
    const double a = moderate(), b = moderate(), c = moderate();
    const double d = (i % 3 != 0 || a == 0) ? moderate() : b * c / a;
    Float v = Float(a) * Float(d) - Float(b) * Float(c);
    if (i % 5 == 0) v = Float(a);  // unnormalised two-limb mantissas too
    const mpq_class q = ToMpq(v);
    for (bool new_approximate : {false, true}) {
      ZULExpEnableNewApproximate scope(new_approximate);
      for (int mode : modes) {
        std::fesetround(mode);
        const double lo = v.LowerBound(), hi = v.UpperBound();
        std::fesetround(FE_TONEAREST);
        ASSERT_LE(mpq_class(lo), q) << i << " " << new_approximate << " " << mode;
        ASSERT_GE(mpq_class(hi), q) << i << " " << new_approximate << " " << mode;
        ASSERT_LE(hi - lo, std::fabs(v.Estimate()) * 0x1p-48);
        ++cases;
      }
    }
  }
  std::printf("float bound cases: %zu\n", cases);
}

// At the ends of the double range the bounds are never on the wrong side of
// the value, in every rounding mode and with either switch: a value above
// DBL_MAX has the upper bound +infinity and a finite lower bound, a value
// below -DBL_MAX the mirror, and below the normal range the bounds are
// multiples of 2^-1074 on either side (with the exact mantissa bounds of
// the new approximation and at most two limbs, the two neighbours).
void ExpectBoundsAtRangeEdges(const Float& v, const std::string& what) {
  const double inf = std::numeric_limits<double>::infinity();
  const mpq_class q = ToMpq(v), max(DBL_MAX), min_normal(DBL_MIN);
  const int modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
  for (bool new_approximate : {false, true}) {
    ZULExpEnableNewApproximate scope(new_approximate);
    for (int mode : modes) {
      std::fesetround(mode);
      const double lo = v.LowerBound(), hi = v.UpperBound();
      std::fesetround(FE_TONEAREST);
      const std::string where =
          what + " switch " + std::to_string(new_approximate) + " mode " + std::to_string(mode);
      ASSERT_FALSE(std::isnan(lo) || std::isnan(hi)) << where;
      ASSERT_TRUE(lo == -inf || (lo != inf && mpq_class(lo) <= q)) << where << " lower " << lo;
      ASSERT_TRUE(hi == inf || (hi != -inf && mpq_class(hi) >= q)) << where << " upper " << hi;
      if (q > max) {
        ASSERT_EQ(hi, inf) << where;
        ASSERT_TRUE(std::isfinite(lo)) << where;
      } else if (q < -max) {
        ASSERT_EQ(lo, -inf) << where;
        ASSERT_TRUE(std::isfinite(hi)) << where;
      } else {
        ASSERT_TRUE(q <= 0 || std::isfinite(lo)) << where;
        ASSERT_TRUE(q >= 0 || std::isfinite(hi)) << where;
      }
      if (new_approximate && abs(q) < min_normal && Access::Limbs(Access::Mantissa(v)).size() <= 2) {
        ASSERT_LE(hi - lo, 0x1p-1074) << where;
      }
    }
  }
}

TEST(FloatRingVsGmp, BoundsAtRangeEdges) {
  const double tiny = 0x1p-1074;
  const struct {
    const char* name;
    Float v;
  } cases[] = {
      {"DBL_MAX * DBL_MAX", Float(DBL_MAX) * Float(DBL_MAX)},
      {"DBL_MAX * (1 + 2^-52)", Float(DBL_MAX) * Float(1 + 0x1p-52)},
      {"2^1100", Float(0x1p550) * Float(0x1p550)},
      {"2^1100 + 2^-1074 (many limbs)", Float(0x1p550) * Float(0x1p550) + Float(tiny)},
      {"DBL_MAX + half an ulp", Float(DBL_MAX) + Float(0x1p970)},
      {"DBL_MAX + 2^-1074", Float(DBL_MAX) + Float(tiny)},
      {"DBL_MAX", Float(DBL_MAX)},
      {"DBL_MAX - 2^-1074", Float(DBL_MAX) - Float(tiny)},
      {"2^1024 (from +inf)", Float(std::numeric_limits<double>::infinity())},
      {"2^-1074 * 2^-1074", Float(tiny) * Float(tiny)},
      {"2^-1074 * 3.5", Float(tiny) * Float(3.5)},
      {"2^-1074 * 0.5", Float(tiny) * Float(0.5)},
      {"2^-1074 * 0.75", Float(tiny) * Float(0.75)},
      {"0x1.8p-1040 * 0x1.8p-30", Float(0x1.8p-1040) * Float(0x1.8p-30)},
      {"DBL_MIN * (1 - 2^-53)", Float(DBL_MIN) * Float(1 - 0x1p-53)},
      {"DBL_MIN * DBL_MIN", Float(DBL_MIN) * Float(DBL_MIN)},
      {"106-bit subnormal product", Float(0x1.123456789abcdp-1000) * Float(0x1.fedcba9876543p-60)},
      {"DBL_MIN - 2^-1074 * 0.5", Float(DBL_MIN) - Float(tiny) * Float(0.5)},
      {"2^-1074", Float(tiny)},
      {"(DBL_MAX^2) * 2^-2100, normal",
       Float(DBL_MAX) * Float(DBL_MAX) * Float(0x1p-1000) * Float(0x1p-1000) * Float(0x1p-100)},
  };
  for (const auto& c : cases) {
    ExpectBoundsAtRangeEdges(c.v, c.name);
    ExpectBoundsAtRangeEdges(Float(0.0) - c.v, std::string("-(") + c.name + ")");
  }
  // Products and sums of products landing on either side of 2^1024 and
  // across the subnormal range.
  std::mt19937_64 rng(77005);
  auto near = [&rng](int e) {
    const double m = static_cast<double>((rng() >> 11) | 1) * (rng() % 2 ? 1 : -1);
    return std::ldexp(m, e - 53 + static_cast<int>(rng() % 5) - 2);
  };
  for (int i = 0; i < 2000; ++i) {
    const int e = i % 2 == 0 ? 512 : -510 - static_cast<int>(rng() % 60);
    Float v = Float(near(e)) * Float(near(e));
    if (i % 3 == 0) v += Float(near(e)) * Float(near(e));
    ExpectBoundsAtRangeEdges(v, "random " + std::to_string(i));
  }
}

// ---------------------------------------------------------------- switch

TEST(NewApproximateSwitch, BoundsOfOne) {
  const Float one(1.0);
  ASSERT_FALSE(zulexp_detail::NewApproximateEnabled());
  EXPECT_EQ(one.LowerBound(), 1 - 0x1p-49);
  EXPECT_EQ(one.UpperBound(), 1 + 0x1p-49);
  {
    ZULExpEnableNewApproximate on;
    EXPECT_EQ(one.LowerBound(), 1.0);
    EXPECT_EQ(one.UpperBound(), 1.0);
    {
      ZULExpEnableNewApproximate off(false);
      EXPECT_EQ(one.LowerBound(), 1 - 0x1p-49);
    }
    EXPECT_EQ(one.LowerBound(), 1.0);
  }
  EXPECT_EQ(one.UpperBound(), 1 + 0x1p-49);
  EXPECT_EQ(Float(0.0).LowerBound(), 0.0);
  EXPECT_EQ(Float(-0.0).UpperBound(), 0.0);
}

TEST(NewApproximateSwitch, IsPerThread) {
  const Float one(1.0);
  ZULExpEnableNewApproximate on;
  double other_lower = 0.0, other_lower_enabled = 0.0;
  std::thread t([&] {
    other_lower = one.LowerBound();
    ZULExpEnableNewApproximate in_thread;
    other_lower_enabled = one.LowerBound();
  });
  t.join();
  EXPECT_EQ(other_lower, 1 - 0x1p-49);
  EXPECT_EQ(other_lower_enabled, 1.0);
  EXPECT_EQ(one.LowerBound(), 1.0);
  std::thread u([&] {
    ZULExpEnableNewApproximate off(false);
    other_lower = one.LowerBound();
  });
  u.join();
  EXPECT_EQ(other_lower, 1 - 0x1p-49);
  EXPECT_EQ(one.LowerBound(), 1.0);
}

}  // namespace

// The direct difference of two doubles builds exactly the representation of
// the generic path (same limbs, same exponent), on both sides of its
// 74-bit alignment limit, with zeros, subnormals and the extremes.
TEST(FloatRingVsGmp, DirectDifferenceMatchesGenericPath) {
  std::mt19937_64 rng(77003);
  std::vector<std::pair<double, double>> pairs = {
      {0.0, 0.0},          {-0.0, 3.5},          {3.5, -0.0},          {1.0, 1.0},
      {1.0, -1.0},         {0x1p-1074, 0.0},     {0x1p-1074, -0x1p-1074}, {0x1p-1022, 0x1p-1074},
      {1.0, 0x1p-74},      {1.0, 0x1p-75},       {1.0, 0x1p-130},      {0x1p74, 1.0},
      {0x1p75, -1.0},      {DBL_MAX, -DBL_MAX},  {DBL_MAX, DBL_MAX},   {1.0, 1e-30},
      {0.5, 0.5 + 0x1p-53}, {-3.0, 0x1.fffffffffffffp1}};
  for (int i = 0; i < 20000; ++i) {
    const double a = zulexp_test::RandomDouble(rng);
    double b = zulexp_test::RandomDouble(rng, a);
    if (i % 4 == 0) b = std::ldexp(a, -static_cast<int>(rng() % 90));
    if (i % 4 == 1) b = -std::nextafter(a, 0.0);
    pairs.push_back({a, b});
  }
  for (const auto& [a, b] : pairs) {
    const Float direct = ZULExpDifference<Float>(a, b);
    const Float generic = Float(a) - Float(b);
    ASSERT_EQ(Access::Limbs(Access::Mantissa(direct)), Access::Limbs(Access::Mantissa(generic))) << a << " " << b;
    ASSERT_EQ(direct.Sign(), generic.Sign()) << a << " " << b;
    if (!generic.IsZero()) {
      ASSERT_EQ(Access::Exponent(direct), Access::Exponent(generic)) << a << " " << b;
    }
    ASSERT_EQ(ToMpq(direct), mpq_class(a) - mpq_class(b));
  }
  std::printf("direct difference cases: %zu\n", pairs.size());
}

// The compound operators, which work in the left operand's own limbs where
// they can, give exactly the binary operators' results (limbs, sign,
// exponent), on operands of equal and of different exponents, cancelling
// ones included.
TEST(FloatRingVsGmp, CompoundOperatorsMatchBinaryOperators) {
  std::mt19937_64 rng(77004);
  std::size_t cases = 0;
  auto same = [](const Float& x, const Float& y) {
    return Access::Limbs(Access::Mantissa(x)) == Access::Limbs(Access::Mantissa(y)) && x.Sign() == y.Sign() &&
           (x.IsZero() || Access::Exponent(x) == Access::Exponent(y));
  };
  for (int i = 0; i < 20000; ++i) {
    const double a = zulexp_test::RandomDouble(rng);
    double b = zulexp_test::RandomDouble(rng, a);
    if (i % 3 == 0) b = std::ldexp(std::nextafter(1.0, 2.0), std::ilogb(a)) * (i % 2 ? 1 : -1);  // same binade
    if (i % 7 == 0) b = a;                                                                           // cancels
    Float x = ZULExpDifference<Float>(a, 0.5 * b), y(b);
    if (i % 5 == 0) y = Float(a) * Float(b);
    for (int op = 0; op < 3; ++op) {
      Float c = x;
      const Float want = op == 0 ? x + y : op == 1 ? x - y : x * y;
      if (op == 0) c += y;
      if (op == 1) c -= y;
      if (op == 2) c *= y;
      ASSERT_TRUE(same(c, want)) << op << " " << a << " " << b;
      ++cases;
    }
    // The forms for temporary operands.
    const Float fa(a), fb(b);
    ASSERT_TRUE(same(Float(a) * Float(b), fa * fb));
    ASSERT_TRUE(same(Float(a) * fb, fa * fb));
    ASSERT_TRUE(same(fa * Float(b), fa * fb));
    ASSERT_TRUE(same(Float(a) + Float(b), fa + fb));
    ASSERT_TRUE(same(Float(a) + fb, fa + fb));
    ASSERT_TRUE(same(fa + Float(b), fa + fb));
    ASSERT_TRUE(same(Float(a) - fb, fa - fb));
    ASSERT_TRUE(same(Float(a) - Float(b), fa - fb));
    Float self = x;
    self *= self;
    ASSERT_TRUE(same(self, x * x));
    self = x;
    self += self;
    ASSERT_TRUE(same(self, x + x));
    self = x;
    self -= self;
    ASSERT_TRUE(self.IsZero());
  }
  // Every alignment shift from 0 to 300 bits, both ways round, across the
  // point where the left operand's limbs run out of room.
  for (int k = 0; k <= 300; ++k) {
    for (double sign : {1.0, -1.0}) {
      const Float x = ZULExpDifference<Float>(1.0 + 0x1p-40, 0x1p-60);
      const Float y(sign * std::ldexp(1.5 + 0x1p-50, -k)), z(sign * std::ldexp(1.25, k));
      for (const Float* other : {&y, &z}) {
        Float a = x, b = *other;
        a += *other;
        b -= x;
        ASSERT_TRUE(same(a, x + *other)) << k;
        ASSERT_TRUE(same(b, *other - x)) << k;
        cases += 2;
      }
    }
  }
  std::printf("compound operator cases: %zu\n", cases);
}
