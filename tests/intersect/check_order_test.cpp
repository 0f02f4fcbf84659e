// The exported CheckOrder functions, as a caller uses them: the fixed
// cases (a segment in both directions, a vertical segment, arcs of both
// orientations), random points against the plain-double formula, and the
// deque form with its empty, short and undefined entries.
#include <gtest/gtest.h>

#include <deque>

#include "ZULMathExactPredicates.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

ZULExpIntersectionPoint At(double x, double y, bool defined = true) {
  ZULExpIntersectionPoint p;
  p.x = x;
  p.y = y;
  p.defined = defined;
  return p;
}

TEST(CheckOrder, FixedCases) {
  const ZULExpSegment2D forward(0, 0, 2, 0), backward(2, 0, 0, 0), vertical(1, 3, 1, -3);
  const ZULExpArc2D ccw(5, 0, 0, 5, -5, 0, true), cw(5, 0, 0, -5, -5, 0, true);
  const ZULExpArc2D cw_major(5, 0, 0, 5, 0, 5 - 1e-9, false);  // runs clockwise, the long way
  struct Case {
    const char* name;
    const ZULExpObject2D* curve;
    ZULExpIntersectionPoint p1, p2;
    bool in_order;
  };
  const Case cases[] = {
      {"forward 0.5 before 1.0", &forward, At(0.5, 0), At(1.0, 0), true},
      {"forward 1.5 after 1.0", &forward, At(1.5, 0), At(1.0, 0), false},
      {"backward 1.5 before 1.0", &backward, At(1.5, 0), At(1.0, 0), true},
      {"backward 0.5 after 1.0", &backward, At(0.5, 0), At(1.0, 0), false},
      {"equal points", &forward, At(1, 0), At(1, 0), true},
      {"vertical: ordinates decide", &vertical, At(9, 1), At(-9, -1), true},
      {"vertical: upwards is backwards", &vertical, At(1, -1), At(1, 1), false},
      {"vertical: equal points", &vertical, At(1, 2), At(1, 2), true},
      {"counterclockwise: c > 0", &ccw, At(4, 3), At(-3, 4), true},
      {"counterclockwise: c < 0", &ccw, At(-3, 4), At(4, 3), false},
      {"clockwise: c < 0", &cw, At(4, -3), At(-3, -4), true},
      {"clockwise: c > 0", &cw, At(-3, -4), At(4, -3), false},
      {"clockwise major arc: c < 0", &cw_major, At(0, -5), At(-5, 0), true},
      {"c == 0: collinear with extremity1", &ccw, At(4, 3), At(3, 6), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckOrder(c.p1, c.p2, *c.curve), c.in_order) << c.name;
  }
}

// Random points on random segments (some vertical) and arcs (both
// orientations, both arcs of a circle): the answer of the plain-double
// formula, with the arc's exact orientation.
TEST(CheckOrder, AgreesWithItsDoubleFormula) {
  zulexp_test::Rng rng(808);
  int checked = 0;
  for (int n = 0; n < 4000; ++n) {
    const double e1x = rng.Uniform(-5, 5), e1y = rng.Uniform(-5, 5);
    const double e2x = n % 4 == 0 ? e1x : rng.Uniform(-5, 5), e2y = rng.Uniform(-5, 5);
    const ZULExpIntersectionPoint p1 = At(rng.Uniform(-5, 5), rng.Uniform(-5, 5));
    // Every tenth p2 on p1's ray from extremity1 (c exactly 0 often) or
    // equal to p1.
    ZULExpIntersectionPoint p2 = At(rng.Uniform(-5, 5), rng.Uniform(-5, 5));
    if (n % 10 == 1) p2 = p1;
    if (n % 10 == 2) p2 = At(e1x + 2 * (p1.x - e1x), e1y + 2 * (p1.y - e1y));
    if (n % 2 == 0) {
      const ZULExpSegment2D s(e1x, e1y, e2x, e2y);
      const bool expected =
          e1x == e2x ? (p2.y - p1.y) * (e2y - e1y) >= 0 : (p2.x - p1.x) * (e2x - e1x) >= 0;
      EXPECT_EQ(CheckOrder(p1, p2, s), expected) << n;
    } else {
      const double mx = rng.Uniform(-5, 5), my = rng.Uniform(-5, 5);
      const bool mid = rng.Coin();
      const ZULExpArc2D a(e1x, e1y, mx, my, e2x, e2y, mid);
      const int o = zulexp_test::ExactOrientation(e1x, e1y, mx, my, e2x, e2y) * (mid ? 1 : -1);
      const double c = (p1.x - e1x) * (p2.y - e1y) - (p2.x - e1x) * (p1.y - e1y);
      const bool expected = c == 0 ? true : (o == 1 ? c > 0 : !(c > 0));
      EXPECT_EQ(CheckOrder(p1, p2, a), expected) << n;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 4000);
}

TEST(CheckOrder, Deques) {
  const ZULExpSegment2D s(0, 0, 2, 0);
  const ZULExpArc2D a(5, 0, 0, 5, -5, 0, true);
  EXPECT_TRUE(CheckOrder(std::deque<ZULExpIntersectionPoint>{}, s));
  EXPECT_TRUE(CheckOrder(std::deque<ZULExpIntersectionPoint>{At(9, 9)}, a));
  EXPECT_TRUE(CheckOrder({At(0.5, 0), At(1.0, 0), At(1.0, 0), At(1.5, 0)}, s));
  EXPECT_FALSE(CheckOrder({At(0.5, 0), At(1.5, 0), At(1.0, 0)}, s));
  EXPECT_TRUE(CheckOrder({At(5, 0), At(4, 3), At(0, 5), At(-3, 4), At(-5, 0)}, a));
  EXPECT_FALSE(CheckOrder({At(4, 3), At(-3, 4), At(0, 5)}, a));
  // A pair whose first point is not defined is skipped, whatever its
  // coordinates; a default point (666, 666) as the second is compared.
  EXPECT_TRUE(CheckOrder({At(1.5, 0, false), At(0.5, 0), At(1.0, 0)}, s));
  EXPECT_TRUE(CheckOrder({At(0.5, 0), ZULExpIntersectionPoint{}, At(0.25, 0)}, s));
  EXPECT_FALSE(CheckOrder({At(1.5, 0), At(0.5, 0, false), At(1.0, 0)}, s));
}

}  // namespace
