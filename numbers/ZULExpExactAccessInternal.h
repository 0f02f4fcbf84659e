// White-box access to the representation of the exact number types (big
// integer, binary float, quotient of binary floats), for tests and internal
// code that must inspect limbs, exponents, numerators and denominators.
#pragma once

#include <utility>
#include <vector>

#include "numbers/ZULExpBigIntegerTS.h"
#include "numbers/ZULExpFloatFieldExtensionTS.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"

namespace zulexp_detail {

struct ExactNumberAccess {
  static const std::vector<unsigned int>& Limbs(const ZULExpBigIntegerTS& x) noexcept { return x.limbs_; }
  // A big integer with exactly these limbs (not trimmed) and sign.
  static ZULExpBigIntegerTS Make(std::vector<unsigned int> limbs, ZULExpSign_t s) {
    return ZULExpBigIntegerTS(std::move(limbs), s);
  }
  // -1, 0, +1 as |x| <, =, > |y|.
  static int CompareMagnitudes(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) noexcept {
    return ZULExpBigIntegerTS::CompareMagnitudes(x, y);
  }

  static const ZULExpBigIntegerTS& Mantissa(const ZULExpFloatRingExtensionTS& x) noexcept {
    return x.mantissa_;
  }
  static int Exponent(const ZULExpFloatRingExtensionTS& x) noexcept { return x.exponent_; }
  // m * 2^e as given, without normalisation.
  static ZULExpFloatRingExtensionTS MakeRaw(ZULExpBigIntegerTS m, int e) {
    ZULExpFloatRingExtensionTS r;
    r.mantissa_ = std::move(m);
    r.exponent_ = e;
    return r;
  }
};

// ZULExpFloatFieldExtensionTS: numerator, denominator and sign.
struct FloatFieldAccess {
  static const ZULExpFloatRingExtensionTS& Numerator(const ZULExpFloatFieldExtensionTS& x) {
    return x.numerator_;
  }
  static const ZULExpFloatRingExtensionTS& Denominator(const ZULExpFloatFieldExtensionTS& x) {
    return x.denominator_;
  }
  // n / d with sign s, normalised (the private constructor).
  static ZULExpFloatFieldExtensionTS Make(ZULExpFloatRingExtensionTS n, ZULExpFloatRingExtensionTS d, int s) {
    return ZULExpFloatFieldExtensionTS(std::move(n), std::move(d), s);
  }
  // n / d with sign s as given, not normalised.
  static ZULExpFloatFieldExtensionTS MakeRaw(ZULExpFloatRingExtensionTS n, ZULExpFloatRingExtensionTS d,
                                             int s) {
    ZULExpFloatFieldExtensionTS r;
    r.numerator_ = std::move(n);
    r.denominator_ = std::move(d);
    r.sign_ = s;
    return r;
  }
};

}  // namespace zulexp_detail
