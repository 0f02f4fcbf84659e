// Determinant signs as orientation tests: the rows become points, and the
// zero point is written as exact zeros, so that the differences the
// predicates form with it are exact.
#include "predicates/ZULExpSignOfDeterminant.h"

#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpShewchuk.h"

namespace {

inline int SignOf(double r) {
  if (r == 0.0) return 0;
  return r > 0.0 ? 1 : -1;
}

}  // namespace

int ZULExpSignOfDeterminant(double a1, double a2, double a3, double a4) {
  // (pa - 0) x (pb - 0) = a1 a4 - a2 a3.
  const double p[3][2] = {{a1, a2}, {a3, a4}, {0.0, 0.0}};
  return SignOf(ZULExpShewchuk::orient2d(p[0], p[1], p[2]));
}

int ZULExpSignOfDeterminant(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                            double y4) {
  // orient2d(pa, pb, pc, pd) = (pa - pc) x (pb - pd).
  const double p[4][2] = {{x2, y2}, {x4, y4}, {x1, y1}, {x3, y3}};
  return SignOf(ZULExpShewchuk::orient2d(p[0], p[1], p[2], p[3]));
}

int ZULExpSignOfDeterminant(double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                            double a8, double a9) {
  // det(pa - 0, pb - 0, pc - 0) with the rows as points.
  const double p[4][3] = {{a1, a2, a3}, {a4, a5, a6}, {a7, a8, a9}, {0.0, 0.0, 0.0}};
  return SignOf(ZULExpShewchuk::orient3d(p[0], p[1], p[2], p[3]));
}
