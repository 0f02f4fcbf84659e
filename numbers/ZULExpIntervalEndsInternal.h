// The end points of interval sums, differences, products and quotients, for
// code that already runs under rounding toward minus infinity: the one
// definition of interval arithmetic in the library.  ZULExpInterval's
// operators wrap them between their mode check and their fences;
// ZULExpDownwardInterval, the type of the cascades' interval stages, is them
// alone (its stage checks the mode once and fences its inputs and result).
#pragma once

#include "numbers/ZULExpFenvInternal.h"

namespace zulexp_detail {

// [a, b] + [c, d]
inline void IntervalSumEnds(double a, double b, double c, double d, double& lo, double& hi) {
  lo = a + c;
  hi = -((-b) - d);
}

// [a, b] - [c, d]
inline void IntervalDifferenceEnds(double a, double b, double c, double d, double& lo, double& hi) {
  lo = a - d;
  hi = -(c - b);
}

// Under rounding toward minus infinity: x * y rounded down and rounded up.
inline double MulDown(double x, double y) { return x * y; }
inline double MulUp(double x, double y) { return -((-x) * y); }

// [a, b] * [c, d], by the signs of the ends.
inline void IntervalProductEnds(double a, double b, double c, double d, double& lo, double& hi) {
  if (a == b && c == d) {
    // Two points (exact differences are common): every case below then
    // picks the one product a c, rounded down and up, signed zeros and
    // infinities alike; a NaN end fails the test and takes the table.
    lo = MulDown(a, c), hi = MulUp(a, c);
  } else if (a >= 0) {
    if (c >= 0) {
      lo = MulDown(a, c), hi = MulUp(b, d);
    } else if (d > 0) {
      lo = MulDown(b, c), hi = MulUp(b, d);
    } else {
      lo = MulDown(b, c), hi = MulUp(a, d);
    }
  } else if (b <= 0) {
    if (c >= 0) {
      lo = MulDown(a, d), hi = MulUp(b, c);
    } else if (d > 0) {
      lo = MulDown(a, d), hi = MulUp(a, c);
    } else {
      lo = MulDown(b, d), hi = MulUp(a, c);
    }
  } else {
    if (c >= 0) {
      lo = MulDown(a, d), hi = MulUp(b, d);
    } else if (d <= 0) {
      lo = MulDown(b, c), hi = MulUp(a, c);
    } else {
      // Both straddle zero: four products, each rounded toward the end it
      // serves.
      const double l1 = MulDown(b, c), l2 = MulDown(a, d);
      const double u1 = MulUp(a, c), u2 = MulUp(b, d);
      lo = l1 < l2 ? l1 : l2;
      hi = u1 > u2 ? u1 : u2;
    }
  }
}

// Under rounding toward minus infinity: x / y rounded down and rounded up.
inline double DivDown(double x, double y) { return x / y; }
inline double DivUp(double x, double y) { return -((-x) / y); }

// [a, b] / [c, d], by the signs of the ends.  A divisor end that is exactly
// zero follows IEEE arithmetic (the quotient may be infinite, or NaN for
// 0/0).
inline void IntervalQuotientEnds(double a, double b, double c, double d, double& lo, double& hi) {
  if (c >= 0) {
    if (a >= 0) {
      lo = DivDown(a, d), hi = DivUp(b, c);
    } else if (b <= 0) {
      lo = DivDown(a, c), hi = DivUp(b, d);
    } else {
      lo = DivDown(a, c), hi = DivUp(b, c);
    }
  } else if (d <= 0) {
    if (a >= 0) {
      lo = DivDown(b, d), hi = DivUp(a, c);
    } else if (b <= 0) {
      lo = DivDown(b, c), hi = DivUp(a, d);
    } else {
      lo = DivDown(b, d), hi = DivUp(a, d);
    }
  } else {
    // The divisor strictly contains zero: the whole line.  Computed as IEEE
    // divisions (the operands fenced so that they are not folded) so that
    // the division-by-zero flag is raised.
    double one = 1.0, zero = 0.0;
    FPBarrier(one);
    FPBarrier(zero);
    lo = -one / zero;
    hi = -(-one / zero);
  }
}

}  // namespace zulexp_detail
