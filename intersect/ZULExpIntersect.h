// The intersection of two curves (segments or circular arcs), of a list of
// pairs, of one curve against a vector, of two vectors, and of a vector
// among itself.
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

#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

#include "curves/ZULExpLazinessControl.h"
#include "curves/ZULExpObject2D.h"
#include "kernels/ZULExpIntersectOptions.h"
#include "kernels/ZULExpIntersectionPoint.h"
#include "numbers/ZULExpExport.h"

ZULEXP_API int ZULExpIntersect(const ZULExpObject2D& first, const ZULExpObject2D& second,
                               const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                               ZULExpIntersectionPoint& p1, ZULExpIntersectionPoint& p2);

// The batch overloads.  Each returns the number of points found (see each)
// or the first negative status met: -1, -2 and -3 as above.  Under `strict`
// a degenerate curve fails the list and vector overloads with -3 before any
// pair is computed, and a failing pair fails the call; otherwise a failing
// pair of a vector overload is dropped (it gives no point), while a failing
// pair of a pair list always fails the call.  With `sort_points` the points
// of each curve come in their order along it from its extremity1 (two
// points at one place: the one found with the curve of smaller index first,
// or -1 under `strict`), and a pair list's points in the order of their
// coordinates (x, then y) with location numbers.
//
// Bad input never crashes or hangs: null elements of the vectors and pair-
// list entries with a null member give no point; a curve with a NaN or
// infinite defining coordinate is outside the contract and is treated the
// same way (it takes part in no pair).  Positions in a vector still count
// such elements.
//
// On failure: the pair-list vector and the single deque keep what the
// caller passed in; the per-curve output vectors have already been resized
// to their inputs' sizes, but their deques keep their previous contents.
// Memory exhaustion propagates as std::bad_alloc, everything the call built
// released.  The curves must stay alive while the points' object1 and
// object2 are used.

// The points of every pair of the list, in list order (the first curve of
// each pair as object1, indices 666); `points` is emptied first.  Returns
// the number of points.
ZULEXP_API int ZULExpIntersect(const std::initializer_list<std::pair<const ZULExpObject2D*, const ZULExpObject2D*>>& pairs,
                               const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                               std::vector<ZULExpIntersectionPoint>& points);

// The points of `curve` (always object1, index 666) with each element of
// `curves`: unsorted, first those of the arcs in vector order, then those
// of the segments.  `points` is emptied first.  Returns the number of
// points.
ZULEXP_API int ZULExpIntersect(const ZULExpObject2D& curve, const std::vector<ZULExpObject2D*>& curves,
                               const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                               std::deque<ZULExpIntersectionPoint>& points);

// Every curve of `first` against every curve of `second`: points1 is
// resized to first.size() and its deque i receives the points of first[i]
// (as object1) with curves of `second`; points2 likewise from the other
// side.  Returns the number of distinct points (each is stored once in
// each output).
ZULEXP_API int ZULExpIntersect(const std::vector<ZULExpObject2D*>& first, const std::vector<ZULExpObject2D*>& second,
                               const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                               std::vector<std::deque<ZULExpIntersectionPoint>>& points1,
                               std::vector<std::deque<ZULExpIntersectionPoint>>& points2);

// Every pair of curves of `curves`: `points` is resized to curves.size()
// and its deque i receives the points of curves[i] (as object1) with the
// other curves.  Returns the number of distinct points (half the number
// stored: each is stored under both curves of its pair).
ZULEXP_API int ZULExpIntersect(const std::vector<ZULExpObject2D*>& curves, const ZULExpIntersectOptions& options,
                               ZULExpLazinessControl& control,
                               std::vector<std::deque<ZULExpIntersectionPoint>>& points);

// ---- checking an order along a curve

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
