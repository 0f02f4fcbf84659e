// Products, reciprocal and square root of ZULExpFPExpansion.
//
// This file is compiled with hardware fused multiply-add (-mfma) so that the
// exact product below is one instruction; contraction stays off, so std::fma
// is the only fused operation here and every other expression keeps its two
// roundings.
#include <cmath>

#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpFPExpansion.h"
#include "predicates/ZULExpFPExpansionKernelsInternal.h"

#if !defined(__FMA__)
#error "this file needs hardware fused multiply-add (-mfma)"
#endif

namespace zulexp_detail {

namespace {

// The exact product is one fused multiply-add here.
using zulexp_eft::TwoProductFMA;

// 2^k, capped so that iteration counts never overflow an int; truncation
// lengths beyond the cap never bind.
inline int Pow2Capped(int k) { return k >= 30 ? (1 << 30) : (1 << k); }

inline int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

// b * e: the exact products of the components, accumulated from the least
// significant; each high part p absorbs the sum s of its own error and the
// running carry by Fast-Two-Sum (|s| <= |p| for nonoverlapping e), each low
// part is emitted.  The 2ne terms are then compacted and settled (the
// top-down pass is not needed: the terms already decrease).
int ScaleInto(const double* e, int ne, double b, double* out) {
  if (ne == 0) return 0;
  double p, pi;
  TwoProductFMA(e[ne - 1], b, p, pi);
  out[2 * ne - 1] = pi;
  double eps = p;
  for (int k = ne - 2; k >= 0; --k) {
    TwoProductFMA(e[k], b, p, pi);
    double s, t, u;
    TwoSum(pi, eps, s, t);
    out[2 * k + 2] = t;
    FastTwoSum(p, s, eps, u);
    out[2 * k + 1] = u;
  }
  out[0] = eps;
  const int n = RenormCompact(out, 2 * ne);
  RenormSettle(out, n);
  return n;
}

// e * f: the longer operand is scaled by each component of the shorter one,
// most significant first, and each partial product is added to the running
// sum (which stays renormalized).  The partial sums alternate between out
// and a scratch buffer so that the last one lands in out.  After j steps the
// running sum has at most 2 * nl * j components, so out needs 2 * ne * nf.
int MulInto(const double* e, int ne, const double* f, int nf, double* out) {
  if (ne == 0 || nf == 0) return 0;
  const double* scaled = ne > nf ? e : f;
  const double* scalars = ne > nf ? f : e;
  const int nl = ne > nf ? ne : nf;
  const int ns = ne > nf ? nf : ne;
  FPBuffer<96> work(2 * nl * ns + 2 * nl);
  double* other = work.data();
  double* term = work.data() + 2 * nl * ns;
  // Step j writes to out when ns - 1 - j is even.
  double* r = (ns - 1) % 2 == 0 ? out : other;
  int nr = ScaleInto(scaled, nl, scalars[0], r);
  for (int j = 1; j < ns; ++j) {
    const int nt = ScaleInto(scaled, nl, scalars[j], term);
    double* dst = r == out ? other : out;
    nr = SumInto(r, nr, term, nt, dst);
    r = dst;
  }
  return nr;
}

namespace {

// 1/a after q Newton iterations x <- x * (2 - x*a), each intermediate
// truncated to the 2^(i+1) leading components that iteration i can make
// accurate.  Result in x; returns its length.
//
// A value or an iterate that is not finite ends the iteration with that one
// component (1.0/a0 for an infinite, NaN or zero a0, or one whose
// reciprocal overflows): the next step would only multiply infinities and
// NaNs, doubling the number of NaN components each time.  A non-finite
// component anywhere in a renormalized result reaches its leading component
// (every pass carries toward x0), so the leading one is tested.
int InverseInto(const double* a, int n, int q, FPBuffer<16>& x) {
  const double a0 = n > 0 ? a[0] : 0.0;
  x.Reserve(1)[0] = 1.0 / a0;
  if (!std::isfinite(a0) || !std::isfinite(x.data()[0])) return 1;
  int nx = 1;
  for (int i = 0; i < q; ++i) {
    const int m = Pow2Capped(i + 1);
    const int na = Min(Pow2Capped(i), n);
    // v = -(x * a'), a' the first min(2^i, n) components of a.
    FPBuffer<32> v(2 * nx * na);
    const int nv = Min(MulInto(x.data(), nx, a, na, v.data()), m);
    for (int k = 0; k < nv; ++k) v.data()[k] = -v.data()[k];
    // w = (2) + v.
    const double two = 2.0;
    FPBuffer<32> w(1 + nv);
    const int nw = Min(SumInto(&two, 1, v.data(), nv, w.data()), m);
    // x = x * w.
    FPBuffer<64> p(2 * nx * nw);
    const int np = Min(MulInto(x.data(), nx, w.data(), nw, p.data()), m);
    if (np > 0 && !std::isfinite(p.data()[0])) {
      x.data()[0] = p.data()[0];
      return 1;
    }
    double* xd = x.Reserve(np);
    for (int k = 0; k < np; ++k) xd[k] = p.data()[k];
    nx = np;
  }
  return nx;
}

}  // namespace

}  // namespace zulexp_detail

using zulexp_detail::FPBuffer;

ZULExpFPExpansion ZULExpFPExpansion::Mult(double x, double y) {
  ZULExpFPExpansion r;
  zulexp_eft::TwoProductFMA(x, y, r.inline_[0], r.inline_[1]);
  r.size_ = 2;
  return r;
}

ZULExpFPExpansion operator*(double b, const ZULExpFPExpansion& e) {
  ZULExpFPExpansion r;
  const int room = 2 * e.size_;
  if (room <= ZULExpFPExpansion::kNbInlineComponents) {
    r.size_ = zulexp_detail::ScaleInto(e.data_, e.size_, b, r.inline_);
    zulexp_detail::EnforceRenormalized(r.inline_, r.size_);
  } else {
    FPBuffer<64> tmp(room);
    const int n = zulexp_detail::ScaleInto(e.data_, e.size_, b, tmp.data());
    zulexp_detail::EnforceRenormalized(tmp.data(), n);
    r._Assign(tmp.data(), n);
  }
  return r;
}

ZULExpFPExpansion operator*(const ZULExpFPExpansion& e, double b) { return b * e; }

ZULExpFPExpansion operator*(const ZULExpFPExpansion& e, const ZULExpFPExpansion& f) {
  ZULExpFPExpansion r;
  const int room = 2 * e.size_ * f.size_;
  if (room <= ZULExpFPExpansion::kNbInlineComponents) {
    r.size_ = zulexp_detail::MulInto(e.data_, e.size_, f.data_, f.size_, r.inline_);
    zulexp_detail::EnforceRenormalized(r.inline_, r.size_);
  } else {
    FPBuffer<64> tmp(room);
    const int n = zulexp_detail::MulInto(e.data_, e.size_, f.data_, f.size_, tmp.data());
    zulexp_detail::EnforceRenormalized(tmp.data(), n);
    r._Assign(tmp.data(), n);
  }
  return r;
}

ZULExpFPExpansion ZULExpFPExpansion::Inverse(int q) const {
  FPBuffer<16> x;
  const int n = zulexp_detail::InverseInto(data_, size_, q, x);
  ZULExpFPExpansion r;
  r._Assign(x.data(), n);
  return r;
}

// sqrt(a) by x <- (x + a' * (1/x)) / 2, with 1/x from i + 1 Newton
// iterations on x and a' the first 2^(i+1) components of a, truncating to
// 2^(i+1) components.
//
// A zero value (x0 = +-0, or no component) returns the single component
// sqrt(x0) for every q: the iteration would divide by that zero and return
// NaNs for a square root that is exactly 0.  So does a value whose x0 is
// infinite, NaN or negative (sqrt(x0) is then infinite or NaN), and an
// iterate that is not finite ends the iteration with its leading component
// (see InverseInto): each further step would double its NaN components.
ZULExpFPExpansion ZULExpFPExpansion::SquareRoot(int q) const {
  const double a0 = size_ > 0 ? data_[0] : 0.0;
  FPBuffer<16> x;
  x.Reserve(1)[0] = std::sqrt(a0);
  int nx = 1;
  if (a0 != 0 && std::isfinite(a0) && std::isfinite(x.data()[0])) {
    using zulexp_detail::Min;
    for (int i = 0; i < q; ++i) {
      const int m = zulexp_detail::Pow2Capped(i + 1);
      FPBuffer<16> y;
      const int ny = zulexp_detail::InverseInto(x.data(), nx, i + 1, y);
      const int na = Min(m, size_);
      FPBuffer<64> t(2 * na * ny);
      const int nt = Min(zulexp_detail::MulInto(data_, na, y.data(), ny, t.data()), m);
      FPBuffer<32> s(nx + nt);
      const int ns = Min(zulexp_detail::SumInto(x.data(), nx, t.data(), nt, s.data()), m);
      if (ns > 0 && !std::isfinite(s.data()[0])) {
        x.data()[0] = 0.5 * s.data()[0];
        nx = 1;
        break;
      }
      double* xd = x.Reserve(ns);
      for (int k = 0; k < ns; ++k) xd[k] = 0.5 * s.data()[k];
      nx = ns;
    }
  }
  ZULExpFPExpansion r;
  r._Assign(x.data(), nx);
  return r;
}
