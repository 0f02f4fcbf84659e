// Storage, sums and sign operations of ZULExpFPExpansion.  The products,
// the reciprocal and the square root live in ZULExpFPExpansionFMA.cpp, the
// one file compiled with hardware fused multiply-add.
#include "predicates/ZULExpFPExpansion.h"

#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpErrorFreeInternal.h"
#include "predicates/ZULExpFPExpansionKernelsInternal.h"

using zulexp_detail::FPBuffer;
using zulexp_detail::SumInto;

// ---- storage ----

void ZULExpFPExpansion::_Reserve(int n) {
  if (n <= capacity_) return;
  int grown = capacity_ + capacity_ / 2;
  if (grown < n) grown = n;
  double* block = new double[grown];  // may throw: *this is unchanged then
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
  if (room <= ZULExpFPExpansion::kNbInlineComponents) {
    r.size_ = SumInto(e.data_, e.size_, f.data_, f.size_, r.inline_);
  } else {
    FPBuffer<64> tmp(room);
    const int n = SumInto(e.data_, e.size_, f.data_, f.size_, tmp.data());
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
  const int n = SumInto(data_, size_, f.data_, f.size_, tmp.data());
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
