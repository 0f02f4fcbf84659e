// The renormalizing kernels of ZULExpFPExpansion, on caller-owned arrays
// ordered from the most significant component.  Every floating-point
// operation is one correctly rounded double operation in round-to-nearest:
// the including file must be compiled with -ffp-contract=off (a fused a*b+c
// would break every transformation below).
#pragma once

#include <cstddef>
#include <memory>

#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpErrorFreeInternal.h"

namespace zulexp_detail {

// The error-free transformations, shared with the adaptive predicates.  The
// kernels below use them in Knuth's and Dekker's own order of operations.
using zulexp_eft::FastTwoSum;
using zulexp_eft::TwoSum;

// True when the arithmetic unit rounds to nearest: 1 + 3/4 ulp and its
// negative round away from 1 only then (upward and downward each move one
// of them toward 1, toward zero both).  The empty asm keeps the compiler
// from folding the sums or reusing them across a change of mode.
inline bool RoundsToNearest() {
  double one = 1.0;
  asm volatile("" : "+x"(one));
  return one + 0x1.8p-53 == 0x1.0000000000001p0 && -one - 0x1.8p-53 == -0x1.0000000000001p0;
}

// ---- Round-to-nearest forms ---------------------------------------------
// In round-to-nearest, for finite operands whose sum does not overflow,
// Fast-Two-Sum with the operand of larger magnitude first gives the same
// (s, e) as Two-Sum, bit for bit, in three operations and with a dependent
// chain of three from either operand to e where Two-Sum has five:
// - s = a + b is the same operation (IEEE addition is commutative, signs of
//   zero included).
// - Two-Sum is exact, and so is Fast-Two-Sum (x - s) + y when |x| >= |y|
//   (x - s is then exact: Sterbenz, or a multiple of ulp(x) that fits), so
//   both errors are the exact a + b - s; equal nonzero values have equal
//   bits.
// - A zero error is +0 in both.  Two-Sum's a_round + b_round is -0 only if
//   both are -0; a - a_virtual is -0 only for a = -0 and a_virtual = +0,
//   likewise b, and a = b = -0 gives s = -0, b_virtual = +0, a_virtual = -0.
//   (x - s) + y is -0 only if x - s = -0 and y = -0; x - s = -0 only for
//   x = -0 and s = +0, and then s = y = +0.
// Infinite or NaN operands and overflow give other bits than Two-Sum (a NaN
// or an infinity where Two-Sum may give the other); MergeRenormalize redoes
// a sum that meets one.
//
// The order is chosen by a branch, which the passes below predict well on
// renormalized operands (the larger operand is nearly always the same one);
// a select would put the comparison on the dependent chain.
inline void TwoSumNearest(double a, double b, double& s, double& e) {
  s = a + b;
  if (__builtin_fabs(a) >= __builtin_fabs(b))
    e = (a - s) + b;
  else
    e = (b - s) + a;
}

// Merges e[0..ne) and f[0..nf) (both most significant first) by decreasing
// magnitude into out: f_j goes first when |e_i| <= |f_j|.  out has room for
// ne + nf and aliases neither input.
inline void MergeByMagnitude(const double* e, int ne, const double* f, int nf, double* out) {
  int i = 0, j = 0, k = 0;
  while (i < ne && j < nf) {
    const double ei = e[i], fj = f[j];
    if (__builtin_fabs(ei) <= __builtin_fabs(fj)) {
      out[k++] = fj;
      ++j;
    } else {
      out[k++] = ei;
      ++i;
    }
  }
  while (i < ne) out[k++] = e[i++];
  while (j < nf) out[k++] = f[j++];
}

// Renormalization pass 1, top-down accumulation: the running sum s of
// x(i..n-1) absorbs x(i) and leaves its exact error in x(i+1).  Afterwards
// x0 is the accumulated sum and the value is unchanged.
template <bool kNearest = false>
inline void RenormAccumulate(double* x, int n) {
  if (n < 2) return;
  double s = x[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    double e;
    if constexpr (kNearest)
      TwoSumNearest(x[i], s, s, e);
    else
      TwoSum(x[i], s, s, e);
    x[i + 1] = e;
  }
  x[0] = s;
}

// Renormalization pass 2, compaction: carries eps down from x0; each
// Two-Sum with a nonzero error emits its rounded sum, a zero error folds the
// sum into eps.  A Two-Sum whose rounded sum is 0 is exact, so no emitted
// component is zero; an exactly zero value leaves nothing.  Writes x[k] with
// k < i while reading x[i], so it runs in place.  Returns the new length.
inline int RenormCompact(double* x, int n) {
  double eps = x[0];
  int k = 0;
  for (int i = 1; i < n; ++i) {
    double s, e;
    TwoSum(x[i], eps, s, e);
    if (e != 0) {
      x[k++] = s;
      eps = e;
    } else {
      eps = s;
    }
  }
  if (eps != 0) x[k++] = eps;
  return k;
}

// RenormCompact in round-to-nearest, its Two-Sums by Fast-Two-Sum with eps
// first (see TwoSumNearest): the same bits while |x(i)| <= |eps| at every
// step, which is what the accumulation of nonoverlapping operands leaves
// (x(i) is the error of a partial sum further down, eps the carry from
// above); a sum with heavy cancellation can break it.  Clears `ordered`
// when a step breaks it, and the caller then discards the result.  The test
// is folded into a flag, not branched on: a second branch per step costs
// the prediction of the branch on e more than the flag costs.
inline int RenormCompactNearest(double* x, int n, bool& ordered) {
  double eps = x[0];
  int k = 0;
  bool swapped = false;
  for (int i = 1; i < n; ++i) {
    const double xi = x[i];
    swapped |= __builtin_fabs(xi) > __builtin_fabs(eps);
    const double s = xi + eps;
    const double e = (eps - s) + xi;
    if (e != 0) {
      x[k++] = s;
      eps = e;
    } else {
      eps = s;
    }
  }
  if (eps != 0) x[k++] = eps;
  ordered = !swapped;
  return k;
}

// Renormalization pass 3, settling: sweep i re-adds x(i) into x(i+1) and
// carries the exact error down to the last component; x(0..i) is final
// after sweep i.
//
// A step of a sweep that gives back the pair it read, Two-Sum of
// (x(j+1), x(j)) returning (x(j), x(j+1)) bit for bit, hands the next step
// the carry x(j+1), as if the sweep started there.  So a sweep whose first
// pairs are such fixed points computes the same bits when it starts at the
// first pair that moves (FirstMovingPair: independent Two-Sums, which run
// in parallel, where the sweep is one dependent chain through its carry),
// and a sweep in which no pair moves changes nothing, nor does any later
// sweep (each runs a subset of the same steps on the same array): the pass
// ends there.  A sweep from j0 leaves the pairs below j0 - 1 as they were,
// so the next sweep looks for a moving pair from j0 - 1 on.  The pass
// computes the same bits as all n - 1 sweeps in full, in any rounding mode.
//
// In round-to-nearest (kNearest), for finite components, Two-Sum is exact
// and its zero error is +0: the pair gives itself back iff x(j+1) + x(j) is
// x(j) bit for bit (the error is then x(j+1) in value) and x(j+1) is not -0.
// One sum and two integer tests stand for the six operations.
template <bool kNearest = false>
inline int FirstMovingPair(const double* x, int from, int n) {
  int j = from;
  if constexpr (kNearest) {
    for (; j + 1 < n; ++j) {
      const double s = x[j + 1] + x[j];
      const unsigned long long lo = __builtin_bit_cast(unsigned long long, x[j + 1]);
      if ((__builtin_bit_cast(unsigned long long, s) != __builtin_bit_cast(unsigned long long, x[j])) |
          (lo == 0x8000000000000000ull))
        break;
    }
    return j;
  }
  for (; j + 1 < n; ++j) {
    double s, e;
    TwoSum(x[j + 1], x[j], s, e);
    if (((__builtin_bit_cast(unsigned long long, s) ^ __builtin_bit_cast(unsigned long long, x[j])) |
         (__builtin_bit_cast(unsigned long long, e) ^ __builtin_bit_cast(unsigned long long, x[j + 1]))) != 0)
      break;
  }
  return j;
}

// RenormSettle returns c such that every pair (x(k), x(k+1)) with k >= c gave itself
// back in the pass's last FirstMovingPair and was not written after it:
// its rounded sum x(k+1) + x(k) is x(k) bit for bit, so the test
// x(k) + x(k+1) == x(k) of LooksRenormalized (the same operation on the
// same operands, in any rounding mode) holds, unless x(k) is NaN, where
// the repair does nothing anyway.  c = n - 1 (no pair) when the pass ran
// all its sweeps.
template <bool kNearest = false>
inline int RenormSettle(double* x, int n) {
  int from = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const int start = from > i ? from : i;
    const int j0 = FirstMovingPair<kNearest>(x, start, n);
    if (j0 + 1 >= n) return start;
    double eps = x[j0];
    for (int j = j0; j + 1 < n; ++j) {
      if constexpr (kNearest)
        TwoSumNearest(x[j + 1], eps, x[j], eps);
      else
        TwoSum(x[j + 1], eps, x[j], eps);
    }
    x[n - 1] = eps;
    from = j0 - 1;
  }
  return n > 1 ? n - 1 : 0;
}

// ---- The invariant of renormalized results -------------------------------
// After the three passes every component should be at most half an ulp of
// the one before, and x0 the double nearest to the value (ties to even).
// The passes meet that except next to ties: the settling pass fixes x(k)
// from x(k) + x(k+1) alone, so when that sum is an exact midpoint the tie is
// broken to even although the components below may lie on the far side of
// the midpoint, and x(k+1) then absorbs them and exceeds half an ulp.
//
// A cheap test, in round-to-nearest: x(k) + x(k+1) == x(k) means |x(k+1)|
// is at most half the gap to the neighbour of x(k) on its side (with x(k)
// even on a tie), which implies the half-ulp bound; and x0 is the nearest
// double unless x1 is exactly such a midpoint and x2 lies beyond it (then
// x0 + 2 x1 is a double and the difference is exact).  The last pair is the
// rounded sum and the exact error of the last Two-Sum of the settling pass,
// so it always holds and is not tested (so neither is a result of two
// components).
// When the test fails, which is rare except in directed rounding modes,
// RepairRenormalized decides exactly and repairs only what is broken.
// The pairs from `certified` on are known to pass the first test (the
// return value of RenormSettle) and are not tested again.
inline bool LooksRenormalized(const double* x, int n, int certified = 0x7fffffff) {
  bool ok = true;
  const int tested = n - 2 < certified ? n - 2 : certified;
  for (int k = 0; k < tested; ++k) ok &= x[k] + x[k + 1] == x[k];
  // n >= 3.  The midpoint test first: it is rarely true (and x1 = 0 passes
  // it), while the signs of x1 and x2 are random data.
  const double two_x1 = x[1] + x[1];
  if ((x[0] + two_x1) - x[0] == two_x1) [[unlikely]]
    ok &= !((x[1] > 0 && x[2] > 0) || (x[1] < 0 && x[2] < 0));
  return ok;
}

// Restores the invariant of a result of the three passes (n >= 3) with the
// least change: a pair that breaks it is re-added by Two-Sum (x0 rounded
// toward the side where the rest of the value lies when x0 + x1 is a
// midpoint) and the components below are settled again.  Does nothing in a
// directed rounding mode (where the passes are not exact and no invariant
// is promised) or when a component is not finite.  Defined in
// ZULExpFPExpansion.cpp.
void RepairRenormalized(double* x, int n);

inline void EnforceRenormalized(double* x, int n, int certified = 0x7fffffff) {
  if (n >= 3 && !LooksRenormalized(x, n, certified)) [[unlikely]]
    RepairRenormalized(x, n);
}

// True when no component is infinite or NaN.
inline bool AllFinite(const double* x, int n) {
  // The exponent field plus one carries into the top bit only when it is
  // all ones (an infinity or a NaN).
  unsigned long long high = 0;
  for (int i = 0; i < n; ++i)
    high |= (__builtin_bit_cast(unsigned long long, x[i]) & 0x7ff0000000000000ull) + 0x0010000000000000ull;
  return (high >> 63) == 0;
}

// The sum of two nonempty operands: merge and the three passes, in out (room
// ne + nf, aliasing neither input).  certified: RenormSettle's value.
//
// The passes in their general form.
inline int MergeRenormalizeGeneral(const double* e, int ne, const double* f, int nf, double* out,
                                   int& certified) {
  MergeByMagnitude(e, ne, f, nf, out);
  const int n = ne + nf;
  RenormAccumulate(out, n);
  const int k = RenormCompact(out, n);
  certified = RenormSettle(out, k);
  return k;
}

// The merge and the passes in their round-to-nearest forms, in out; -1
// (out then holds no result) when they cannot vouch for the bits of the
// general form: the rounding mode is another one, the compaction met its
// operands out of order, or a component is not finite.  The forms give the
// general form's bits as long as every Two-Sum meets finite operands and
// does not overflow, and the compaction finds its operands in order.  A
// Two-Sum that meets an infinite or NaN operand, or overflows, has a sum
// that is not finite, and every pass keeps such a value in the array (the
// accumulation carries it to x0; the compaction emits its s or carries it
// to the end, where a nonzero eps is emitted; a settling step that reads it
// writes it back as its sum; the scans only read), so the last test sees
// it.  Defined in ZULExpFPExpansion.cpp, out of line, so that the sums
// inlined into the products stay short.
int MergeRenormalizeNearest(const double* e, int ne, const double* f, int nf, double* out, int& certified);

// Below this merged length the tests of the round-to-nearest path cost more
// than its shorter chains save.
inline constexpr int kNearestPathMin = 8;

inline int MergeRenormalize(const double* e, int ne, const double* f, int nf, double* out, int& certified) {
  if (ne + nf >= kNearestPathMin) {
    const int k = MergeRenormalizeNearest(e, ne, f, nf, out, certified);
    if (k >= 0) [[likely]]
      return k;
  }
  return MergeRenormalizeGeneral(e, ne, f, nf, out, certified);
}

// out = e + f, exact and renormalized; out has room for ne + nf and aliases
// neither input.  An empty operand gives a copy of the other one.  Returns
// the length.
inline int SumInto(const double* e, int ne, const double* f, int nf, double* out) {
  if (ne == 0 || nf == 0) {
    const double* src = ne == 0 ? f : e;
    const int n = ne == 0 ? nf : ne;
    for (int i = 0; i < n; ++i) out[i] = src[i];
    return n;
  }
  int certified;
  return MergeRenormalize(e, ne, f, nf, out, certified);
}

// SumInto with the invariant enforced on the renormalized result (a copy of
// one operand, when the other is empty, stays as it is).
inline int SumIntoRenormalized(const double* e, int ne, const double* f, int nf, double* out) {
  if (ne == 0 || nf == 0) return SumInto(e, ne, f, nf, out);
  int certified;
  const int k = MergeRenormalize(e, ne, f, nf, out, certified);
  EnforceRenormalized(out, k, certified);
  return k;
}

// SumIntoRenormalized of two operands of two components each, the
// commonest sum of the adaptive code, on a local array: with the lengths
// constant the compiler unrolls the passes and keeps the array in
// registers (the same operations in the same order, so the same bits in
// every rounding mode).
inline int SumIntoTwoTwo(const double* e, const double* f, double* out) {
  double x[4];
  int certified;
  const int k = MergeRenormalizeGeneral(e, 2, f, 2, x, certified);
  for (int i = 0; i < k; ++i) out[i] = x[i];
  EnforceRenormalized(out, k, certified);
  return k;
}

// A buffer of doubles on the stack, moved to the heap when more than N are
// needed.  Reserve discards the contents.
template <int N>
class FPBuffer {
 public:
  FPBuffer() noexcept : data_(buffer_), capacity_(N) {}
  explicit FPBuffer(int n) : FPBuffer() { Reserve(n); }
  FPBuffer(const FPBuffer&) = delete;
  FPBuffer& operator=(const FPBuffer&) = delete;

  double* Reserve(int n) {
    if (n > capacity_) {
      heap_.reset(new double[static_cast<std::size_t>(n)]);
      data_ = heap_.get();
      capacity_ = n;
    }
    return data_;
  }
  double* data() noexcept { return data_; }
  const double* data() const noexcept { return data_; }

 private:
  double* data_;
  int capacity_;
  std::unique_ptr<double[]> heap_;
  double buffer_[static_cast<std::size_t>(N)];
};

// Defined with the exact product (compiled with hardware fused multiply-add).
// out = b * e, room 2 * ne; returns the length.
int ScaleInto(const double* e, int ne, double b, double* out);
// out = e * f, room 2 * ne * nf; returns the length.
int MulInto(const double* e, int ne, const double* f, int nf, double* out);

}  // namespace zulexp_detail
