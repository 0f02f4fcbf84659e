// The arc's certified bounding box and its convexity through the public
// interface, against the exact oracle (GMP center, squared radius and arc
// membership; MPFR samples of the arc) on random and adversarial families:
// containment, tightness, exact sides, the quarter and half circle cases,
// degenerate and non-finite arcs, and every caller rounding mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ZULMathExactPredicates.h"
#include "support/ArcBoxCheck.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::ArcFamilies;
using zulexp_test::ArcInput;
using zulexp_test::BoxCheck;
using zulexp_test::BoxTally;
using zulexp_test::CheckArcBox;
using zulexp_test::Describe;
using zulexp_test::MakeExactArc;

ZULExpArc2D MakeArc(const ArcInput& in) { return ZULExpArc2D(in.x1, in.y1, in.xm, in.ym, in.x2, in.y2, in.is_mid_point); }

constexpr int kPerFamily = 400;

// Every family: the box holds the arc, sides without an interior extreme
// are the extremities' coordinates exactly, and sides that reach the circle
// are within the slack bound.  The worst excess is printed per family.
TEST(ArcBox, ContainsTheArcExactSidesOnEveryFamily) {
  for (const auto& family : ArcFamilies(1201, kPerFamily)) {
    BoxTally tally;
    BoxCheck check;
    for (const ArcInput& in : family.arcs) {
      const ZULExpArc2D arc = MakeArc(in);
      CheckArcBox(in, arc.ComputeBoundingBox(), check, tally, family.name);
      // A second call (caches filled by the first) gives the same box.
      const ZULExpBoundingBox again = arc.ComputeBoundingBox(), first = MakeArc(in).ComputeBoundingBox();
      EXPECT_EQ(std::memcmp(&again, &first, sizeof again), 0) << family.name << " " << Describe(in);
    }
    std::printf("%-15s arcs %4ld degenerate %3ld sides at an extreme %4ld exact sides %4ld samples %6ld  worst excess %.3g r"
                " (%.3g of the bound)\n",
                family.name, tally.arcs, tally.degenerate, tally.sides_at_extreme, tally.exact_sides, tally.samples,
                tally.worst_excess_in_r, tally.worst_excess_in_bound);
    if (!family.well_conditioned && !tally.worst.empty()) std::printf("  worst: %s\n", tally.worst.c_str());
  }
}

// Convexity, orientation and degeneracy against the exact signs, asked
// before and after the box (the box stage may fill the convexity cache);
// the oracle's convexity is checked against the MPFR sweep angle where the
// arc is not within rounding of a half circle.
TEST(ArcConvexity, MatchesTheExactSignBeforeAndAfterTheBox) {
  long checked = 0, half = 0;
  for (const auto& family : ArcFamilies(1202, kPerFamily)) {
    for (const ArcInput& in : family.arcs) {
      const auto a = MakeExactArc(in.x1, in.y1, in.xm, in.ym, in.x2, in.y2, in.is_mid_point);
      const int convexity = a.orientation == 0 ? -2 : zulexp_test::ArcConvexity(a);
      if (a.orientation != 0) {
        zulexp_test::ArcSampler sampler(a);
        const double sweep = sampler.SweepMinusPi();
        if (std::fabs(sweep) > 1e-9) {
          EXPECT_EQ(convexity, sweep < 0 ? 1 : -1) << "oracle " << Describe(in);
        }
      }
      half += convexity == 0;
      const ZULExpArc2D first_convexity = MakeArc(in), first_box = MakeArc(in);
      EXPECT_EQ(first_convexity.IsConvex(), convexity == 1) << family.name << " " << Describe(in);
      first_box.ComputeBoundingBox();
      EXPECT_EQ(first_box.IsConvex(), convexity == 1) << family.name << " after the box " << Describe(in);
      EXPECT_EQ(first_box.IsCounterclockwise(), a.orientation == 1) << family.name << " " << Describe(in);
      EXPECT_EQ(first_box.IsDegenerate(), a.orientation == 0) << family.name << " " << Describe(in);
      ++checked;
    }
  }
  std::printf("convexity checked on %ld arcs, %ld half circles\n", checked, half);
  EXPECT_GT(half, 0);
}

// The quarter and half circle cases on the circle of radius 5 about the
// origin, both directions and both ways of giving the arc.  kReach marks a
// side that reaches an extreme point of the circle (-5 or 5 up to the
// slack); every other side is exact.
constexpr double kReach = 1000;
struct EdgeCase {
  const char* name;
  ArcInput in;
  int convexity;
  double x_min, x_max, y_min, y_max;
};

TEST(ArcBox, QuarterAndHalfCircles) {
  const EdgeCase cases[] = {
      {"quarter rightmost to highest ccw", {5, 0, 4, 3, 0, 5, true}, 1, 0, 5, 0, 5},
      {"quarter highest to rightmost cw", {0, 5, 3, 4, 5, 0, true}, 1, 0, 5, 0, 5},
      {"quarter given by a point off it", {5, 0, -3, -4, 0, 5, false}, 1, 0, 5, 0, 5},
      {"three quarters rightmost to highest cw", {5, 0, -3, -4, 0, 5, true}, -1, -kReach, 5, -kReach, 5},
      {"half highest to lowest through the left", {0, 5, -3, 4, 0, -5, true}, 0, -kReach, 0, -5, 5},
      {"half highest to lowest through the right", {0, 5, 3, 4, 0, -5, true}, 0, 0, kReach, -5, 5},
      {"half lowest to highest, other part", {0, -5, -4, 3, 0, 5, false}, 0, 0, kReach, -5, 5},
      {"half leftmost to rightmost over the top", {-5, 0, 3, 4, 5, 0, true}, 0, -5, 5, 0, kReach},
      {"half through no extreme point", {-3, 4, 0, -5, 3, -4, true}, 0, -kReach, 3, -kReach, 4},
      {"ccw from left of the center to right", {-4, 3, 0, -5, 3, 4, true}, -1, -kReach, kReach, -kReach, 4},
      {"ccw left to right below the top", {-4, -3, 0, -5, 3, -4, true}, 1, -4, 3, -kReach, -3},
      {"minor arc inside one quadrant", {4, 3, 3.5, 3.5707142142714254, 3, 4, true}, 1, 3, 4, 3, 4},
  };
  for (const EdgeCase& c : cases) {
    const ZULExpArc2D arc = MakeArc(c.in);
    const ZULExpBoundingBox box = arc.ComputeBoundingBox();
    BoxTally tally;
    BoxCheck check;
    CheckArcBox(c.in, box, check, tally, c.name);
    const auto a = MakeExactArc(c.in.x1, c.in.y1, c.in.xm, c.in.ym, c.in.x2, c.in.y2, c.in.is_mid_point);
    EXPECT_EQ(zulexp_test::ArcConvexity(a), c.convexity) << c.name;
    EXPECT_EQ(arc.IsConvex(), c.convexity == 1) << c.name;
    const double expected[4] = {c.x_min, c.x_max, c.y_min, c.y_max};
    for (int k = 0; k < 4; ++k) {
      const double side = zulexp_test::Side(box, k);
      if (std::fabs(expected[k]) == kReach) {
        EXPECT_EQ(zulexp_test::ExtremeOnArc(a, k), 1) << c.name << " side " << k;
        EXPECT_NEAR(side, expected[k] > 0 ? 5 : -5, 1e-11) << c.name << " side " << k;
      } else {
        EXPECT_EQ(side, expected[k]) << c.name << " side " << k;
      }
    }
  }
}

// Collinear triples and repeated points: no convexity, the whole plane,
// orientation 0.
TEST(ArcBox, DegenerateArcsGiveTheWholePlane) {
  const double big = 0x1p1020, tiny = 0x1p-1070;
  const ArcInput cases[] = {
      {0, 0, 1, 1, 3, 3, true},
      {0, 0, 3, 3, 1, 1, true},
      {0.125, 0.375, 0.125 + 3 * 0.25, 0.375 + 3 * 0.5, 0.125 - 5 * 0.25, 0.375 - 5 * 0.5, true},
      {-big, -big, 0, 0, big, big, true},
      {tiny, tiny, 2 * tiny, 2 * tiny, 5 * tiny, 5 * tiny, true},
      {1, 2, 1, 2, 3, 4, true},  // extremity1 = mid_point
      {1, 2, 3, 4, 3, 4, true},  // mid_point = extremity2
      {1, 2, 3, 4, 1, 2, true},  // extremity1 = extremity2
      {1, 2, 1, 2, 1, 2, true},  // all three equal
      {1e300, -1e300, 1e300, -1e300, 1e300, -1e300, true},
  };
  for (const ArcInput& base : cases) {
    for (bool is_mid : {true, false}) {
      ArcInput in = base;
      in.is_mid_point = is_mid;
      ASSERT_EQ(MakeExactArc(in.x1, in.y1, in.xm, in.ym, in.x2, in.y2, is_mid).orientation, 0) << Describe(in);
      const ZULExpArc2D arc = MakeArc(in), other = MakeArc(in);
      const ZULExpBoundingBox box = arc.ComputeBoundingBox();
      EXPECT_TRUE(zulexp_test::IsWholePlane(box)) << Describe(in) << " " << Describe(box);
      EXPECT_FALSE(arc.IsConvex()) << Describe(in);
      EXPECT_FALSE(other.IsConvex()) << Describe(in);
      EXPECT_TRUE(arc.IsDegenerate()) << Describe(in);
      EXPECT_FALSE(arc.IsCounterclockwise()) << Describe(in);
    }
  }
}

// Boxes and convexities made in each caller rounding mode hold the arc the
// same way, exact sides included, and the mode is the caller's afterwards.
// The oracle runs in round to nearest, after the calls.
TEST(ArcBox, EveryCallerRoundingMode) {
  const auto families = ArcFamilies(1203, 60);
  for (int mode : zulexp_test::kRoundingModes) {
    BoxTally tally;
    for (const auto& family : families) {
      std::vector<ZULExpBoundingBox> boxes;
      std::vector<int> convex;
      {
        zulexp_test::ScopedRoundingMode scoped(mode);
        for (const ArcInput& in : family.arcs) {
          const ZULExpArc2D arc = MakeArc(in), fresh = MakeArc(in);
          boxes.push_back(arc.ComputeBoundingBox());
          ASSERT_EQ(std::fegetround(), mode) << "box " << family.name << " " << Describe(in);
          convex.push_back(fresh.IsConvex());
          ASSERT_EQ(std::fegetround(), mode) << "convexity " << family.name << " " << Describe(in);
        }
      }
      BoxCheck check;
      for (std::size_t i = 0; i < family.arcs.size(); ++i) {
        const ArcInput& in = family.arcs[i];
        const std::string where = std::string(zulexp_test::RoundingModeName(mode)) + " " + family.name;
        CheckArcBox(in, boxes[i], check, tally, where);
        const auto a = MakeExactArc(in.x1, in.y1, in.xm, in.ym, in.x2, in.y2, in.is_mid_point);
        EXPECT_EQ(convex[i] != 0, a.orientation != 0 && zulexp_test::ArcConvexity(a) == 1) << where << " " << Describe(in);
      }
    }
    std::printf("%-14s arcs %ld worst excess %.3g r\n", zulexp_test::RoundingModeName(mode), tally.arcs,
                tally.worst_excess_in_r);
  }
}

// Non-finite defining points are outside the contract: the box has
// infinite sides, the arc is not convex, and nothing hangs.
TEST(ArcBox, NonFiniteDefiningPoints) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (double bad : {inf, -inf, nan}) {
    for (int coordinate = 0; coordinate < 6; ++coordinate) {
      for (bool is_mid : {true, false}) {
        double v[6] = {5, 0, 4, 3, 0, 5};
        v[coordinate] = bad;
        const ZULExpArc2D arc(v[0], v[1], v[2], v[3], v[4], v[5], is_mid), other(v[0], v[1], v[2], v[3], v[4], v[5], is_mid);
        const ZULExpBoundingBox box = arc.ComputeBoundingBox();
        EXPECT_EQ(box.x_min, -inf);
        EXPECT_EQ(box.x_max, inf);
        EXPECT_EQ(box.y_min, -inf);
        EXPECT_EQ(box.y_max, inf);
        EXPECT_FALSE(arc.IsConvex()) << coordinate;
        EXPECT_FALSE(other.IsConvex()) << coordinate;
      }
    }
  }
}

}  // namespace
