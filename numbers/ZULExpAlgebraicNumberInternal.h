// Operations on ZULExpAlgebraicNumber<T>, internal to the library (the pair
// kernels).  Each one on an undefined number throws a constant string naming
// the operation; nothing in the library catches it.
#pragma once

#include "numbers/ZULExpAlgebraicNumber.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpNumberOpsInternal.h"
#include "numbers/ZULExpQuadraticNumberImplInternal.h"

// x - y, of the same kind as x:
//   plain: x - y;  rational: (p - y q) / q;
//   quadratic: the root of the shifted equation a t^2 - 2 (b - y a) t
//   + ((y y) a - (2 y) b + c) = 0, same flag, no twin.
// Throws "Operator - on ZULExpNUMBERUNDEF".
template <class T>
ZULExpAlgebraicNumber<T> operator-(const ZULExpAlgebraicNumber<T>& x, const T& y) {
  switch (x.kind) {
    case ZULExpNUMBERUNDEF:
      throw "Operator - on ZULExpNUMBERUNDEF";
    case ZULExpNUMBERPLAIN:
      return ZULExpAlgebraicNumber<T>(x.plain - y);
    case ZULExpNUMBERRATIONAL: {
      T p = y * x.rational.denominator;
      p = x.rational.numerator - p;
      return ZULExpAlgebraicNumber<T>(ZULExpRationalNumber<T>(std::move(p), T(x.rational.denominator)));
    }
    default: {
      const ZULExpQuadraticNumber<T>& q = x.quadratic;
      T b = q.b - y * q.a;
      T c = y * y;
      c *= q.a;
      c -= zulexp_detail::TimesPowerOfTwo(y, 1) * q.b;
      c += q.c;
      return ZULExpAlgebraicNumber<T>(
          ZULExpQuadraticNumber<T>(T(q.a), std::move(b), std::move(c), q.is_minus_root));
    }
  }
}

// s x, of the same kind as x: plain x s; rational (p s) / q; quadratic
// MultiplyByScalar(q, s, sign_of_s).  The sign is used by the quadratic kind
// only.  Throws "MultiplyByScalar ZULExpNUMBERUNDEF".
template <class T>
ZULExpAlgebraicNumber<T> MultiplyByScalar(const ZULExpAlgebraicNumber<T>& x, const T& s,
                                          ZULExpSign_t sign_of_s) {
  switch (x.kind) {
    case ZULExpNUMBERUNDEF:
      throw "MultiplyByScalar ZULExpNUMBERUNDEF";
    case ZULExpNUMBERPLAIN:
      return ZULExpAlgebraicNumber<T>(x.plain * s);
    case ZULExpNUMBERRATIONAL:
      return ZULExpAlgebraicNumber<T>(
          ZULExpRationalNumber<T>(x.rational.numerator * s, T(x.rational.denominator)));
    default:
      return ZULExpAlgebraicNumber<T>(MultiplyByScalar(x.quadratic, s, sign_of_s));
  }
}

// sgn(x - y), -2 when a filtered type cannot decide.  Throws
// "Compare ZULExpNUMBERUNDEF" if either is undefined (x examined first).
template <class T>
ZULExpSign_t ZULExpCompareNumbers(const ZULExpAlgebraicNumber<T>& x, const ZULExpAlgebraicNumber<T>& y) {
  using zulexp_detail::Negate;
  if (x.kind == ZULExpNUMBERUNDEF || y.kind == ZULExpNUMBERUNDEF) throw "Compare ZULExpNUMBERUNDEF";
  switch (x.kind) {
    case ZULExpNUMBERPLAIN:
      switch (y.kind) {
        case ZULExpNUMBERPLAIN:
          return zulexp_detail::CompareSign(x.plain, y.plain);
        case ZULExpNUMBERRATIONAL:
          return Negate(ZULExpCompareNumbers(y.rational, x.plain));
        default:
          return Negate(ZULExpCompareNumbers(y.quadratic, x.plain));
      }
    case ZULExpNUMBERRATIONAL:
      switch (y.kind) {
        case ZULExpNUMBERPLAIN:
          return ZULExpCompareNumbers(x.rational, y.plain);
        case ZULExpNUMBERRATIONAL:
          return ZULExpCompareNumbers(x.rational, y.rational);
        default:
          return Negate(ZULExpCompareNumbers(y.quadratic, x.rational));
      }
    default:
      switch (y.kind) {
        case ZULExpNUMBERPLAIN:
          return ZULExpCompareNumbers(x.quadratic, y.plain);
        case ZULExpNUMBERRATIONAL:
          return ZULExpCompareNumbers(x.quadratic, y.rational);
        default:
          return ZULExpCompareNumbers(x.quadratic, y.quadratic);
      }
  }
}

// offset + an approximation of x.  Throws "ToDouble ZULExpNUMBERUNDEF".
//   ZULExpDynamic:  plain value + offset; rational p.value / q.value + offset;
//                   quadratic ToDouble(refined, offset, q).
//   ZULExpInterval: the same on midpoints (lower + upper) * 0.5, quadratic
//                   ToDouble(false, offset, q).
//   exact:          the exact conversions below and the exact quadratic one.
// Defined out of line (the double arithmetic is compiled with the library's
// floating-point options); instantiated for the three types.
template <class T>
double ToDouble(bool refined, double offset, const ZULExpAlgebraicNumber<T>& x);

// Exact plain and rational conversions (switch = the calling thread's
// new-approximation switch):
//   plain x:  switch off: Estimate(x) + offset; on: the largest double not
//             above the exact offset + x (its LowerBound), whatever `refined`.
//   p/q:      unless refined and the switch are both on:
//             Estimate(p) / Estimate(q) + offset; otherwise the largest double
//             not above the exact offset + p/q, by bisection of an interval
//             enclosure (formed under its own ZULExpRounding guard) with exact
//             signs.  A zero denominator gives the IEEE quotient of the
//             estimates (an infinity or NaN) in both forms.
double ToDouble(bool refined, double offset, const ZULExpFloatRingExtensionTS& x);
double ToDouble(bool refined, double offset, const ZULExpRationalNumber<ZULExpFloatRingExtensionTS>& r);
