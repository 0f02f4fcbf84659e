// ZULExpFloatRingExtensionTS: exact binary float m * 2^e, the exact stage of
// every lazy cascade.
//
// m is a ZULExpBigIntegerTS carrying the number's sign, e a 32-bit exponent
// in bits.  Every double converts exactly, and +, - and * are exact, so a
// polynomial evaluated over this type has its true sign.
//
// Normal form (arithmetic results and the constructors from a big integer):
// the lowest limb of the mantissa is nonzero.  A sum or difference with a
// zero operand is a plain copy of the other operand (negated for 0 - y,
// which is normalised), so x + 0 keeps the form x has.  Normalisation removes whole
// zero limbs from the low end (32 added to e per limb) and never shifts by
// single bits, so a value has many representations (1 is 1 * 2^0 or
// 2^20 * 2^-20); comparison never depends on the representation.  The
// exponent of a zero has no meaning.
//
// A default-constructed number is undefined: mantissa without limbs, sign
// ZULExpSIGNUNKNOWN, exponent 666.
//
// Cost: a fresh result allocates one limb array; the compound operators
// and the forms for temporary operands below work in the left operand's own
// limbs while they have the room (a converted double has room for eight
// limbs: its product with another one, and mostly the difference of two such
// products, need no allocation).  A sum aligns the operands by shifting the
// one with the larger exponent left, so its size grows by the exponent
// difference in bits.  Products below 400 limbs per operand are schoolbook;
// above, one Karatsuba split per level.
//
// Range: exponent arithmetic is plain 32-bit int arithmetic, far from its
// limits for sums and products of a few doubles.  Estimate() returns
// infinities or zeros outside the double range, as ldexp does in the
// caller's rounding mode; the bounds are rounded outward instead (below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "numbers/ZULExpBigIntegerTS.h"
#include "numbers/ZULExpDifference.h"
#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpSign.h"

class ZULExpFloatRingExtensionTS;

ZULEXP_API ZULExpFloatRingExtensionTS operator+(const ZULExpFloatRingExtensionTS& x,
                                                const ZULExpFloatRingExtensionTS& y);
ZULEXP_API ZULExpFloatRingExtensionTS operator-(const ZULExpFloatRingExtensionTS& x,
                                                const ZULExpFloatRingExtensionTS& y);
ZULEXP_API ZULExpFloatRingExtensionTS operator*(const ZULExpFloatRingExtensionTS& x,
                                                const ZULExpFloatRingExtensionTS& y);

class ZULEXP_API ZULExpFloatRingExtensionTS {
 public:
  // Undefined (see above).
  ZULExpFloatRingExtensionTS() noexcept : exponent_(666) {}
  // Exactly x, from the IEEE 754 fields: the mantissa always has two limbs
  // (low 32 bits and the rest of the integer significand; the high one is
  // zero for small subnormals) and is not normalised, so 1.0 is
  // [0, 2^20] * 2^-52.  +0 and -0 are zero with exponent 0.  Only finite x
  // are meaningful: an infinity gives 2^1024 and a NaN some finite number.
  ZULExpFloatRingExtensionTS(double x);  // NOLINT(google-explicit-constructor)
  // m * 2^e, normalised (zero limbs at either end of m dropped); the first
  // takes over m's limbs.
  ZULExpFloatRingExtensionTS(ZULExpBigIntegerTS&& m, int e);
  ZULExpFloatRingExtensionTS(ZULExpBigIntegerTS& m, int e);
  ZULExpFloatRingExtensionTS(const ZULExpBigIntegerTS& m, int e);

  ZULExpFloatRingExtensionTS(const ZULExpFloatRingExtensionTS&) = default;
  ZULExpFloatRingExtensionTS(ZULExpFloatRingExtensionTS&&) noexcept = default;
  ZULExpFloatRingExtensionTS& operator=(const ZULExpFloatRingExtensionTS&) = default;
  ZULExpFloatRingExtensionTS& operator=(ZULExpFloatRingExtensionTS&&) noexcept = default;
  ~ZULExpFloatRingExtensionTS() = default;

  void swap(ZULExpFloatRingExtensionTS& other) noexcept {
    mantissa_.swap(other.mantissa_);
    const int e = exponent_;
    exponent_ = other.exponent_;
    other.exponent_ = e;
  }

  // Exact, with the results of the binary operators.  Each works in this
  // number's own limbs where it can: += and -= when both mantissas have at
  // most two limbs and the exponents differ by at most 63 bits (one 128-bit
  // sum), when the exponents are equal, or when the aligned sum fits 64
  // limbs on the stack; *= for two mantissas of at most two limbs (one
  // 128-bit product) and for products below the Karatsuba threshold (see
  // ZULExpBigIntegerTS::operator*=).  Otherwise, and with a zero operand,
  // the binary operator's result is moved into *this.
  ZULExpFloatRingExtensionTS& operator+=(const ZULExpFloatRingExtensionTS& y);
  ZULExpFloatRingExtensionTS& operator-=(const ZULExpFloatRingExtensionTS& y);
  ZULExpFloatRingExtensionTS& operator*=(const ZULExpFloatRingExtensionTS& y);

  // Sign of *this - y, exactly: -1, 0 or +1.
  ZULExpSign_t compare(const ZULExpFloatRingExtensionTS& y) const;
  bool operator==(const ZULExpFloatRingExtensionTS& y) const { return compare(y) == 0; }
  bool operator!=(const ZULExpFloatRingExtensionTS& y) const { return compare(y) != 0; }
  bool operator<(const ZULExpFloatRingExtensionTS& y) const { return compare(y) < 0; }
  bool operator<=(const ZULExpFloatRingExtensionTS& y) const { return compare(y) < 1; }
  bool operator>(const ZULExpFloatRingExtensionTS& y) const { return compare(y) > 0; }
  bool operator>=(const ZULExpFloatRingExtensionTS& y) const { return compare(y) >= 0; }

  // As for the mantissa; size() is its limb count.
  ZULExpSign_t Sign() const noexcept { return mantissa_.Sign(); }
  bool IsPositive() const noexcept { return mantissa_.IsPositive(); }
  bool IsNegative() const noexcept { return mantissa_.IsNegative(); }
  bool IsZero() const noexcept { return mantissa_.IsZero(); }
  void FlipSign() noexcept { mantissa_.FlipSign(); }
  std::size_t size() const noexcept { return mantissa_.size(); }

  // Multiplies by 2^k exactly (adds k to the exponent); returns *this.
  ZULExpFloatRingExtensionTS& Ldexp(int k) noexcept {
    exponent_ += k;
    return *this;
  }
  // The stored exponent as a double (not the logarithm of the value).
  double GetLog2() const noexcept { return static_cast<double>(exponent_); }

  // ldexp(m', e' + exponent) with (m', e') the mantissa's ConvertToDouble():
  // about 53 correct bits (see ZULExpBigIntegerTS::ConvertToDouble).
  double Estimate() const;
  // The mantissa's ConvertToDouble() pair with the exponent added to e.
  void ConvertToDouble(double& m, int& e) const;

  // A double not above (LowerBound) / not below (UpperBound) the value.
  // With the calling thread's new-approximation switch off (the default):
  // the estimate x = f * 2^k (f from frexp) widened to (f -+ 2^-50) * 2^k, a
  // margin above 2^-50 relative, at least twice the estimate's error in any
  // rounding mode (unless the low-accuracy switch is on).  With it on
  // (ZULExpEnableNewApproximate): the mantissa's bound pair, scaled by the
  // exponent.  Either way the scaled bound is exact where it is a normal
  // double and rounded outward where it is not, in every rounding mode: a
  // value above DBL_MAX has the upper bound +infinity (lower bound DBL_MAX),
  // a value below -DBL_MAX the lower bound -infinity, and below the normal
  // range the bounds are the neighbouring multiples of 2^-1074 (possibly 0).
  double LowerBound() const;
  double UpperBound() const;

  // Prints the mantissa as ZULExpBigIntegerTS::Visu does, then
  // "\tExponent: <exponent>" and a newline.
  void Visu() const;
  // Does nothing (a hook for debugging builds).
  void EstimateForDebug() const {}

 private:
  friend struct zulexp_detail::ExactNumberAccess;
  template <class T>
  friend T ZULExpDifference(double a, double b);
  friend ZULExpFloatRingExtensionTS operator+(const ZULExpFloatRingExtensionTS& x,
                                              const ZULExpFloatRingExtensionTS& y);
  friend ZULExpFloatRingExtensionTS operator-(const ZULExpFloatRingExtensionTS& x,
                                              const ZULExpFloatRingExtensionTS& y);
  friend ZULExpFloatRingExtensionTS operator*(const ZULExpFloatRingExtensionTS& x,
                                              const ZULExpFloatRingExtensionTS& y);

  // The arithmetic behind the operators.  Members, because only the class
  // (not its friends) may build big integers from limb vectors.
  ZULEXP_HIDDEN static ZULExpFloatRingExtensionTS AddOrSubtract(const ZULExpFloatRingExtensionTS& x,
                                                                const ZULExpFloatRingExtensionTS& y,
                                                                bool subtract);
  ZULEXP_HIDDEN static ZULExpFloatRingExtensionTS Multiply(const ZULExpFloatRingExtensionTS& x,
                                                           const ZULExpFloatRingExtensionTS& y);
  // *this +- y in this number's own limbs when it can; false otherwise.
  ZULEXP_HIDDEN bool AddInPlace(const ZULExpFloatRingExtensionTS& y, bool subtract);
  // a - b, the body of ZULExpDifference<ZULExpFloatRingExtensionTS>.
  ZULEXP_HIDDEN static ZULExpFloatRingExtensionTS ExactDifference(double a, double b);
  // Limbs [begin, end) of m with m's sign and exponent 0, normalised; zero if
  // those limbs are all zero.
  ZULEXP_HIDDEN static ZULExpFloatRingExtensionTS MantissaPart(const ZULExpBigIntegerTS& m, std::size_t begin,
                                                               std::size_t end);

  // LowerBound (upper false) or UpperBound.
  ZULEXP_HIDDEN double Bound(bool upper) const;
  // Removes the zero limbs at the low end of the mantissa, 32 per limb added
  // to the exponent.
  ZULEXP_HIDDEN void rightClean();
  // m's magnitude becomes the nonzero v = hi 2^64 + lo without its whole
  // zero limbs at the low end, in m's own storage while it has the room;
  // returns 32 times the number of limbs removed (for the exponent).
  ZULEXP_HIDDEN static int SetNormalised(ZULExpBigIntegerTS& m, std::uint64_t lo, std::uint64_t hi);

  ZULExpBigIntegerTS mantissa_;
  int exponent_;
};

// Forms for temporary operands: the temporary lends its limbs to the result
// (the product of two converted doubles then needs no allocation of its
// own).  Same values and representations as the forms above: sums and
// products commute exactly, and the compound operators give the binary
// operators' results.
inline ZULExpFloatRingExtensionTS operator+(ZULExpFloatRingExtensionTS&& x, const ZULExpFloatRingExtensionTS& y) {
  x += y;
  return std::move(x);
}
inline ZULExpFloatRingExtensionTS operator+(const ZULExpFloatRingExtensionTS& x, ZULExpFloatRingExtensionTS&& y) {
  y += x;
  return std::move(y);
}
inline ZULExpFloatRingExtensionTS operator+(ZULExpFloatRingExtensionTS&& x, ZULExpFloatRingExtensionTS&& y) {
  x += y;
  return std::move(x);
}
inline ZULExpFloatRingExtensionTS operator-(ZULExpFloatRingExtensionTS&& x, const ZULExpFloatRingExtensionTS& y) {
  x -= y;
  return std::move(x);
}
inline ZULExpFloatRingExtensionTS operator*(ZULExpFloatRingExtensionTS&& x, const ZULExpFloatRingExtensionTS& y) {
  x *= y;
  return std::move(x);
}
inline ZULExpFloatRingExtensionTS operator*(const ZULExpFloatRingExtensionTS& x, ZULExpFloatRingExtensionTS&& y) {
  y *= x;
  return std::move(y);
}
inline ZULExpFloatRingExtensionTS operator*(ZULExpFloatRingExtensionTS&& x, ZULExpFloatRingExtensionTS&& y) {
  x *= y;
  return std::move(x);
}

// a - b exactly, formed directly from the two doubles' fields when their
// exponents are close (one allocation), else as the difference of the two
// exact conversions; either way the same representation.
template <>
ZULEXP_API ZULExpFloatRingExtensionTS ZULExpDifference<ZULExpFloatRingExtensionTS>(double a, double b);
