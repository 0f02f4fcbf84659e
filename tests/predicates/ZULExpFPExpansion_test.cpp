// ZULExpFPExpansion: exactness of sums, differences and products against GMP
// rationals, the shape of every renormalized result, the error-free
// transformations of two doubles, signs, value semantics and IEEE edge cases.
#include "predicates/ZULExpFPExpansion.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

namespace {

using E = ZULExpFPExpansion;

std::vector<double> Components(const E& e) {
  std::vector<double> c;
  for (int i = 0; i < e.NbComponents(); ++i) c.push_back(e.Component(i));
  return c;
}

E FromComponents(const std::vector<double>& c) {
  // Built by exact sums, so the result is renormalized.
  E e(c.empty() ? 0.0 : c[0]);
  for (size_t i = 1; i < c.size(); ++i) e += E(c[i]);
  return e;
}

mpq_class Value(const E& e) {
  mpq_class s = 0;
  for (int i = 0; i < e.NbComponents(); ++i) s += mpq_class(e.Component(i));
  return s;
}

double HalfUlp(double x) {
  const double a = std::fabs(x);
  return (std::nextafter(a, INFINITY) - a) / 2;
}

// The shape every renormalized result has: components in decreasing
// magnitude, each at most half an ulp of its predecessor (nonoverlapping,
// and the leading component is within ~half an ulp of the value), zeros only
// at the end, and nothing at all for a zero value.
::testing::AssertionResult IsRenormalized(const E& r, const mpq_class& value) {
  const int n = r.NbComponents();
  if (value == 0 && n != 0) return ::testing::AssertionFailure() << "zero value with " << n << " components";
  int nonzero = n;
  while (nonzero > 0 && r.Component(nonzero - 1) == 0) --nonzero;
  for (int i = 0; i < nonzero; ++i) {
    if (r.Component(i) == 0) return ::testing::AssertionFailure() << "zero component " << i << " before the tail";
  }
  for (int i = 0; i + 1 < nonzero; ++i) {
    const double a = r.Component(i), b = r.Component(i + 1);
    if (!(std::fabs(b) <= HalfUlp(a))) {
      return ::testing::AssertionFailure() << "components " << i << " and " << i + 1 << " overlap: " << a << " " << b;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ExactAndRenormalized(const E& r, const mpq_class& want) {
  if (Value(r) != want) return ::testing::AssertionFailure() << "inexact result";
  return IsRenormalized(r, want);
}

// Random doubles: a random 53-bit significand, sign and exponent in
// [lo, hi]; with `short_mantissa` only the top 8 bits are random, which makes
// exact ties and exact cancellations frequent.
class RandomDoubles {
 public:
  explicit RandomDoubles(uint64_t seed) : rng_(seed) {}
  double Next(int lo, int hi, bool short_mantissa = false) {
    std::uniform_int_distribution<int> exponent(lo, hi);
    const uint64_t bits = short_mantissa ? (rng_() >> 56) | 0x80 : (rng_() >> 11) | (uint64_t(1) << 52);
    const double m = short_mantissa ? std::ldexp(double(bits), -8) : std::ldexp(double(bits), -53);
    return (rng_() & 1 ? -1.0 : 1.0) * std::ldexp(m, exponent(rng_));
  }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::mt19937_64& rng() { return rng_; }

 private:
  std::mt19937_64 rng_;
};

// ---- edge cases with known results ----

struct PairCase {
  const char* name;
  E got;
  std::vector<double> want;
};

TEST(ZULExpFPExpansionTest, KnownResults) {
  const double t60 = std::ldexp(1.0, -60), t30 = std::ldexp(1.0, -30);
  const std::vector<PairCase> cases = {
      {"Sum(1, 2^-60)", E::Sum(1.0, t60), {1.0, t60}},
      {"Sum(1, 1)", E::Sum(1.0, 1.0), {2.0, 0.0}},
      {"Sub(3, 1)", E::Sub(3.0, 1.0), {2.0, 0.0}},
      {"Sub(1, 2^-60)", E::Sub(1.0, t60), {1.0, -t60}},
      {"Mult(1+2^-30, 1+2^-30)", E::Mult(1 + t30, 1 + t30), {1 + 2 * t30, t60}},
      {"(1) + (-1)", E(1.0) + E(-1.0), {}},
      {"(1) + (2^-60)", E(1.0) + E(t60), {1.0, t60}},
      {"(2^-60) + (1)", E(t60) + E(1.0), {1.0, t60}},
      {"(0)", E(0.0), {0.0}},
      {"(0) + (0)", E(0.0) + E(0.0), {}},
      {"0 * (1)", 0.0 * E(1.0), {}},
      {"(1) - (1)", E(1.0) - E(1.0), {}},
      {"-(1, 2^-60)", -(E(1.0) + E(t60)), {-1.0, -t60}},
      {"Abs(-1, 2^-60)", (E(-1.0) + E(t60)).Abs(), {1.0, -t60}},
      {"Abs(1, -2^-60)", (E(1.0) + E(-t60)).Abs(), {1.0, -t60}},
      {"(1) + 2^-60 (double)", E(1.0) + t60, {1.0, t60}},
      {"2^-60 (double) + (1)", t60 + E(1.0), {1.0, t60}},
      {"3 * (1, 2^-60)", 3.0 * (E(1.0) + E(t60)), {3.0, 3 * t60}},
      {"Inverse(0) of (3)", E(3.0).Inverse(0), {1.0 / 3.0}},
      {"SquareRoot(0) of (2)", E(2.0).SquareRoot(0), {std::sqrt(2.0)}},
  };
  for (const PairCase& c : cases) EXPECT_EQ(Components(c.got), c.want) << c.name;
  EXPECT_EQ(E(7.5).ConvertToDouble(), 7.5);
  EXPECT_EQ((E(1.0) - E(1.0)).ConvertToDouble(), 0.0);
}

// ---- exactness of sums, differences and products ----

// Expansions of the kinds that break renormalization: components spread over
// many binades, short significands (exact ties and cancellations in the
// merge), operands equal up to sign, tails that cancel against each other,
// unrenormalized two-component results with a zero error.
class ExpansionSource {
 public:
  explicit ExpansionSource(uint64_t seed) : r_(seed) {}
  RandomDoubles& random() { return r_; }

  E Random(int span) {
    const int n = r_.Int(1, 7);
    const bool short_mantissa = r_.Int(0, 3) == 0;
    std::vector<double> c;
    for (int i = 0; i < n; ++i) c.push_back(r_.Next(-span, span, short_mantissa));
    return FromComponents(c);
  }

  // An operand related to a: its negation, a copy with some components
  // negated, a close neighbour, or an independent one.
  E Partner(const E& a, int span) {
    switch (r_.Int(0, 5)) {
      case 0:
        return -a;
      case 1:
        return a;
      case 2: {
        std::vector<double> c = Components(a);
        for (double& x : c) {
          if (r_.Int(0, 1)) x = -x;
        }
        return FromComponents(c);
      }
      case 3:
        // -a plus a tiny perturbation: the sum cancels down to the last bits.
        return -a + E(a.ConvertToDouble() * std::ldexp(1.0, -r_.Int(40, 200)));
      case 4:
        return E::Sum(r_.Next(-span, span, true), r_.Next(-span, span, true));
      default:
        return Random(span);
    }
  }

 private:
  RandomDoubles r_;
};

TEST(ZULExpFPExpansionTest, SumsDifferencesAndProductsAreExact) {
  ExpansionSource source(20240611);
  long cases = 0, zero_results = 0;
  for (int it = 0; it < 15000; ++it) {
    // Sums stay exact whatever the range (additions never round into the
    // subnormals); products need every error term above the underflow
    // threshold, which these spans keep.
    const int span = std::vector<int>{4, 60, 300}[it % 3];
    const E a = source.Random(span);
    const E b = source.Partner(a, span);
    const mpq_class va = Value(a), vb = Value(b);
    const double s = source.random().Next(-span, span, it % 2 == 0);

    E acc(a);
    acc += b;
    E dif(a);
    dif -= b;
    E self(a);
    self += self;
    const std::pair<E, mpq_class> results[] = {
        {a + b, va + vb}, {a - b, va - vb},     {acc, va + vb},        {dif, va - vb},
        {self, va + va},  {a + s, va + s},      {s + a, va + s},       {s * a, va * s},
        {a * s, va * s},  {a * b, va * vb},     {b * a, va * vb},      {a - a, 0},
    };
    for (const auto& [got, want] : results) {
      ASSERT_TRUE(ExactAndRenormalized(got, want)) << "iteration " << it;
      zero_results += want == 0;
      ++cases;
    }
  }
  std::printf("differential cases (sum, difference, product): %ld, %ld with a zero value\n", cases,
              zero_results);
}

TEST(ZULExpFPExpansionTest, SubnormalComponentsSumExactly) {
  RandomDoubles r(99);
  long cases = 0;
  for (int it = 0; it < 2000; ++it) {
    std::vector<double> c, d;
    for (int i = 0; i < 4; ++i) c.push_back(r.Next(-1074, -1000));
    for (int i = 0; i < 4; ++i) d.push_back(r.Next(-1074, -1022));
    c.push_back(r.Next(-60, 0));
    const E a = FromComponents(c), b = FromComponents(d);
    ASSERT_TRUE(ExactAndRenormalized(a + b, Value(a) + Value(b)));
    ASSERT_TRUE(ExactAndRenormalized(a - b, Value(a) - Value(b)));
    cases += 2;
  }
  std::printf("differential cases (subnormal sums): %ld\n", cases);
}

// ---- error-free transformations of two doubles ----

TEST(ZULExpFPExpansionTest, MultSumSubReturnExactErrors) {
  RandomDoubles r(7);
  long cases = 0;
  for (int it = 0; it < 20000; ++it) {
    const bool short_mantissa = it % 4 == 0;
    const int span = it % 2 ? 500 : 60;
    const double x = r.Next(-span, span, short_mantissa), y = r.Next(-span, span, short_mantissa);
    const double xy[][2] = {{x, y}, {x, -x}, {x, x}, {x, std::ldexp(x, -r.Int(0, 120))}};
    for (const auto& p : xy) {
      const mpq_class qx(p[0]), qy(p[1]);
      const E sum = E::Sum(p[0], p[1]), sub = E::Sub(p[0], p[1]), mult = E::Mult(p[0], p[1]);
      ASSERT_EQ(sum.NbComponents(), 2);
      ASSERT_EQ(sub.NbComponents(), 2);
      ASSERT_EQ(mult.NbComponents(), 2);
      EXPECT_EQ(sum.Component(0), p[0] + p[1]);
      EXPECT_EQ(sub.Component(0), p[0] - p[1]);
      EXPECT_EQ(mult.Component(0), p[0] * p[1]);
      EXPECT_EQ(Value(sum), qx + qy);
      EXPECT_EQ(Value(sub), qx - qy);
      // The product is exact unless its error term falls below the normal
      // range (or it overflows).
      const double product = std::fabs(p[0] * p[1]);
      if (product >= 0x1p-969 && product <= 0x1p1023) {
        EXPECT_EQ(Value(mult), qx * qy);
        ++cases;
      }
      cases += 2;
    }
  }
  std::printf("differential cases (Mult, Sum, Sub): %ld\n", cases);
}

// ---- signs and value semantics ----

TEST(ZULExpFPExpansionTest, SignOperations) {
  const E long_one = FromComponents({-1.0, std::ldexp(1.0, -70), std::ldexp(-1.0, -140), std::ldexp(1.0, -210),
                                     std::ldexp(1.0, -280), std::ldexp(-1.0, -350), std::ldexp(1.0, -420)});
  ASSERT_EQ(long_one.NbComponents(), 7);
  const mpq_class v = Value(long_one);
  EXPECT_EQ(Value(long_one.Abs()), -v);
  EXPECT_EQ(Value(long_one.Abs().Abs()), -v);
  EXPECT_EQ(Value(-long_one), -v);
  E flipped(long_one);
  flipped.SwapSign();
  EXPECT_EQ(Components(flipped), Components(-long_one));
  EXPECT_EQ((E(1.0) - E(1.0)).Abs().NbComponents(), 0);
  EXPECT_EQ(Components(E(-0.0).Abs()), std::vector<double>{-0.0});  // x0 < 0 is false
}

TEST(ZULExpFPExpansionTest, CopiesAndMovesOwnTheirComponents) {
  // kInline + 3 components 2^600, 2^540, ...: in the object up to kInline.
  constexpr size_t kInline = E::kNbInlineComponents;
  std::vector<double> c;
  for (size_t i = 0; i < kInline + 3; ++i) c.push_back(std::ldexp(1.0, 600 - 60 * static_cast<int>(i)));
  for (size_t n : {size_t(3), kInline, kInline + 3}) {
    const std::vector<double> want(c.begin(), c.begin() + n);
    E original = FromComponents(want);
    E copy(original);
    E assigned(2.0);
    assigned = original;
    copy.SwapSign();  // must not touch original
    EXPECT_EQ(Components(original), want) << n;
    EXPECT_EQ(Components(assigned), want) << n;
    E moved(std::move(original));
    EXPECT_EQ(Components(moved), want) << n;
    // In-object components are copied and stay in the source; a heap block is
    // taken over and the source left empty.
    EXPECT_EQ(original.NbComponents(), n <= kInline ? int(n) : 0) << n;  // NOLINT(bugprone-use-after-move)
    E target = FromComponents(c);
    target = std::move(moved);
    EXPECT_EQ(Components(target), want) << n;
    target = target;  // self-assignment keeps the value
    EXPECT_EQ(Components(target), want) << n;
    original = target * 1.0;  // moved-from objects are reusable
    EXPECT_EQ(Components(original), want) << n;
  }
}

// ---- IEEE results of Inverse and SquareRoot ----

TEST(ZULExpFPExpansionTest, InverseAndSquareRootEdgeCases) {
  const E empty = E(1.0) - E(1.0);
  for (int q = 0; q <= 4; ++q) {
    const E inv_pos = E(0.0).Inverse(q), inv_neg = E(-0.0).Inverse(q), inv_empty = empty.Inverse(q);
    for (const E* r : {&inv_pos, &inv_neg, &inv_empty}) {
      ASSERT_GE(r->NbComponents(), 1);
      EXPECT_FALSE(std::isfinite(r->Component(0))) << "q = " << q;
    }
    if (q == 0) {
      EXPECT_EQ(inv_pos.Component(0), INFINITY);
      EXPECT_EQ(inv_neg.Component(0), -INFINITY);
    }
    const E neg = (E(-2.0) + E(std::ldexp(1.0, -60))).SquareRoot(q);
    ASSERT_GE(neg.NbComponents(), 1);
    for (int i = 0; i < neg.NbComponents(); ++i) EXPECT_TRUE(std::isnan(neg.Component(i))) << "q = " << q;
    // The square root of zero is zero for every q (the iteration would
    // divide by it).
    EXPECT_EQ(Components(E(0.0).SquareRoot(q)), std::vector<double>{0.0});
    EXPECT_TRUE(std::signbit(E(-0.0).SquareRoot(q).Component(0)));
    EXPECT_EQ(Components(empty.SquareRoot(q)), std::vector<double>{0.0});
    EXPECT_LE(E(3.0).Inverse(q).NbComponents(), 1 << q);
    EXPECT_LE(E(2.0).SquareRoot(q).NbComponents(), 1 << q);
  }
  EXPECT_EQ(Components(E(3.0).Inverse(-1)), std::vector<double>{1.0 / 3.0});
  EXPECT_EQ(Components(E(2.0).SquareRoot(-1)), std::vector<double>{std::sqrt(2.0)});
  // Large iteration counts are bounded by the exact lengths, not by 2^q.
  EXPECT_LE(E(3.0).Inverse(40).NbComponents(), 64);
}

TEST(ZULExpFPExpansionTest, OneComponentOperandOnlyUsesIt) {
  // 3 and (3, 2^-80): Inverse(0) and SquareRoot(0) read x0 only; with more
  // iterations the tail changes the result.
  const E three(3.0), three_plus = E(3.0) + E(std::ldexp(1.0, -80));
  EXPECT_EQ(Components(three.Inverse(0)), Components(three_plus.Inverse(0)));
  EXPECT_EQ(Components(three.SquareRoot(0)), Components(three_plus.SquareRoot(0)));
  EXPECT_NE(Components(three.Inverse(3)), Components(three_plus.Inverse(3)));
}

TEST(ZULExpFPExpansionTest, CallersRoundingModeIsKept) {
  const E a = FromComponents({1.0, std::ldexp(1.0, -70), std::ldexp(3.0, -140)});
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    volatile double sink = (a * a + a - 2.0 * a).Inverse(2).SquareRoot(2).ConvertToDouble();
    (void)sink;
    EXPECT_EQ(std::fegetround(), mode);
    std::fesetround(FE_TONEAREST);
  }
}

}  // namespace
