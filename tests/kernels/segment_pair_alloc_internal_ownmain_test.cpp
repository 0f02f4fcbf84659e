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
