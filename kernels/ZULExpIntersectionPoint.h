// One intersection point as the caller receives it.
//
// Positions: 0 at extremity1, 1 strictly inside the curve, 2 at extremity2,
// -2 unknown.  Crossing: 1 when the second curve passes from the right of
// the first to its left (each curve directed from extremity1 to
// extremity2), or at a tangent contact lies on the left of the first near
// the point; 0 the other way round; -2 when no crossing value was computed
// or the point is an end-to-end contact of two collinear segments or of two
// arcs of one circle.
//
// The default-constructed point is the empty point: no curves, indices 666,
// location 0, coordinates 666.0, positions and crossing -2, every flag
// false.
#pragma once

#include <cstddef>
#include <cstdint>

class ZULExpObject2D;

class ZULExpIntersectionPoint {
 public:
  const ZULExpObject2D* object1 = nullptr;  // first curve of the pair
  const ZULExpObject2D* object2 = nullptr;  // second curve of the pair
  // Positions of the curves in their input vectors; 666 when a curve did
  // not come from a vector.
  std::size_t index1 = 666;
  std::size_t index2 = 666;
  // In a sorted pair-list result, the number of the point's distinct
  // location (0 for the first); 0 elsewhere.
  std::size_t location_id = 0;
  // Rounded from the exact point (within 4 ulps of each exact coordinate,
  // the ulp taken at the larger of that coordinate and the pair's origin),
  // or copied bit for bit when the point is a defining point of both
  // curves.
  double x = 666.0;
  double y = 666.0;
  std::int32_t position1 = -2;
  std::int32_t position2 = -2;
  std::int32_t crossing = -2;
  bool defined = false;                // the record holds a found point
  bool shared_defining_point = false;  // a defining point common to both curves, found by equality
  bool touching = false;               // the curves touch here without crossing
  bool overlap_end = false;            // an end of a stretch the curves have in common
};
