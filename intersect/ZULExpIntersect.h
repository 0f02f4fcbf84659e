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

// ---- checking an order along a curve

#include <deque>

// True when p1 does not come after p2 along `curve`, run from extremity1 to
// extremity2, judged in plain double arithmetic (the arc's orientation
// excepted, which is exact), so a caller can check a sorted result cheaply;
// points closer than the rounding of these formulas may be judged either
// way.  On a segment from e1 to e2 the test is (p2.y - p1.y) (e2.y - e1.y)
// >= 0 when the segment is vertical (e1.x == e2.x), else (p2.x - p1.x)
// (e2.x - e1.x) >= 0.  On an arc, with c = (p1 - e1) x (p2 - e1): true
// when c == 0, else c > 0 on a counterclockwise arc and not c > 0 on a
// clockwise (or degenerate) one.  Never fails.
ZULEXP_API bool CheckOrder(const ZULExpIntersectionPoint& p1, const ZULExpIntersectionPoint& p2,
                           const ZULExpObject2D& curve);
// True when every consecutive pair of `points` is in order along `curve` by
// the test above; a pair whose first point is not `defined` is skipped.  An
// empty or one-point deque is in order.
ZULEXP_API bool CheckOrder(const std::deque<ZULExpIntersectionPoint>& points, const ZULExpObject2D& curve);
