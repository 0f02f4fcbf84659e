// The options of every intersection call, and the status values that every
// intersection function returns.
//
// Defaults: every option off.  Together with the defaults of
// ZULExpLazinessControl (all three stages on) a default call finds the
// points of each pair, unsorted, without crossing values, reports overlaps
// and tangent contacts as points, and converts with the default accuracy.
#pragma once

// Status values of the intersection functions.  A non-negative value is a
// number of points.  Other negative values produced while preparing a curve
// are passed through unchanged.
enum ZULExpIntersectStatus : int {
  // `strict` is set and two curves overlap or touch tangentially, or two
  // points at the same place were met in an ordering.
  ZULExpINTERSECT_REFUSED = -1,
  // No enabled stage could decide a predicate (only with use_exact off).
  ZULExpINTERSECT_UNDECIDED = -2,
  // A degenerate curve: a segment whose extremities are equal, an arc whose
  // three defining points are collinear.
  ZULExpINTERSECT_DEGENERATE = -3,
};

class ZULExpIntersectOptions {
 public:
  // After a pair's intersection step has found a point, compute the
  // crossing value of every point whose value is still unknown.
  bool compute_crossings = false;
  // Order the results: the two points of one pair along the first curve,
  // each per-curve list along its curve, a pair-list result
  // lexicographically with location numbers.
  bool sort_points = false;
  // Overlaps and tangent contacts fail the pair with -1 instead of being
  // reported as points (end-to-end contacts at a shared extremity are still
  // reported); degenerate input fails the list overloads with -3; a failing
  // pair ends the curve-against-vector and vector calls; two points at one
  // place are an error in an ordering instead of a tie.
  bool strict = false;
  // The crossing step also classifies points at an extremity of either
  // curve; when false only points inside both curves get a crossing value.
  bool crossings_at_extremities = false;
  // Asks for the refined conversion when the exact coordinates of a found
  // point are turned into doubles.
  bool conversion_flag = false;
};
