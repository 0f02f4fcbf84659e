// A point of the plane: two doubles, x then y.  Plain value, no invariants.
#pragma once

class ZULExpPoint2D {
 public:
  ZULExpPoint2D() noexcept : x(0.0), y(0.0) {}
  ZULExpPoint2D(double px, double py) noexcept : x(px), y(py) {}

  double x;
  double y;
};
