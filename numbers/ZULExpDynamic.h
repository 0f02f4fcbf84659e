// ZULExpDynamic: the dynamic floating-point filter, first stage of every
// lazy cascade.
//
// A value computed in ordinary double arithmetic, carried with a magnitude
// bound B and an error index k.  Invariant, while no underflow or overflow
// has occurred in the computation (the cascade checks the flags):
//
//     | exact value - value |  <=  ErrorBound() = (k + 2) * 2^-52 * B * 0.5.
//
// Why it holds (u = 2^-53, the unit roundoff in round to nearest): a double
// is exact (k = 0).  A difference of two doubles is off by at most u|value|
// (k = 1, B = |value|).  For x +- y the errors add, at most
// max(kx, ky) u (Bx + By), plus the new rounding u B (k = max + 1,
// B = Bx + By >= |value|).  For x * y the first-order error is
// (kx + ky) u Bx By plus the rounding, k = kx + ky + 1, B = Bx By.  The
// second-order terms (products of two errors, and the rounding of B and of
// the threshold itself) are far below the two extra units of the "+ 2".
// The count over-covers the last operation: a rounding never flips a sign,
// so a computed value beyond the threshold decides even with its last
// rounding ignored.
//
// The derivation above is for round to nearest.  In a directed mode (the
// filter runs in the caller's mode) a rounding may cost up to 2u, and Sign()
// doubles its threshold there.
//
// The type is a template argument of the cascade only; every operation is
// inline.  The sign test and the comparison are out of line and internal.
#pragma once

#include <cstdint>

#include "numbers/ZULExpDifference.h"
#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpSign.h"

class ZULEXP_API ZULExpDynamic {
 public:
  // Unset marker: value 666.0, bound 666.0, count 666.
  ZULExpDynamic() noexcept : value_(666.0), bound_(666.0), count_(666) {}
  // A double, exact: bound |x|, count 0.
  ZULExpDynamic(double x) noexcept : value_(x), bound_(x < 0 ? -x : x), count_(0) {}  // NOLINT

  double Value() const noexcept { return value_; }
  double Bound() const noexcept { return bound_; }
  std::uint32_t Count() const noexcept { return count_; }

  // (count + 2) * 2^-52 * bound * 0.5, the bound of |exact - value|.
  double ErrorBound() const noexcept {
    double t = static_cast<double>(static_cast<std::uint64_t>(count_) + 2u) * 0x1p-52;
    t = t * bound_;
    return t * 0.5;
  }

  // POSITIVE if value > ErrorBound(), NEGATIVE if -ErrorBound() > value,
  // ZERO if the bound is exactly 0, SIGNUNKNOWN otherwise (and for NaN).
  // In a directed rounding mode the threshold is 2 ErrorBound().
  ZULEXP_HIDDEN ZULExpSign_t Sign() const noexcept;

  ZULExpDynamic& operator+=(const ZULExpDynamic& y) noexcept {
    value_ = value_ + y.value_;
    bound_ = bound_ + y.bound_;
    count_ = (count_ > y.count_ ? count_ : y.count_) + 1;
    return *this;
  }
  ZULExpDynamic& operator-=(const ZULExpDynamic& y) noexcept {
    value_ = value_ - y.value_;
    bound_ = bound_ + y.bound_;
    count_ = (count_ > y.count_ ? count_ : y.count_) + 1;
    return *this;
  }
  ZULExpDynamic& operator*=(const ZULExpDynamic& y) noexcept {
    value_ = value_ * y.value_;
    bound_ = bound_ * y.bound_;
    count_ = count_ + y.count_ + 1;
    return *this;
  }

  friend ZULExpDynamic operator+(ZULExpDynamic x, const ZULExpDynamic& y) noexcept { return x += y; }
  friend ZULExpDynamic operator-(ZULExpDynamic x, const ZULExpDynamic& y) noexcept { return x -= y; }
  friend ZULExpDynamic operator*(ZULExpDynamic x, const ZULExpDynamic& y) noexcept { return x *= y; }

 private:
  template <class T>
  friend T ZULExpDifference(double a, double b);
  ZULExpDynamic(double value, double bound, std::uint32_t count) noexcept
      : value_(value), bound_(bound), count_(count) {}

  double value_;
  double bound_;
  std::uint32_t count_;
};

// a - b rounded once; bound |a - b| as rounded; count 1.
template <>
inline ZULExpDynamic ZULExpDifference<ZULExpDynamic>(double a, double b) {
  const double d = a - b;
  return ZULExpDynamic(d, d < 0 ? -d : d, 1);
}

// Sign of x - y, formed by the subtraction rule above.
ZULEXP_HIDDEN ZULExpSign_t ZULExpCompare(const ZULExpDynamic& x, const ZULExpDynamic& y) noexcept;
