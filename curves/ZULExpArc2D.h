// A circular arc given by three points of its circle: extremity1, mid_point,
// extremity2.  The arc is directed from extremity1 to extremity2.  With
// is_mid_point true it passes through mid_point; with false it is the other
// part of the circle, the one that does not.
//
// Orientation: +1 when the arc runs counterclockwise, -1 clockwise, 0 when
// the three points are collinear (a degenerate arc).  It is decided exactly
// by the lazy cascade and cached in the object; every setter clears the
// cache.  Copies carry the caches.  An arc must not be used from two
// threads at once (const operations write the caches).
#pragma once

#include "curves/ZULExpBoundingBox.h"
#include "curves/ZULExpObject2D.h"
#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpSign.h"

namespace zulexp_detail {
struct CurveAccess;
}

class ZULEXP_API ZULExpArc2D : public ZULExpObject2D {
 public:
  static const ObjectType kType = Arc;
  static const int kNbInputPoints = 3;

  ZULExpArc2D(ZULExpPoint2D extremity1, ZULExpPoint2D mid_point, ZULExpPoint2D extremity2, bool is_mid_point);
  // x and y of extremity1, of mid_point, of extremity2, then is_mid_point.
  ZULExpArc2D(double x1, double y1, double xm, double ym, double x2, double y2, bool is_mid_point);
  ZULExpArc2D(const ZULExpArc2D& other);
  ZULExpArc2D(ZULExpArc2D&& other) noexcept;
  ZULExpArc2D& operator=(const ZULExpArc2D& other);
  ZULExpArc2D& operator=(ZULExpArc2D&& other) noexcept;
  ~ZULExpArc2D() override;

  const ZULExpPoint2D& mid_point() const { return mid_point_; }
  double mid_x() const { return mid_point_.x; }
  double mid_y() const { return mid_point_.y; }
  bool is_mid_point() const { return is_mid_point_; }
  void set_mid_point(const ZULExpPoint2D& p);

  ObjectType Type() const override;
  // Orientation() == 0: the three points are collinear.
  bool IsDegenerate() const override;
  // Orientation() == +1.
  bool IsCounterclockwise() const;
  // True exactly when the arc spans strictly less than a half circle; false
  // for a half circle, a larger arc and a degenerate arc.  Decided exactly
  // (filter, intervals, exact floats) and cached.
  bool IsConvex() const;
  // A box that contains every point of the arc, sides rounded outward.  A
  // side that reaches an extreme point of the circle lies outside it by at
  // most r (1e-13 + 2^-39) for the radius r (the radius bound's slack, about
  // 450 ulps of r, and the width a filtered stage may leave: wider data send
  // the box to the next stage), plus a few ulps of the center's offset from
  // extremity1 and the roundings of the final sums; the other sides are the
  // extremities' coordinates exactly.  A side without a finite bound (a
  // circle reaching beyond the double range) is infinite; no side is NaN.
  // A degenerate arc gives the whole plane (-DBL_MAX, DBL_MAX, -DBL_MAX,
  // DBL_MAX); non-finite defining points, outside the contract, give the
  // whole plane with infinite sides.
  ZULExpBoundingBox ComputeBoundingBox() const;

 private:
  friend struct zulexp_detail::CurveAccess;

  // Cached orientation (-2 = not computed): the exact orientation of
  // (extremity1, mid_point, extremity2), negated when is_mid_point is false.
  // Internal code reads it through zulexp_detail::CurveAccess.
  ZULEXP_HIDDEN ZULExpSign_t Orientation() const;
  void Reset() const override;

  ZULExpPoint2D mid_point_;
  bool is_mid_point_;
  mutable ZULExpSign_t orientation_cache_;
  mutable int convexity_cache_;
};
