// White-box access to the representation of ZULExpFloatFieldExtensionTS,
// for tests.
#pragma once

#include <utility>

#include "numbers/ZULExpFloatFieldExtensionTS.h"

namespace zulexp_detail {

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
