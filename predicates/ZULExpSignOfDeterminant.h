// Exact signs of small determinants given by their entries as doubles.
#pragma once

#include "numbers/ZULExpExport.h"

// Each returns +1 when the determinant is positive, -1 when negative and 0
// when it is exactly zero, whatever floating-point rounding would say.  The
// entries are laid out as points of ZULExpShewchuk::orient2d / orient3d, so
// the range of validity is that of those predicates (ZULExpShewchuk.h): no
// overflow or underflow of intermediate values; round-to-nearest in force.

// a1 * a4 - a2 * a3: the rows (a1, a2) and (a3, a4).
ZULEXP_API int ZULExpSignOfDeterminant(double a1, double a2, double a3, double a4);

// (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3): the cross product of the
// vector from (x1, y1) to (x2, y2) and the vector from (x3, y3) to (x4, y4),
// each difference taken exactly.
ZULEXP_API int ZULExpSignOfDeterminant(double x1, double y1, double x2, double y2, double x3, double y3,
                                       double x4, double y4);

// The rows (a1, a2, a3), (a4, a5, a6), (a7, a8, a9).
ZULEXP_API int ZULExpSignOfDeterminant(double a1, double a2, double a3, double a4, double a5, double a6,
                                       double a7, double a8, double a9);
