// Error-free transformations of double arithmetic: the exact error of one
// sum, difference or product, as a double.  Shared by the adaptive
// predicates and by ZULExpFPExpansion.  Private to the library.
//
// Contract.  In every pair (x, y) below, x is the rounded result and y the
// exact error: the real result equals x + y exactly and |y| <= ulp(x) / 2.
// This holds when every operation is rounded once, to nearest, in double
// precision (SSE2, -ffp-contract=off, no fast-math), and nothing overflows;
// a sum cannot underflow (gradual underflow makes subnormal sums exact), a
// product can, and its error is then not representable.  A caller's
// translation unit compiled with contraction on could fuse `a * b - c` and
// destroy the exact error terms, so nothing here may appear in a public
// header.
//
// Under a directed rounding mode the results are not error-free, but each
// routine is still a fixed sequence of IEEE operations.  The bit-for-bit
// results of the library in those modes depend on that sequence, so every
// routine here is written once, with its order of operations, and a caller
// that needs another order uses a named variant (or swaps the operands
// where the routine is commutative in value but not in its steps, as
// Two-Sum is) and says why.
#pragma once

#include "numbers/ZULExpFPConfigInternal.h"

#if defined(__FMA__)
#include <cmath>
#endif

namespace zulexp_eft {

// ---- Sums -------------------------------------------------------------------

// Dekker's Fast-Two-Sum, three operations: exact when |a| >= |b| (or
// a == 0).  Then x - a is exact (Sterbenz, or a multiple of ulp(a) that
// fits), it is the part of b that made it into x, and b minus it is the
// round-off, also exact.
inline void FastTwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double b_virtual = x - a;
  y = b - b_virtual;
}

// Knuth's Two-Sum, six operations, exact for any a, b: b_virtual is the
// part of b that made it into x, a_virtual the part of a; the two round-offs
// a - a_virtual and b - b_virtual are exact and so is their sum.
inline double TwoSumTail(double a, double b, double x) {
  const double b_virtual = x - a;
  const double a_virtual = x - b_virtual;
  const double b_round = b - b_virtual;
  const double a_round = a - a_virtual;
  return a_round + b_round;
}
inline void TwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  y = TwoSumTail(a, b, x);
}

// a - b = x + y exactly, for any a, b: Two-Sum of a and -b with the
// negation folded into the operations.
inline double TwoDiffTail(double a, double b, double x) {
  const double b_virtual = a - x;
  const double a_virtual = x + b_virtual;
  const double b_round = b_virtual - b;
  const double a_round = a - a_virtual;
  return a_round + b_round;
}
inline void TwoDiff(double a, double b, double& x, double& y) {
  x = a - b;
  y = TwoDiffTail(a, b, x);
}

// ---- Products ---------------------------------------------------------------

// 2^27 + 1.  Multiplying by it and subtracting splits a 53-bit significand
// into two halves of at most 26 bits each (Veltkamp), so that products of
// halves are exact.
inline constexpr double kSplitter = 134217729.0;

// Veltkamp: a = hi + lo exactly with hi and lo of at most 26 significant bits
// each (the sign of lo supplies the 53rd bit).  Needs |a| < 2^996 so that
// kSplitter * a does not overflow.  The split lives on the rounding of c:
// were c - a and c - a_big contracted with the product into fused
// multiply-adds, a_big would be 2^27 a exactly, hi would be a and lo 0, and
// every Two-Product tail built on the split would be wrong.
inline void Split(double a, double& hi, double& lo) {
  const double c = kSplitter * a;
  const double a_big = c - a;
  hi = c - a_big;
  lo = a - hi;
}

// Dekker: x = fl(a * b) and y = a * b - x exactly, without fused multiply-add.
// Every partial product of halves is exact (26 x 26 bits), and each
// subtraction removes the leading part of the running error exactly (each
// intermediate is representable), so the tail is exact given a true split.
inline double TwoProductTailPresplit(double a_hi, double a_lo, double b_hi, double b_lo, double x) {
  const double err1 = x - a_hi * b_hi;
  const double err2 = err1 - a_lo * b_hi;
  const double err3 = err2 - a_hi * b_lo;
  return a_lo * b_lo - err3;
}
inline void TwoProduct(double a, double b, double& x, double& y) {
  x = a * b;
  double a_hi, a_lo, b_hi, b_lo;
  Split(a, a_hi, a_lo);
  Split(b, b_hi, b_lo);
  y = TwoProductTailPresplit(a_hi, a_lo, b_hi, b_lo, x);
}
// Two-Product with b already split (the scaling routines split b once).
inline void TwoProductPresplit(double a, double b, double b_hi, double b_lo, double& x, double& y) {
  x = a * b;
  double a_hi, a_lo;
  Split(a, a_hi, a_lo);
  y = TwoProductTailPresplit(a_hi, a_lo, b_hi, b_lo, x);
}
// a * a: the two cross products a_hi * a_lo are equal, and 2 * a_hi is exact.
inline void Square(double a, double& x, double& y) {
  x = a * a;
  double a_hi, a_lo;
  Split(a, a_hi, a_lo);
  const double err1 = x - a_hi * a_hi;
  const double err3 = err1 - (a_hi + a_hi) * a_lo;
  y = a_lo * a_lo - err3;
}

#if defined(__FMA__)
// Two-Product by one fused multiply-add, for files compiled with hardware
// FMA: y = fma(a, b, -x) is a * b - x rounded once, and that difference is a
// double whenever the product neither overflows nor underflows (a * b has at
// most 106 significant bits), so it is exact, the same pair as TwoProduct's
// in round-to-nearest.  A named variant, not a replacement: it is one
// operation instead of seventeen, and under a directed rounding mode (where
// neither is exact) the two give different bits.
inline void TwoProductFMA(double a, double b, double& x, double& y) {
  x = a * b;
  y = std::fma(a, b, -x);
}
#endif

}  // namespace zulexp_eft
