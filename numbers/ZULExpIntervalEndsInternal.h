// The end points of interval sums, differences and products, for code that
// already runs under rounding toward minus infinity.  ZULExpInterval's
// operators wrap them between their mode check and their fences; a
// computation that chains several operations inside the library may check
// the mode once, fence its inputs, and chain these directly: the ends are
// the same bits as the operators' ones.
#pragma once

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

}  // namespace zulexp_detail
