// ZULExpAlgebraicNumber<T>: a coordinate of a computed point over a cascade
// number type T: undefined, a plain T, a rational number p/q or a quadratic
// number (a root of a t^2 - 2 b t + c = 0).  The pair kernels hold one per
// coordinate of a candidate point and per number type; the type and its
// operations are internal to the library.
//
// All three members are always present; the two that `kind` does not
// select hold default-constructed values and are never read.  Every
// operation dispatches on `kind`: 0 undefined, 1 plain, 2 rational, and any
// other value quadratic.  A number goes from undefined to a defined kind
// once, when a computed coordinate is stored into it.
//
// Each operation on an undefined number throws a constant string naming the
// operation; nothing in the library catches it.
#pragma once

#include <cstdint>
#include <utility>

#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpNumberOpsInternal.h"
#include "numbers/ZULExpQuadraticNumber.h"
#include "numbers/ZULExpQuadraticNumberImplInternal.h"
#include "numbers/ZULExpRationalNumber.h"

enum ZULExpNumberKind : std::int32_t {
  ZULExpNUMBERUNDEF = 0,
  ZULExpNUMBERPLAIN = 1,
  ZULExpNUMBERRATIONAL = 2,
  ZULExpNUMBERQUADRATIC = 3,
};

template <class T>
class ZULExpAlgebraicNumber {
 public:
  ZULExpAlgebraicNumber() = default;  // undefined
  explicit ZULExpAlgebraicNumber(const T& x) : kind(ZULExpNUMBERPLAIN), plain(x) {}
  explicit ZULExpAlgebraicNumber(T&& x) : kind(ZULExpNUMBERPLAIN), plain(std::move(x)) {}
  explicit ZULExpAlgebraicNumber(const ZULExpRationalNumber<T>& r)
      : kind(ZULExpNUMBERRATIONAL), rational(r) {}
  explicit ZULExpAlgebraicNumber(ZULExpRationalNumber<T>&& r)
      : kind(ZULExpNUMBERRATIONAL), rational(std::move(r)) {}
  explicit ZULExpAlgebraicNumber(const ZULExpQuadraticNumber<T>& q)
      : kind(ZULExpNUMBERQUADRATIC), quadratic(q) {}
  explicit ZULExpAlgebraicNumber(ZULExpQuadraticNumber<T>&& q)
      : kind(ZULExpNUMBERQUADRATIC), quadratic(std::move(q)) {}

  ZULExpNumberKind kind = ZULExpNUMBERUNDEF;
  T plain;
  ZULExpRationalNumber<T> rational;
  ZULExpQuadraticNumber<T> quadratic;
};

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
