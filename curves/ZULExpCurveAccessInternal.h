// Access for the library's own code to the private members of the curve
// classes: one friend struct, declared by each class, instead of a friend
// per kernel.  Hidden like every internal name; callers of the library use
// the public predicates (IsCounterclockwise, IsDegenerate).
#pragma once

#include "curves/ZULExpArc2D.h"
#include "numbers/ZULExpSign.h"

namespace zulexp_detail {

struct CurveAccess {
  // The arc's exact orientation, cached in the arc: +1 when it runs
  // counterclockwise, -1 clockwise, 0 when its three points are collinear.
  static ZULExpSign_t Orientation(const ZULExpArc2D& arc) { return arc.Orientation(); }

  // The two caches, for the code that decides them from the arc's circle
  // data (the preparation stores a decided orientation, the box and
  // convexity cascades the convexity); -2 means not computed.
  static ZULExpSign_t OrientationCache(const ZULExpArc2D& arc) { return arc.orientation_cache_; }
  static void SetOrientationCache(const ZULExpArc2D& arc, ZULExpSign_t s) { arc.orientation_cache_ = s; }
  static int ConvexityCache(const ZULExpArc2D& arc) { return arc.convexity_cache_; }
  static void SetConvexityCache(const ZULExpArc2D& arc, int c) { arc.convexity_cache_ = c; }
};

}  // namespace zulexp_detail
