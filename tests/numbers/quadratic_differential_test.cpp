// Differential test of the quadratic and rational number comparisons against
// an exact GMP oracle, over the three cascade types and every rounding mode:
// the exact type must give the oracle's sign, the filtered types the same
// sign or -2, never a wrong one (while their arithmetic raised no underflow
// or overflow, the condition under which the cascade trusts them).
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpQuadraticNumber.h"
#include "numbers/ZULExpRationalNumber.h"
#include "numbers/ZULExpRounding.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using namespace zulexp_test;
using Exact = ZULExpFloatRingExtensionTS;

struct RationalRecipe {
  double p = 0, q = 1, k = 1, p2 = 0;  // (k (p + p2)) / (k q)
};

template <class N>
std::array<N, 2> RationalParts(const RationalRecipe& r) {
  return {N(r.k) * (N(r.p) + N(r.p2)), N(r.k) * N(r.q)};
}

struct Case {
  enum Op { kQQ, kQX, kQR, kRR, kRX, kSignOf } op;
  Recipe q1, q2;
  RationalRecipe r1, r2;
  double x = 0;
  bool twin = false;  // q1.twin = &q2 (q2 the other root of q1's equation)
  std::string family;
};

template <class T>
ZULExpQuadraticNumber<T> MakeQuadratic(const Recipe& r) {
  auto k = Coefficients<T>(r);
  return ZULExpQuadraticNumber<T>(k[0], k[1], k[2], r.minus);
}
template <class T>
ZULExpRationalNumber<T> MakeRational(const RationalRecipe& r) {
  auto k = RationalParts<T>(r);
  return ZULExpRationalNumber<T>(k[0], k[1]);
}

template <class T>
ZULExpSign_t Evaluate(const Case& c) {
  switch (c.op) {
    case Case::kQQ: {
      auto q1 = MakeQuadratic<T>(c.q1);
      auto q2 = MakeQuadratic<T>(c.q2);
      if (c.twin) q1.twin = &q2;
      return ZULExpCompareNumbers(q1, q2);
    }
    case Case::kQX:
      return ZULExpCompareNumbers(MakeQuadratic<T>(c.q1), T(c.x));
    case Case::kQR:
      return ZULExpCompareNumbers(MakeQuadratic<T>(c.q1), MakeRational<T>(c.r1));
    case Case::kRR:
      return ZULExpCompareNumbers(MakeRational<T>(c.r1), MakeRational<T>(c.r2));
    case Case::kRX:
      return ZULExpCompareNumbers(MakeRational<T>(c.r1), T(c.x));
    case Case::kSignOf:
      return SignOf(MakeQuadratic<T>(c.q1));
  }
  return ZULExpSIGNUNKNOWN;
}

mpq_class OracleRational(const RationalRecipe& r) {
  auto k = RationalParts<mpq_class>(r);
  return k[0] / k[1];
}

int Oracle(const Case& c) {
  switch (c.op) {
    case Case::kQQ:
      return Compare(OracleRoot(c.q1), OracleRoot(c.q2));
    case Case::kQX:
      return Compare(OracleRoot(c.q1), mpq_class(c.x));
    case Case::kQR:
      return Compare(OracleRoot(c.q1), OracleRational(c.r1));
    case Case::kRR:
      return sgn(mpq_class(OracleRational(c.r1) - OracleRational(c.r2)));
    case Case::kRX:
      return sgn(mpq_class(OracleRational(c.r1) - mpq_class(c.x)));
    case Case::kSignOf:
      return Compare(OracleRoot(c.q1), mpq_class(0));
  }
  return 99;
}

bool ValidCase(const Case& c) {
  auto valid_r = [](const RationalRecipe& r) { return r.k != 0 && r.q != 0; };
  switch (c.op) {
    case Case::kQQ:
      return OracleRoot(c.q1).Valid() && OracleRoot(c.q2).Valid();
    case Case::kQX:
    case Case::kSignOf:
      return OracleRoot(c.q1).Valid();
    case Case::kQR:
      return OracleRoot(c.q1).Valid() && valid_r(c.r1);
    case Case::kRR:
      return valid_r(c.r1) && valid_r(c.r2);
    case Case::kRX:
      return valid_r(c.r1);
  }
  return false;
}

// Recipes from roots: equation u (t - v)(t - w) with u > 0; the root taken
// is v (minus flag set when v < w).
Recipe RootsRecipe(double u, double v, double w, double scale = 1) {
  Recipe r;
  r.kind = Recipe::kFromRoots;
  r.u = u < 0 ? -u : u;
  r.v = v;
  r.w = w;
  r.scale = scale < 0 ? -scale : scale;
  r.minus = v < w;
  return r;
}
Recipe OtherRoot(Recipe r) {
  r.minus = !r.minus;
  return r;
}

std::vector<Case> MakeCases() {
  std::mt19937_64 rng(20261223);
  std::vector<Case> cases;
  auto mag = [&](int lo, int hi) { return RandomMagnitude(rng, lo, hi); };
  auto pos = [&](int lo, int hi) { return std::fabs(mag(lo, hi)); };
  auto add = [&](Case c) {
    if (ValidCase(c)) cases.push_back(std::move(c));
  };
  for (int i = 0; i < 400; ++i) {
    const int e = i % 3 == 0 ? 60 : 8;  // mostly moderate, some wide magnitudes
    const double r = mag(-e, e), s = mag(-e, e), t = mag(-e, e);
    const double u1 = pos(-e, e), u2 = pos(-e, e), k = pos(-20, 20);
    const Recipe a = RootsRecipe(u1, r, s), a_other = OtherRoot(a);
    // Independent roots, all four flag combinations.
    for (int f = 0; f < 4; ++f) {
      Recipe x = RootsRecipe(u1, r, s), y = RootsRecipe(u2, t, s + r);
      x.minus = f & 1;
      y.minus = f & 2;
      add({Case::kQQ, x, y, {}, {}, 0, false, "independent"});
    }
    // The same root of a scaled equation (D = G = 0), and of an equation
    // sharing only that root, under every flag arrangement that keeps it.
    add({Case::kQQ, a, RootsRecipe(u1, r, s, k), {}, {}, 0, false, "scaled equal"});
    add({Case::kQQ, a, RootsRecipe(u2, r, t), {}, {}, 0, false, "shared root"});
    add({Case::kQQ, a_other, RootsRecipe(u2, s, t), {}, {}, 0, false, "shared root"});
    // Nearly equal roots: one or a few ulps apart, or relatively 2^-80 apart
    // through a root given as a sum.
    add({Case::kQQ, a, RootsRecipe(u2, Up(r), t), {}, {}, 0, false, "nearly equal"});
    add({Case::kQQ, a, RootsRecipe(u2, Down(r, 3), Up(r, 2)), {}, {}, 0, false, "nearly equal"});
    add({Case::kQQ,
         RootsRecipe(u1, r, Up(r)),
         RootsRecipe(u2, Up(r), Up(r, 2)),
         {},
         {},
         0,
         false,
         "near tangent"});
    {
      Recipe d;  // direct coefficients close to those of `a`
      d.u = u1;
      d.v = u1 * (r + s) * 0.5;
      d.w = u1 * r * s;
      d.minus = a.minus;
      add({Case::kQQ, a, d, {}, {}, 0, false, "rounded coefficients"});
      d.w = Up(d.w);
      add({Case::kQQ, a, d, {}, {}, 0, false, "rounded coefficients"});
    }
    // Twin links: the flags alone decide.
    add({Case::kQQ, a, a_other, {}, {}, 0, true, "twin"});
    add({Case::kQQ, a_other, a, {}, {}, 0, true, "twin"});
    add({Case::kQQ, a, a, {}, {}, 0, false, "self"});
    // Against doubles: the roots themselves, their neighbours, the centre.
    for (double x : {r, s, Up(r), Down(r), Up(s), Down(s), (r + s) * 0.5, t, 0.0}) {
      add({Case::kQX, a, {}, {}, {}, x, false, "double"});
      add({Case::kQX, a_other, {}, {}, {}, x, false, "double"});
    }
    // Near-tangent equation: x at and around the double root pair, where
    // d = a x - b is undecided for the filters.
    {
      const Recipe nt = RootsRecipe(u1, r, Up(r));
      for (double x : {r, Up(r), Down(r), Up(r, 2)}) {
        add({Case::kQX, nt, {}, {}, {}, x, false, "near tangent"});
        add({Case::kQX, OtherRoot(nt), {}, {}, {}, x, false, "near tangent"});
      }
    }
    add({Case::kSignOf, a, {}, {}, {}, 0, false, "sign"});
    add({Case::kSignOf, RootsRecipe(u1, 0.0, s), {}, {}, {}, 0, false, "sign"});
    add({Case::kSignOf, RootsRecipe(u1, s, 0.0), {}, {}, {}, 0, false, "sign"});
    // Against rationals: b/a itself (positive and negative denominator),
    // a root as (k r)/k, and random quotients.
    {
      const double kk = mag(-10, 10);
      add({Case::kQR, a, {}, {r, 1, kk}, {}, 0, false, "rational root"});
      add({Case::kQR, a_other, {}, {s, 1, kk}, {}, 0, false, "rational root"});
      // b/a = (r + s) / 2 exactly, as (k (r + s)) / (2 k) for k of both signs.
      add({Case::kQR, a, {}, {r, 2, kk, s}, {}, 0, false, "rational centre"});
      add({Case::kQR, a_other, {}, {r, 2, -kk, s}, {}, 0, false, "rational centre"});
      add({Case::kQR, a, {}, {r + s, 2, kk}, {}, 0, false, "rational near centre"});
      add({Case::kQR, a, {}, {t, mag(-e, e), kk}, {}, 0, false, "rational"});
      add({Case::kQR, a, {}, {Up(r), 1, kk}, {}, 0, false, "rational near root"});
      // Rational against rational and against a double.
      const double p = mag(-e, e), q = mag(-e, e);
      add({Case::kRR, {}, {}, {p, q, kk}, {p, q, mag(-10, 10)}, 0, false, "rational equal"});
      add({Case::kRR, {}, {}, {p, q, kk}, {Up(p), q, 1}, 0, false, "rational near"});
      add({Case::kRR, {}, {}, {p, q, 1}, {t, r, kk}, 0, false, "rational"});
      add({Case::kRX, {}, {}, {p, 1, kk}, {}, p, false, "rational equal"});
      add({Case::kRX, {}, {}, {p, q, kk}, {}, p / q, false, "rational near"});
      add({Case::kRX, {}, {}, {p, q, -kk}, {}, t, false, "rational"});
    }
  }
  return cases;
}

struct Tally {
  long cases = 0, filter_decided[2] = {0, 0}, filter_checked[2] = {0, 0};
};

// One filtered evaluation: flags cleared first, the answer checked only if
// no underflow or overflow was raised.
template <class T>
void CheckFiltered(const Case& c, int expected, int index, Tally& tally, int mode) {
  std::feclearexcept(FE_ALL_EXCEPT);
  ZULExpSign_t s;
  {
    ZULExpRounding guard;  // restores `mode` for the interval instance
    s = Evaluate<T>(c);
  }
  ASSERT_EQ(std::fegetround(), mode);
  if (std::fetestexcept(FE_UNDERFLOW | FE_OVERFLOW)) return;
  ++tally.filter_checked[index];
  if (s == ZULExpSIGNUNKNOWN) return;
  ++tally.filter_decided[index];
  ASSERT_EQ(static_cast<int>(s), expected)
      << (index ? "interval" : "dynamic") << " family " << c.family << " op " << c.op << " mode " << mode;
}

TEST(QuadraticDifferential, AllTypesAgreeWithExactOracle) {
  const std::vector<Case> cases = MakeCases();
  std::vector<int> oracle;
  for (const Case& c : cases) oracle.push_back(Oracle(c));
  Tally tally;
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      const int expected = oracle[i];
      ASSERT_EQ(std::fesetround(mode), 0);
      const ZULExpSign_t exact = Evaluate<Exact>(c);
      ASSERT_EQ(static_cast<int>(exact), expected) << "exact family " << c.family << " op " << c.op;
      CheckFiltered<ZULExpDynamic>(c, expected, 0, tally, mode);
      CheckFiltered<ZULExpInterval>(c, expected, 1, tally, mode);
      std::fesetround(FE_TONEAREST);
      if (HasFatalFailure()) return;
      ++tally.cases;
    }
  }
  std::printf("differential cases: %ld (x3 types); dynamic decided %ld of %ld, interval %ld of %ld\n",
              tally.cases, tally.filter_decided[0], tally.filter_checked[0], tally.filter_decided[1],
              tally.filter_checked[1]);
}

}  // namespace
