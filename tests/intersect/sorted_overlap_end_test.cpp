// Two arcs of one circle, the second inside the first, share a stretch
// whose one reported end is their common extremity2: an overlap end, not a
// touching point.  Inside a vector with a third arc crossing the first
// twice, sorting the first arc's points must leave that record as the
// two-curve overload gives it.  The case is the inside-vector fuzzer's
// reproducer (hexadecimal floats).
//
// The order phase re-runs pair kernels at the filtered levels to get their
// points; such a re-run once rewrote the record's flags with its own, less
// fine classification (touching as well as overlap end).
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "ZULMathExactPredicates.h"

namespace {

TEST(SortedOverlapEnd, OrderingKeepsTheFlagsOfTheTwoCurveOverload) {
  const double e = 0x1p+3, below = 0x1.fffffffffffffp+2, above = 0x1.0000000000001p+3;
  ZULExpArc2D first(e, e, e, below, above, above, true);
  ZULExpArc2D second(e, below, e, e, above, above, false);
  ZULExpArc2D third(below, e, 0x1.e4p+31, 0x1.64p+31, 0x1.64p+31, -0x1p-1, false);

  ZULExpIntersectOptions options;
  ZULExpLazinessControl control;
  ZULExpIntersectionPoint p1, p2;
  ASSERT_EQ(ZULExpIntersect(first, second, options, control, p1, p2), 1);
  EXPECT_TRUE(p1.overlap_end);
  EXPECT_FALSE(p1.touching);

  options.sort_points = true;
  std::vector<ZULExpObject2D*> curves{&first, &second, &third};
  for (bool exact_only : {false, true}) {
    SCOPED_TRACE(exact_only ? "exact stage alone" : "all stages");
    ZULExpLazinessControl stages;
    stages.use_dynamic = stages.use_interval = !exact_only;
    std::vector<std::deque<ZULExpIntersectionPoint>> out;
    EXPECT_EQ(ZULExpIntersect(curves, options, stages, out), 4);
    ASSERT_EQ(out.size(), 3u);
    int seen = 0;
    for (const ZULExpIntersectionPoint& p : out[0]) {
      if (p.object2 != &second) continue;
      ++seen;
      EXPECT_EQ(p.x, p1.x);
      EXPECT_EQ(p.y, p1.y);
      EXPECT_TRUE(p.overlap_end);
      EXPECT_EQ(p.touching, p1.touching);
    }
    EXPECT_EQ(seen, 1);
  }
}

}  // namespace
