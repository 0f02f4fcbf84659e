// ZULExpQuadraticNumber<T>: one root of  a*t^2 - 2*b*t + c = 0  over a
// cascade number type T (ZULExpDynamic, ZULExpInterval or
// ZULExpFloatRingExtensionTS), carried by its coefficients so that no square
// root is ever taken: a point on a circle has such coordinates.
//
// Value: (b - sqrt(b^2 - a*c)) / a for the minus root (is_minus_root true),
//        (b + sqrt(b^2 - a*c)) / a for the plus root.
// Invariants expected by every operation: a > 0 and b^2 - a*c > 0, so the
// minus root is the smaller one, the roots differ and b/a lies strictly
// between them.  Numbers violating them are outside the contract: the
// comparisons still return one of -2, -1, 0, +1 (by the same formulas, with
// no meaning attached) and ToDouble still returns (possibly a non-finite
// double); nothing fails, loops or reads unset data.
//
// twin: the address of the number holding the other root of the same
// equation, or null.  It is set only by code that creates both roots of one
// equation and is never dereferenced: a comparison of q1 with q2 only tests
// q1.twin == &q2 and then decides by the flags alone.  It stays meaningful
// while both numbers stay in place; a copy carries the same link.
#pragma once

#include <utility>

#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpRationalNumber.h"
#include "numbers/ZULExpSign.h"

template <class T>
class ZULEXP_API ZULExpQuadraticNumber {
 public:
  // Coefficients default-constructed (the unset markers of T), no twin,
  // plus root.
  ZULExpQuadraticNumber() = default;
  // The given root of a*t^2 - 2*b*t + c = 0; twin null.
  ZULExpQuadraticNumber(const T& a_in, const T& b_in, const T& c_in, bool minus_root)
      : a(a_in), b(b_in), c(c_in), twin(nullptr), is_minus_root(minus_root) {}
  ZULExpQuadraticNumber(T&& a_in, T&& b_in, T&& c_in, bool minus_root)
      : a(std::move(a_in)),
        b(std::move(b_in)),
        c(std::move(c_in)),
        twin(nullptr),
        is_minus_root(minus_root) {}

  T a;  // leading coefficient, > 0
  T b;  // half the negated middle coefficient
  T c;  // constant coefficient
  const ZULExpQuadraticNumber* twin = nullptr;
  bool is_minus_root = false;
};

// All of the following are instantiated and exported for T = ZULExpDynamic,
// ZULExpInterval and ZULExpFloatRingExtensionTS (ToDouble: see below).
//
// The comparisons return sgn of the difference, -1, 0 or +1, or -2 when a
// filtered type cannot decide (retry with the next type of the cascade; the
// exact type always decides).  Each decision is the sign of a polynomial of
// degree at most four in the coefficients: no division, no square root.
//
// Rounding: over ZULExpInterval, interval arithmetic sets rounding toward
// minus infinity and leaves it set, so call the interval instances inside a
// ZULExpRounding guard, which restores the caller's mode (the lazy cascade
// does).  Over ZULExpDynamic and the exact type they run in the caller's
// rounding mode and change nothing.

// sgn(q1 - q2).  If q1.twin == &q2 the answer comes from the flags alone
// (minus root < plus root of one equation).
template <class T>
ZULEXP_API ZULExpSign_t ZULExpCompareNumbers(const ZULExpQuadraticNumber<T>& q1,
                                             const ZULExpQuadraticNumber<T>& q2);

// sgn(q - r), through the root of the equation scaled by r's denominator.
template <class T>
ZULEXP_API ZULExpSign_t ZULExpCompareNumbers(const ZULExpQuadraticNumber<T>& q,
                                             const ZULExpRationalNumber<T>& r);

// sgn(q - x).
template <class T>
ZULEXP_API ZULExpSign_t ZULExpCompareNumbers(const ZULExpQuadraticNumber<T>& q, const T& x);

// The quadratic number s*q, given the sign of s (the caller usually knows it
// already; s itself is not inspected):
//   +1: (a, s*b, (s*s)*c), same root;  -1: the same, the other flag (the
//   image of the smaller root is the larger one);
//   0:  the number 0, as the minus root of t^2 - 2t = 0, that is
//       (a, b, c) = (1, 1, 0), whose roots are 0 and 2.  This keeps the
//       invariants (b^2 - a*c = 1 > 0), so every comparison of it is exact:
//       it compares equal to 0;
//   -2: throws the constant string
//       "Product of a quadratic number by a scalar of unknown sign!".
// The result has no twin.
template <class T>
ZULEXP_API ZULExpQuadraticNumber<T> MultiplyByScalar(const ZULExpQuadraticNumber<T>& q, const T& s,
                                                     ZULExpSign_t sign_of_s);

// sgn(q), the comparison with the zero of T.
template <class T>
ZULEXP_API ZULExpSign_t SignOf(const ZULExpQuadraticNumber<T>& q);

// offset + an approximation of q, for T = ZULExpDynamic and ZULExpInterval:
// the closed formula (b -+ sqrt(b^2 - a*c)) / a on the values (ZULExpDynamic)
// or on the midpoints of the intervals (ZULExpInterval), with the square
// root of a non-positive discriminant taken as 0, then offset added.
// `refined` is not used.  Runs in the caller's rounding mode and touches no
// rounding state.
template <class T>
ZULEXP_API double ToDouble(bool refined, double offset, const ZULExpQuadraticNumber<T>& q);

// offset + an approximation of q over the exact type (a separate overload).
// x0 below is the closed formula (b -+ sqrt(b^2 - ac)) / a on the
// coefficients' double estimates, all three scaled by one power of two (the
// exponent of c, or of the first nonzero of c, b, a when c is zero) so that
// coefficients far outside the double range remain usable; x0' is the same
// root by the formula without cancellation, c / (b +- sqrt(b^2 - ac)), for
// the root of smaller magnitude.
//
// * New-approximation switch of the calling thread off (the default),
//   whatever `refined` says: offset + a double within
//   0.5e-12 * max(1, |x0'|) of q (then rounded once by the addition), found
//   by bracketing q around x0' with exact comparisons and bisecting the
//   bracket (a handful of exact comparisons).
// * Switch on, `refined` false: x0 + offset, the fast closed formula.
// * Switch on, `refined` true: a double within one unit in the last place of
//   the exact offset + q (Newton steps with exact signs, then bisection);
//   this forms one interval enclosure of b/a + offset under its own
//   ZULExpRounding guard and restores the caller's mode before returning.
// The double arithmetic runs in the caller's rounding mode; every loop is
// bounded, also for numbers outside the contract.
ZULEXP_API double ToDouble(bool refined, double offset,
                           const ZULExpQuadraticNumber<ZULExpFloatRingExtensionTS>& q);
