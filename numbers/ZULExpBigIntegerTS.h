// ZULExpBigIntegerTS: arbitrary-precision signed integer, the mantissa of the
// exact binary float ZULExpFloatRingExtensionTS.
//
// Representation: a magnitude in 32-bit limbs, least significant first
// (magnitude = sum limbs[i] * 2^(32 i)), and a sign.
//
// Invariants of every arithmetic result: the most significant limb is
// nonzero, and zero is sign 0 with no limbs.  Two ways of making a number may
// leave a zero most significant limb: the two-limb constructor (it keeps a zero
// high limb in place) and LeftShift (its top limb holds the final carry).
// Every operation accepts such untrimmed operands (missing limbs count as 0,
// results are trimmed, also a sum with a zero operand and a negation); the
// conversions to double need a nonzero top limb for their full accuracy, and
// their bounds stay valid without one.
//
// A default-constructed number is undefined: no limbs and sign
// ZULExpSIGNUNKNOWN.  In addition and subtraction it acts as a nonzero number
// of magnitude 0 with that sign; nothing reports arithmetic on it.
//
// Ownership: the number owns its limbs.  Copies copy them; a move steals them
// and leaves the source without limbs (its sign field as it was).
// Allocation failures propagate as std::bad_alloc / std::length_error.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpSign.h"

class ZULExpBigIntegerTS;
class ZULExpFloatRingExtensionTS;
namespace zulexp_detail {
struct ExactNumberAccess;
}

// Exact sum, difference and product; the sign rules are those of signed
// integers (an undefined operand makes a product undefined unless the other
// operand is zero).
ZULEXP_API ZULExpBigIntegerTS operator+(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y);
ZULEXP_API ZULExpBigIntegerTS operator-(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y);
ZULEXP_API ZULExpBigIntegerTS operator*(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y);
// Zero stays zero, the undefined sign stays undefined, -1 and +1 exchange.
ZULEXP_API ZULExpBigIntegerTS operator-(const ZULExpBigIntegerTS& x);

class ZULEXP_API ZULExpBigIntegerTS {
 public:
  // Undefined: no limbs, sign ZULExpSIGNUNKNOWN (not zero).
  ZULExpBigIntegerTS() noexcept : sign_(ZULExpSIGNUNKNOWN) {}
  // v; the most negative int gives the single limb 2^31 with sign -1.
  ZULExpBigIntegerTS(int v);  // NOLINT(google-explicit-constructor)
  // v with sign s; zero if s or v is 0.
  ZULExpBigIntegerTS(unsigned int v, ZULExpSign_t s);
  // high * 2^32 + low with sign s; zero if s is 0 or both limbs are 0.  A zero
  // high limb is kept, so the number has two limbs whenever it is nonzero.
  ZULExpBigIntegerTS(unsigned int low, unsigned int high, ZULExpSign_t s);

  ZULExpBigIntegerTS(const ZULExpBigIntegerTS&) = default;
  ZULExpBigIntegerTS(ZULExpBigIntegerTS&&) noexcept = default;
  ZULExpBigIntegerTS& operator=(const ZULExpBigIntegerTS&) = default;
  ZULExpBigIntegerTS& operator=(ZULExpBigIntegerTS&&) noexcept = default;
  ~ZULExpBigIntegerTS() = default;

  void swap(ZULExpBigIntegerTS& other) noexcept {
    limbs_.swap(other.limbs_);
    std::swap(sign_, other.sign_);
  }

  // The results of the binary operators.  += and -= form the result in a
  // fresh vector, as the binary operators do, and move it into *this.  *=
  // forms a product of at most 64 limbs on the stack and copies it into this
  // number's own limbs (no allocation while they have the capacity); a
  // larger product is formed as by operator* and moved in.
  ZULExpBigIntegerTS& operator+=(const ZULExpBigIntegerTS& y);
  ZULExpBigIntegerTS& operator-=(const ZULExpBigIntegerTS& y);
  ZULExpBigIntegerTS& operator*=(const ZULExpBigIntegerTS& y);

  ZULExpSign_t Sign() const noexcept { return sign_; }
  bool IsPositive() const noexcept { return sign_ > 0; }
  // Also true for an undefined number (ZULExpSIGNUNKNOWN is negative).
  bool IsNegative() const noexcept { return sign_ < 0; }
  bool IsZero() const noexcept { return sign_ == 0; }
  // -1 and +1 exchange; 0 and ZULExpSIGNUNKNOWN are left alone.
  void FlipSign() noexcept {
    if (sign_ == ZULExpPOSITIVE) {
      sign_ = ZULExpNEGATIVE;
    } else if (sign_ == ZULExpNEGATIVE) {
      sign_ = ZULExpPOSITIVE;
    }
  }
  // Number of limbs (including an untrimmed zero top limb).
  std::size_t size() const noexcept { return limbs_.size(); }

  // Number of zero limbs below the lowest nonzero limb (whole limbs, not
  // bits); -1 if no limb is nonzero (in particular with no limbs at all).
  int NumberOfRightZeros() const noexcept;
  // For n > 0: drops the n lowest limbs and adds 32 n to `exponent`, so that
  // magnitude * 2^exponent is unchanged when those limbs are zero (pass
  // NumberOfRightZeros()).  n must not exceed size().  n <= 0: nothing.
  void SelfRightBlockShift(int n, int& exponent);

  // A copy multiplied by 2^k, k >= 0 bits, sign copied.  The copy has
  // floor(k/32) zero limbs below the shifted limbs and, when k is not a
  // multiple of 32, one more limb on top for the bits carried out, which may
  // be zero (the result is then untrimmed).  k = 0 is a plain copy.  Used by
  // the exact binary float to align exponents.
  ZULExpBigIntegerTS LeftShift(int k) const;

  // Estimate (m, e) of the signed value: value ~ m * 2^e with |m| <= 1 up to
  // rounding, e = 32 * size().  m is formed from the two most significant
  // limbs plus, unless the process-wide low-accuracy switch
  // (ZULMathExpLowAccuracyConvert, read on the first call of the process) is
  // on, the third limb from the top; about 53 correct bits, computed in the
  // caller's rounding mode.
  std::pair<double, int> ConvertToDouble() const;
  void ConvertToDouble(double& m, int& e) const;

  // (m, e) with m an integer of at most 53 significant bits (so exact in a
  // double, |m| <= 2^53) and m * 2^e <= value (LowerBound), >= value
  // (UpperBound).  The bound next to zero (floor of the magnitude) is the
  // largest such pair; the bound away from zero is exact only with at most
  // two limbs, or with three limbs whose top two hold fewer than 53 bits and
  // whose discarded bits are zero; otherwise it is one unit above the
  // truncated mantissa.  Zero gives (0, 0).
  std::pair<double, int> LowerBound() const;
  std::pair<double, int> UpperBound() const;

  // Prints " Val = ", each limb from the least significant as "%x ", then
  // "[<limb count>] sign <sign>" and a newline, to standard output.
  void Visu() const;

 private:
  friend class ZULExpFloatRingExtensionTS;
  friend struct zulexp_detail::ExactNumberAccess;
  friend ZULExpBigIntegerTS operator+(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y);
  friend ZULExpBigIntegerTS operator-(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y);
  friend ZULExpBigIntegerTS operator*(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y);
  friend ZULExpBigIntegerTS operator-(const ZULExpBigIntegerTS& x);

  // The given limbs, unchanged (not trimmed), with sign s.
  ZULExpBigIntegerTS(std::vector<unsigned int>&& limbs, ZULExpSign_t s) noexcept
      : limbs_(std::move(limbs)), sign_(s) {}

  // x + y (subtract false) or x - y (true): the body of both operators.
  ZULEXP_HIDDEN static ZULExpBigIntegerTS SignedSum(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y,
                                                    bool subtract);
  // *this + y with y's sign taken as y_sign, into this number's own limbs
  // (no allocation while they have the capacity).
  ZULEXP_HIDDEN void AddInPlace(const ZULExpBigIntegerTS& y, ZULExpSign_t y_sign);
  ZULEXP_HIDDEN void AddLimbsInPlace(const unsigned int* y, std::size_t ny, ZULExpSign_t y_sign);
  // (*this * 2^shift_this) + (y * 2^shift_y), one shift 0, with y's sign
  // taken as y_sign, formed on the stack and moved into this number's own
  // limbs (allocating only when they lack the room); returns false (nothing
  // changed) for results beyond 64 limbs.
  ZULEXP_HIDDEN bool AddAlignedInPlace(int shift_this, const ZULExpBigIntegerTS& y, int shift_y,
                                       ZULExpSign_t y_sign);

  // The limbs become v[0, n), in this number's own storage while it has the
  // capacity (no allocation); the sign is left alone.
  ZULEXP_HIDDEN void SetLimbs(const unsigned int* v, std::size_t n);

  // -1, 0, +1 as |x| <, =, > |y|; limbs beyond a number's length count as 0.
  ZULEXP_HIDDEN static int CompareMagnitudes(const ZULExpBigIntegerTS& x,
                                             const ZULExpBigIntegerTS& y) noexcept;

  std::vector<unsigned int> limbs_;
  ZULExpSign_t sign_;
};
