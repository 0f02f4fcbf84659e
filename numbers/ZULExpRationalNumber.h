// ZULExpRationalNumber<T>: the quotient p/q of two numbers of a cascade
// number type T (ZULExpDynamic, ZULExpInterval or
// ZULExpFloatRingExtensionTS), carried symbolically so that no division is
// ever performed: the crossing point of two lines has such coordinates.
//
// Invariant expected by the operations: the denominator is not zero.  A zero
// denominator is outside the contract; what the operations then do is stated
// next to each of them (no operation fails, loops or reads unset data).
#pragma once

#include <utility>

#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpSign.h"

template <class T>
class ZULEXP_API ZULExpRationalNumber {
 public:
  // Both fields default-constructed (the unset markers of T).
  ZULExpRationalNumber() = default;
  ZULExpRationalNumber(const T& p, const T& q) : numerator(p), denominator(q) {}
  ZULExpRationalNumber(T&& p, T&& q) : numerator(std::move(p)), denominator(std::move(q)) {}

  T numerator;    // p
  T denominator;  // q, never zero
};

// The comparisons answer sgn of the difference: -1, 0 or +1, or -2 when a
// filtered type cannot decide (then retry with the next type of the
// cascade).  No division is performed: both are signs of products.
//
// Instantiated and exported for T = ZULExpDynamic, ZULExpInterval and
// ZULExpFloatRingExtensionTS.  Over ZULExpInterval, interval arithmetic sets
// rounding toward minus infinity and leaves it set: call these inside a
// ZULExpRounding guard, which restores the caller's mode.  Over
// ZULExpDynamic they run in the caller's rounding mode.

// sgn(r1 - r2) = sgn(q1) * sgn(q2) * sgn(p1*q2 - p2*q1).
// A zero denominator (sgn 0) makes the result 0.
template <class T>
ZULEXP_API ZULExpSign_t ZULExpCompareNumbers(const ZULExpRationalNumber<T>& r1,
                                             const ZULExpRationalNumber<T>& r2);

// sgn(r - x): sgn(p - q*x) for q > 0, sgn(q*x - p) otherwise.  A zero
// denominator therefore gives sgn(-p).
template <class T>
ZULEXP_API ZULExpSign_t ZULExpCompareNumbers(const ZULExpRationalNumber<T>& r, const T& x);
