// White-box access to the representation of the exact number types, for
// tests and internal code that must inspect limbs and exponents.
#pragma once

#include <utility>
#include <vector>

#include "numbers/ZULExpBigIntegerTS.h"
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

}  // namespace zulexp_detail
