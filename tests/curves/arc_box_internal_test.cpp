// The box cascade's internals against the exact oracle: the three levels'
// circle data, the stage switches of a ZULExpLazinessControl, the
// degenerate verdict, and the rollback after an underflow or overflow in a
// filtered stage.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ZULMathExactPredicates.h"
#include "curves/ZULExpArcLevelsInternal.h"
#include "curves/ZULExpCurveAccessInternal.h"
#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpRounding.h"
#include "support/ArcBoxCheck.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using zulexp_detail::CurveAccess;
using zulexp_test::ArcFamilies;
using zulexp_test::ArcInput;
using zulexp_test::BoxCheck;
using zulexp_test::BoxTally;
using zulexp_test::CheckArcBox;
using zulexp_test::Describe;
using zulexp_test::ExactArc;
using zulexp_test::MakeExactArc;

ZULExpArc2D MakeArc(const ArcInput& in) { return ZULExpArc2D(in.x1, in.y1, in.xm, in.ym, in.x2, in.y2, in.is_mid_point); }
ExactArc Oracle(const ArcInput& in) { return MakeExactArc(in.x1, in.y1, in.xm, in.ym, in.x2, in.y2, in.is_mid_point); }

ZULExpLazinessControl Stages(bool dynamic, bool interval, bool exact) {
  ZULExpLazinessControl c;
  c.use_dynamic = dynamic;
  c.use_interval = interval;
  c.use_exact = exact;
  for (int i = 0; i < 3; ++i) {
    c.intersections[i] = 11 + i;
    c.crossings[i] = 21 + i;
    c.comparisons[i] = 31 + i;
  }
  return c;
}

void ExpectCountersUntouched(const ZULExpLazinessControl& c, const std::string& what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.intersections[i], 11u + i) << what;
    EXPECT_EQ(c.crossings[i], 21u + i) << what;
    EXPECT_EQ(c.comparisons[i], 31u + i) << what;
  }
}

// The level values the oracle expects, for the level's ordering of the
// defining points: D is 2 (m - e1) x (e2 - e1) with is_mid_point true and
// its opposite with false; X = D (c.x - o.x), Y = D (c.y - o.y),
// K = -(D r)^2.
struct ExactLevel {
  mpq_class D, X, Y, K;
};
ExactLevel Expected(const ExactArc& a, bool is_mid_point, const double* origin) {
  ExactLevel e;
  e.D = is_mid_point ? a.d : mpq_class(-a.d);
  e.X = e.D * (a.cx - zulexp_test::Exact(origin[0]));
  e.Y = e.D * (a.cy - zulexp_test::Exact(origin[1]));
  e.K = -(e.D * e.D * a.r2);
  return e;
}

// |value - exact| <= ErrorBound(), exactly.
void ExpectWithinFilter(const ZULExpDynamic& v, const mpq_class& exact, const std::string& what) {
  const mpq_class err = abs(mpq_class(zulexp_test::Exact(v.Value()) - exact));
  EXPECT_LE(err, zulexp_test::Exact(v.ErrorBound())) << what << " value " << v.Value() << " bound " << v.ErrorBound();
}
void ExpectInside(const ZULExpDownwardInterval& v, const mpq_class& exact, const std::string& what) {
  const double lo = v.LowerBound(), hi = v.UpperBound();
  EXPECT_TRUE(lo == -INFINITY || zulexp_test::Exact(lo) <= exact) << what << " lower " << lo;
  EXPECT_TRUE(hi == INFINITY || zulexp_test::Exact(hi) >= exact) << what << " upper " << hi;
}

// The three levels' data describe the oracle's circle: exactly at the exact
// level, within the filter's bound (when the stage raised neither underflow
// nor overflow) and inside the intervals; both values of is_mid_point give
// the same circle with D of opposite signs.
TEST(ArcLevels, ThreeLevelsDescribeTheSameCircle) {
  long exact_checked = 0, dynamic_checked = 0, dynamic_raised = 0, interval_checked = 0;
  for (const auto& family : ArcFamilies(1301, 120)) {
    for (const ArcInput& in : family.arcs) {
      const ExactArc a = Oracle(in);
      const double origins[3][2] = {{in.x1, in.y1}, {0.0, 0.0}, {in.xm, in.y2}};
      for (const auto& origin : origins) {
        const std::string what = std::string(family.name) + " " + Describe(in);
        const ZULExpArc2D arc = MakeArc(in);
        ZULExpArcLevels levels(arc);
        const ExactLevel e = Expected(a, in.is_mid_point, origin);
        const int degenerate_or_new = a.orientation == 0 ? -3 : 1;
        // Exact level.
        ASSERT_EQ(levels.PrepareLevel<ZULExpFloatRingExtensionTS>(origin), degenerate_or_new) << what;
        EXPECT_EQ(levels.PrepareLevel<ZULExpFloatRingExtensionTS>(origin), a.orientation == 0 ? -3 : 0) << what;
        const auto& x = levels.Level<ZULExpFloatRingExtensionTS>();
        EXPECT_EQ(x.orientation, a.orientation) << what;
        EXPECT_EQ(CurveAccess::OrientationCache(arc), a.orientation) << what;
        EXPECT_EQ(zulexp_test::ToMpq(x.D), e.D) << what;
        if (a.orientation != 0) {
          EXPECT_EQ(zulexp_test::ToMpq(x.X), e.X) << what;
          EXPECT_EQ(zulexp_test::ToMpq(x.Y), e.Y) << what;
          EXPECT_EQ(zulexp_test::ToMpq(x.K), e.K) << what;
          ++exact_checked;
        }
        // Dynamic level, in round to nearest.
        std::feclearexcept(FE_ALL_EXCEPT);
        const int dyn = levels.PrepareLevel<ZULExpDynamic>(origin);
        const bool raised = std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW) != 0;
        const auto& d = levels.Level<ZULExpDynamic>();
        if (raised) {
          ++dynamic_raised;
        } else {
          ExpectWithinFilter(d.D, e.D, what + " dynamic D");
          if (dyn != -2) {
            EXPECT_EQ(d.orientation, a.orientation) << what;
            if (a.orientation != 0) {
              ExpectWithinFilter(d.X, e.X, what + " dynamic X");
              ExpectWithinFilter(d.Y, e.Y, what + " dynamic Y");
              ExpectWithinFilter(d.K, e.K, what + " dynamic K");
              ++dynamic_checked;
            }
          }
        }
        // Interval level, under rounding toward minus infinity as its stage runs.
        // An overflowed stage is discarded by the cascade (its bounds may be
        // NaN): only the others are checked.
        int iv = 0;
        bool interval_raised = false;
        {
          ZULExpRounding guard;
          std::feclearexcept(FE_ALL_EXCEPT);
          zulexp_detail::EnterDownward();
          iv = levels.PrepareLevel<ZULExpInterval>(origin);
          interval_raised = std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW) != 0;
        }
        const auto& i = levels.Level<ZULExpInterval>();
        if (!interval_raised) ExpectInside(i.D, e.D, what + " interval D");
        if (iv != -2 && !interval_raised) {
          EXPECT_EQ(i.orientation, a.orientation) << what;
          if (a.orientation != 0) {
            ExpectInside(i.X, e.X, what + " interval X");
            ExpectInside(i.Y, e.Y, what + " interval Y");
            ExpectInside(i.K, e.K, what + " interval K");
            ++interval_checked;
          }
        }
        EXPECT_EQ(levels.computed_levels(), 7u) << what;
      }
      // The other part of the circle: same circle, D negated.
      ArcInput other = in;
      other.is_mid_point = !in.is_mid_point;
      const ZULExpArc2D arc1 = MakeArc(in), arc2 = MakeArc(other);
      ZULExpArcLevels l1(arc1), l2(arc2);
      l1.PrepareLevel<ZULExpFloatRingExtensionTS>(origins[1]);
      l2.PrepareLevel<ZULExpFloatRingExtensionTS>(origins[1]);
      const auto& d1 = l1.Level<ZULExpFloatRingExtensionTS>();
      const auto& d2 = l2.Level<ZULExpFloatRingExtensionTS>();
      EXPECT_EQ(zulexp_test::ToMpq(d1.D), -zulexp_test::ToMpq(d2.D)) << Describe(in);
      EXPECT_EQ(d1.orientation, -d2.orientation) << Describe(in);
      if (a.orientation != 0) {
        EXPECT_EQ(zulexp_test::ToMpq(d1.X), -zulexp_test::ToMpq(d2.X)) << Describe(in);
        EXPECT_EQ(zulexp_test::ToMpq(d1.Y), -zulexp_test::ToMpq(d2.Y)) << Describe(in);
        EXPECT_EQ(zulexp_test::ToMpq(d1.K), zulexp_test::ToMpq(d2.K)) << Describe(in);
      }
    }
  }
  std::printf("levels checked: exact %ld, dynamic %ld (%ld raised), interval %ld\n", exact_checked, dynamic_checked,
              dynamic_raised, interval_checked);
}

struct BoxRun {
  int result;
  ZULExpArcBoxState state;
  int convexity_cache;
  int orientation_cache;
};

BoxRun RunCascade(const ArcInput& in, const ZULExpLazinessControl& control) {
  const ZULExpArc2D arc = MakeArc(in);
  ZULExpArcLevels levels(arc);
  const double origin[2] = {in.x1, in.y1};
  const int r = ZULExpArcBoxCascade(levels, origin, control);
  return {r, levels.box_state(), CurveAccess::ConvexityCache(arc), CurveAccess::OrientationCache(arc)};
}

// The exact stage alone decides the same flags, convexity and exact sides
// as the whole cascade, and its sides that reach the circle keep to the
// slack bound on every family (near-collinear and overflowing ones
// included).  The filtered stages alone give boxes that hold the arc; with
// every stage off the box is the whole plane.  No counter moves.
TEST(ArcBoxCascade, StageSwitches) {
  const ZULExpLazinessControl all = Stages(true, true, true), exact_only = Stages(false, false, true);
  const ZULExpLazinessControl filtered[] = {Stages(true, false, false), Stages(false, true, false),
                                            Stages(true, true, false)};
  const ZULExpLazinessControl none = Stages(false, false, false);
  BoxCheck tight, loose;
  loose.exact_sides = false;
  loose.assert_tight = false;
  for (const auto& family : ArcFamilies(1302, 200)) {
    BoxTally exact_tally, filtered_tally, all_tally;
    for (const ArcInput& in : family.arcs) {
      const std::string what = std::string(family.name) + " " + Describe(in);
      const ExactArc a = Oracle(in);
      const BoxRun ra = RunCascade(in, all), re = RunCascade(in, exact_only);
      EXPECT_EQ(ra.result, a.orientation == 0 ? -3 : 0) << what;
      EXPECT_EQ(re.result, ra.result) << what;
      CheckArcBox(in, re.state.box, tight, exact_tally, std::string(family.name) + " exact stage");
      BoxCheck all_check;
      CheckArcBox(in, ra.state.box, all_check, all_tally, std::string(family.name) + " all stages");
      if (a.orientation != 0) {
        EXPECT_TRUE(ra.state.done && re.state.done) << what;
        EXPECT_TRUE(ra.convexity_cache == -2 || ra.convexity_cache == zulexp_test::ArcConvexity(a)) << what;
        EXPECT_EQ(re.convexity_cache, ra.convexity_cache) << what;
        for (int k = 0; k < 4; ++k) {
          EXPECT_EQ(re.state.extremes[k], ra.state.extremes[k]) << what << " flag " << k;
          EXPECT_EQ(re.state.extremes[k], zulexp_test::ExtremeOnArc(a, k)) << what << " flag " << k;
          if (re.state.extremes[k] != 1) {
            EXPECT_TRUE(zulexp_test::SameBits(zulexp_test::Side(re.state.box, k), zulexp_test::Side(ra.state.box, k)))
                << what << " side " << k;
          }
        }
      }
      for (const ZULExpLazinessControl& f : filtered) {
        const BoxRun rf = RunCascade(in, f);
        EXPECT_TRUE(rf.result == 0 || (rf.result == -3 && a.orientation == 0)) << what;
        CheckArcBox(in, rf.state.box, loose, filtered_tally, std::string(family.name) + " filtered stages");
        for (int k = 0; k < 4; ++k) {
          const int flag = rf.state.extremes[k];
          EXPECT_TRUE(flag == -2 || flag == zulexp_test::ExtremeOnArc(a, k)) << what << " flag " << k;
        }
        EXPECT_TRUE(rf.convexity_cache == -2 || rf.convexity_cache == zulexp_test::ArcConvexity(a)) << what;
      }
      const BoxRun rn = RunCascade(in, none);
      // No stage ran: no bound at all, the plane with infinite sides.
      EXPECT_EQ(rn.result, 0) << what;
      EXPECT_TRUE(rn.state.box.x_min == -INFINITY && rn.state.box.x_max == INFINITY &&
                  rn.state.box.y_min == -INFINITY && rn.state.box.y_max == INFINITY)
          << what;
    }
    std::printf("%-15s exact stage worst excess %.3g r (%.3g of the bound); all stages %.3g r (%.3g of the bound)\n",
                family.name, exact_tally.worst_excess_in_r, exact_tally.worst_excess_in_bound,
                all_tally.worst_excess_in_r, all_tally.worst_excess_in_bound);
  }
  ExpectCountersUntouched(all, "all");
  ExpectCountersUntouched(exact_only, "exact only");
  for (const auto& f : filtered) ExpectCountersUntouched(f, "filtered");
  ExpectCountersUntouched(none, "none");
}

// Collinear and repeated defining points: -3, the whole plane, orientation 0.
TEST(ArcBoxCascade, DegenerateArcs) {
  const ArcInput cases[] = {
      {0, 0, 1, 1, 3, 3, true},          {0.125, 0.25, 0.5, 1.0, -0.5, -1.0, false},
      {1, 2, 1, 2, 3, 4, true},          {1, 2, 3, 4, 1, 2, false},
      {1, 2, 1, 2, 1, 2, true},          {-0x1p1020, -0x1p1020, 0, 0, 0x1p1020, 0x1p1020, true},
      {0x1p-1070, 0, 0x1p-1069, 0, 0x1p-1068, 0, true},
  };
  for (const ArcInput& in : cases) {
    ASSERT_EQ(Oracle(in).orientation, 0) << Describe(in);
    const BoxRun r = RunCascade(in, ZULExpLazinessControl());
    EXPECT_EQ(r.result, -3) << Describe(in);
    EXPECT_TRUE(zulexp_test::IsWholePlane(r.state.box)) << Describe(in);
    EXPECT_EQ(r.orientation_cache, 0) << Describe(in);
    EXPECT_EQ(r.convexity_cache, -2) << Describe(in);
    const ZULExpArc2D arc = MakeArc(in);
    EXPECT_EQ(CurveAccess::Orientation(arc), 0) << Describe(in);
    EXPECT_FALSE(arc.IsConvex()) << Describe(in);
  }
}

// Defining points near 1e300, where the filtered stages overflow: the box
// and the convexity are right, the arc's caches hold either nothing or the
// exact answers (never what an overflowed stage left), and the levels
// already computed give the same box through a null origin.
TEST(ArcBoxCascade, OverflowRollbackLeavesConsistentCaches) {
  std::vector<ArcInput> arcs;
  zulexp_test::Rng rng(1303);
  for (int k = 0; k < 300; ++k) {
    const double s = k % 3 == 0 ? 1e300 : k % 3 == 1 ? 1e200 : 1e155;  // 1e155: squares overflow, 1e200: products
    arcs.push_back({s * rng.Uniform(-1, 1), s * rng.Uniform(-1, 1), s * rng.Uniform(-1, 1), s * rng.Uniform(-1, 1),
                    s * rng.Uniform(-1, 1), s * rng.Uniform(-1, 1), rng.Coin()});
  }
  arcs.push_back({1e300, 0, 0, 1e300, -1e300, 0, true});
  arcs.push_back({1e300, 0, 0, 1e300, -1e300, 0, false});
  arcs.push_back({1e300, 1e300, 1e300 + 1e285, 1e300 - 1e285, 1e300 + 2e285, 1e300, true});
  BoxTally tally;
  long rolled_back = 0;
  for (const ArcInput& in : arcs) {
    const ExactArc a = Oracle(in);
    const std::string what = Describe(in);
    for (const ZULExpLazinessControl& control : {Stages(true, true, true), Stages(true, false, false)}) {
      const ZULExpArc2D arc = MakeArc(in);
      ZULExpArcLevels levels(arc);
      const double origin[2] = {in.x1, in.y1};
      const int r = ZULExpArcBoxCascade(levels, origin, control);
      EXPECT_EQ(r, a.orientation == 0 ? -3 : 0) << what;
      BoxCheck check;
      check.assert_tight = control.use_exact;
      check.exact_sides = control.use_exact;
      CheckArcBox(in, levels.box_state().box, check, tally, control.use_exact ? "all stages" : "dynamic only");
      const int oc = CurveAccess::OrientationCache(arc), cc = CurveAccess::ConvexityCache(arc);
      EXPECT_TRUE(oc == -2 || oc == a.orientation) << what;
      EXPECT_TRUE(cc == -2 || (a.orientation != 0 && cc == zulexp_test::ArcConvexity(a))) << what;
      rolled_back += !control.use_exact && oc == -2;
      EXPECT_EQ(arc.IsCounterclockwise(), a.orientation == 1) << what;
      EXPECT_EQ(arc.IsConvex(), a.orientation != 0 && zulexp_test::ArcConvexity(a) == 1) << what;
      ExpectCountersUntouched(control, what);
      if (control.use_exact) {
        // The computed levels serve a second cascade without an origin.
        ZULExpArcLevels again(arc);
        again.PrepareLevel<ZULExpFloatRingExtensionTS>(origin);
        const int r2 = ZULExpArcBoxCascade(again, nullptr, control);
        EXPECT_EQ(r2, r) << what;
        const ZULExpBoundingBox b1 = levels.box_state().box, b2 = again.box_state().box;
        if (a.orientation != 0) {
          EXPECT_EQ(std::memcmp(&b1, &b2, sizeof b1), 0) << what;
        }
      }
    }
    // Convexity on a fresh arc (its own cascade and rollback).
    const ZULExpArc2D fresh = MakeArc(in);
    EXPECT_EQ(fresh.IsConvex(), a.orientation != 0 && zulexp_test::ArcConvexity(a) == 1) << what;
    EXPECT_EQ(fresh.IsCounterclockwise(), a.orientation == 1) << what;
  }
  std::printf("overflow family: %ld arcs, %ld filtered-only runs rolled back\n", tally.arcs, rolled_back);
  EXPECT_GT(rolled_back, 0);
}

// A box cascade in each caller rounding mode leaves the mode as it found it.
TEST(ArcBoxCascade, CallerRoundingModeRestored) {
  for (int mode : zulexp_test::kRoundingModes) {
    for (const auto& family : ArcFamilies(1304, 20)) {
      std::vector<ZULExpBoundingBox> boxes;
      {
        zulexp_test::ScopedRoundingMode scoped(mode);
        for (const ArcInput& in : family.arcs) {
          const ZULExpArc2D arc = MakeArc(in);
          ZULExpArcLevels levels(arc);
          const double origin[2] = {in.x1, in.y1};
          ZULExpArcBoxCascade(levels, origin, ZULExpLazinessControl());
          ASSERT_EQ(std::fegetround(), mode) << family.name << " " << Describe(in);
          boxes.push_back(levels.box_state().box);
        }
      }
      BoxTally tally;
      BoxCheck check;
      for (std::size_t i = 0; i < boxes.size(); ++i)
        CheckArcBox(family.arcs[i], boxes[i], check, tally, std::string(zulexp_test::RoundingModeName(mode)) + " " + family.name);
    }
  }
}

}  // namespace
