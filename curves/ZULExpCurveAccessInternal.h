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
};

}  // namespace zulexp_detail
