// Uniform small operations over the three cascade number types
// (ZULExpDynamic, ZULExpInterval, ZULExpFloatRingExtensionTS), so that the
// algebraic-number templates are written once.
//
// The exact type is recognised by its members (compare, Ldexp), which keeps
// this header independent of the exact type's own header.
#pragma once

#include "numbers/ZULExpSign.h"
#include "numbers/ZULExpSignInternal.h"

namespace zulexp_detail {

template <class T>
concept ExactNumber = requires(const T& x, T& y) {
  x.compare(x);
  y.Ldexp(1);
};

// sgn(x): the type's own sign test.  -2 only from the filtered types.
template <class T>
inline ZULExpSign_t Sgn(const T& x) {
  return x.Sign();
}

// sgn(x - y): the difference formed as the type's comparison forms it
// (ZULExpCompare for the filtered types, the exact compare otherwise).
template <class T>
inline ZULExpSign_t CompareSign(const T& x, const T& y) {
  if constexpr (ExactNumber<T>) {
    return x.compare(y);
  } else {
    return ZULExpCompare(x, y);
  }
}

// The double a filtered number stands for: the value of a filter number
// (ZULExpDynamic, recognised by Value()), the midpoint of an interval in the
// current rounding mode.  The exact type has no single such double; its
// conversions are the ToDouble overloads.
template <class T>
inline double Approximation(const T& x) {
  static_assert(!ExactNumber<T>, "only the filtered types have an approximation");
  if constexpr (requires { x.Value(); }) {
    return x.Value();
  } else {
    return (x.LowerBound() + x.UpperBound()) * 0.5;
  }
}

// x scaled by 2^k for k = 1, 2.  The filtered types multiply by the constant
// built from the double (ZULExpDynamic(2.0) adds one to the error count like
// any product, so the filter's bound is the one of the written expression);
// the exact type shifts its exponent, which gives the same exact value
// without forming and multiplying a big integer.
template <class T>
inline T TimesPowerOfTwo(const T& x, int k) {
  if constexpr (ExactNumber<T>) {
    T r(x);
    r.Ldexp(k);
    return r;
  } else {
    return T(k == 1 ? 2.0 : 4.0) * x;
  }
}

template <class T>
inline void ScaleByPowerOfTwo(T& x, int k) {
  if constexpr (ExactNumber<T>) {
    x.Ldexp(k);
  } else {
    x = T(k == 1 ? 2.0 : 4.0) * x;
  }
}

}  // namespace zulexp_detail
