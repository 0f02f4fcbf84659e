// The filtered stages of a segment pair allocate nothing: building the
// prepared curves and the pair state, the dynamic stage and the conversion
// of the point all stay on the stack.  Only the exact stage allocates.  The
// global allocation functions are replaced by counting ones; counting is on
// only around the pair entry.
#include <gtest/gtest.h>

#include "kernels/ZULExpPairCascadeInternal.h"
#include "support/CountingAllocator.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::AllocationsDuring;

struct Call {
  int status = 0;
  ZULExpLazinessControl control;
  long allocations = 0;
};

Call Intersect(const ZULExpSegment2D& a, const ZULExpSegment2D& b, bool filtered) {
  Call c;
  c.control.use_dynamic = c.control.use_interval = filtered;
  ZULExpIntersectOptions options;
  options.sort_points = true;
  const ZULExpEvaluationContext context(options, c.control);
  ZULExpIntersectionPoint p1, p2;
  c.allocations = AllocationsDuring([&] { c.status = ZULExpIntersectPairOfCurves(a, b, context, p1, p2); });
  return c;
}

TEST(SegmentPairAllocation, RandomCrossingsDecidedByTheFiltersAllocateNothing) {
  zulexp_test::Rng rng(4242);
  int filtered = 0, dynamic = 0;
  for (int n = 0; n < 2000; ++n) {
    // A crossing by construction: a segment through a random point, and a
    // second one through the same point in another direction.
    const double px = rng.Uniform(-100, 100), py = rng.Uniform(-100, 100);
    const double dx = rng.Uniform(-10, 10), dy = rng.Uniform(-10, 10);
    const double ex = rng.Uniform(-10, 10), ey = rng.Uniform(-10, 10);
    const ZULExpSegment2D a(px - dx, py - dy, px + dx, py + dy);
    const ZULExpSegment2D b(px - ex, py - ey, px + ex, py + ey);
    const Call c = Intersect(a, b, true);
    dynamic += static_cast<int>(c.control.intersections[0]);
    if (c.control.intersections[0] + c.control.intersections[1] == 1) {
      ++filtered;
      EXPECT_EQ(c.allocations, 0) << n;
    }
  }
  // The dynamic stage decides them, point and doubles included.
  EXPECT_GT(dynamic, 1950);
  EXPECT_EQ(filtered, 2000);
}

// A segment ending exactly on the other one: the zero that places the
// crossing at the extremity is proved at the dynamic stage, without the
// exact numbers.
TEST(SegmentPairAllocation, TJunctionsAreDecidedByTheFilter) {
  zulexp_test::Rng rng(99);
  for (int n = 0; n < 500; ++n) {
    const double s = 0x1p-6;
    const double x0 = rng.Int(-1024, 1024) * s, y0 = rng.Int(-1024, 1024) * s;
    const double a = rng.Int(1, 64) * s, b = rng.Int(-32, 32) * s + 0.25;
    const double k = rng.Int(1, 7);
    const double tx = x0 + k * a, ty = y0 + k * b;
    const ZULExpSegment2D first(x0, y0, x0 + 8 * a, y0 + 8 * b);
    const ZULExpSegment2D second(tx, ty, tx + rng.Uniform(-10, 10), ty + rng.Uniform(-10, 10));
    for (bool reversed : {false, true}) {
      const Call c = reversed ? Intersect(second, first, true) : Intersect(first, second, true);
      EXPECT_EQ(c.status, 1) << n;
      EXPECT_EQ(c.control.intersections[0], 1u) << n;
      EXPECT_EQ(c.allocations, 0) << n;
    }
  }
}

TEST(SegmentPairAllocation, SharedExtremitiesAndDisjointBoxesAllocateNothing) {
  const ZULExpSegment2D a(0, 0, 4, 1), b(0, 0, 1, 4), far(10, 10, 11, 12);
  EXPECT_EQ(Intersect(a, b, true).allocations, 0);
  EXPECT_EQ(Intersect(a, far, true).allocations, 0);
}

TEST(SegmentPairAllocation, TheExactStageAllocates) {
  const ZULExpSegment2D a(0, 0, 4, 4), b(0, 4, 4, 0);
  const Call c = Intersect(a, b, false);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.control.intersections[2], 1u);
  EXPECT_GT(c.allocations, 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
