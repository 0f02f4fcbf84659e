// Definitions of the rational-number comparisons.  Included by the
// library's instantiation file and by library code that wants them inlined
// over the filtered types; callers of the library link the exported
// instances instead.
#pragma once

#include "numbers/ZULExpNumberOpsInternal.h"
#include "numbers/ZULExpRationalNumber.h"

// A zero denominator lies outside the contract.  The formulas are kept as
// they read rather than tested for it on every call (the kernels never make
// one): sgn 0 of a denominator makes r1 - r2 compare as 0 and p/0 - x as
// sgn(-p).  Nothing divides, so nothing fails.
template <class T>
ZULExpSign_t ZULExpCompareNumbers(const ZULExpRationalNumber<T>& r1, const ZULExpRationalNumber<T>& r2) {
  using zulexp_detail::Sgn;
  const ZULExpSign_t s1 = Sgn(r1.denominator);
  if (s1 == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  const ZULExpSign_t s2 = Sgn(r2.denominator);
  if (s2 == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  // p1/q1 - p2/q2 = (p1*q2 - p2*q1) / (q1*q2).  The two products are formed
  // p2*q1 first, then p1*q2, and their difference is compared as the type
  // compares.
  const T y = r2.numerator * r1.denominator;
  const T x = r1.numerator * r2.denominator;
  const ZULExpSign_t t = zulexp_detail::CompareSign(x, y);
  if (t == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  return zulexp_detail::SignProduct(zulexp_detail::SignProduct(s1, s2), t);
}

template <class T>
ZULExpSign_t ZULExpCompareNumbers(const ZULExpRationalNumber<T>& r, const T& x) {
  const ZULExpSign_t s = zulexp_detail::Sgn(r.denominator);
  if (s == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  // p/q - x = (p - q*x) / q.
  const T y = r.denominator * x;
  if (s == ZULExpPOSITIVE) return zulexp_detail::CompareSign(r.numerator, y);
  return zulexp_detail::CompareSign(y, r.numerator);
}
