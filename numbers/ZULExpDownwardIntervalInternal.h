// ZULExpDownwardInterval: the interval of the library's interval stages,
// for code that already runs under rounding toward minus infinity.
//
// Unprotected inside, guard outside: the operations neither read nor set
// the rounding mode; a stage sets it once (EnterDownward, or the cascade's
// IntervalStageRounding) and restores it once after.  The ends are those of
// ZULExpInterval's operators bit for bit: the same end-point helpers
// (ZULExpIntervalEndsInternal.h) on the same operands, lower ends rounded
// down directly and upper ends by negation.  Under any other rounding mode
// the ends are not enclosures.
//
// Same storage as ZULExpInterval (two doubles, lo then hi), so conversion
// either way is a copy of two doubles.  No operation has a barrier of its
// own: a stage fences its inputs behind the mode switch and its result
// before the sign is read (FenceEnds), as ZULExpInterval's operators do
// around each operation.
#pragma once

#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpIntervalEndsInternal.h"
#include "numbers/ZULExpSign.h"

class ZULExpDownwardInterval {
 public:
  // Unset marker, as ZULExpInterval's: the reversed interval [666.0, -666.0].
  ZULExpDownwardInterval() noexcept : lo_(666.0), hi_(-666.0) {}
  // [x, x].
  ZULExpDownwardInterval(double x) noexcept : lo_(x), hi_(x) {}  // NOLINT
  // [lo, hi], stored as given, not validated.
  ZULExpDownwardInterval(double lo, double hi) noexcept : lo_(lo), hi_(hi) {}
  explicit ZULExpDownwardInterval(const ZULExpInterval& x) noexcept
      : lo_(x.LowerBound()), hi_(x.UpperBound()) {}
  ZULExpInterval ToInterval() const noexcept { return ZULExpInterval(lo_, hi_); }

  ZULExpDownwardInterval& operator+=(const ZULExpDownwardInterval& o) noexcept {
    zulexp_detail::IntervalSumEnds(lo_, hi_, o.lo_, o.hi_, lo_, hi_);
    return *this;
  }
  ZULExpDownwardInterval& operator-=(const ZULExpDownwardInterval& o) noexcept {
    zulexp_detail::IntervalDifferenceEnds(lo_, hi_, o.lo_, o.hi_, lo_, hi_);
    return *this;
  }
  ZULExpDownwardInterval& operator*=(const ZULExpDownwardInterval& o) noexcept {
    zulexp_detail::IntervalProductEnds(lo_, hi_, o.lo_, o.hi_, lo_, hi_);
    return *this;
  }
  // A divisor strictly containing zero gives [-inf, +inf] (and raises the
  // division-by-zero flag); a zero divisor end follows IEEE arithmetic.
  ZULExpDownwardInterval& operator/=(const ZULExpDownwardInterval& o) noexcept {
    zulexp_detail::IntervalQuotientEnds(lo_, hi_, o.lo_, o.hi_, lo_, hi_);
    return *this;
  }

  ZULExpDownwardInterval operator-() const noexcept { return ZULExpDownwardInterval(-hi_, -lo_); }

  double LowerBound() const noexcept { return lo_; }
  double UpperBound() const noexcept { return hi_; }

  // As ZULExpInterval::Sign: ZERO only for [0, 0].
  ZULExpSign_t Sign() const noexcept {
    if (lo_ > 0) return ZULExpPOSITIVE;
    if (hi_ < 0) return ZULExpNEGATIVE;
    if (lo_ != 0 || hi_ != 0) return ZULExpSIGNUNKNOWN;
    return ZULExpZERO;
  }

  // Both ends are complete here, before whatever volatile step comes next
  // (the flag test, the restoring mode switch).
  void FenceEnds() noexcept {
    zulexp_detail::FPBarrier(lo_);
    zulexp_detail::FPBarrier(hi_);
  }

  friend ZULExpDownwardInterval operator+(ZULExpDownwardInterval x, const ZULExpDownwardInterval& y) noexcept {
    return x += y;
  }
  friend ZULExpDownwardInterval operator-(ZULExpDownwardInterval x, const ZULExpDownwardInterval& y) noexcept {
    return x -= y;
  }
  friend ZULExpDownwardInterval operator*(ZULExpDownwardInterval x, const ZULExpDownwardInterval& y) noexcept {
    return x *= y;
  }
  friend ZULExpDownwardInterval operator/(ZULExpDownwardInterval x, const ZULExpDownwardInterval& y) noexcept {
    return x /= y;
  }

 private:
  double lo_;
  double hi_;
};

// Sign of x - y, the difference formed by operator-= (as ZULExpCompare of
// ZULExpInterval), under the stage's rounding toward minus infinity.
inline ZULExpSign_t ZULExpCompare(const ZULExpDownwardInterval& x, const ZULExpDownwardInterval& y) noexcept {
  ZULExpDownwardInterval d(x);
  d -= y;
  d.FenceEnds();
  return d.Sign();
}
