// The intersection of two curves (segments or circular arcs).
//
// ZULExpIntersect computes the up to two common points of `first` and
// `second` exactly, under the stage switches of `control` (whose counters
// it increments), and returns
//   0, 1 or 2   the number of points found;
//   -1          `strict` is set and the curves overlap or touch (a tangent
//               contact on both curves, or a common stretch);
//   -2          undecided with the stages switched on (never with all
//               three on);
//   -3          a degenerate curve (a segment with equal extremities, an
//               arc with collinear defining points).
// A point found is written into `p1` or `p2`; a record whose point was not
// found is left as the caller passed it.  When only the second record
// received a point and the first is not `defined`, the two are exchanged,
// so that a single point arrives in `p1`.  With `sort_points` two points
// come in their order along `first`, from its extremity1.
//
// Runs in any caller rounding mode and leaves it as it was.  Curves must
// stay alive while the points' object1 and object2 are used.
#pragma once

#include "curves/ZULExpLazinessControl.h"
#include "curves/ZULExpObject2D.h"
#include "kernels/ZULExpIntersectOptions.h"
#include "kernels/ZULExpIntersectionPoint.h"
#include "numbers/ZULExpExport.h"

ZULEXP_API int ZULExpIntersect(const ZULExpObject2D& first, const ZULExpObject2D& second,
                               const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                               ZULExpIntersectionPoint& p1, ZULExpIntersectionPoint& p2);
