// The batch overloads on small fixtures: the fields under the second curve,
// the fixed order of one curve against a vector, null elements and null
// pair members, degenerate and non-finite curves, what a failing call
// leaves in the outputs, the counts, empty inputs and the stage switches.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/BatchCheck.h"

namespace {

using namespace zulexp_test;

std::uint32_t RowSum(const std::uint32_t* row) { return row[0] + row[1] + row[2]; }

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

ZULExpIntersectOptions Strict() { return Options(false, false, false, true, false); }
ZULExpIntersectOptions Crossings() { return Options(true, true, false, false, false); }

// Two segments crossing once at (1, 1), and an arc crossing neither.
struct Cross {
  ZULExpSegment2D a{0, 0, 2, 2};
  ZULExpSegment2D b{0, 2, 2, 0};
  ZULExpArc2D far{10, 0, 11, 1, 12, 0, true};
  ZULExpSegment2D probe{1, -1, 1, 3};  // through (1, 1) too
};

TEST(Batch, InsideVectorStoresEachPointUnderBothCurves) {
  Cross f;
  std::vector<ZULExpObject2D*> curves = {&f.a, &f.far, &f.b};
  PerCurve out;
  ZULExpLazinessControl control;
  ASSERT_EQ(ZULExpIntersect(curves, Crossings(), control, out), 1);
  ASSERT_EQ(out.size(), 3u);
  ASSERT_EQ(out[0].size(), 1u);
  ASSERT_EQ(out[2].size(), 1u);
  EXPECT_TRUE(out[1].empty());
  const ZULExpIntersectionPoint& p = out[0][0];
  const ZULExpIntersectionPoint& q = out[2][0];
  EXPECT_EQ(p.object1, &f.a);
  EXPECT_EQ(p.object2, &f.b);
  EXPECT_EQ(p.index1, 0u);
  EXPECT_EQ(p.index2, 2u);
  EXPECT_EQ(q.object1, &f.b);
  EXPECT_EQ(q.object2, &f.a);
  EXPECT_EQ(q.index1, 2u);
  EXPECT_EQ(q.index2, 0u);
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.y, 1.0);
  EXPECT_EQ(q.x, p.x);
  EXPECT_EQ(q.y, p.y);
  EXPECT_EQ(q.position1, p.position2);
  EXPECT_EQ(q.position2, p.position1);
  // b passes from the left of a to its right: 0; under b the crossing is
  // negated, 1.
  EXPECT_EQ(p.crossing, 0);
  EXPECT_EQ(q.crossing, 1);
  // Vector against vector: the same point once on each side, one distinct
  // point.
  std::vector<ZULExpObject2D*> left = {&f.a}, right = {&f.far, &f.b};
  PerCurve out1, out2;
  ASSERT_EQ(ZULExpIntersect(left, right, Crossings(), control, out1, out2), 1);
  ASSERT_EQ(out1.size(), 1u);
  ASSERT_EQ(out2.size(), 2u);
  ASSERT_EQ(out1[0].size(), 1u);
  EXPECT_TRUE(out2[0].empty());
  ASSERT_EQ(out2[1].size(), 1u);
  EXPECT_EQ(out1[0][0].index2, 1u);
  EXPECT_EQ(out2[1][0].object1, &f.b);
  EXPECT_EQ(out2[1][0].index1, 1u);
  EXPECT_EQ(out2[1][0].index2, 0u);
  EXPECT_EQ(out2[1][0].crossing, SeenFromSecond(out1[0][0]).crossing);
}

// Under the second curve a tangent contact's side is negated too, not
// recomputed for the reversed pair.
TEST(Batch, TheSideOfATangentContactIsNegatedUnderTheSecondCurve) {
  ZULExpArc2D upper(5, 0, 0, 5, -5, 0, true);
  ZULExpSegment2D tangent(-2, 5, 3, 5);
  std::vector<ZULExpObject2D*> curves = {&upper, &tangent};
  PerCurve out;
  ZULExpLazinessControl control;
  ASSERT_EQ(ZULExpIntersect(curves, Crossings(), control, out), 1);
  ASSERT_EQ(out[0].size(), 1u);
  ASSERT_EQ(out[1].size(), 1u);
  EXPECT_TRUE(out[0][0].touching);
  EXPECT_EQ(out[1][0].crossing, SeenFromSecond(out[0][0]).crossing);
  // The first curve's value is the two-curve overload's.
  ZULExpIntersectionPoint p1, p2;
  ASSERT_EQ(ZULExpIntersect(upper, tangent, Crossings(), control, p1, p2), 1);
  EXPECT_EQ(out[0][0].crossing, p1.crossing);
}

// Unsorted, one curve against a vector gives the points of the vector's
// arcs first (in vector order), then those of its segments.
TEST(Batch, CurveAgainstVectorTakesArcsThenSegments) {
  ZULExpSegment2D s1(-1, 1, 7, 1), s2(-1, 2, 7, 2);
  ZULExpArc2D arc(-2, -5, 3, 0, 8, -5, true);  // the upper half of the circle 5 about (3, -5)
  std::vector<ZULExpObject2D*> vector = {&s1, &arc, &s2};
  const ZULExpSegment2D single_segment(3, -3, 3, 3);
  const ZULExpArc2D single_arc(3, -1, 5.5, 1.5, 3, 4, true);  // the right half of the circle 2.5 about (3, 1.5)
  for (const ZULExpObject2D* single : {static_cast<const ZULExpObject2D*>(&single_segment),
                                       static_cast<const ZULExpObject2D*>(&single_arc)}) {
    Points out{Marker()};
    ZULExpLazinessControl control;
    ASSERT_EQ(ZULExpIntersect(*single, vector, ZULExpIntersectOptions(), control, out), 3);
    ASSERT_EQ(out.size(), 3u);
    const std::size_t order[3] = {1, 0, 2};
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(out[k].object1, single);
      EXPECT_EQ(out[k].index1, 666u);
      EXPECT_EQ(out[k].object2, vector[order[k]]);
      EXPECT_EQ(out[k].index2, order[k]);
    }
  }
}

TEST(Batch, NullElementsAndNullPairMembersGiveNoPoint) {
  Cross f;
  std::vector<ZULExpObject2D*> curves = {nullptr, &f.a, nullptr, &f.b, nullptr};
  PerCurve out = MarkedOutput(5);
  ZULExpLazinessControl control;
  ASSERT_EQ(ZULExpIntersect(curves, ZULExpIntersectOptions(), control, out), 1);
  for (std::size_t k : {0u, 2u, 4u}) EXPECT_TRUE(out[k].empty()) << k;
  ASSERT_EQ(out[1].size(), 1u);
  EXPECT_EQ(out[1][0].index1, 1u);
  EXPECT_EQ(out[1][0].index2, 3u);
  PerCurve out1, out2;
  std::vector<ZULExpObject2D*> none = {nullptr};
  EXPECT_EQ(ZULExpIntersect(curves, none, ZULExpIntersectOptions(), control, out1, out2), 0);
  EXPECT_EQ(out1.size(), 5u);
  EXPECT_EQ(out2.size(), 1u);
  Points single;
  ASSERT_EQ(ZULExpIntersect(f.probe, curves, ZULExpIntersectOptions(), control, single), 2);
  EXPECT_EQ(single[0].index2, 1u);
  EXPECT_EQ(single[1].index2, 3u);
  // Pair lists: an entry with a null member is skipped, whatever its place.
  std::vector<ZULExpIntersectionPoint> points{Marker()};
  EXPECT_EQ(ZULExpIntersect({{nullptr, &f.b}, {&f.a, &f.b}, {&f.a, nullptr}, {nullptr, nullptr}},
                            ZULExpIntersectOptions(), control, points),
            1);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].object1, &f.a);
  EXPECT_EQ(points[0].index1, 666u);
  EXPECT_EQ(ZULExpIntersect({{nullptr, nullptr}}, Strict(), control, points), 0);
  EXPECT_TRUE(points.empty());
}

// A degenerate curve: under `strict` the list and vector overloads fail
// with -3 before any pair, one curve against a vector when its pair with
// the degenerate curve fails; without `strict` it gives no point, except
// in a pair list, where any failing pair fails the call.
TEST(Batch, DegenerateCurves) {
  Cross f;
  ZULExpSegment2D point(5, 5, 5, 5);
  ZULExpArc2D flat(0, 0, 1, 1, 3, 3, true);
  for (ZULExpObject2D* degenerate : {static_cast<ZULExpObject2D*>(&point), static_cast<ZULExpObject2D*>(&flat)}) {
    std::vector<ZULExpObject2D*> curves = {&f.a, &f.b, degenerate};
    ZULExpLazinessControl control;
    PerCurve out;
    EXPECT_EQ(ZULExpIntersect(curves, Strict(), control, out), -3);
    // Fails before any pair: no counter moved.
    EXPECT_EQ(RowSum(control.intersections), 0u);
    EXPECT_EQ(ZULExpIntersect(curves, ZULExpIntersectOptions(), control, out), 1);
    EXPECT_TRUE(out[2].empty());
    PerCurve out1, out2;
    std::vector<ZULExpObject2D*> only = {degenerate};
    EXPECT_EQ(ZULExpIntersect(curves, only, Strict(), control, out1, out2), -3);
    EXPECT_EQ(ZULExpIntersect(only, curves, Strict(), control, out1, out2), -3);
    EXPECT_EQ(ZULExpIntersect(only, curves, ZULExpIntersectOptions(), control, out1, out2), 0);
    Points single;
    EXPECT_EQ(ZULExpIntersect(f.probe, curves, Strict(), control, single), -3);
    EXPECT_EQ(ZULExpIntersect(f.probe, curves, ZULExpIntersectOptions(), control, single), 2);
    std::vector<ZULExpIntersectionPoint> points;
    EXPECT_EQ(ZULExpIntersect({{&f.a, &f.b}, {&f.a, degenerate}}, ZULExpIntersectOptions(), control, points), -3);
    // The pre-check sees the degenerate member of a skipped entry too.
    EXPECT_EQ(ZULExpIntersect({{&f.a, &f.b}, {degenerate, nullptr}}, Strict(), control, points), -3);
    EXPECT_EQ(ZULExpIntersect({{&f.a, &f.b}, {degenerate, nullptr}}, ZULExpIntersectOptions(), control, points), 1);
  }
}

// A curve with a non-finite defining coordinate takes part in no pair and
// is never the origin; the others' results are those without it.
TEST(Batch, NonFiniteCurvesTakePartInNoPair) {
  Cross f;
  ZULExpArc2D nan_arc(kNaN, 0, 1, 1, 2, 0, true);
  ZULExpArc2D inf_arc(0, 0, 1, kInf, 2, 0, false);
  ZULExpSegment2D nan_segment(0, 1, 2, kNaN), inf_segment(-kInf, 1, 3, 1);
  std::vector<ZULExpObject2D*> bad = {&nan_arc, &inf_arc, &nan_segment, &inf_segment};
  std::vector<ZULExpObject2D*> curves = {&nan_arc, &f.a, &inf_arc, &nan_segment, &f.b, &inf_segment};
  for (const ZULExpIntersectOptions& options : {ZULExpIntersectOptions(), Strict(), Crossings()}) {
    ZULExpLazinessControl control;
    PerCurve out = MarkedOutput(6);
    ASSERT_EQ(ZULExpIntersect(curves, options, control, out), 1);
    for (std::size_t k : {0u, 2u, 3u, 5u}) EXPECT_TRUE(out[k].empty()) << k;
    EXPECT_EQ(out[1][0].x, 1.0);
    EXPECT_EQ(out[1][0].y, 1.0);
    PerCurve out1, out2;
    std::vector<ZULExpObject2D*> first = {&nan_arc, &f.a, &inf_arc}, second = {&nan_segment, &f.b, &inf_segment};
    EXPECT_EQ(ZULExpIntersect(first, second, options, control, out1, out2), 1);
    EXPECT_EQ(ZULExpIntersect(bad, curves, options, control, out1, out2), 0);
    Points single;
    EXPECT_EQ(ZULExpIntersect(f.a, second, options, control, single), 1);
    for (ZULExpObject2D* c : bad) {
      EXPECT_EQ(ZULExpIntersect(*c, curves, options, control, single), 0);
      EXPECT_TRUE(single.empty());
    }
    std::vector<ZULExpIntersectionPoint> points;
    EXPECT_EQ(ZULExpIntersect({{&nan_arc, &f.a}, {&f.a, &f.b}, {&f.b, &inf_segment}}, options, control, points), 1);
  }
}

// A finite arc of a circle too large for doubles has infinite box sides;
// it still takes part in its pairs.
TEST(Batch, AnArcWithInfiniteBoxSidesTakesPartInItsPairs) {
  ZULExpArc2D long_arc(-1, 0, 0, 0x1p-1040, 1, 0, false);  // the huge circle's long part
  const ZULExpBoundingBox box = long_arc.ComputeBoundingBox();
  ASSERT_TRUE(std::isinf(box.y_min) || std::isinf(box.x_min) || std::isinf(box.x_max));
  ZULExpSegment2D vertical(-2, -1, -2, 1), apart(-2, 3, 2, 4);
  ZULExpLazinessControl control;
  ZULExpIntersectionPoint p1, p2;
  const int pair = ZULExpIntersect(long_arc, vertical, ZULExpIntersectOptions(), control, p1, p2);
  ASSERT_GE(pair, 1);
  std::vector<ZULExpObject2D*> curves = {&apart, &long_arc, &vertical};
  PerCurve out;
  EXPECT_EQ(ZULExpIntersect(curves, ZULExpIntersectOptions(), control, out), pair);
  ASSERT_EQ(out[1].size(), static_cast<std::size_t>(pair));
  EXPECT_EQ(out[1][0].x, p1.x);
  EXPECT_EQ(out[1][0].y, p1.y);
}

// Any failure stops the call before its output phase: the pair-list vector
// and the single deque keep the caller's contents; the per-curve vectors
// are resized to their inputs, their deques kept.
TEST(Batch, FailingCallsLeaveTheOutputsAsDescribed) {
  ZULExpSegment2D s1(0, -5, 4, -5), s2(2, -5, 6, -5);  // overlapping: -1 under strict
  ZULExpIntersectionPoint q1, q2;
  ZULExpLazinessControl reference;
  const int overlap = ZULExpIntersect(s1, s2, ZULExpIntersectOptions(), reference, q1, q2);
  ASSERT_GE(overlap, 1);
  Cross f;
  std::vector<ZULExpObject2D*> curves = {&s1, &f.a, &s2};
  ZULExpLazinessControl control;
  for (std::size_t prefilled : {0u, 2u, 3u, 7u}) {
    PerCurve out = MarkedOutput(prefilled);
    EXPECT_EQ(ZULExpIntersect(curves, Strict(), control, out), -1);
    ASSERT_EQ(out.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(out[k].size(), k < prefilled ? 1u : 0u);
      if (k < prefilled) {
        EXPECT_TRUE(IsMarker(out[k][0]));
      }
    }
    PerCurve out1 = MarkedOutput(prefilled), out2 = MarkedOutput(prefilled);
    std::vector<ZULExpObject2D*> second = {&s2};
    EXPECT_EQ(ZULExpIntersect(curves, second, Strict(), control, out1, out2), -1);
    ASSERT_EQ(out1.size(), 3u);
    ASSERT_EQ(out2.size(), 1u);
    EXPECT_EQ(out2[0].size(), prefilled > 0 ? 1u : 0u);
  }
  Points single{Marker(), Marker()};
  EXPECT_EQ(ZULExpIntersect(s1, curves, Strict(), control, single), -1);
  ASSERT_EQ(single.size(), 2u);
  EXPECT_TRUE(IsMarker(single[0]) && IsMarker(single[1]));
  std::vector<ZULExpIntersectionPoint> points{Marker()};
  EXPECT_EQ(ZULExpIntersect({{&f.a, &f.b}, {&s1, &s2}}, Strict(), control, points), -1);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_TRUE(IsMarker(points[0]));
  // Without strict: the overlap's ends, and on success the outputs are
  // emptied first and resized (surplus deques dropped).
  PerCurve out = MarkedOutput(7);
  EXPECT_EQ(ZULExpIntersect(curves, ZULExpIntersectOptions(), control, out), overlap);
  ASSERT_EQ(out.size(), 3u);
  for (const Points& d : out) {
    for (const ZULExpIntersectionPoint& p : d) EXPECT_TRUE(p.defined);
  }
  EXPECT_TRUE(out[0][0].overlap_end);
  EXPECT_EQ(ZULExpIntersect({{&f.a, &f.b}, {&s1, &s2}}, ZULExpIntersectOptions(), control, points), 1 + overlap);
  EXPECT_EQ(points.size(), 1u + static_cast<std::size_t>(overlap));
}

TEST(Batch, EmptyInputs) {
  Cross f;
  ZULExpLazinessControl control;
  std::vector<ZULExpObject2D*> empty, one = {&f.a};
  PerCurve out = MarkedOutput(3);
  EXPECT_EQ(ZULExpIntersect(empty, ZULExpIntersectOptions(), control, out), 0);
  EXPECT_TRUE(out.empty());
  out = MarkedOutput(3);
  EXPECT_EQ(ZULExpIntersect(one, ZULExpIntersectOptions(), control, out), 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].empty());
  PerCurve out1 = MarkedOutput(2), out2 = MarkedOutput(2);
  EXPECT_EQ(ZULExpIntersect(empty, one, ZULExpIntersectOptions(), control, out1, out2), 0);
  EXPECT_TRUE(out1.empty());
  ASSERT_EQ(out2.size(), 1u);
  EXPECT_TRUE(out2[0].empty());
  EXPECT_EQ(ZULExpIntersect(one, empty, ZULExpIntersectOptions(), control, out1, out2), 0);
  EXPECT_EQ(out1.size(), 1u);
  EXPECT_TRUE(out2.empty());
  Points single{Marker()};
  EXPECT_EQ(ZULExpIntersect(f.b, empty, ZULExpIntersectOptions(), control, single), 0);
  EXPECT_TRUE(single.empty());
  std::vector<ZULExpIntersectionPoint> points{Marker()};
  EXPECT_EQ(ZULExpIntersect({}, ZULExpIntersectOptions(), control, points), 0);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(RowSum(control.intersections), 0u);
}

// Every stage off: every pair is undecided, dropped without `strict`,
// failing the call with it; no counter moves.  The caller's rounding mode
// comes back whatever the switches.
TEST(Batch, StageSwitches) {
  Cross f;
  std::vector<ZULExpObject2D*> curves = {&f.a, &f.b, &f.far};
  for (int mode : kRoundingModes) {
    ScopedRoundingMode m(mode);
    ZULExpLazinessControl none;
    none.use_dynamic = none.use_interval = none.use_exact = false;
    PerCurve out;
    EXPECT_EQ(ZULExpIntersect(curves, ZULExpIntersectOptions(), none, out), 0);
    EXPECT_EQ(ZULExpIntersect(curves, Strict(), none, out), -2);
    std::vector<ZULExpIntersectionPoint> points;
    EXPECT_EQ(ZULExpIntersect({{&f.a, &f.b}}, ZULExpIntersectOptions(), none, points), -2);
    EXPECT_EQ(RowSum(none.intersections) + RowSum(none.crossings) + RowSum(none.comparisons), 0u);
    ZULExpLazinessControl exact;
    exact.use_dynamic = exact.use_interval = false;
    EXPECT_EQ(ZULExpIntersect(curves, Crossings(), exact, out), 1);
    EXPECT_EQ(exact.intersections[0] + exact.intersections[1], 0u);
    EXPECT_GT(exact.intersections[2], 0u);
    EXPECT_EQ(out[0][0].x, 1.0);
    EXPECT_EQ(std::fegetround(), mode);
  }
}

// One call clears the caller's exception flags once, in its first cascade;
// the later cascades clear only the two flags their test reads.  A pair
// whose filtered stages underflow must then leave no trace on the pairs
// after it (each is decided by the stage that decides it alone), none of
// the caller's flags survives the call, and a cascade after the call
// clears everything again.
TEST(Batch, ExceptionFlagsAcrossTheCascadesOfOneCall) {
  const double t = 0x1p-1000;  // products of t-sized differences underflow
  const ZULExpSegment2D tiny_a{t, t, 3 * t, 3 * t}, tiny_b{t, 3 * t, 3 * t, t};
  // Coordinates of at least 1: translated by the origin (t, t) they stay the
  // same doubles.
  const ZULExpSegment2D n1{1, 1, 3, 3}, n2{1, 3, 3, 1}, n3{1, 2, 3, 2};
  std::vector<ZULExpIntersectionPoint> points;
  ZULExpLazinessControl tiny, normal, both;
  ASSERT_EQ(ZULExpIntersect({{&tiny_a, &tiny_b}}, ZULExpIntersectOptions(), tiny, points), 1);
  ASSERT_GT(tiny.intersections[2], 0u) << "the tiny pair must need the exact stage";
  ASSERT_EQ(ZULExpIntersect({{&n1, &n2}, {&n1, &n3}, {&n2, &n3}}, ZULExpIntersectOptions(), normal, points), 3);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
  ASSERT_EQ(ZULExpIntersect({{&tiny_a, &tiny_b}, {&n1, &n2}, {&n1, &n3}, {&n2, &n3}}, ZULExpIntersectOptions(), both,
                            points),
            4);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO), 0);
  for (int stage = 0; stage < 3; ++stage)
    EXPECT_EQ(both.intersections[stage], tiny.intersections[stage] + normal.intersections[stage]) << stage;
  std::feraiseexcept(FE_INVALID | FE_INEXACT);
  EXPECT_EQ(ZULExpOrientation(ZULExpPoint2D(1, 1), ZULExpPoint2D(3, 3), ZULExpPoint2D(1, 3)), ZULExpPOSITIVE);
  EXPECT_EQ(std::fetestexcept(FE_INVALID), 0) << "a cascade after the call clears the caller's flags";
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
