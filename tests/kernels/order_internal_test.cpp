// Ordering two points along a segment, each produced with its own pair
// (the drivers' use of the ordering step), and the pair table's dispatch
// and coincidence pre-pass for the pairs with an arc.
#include <gtest/gtest.h>

#include <string>

#include "kernels/ZULExpPairCascadeInternal.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::Exact;
using zulexp_test::P2;

P2 Start(const ZULExpSegment2D& s) { return {{s.extr1_x(), s.extr1_y()}}; }
P2 End(const ZULExpSegment2D& s) { return {{s.extr2_x(), s.extr2_y()}}; }

// The exact parameter along o of the crossing of o and s (they cross).
mpq_class ParameterAlong(const ZULExpSegment2D& o, const ZULExpSegment2D& s) {
  const zulexp_test::SegmentMeeting m = zulexp_test::MeetSegments(Start(o), End(o), Start(s), End(s));
  EXPECT_FALSE(m.parallel);
  return m.t1;
}

struct Ordered {
  int result;
  ZULExpLazinessControl control;
};

// Orders the crossing of o with s1 (index 1) and with s2 (index 2) along o;
// o_second_i builds pair i as (s_i, o).  The records are fresh: the step
// runs the pairs' intersection kernels itself.
Ordered Order(const ZULExpSegment2D& o, const ZULExpSegment2D& s1, const ZULExpSegment2D& s2, bool o_second1,
              bool o_second2, bool strict, bool exact_only = false) {
  const double origin[2] = {o.extr1_x(), o.extr1_y()};
  ZULExpPreparedSegment po(o, 0), p1(s1, 1), p2(s2, 2);
  ZULExpPairState st1(o_second1 ? p1 : po, o_second1 ? po : p1, origin);
  ZULExpPairState st2(o_second2 ? p2 : po, o_second2 ? po : p2, origin);
  zulexp_detail::CoincidencePrePass(st1);
  zulexp_detail::CoincidencePrePass(st2);
  ZULExpOrderComputation<ZULExpPreparedSegment, ZULExpPreparedSegment, ZULExpPreparedSegment> c(
      po, p1, p2, st1.record1, st2.record1, o_second1, o_second2, strict, false);
  Ordered out;
  out.control.use_dynamic = out.control.use_interval = !exact_only;
  out.result = RunOrderStep(c, out.control);
  return out;
}

std::uint32_t Sum(const std::uint32_t* row) { return row[0] + row[1] + row[2]; }

TEST(OrderAlongSegment, RandomCrossingsInEveryPairOrder) {
  zulexp_test::Rng rng(515);
  int checked = 0;
  for (int n = 0; n < 300; ++n) {
    const ZULExpSegment2D o(rng.Uniform(-10, 10), rng.Uniform(-10, 10), rng.Uniform(-10, 10), rng.Uniform(-10, 10));
    // Two segments through points of o's line near o's middle.
    ZULExpSegment2D s[2] = {ZULExpSegment2D(0, 0, 1, 1), ZULExpSegment2D(0, 0, 1, 1)};
    for (ZULExpSegment2D& k : s) {
      const double t = rng.Uniform(0.05, 0.95);
      const double px = o.extr1_x() + t * (o.extr2_x() - o.extr1_x());
      const double py = o.extr1_y() + t * (o.extr2_y() - o.extr1_y());
      const double dx = rng.Uniform(-3, 3), dy = rng.Uniform(-3, 3);
      k = ZULExpSegment2D(px - dx, py - dy, px + dx, py + dy);
    }
    const int expected = ParameterAlong(o, s[0]) < ParameterAlong(o, s[1]) ? 1 : 0;
    for (int mask = 0; mask < 4; ++mask) {
      for (bool exact_only : {false, true}) {
        const Ordered r = Order(o, s[0], s[1], mask & 1, mask & 2, false, exact_only);
        EXPECT_EQ(r.result, expected) << n << " mask " << mask;
        EXPECT_EQ(Sum(r.control.comparisons), 1u);
        EXPECT_EQ(Sum(r.control.intersections), 0u);
        if (exact_only) {
          EXPECT_EQ(r.control.comparisons[2], 1u);
        }
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 2400);
}

// Points at one place: the tie-break takes the point whose other curve has
// the smaller index, or refuses with `strict`.
TEST(OrderAlongSegment, TiesAtAnExtremityAndInside) {
  const ZULExpSegment2D o(0, 0, 8, 4);
  struct Case {
    const char* name;
    ZULExpSegment2D a, b;
  };
  const Case cases[] = {
      {"both through extremity1", ZULExpSegment2D(0, 0, 1, 5), ZULExpSegment2D(-3, 2, 0, 0)},
      {"both through extremity2", ZULExpSegment2D(8, 4, 9, -1), ZULExpSegment2D(5, 7, 8, 4)},
      {"both through one inside point", ZULExpSegment2D(4, 0, 4, 5), ZULExpSegment2D(2, 4, 6, 0)},
  };
  for (const Case& c : cases) {
    for (int mask = 0; mask < 4; ++mask) {
      EXPECT_EQ(Order(o, c.a, c.b, mask & 1, mask & 2, false).result, 1) << c.name;
      EXPECT_EQ(Order(o, c.b, c.a, mask & 1, mask & 2, false).result, 1) << c.name;
      EXPECT_EQ(Order(o, c.a, c.b, mask & 1, mask & 2, true).result, -1) << c.name;
    }
  }
}

// A point missing from its pair comes last.
TEST(OrderAlongSegment, APairWithoutPoint) {
  const ZULExpSegment2D o(0, 0, 8, 4), crossing(4, 0, 4, 5), apart(20, 20, 21, 25);
  EXPECT_EQ(Order(o, crossing, apart, false, false, false).result, 1);
  EXPECT_EQ(Order(o, apart, crossing, false, true, false).result, 0);
}

// ---- the pair table ----

struct TableCall {
  int status;
  ZULExpIntersectionPoint p1, p2;
  ZULExpLazinessControl control;
};

TableCall Call(const ZULExpObject2D& a, const ZULExpObject2D& b) {
  TableCall t;
  const ZULExpIntersectOptions options;
  const ZULExpEvaluationContext context(options, t.control);
  t.status = ZULExpIntersectPairOfCurves(a, b, context, t.p1, t.p2);
  return t;
}

// The pairs with an arc through the table: the coincidence pre-pass's
// points come out as they are (a third defining point off the arc is
// ignored), the kernels add the rest.  The circle is the unit circle about
// (1, 0); `through` is its upper half, `off` its lower half (the same
// defining points, is_mid_point false).  The line y = x cuts it at (0, 0)
// and (1, 1); x = 2 touches it at (2, 0).
TEST(PairTable, ArcPairsWithTheirCoincidences) {
  const ZULExpArc2D through(0, 0, 1, 1, 2, 0, true), off(0, 0, 1, 1, 2, 0, false);
  const ZULExpSegment2D at_mid(1, 1, 5, 5), at_end(2, 0, 2, -3), apart(10, 10, 11, 11);
  struct Case {
    const ZULExpObject2D* a;
    const ZULExpObject2D* b;
    int status;
    bool defined;
    int pos1, pos2;
    bool touching;
  };
  const Case cases[] = {
      {&through, &at_mid, 1, true, 1, 0, false},  {&at_mid, &through, 1, true, 0, 1, false},
      {&off, &at_mid, 0, false, -2, -2, false},   {&at_mid, &off, 0, false, -2, -2, false},
      {&off, &at_end, 1, true, 2, 0, true},       {&at_end, &through, 1, true, 0, 2, true},
      {&through, &apart, 0, false, -2, -2, false}, {&through, &off, 2, true, 0, 0, true},
  };
  for (const Case& c : cases) {
    const TableCall t = Call(*c.a, *c.b);
    EXPECT_EQ(t.status, c.status);
    EXPECT_GT(Sum(t.control.intersections), 0u);
    EXPECT_EQ(Sum(t.control.crossings) + Sum(t.control.comparisons), 0u);
    EXPECT_EQ(t.p1.defined, c.defined);
    if (c.defined) {
      EXPECT_TRUE(t.p1.shared_defining_point);
      EXPECT_EQ(t.p1.position1, c.pos1);
      EXPECT_EQ(t.p1.position2, c.pos2);
      EXPECT_EQ(t.p1.touching, c.touching);
      EXPECT_EQ(t.p1.object1, c.a);
      EXPECT_EQ(t.p1.object2, c.b);
    }
    EXPECT_EQ(t.p2.defined, c.status == 2);
  }
}

TEST(PairTable, SegmentEntryAndTheEmptyPoint) {
  const ZULExpSegment2D a(0, 0, 4, 4), b(0, 4, 4, 0);
  const TableCall t = Call(a, b);
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.p1.x, 2.0);
  EXPECT_EQ(t.p1.y, 2.0);
  EXPECT_EQ(t.p1.object1, &a);
  EXPECT_EQ(t.p1.object2, &b);
  EXPECT_EQ(t.p1.index1, 666u);
  EXPECT_EQ(t.p1.location_id, 0u);
  const ZULExpIntersectionPoint none = ToIntersectionPoint(nullptr);
  EXPECT_FALSE(none.defined);
  EXPECT_EQ(none.object1, nullptr);
  EXPECT_EQ(none.index1, 666u);
  EXPECT_EQ(none.x, 666.0);
  EXPECT_EQ(none.position2, -2);
  EXPECT_EQ(none.crossing, -2);
  EXPECT_FALSE(t.p2.defined);
}

}  // namespace
