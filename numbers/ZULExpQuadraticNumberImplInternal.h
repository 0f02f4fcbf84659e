// Definitions of the rational- and quadratic-number comparisons,
// MultiplyByScalar and SignOf, and the macro that instantiates all of them
// for one number type.  Included by the library's instantiation files (one
// macro use per cascade type) and by library code that wants them inlined
// over the filtered types; callers of the library link the exported
// instances instead.
//
// Quadratic numbers, notation: q_i = (b_i + e_i sqrt(Delta_i)) / a_i with
// e_i = -1 for a minus root and +1 for a plus root, Delta_i = b_i^2 - a_i c_i
// > 0, a_i > 0, and
//   D = a1 b2 - a2 b1            F = (a1 c2 + a2 c1) - 2 b1 b2
//   G = a1 c2 - a2 c1            K = 2 b1 D - a1 G
//   L = b1 c2 - b2 c1            M = 4 D L - G^2.
// Multiplying q1 - q2 by a1 a2 > 0 gives  e1 a2 sqrt(Delta1) - e2 a1
// sqrt(Delta2) - D, and the identities used below are
//   a1^2 Delta2 + a2^2 Delta1 = D^2 - a1 a2 F,
//   a1^2 Delta2 - a2^2 Delta1 = D^2 + a2 K,
//   F^2 - 4 Delta1 Delta2     = -M   (M is minus the resultant of the two
//                                     equations, up to the factor 1/16).
// Each case squares away one root at a time; the cheap signs D and F decide
// most pairs, K, L and M only pairs of close roots.
#pragma once

#include "numbers/ZULExpNumberOpsInternal.h"
#include "numbers/ZULExpQuadraticNumber.h"
#include "numbers/ZULExpRationalNumber.h"

// ---------------------------------------------------------------- rational numbers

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
  // p/q - x = (p - q*x) / q.  The operands are chosen by address (no
  // branch on the denominator's sign, which is as often + as -).
  const T y = r.denominator * x;
  const bool positive = s == ZULExpPOSITIVE;
  const T& first = positive ? r.numerator : y;
  const T& second = positive ? y : r.numerator;
  return zulexp_detail::CompareSign(first, second);
}

// ---------------------------------------------------------------- quadratic numbers

namespace zulexp_detail {

// M = (4 D) L - G G.
template <class T>
inline ZULExpSign_t SignOfM(const T& d, const T& l, const T& g) {
  T m = TimesPowerOfTwo(d, 2);
  m *= l;
  m -= g * g;
  return Sgn(m);
}

// q1 a plus root, q2 a minus root: a1 a2 (q1 - q2) = a2 sqrt(Delta1)
// + a1 sqrt(Delta2) - D.  D <= 0 decides +1.  Otherwise the sum of roots S
// is compared with D > 0: S^2 - D^2 = a1 a2 (2 sqrt(Delta1 Delta2) - F), so
// F <= 0 decides +1 and else the sign is that of 4 Delta1 Delta2 - F^2 = M.
// L < 0 is a shortcut for -1 (then M = 4 D L - G^2 < 0 as D > 0).
template <class T>
ZULExpSign_t ComparePlusWithMinus(const ZULExpQuadraticNumber<T>& q1, const ZULExpQuadraticNumber<T>& q2) {
  T d = q1.a * q2.b;
  d -= q2.a * q1.b;
  const ZULExpSign_t sd = Sgn(d);
  if (sd == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  if (sd <= 0) return ZULExpPOSITIVE;
  T a1c2 = q1.a * q2.c;
  const T a2c1 = q2.a * q1.c;
  T f = a1c2 + a2c1;
  f -= TimesPowerOfTwo(q1.b, 1) * q2.b;
  const ZULExpSign_t sf = Sgn(f);
  if (sf == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  if (sf <= 0) return ZULExpPOSITIVE;
  T l = q1.b * q2.c;
  l -= q2.b * q1.c;
  const ZULExpSign_t sl = Sgn(l);
  if (sl == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  if (sl == ZULExpNEGATIVE) return ZULExpNEGATIVE;
  a1c2 -= a2c1;  // G
  return SignOfM(d, l, a1c2);
}

// Two roots with the same flag e (minus_roots: e = -1).  With D = 0 the two
// equations have the same centre b/a, a1^2 Delta2 - a2^2 Delta1 = -a1 a2 G,
// and the sign is e sgn(G).
// With D != 0 (the written table, per flag):
//   both minus: D < 0: F >= 0 -> +1, K >= 0 -> +1, L > 0 -> -1, else sgn M
//               D > 0: F >= 0 -> -1, K <= 0 -> -1, L < 0 -> +1, else -sgn M
//   both plus:  D > 0: F >= 0 -> -1, K >= 0 -> -1, L < 0 -> +1, else -sgn M
//               D < 0: F >= 0 -> +1, K <= 0 -> +1, L > 0 -> -1, else sgn M
// which reads: F >= 0 gives -sgn D; K = 0, or sgn K = e sgn D, gives
// -sgn D; sgn L = -sgn D gives sgn D; otherwise -sgn D sgn M.
// (F >= 0 means a1^2 Delta2 + a2^2 Delta1 <= D^2, so the root difference
// is dominated by D; sgn K = sgn(a1^2 Delta2 - a2^2 Delta1 - D^2) tells
// whether the square roots alone outweigh D.)
template <class T>
ZULExpSign_t CompareSameRoots(const ZULExpQuadraticNumber<T>& q1, const ZULExpQuadraticNumber<T>& q2,
                              bool minus_roots) {
  T d = q1.a * q2.b;
  d -= q2.a * q1.b;
  const ZULExpSign_t sd = Sgn(d);
  if (sd == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  T g = q1.a * q2.c;
  const T a2c1 = q2.a * q1.c;
  if (sd == ZULExpZERO) {
    g -= a2c1;
    const ZULExpSign_t sg = Sgn(g);
    return minus_roots ? Negate(sg) : sg;
  }
  T two_b1 = TimesPowerOfTwo(q1.b, 1);
  T f = g + a2c1;
  f -= two_b1 * q2.b;
  const ZULExpSign_t sf = Sgn(f);
  if (sf == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  const ZULExpSign_t minus_sd = Negate(sd);
  if (sf >= 0) return minus_sd;
  g -= a2c1;  // G
  two_b1 *= d;
  two_b1 -= q1.a * g;  // K
  const ZULExpSign_t sk = Sgn(two_b1);
  if (sk == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  if (sk == ZULExpZERO || sk == (minus_roots ? minus_sd : sd)) return minus_sd;
  T l = q1.b * q2.c;
  l -= q2.b * q1.c;
  const ZULExpSign_t sl = Sgn(l);
  if (sl == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  if (sl == minus_sd) return sd;
  const ZULExpSign_t sm = SignOfM(d, l, g);
  if (sm == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  return SignProduct(minus_sd, sm);
}

}  // namespace zulexp_detail

template <class T>
ZULExpSign_t ZULExpCompareNumbers(const ZULExpQuadraticNumber<T>& q1, const ZULExpQuadraticNumber<T>& q2) {
  using namespace zulexp_detail;
  // The two roots of one equation: the minus root is the smaller.
  if (q1.twin == &q2) {
    if (q1.is_minus_root == q2.is_minus_root) return ZULExpZERO;
    return q1.is_minus_root ? ZULExpNEGATIVE : ZULExpPOSITIVE;
  }
  if (q1.is_minus_root == q2.is_minus_root) return CompareSameRoots(q1, q2, q1.is_minus_root);
  if (q1.is_minus_root) return Negate(ComparePlusWithMinus(q2, q1));
  return ComparePlusWithMinus(q1, q2);
}

// With d = a x - b (x against the centre b/a) and P(x) = (a x - 2 b) x + c
// = a (x - q_minus)(x - q_plus):
//   x > b/a: the minus root is below x; the plus root compares as -sgn P;
//   x < b/a: the plus root is above x; the minus root compares as sgn P;
//   x = b/a: the roots lie on either side;
//   d undecided: P < 0 still places x strictly between the roots.
template <class T>
ZULExpSign_t ZULExpCompareNumbers(const ZULExpQuadraticNumber<T>& q, const T& x) {
  using namespace zulexp_detail;
  const ZULExpSign_t between = q.is_minus_root ? ZULExpNEGATIVE : ZULExpPOSITIVE;
  T ax = q.a * x;
  const ZULExpSign_t sd = CompareSign(ax, q.b);
  if (sd == ZULExpZERO) return between;
  if (sd == ZULExpPOSITIVE && q.is_minus_root) return ZULExpNEGATIVE;
  if (sd == ZULExpNEGATIVE && !q.is_minus_root) return ZULExpPOSITIVE;
  ax -= TimesPowerOfTwo(q.b, 1);
  ax *= x;
  ax += q.c;  // P(x)
  const ZULExpSign_t sp = Sgn(ax);
  if (sd == ZULExpPOSITIVE) return Negate(sp);
  if (sd == ZULExpNEGATIVE) return sp;
  return sp == ZULExpNEGATIVE ? between : ZULExpSIGNUNKNOWN;
}

// Scaling by r's denominator s: s q is the root of a t^2 - 2 (s b) t + s^2 c
// (the flag flips for s < 0), compared with the numerator.  A zero
// denominator takes the s < 0 branch with the zero scalar, as the formula
// reads; the value p/0 is outside the contract.
template <class T>
ZULExpSign_t ZULExpCompareNumbers(const ZULExpQuadraticNumber<T>& q, const ZULExpRationalNumber<T>& r) {
  const ZULExpSign_t s = zulexp_detail::Sgn(r.denominator);
  if (s == ZULExpSIGNUNKNOWN) return ZULExpSIGNUNKNOWN;
  if (s == ZULExpPOSITIVE) {
    return ZULExpCompareNumbers(MultiplyByScalar(q, r.denominator, ZULExpPOSITIVE), r.numerator);
  }
  return zulexp_detail::Negate(
      ZULExpCompareNumbers(MultiplyByScalar(q, r.denominator, ZULExpNEGATIVE), r.numerator));
}

template <class T>
ZULExpQuadraticNumber<T> MultiplyByScalar(const ZULExpQuadraticNumber<T>& q, const T& s,
                                          ZULExpSign_t sign_of_s) {
  if (sign_of_s == ZULExpSIGNUNKNOWN) throw "Product of a quadratic number by a scalar of unknown sign!";
  if (sign_of_s == ZULExpPOSITIVE || sign_of_s == ZULExpNEGATIVE) {
    T sb = s * q.b;
    T ssc = s * s;
    ssc *= q.c;
    return ZULExpQuadraticNumber<T>(T(q.a), std::move(sb), std::move(ssc),
                                    sign_of_s == ZULExpPOSITIVE ? q.is_minus_root : !q.is_minus_root);
  }
  // s = 0: zero as the minus root of t^2 - 2t = 0 (roots 0 and 2).  The
  // closer-looking (1, 0, 0) would be a double root, outside the invariant
  // b^2 - ac > 0, and would compare as a point just left of 0.
  return ZULExpQuadraticNumber<T>(T(1.0), T(1.0), T(0.0), true);
}

template <class T>
ZULExpSign_t SignOf(const ZULExpQuadraticNumber<T>& q) {
  return ZULExpCompareNumbers(q, T(0.0));
}

// ---------------------------------------------------------------- instances

// The explicit instantiations of the exported rational and quadratic number
// operations over T.
#define ZULEXP_INSTANTIATE_ALGEBRAIC_COMPARISONS(T)                                                \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpRationalNumber<T>&,                    \
                                                const ZULExpRationalNumber<T>&);                   \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpRationalNumber<T>&, const T&);         \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpQuadraticNumber<T>&,                   \
                                                const ZULExpQuadraticNumber<T>&);                  \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpQuadraticNumber<T>&,                   \
                                                const ZULExpRationalNumber<T>&);                   \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpQuadraticNumber<T>&, const T&);        \
  template ZULExpQuadraticNumber<T> MultiplyByScalar<T>(const ZULExpQuadraticNumber<T>&, const T&, \
                                                        ZULExpSign_t);                             \
  template ZULExpSign_t SignOf<T>(const ZULExpQuadraticNumber<T>&);
