// Conversions of exact quadratic, rational and plain numbers to double,
// checked exactly against the GMP oracle: the default bracketing form lands
// within its documented distance of the true value, the refined form within
// one unit in the last place (rationals and plain numbers: the largest
// double not above), in every rounding mode, with the caller's mode
// restored; the new-approximation switch is per thread; every loop ends on
// numbers outside the contract.
#include <gtest/gtest.h>

#include <barrier>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "numbers/ZULExpAlgebraicNumberInternal.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpQuadraticNumber.h"
#include "numbers/ZULExpRounding.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using namespace zulexp_test;
using Exact = ZULExpFloatRingExtensionTS;
using Q = ZULExpQuadraticNumber<Exact>;
using R = ZULExpRationalNumber<Exact>;

Q MakeQ(const Recipe& r) {
  auto k = Coefficients<Exact>(r);
  return Q(k[0], k[1], k[2], r.minus);
}

// sgn(offset + q - x), exactly.
int SignAgainst(const Root& q, double offset, const mpq_class& x) {
  return Compare(q, mpq_class(x - offset));
}

std::string Describe(const Recipe& r, double offset, int mode) {
  char buf[256];
  std::snprintf(buf, sizeof buf, " recipe %d (%a, %a, %a) x %a minus %d offset %a mode %d", r.kind, r.u, r.v,
                r.w, r.scale * r.scale2, r.minus, offset, mode);
  return buf;
}

constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

std::vector<std::pair<Recipe, double>> QuadraticCases() {
  std::mt19937_64 rng(7);
  std::vector<std::pair<Recipe, double>> out;
  for (int i = 0; i < 150; ++i) {
    const int e = i % 4 == 0 ? 200 : 20;
    const double v = RandomMagnitude(rng, -e, e), w = RandomMagnitude(rng, -e, e);
    Recipe r;
    r.kind = Recipe::kFromRoots;
    r.u = std::fabs(RandomMagnitude(rng, -e, e));
    r.v = v;
    r.w = i % 5 == 0 ? std::nextafter(v, INFINITY) : w;  // some near-double roots
    r.minus = rng() % 2;
    if (i % 7 == 0) r.scale = r.scale2 = std::ldexp(1.0, 900);  // coefficients beyond the doubles
    if (i % 7 == 1) r.scale = r.scale2 = std::ldexp(1.0, -900);
    Recipe d;  // irrational roots: direct coefficients
    d.u = std::fabs(RandomMagnitude(rng, -e, e));
    d.v = RandomMagnitude(rng, -e, e);
    d.w = RandomMagnitude(rng, -e, e);
    d.minus = rng() % 2;
    const double offsets[] = {0.0, RandomMagnitude(rng, -5, 5), RandomMagnitude(rng, 10, 30)};
    for (const Recipe& x : {r, d}) {
      if (OracleRoot(x).Valid()) out.push_back({x, offsets[i % 3]});
    }
  }
  return out;
}

TEST(QuadraticToDouble, DefaultFormWithinBracketOfTrueValue) {
  long checked = 0;
  for (int mode : kModes) {
    for (const auto& [recipe, offset] : QuadraticCases()) {
      const Q q = MakeQ(recipe);
      const Root root = OracleRoot(recipe);
      ASSERT_EQ(std::fesetround(mode), 0);
      const double r = ToDouble(false, offset, q);
      const double r_refined = ToDouble(true, offset, q);
      std::fesetround(FE_TONEAREST);
      EXPECT_TRUE(r == r_refined || (std::isnan(r) && std::isnan(r_refined)));  // `refined` ignored
      ASSERT_TRUE(std::isfinite(r));
      // |offset + q - r| <= 0.5e-12 max(1, |q|) from the bisection, plus the
      // rounding of the final addition (one unit of r in a directed mode).
      const double m = 1.001 * std::max(1.0, std::fabs(r - offset));
      const mpq_class tol =
          mpq_class(m) * mpq_class(1e-12) + mpq_class(std::fabs(Up(r) - r) + std::fabs(r - Down(r)));
      EXPECT_GE(SignAgainst(root, offset, mpq_class(r) - tol), 0) << r << Describe(recipe, offset, mode);
      EXPECT_LE(SignAgainst(root, offset, mpq_class(r) + tol), 0) << r << Describe(recipe, offset, mode);
      ++checked;
    }
  }
  std::printf("default conversions checked: %ld\n", checked);
}

TEST(QuadraticToDouble, RefinedFormWithinOneUlp) {
  ZULExpEnableNewApproximate on;
  long checked = 0;
  for (int mode : kModes) {
    for (const auto& [recipe, offset] : QuadraticCases()) {
      const Q q = MakeQ(recipe);
      const Root root = OracleRoot(recipe);
      ASSERT_EQ(std::fesetround(mode), 0);
      const double r = ToDouble(true, offset, q);
      ASSERT_EQ(std::fegetround(), mode);  // the enclosure's guard restored the mode
      std::fesetround(FE_TONEAREST);
      ASSERT_TRUE(std::isfinite(r));
      // prev(r) <= offset + q <= next(r): within one unit of r.
      EXPECT_GE(SignAgainst(root, offset, mpq_class(Down(r))), 0) << r << Describe(recipe, offset, mode);
      EXPECT_LE(SignAgainst(root, offset, mpq_class(Up(r))), 0) << r << Describe(recipe, offset, mode);
      ++checked;
    }
  }
  std::printf("refined conversions checked: %ld\n", checked);
}

TEST(QuadraticToDouble, WorkedCases) {
  const Q sqrt2(Exact(1.0), Exact(0.0), Exact(-2.0), false);
  for (bool refined : {false, true}) {
    EXPECT_NEAR(ToDouble(refined, 0.0, sqrt2), std::sqrt(2.0), 1e-12);
  }
  ZULExpEnableNewApproximate on;
  EXPECT_EQ(ToDouble(false, 0.0, sqrt2), std::sqrt(2.0));  // the closed formula
  const double r = ToDouble(true, 0.0, sqrt2);
  EXPECT_TRUE(r == std::sqrt(2.0) || r == Down(std::sqrt(2.0)) || r == Up(std::sqrt(2.0)));
  // A zero c with a meaningless exponent (left by a cancelling sum of tiny
  // numbers) does not spoil the closed formula: the root 0 of t^2 - 2t = 0.
  const Exact tiny = Exact(1e-300) * Exact(1e-300);
  const Q zero_root(Exact(1.0), Exact(1.0), tiny - tiny, true);
  EXPECT_EQ(ToDouble(false, 0.0, zero_root), 0.0);
  EXPECT_EQ(ToDouble(true, 0.0, zero_root), 0.0);
}

// offset + p/q and offset + x: refined with the switch on, the largest
// double not above the exact value; otherwise the estimates' quotient.
TEST(ExactToDouble, RationalAndPlain) {
  std::mt19937_64 rng(11);
  long checked = 0;
  for (int i = 0; i < 400; ++i) {
    const double p1 = RandomMagnitude(rng, -30, 30), p2 = RandomMagnitude(rng, -30, 30);
    const double q1 = RandomMagnitude(rng, -30, 30), q2 = RandomMagnitude(rng, -30, 30);
    const double offset = i % 3 == 0 ? 0.0 : RandomMagnitude(rng, -10, 10);
    const R r(Exact(p1) * Exact(p2) + Exact(q1), Exact(q1) * Exact(q2));  // denominators of both signs
    const mpq_class value = mpq_class(offset) + (mpq_class(p1) * p2 + q1) / (mpq_class(q1) * q2);
    const Exact plain = Exact(p1) * Exact(p2) + Exact(q2);
    const mpq_class plain_value = mpq_class(offset) + mpq_class(p1) * p2 + q2;
    EXPECT_EQ(ToDouble(true, offset, R(Exact(p1), Exact(q1))), p1 / q1 + offset);
    EXPECT_EQ(ToDouble(true, offset, plain), plain.Estimate() + offset);
    for (int mode : kModes) {
      ZULExpEnableNewApproximate on;
      ASSERT_EQ(std::fesetround(mode), 0);
      const double x = ToDouble(true, offset, r);
      const double y = ToDouble(false, offset, plain);
      ASSERT_EQ(std::fegetround(), mode);
      std::fesetround(FE_TONEAREST);
      EXPECT_LE(cmp(mpq_class(x), value), 0);
      EXPECT_GT(cmp(mpq_class(Up(x)), value), 0);
      EXPECT_LE(cmp(mpq_class(y), plain_value), 0);
      EXPECT_GT(cmp(mpq_class(Up(y)), plain_value), 0);
      ++checked;
    }
  }
  // 1/3 and 1/10: the largest double below, against 1.0/3.0 and 1.0/10.0.
  const R third(Exact(1.0), Exact(3.0)), tenth(Exact(1.0), Exact(10.0));
  EXPECT_EQ(ToDouble(true, 0.0, third), 1.0 / 3.0);
  EXPECT_EQ(ToDouble(true, 0.0, tenth), 0.1);
  {
    ZULExpEnableNewApproximate on;
    EXPECT_EQ(ToDouble(true, 0.0, third), 1.0 / 3.0);  // 1.0/3.0 is already below 1/3
    EXPECT_EQ(ToDouble(true, 0.0, tenth), Down(0.1));  // 0.1 is above 1/10
    EXPECT_EQ(ToDouble(false, 0.0, tenth), 0.1);
  }
  std::printf("rational and plain conversions checked: %ld\n", checked);
}

// The switch belongs to the calling thread: two threads converting at the
// same time with different settings each get their own form.
TEST(ExactToDouble, SwitchIsPerThread) {
  const R tenth(Exact(1.0), Exact(10.0));
  const Q sqrt2(Exact(1.0), Exact(0.0), Exact(-2.0), false);
  std::barrier sync(2);
  double on_result = 0, off_result = 0, on_sqrt = 0, off_sqrt = 0;
  std::thread on_thread([&] {
    ZULExpEnableNewApproximate on;
    sync.arrive_and_wait();
    for (int i = 0; i < 200; ++i)
      on_result = ToDouble(true, 0.0, tenth), on_sqrt = ToDouble(false, 0.0, sqrt2);
    sync.arrive_and_wait();
  });
  std::thread off_thread([&] {
    sync.arrive_and_wait();
    for (int i = 0; i < 200; ++i)
      off_result = ToDouble(true, 0.0, tenth), off_sqrt = ToDouble(false, 0.0, sqrt2);
    sync.arrive_and_wait();
  });
  on_thread.join();
  off_thread.join();
  EXPECT_EQ(on_result, Down(0.1));
  EXPECT_EQ(off_result, 0.1);
  EXPECT_EQ(on_sqrt, std::sqrt(2.0));
  EXPECT_NEAR(off_sqrt, std::sqrt(2.0), 1e-12);
}

// Outside the contract every conversion returns, whatever the switch says:
// a zero denominator gives the IEEE quotient, degenerate quadratic numbers
// some double.
TEST(ExactToDouble, OutsideTheContractReturns) {
  const double degenerate[][3] = {{0, 1, 1},   {-1, 0, 1}, {1, 0, 0},          {1, 0, 1}, {0, 0, 0},
                                  {-2, 3, -5}, {1, 2, 4},  {1e-300, 1e300, 1}, {0, 0, 1}};
  for (bool on : {false, true}) {
    ZULExpEnableNewApproximate sw(on);
    EXPECT_TRUE(std::isinf(ToDouble(true, 0.0, R(Exact(3.0), Exact(0.0)))));
    EXPECT_TRUE(std::isinf(ToDouble(false, 1.0, R(Exact(-3.0), Exact(0.0)))));
    EXPECT_TRUE(std::isnan(ToDouble(true, 0.0, R(Exact(0.0), Exact(0.0)))));
    for (const auto& k : degenerate) {
      for (bool minus : {true, false}) {
        for (bool refined : {false, true}) {
          (void)ToDouble(refined, 0.5, Q(Exact(k[0]), Exact(k[1]), Exact(k[2]), minus));
        }
      }
    }
  }
  // Roots beyond the doubles end at an infinity.
  const Exact huge = Exact(1e300) * Exact(1e300);
  EXPECT_EQ(ToDouble(false, 0.0, Q(Exact(1.0), huge, Exact(-1.0), false)), INFINITY);
  EXPECT_EQ(ToDouble(false, 0.0, Q(Exact(1.0), Exact(0.0) - huge, Exact(-1.0), true)), -INFINITY);
}

}  // namespace
