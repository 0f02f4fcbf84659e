// ZULExpBigIntegerTS against GMP: arithmetic, comparison and shifts limb for
// limb, the bound pairs and the estimate as exact rationals, and the
// documented edge cases.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "numbers/ZULExpSwitchesInternal.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::Access;
using zulexp_test::Limbs;
using BigInt = ZULExpBigIntegerTS;

// got == want, with trimmed limbs (also where an operand is zero or
// untrimmed).
void ExpectEqualTo(const BigInt& got, const mpz_class& want, const std::string& what) {
  ASSERT_EQ(Access::Limbs(got), zulexp_test::LimbsOf(want)) << what;
  ASSERT_EQ(static_cast<int>(got.Sign()), zulexp_test::Sign(want)) << what;
}

// ---------------------------------------------------------------- edge cases

struct LimbCase {
  const char* name;
  std::function<BigInt()> make;
  Limbs limbs;
  int sign;
};

TEST(BigIntegerEdgeCases, LimbsAndSigns) {
  const BigInt five_two_limbs(5u, 0u, ZULExpPOSITIVE);
  const BigInt max_limb(0xFFFFFFFFu, ZULExpPOSITIVE);
  const BigInt two_pow_32(0u, 1u, ZULExpPOSITIVE);
  const BigInt x = Access::Make({1, 0xFFFFFFFFu, 7}, ZULExpNEGATIVE);
  const LimbCase cases[] = {
      {"int 0", [] { return BigInt(0); }, {}, 0},
      {"default is undefined", [] { return BigInt(); }, {}, ZULExpSIGNUNKNOWN},
      {"int 7", [] { return BigInt(7); }, {7}, 1},
      {"most negative int", [] { return BigInt(std::numeric_limits<int>::min()); }, {0x80000000u}, -1},
      {"unsigned with sign 0", [] { return BigInt(7u, ZULExpZERO); }, {}, 0},
      {"unsigned 0", [] { return BigInt(0u, ZULExpNEGATIVE); }, {}, 0},
      {"two limbs, both 0", [] { return BigInt(0u, 0u, ZULExpPOSITIVE); }, {}, 0},
      {"two limbs, sign 0", [] { return BigInt(1u, 2u, ZULExpZERO); }, {}, 0},
      {"two limbs keep a zero high limb", [&] { return five_two_limbs; }, {5, 0}, 1},
      {"plus zero trims", [&] { return five_two_limbs + BigInt(0); }, {5}, 1},
      {"zero plus trims", [&] { return BigInt(0) + five_two_limbs; }, {5}, 1},
      {"minus zero trims", [&] { return five_two_limbs - BigInt(0); }, {5}, 1},
      {"plus one trims", [&] { return five_two_limbs + BigInt(1); }, {6}, 1},
      {"x + (-x)", [&] { return x + (-x); }, {}, 0},
      {"x - x", [&] { return x - x; }, {}, 0},
      {"0 - x", [&] { return BigInt(0) - x; }, {1, 0xFFFFFFFFu, 7}, 1},
      {"carry into a new limb", [&] { return max_limb + BigInt(1); }, {0, 1}, 1},
      {"borrow trims", [&] { return two_pow_32 - BigInt(1); }, {0xFFFFFFFFu}, 1},
      {"(2^32-1)^2", [&] { return max_limb * max_limb; }, {1, 0xFFFFFFFEu}, 1},
      {"zero times undefined", [] { return BigInt(0) * BigInt(); }, {}, 0},
      {"undefined times zero", [] { return BigInt() * BigInt(0); }, {}, 0},
      {"undefined times 5", [] { return BigInt() * BigInt(5); }, {}, ZULExpSIGNUNKNOWN},
      {"negate zero", [] { return -BigInt(0); }, {}, 0},
      {"negate undefined", [] { return -BigInt(); }, {}, ZULExpSIGNUNKNOWN},
      {"shift by 0 copies", [] { return BigInt(3).LeftShift(0); }, {3}, 1},
      {"shift by 32", [] { return BigInt(3).LeftShift(32); }, {0, 3}, 1},
      {"shift by 33 keeps a zero carry limb", [] { return BigInt(3).LeftShift(33); }, {0, 6, 0}, 1},
      {"shift carries out", [] { return BigInt(-2147483647 - 1).LeftShift(1); }, {0, 1}, -1},
      {"compound +=",
       [&] {
         BigInt r = max_limb;
         r += BigInt(1);
         return r;
       },
       {0, 1},
       1},
      {"compound -=",
       [&] {
         BigInt r = BigInt(1);
         r -= max_limb;
         return r;
       },
       {0xFFFFFFFEu},
       -1},
      {"compound *=",
       [&] {
         BigInt r = BigInt(-3);
         r *= max_limb;
         return r;
       },
       {0xFFFFFFFDu, 2},
       -1},
  };
  for (const LimbCase& c : cases) {
    const BigInt v = c.make();
    EXPECT_EQ(Access::Limbs(v), c.limbs) << c.name;
    EXPECT_EQ(static_cast<int>(v.Sign()), c.sign) << c.name;
    EXPECT_EQ(v.size(), c.limbs.size()) << c.name;
  }
}

// Every operation with a zero operand, on operands with zero limbs at the
// top (the two-limb constructor, LeftShift's carry limb, raw limbs): the
// result has the value GMP gives and no zero top limb.
TEST(BigIntegerEdgeCases, ZeroOperandsOnUntrimmedOperands) {
  const BigInt untrimmed[] = {
      BigInt(7u, 0u, ZULExpPOSITIVE),
      BigInt(7u, 0u, ZULExpNEGATIVE),
      BigInt(3).LeftShift(33),
      Access::Make({0xFFFFFFFFu, 2, 0, 0}, ZULExpNEGATIVE),
      Access::Make({0, 0, 1, 0}, ZULExpPOSITIVE),
  };
  const BigInt zero(0);
  const struct {
    const char* name;
    std::function<BigInt(const BigInt&)> apply;
    int sign_of_result;  // the result is sign_of_result * u
  } ops[] = {
      {"0 + u", [&](const BigInt& u) { return zero + u; }, 1},
      {"u + 0", [&](const BigInt& u) { return u + zero; }, 1},
      {"u - 0", [&](const BigInt& u) { return u - zero; }, 1},
      {"0 - u", [&](const BigInt& u) { return zero - u; }, -1},
      {"-u", [](const BigInt& u) { return -u; }, -1},
      {"-(-u)", [](const BigInt& u) { return -(-u); }, 1},
      {"0 += u",
       [&](const BigInt& u) {
         BigInt r = zero;
         r += u;
         return r;
       },
       1},
      {"0 -= u",
       [&](const BigInt& u) {
         BigInt r = zero;
         r -= u;
         return r;
       },
       -1},
      {"u += 0",
       [&](const BigInt& u) {
         BigInt r = u;
         r += zero;
         return r;
       },
       1},
      {"u -= 0",
       [&](const BigInt& u) {
         BigInt r = u;
         r -= zero;
         return r;
       },
       1},
      {"u * 0", [&](const BigInt& u) { return u * zero; }, 0},
      {"0 * u", [&](const BigInt& u) { return zero * u; }, 0},
      {"u *= 0",
       [&](const BigInt& u) {
         BigInt r = u;
         r *= zero;
         return r;
       },
       0},
      {"u * 1", [](const BigInt& u) { return u * BigInt(1); }, 1},
  };
  for (const BigInt& u : untrimmed) {
    ASSERT_EQ(Access::Limbs(u).back(), 0u);  // the operand is untrimmed
    const mpz_class mu = zulexp_test::ToMpz(u);
    for (const auto& op : ops) {
      const BigInt got = op.apply(u);
      ExpectEqualTo(got, op.sign_of_result * mu, std::string(op.name) + " on " + mu.get_str(16));
      EXPECT_EQ(got.size(), zulexp_test::LimbsOf(mu).size() * (op.sign_of_result != 0 ? 1u : 0u)) << op.name;
    }
  }
}

TEST(BigIntegerEdgeCases, Queries) {
  const BigInt undefined;
  EXPECT_FALSE(undefined.IsZero());
  EXPECT_TRUE(undefined.IsNegative());
  EXPECT_FALSE(undefined.IsPositive());
  BigInt u = undefined;
  u.FlipSign();
  EXPECT_EQ(u.Sign(), ZULExpSIGNUNKNOWN);
  BigInt z(0);
  z.FlipSign();
  EXPECT_TRUE(z.IsZero());
  BigInt p(4);
  p.FlipSign();
  EXPECT_TRUE(p.IsNegative());

  // Moving steals the limbs and leaves the sign.
  BigInt a = Access::Make({1, 2, 3}, ZULExpNEGATIVE);
  BigInt b = std::move(a);
  EXPECT_EQ(a.size(), 0u);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(a.Sign(), ZULExpNEGATIVE);
  EXPECT_EQ(Access::Limbs(b), (Limbs{1, 2, 3}));
  BigInt c(9);
  c.swap(b);
  EXPECT_EQ(Access::Limbs(b), Limbs{9});
  EXPECT_EQ(c.Sign(), ZULExpNEGATIVE);

  BigInt r = Access::Make({0, 0, 7}, ZULExpPOSITIVE);
  EXPECT_EQ(r.NumberOfRightZeros(), 2);
  int e = 5;
  r.SelfRightBlockShift(r.NumberOfRightZeros(), e);
  EXPECT_EQ(Access::Limbs(r), Limbs{7});
  EXPECT_EQ(e, 69);
  r.SelfRightBlockShift(0, e);
  EXPECT_EQ(e, 69);
  EXPECT_EQ(r.NumberOfRightZeros(), 0);
  EXPECT_EQ(BigInt(0).NumberOfRightZeros(), -1);
  EXPECT_EQ(Access::Make({0, 0}, ZULExpPOSITIVE).NumberOfRightZeros(), -1);
}

TEST(BigIntegerEdgeCases, ConvertToDouble) {
  ASSERT_FALSE(zulexp_detail::LowAccuracyConvert()) << "run without ZULMathExpLowAccuracyConvert";
  struct Case {
    BigInt x;
    double m;
    int e;
  } cases[] = {
      {BigInt(0), 0.0, 0},
      {BigInt(-3), -0x3p-32, 32},
      {BigInt(5u, 0u, ZULExpPOSITIVE), 0x5p-64, 64},
      {Access::Make({0, 0, 1}, ZULExpPOSITIVE), 0x1p-32, 96},
      // The third limb from the top enters: 2^64 + 2^32 - 1.
      {Access::Make({0xFFFFFFFFu, 0, 1}, ZULExpNEGATIVE), -(0x1p-32 + 0x1p-64), 96},
  };
  for (const Case& c : cases) {
    double m = 1.0;
    int e = 1;
    c.x.ConvertToDouble(m, e);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(e, c.e);
    EXPECT_EQ(c.x.ConvertToDouble(), std::make_pair(c.m, c.e));
  }
}

TEST(BigIntegerEdgeCases, DocumentedBounds) {
  using P = std::pair<double, int>;
  struct Case {
    const char* name;
    BigInt x;
    P lower, upper;
  } cases[] = {
      {"zero", BigInt(0), {0.0, 0}, {0.0, 0}},
      {"one limb", BigInt(-7), {-7.0, 0}, {-7.0, 0}},
      {"two limbs, 53 bits",
       BigInt(12345u, 1u << 20, ZULExpPOSITIVE),
       {0x1p52 + 12345, 0},
       {0x1p52 + 12345, 0}},
      {"2^53 + 1", BigInt(1u, 1u << 21, ZULExpPOSITIVE), {0x1p52, 1}, {0x1p52 + 1, 1}},
      {"-(2^53 + 1)", BigInt(1u, 1u << 21, ZULExpNEGATIVE), {-(0x1p52 + 1), 1}, {-0x1p52, 1}},
      {"2^54 exact", BigInt(0u, 1u << 22, ZULExpPOSITIVE), {0x1p52, 2}, {0x1p52, 2}},
      // Three limbs, top two with 33 bits: 20 bits of the third join; the
      // ceiling is exact when the 12 discarded bits are zero.
      {"three limbs exact",
       Access::Make({0xABCDE000u, 0, 1}, ZULExpPOSITIVE),
       {0x1p52 + 0xABCDE, 12},
       {0x1p52 + 0xABCDE, 12}},
      {"three limbs inexact",
       Access::Make({0xABCDE001u, 0, 1}, ZULExpPOSITIVE),
       {0x1p52 + 0xABCDE, 12},
       {0x1p52 + 0xABCDF, 12}},
      // Top two limbs with 64 bits: the ceiling adds a unit unconditionally.
      {"three limbs, full top",
       Access::Make({0, 0, 0x80000000u}, ZULExpPOSITIVE),
       {0x1p52, 43},
       {0x1p52 + 1, 43}},
      {"2^96", Access::Make({0, 0, 0, 1}, ZULExpPOSITIVE), {0x1p52, 44}, {0x1p52 + 1, 44}},
      {"-2^96", Access::Make({0, 0, 0, 1}, ZULExpNEGATIVE), {-(0x1p52 + 1), 44}, {-0x1p52, 44}},
      // The increment may reach 2^53.
      {"carry to 2^53",
       Access::Make({0, 0xFFFFFFFFu, 0x001FFFFFu}, ZULExpPOSITIVE),
       {0x1p53 - 1, 32},
       {0x1p53, 32}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.x.LowerBound(), c.lower) << c.name;
    EXPECT_EQ(c.x.UpperBound(), c.upper) << c.name;
  }
}

std::string VisuOf(const BigInt& x) {
  testing::internal::CaptureStdout();
  x.Visu();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(BigIntegerEdgeCases, Visu) {
  EXPECT_EQ(VisuOf(BigInt(-258)), " Val = 102 [1] sign -1\n");
  EXPECT_EQ(VisuOf(BigInt(0xABCu, 0u, ZULExpPOSITIVE)), " Val = abc 0 [2] sign 1\n");
  EXPECT_EQ(VisuOf(BigInt(0)), " Val = [0] sign 0\n");
  EXPECT_EQ(VisuOf(BigInt()), " Val = [0] sign -2\n");
}

TEST(LowAccuracySwitch, ParseRule) {
  const struct {
    const char* value;
    bool on;
  } cases[] = {{"true", true},   {"TRUE", true},   {"Yes", true},   {"yes", true},   {"1", true},
               {"true ", false}, {" true", false}, {"2", false},    {"on", false},   {"false", false},
               {"", false},      {"0", false},     {"yess", false}, {nullptr, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(zulexp_detail::ParseLowAccuracyValue(c.value), c.on) << (c.value ? c.value : "(unset)");
  }
}

// ---------------------------------------------------------------- differential

class BigIntegerVsGmp : public testing::Test {
 protected:
  // Operands: the edge values, then random magnitudes of 1..64 limbs; every
  // fourth random operand carries an untrimmed zero top limb, as the
  // two-limb constructor and the left shift can leave one.
  std::vector<BigInt> Operands() {
    std::vector<BigInt> ops;
    const Limbs edges[] = {{},
                           {0x80000000u},
                           {0xFFFFFFFFu},
                           {0, 1},
                           {0, 0, 1},
                           {0xFFFFFFFFu, 0xFFFFFFFFu},
                           Limbs(5, 0xFFFFFFFFu),
                           Limbs(64, 0xFFFFFFFFu),
                           {1, 0, 0, 0, 1}};
    for (const Limbs& l : edges) {
      if (l.empty()) {
        ops.push_back(BigInt(0));
        continue;
      }
      ops.push_back(Access::Make(l, ZULExpPOSITIVE));
      ops.push_back(Access::Make(l, ZULExpNEGATIVE));
    }
    for (int i = 0; i < 120; ++i) {
      Limbs l = zulexp_test::RandomLimbs(rng_, 1 + rng_() % 64);
      if (i % 4 == 3) l.push_back(0);
      ops.push_back(Access::Make(std::move(l), zulexp_test::RandomSign(rng_)));
    }
    return ops;
  }

  std::mt19937_64 rng_{20240611};
};

TEST_F(BigIntegerVsGmp, ArithmeticAndCompare) {
  const std::vector<BigInt> ops = Operands();
  std::size_t cases = 0;
  for (const BigInt& a : ops) {
    const mpz_class ma = zulexp_test::ToMpz(a);
    ExpectEqualTo(-a, -ma, "unary minus");
    for (const BigInt& b : ops) {
      const mpz_class mb = zulexp_test::ToMpz(b);
      ExpectEqualTo(a + b, ma + mb, "a + b");
      ExpectEqualTo(a - b, ma - mb, "a - b");
      ExpectEqualTo(a * b, ma * mb, "a * b");
      BigInt c = a;
      c += b;
      ExpectEqualTo(c, ma + mb, "a += b");
      c = a;
      c -= b;
      ExpectEqualTo(c, ma - mb, "a -= b");
      c = a;
      c *= b;
      ExpectEqualTo(c, ma * mb, "a *= b");
      ASSERT_EQ(Access::CompareMagnitudes(a, b), sgn(mpz_class(abs(ma)) - mpz_class(abs(mb))));
      // Signed comparison through the exact float, with equal exponents and
      // with the left operand scaled by 2^35 (the exact-difference path).
      const ZULExpFloatRingExtensionTS fa(a, 0), fb(b, 0), fa35(a, 35);
      ASSERT_EQ(static_cast<int>(fa.compare(fb)), sgn(mpz_class(ma - mb)));
      ASSERT_EQ(static_cast<int>(fa35.compare(fb)), sgn(mpz_class((ma << 35) - mb)));
      cases += 8;
    }
  }
  std::printf("big-integer differential cases: %zu\n", cases);
}

// Every pair of short operands, limb for limb: the sums, differences and
// products of up to four limbs take 128-bit paths, equal digit counts up
// to sixteen limbs unrolled products, odd counts a padded copy.  Operands of
// 1..17 limbs, random or all ones (carries through every limb and out of
// the top one), and up to five limbs also with one or two zero limbs on top
// (untrimmed, longer than the other operand); the compound forms run in
// copies, whose room is exactly their length, and in operands with room to
// spare.
TEST(BigIntegerShortOperands, AllPairsAgainstGmp) {
  std::mt19937_64 rng(20240612);
  std::vector<BigInt> ops = {BigInt(0)};
  for (std::size_t n = 1; n <= 17; ++n) {
    for (int pattern = 0; pattern < 2; ++pattern) {
      Limbs l(n, 0xFFFFFFFFu);
      if (pattern == 0) l = zulexp_test::RandomLimbs(rng, n);
      for (int extra = 0; extra <= (n <= 5 ? 2 : 0); ++extra) {
        Limbs u = l;
        u.resize(n + static_cast<std::size_t>(extra), 0u);
        ops.push_back(Access::Make(u, ZULExpPOSITIVE));
        ops.push_back(Access::Make(u, ZULExpNEGATIVE));
      }
    }
  }
  std::size_t cases = 0;
  for (const BigInt& a : ops) {
    const mpz_class ma = zulexp_test::ToMpz(a);
    for (const BigInt& b : ops) {
      const mpz_class mb = zulexp_test::ToMpz(b);
      ExpectEqualTo(a + b, ma + mb, "a + b");
      ExpectEqualTo(a - b, ma - mb, "a - b");
      ExpectEqualTo(a * b, ma * mb, "a * b");
      BigInt roomy = a * BigInt(1);  // room of a product: spare limbs
      roomy *= b;
      ExpectEqualTo(roomy, ma * mb, "roomy *= b");
      BigInt tight = a;
      tight *= b;
      ExpectEqualTo(tight, ma * mb, "tight *= b");
      cases += 5;
    }
  }
  std::printf("short-operand differential cases: %zu\n", cases);
}

TEST_F(BigIntegerVsGmp, Shifts) {
  std::size_t cases = 0;
  for (const BigInt& a : Operands()) {
    if (a.IsZero()) continue;
    const mpz_class ma = zulexp_test::ToMpz(a);
    for (int k : {0, 1, 31, 32, 33, 63, 64, 65, static_cast<int>(rng_() % 3000)}) {
      const BigInt s = a.LeftShift(k);
      // Exactly floor(k/32) + (k mod 32 != 0) + n limbs, value a * 2^k.
      ASSERT_EQ(s.size(), static_cast<std::size_t>(k / 32 + (k % 32 != 0) + a.size()));
      ASSERT_EQ(zulexp_test::ToMpz(s), mpz_class(ma << k));
      ASSERT_EQ(s.Sign(), a.Sign());
      // NumberOfRightZeros and SelfRightBlockShift undo the whole-limb part.
      BigInt t = s;
      int e = -7;
      const int zeros = t.NumberOfRightZeros();
      ASSERT_GE(zeros, k / 32);
      t.SelfRightBlockShift(zeros, e);
      ASSERT_NE(Access::Limbs(t).front(), 0u);
      ASSERT_EQ(e, -7 + 32 * zeros);
      ASSERT_EQ(mpz_class(zulexp_test::ToMpz(t) << (32 * zeros)), zulexp_test::ToMpz(s));
      ++cases;
    }
  }
  std::printf("shift differential cases: %zu\n", cases);
}

// LowerBound <= value <= UpperBound as exact rationals; the bound next to
// zero is the truncation (one more unit exceeds the magnitude), the other is
// at most one unit away from it; mantissas are integers of at most 53 bits.
// The estimate is within 2^-51 relative in round to nearest and 2^-50 in the
// directed modes.
TEST_F(BigIntegerVsGmp, BoundsAndEstimate) {
  ASSERT_FALSE(zulexp_detail::LowAccuracyConvert());
  std::size_t cases = 0;
  const int modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
  for (const BigInt& a : Operands()) {
    if (a.IsZero()) continue;
    const mpq_class v(zulexp_test::ToMpz(a));
    const auto lo = a.LowerBound();
    const auto hi = a.UpperBound();
    for (const auto& b : {lo, hi}) {
      ASSERT_EQ(b.first, std::trunc(b.first));
      ASSERT_LE(std::fabs(b.first), 0x1p53);
    }
    const mpq_class qlo = zulexp_test::Exact(lo.first, lo.second);
    const mpq_class qhi = zulexp_test::Exact(hi.first, hi.second);
    ASSERT_LE(qlo, v);
    ASSERT_GE(qhi, v);
    const bool trimmed = Access::Limbs(a).back() != 0;
    const auto& near = a.IsPositive() ? lo : hi;
    const auto& far = a.IsPositive() ? hi : lo;
    const mpq_class unit = zulexp_test::Exact(1.0, near.second);
    if (trimmed) {
      ASSERT_GT(abs(zulexp_test::Exact(near.first, near.second)) + unit, abs(v));
    }
    ASSERT_EQ(far.second, near.second);
    ASSERT_LE(std::fabs(far.first) - std::fabs(near.first), 1.0);
    if (trimmed) {
      for (int mode : modes) {
        std::fesetround(mode);
        const auto est = a.ConvertToDouble();
        std::fesetround(FE_TONEAREST);
        ASSERT_EQ(est.second, 32 * static_cast<int>(a.size()));
        const mpq_class err = abs(mpq_class(zulexp_test::Exact(est.first, est.second) - v));
        ASSERT_LE(err, zulexp_test::TimesPowerOfTwo(abs(v), mode == FE_TONEAREST ? -51 : -50)) << mode;
      }
    }
    ++cases;
  }
  std::printf("bound differential cases: %zu\n", cases);
}

}  // namespace
