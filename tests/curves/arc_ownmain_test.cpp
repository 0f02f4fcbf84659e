// Curve objects: accessors, the arc's exact cached orientation, and the
// cache's life cycle.  The cache is observed through allocations: these
// arcs need the exact stage, which allocates, so a cached answer costs no
// allocation and a recomputed one does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZULMathExactPredicates.h"
#include "support/CountingAllocator.h"

namespace {

using zulexp_test::AllocationsDuring;

// extremity1, mid_point, extremity2 nearly collinear: only exact arithmetic
// decides (the exact orientation is +1).
const ZULExpPoint2D kE1(0.5, 0.5), kMid(12, 12), kE2(24, 24 + 0x1p-48);

// The mid point and extremity1 lie on y = x and extremity2 one unit in the last place above it, so
// the determinant is 11.5 * (23.5 + 0x1p-48) - 11.5 * 23.5 = 11.5 * 0x1p-48, positive but tiny.
TEST(Arc, OrientationIsExactAndReversedWithoutMidPoint) {
  const ZULExpArc2D through(kE1, kMid, kE2, true), around(kE1, kMid, kE2, false);
  EXPECT_TRUE(through.IsCounterclockwise());
  EXPECT_FALSE(around.IsCounterclockwise());
  EXPECT_FALSE(through.IsDegenerate());
  const ZULExpArc2D cw(0, 0, 1, 1, 2, 0, true);  // over the top, left to right: clockwise
  EXPECT_FALSE(cw.IsCounterclockwise());
  EXPECT_FALSE(cw.IsDegenerate());
  // The determinant is 1 * 3 - 1 * 3 = 0, and negating zero for the arc without the mid point
  // still gives zero, so both arcs are degenerate.
  const ZULExpArc2D collinear(0, 0, 1, 1, 3, 3, true), collinear_around(0, 0, 1, 1, 3, 3, false);
  EXPECT_TRUE(collinear.IsDegenerate());
  EXPECT_TRUE(collinear_around.IsDegenerate());
  EXPECT_FALSE(collinear.IsCounterclockwise());
  EXPECT_EQ(through.Type(), ZULExpObject2D::Arc);
  EXPECT_EQ(ZULExpArc2D::kType, 0);
  EXPECT_EQ(ZULExpArc2D::kNbInputPoints, 3);
}

TEST(Arc, CacheFilledOnceCarriedByCopiesClearedBySetters) {
  ZULExpArc2D arc(kE1, kMid, kE2, true);
  // The assertion runs inside the counted lambda. The zero on the second call shows that a passing
  // assertion allocates nothing, so the count here comes from the orientation itself.
  EXPECT_GT(AllocationsDuring([&] { EXPECT_TRUE(arc.IsCounterclockwise()); }), 0) << "first call computes";
  EXPECT_EQ(AllocationsDuring([&] { EXPECT_TRUE(arc.IsCounterclockwise()); }), 0) << "second call is cached";
  const ZULExpArc2D copy(arc);
  EXPECT_EQ(AllocationsDuring([&] { EXPECT_FALSE(copy.IsDegenerate()); }), 0) << "copies carry the cache";
  ZULExpArc2D assigned(0, 0, 1, 0, 0, 1, true);
  assigned = arc;
  EXPECT_EQ(AllocationsDuring([&] { EXPECT_TRUE(assigned.IsCounterclockwise()); }), 0);

  // Each setter clears the cache; the new answer reflects the new points.
  struct Step {
    const char* name;
    void (*apply)(ZULExpArc2D&);
  };
  // The steps build on one another. The first puts the mid point 0x1p-40 above the line, which
  // turns the sign from +1 to -1, and the next two keep it at -1. The last returns the mid point
  // to (12, 12) while extremity1 is still raised by 0x1p-40, so the determinant is 12 * 0x1p-40
  // and the sign +1 again.
  const Step steps[] = {
      {"set_mid_point", [](ZULExpArc2D& a) { a.set_mid_point(ZULExpPoint2D(12, 12 + 0x1p-40)); }},
      {"set_extremity1", [](ZULExpArc2D& a) { a.set_extremity1(ZULExpPoint2D(0.5, 0.5 + 0x1p-40)); }},
      {"set_extremity2", [](ZULExpArc2D& a) { a.set_extremity2(ZULExpPoint2D(24, 24)); }},
      {"set_mid_point collinear", [](ZULExpArc2D& a) { a.set_mid_point(ZULExpPoint2D(12, 12)); }},
  };
  // The copy starts with a filled cache, so a first setter that left it in place would keep
  // answering counterclockwise.
  ZULExpArc2D a(arc);
  for (const Step& s : steps) {
    s.apply(a);
    // The free function works from the current points and bypasses the arc's cache. No negation is
    // needed because the arc was built with is_mid_point true.
    const ZULExpSign_t expected =
        ZULExpOrientation(a.extremity1(), a.mid_point(), a.extremity2());
    EXPECT_EQ(a.IsCounterclockwise(), expected == ZULExpPOSITIVE) << s.name;
    EXPECT_EQ(a.IsDegenerate(), expected == ZULExpZERO) << s.name;
  }
  // The nearly collinear points come back because the allocation check after ResetCache needs an
  // arc that reaches the exact stage.
  a.set_extremity1(kE1);
  a.set_mid_point(kMid);
  a.set_extremity2(kE2);
  EXPECT_TRUE(a.IsCounterclockwise());
  EXPECT_EQ(AllocationsDuring([&] { a.IsCounterclockwise(); }), 0);
  a.ResetCache();
  EXPECT_GT(AllocationsDuring([&] { a.IsCounterclockwise(); }), 0) << "ResetCache forces recomputation";
}

TEST(Curves, ExtremityMinMaxAndSegmentBox) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double x1, y1, x2, y2, xmin, xmax, ymin, ymax;
  };
  const Row rows[] = {
      {3, 1, -2, 5, -2, 3, 1, 5},
      {-0.0, 7, 0.0, 7, -0.0, -0.0, 7, 7},  // equal values: extremity1's
      {nan, 1, 2, 2, nan, nan, 1, 2},       // unordered: extremity1's
      {1, 1, nan, 0, 1, 1, 0, 1},
  };
  for (const Row& r : rows) {
    const ZULExpSegment2D s(r.x1, r.y1, r.x2, r.y2);
    const ZULExpBoundingBox b = s.ComputeBoundingBox();
    const double got[] = {s.extr_x_min(), s.extr_x_max(), s.extr_y_min(), s.extr_y_max(),
                          b.x_min,        b.x_max,        b.y_min,        b.y_max};
    const double want[] = {r.xmin, r.xmax, r.ymin, r.ymax, r.xmin, r.xmax, r.ymin, r.ymax};
    for (int k = 0; k < 8; ++k) {
      // NaN differs from itself and -0.0 == 0.0 holds, so plain equality would reject the NaN rows
      // and miss a wrong zero sign.
      EXPECT_TRUE(std::isnan(want[k]) ? std::isnan(got[k])
                                      : got[k] == want[k] && std::signbit(got[k]) == std::signbit(want[k]))
          << "row " << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2 << " item " << k;
    }
  }
  EXPECT_EQ(ZULExpSegment2D(1, 2, 3, 4).Type(), ZULExpObject2D::Segment);
}

TEST(Curves, SegmentDegenerateExactlyWhenExtremitiesAreEqual) {
  EXPECT_TRUE(ZULExpSegment2D(1, 2, 1, 2).IsDegenerate());
  EXPECT_TRUE(ZULExpSegment2D(0.0, 0.0, -0.0, -0.0).IsDegenerate());
  // The y values differ by one unit in the last place, 0x1p-51, so the comparison has no
  // tolerance.
  EXPECT_FALSE(ZULExpSegment2D(1, 2, 1, std::nextafter(2.0, 3.0)).IsDegenerate());
  ZULExpSegment2D s(ZULExpPoint2D(0, 0), ZULExpPoint2D(1, 0));
  s.set_extremity2(ZULExpPoint2D(0, 0));
  EXPECT_TRUE(s.IsDegenerate());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
