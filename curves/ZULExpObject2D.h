// The curves a caller hands to the intersection machinery: an abstract
// curve with two extremities, a line segment, and a circular arc through
// three points (see ZULExpSegment2D.h and ZULExpArc2D.h).
//
// Curves are single-threaded per object: const operations of an arc fill
// its caches.  Distinct objects are independent.
#pragma once

#include "curves/ZULExpPoint2D.h"
#include "numbers/ZULExpExport.h"

class ZULEXP_API ZULExpObject2D {
 public:
  // The index of every dispatch table on curve types; no other value is
  // ever produced.
  enum ObjectType : int { Arc = 0, Segment = 1 };

  ZULExpObject2D(ZULExpPoint2D extremity1, ZULExpPoint2D extremity2);
  // x and y of extremity1, then of extremity2.
  ZULExpObject2D(double x1, double y1, double x2, double y2);
  ZULExpObject2D(const ZULExpObject2D& other);
  ZULExpObject2D& operator=(const ZULExpObject2D& other);
  virtual ~ZULExpObject2D();

  virtual ObjectType Type() const = 0;
  virtual bool IsDegenerate() const = 0;

  const ZULExpPoint2D& extremity1() const { return extremity1_; }
  const ZULExpPoint2D& extremity2() const { return extremity2_; }
  double extr1_x() const { return extremity1_.x; }
  double extr1_y() const { return extremity1_.y; }
  double extr2_x() const { return extremity2_.x; }
  double extr2_y() const { return extremity2_.y; }
  // Smaller / larger coordinate of the two extremities, as e2 < e1 ? e2 : e1
  // and e2 > e1 ? e2 : e1: equal or unordered (NaN) values give
  // extremity1's coordinate.
  double extr_x_min() const { return extremity2_.x < extremity1_.x ? extremity2_.x : extremity1_.x; }
  double extr_x_max() const { return extremity2_.x > extremity1_.x ? extremity2_.x : extremity1_.x; }
  double extr_y_min() const { return extremity2_.y < extremity1_.y ? extremity2_.y : extremity1_.y; }
  double extr_y_max() const { return extremity2_.y > extremity1_.y ? extremity2_.y : extremity1_.y; }

  // Store the point, then clear the derived class's caches.
  void set_extremity1(ZULExpPoint2D p);
  void set_extremity2(ZULExpPoint2D p);
  void ResetCache() const;

 private:
  // Clears cached answers derived from the defining points; nothing here.
  virtual void Reset() const;

  ZULExpPoint2D extremity1_;
  ZULExpPoint2D extremity2_;
};
