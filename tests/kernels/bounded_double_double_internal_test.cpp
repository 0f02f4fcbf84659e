// ZULExpBoundedDD against exact values: every result's bound must cover its
// distance to the exact value of the expression (GMP rationals for sums and
// products, MPFR at 800 bits for quotients and square roots), on random
// expression trees over doubles of mixed magnitudes with cancellations, in
// every caller rounding mode; the premises that cannot be proven give an
// infinite bound; the scope leaves the caller's mode and flags as they were.
// Then the use: arc pairs whose points the filtered levels place but cannot
// convert by their own accounting are decided there, within the tolerance.
#include <gtest/gtest.h>
#include <gmpxx.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kernels/ZULExpBoundedDoubleDoubleInternal.h"
#include "kernels/ZULExpPairCascadeInternal.h"
#include "support/PairCheck.h"

namespace {

using B = zulexp_detail::ZULExpBoundedDD;

constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// The distance |hi + lo - exact| as an MPFR number of 800 bits, against err.
class Real {
 public:
  Real() { mpfr_init2(v_, 800); }
  explicit Real(const mpq_class& q) : Real() { mpfr_set_q(v_, q.get_mpq_t(), MPFR_RNDN); }
  Real(const Real& o) : Real() { mpfr_set(v_, o.v_, MPFR_RNDN); }
  Real& operator=(const Real& o) {
    mpfr_set(v_, o.v_, MPFR_RNDN);
    return *this;
  }
  ~Real() { mpfr_clear(v_); }
  static Real Sqrt(const Real& x) {
    Real r;
    mpfr_sqrt(r.v_, x.v_, MPFR_RNDN);
    return r;
  }
  static Real Div(const Real& x, const Real& y) {
    Real r;
    mpfr_div(r.v_, x.v_, y.v_, MPFR_RNDN);
    return r;
  }
  static Real Sub(const Real& x, const Real& y) {
    Real r;
    mpfr_sub(r.v_, x.v_, y.v_, MPFR_RNDN);
    return r;
  }
  static Real Add(const Real& x, const Real& y) {
    Real r;
    mpfr_add(r.v_, x.v_, y.v_, MPFR_RNDN);
    return r;
  }
  // |b.hi + b.lo - *this| <= b.err, decided at 800 bits (the references
  // are within 2^-790 relative, far below any bound tested).
  bool Covered(const B& b) const {
    Real d;
    mpfr_set_d(d.v_, b.hi, MPFR_RNDN);
    mpfr_add_d(d.v_, d.v_, b.lo, MPFR_RNDN);
    mpfr_sub(d.v_, d.v_, v_, MPFR_RNDN);
    mpfr_abs(d.v_, d.v_, MPFR_RNDN);
    return mpfr_cmp_d(d.v_, b.err) <= 0;
  }
  double ToDouble() const { return mpfr_get_d(v_, MPFR_RNDN); }

 private:
  mpfr_t v_;
};

mpq_class Q(double x) { return mpq_class(x); }
mpq_class Value(const B& b) { return Q(b.hi) + Q(b.lo); }

// A value and its exact counterpart, built together.
struct Pair {
  B b;
  mpq_class q;
};

class Gen {
 public:
  explicit Gen(std::uint64_t seed) : g_(seed) {}
  // A double of 53 random bits near 2^e.
  double Near(int e) {
    std::uniform_real_distribution<double> u(1.0, 2.0);
    return (g_() & 1 ? -1.0 : 1.0) * std::ldexp(u(g_), e);
  }
  int Int(int n) { return static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }

  // A random expression of the given depth over differences of doubles
  // (as the kernels form them) and doubles, magnitudes 2^-40 .. 2^40 at the
  // leaves; one sum in four is made to cancel nearly.
  Pair Expression(int depth) {
    if (depth == 0) {
      const int e = Int(81) - 40;
      const double a = Near(e), b = Int(2) ? Near(e) : Near(e - 30);
      Pair p{ZULExpDifference<B>(a, b), Q(a) - Q(b)};
      return p;
    }
    Pair x = Expression(depth - 1);
    Pair y = Expression(depth - 1);
    switch (Int(4)) {
      case 0:
        return {x.b * y.b, x.q * y.q};
      case 1:
        return {x.b - y.b, x.q - y.q};
      case 2: {
        // x - (x + y) with y tiny: cancels all but y.
        Pair t{x.b + y.b * B(0x1p-45), x.q + y.q * Q(0x1p-45)};
        return {x.b - t.b, x.q - t.q};
      }
      default:
        return {x.b + y.b, x.q + y.q};
    }
  }

 private:
  std::mt19937_64 g_;
};

TEST(BoundedDoubleDouble, DifferencesOfDoublesAreExact) {
  const double cases[][2] = {{1.0, 0x1p-80},  {0x1.fffffffffffffp+1, 0x1p-60}, {-3.5, 3.5},
                             {0x1p-1074, 1.0}, {1e300, -1e300 / 3},            {0.1, 0.3}};
  for (const auto& c : cases) {
    const zulexp_detail::BoundedScope scope;
    const B d = ZULExpDifference<B>(c[0], c[1]);
    EXPECT_EQ(d.err, 0.0) << c[0] << " - " << c[1];
    EXPECT_EQ(Value(d), Q(c[0]) - Q(c[1])) << c[0] << " - " << c[1];
  }
}

// Sums and products: the bound covers the exact value, in every caller
// mode (the scope computes in round to nearest), and stays far below what
// the conversion needs (2^-60 relative to the operands' scale).
TEST(BoundedDoubleDouble, RingOperationsAreCoveredByTheirBounds) {
  int checked = 0;
  for (const int mode : kModes) {
    Gen gen(17 + mode);
    for (int i = 0; i < 3000; ++i) {
      ASSERT_EQ(std::fesetround(mode), 0);
      Pair p;
      {
        const zulexp_detail::BoundedScope scope;
        p = gen.Expression(1 + i % 5);
      }
      EXPECT_EQ(std::fegetround(), mode);
      ASSERT_TRUE(std::isfinite(p.b.err));
      const Real exact(p.q);
      EXPECT_TRUE(exact.Covered(p.b)) << "case " << i << " mode " << mode << ": " << p.b.hi << " + " << p.b.lo
                                      << " err " << p.b.err;
      ++checked;
    }
  }
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(checked, 12000);
}

// Quotients, square roots and the two roots of a t^2 - 2 b t + c, with
// coefficients that carry errors of their own, against MPFR.
TEST(BoundedDoubleDouble, QuotientsRootsAndQuadraticRootsAreCovered) {
  Gen gen(5);
  int roots = 0, square_roots = 0;
  for (int i = 0; i < 4000; ++i) {
    const zulexp_detail::BoundedScope scope;
    Pair x = gen.Expression(2), y = gen.Expression(2), z = gen.Expression(2);
    if (y.q != 0) {
      const B q = zulexp_detail::BoundedQuotient(x.b, y.b);
      if (q.err < INFINITY) {
        EXPECT_TRUE(Real::Div(Real(x.q), Real(y.q)).Covered(q)) << "quotient " << i;
      }
    }
    const Pair sq{x.b * x.b + B(0x1p-20), x.q * x.q + Q(0x1p-20)};
    const B s = zulexp_detail::BoundedSquareRoot(sq.b);
    // Unproven when the cancellations of x left its bound above x^2.
    if (s.err < INFINITY) {
      EXPECT_TRUE(Real::Sqrt(Real(sq.q)).Covered(s)) << "square root " << i;
      ++square_roots;
    }
    // a > 0 and b^2 - a c > 0 by construction: a = y^2 + 1, c = -(z^2 + 2^-30) or z.
    const Pair a{y.b * y.b + B(1.0), y.q * y.q + 1};
    const Pair c = i % 2 ? Pair{B(0.0) - (z.b * z.b + B(0x1p-30)), -(z.q * z.q + Q(0x1p-30))} : z;
    const mpq_class disc = x.q * x.q - a.q * c.q;
    if (disc <= 0) continue;
    for (const bool minus : {true, false}) {
      const B r = zulexp_detail::QuadraticRootBounded(a.b, x.b, c.b, minus);
      if (!(r.err < INFINITY)) continue;
      const Real sd = Real::Sqrt(Real(disc));
      const Real num = minus ? Real::Sub(Real(x.q), sd) : Real::Add(Real(x.q), sd);
      EXPECT_TRUE(Real::Div(num, Real(a.q)).Covered(r)) << "root " << i << (minus ? " minus" : " plus");
      ++roots;
    }
  }
  EXPECT_GT(square_roots, 3500);
  EXPECT_GT(roots, 3000);
}

// Where an error-free transformation could fail, or a premise is not
// proven, the bound is infinite or NaN: never a finite wrong claim.
TEST(BoundedDoubleDouble, UnprovenPremisesGiveNoFiniteBound) {
  const zulexp_detail::BoundedScope scope;
  const struct {
    const char* what;
    B value;
  } cases[] = {
      {"huge factor", B(0x1p950) * B(3.0)},
      {"tiny product", B(0x1p-500) * B(0x1p-450)},
      {"overflowing sum", B(0x1.8p1023) + B(0x1.8p1023)},
      {"quotient by an uncertain zero", zulexp_detail::BoundedQuotient(B(1.0), B(0.0, 0.0, 0x1p-80))},
      {"root of an uncertain sign", zulexp_detail::BoundedSquareRoot(B(0x1p-90, 0.0, 0x1p-80))},
      {"root of a negative value", zulexp_detail::BoundedSquareRoot(B(-1.0))},
      {"quadratic with a = 0", zulexp_detail::QuadraticRootBounded(B(0.0), B(1.0), B(0.0), true)},
      {"quadratic with no real root", zulexp_detail::QuadraticRootBounded(B(1.0), B(0.0), B(1.0), true)},
      {"NaN operand", B(NAN) * B(1.0) + B(1.0)},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.value.err < INFINITY) << c.what;
  double out = 0;
  EXPECT_FALSE(zulexp_detail::RoundedBoundedCoordinate(B(1.0, 0.0, INFINITY), 0.0, out));
  EXPECT_FALSE(zulexp_detail::RoundedBoundedCoordinate(B(0.0, 0.0, 0x1p-70), 1.0, out));
}

// The scope computes in round to nearest and leaves the caller's mode and
// exception flags as they were, although its arithmetic passes below the
// normal range.
TEST(BoundedDoubleDouble, ScopeRestoresModeAndFlags) {
  for (const int mode : kModes) {
    ASSERT_EQ(std::fesetround(mode), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double tiny = 0x1p-1000;
    {
      const zulexp_detail::BoundedScope scope;
      EXPECT_EQ(zulexp_detail::GetSseRound(), FE_TONEAREST);
      const double sub = tiny * 0x1p-60;  // raises underflow inside
      EXPECT_GT(sub, 0.0);
    }
    EXPECT_EQ(std::fegetround(), mode);
    EXPECT_EQ(std::fetestexcept(FE_UNDERFLOW | FE_OVERFLOW), 0) << mode;
    std::feraiseexcept(FE_INEXACT);
    {
      const zulexp_detail::BoundedScope scope;
    }
    EXPECT_NE(std::fetestexcept(FE_INEXACT), 0) << "a flag set before is kept";
  }
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Arcs and segments from a random drawing (radius 1, far from the origin)
// whose points the filtered levels placed but could not convert by their
// own bounds: with the exact stage off they are now decided, by the dynamic
// level, with the points of the full cascade within the tolerance (each
// side within 4 ulps of the exact point at the larger of the coordinate
// and the origin's).
TEST(BoundedDoubleDouble, FilteredLevelsConvertArcPairPoints) {
  struct Case {
    bool arc1;
    double c1[6];
    double c2[6];
  };
  const Case cases[] = {
      {true,
       {0x1.2f0491bce5c7bp+5, -0x1.016f345bfa91ap+0, 0x1.3435fb97de91cp+5, 0x1.c692990d7de6p-1, 0x1.2453e0610ce4dp+5,
        0x1.24617decb1b5cp+0},
       {0x1.3e88724de1aefp+5, 0x1.7d818ed413c22p-1, 0x1.343cdb01f345dp+5, 0x1.2f24b35a272e4p+0, 0x1.32f6111186c12p+5,
        -0x1.5459797aaa20ap-3}},
      {false,
       {0x1.29a5b2c1695a8p+5, 0x1.5c7e2ae5f38bep+5, 0x1.192f2741e1a39p+5, 0x1.5dead160499f6p+5, 0, 0},
       {0x1.269789f0f1cddp+5, 0x1.61a998a930ba5p+5, 0x1.23dc614e1571p+5, 0x1.5cf3201c7caeap+5, 0x1.26d6c1ae2b32fp+5,
        0x1.586392dd1582ep+5}},
  };
  for (const Case& k : cases) {
    const ZULExpArc2D a1(k.c1[0], k.c1[1], k.c1[2], k.c1[3], k.c1[4], k.c1[5], true);
    const ZULExpSegment2D s1(k.c1[0], k.c1[1], k.c1[2], k.c1[3]);
    const ZULExpArc2D a2(k.c2[0], k.c2[1], k.c2[2], k.c2[3], k.c2[4], k.c2[5], true);
    const ZULExpObject2D& first = k.arc1 ? static_cast<const ZULExpObject2D&>(a1) : s1;
    for (const int mode : kModes) {
      ASSERT_EQ(std::fesetround(mode), 0);
      zulexp_test::Switches all, dynamic_only;
      dynamic_only.interval = dynamic_only.exact = false;
      zulexp_test::Switches exact_only;
      exact_only.dynamic = exact_only.interval = false;
      const zulexp_test::Outcome d = zulexp_test::RunPair(first, a2, dynamic_only);
      const zulexp_test::Outcome e = zulexp_test::RunPair(first, a2, exact_only);
      EXPECT_EQ(std::fegetround(), mode);
      ASSERT_EQ(d.status, 1) << "mode " << mode;
      ASSERT_EQ(e.status, 1);
      EXPECT_EQ(d.control.intersections[0], 1u);
      // The exact-only run is within 4 ulps of the exact point and the
      // bounded conversion within about one: 5 ulps apart at most.
      const double ox = k.c1[0], oy = k.c1[1];
      auto ulp = [](double v, double o) { return std::ldexp(1.0, std::ilogb(std::fmax(std::fabs(v), std::fabs(o))) - 52); };
      EXPECT_LE(std::fabs(d.p[0].x - e.p[0].x), 5 * ulp(e.p[0].x, ox));
      EXPECT_LE(std::fabs(d.p[0].y - e.p[0].y), 5 * ulp(e.p[0].y, oy));
      EXPECT_EQ(d.p[0].position1, e.p[0].position1);
      EXPECT_EQ(d.p[0].position2, e.p[0].position2);
    }
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace
