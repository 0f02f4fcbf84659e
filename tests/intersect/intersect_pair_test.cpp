// The exported two-curve ZULExpIntersect, as a caller uses it: the four
// type pairs through one entry, the records a point was not found for left
// alone, a single point always in the first record, the order of two
// points under sort_points, and the caller's rounding mode.
#include <gtest/gtest.h>

#include <cfenv>

#include "ZULMathExactPredicates.h"
#include "support/TestInputs.h"

namespace {

// Circle 5 about the origin: its upper half, counterclockwise from (5, 0).
const ZULExpArc2D kUpper(5, 0, 0, 5, -5, 0, true);

struct Call {
  int status;
  ZULExpIntersectionPoint p1, p2;
  ZULExpLazinessControl control;
};

Call Intersect(const ZULExpObject2D& a, const ZULExpObject2D& b, ZULExpIntersectOptions options = {},
               const ZULExpIntersectionPoint& start1 = {}, const ZULExpIntersectionPoint& start2 = {}) {
  Call c;
  c.p1 = start1;
  c.p2 = start2;
  c.status = ZULExpIntersect(a, b, options, c.control, c.p1, c.p2);
  return c;
}

bool IsEmpty(const ZULExpIntersectionPoint& p) {
  const ZULExpIntersectionPoint e;
  return !p.defined && p.x == e.x && p.y == e.y && p.position1 == -2 && p.position2 == -2 &&
         p.object1 == nullptr && p.index1 == 666u;
}

ZULExpIntersectionPoint Marked() {
  ZULExpIntersectionPoint p;
  p.x = -1.5;
  p.y = 7.25;
  p.position1 = 3;
  return p;
}

bool IsMarked(const ZULExpIntersectionPoint& p) {
  return !p.defined && p.x == -1.5 && p.y == 7.25 && p.position1 == 3 && p.object1 == nullptr;
}

TEST(IntersectPair, EachTypePairThroughTheOneEntry) {
  const ZULExpArc2D lens(8, -5, 3, 0, 8, 5, true);  // crosses kUpper's circle at (4, +-3)
  const ZULExpArc2D right(0, -5, 5, 0, 0, 5, true);
  const ZULExpSegment2D chord(-6, 3, 6, 3), other(0, -1, 0, 9);
  struct Case {
    const ZULExpObject2D* a;
    const ZULExpObject2D* b;
    int status;
    double x, y;
  };
  const Case cases[] = {{&right, &lens, 2, 4, -3},
                        {&kUpper, &chord, 2, -4, 3},
                        {&chord, &kUpper, 2, -4, 3},
                        {&chord, &other, 1, 0, 3}};
  for (const Case& c : cases) {
    const Call r = Intersect(*c.a, *c.b);
    ASSERT_EQ(r.status, c.status);
    EXPECT_EQ(r.p1.object1, c.a);
    EXPECT_EQ(r.p1.object2, c.b);
    EXPECT_NEAR(r.p1.x, c.x, 1e-14);
    EXPECT_NEAR(r.p1.y, c.y, 1e-14);
    EXPECT_EQ(r.p2.defined, c.status == 2);
    EXPECT_EQ(r.control.intersections[0] + r.control.intersections[1] + r.control.intersections[2], 1u);
  }
}

TEST(IntersectPair, RecordsWithoutAPointAreLeftAlone) {
  const ZULExpSegment2D apart(10, 10, 12, 11);
  const Call r = Intersect(kUpper, apart, {}, Marked(), Marked());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(IsMarked(r.p1));
  EXPECT_TRUE(IsMarked(r.p2));
  // Tangent at (0, 5): one touching point, the second record untouched.
  const ZULExpSegment2D tangent(-2, 5, 3, 5);
  const Call t = Intersect(kUpper, tangent, {}, {}, Marked());
  ASSERT_EQ(t.status, 1);
  EXPECT_TRUE(t.p1.touching);
  EXPECT_EQ(t.p1.x, 0.0);
  EXPECT_EQ(t.p1.y, 5.0);
  EXPECT_TRUE(IsMarked(t.p2));
}

// The radical line of these circles is vertical, so the kernel's first
// record is the lower point (4, -3), off both arcs, and the point found is
// in its second record: it comes back in the first.
TEST(IntersectPair, ASinglePointArrivesInTheFirstRecord) {
  const ZULExpArc2D lens(3, 0, 8, 5, 13, 0, true);
  const Call r = Intersect(kUpper, lens);
  ASSERT_EQ(r.status, 1);
  ASSERT_TRUE(r.p1.defined);
  EXPECT_EQ(r.p1.x, 4.0);
  EXPECT_EQ(r.p1.y, 3.0);
  EXPECT_EQ(r.p1.position1, 1);
  EXPECT_EQ(r.p1.position2, 1);
  EXPECT_TRUE(IsEmpty(r.p2));
  // The exchange is of whole records: what the caller left in the first
  // record comes back in the second.
  const Call m = Intersect(kUpper, lens, {}, Marked(), {});
  ASSERT_EQ(m.status, 1);
  EXPECT_TRUE(m.p1.defined);
  EXPECT_TRUE(IsMarked(m.p2));
  // A first record the caller filled is not exchanged.
  ZULExpIntersectionPoint filled;
  filled.defined = true;
  filled.x = 99.0;
  const Call f = Intersect(kUpper, lens, {}, filled, {});
  EXPECT_EQ(f.p1.x, 99.0);
  EXPECT_TRUE(f.p2.defined);
  EXPECT_EQ(f.p2.y, 3.0);
}

// The chord's points are found in the order of their abscissa; sorted,
// they come in their order along the first curve.
TEST(IntersectPair, SortPointsOrdersAlongTheFirstCurve) {
  const ZULExpSegment2D rightwards(-6, 3, 6, 3), leftwards(6, 3, -6, 3);
  ZULExpIntersectOptions sort;
  sort.sort_points = true;
  struct Case {
    const ZULExpObject2D* a;
    const ZULExpObject2D* b;
    double first_x;
  };
  const Case cases[] = {{&kUpper, &rightwards, 4},
                        {&kUpper, &leftwards, 4},
                        {&rightwards, &kUpper, -4},
                        {&leftwards, &kUpper, 4},
                        {&rightwards, &kUpper, -4}};
  for (const Case& c : cases) {
    const Call r = Intersect(*c.a, *c.b, sort);
    ASSERT_EQ(r.status, 2);
    EXPECT_NEAR(r.p1.x, c.first_x, 1e-14);
    EXPECT_NEAR(r.p2.x, -c.first_x, 1e-14);
    EXPECT_EQ(r.control.comparisons[0] + r.control.comparisons[1] + r.control.comparisons[2], 1u);
  }
  const Call unsorted = Intersect(kUpper, leftwards);
  EXPECT_NEAR(unsorted.p1.x, -4, 1e-14);
}

TEST(IntersectPair, StrictRefusesContactsOnBothCurvesOnly) {
  ZULExpIntersectOptions strict;
  strict.strict = true;
  const ZULExpSegment2D tangent(-2, 5, 3, 5), tangent_off(-1, -7, 7, -1);
  EXPECT_EQ(Intersect(kUpper, tangent, strict).status, -1);
  EXPECT_EQ(Intersect(kUpper, tangent_off, strict).status, 0);
  const ZULExpArc2D same_circle_apart(-3, -4, 0, -5, 3, -4, true);
  EXPECT_EQ(Intersect(kUpper, same_circle_apart, strict).status, 0);
  const ZULExpArc2D overlapping(4, 3, -3, 4, -4, -3, true);
  EXPECT_EQ(Intersect(kUpper, overlapping, strict).status, -1);
  const ZULExpSegment2D s1(0, 0, 4, 0), s2(2, 0, 6, 0);
  EXPECT_EQ(Intersect(s1, s2, strict).status, -1);
  // Without it: the second extremity of s1, the end of the common part.
  const Call both = Intersect(s1, s2);
  ASSERT_EQ(both.status, 1);
  EXPECT_TRUE(both.p1.overlap_end);
  EXPECT_EQ(both.p1.x, 4.0);
}

TEST(IntersectPair, DegenerateCurves) {
  const ZULExpArc2D flat(0, 0, 1, 1, 2, 2, true);
  const ZULExpSegment2D point(1, 1, 1, 1), chord(-6, 3, 6, 3);
  EXPECT_EQ(Intersect(flat, chord).status, -3);
  EXPECT_EQ(Intersect(chord, flat).status, -3);
  EXPECT_EQ(Intersect(point, kUpper).status, -3);
}

// With compute_crossings: 1 where the second curve passes from the first's
// right to its left (or lies on its left at a tangent contact), 0 the other
// way, -2 where no value is computed (a point at an extremity without
// crossings_at_extremities, an end-to-end contact).  One decision in the
// Crossings row when the step runs.
TEST(IntersectPair, CrossingValuesInPublicForm) {
  ZULExpIntersectOptions crossings;
  crossings.compute_crossings = true;
  ZULExpIntersectOptions at_extremities = crossings;
  at_extremities.crossings_at_extremities = true;
  const ZULExpSegment2D east(-1, 0, 1, 0), north(0, -1, 0, 1);
  const ZULExpSegment2D tangent_east(-2, 5, 3, 5), tangent_west(10, 5, -5, 5);
  // A major arc from (3, 4) round to (5, 0), counterclockwise: at its point
  // (0, 5) it runs west although its chord runs east.
  const ZULExpArc2D major(3, 4, -4, -3, 5, 0, true);
  const ZULExpArc2D big(8, 6, 6, 8, 0, 10, true), small_inside(7, 7, 6, 8, 3, 9, true);
  const ZULExpArc2D other_outside(2, 5, 3, 4, 6, 3, true), near_side(4, 3, 3, 4, 0, 5, true);
  const ZULExpSegment2D v1(0, 0, 4, 1), v2(0, 0, 1, 4), along(4, 1, 8, 2);
  struct Case {
    const char* name;
    const ZULExpObject2D* a;
    const ZULExpObject2D* b;
    const ZULExpIntersectOptions* options;
    int crossing;
  };
  const Case cases[] = {
      {"second segment turning left", &east, &north, &crossings, 1},
      {"second segment turning right", &north, &east, &crossings, 0},
      {"segment tangent, circle on its right", &tangent_east, &kUpper, &crossings, 0},
      {"arc first, tangent segment outside it", &kUpper, &tangent_east, &crossings, 0},
      {"segment tangent, circle on its left", &tangent_west, &major, &crossings, 1},
      {"major arc first, tangent segment outside it", &major, &tangent_west, &crossings, 0},
      {"second circle inside the first", &big, &small_inside, &crossings, 1},
      {"first circle inside the second", &small_inside, &big, &crossings, 0},
      {"circles touching from outside", &near_side, &other_outside, &crossings, 0},
      {"common extremity, switch off", &v1, &v2, &crossings, -2},
      {"common extremity, switch on", &v1, &v2, &at_extremities, 1},
      {"collinear end to end", &v1, &along, &at_extremities, -2},
  };
  for (const Case& c : cases) {
    const Call r = Intersect(*c.a, *c.b, *c.options);
    ASSERT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.p1.crossing, c.crossing) << c.name;
    const Call plain = Intersect(*c.a, *c.b);
    EXPECT_TRUE(plain.p1.x == r.p1.x && plain.p1.y == r.p1.y) << c.name;
    EXPECT_EQ(plain.p1.crossing, -2) << c.name;
  }
  // Both points of a chord: the arc runs from the segment's left to its
  // right where the segment enters the disk, back where it leaves.
  const ZULExpSegment2D chord(-6, 3, 6, 3);
  const Call r = Intersect(chord, kUpper, crossings);
  ASSERT_EQ(r.status, 2);
  EXPECT_EQ(r.p1.x < r.p2.x ? r.p1.crossing : r.p2.crossing, 0);
  EXPECT_EQ(r.p1.x < r.p2.x ? r.p2.crossing : r.p1.crossing, 1);
  EXPECT_EQ(r.control.crossings[0] + r.control.crossings[1] + r.control.crossings[2], 1u);
}

TEST(IntersectPair, CallerRoundingModeComesBack) {
  const ZULExpSegment2D skew(-7, 1, 7, 2);
  for (int mode : zulexp_test::kRoundingModes) {
    zulexp_test::ScopedRoundingMode m(mode);
    const Call r = Intersect(kUpper, skew);
    EXPECT_EQ(std::fegetround(), mode);
    EXPECT_EQ(r.status, 2);
  }
}

}  // namespace
