// Arcs whose turn (m - e1) x (e2 - e1) is too small for a double: every
// batch overload gives the points the two-curve overload gives (each point
// under its curve, the same status).  The cases are the inside-vector
// fuzzer's reproducers (hexadecimal floats): a half circle of radius s with
// its vertical through the center, for s where the turn 2 s^2 is normal,
// subnormal and below 2^-1074, and an arc a few ulps across whose third
// point sits one ulp from its first extremity, with a segment from its
// second extremity.
//
// The fault this pins: the box computation's filtered stage computed such
// an arc's level data, found the underflowed turn zero, and its rollback
// kept the data because a degenerate verdict did not count as "prepared
// now"; the pairs then read the stale verdict without an underflow and
// failed with -3 or gave no point.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ZULMathExactPredicates.h"

namespace {

struct Case {
  const char* name;
  ZULExpArc2D arc;
  ZULExpSegment2D segment;
};

Case HalfCircle(const char* name, double s) {
  return {name, ZULExpArc2D(0, 0, s, s, 2 * s, 0, true), ZULExpSegment2D(s, -s, s, 2 * s)};
}

TEST(TinyTurn, BatchOverloadsAgreeWithTheTwoCurveOverload) {
  const Case cases[] = {
      HalfCircle("radius 2^-500 (turn normal)", 0x1p-500),
      HalfCircle("radius 2^-520 (turn subnormal)", 0x1p-520),
      HalfCircle("radius 2^-540 (turn below 2^-1074)", 0x1p-540),
      HalfCircle("radius 2^-1000", 0x1p-1000),
      {"arc ulps across, segment from its second extremity",
       ZULExpArc2D(0x0p+0, -0x1.38p+5, 0x0p+0, -0x1.3800000000001p+5, -0x0.0000000000001p-1022,
                   -0x1.3800000000001p+5, true),
       ZULExpSegment2D(-0x0.0000000000001p-1022, -0x1.3800000000001p+5, 0x0p+0, 0x0p+0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const ZULExpIntersectOptions options;
    ZULExpLazinessControl control;
    ZULExpIntersectionPoint p1, p2;
    const int two = ZULExpIntersect(k.arc, k.segment, options, control, p1, p2);
    ASSERT_EQ(two, 1);

    std::vector<ZULExpIntersectionPoint> list;
    EXPECT_EQ(ZULExpIntersect({{&k.arc, &k.segment}}, options, control, list), 1);

    std::vector<ZULExpObject2D*> both{const_cast<ZULExpArc2D*>(&k.arc), const_cast<ZULExpSegment2D*>(&k.segment)};
    std::vector<std::deque<ZULExpIntersectionPoint>> inside;
    EXPECT_EQ(ZULExpIntersect(both, options, control, inside), 1);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0].size(), 1u);
    if (inside[0].size() == 1) {
      EXPECT_EQ(inside[0][0].x, p1.x);
      EXPECT_EQ(inside[0][0].y, p1.y);
    }

    std::vector<ZULExpObject2D*> arcs{both[0]}, segments{both[1]};
    std::vector<std::deque<ZULExpIntersectionPoint>> out1, out2;
    EXPECT_EQ(ZULExpIntersect(arcs, segments, options, control, out1, out2), 1);
    std::deque<ZULExpIntersectionPoint> against;
    EXPECT_EQ(ZULExpIntersect(k.arc, segments, options, control, against), 1);
  }
}

}  // namespace
