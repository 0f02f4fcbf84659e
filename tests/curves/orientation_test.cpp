// The lazy orientation against exact rational evaluation, stage by stage and
// through the whole cascade, in every rounding mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ZULMathExactPredicates.h"
#include "curves/ZULExpLazyEvaluationInternal.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::ExactOrientation;
using zulexp_test::Triple;

// Runs one stage alone the way the cascade does: flags cleared before, the
// interval stage inside a guard; reports whether underflow/overflow was
// raised.
template <class T>
ZULExpSign_t RunStage(const Triple& t, bool& raised) {
  const ZULExpPoint2D p0(t.x0, t.y0), p1(t.x1, t.y1), p2(t.x2, t.y2);
  ZULExpOrientationComputation c(p0, p1, p2);
  std::feclearexcept(FE_ALL_EXCEPT);
  ZULExpSign_t r;
  {
    ZULExpRounding guard;
    r = c.operator()<T>();
    raised = std::fetestexcept(FE_UNDERFLOW | FE_OVERFLOW) != 0;
  }
  return r;
}

ZULExpSign_t Orient(const Triple& t) {
  return ZULExpOrientation(ZULExpPoint2D(t.x0, t.y0), ZULExpPoint2D(t.x1, t.y1), ZULExpPoint2D(t.x2, t.y2));
}

enum Stage { kFilter, kInterval, kExact };

// The controlled cascade over the orientation, with all stages on: its
// answer, and the one stage its counter row says decided.
ZULExpSign_t OrientControlled(const Triple& t, int& counted_stage, ZULExpLazinessControl& control) {
  const ZULExpPoint2D p0(t.x0, t.y0), p1(t.x1, t.y1), p2(t.x2, t.y2);
  ZULExpOrientationComputation c(p0, p1, p2);
  zulexp_detail::LazyPlainStep<ZULExpOrientationComputation> step(c);
  const std::uint32_t before[3] = {control.comparisons[0], control.comparisons[1], control.comparisons[2]};
  const int r = ZULExpControlledLazyEvaluation(step, control, control.comparisons);
  counted_stage = -1;
  int moved = 0;
  for (int k = 0; k < 3; ++k) {
    if (control.comparisons[k] != before[k]) {
      counted_stage = k;
      moved += static_cast<int>(control.comparisons[k] - before[k]);
    }
  }
  if (moved > 1) counted_stage = -2;
  return static_cast<ZULExpSign_t>(r);
}

// Which stage of the cascade decides, found by running the stages in turn.
Stage DecidingStage(const Triple& t) {
  bool raised = false;
  if (RunStage<ZULExpDynamic>(t, raised) != ZULExpSIGNUNKNOWN && !raised) return kFilter;
  if (raised) return kExact;
  if (RunStage<ZULExpInterval>(t, raised) != ZULExpSIGNUNKNOWN && !raised) return kInterval;
  return kExact;
}

struct Case {
  const char* name;
  Triple t;
  ZULExpSign_t sign;
  Stage stage;
};

TEST(Orientation, DocumentedCasesAndDecidingStage) {
  const Case cases[] = {
      {"ccw", {0, 0, 1, 0, 0, 1}, ZULExpPOSITIVE, kFilter},
      {"cw", {0, 0, 0, 1, 1, 0}, ZULExpNEGATIVE, kFilter},
      {"p0 == p1", {2, 3, 2, 3, 7, -1}, ZULExpZERO, kFilter},
      {"collinear small integers", {0, 0, 1, 1, 3, 3}, ZULExpZERO, kInterval},
      {"interval straddles, exact decides", {0.5, 0.5, 12, 12, 24, 24 + 0x1p-48}, ZULExpPOSITIVE, kExact},
      // Differences around 1e-200: the products underflow to zero, so the
      // filter would answer ZERO; the cascade must discard it.
      {"underflow", {0, 0, 1e-200, 1e-200, 1e-200, 2e-200}, ZULExpPOSITIVE, kExact},
      {"underflow, collinear", {0, 0, 1e-200, 1e-200, 3e-200, 3e-200}, ZULExpZERO, kExact},
      // Differences around 1e300: the products overflow.
      {"overflow", {-1e300, -1e300, 1e300, -1e300, 0, 1e300}, ZULExpPOSITIVE, kExact},
      {"overflow, collinear", {-1e300, -1e300, 0, 0, 1e300, 1e300}, ZULExpZERO, kExact},
      {"subnormal coordinates", {0, 0, 0x1p-1074, 0, 0, 0x1p-1074}, ZULExpPOSITIVE, kExact},
  };
  for (const Case& c : cases) {
    for (int mode : zulexp_test::kRoundingModes) {
      zulexp_test::ScopedRoundingMode rm(mode);
      EXPECT_EQ(Orient(c.t), c.sign) << c.name << " " << zulexp_test::RoundingModeName(mode);
      EXPECT_EQ(std::fegetround(), mode) << c.name;
      EXPECT_EQ(DecidingStage(c.t), c.stage) << c.name << " " << zulexp_test::RoundingModeName(mode);
      ZULExpLazinessControl control;
      int counted = -1;
      EXPECT_EQ(OrientControlled(c.t, counted, control), c.sign) << c.name;
      EXPECT_EQ(counted, c.stage) << c.name << " " << zulexp_test::RoundingModeName(mode) << ": counters";
      EXPECT_EQ(std::fegetround(), mode) << c.name;
      // With the exact stage off, what the filtered stages cannot decide
      // stays undecided.
      control.use_exact = false;
      EXPECT_EQ(OrientControlled(c.t, counted, control), c.stage == kExact ? ZULExpSIGNUNKNOWN : c.sign)
          << c.name << " " << zulexp_test::RoundingModeName(mode) << ": exact stage off";
      EXPECT_EQ(counted, c.stage == kExact ? -1 : static_cast<int>(c.stage)) << c.name;
    }
    EXPECT_EQ(ExactOrientation(c.t.x0, c.t.y0, c.t.x1, c.t.y1, c.t.x2, c.t.y2), c.sign) << c.name;
  }
}

TEST(Orientation, StagesOnCollinearPoints) {
  const Triple t{0, 0, 1, 1, 3, 3};
  bool raised = false;
  EXPECT_EQ(RunStage<ZULExpDynamic>(t, raised), ZULExpSIGNUNKNOWN);
  EXPECT_EQ(RunStage<ZULExpInterval>(t, raised), ZULExpZERO);
  EXPECT_EQ(RunStage<ZULExpFloatRingExtensionTS>(t, raised), ZULExpZERO);
}

TEST(Orientation, AntisymmetricAndCyclic) {
  const Triple t{0.5, 0.5, 12, 12, 24, 24 + 0x1p-48};
  const ZULExpPoint2D a(t.x0, t.y0), b(t.x1, t.y1), c(t.x2, t.y2);
  const ZULExpSign_t s = ZULExpOrientation(a, b, c);
  EXPECT_EQ(ZULExpOrientation(b, c, a), s);
  EXPECT_EQ(ZULExpOrientation(c, a, b), s);
  EXPECT_EQ(ZULExpOrientation(b, a, c), -s);
  EXPECT_EQ(ZULExpOrientation(a, c, b), -s);
}

// The whole cascade and each stage alone against the exact sign, on every
// adversarial family and in every rounding mode.  A stage alone may answer
// SIGNUNKNOWN, never a wrong sign (unless it raised underflow or overflow,
// in which case its answer is void by contract).
TEST(Orientation, DifferentialAgainstGmpInEveryRoundingMode) {
  const auto cases = zulexp_test::AdversarialOrientationCases(20261223u, 2000);
  long checked = 0, by_stage[3] = {0, 0, 0};
  ZULExpLazinessControl control;
  for (const Triple& t : cases) {
    const int exact = ExactOrientation(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2);
    for (int mode : zulexp_test::kRoundingModes) {
      zulexp_test::ScopedRoundingMode rm(mode);
      ASSERT_EQ(Orient(t), exact) << zulexp_test::RoundingModeName(mode) << " " << t.x0 << " " << t.y0 << " "
                                  << t.x1 << " " << t.y1 << " " << t.x2 << " " << t.y2;
      ASSERT_EQ(std::fegetround(), mode);
      bool raised = false;
      const ZULExpSign_t f = RunStage<ZULExpDynamic>(t, raised);
      if (!raised && f != ZULExpSIGNUNKNOWN) {
        ASSERT_EQ(f, exact) << "filter stage alone";
      }
      const ZULExpSign_t i = RunStage<ZULExpInterval>(t, raised);
      if (!raised && i != ZULExpSIGNUNKNOWN) {
        ASSERT_EQ(i, exact) << "interval stage alone";
      }
      ASSERT_EQ(std::fegetround(), mode);
      ASSERT_EQ(RunStage<ZULExpFloatRingExtensionTS>(t, raised), exact) << "exact stage alone";
      const Stage stage = DecidingStage(t);
      ++by_stage[stage];
      ++checked;
      int counted = -1;
      ASSERT_EQ(OrientControlled(t, counted, control), exact) << "controlled form";
      ASSERT_EQ(counted, static_cast<int>(stage)) << "the controlled form's counters agree with the stages run alone";
    }
  }
  std::printf("orientation differential cases: %ld (filter %ld, interval %ld, exact %ld)\n", checked,
              by_stage[0], by_stage[1], by_stage[2]);
  EXPECT_GT(by_stage[kInterval], 0);
  EXPECT_GT(by_stage[kExact], 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(control.comparisons[k], static_cast<std::uint32_t>(by_stage[k]));
}

TEST(Orientation, CallerFlagsAreClearedAndOverflowSeenAfterwards) {
  std::feraiseexcept(FE_INEXACT | FE_INVALID | FE_DIVBYZERO);
  EXPECT_EQ(Orient({0, 0, 1, 0, 0, 1}), ZULExpPOSITIVE);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO), 0);
  Orient({-1e300, -1e300, 1e300, -1e300, 0, 1e300});
  EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
}

TEST(Orientation, NonFiniteInputReturns) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const Triple bad[] = {{inf, 0, 1, 1, 2, 2}, {nan, 0, 1, 1, 2, 2}, {0, 0, inf, -inf, nan, nan}, {inf, inf, inf, inf, inf, inf}};
  for (const Triple& t : bad) {
    const ZULExpSign_t s = Orient(t);
    EXPECT_TRUE(s == ZULExpNEGATIVE || s == ZULExpZERO || s == ZULExpPOSITIVE);
  }
}

}  // namespace
