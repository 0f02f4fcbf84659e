// The internal accessor's view of an arc: the signed orientation the
// kernels read, which the public interface shows only as two predicates.
// Reversal without the mid point, the exact decision of a nearly collinear
// arc and the cache clearing of the setters must all show through it.
#include <gtest/gtest.h>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpCurveAccessInternal.h"
#include "curves/ZULExpOrientation.h"

namespace {

using zulexp_detail::CurveAccess;

struct ArcCase {
  const char* name;
  ZULExpPoint2D e1, mid, e2;
  ZULExpSign_t through;  // the orientation with is_mid_point true
};

// The nearly collinear arc is decided only by exact arithmetic.
const ArcCase kArcs[] = {
    {"counterclockwise", {0, 0}, {1, -1}, {2, 0}, ZULExpPOSITIVE},
    {"clockwise", {0, 0}, {1, 1}, {2, 0}, ZULExpNEGATIVE},
    {"collinear", {0, 0}, {1, 1}, {3, 3}, ZULExpZERO},
    {"nearly collinear", {0.5, 0.5}, {12, 12}, {24, 24 + 0x1p-48}, ZULExpPOSITIVE},
};

TEST(CurveAccess, ArcOrientationIsSignedCachedAndReversedWithoutMidPoint) {
  for (const ArcCase& c : kArcs) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ZULExpOrientation(c.e1, c.mid, c.e2), c.through);
    const ZULExpArc2D through(c.e1, c.mid, c.e2, true), around(c.e1, c.mid, c.e2, false);
    EXPECT_EQ(CurveAccess::Orientation(through), c.through);
    EXPECT_EQ(CurveAccess::Orientation(around), static_cast<ZULExpSign_t>(-c.through));
    EXPECT_EQ(CurveAccess::Orientation(through), c.through) << "cached value";
    EXPECT_EQ(through.IsCounterclockwise(), c.through == ZULExpPOSITIVE);
    EXPECT_EQ(through.IsDegenerate(), c.through == ZULExpZERO);
  }
}

TEST(CurveAccess, SettersClearTheCachedOrientation) {
  ZULExpArc2D arc({0, 0}, {1, -1}, {2, 0}, true);
  ASSERT_EQ(CurveAccess::Orientation(arc), ZULExpPOSITIVE);
  arc.set_mid_point({1, 1});
  EXPECT_EQ(CurveAccess::Orientation(arc), ZULExpNEGATIVE);
  arc.set_mid_point({3, 0});
  EXPECT_EQ(CurveAccess::Orientation(arc), ZULExpZERO);
  arc.set_extremity2({2, 1});
  EXPECT_EQ(CurveAccess::Orientation(arc), ZULExpPOSITIVE);
  arc.set_extremity1({4, 1});
  EXPECT_EQ(CurveAccess::Orientation(arc), ZULExpNEGATIVE);
}

}  // namespace
