// Storage, sums and sign operations of ZULExpFPExpansion.  The products,
// the reciprocal and the square root live in ZULExpFPExpansionFMA.cpp, the
// one file compiled with hardware fused multiply-add.
#include "predicates/ZULExpFPExpansion.h"

#include <cfloat>
#include <cmath>

#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpErrorFreeInternal.h"
#include "predicates/ZULExpFPExpansionKernelsInternal.h"

using zulexp_detail::FPBuffer;
using zulexp_detail::SumIntoRenormalized;

// ---- the invariant of renormalized results ----

namespace zulexp_detail {

namespace {

// |b| <= ulp(a) / 2, with ulp(a) the gap above |a| (2^-1074 for subnormal
// a: b is then 0).
bool WithinHalfUlp(double a, double b) {
  if (a + b == a) return true;  // at most half the gap on b's side
  if (a == 0) return b == 0;
  int e = std::ilogb(a);
  if (e < DBL_MIN_EXP - 1) e = DBL_MIN_EXP - 1;
  return std::fabs(b) <= std::ldexp(1.0, e - DBL_MANT_DIG);
}

// x0 is the double nearest to x0 + x1 + x2 + ... (ties to even), given that
// the components below x1 are smaller than x2 where x2 is not zero, so that
// the sign of x2 is the side of x1 on which the rest lies.
bool LeadingIsNearest(const double* x, int n) {
  const double a = x[0], b = x[1];
  if (a + b != a) return false;
  if (b == 0 || n < 3 || x[2] == 0 || std::signbit(x[2]) != std::signbit(b)) return true;
  // b is at most half the gap; exactly half (a midpoint) iff a + 2b is the
  // neighbour of a, and then the rest lies beyond the midpoint.
  const double two_b = b + b;
  return (a + two_b) - a != two_b;
}

}  // namespace

int MergeRenormalizeNearest(const double* e, int ne, const double* f, int nf, double* out, int& certified) {
  if (!RoundsToNearest()) return -1;
  const int n = ne + nf;
  MergeByMagnitude(e, ne, f, nf, out);
  RenormAccumulate<true>(out, n);
  bool ordered;
  const int k = RenormCompactNearest(out, n, ordered);
  if (!ordered) [[unlikely]]
    return -1;
  certified = RenormSettle<true>(out, k);
  return AllFinite(out, k) ? k : -1;
}

// Pair k is re-added by Two-Sum (exact, |x(k)| >= |x(k+1)|), which leaves a
// remainder of at most half the gap; for k = 0 a remainder that is exactly
// a midpoint with the rest of the value beyond it moves x0 one step across
// it (x0 + 2r is a double, -r the new exact remainder).  The components
// below are then settled again, which may break the pair again (only by
// rounding a remainder that is itself a midpoint), and the changed x(k) may
// break the pair above it; both are checked again.  Each repair moves x(k)
// toward the value of x(k) + x(k+1) + ..., so the loop ends; the step bound
// only guards against inputs outside the contract.
void RepairRenormalized(double* x, int n) {
  if (!RoundsToNearest()) return;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) return;
  int k = 0;
  for (int steps = 0; k + 1 < n && steps < 8 * n * n; ++steps) {
    if (k == 0 ? LeadingIsNearest(x, n) : WithinHalfUlp(x[k], x[k + 1])) {
      ++k;
      continue;
    }
    double s, r;
    TwoSum(x[k], x[k + 1], s, r);
    if (k == 0 && n > 2 && r != 0 && x[2] != 0 && std::signbit(x[2]) == std::signbit(r)) {
      const double two_r = r + r;
      const double t = s + two_r;
      if (t - s == two_r) {
        s = t;
        r = -r;
      }
    }
    x[k] = s;
    x[k + 1] = r;
    RenormSettle(x + k + 1, n - k - 1);
    if (k > 0) --k;
  }
}

}  // namespace zulexp_detail

// ---- storage ----

void ZULExpFPExpansion::_Reserve(int n) {
  if (n <= capacity_) return;
  int grown = capacity_ + capacity_ / 2;
  if (grown < n) grown = n;
  double* block = new double[static_cast<std::size_t>(grown)];  // may throw: *this is unchanged then
  if (data_ != inline_) delete[] data_;
  data_ = block;
  capacity_ = grown;
  size_ = 0;
}

void ZULExpFPExpansion::_Assign(const double* x, int n) {
  _Reserve(n);
  for (int i = 0; i < n; ++i) data_[i] = x[i];
  size_ = n;
}

ZULExpFPExpansion::ZULExpFPExpansion(const ZULExpFPExpansion& other) : ZULExpFPExpansion() {
  _Assign(other.data_, other.size_);
}

// Takes over other's heap block; other is left empty, on its own storage.
void ZULExpFPExpansion::_TakeHeap(ZULExpFPExpansion& other) noexcept {
  data_ = other.data_;
  capacity_ = other.capacity_;
  size_ = other.size_;
  other.data_ = other.inline_;
  other.capacity_ = kNbInlineComponents;
  other.size_ = 0;
}

ZULExpFPExpansion::ZULExpFPExpansion(ZULExpFPExpansion&& other) noexcept : ZULExpFPExpansion() {
  if (other.data_ != other.inline_) {
    _TakeHeap(other);
  } else {
    for (int i = 0; i < other.size_; ++i) inline_[i] = other.inline_[i];
    size_ = other.size_;
  }
}

ZULExpFPExpansion& ZULExpFPExpansion::operator=(const ZULExpFPExpansion& other) {
  if (this != &other) _Assign(other.data_, other.size_);
  return *this;
}

ZULExpFPExpansion& ZULExpFPExpansion::operator=(ZULExpFPExpansion&& other) noexcept {
  if (this == &other) return *this;
  if (other.data_ != other.inline_) {
    if (data_ != inline_) delete[] data_;
    _TakeHeap(other);
  } else {
    // At most kNbInlineComponents: fits in whatever storage *this has.
    for (int i = 0; i < other.size_; ++i) data_[i] = other.inline_[i];
    size_ = other.size_;
  }
  return *this;
}

// ---- sums ----

// The merged sequence has ne + nf components before compaction; when that
// fits in the object the kernels run directly in the result's own storage.
ZULExpFPExpansion operator+(const ZULExpFPExpansion& e, const ZULExpFPExpansion& f) {
  const int room = e.size_ + f.size_;
  ZULExpFPExpansion r;
  if (e.size_ == 2 && f.size_ == 2) {
    r.size_ = zulexp_detail::SumIntoTwoTwo(e.data_, f.data_, r.inline_);
  } else if (room <= ZULExpFPExpansion::kNbInlineComponents) {
    r.size_ = SumIntoRenormalized(e.data_, e.size_, f.data_, f.size_, r.inline_);
  } else {
    FPBuffer<64> tmp(room);
    const int n = SumIntoRenormalized(e.data_, e.size_, f.data_, f.size_, tmp.data());
    r._Assign(tmp.data(), n);
  }
  return r;
}

ZULExpFPExpansion operator+(const ZULExpFPExpansion& e, double b) { return e + ZULExpFPExpansion(b); }

ZULExpFPExpansion operator+(double b, const ZULExpFPExpansion& e) { return ZULExpFPExpansion(b) + e; }

ZULExpFPExpansion operator-(const ZULExpFPExpansion& e, ZULExpFPExpansion f) {
  f.SwapSign();
  return e + f;
}

ZULExpFPExpansion operator-(ZULExpFPExpansion f) {
  f.SwapSign();
  return f;
}

ZULExpFPExpansion& ZULExpFPExpansion::operator+=(const ZULExpFPExpansion& f) {
  // The kernel reads both operands before *this is written, so f may be
  // *this itself.
  const int room = size_ + f.size_;
  FPBuffer<64> tmp(room);
  const int n = SumIntoRenormalized(data_, size_, f.data_, f.size_, tmp.data());
  _Assign(tmp.data(), n);
  return *this;
}

ZULExpFPExpansion& ZULExpFPExpansion::operator-=(ZULExpFPExpansion f) {
  f.SwapSign();
  return *this += f;
}

// ---- signs ----

ZULExpFPExpansion ZULExpFPExpansion::Abs() const {
  ZULExpFPExpansion r(*this);
  if (size_ > 0 && data_[0] < 0) r.SwapSign();
  return r;
}

void ZULExpFPExpansion::SwapSign() noexcept {
  for (int i = 0; i < size_; ++i) data_[i] = -data_[i];
}

// ---- error-free transformations of two doubles ----

ZULExpFPExpansion ZULExpFPExpansion::Sum(double x, double y) {
  // Two-Sum with y as its first operand: the virtual operands are recovered
  // from y first.  Exact in round-to-nearest either way; under a directed
  // mode the error term depends on the order, and the results of Sum in
  // every mode are pinned bit for bit with this one.  (y + x and x + y are
  // the same double in every mode.)
  ZULExpFPExpansion r;
  zulexp_eft::TwoSum(y, x, r.inline_[0], r.inline_[1]);
  r.size_ = 2;
  return r;
}

ZULExpFPExpansion ZULExpFPExpansion::Sub(double x, double y) {
  ZULExpFPExpansion r;
  zulexp_eft::TwoDiff(x, y, r.inline_[0], r.inline_[1]);
  r.size_ = 2;
  return r;
}
