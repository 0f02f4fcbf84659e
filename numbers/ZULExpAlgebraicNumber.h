// ZULExpAlgebraicNumber<T>: a coordinate of a computed point over a cascade
// number type T: undefined, a plain T, a rational number p/q or a quadratic
// number (a root of a t^2 - 2 b t + c = 0).  The pair kernels hold one per
// coordinate of a candidate point and per number type; its operations are
// internal to the library.
//
// All three members are always present; the two that `kind` does not
// select hold default-constructed values and are never read.  Every
// operation dispatches on `kind`: 0 undefined, 1 plain, 2 rational, and any
// other value quadratic.  A number goes from undefined to a defined kind
// once, when a computed coordinate is stored into it.
#pragma once

#include <cstdint>
#include <utility>

#include "numbers/ZULExpQuadraticNumber.h"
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
