// ZULExpFPExpansion: an extended-precision number held as a short sum of
// doubles x0 + x1 + ... + x(n-1), most significant first, whose exact sum is
// the value.
//
// Invariants after every sum and product (renormalized results), in
// round-to-nearest: the components are in decreasing order of magnitude,
// each at most half an ulp of the one before (so they do not overlap; ulp(x)
// is the gap above |x|), and a value that is exactly zero has no component
// at all (NbComponents() == 0).  The last components may be zeros (the
// settling pass can end on an exact zero error); no zero precedes a nonzero
// component.  The leading component x0 is the double nearest to the value,
// ties to even (ConvertToDouble()).  A sum of an empty expansion and another
// one is a copy of the other, as it is.  Sums and
// products are exact; Inverse and SquareRoot are Newton iterations whose
// accuracy the caller chooses.  Mult, Sum and Sub return their two
// components as computed, a zero error included.
//
// The operations assume round-to-nearest double arithmetic and never change
// the rounding mode; under a directed mode their results are not exact.
// Results are exact only while no intermediate overflows or underflows
// (subnormal error terms are not representable); infinities and NaNs follow
// IEEE arithmetic, nothing is reported.
//
// Storage: up to kNbInlineComponents (16) components live inside the
// object, so expansions that short never allocate (a sum of two 8-component
// values, a product of two 4-component ones, fit); longer ones live in one heap block
// owned by the object, which grows to max(needed, 1.5 x capacity) and is
// released by the destructor.  Copies copy the components; a move takes over
// a heap block and leaves the source empty, or copies in-object components
// (the source keeps its own).  Allocation failure throws std::bad_alloc.
//
// All arithmetic is out of line, compiled with the library's floating-point
// options (no contraction, fused multiply-add only for exact products).
#pragma once

#include "numbers/ZULExpExport.h"

class ZULEXP_API ZULExpFPExpansion {
 public:
  static constexpr int kNbInlineComponents = 16;

  // The one-component expansion (x), also when x is zero.
  ZULExpFPExpansion(double x) noexcept : data_(inline_), size_(1), capacity_(kNbInlineComponents) {  // NOLINT
    inline_[0] = x;
  }
  ZULExpFPExpansion(const ZULExpFPExpansion& other);
  ZULExpFPExpansion(ZULExpFPExpansion&& other) noexcept;
  ZULExpFPExpansion& operator=(const ZULExpFPExpansion& other);
  ZULExpFPExpansion& operator=(ZULExpFPExpansion&& other) noexcept;
  ~ZULExpFPExpansion() {
    if (data_ != inline_) delete[] data_;
  }

  // Number of components n (0 for an empty expansion, whose value is 0).
  int NbComponents() const noexcept { return size_; }
  // Component i, 0 <= i < NbComponents(); component 0 is the most significant.
  double Component(int i) const noexcept { return data_[i]; }
  // The leading component x0 (0.0 when empty): for a renormalized
  // expansion, the double nearest to the value (ties to even).
  double ConvertToDouble() const noexcept { return size_ > 0 ? data_[0] : 0.0; }

  ZULExpFPExpansion& operator+=(const ZULExpFPExpansion& f);
  ZULExpFPExpansion& operator-=(ZULExpFPExpansion f);

  // A copy, negated when x0 < 0; unchanged when empty or x0 >= 0.
  ZULExpFPExpansion Abs() const;
  // Negates every component in place.
  void SwapSign() noexcept;

  // 1/value after q Newton iterations on truncated expansions: at most 2^q
  // components (one, 1.0/x0, for q <= 0).  When x0 or 1.0/x0 is not finite
  // (x0 zero, infinite or NaN, an empty expansion taken as +0, or a
  // subnormal x0 whose reciprocal overflows) the result is the one
  // component 1.0/x0 for every q; an iterate that is not finite ends the
  // iteration with its leading component.  With u = 2^-53, the relative error is about u^(2^q)
  // for a one-component operand, and about u^(2^(q-1)) when the operand has
  // more than 2^(q-1) components: iteration i reads only the first 2^i
  // components of the operand.
  ZULExpFPExpansion Inverse(int q) const;
  // sqrt(value) after q Newton iterations, at most 2^q components (one,
  // sqrt(x0), for q <= 0).  A zero, negative, infinite or NaN x0 gives the
  // one component sqrt(x0) (+0 when empty) for every q; an iterate that is
  // not finite ends the iteration with its leading component.
  // Relative error about u^2 for q = 1 and u^(2^(q-1)) for q >= 2: the
  // reciprocal of iteration i is computed with i + 1 Newton iterations.
  ZULExpFPExpansion SquareRoot(int q) const;

  // (x*y rounded, fma(x, y, -x*y)): the exact product, not renormalized.
  static ZULExpFPExpansion Mult(double x, double y);
  // (x+y rounded, its exact error), not renormalized (a zero error is kept).
  static ZULExpFPExpansion Sum(double x, double y);
  // (x-y rounded, its exact error), not renormalized.
  static ZULExpFPExpansion Sub(double x, double y);

  friend ZULEXP_API ZULExpFPExpansion operator+(const ZULExpFPExpansion& e, const ZULExpFPExpansion& f);
  friend ZULEXP_API ZULExpFPExpansion operator*(const ZULExpFPExpansion& e, const ZULExpFPExpansion& f);
  friend ZULEXP_API ZULExpFPExpansion operator*(double b, const ZULExpFPExpansion& e);

 private:
  // The empty expansion (value 0).
  ZULExpFPExpansion() noexcept : data_(inline_), size_(0), capacity_(kNbInlineComponents) {}

  // Makes room for n components, discarding the current ones.
  ZULEXP_HIDDEN void _Reserve(int n);
  // Replaces the components by x[0..n).
  ZULEXP_HIDDEN void _Assign(const double* x, int n);
  // Takes over other's heap block, leaving other empty.
  ZULEXP_HIDDEN void _TakeHeap(ZULExpFPExpansion& other) noexcept;

  double* data_;  // inline_ or the heap block
  int size_;
  int capacity_;  // kNbInlineComponents while data_ == inline_
  double inline_[kNbInlineComponents];
};

// e + f, renormalized.
ZULEXP_API ZULExpFPExpansion operator+(const ZULExpFPExpansion& e, const ZULExpFPExpansion& f);
// e + (b) and (b) + e, in the written order of the operands.
ZULEXP_API ZULExpFPExpansion operator+(const ZULExpFPExpansion& e, double b);
ZULEXP_API ZULExpFPExpansion operator+(double b, const ZULExpFPExpansion& e);
// e + (-f).
ZULEXP_API ZULExpFPExpansion operator-(const ZULExpFPExpansion& e, ZULExpFPExpansion f);
// Every component negated.
ZULEXP_API ZULExpFPExpansion operator-(ZULExpFPExpansion f);
// b * e, renormalized.
ZULEXP_API ZULExpFPExpansion operator*(double b, const ZULExpFPExpansion& e);
ZULEXP_API ZULExpFPExpansion operator*(const ZULExpFPExpansion& e, double b);
// e * f, exact and renormalized.
ZULEXP_API ZULExpFPExpansion operator*(const ZULExpFPExpansion& e, const ZULExpFPExpansion& f);
