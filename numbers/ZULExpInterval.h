// ZULExpInterval: closed interval [lo, hi] of doubles enclosing the exact
// value of the expression it was computed from; second stage of every lazy
// cascade.
//
// All arithmetic runs under rounding toward minus infinity, which each
// arithmetic operator sets itself if it is not already set (on x86-64: if
// MXCSR, the unit of the arithmetic, does not already say so) and never
// restores: run interval arithmetic inside a ZULExpRounding guard.  Lower
// ends are rounded down directly; an upper end is obtained by negation,
// x (op) y rounded up = -((-x) (op') y) rounded down, so one mode serves both
// ends and the mode never switches inside a stage.
//
// The arithmetic is out of line, compiled with the library's floating-point
// options, so that a caller's optimiser cannot fold it in the wrong rounding
// mode.  The queries do not depend on the rounding mode and are inline.
#pragma once

#include "numbers/ZULExpDifference.h"
#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpSign.h"

class ZULEXP_API ZULExpInterval {
 public:
  // Unset marker: the reversed interval [666.0, -666.0].
  ZULExpInterval() noexcept : lo_(666.0), hi_(-666.0) {}
  // [x, x].
  ZULExpInterval(double x) noexcept : lo_(x), hi_(x) {}  // NOLINT
  // [lo, hi], stored as given, not validated.
  ZULExpInterval(double lo, double hi) noexcept : lo_(lo), hi_(hi) {}

  ZULExpInterval& operator+=(const ZULExpInterval& other);
  ZULExpInterval& operator-=(const ZULExpInterval& other);
  ZULExpInterval& operator*=(const ZULExpInterval& other);
  // A divisor strictly containing zero gives [-inf, +inf] (and raises the
  // division-by-zero flag); a zero divisor end follows IEEE arithmetic.
  ZULExpInterval& operator/=(const ZULExpInterval& other);

  // (hi + lo) * 0.5 in the current rounding mode.
  double Estimate() const;

  ZULExpInterval operator-() const noexcept { return ZULExpInterval(-hi_, -lo_); }
  // [lo, hi] if lo > 0; [-hi, -lo] if hi < 0; else [0, max(-lo, hi)].
  ZULExpInterval Abs() const noexcept {
    if (lo_ > 0) return *this;
    if (hi_ < 0) return ZULExpInterval(-hi_, -lo_);
    return ZULExpInterval(0.0, -lo_ > hi_ ? -lo_ : hi_);
  }

  double LowerBound() const noexcept { return lo_; }
  double UpperBound() const noexcept { return hi_; }
  bool IsPositive() const noexcept { return lo_ > 0; }
  bool IsNegative() const noexcept { return hi_ < 0; }
  bool IsZero() const noexcept { return lo_ == 0 && hi_ == 0; }

  // POSITIVE if lo > 0, NEGATIVE if hi < 0, ZERO only for [0, 0] (either
  // zero may be negative zero), SIGNUNKNOWN otherwise: [0, 1] is undecided.
  ZULExpSign_t Sign() const noexcept {
    if (lo_ > 0) return ZULExpPOSITIVE;
    if (hi_ < 0) return ZULExpNEGATIVE;
    if (lo_ != 0 || hi_ != 0) return ZULExpSIGNUNKNOWN;
    return ZULExpZERO;
  }

  friend ZULExpInterval operator+(ZULExpInterval x, const ZULExpInterval& y) { return x += y; }
  friend ZULExpInterval operator-(ZULExpInterval x, const ZULExpInterval& y) { return x -= y; }
  friend ZULExpInterval operator*(ZULExpInterval x, const ZULExpInterval& y) { return x *= y; }
  friend ZULExpInterval operator/(ZULExpInterval x, const ZULExpInterval& y) { return x /= y; }

 private:
  // Sets rounding toward minus infinity unless it is already set, then
  // fences the four operand ends behind the switch.
  ZULEXP_HIDDEN static void _EnterDownward(double& a, double& b, double& c, double& d);
  // Fences the two result ends, then stores them.
  ZULEXP_HIDDEN void _LeaveDownward(double& lo, double& hi);

  double lo_;
  double hi_;
};

// Sign of x - y, the difference formed by operator-=.
inline ZULExpSign_t ZULExpCompare(const ZULExpInterval& x, const ZULExpInterval& y) {
  ZULExpInterval d(x);
  d -= y;
  return d.Sign();
}
