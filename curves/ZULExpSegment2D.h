// A line segment from extremity1 to extremity2.  It keeps no cache.
#pragma once

#include "curves/ZULExpBoundingBox.h"
#include "curves/ZULExpObject2D.h"

class ZULExpSegment2D : public ZULExpObject2D {
 public:
  using ZULExpObject2D::ZULExpObject2D;

  ObjectType Type() const override { return Segment; }
  // True exactly when the two extremities are equal in both coordinates,
  // the case the intersection machinery treats as degenerate.
  bool IsDegenerate() const override { return extr1_x() == extr2_x() && extr1_y() == extr2_y(); }

  // The box of the two extremities; exact, no filtering needed.
  ZULEXP_API ZULExpBoundingBox ComputeBoundingBox() const;
};
