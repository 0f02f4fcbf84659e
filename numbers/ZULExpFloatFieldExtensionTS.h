// ZULExpFloatFieldExtensionTS: an exact quotient of two exact binary floats
// with a separate sign, value = sign * numerator / denominator.
//
// Exact addition and subtraction (by cross-multiplication; no product or
// quotient of two quotients), exact comparison, and conversion to double.
// The library's predicates do not use it; it is offered as a ready-made
// exact rational number.
//
// After Normalize() (every arithmetic result is normalised; the constructor
// from a double and the copying cases of the operators are not):
//  - neither numerator nor denominator is negative: their signs have moved
//    into the sign field (-1, 0 or +1);
//  - a zero quotient is exactly 0 / 1 with sign 0: numerator
//    ZULExpFloatRingExtensionTS(0.0) (exponent 0), denominator
//    ZULExpFloatRingExtensionTS(1.0);
//  - if the larger of the two stored exponents lay outside [-120, 150], both
//    have been multiplied once by one power of two (at most 2^1000 either
//    way) towards that band, which keeps operator double() away from
//    overflow in its intermediate quotient.
// A zero denominator is not detected (operator double() then divides by
// zero).  Allocation failures propagate as std::bad_alloc.
#pragma once

#include <cstdint>

#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"

namespace zulexp_detail {
struct FloatFieldAccess;
}

class ZULExpFloatFieldExtensionTS;

// Exact sum and difference, normalised (except where a result is a plain
// copy of an operand with sign 0 on the other side).
ZULEXP_API ZULExpFloatFieldExtensionTS operator+(const ZULExpFloatFieldExtensionTS& x,
                                                 const ZULExpFloatFieldExtensionTS& y);
ZULEXP_API ZULExpFloatFieldExtensionTS operator-(const ZULExpFloatFieldExtensionTS& x,
                                                 const ZULExpFloatFieldExtensionTS& y);

class ZULEXP_API ZULExpFloatFieldExtensionTS {
 public:
  // Numerator and denominator undefined (default exact floats), sign 0.
  ZULExpFloatFieldExtensionTS() = default;
  // |x| / 1 with the sign of x (0 for either zero); not normalised.
  ZULExpFloatFieldExtensionTS(double x);  // NOLINT(google-explicit-constructor)

  ZULExpFloatFieldExtensionTS(const ZULExpFloatFieldExtensionTS&) = default;
  ZULExpFloatFieldExtensionTS(ZULExpFloatFieldExtensionTS&&) noexcept = default;
  ZULExpFloatFieldExtensionTS& operator=(const ZULExpFloatFieldExtensionTS&) = default;
  ZULExpFloatFieldExtensionTS& operator=(ZULExpFloatFieldExtensionTS&&) noexcept = default;
  ~ZULExpFloatFieldExtensionTS() = default;
  void swap(ZULExpFloatFieldExtensionTS& other) noexcept;

  // -1, 0 or +1: the sign of *this - y, exactly.
  int compare(const ZULExpFloatFieldExtensionTS& y) const;
  bool operator==(const ZULExpFloatFieldExtensionTS& y) const { return compare(y) == 0; }
  bool operator!=(const ZULExpFloatFieldExtensionTS& y) const { return compare(y) != 0; }
  bool operator<(const ZULExpFloatFieldExtensionTS& y) const { return compare(y) < 0; }
  bool operator>(const ZULExpFloatFieldExtensionTS& y) const { return compare(y) > 0; }

  // The sign field and its tests.
  int Sign() const noexcept { return sign_; }
  bool IsPositive() const noexcept { return sign_ > 0; }
  bool IsNegative() const noexcept { return sign_ < 0; }
  bool IsZero() const noexcept { return sign_ == 0; }
  void FlipSign() noexcept { sign_ = -sign_; }

  // The larger of the numerator's and the denominator's stored exponents.
  int GetMaxExponent() const;

  // ldexp(m1 / m2, e1 + numerator exponent - denominator exponent - e2) times
  // the sign, with (m1, e1), (m2, e2) the double estimates of the two
  // mantissas: about 53 correct bits, not correctly rounded.
  operator double() const;  // NOLINT(google-explicit-constructor)

  // The normalisation described above.
  void Normalize();
  // Multiplies numerator and denominator by 2^k, k limited to [-1000, 1000]
  // (k = 0 does nothing); the value is unchanged.  Each stored exponent
  // changes by k - 20, plus 32 for every further zero limb the product's
  // normalisation removes.
  void ShiftExponents(int k);

 private:
  friend struct zulexp_detail::FloatFieldAccess;
  friend ZULExpFloatFieldExtensionTS operator+(const ZULExpFloatFieldExtensionTS& x,
                                               const ZULExpFloatFieldExtensionTS& y);
  friend ZULExpFloatFieldExtensionTS operator-(const ZULExpFloatFieldExtensionTS& x,
                                               const ZULExpFloatFieldExtensionTS& y);

  // n / d with sign s, then Normalize().
  ZULExpFloatFieldExtensionTS(ZULExpFloatRingExtensionTS&& n, ZULExpFloatRingExtensionTS&& d, int s);
  ZULExpFloatFieldExtensionTS(const ZULExpFloatRingExtensionTS& n, const ZULExpFloatRingExtensionTS& d,
                              int s);

  // x + y (subtract false) or x - y (subtract true) for x, y of nonzero sign.
  ZULEXP_HIDDEN static ZULExpFloatFieldExtensionTS Combine(const ZULExpFloatFieldExtensionTS& x,
                                                           const ZULExpFloatFieldExtensionTS& y,
                                                           bool subtract);

  ZULExpFloatRingExtensionTS numerator_;
  ZULExpFloatRingExtensionTS denominator_;
  std::int32_t sign_ = 0;
};
