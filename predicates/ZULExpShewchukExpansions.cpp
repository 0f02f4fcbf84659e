// Expansion arithmetic: exact sums, growths, scalings, compression and
// estimation of floating-point expansions.  Each routine is the published
// algorithm of the same name; the comments give the invariant that makes its
// output exact and nonoverlapping.
#include <emmintrin.h>

#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpShewchuk.h"
#include "predicates/ZULExpShewchukInternal.h"

namespace zulexp_shewchuk {
namespace {

// The merge order of the fast and linear sums: take the next component from
// e when |e_now| < |f_now|, judged without forming absolute values, so that
// at equal magnitudes e goes first when f_now <= 0 and f first when f_now > 0.
inline bool TakeE(double e_now, double f_now) { return (f_now > e_now) == (f_now > -e_now); }

// Stores the low and then the high lane of v at h[hi] onward, each only if
// nonzero (a NaN counts as nonzero, as for `x != 0.0`); returns the new
// count.  Both stores happen, so h needs room for two more components.
inline int EmitNonzero(__m128d v, double* h, int hi) {
  const int nonzero = _mm_movemask_pd(_mm_cmpneq_pd(v, _mm_setzero_pd()));
  _mm_store_sd(h + hi, v);
  hi += nonzero & 1;
  _mm_storeh_pd(h + hi, v);
  return hi + (nonzero >> 1);
}

// Two-Product of each lane of x by the lane's factor f, presplit into
// f_hi + f_lo: p1 = fl(x f) and p0 its exact error, the operations of
// TwoProductPresplit lane by lane.
inline void TwoProductLanes(__m128d x, __m128d f, __m128d f_hi, __m128d f_lo, __m128d& p1, __m128d& p0) {
  p1 = _mm_mul_pd(x, f);
  const __m128d c = _mm_mul_pd(_mm_set1_pd(kSplitter), x);
  const __m128d x_big = _mm_sub_pd(c, x);
  const __m128d x_hi = _mm_sub_pd(c, x_big);
  const __m128d x_lo = _mm_sub_pd(x, x_hi);
  const __m128d err1 = _mm_sub_pd(p1, _mm_mul_pd(x_hi, f_hi));
  const __m128d err2 = _mm_sub_pd(err1, _mm_mul_pd(x_lo, f_hi));
  const __m128d err3 = _mm_sub_pd(err2, _mm_mul_pd(x_hi, f_lo));
  p0 = _mm_sub_pd(_mm_mul_pd(x_lo, f_lo), err3);
}

// The merge of two expansions by magnitude with a running sum Q, keeping
// every error term (kDropZeros false) or only the nonzero ones, and the
// final Q unless it is a dropped zero after other terms.
//
// With kEstimate, *estimate receives Estimate(result) without a second pass:
// every emitted term, zero or not, is added to a running sum that starts at
// -0, alongside the running sum Q.  This is the estimate's own left-to-right
// sum of the stored terms with zeros added in between.  Adding a zero leaves
// a nonzero sum unchanged, and a sum that is a zero of either sign becomes
// exactly the next nonzero term added to it, in every rounding mode; so the
// two sums can differ only in the sign of a zero result.  A zero is
// therefore summed again from the stored terms (the rare case).
template <bool kDropZeros, bool kEstimate = false>
int MergeExpansions(int elen, const double* e, int flen, const double* f, double* h,
                    double* estimate = nullptr) {
  double e_now = e[0];
  double f_now = f[0];
  int ei = 0;
  int fi = 0;
  double q;
  if (TakeE(e_now, f_now)) {
    q = e_now;
    if (++ei < elen) e_now = e[ei];
  } else {
    q = f_now;
    if (++fi < flen) f_now = f[fi];
  }
  int hi = 0;
  double sum = -0.0;
  // Zero terms are dropped without a branch: each is stored, and the count
  // advances only past a nonzero one (whether a term is zero follows no
  // pattern a branch predictor could learn).
  auto Emit = [&](double term) {
    h[hi] = term;
    hi += kDropZeros ? term != 0.0 : 1;
    if constexpr (kEstimate) sum += term;
  };
  double q_new;
  double hh;
  if (ei < elen && fi < flen) {
    if (TakeE(e_now, f_now)) {
      FastTwoSum(e_now, q, q_new, hh);
      if (++ei < elen) e_now = e[ei];
    } else {
      FastTwoSum(f_now, q, q_new, hh);
      if (++fi < flen) f_now = f[fi];
    }
    q = q_new;
    Emit(hh);
    while (ei < elen && fi < flen) {
      if (TakeE(e_now, f_now)) {
        TwoSum(q, e_now, q_new, hh);
        if (++ei < elen) e_now = e[ei];
      } else {
        TwoSum(q, f_now, q_new, hh);
        if (++fi < flen) f_now = f[fi];
      }
      q = q_new;
      Emit(hh);
    }
  }
  while (ei < elen) {
    TwoSum(q, e_now, q_new, hh);
    if (++ei < elen) e_now = e[ei];
    q = q_new;
    Emit(hh);
  }
  while (fi < flen) {
    TwoSum(q, f_now, q_new, hh);
    if (++fi < flen) f_now = f[fi];
    q = q_new;
    Emit(hh);
  }
  h[hi] = q;
  hi += kDropZeros ? (q != 0.0) | (hi == 0) : 1;
  if constexpr (kEstimate) {
    sum += q;
    *estimate = sum != 0.0 ? sum : Estimate(hi, h);
  }
  return hi;
}

}  // namespace

// Inputs strongly nonoverlapping, h aliases neither.  Merging the components
// by increasing magnitude and carrying the running sum Q keeps every emitted
// error term below the next component, so the output is strongly
// nonoverlapping.  The first addition pairs the two smallest components,
// whose order is known, and may use Fast-Two-Sum; afterwards Q may exceed the
// incoming component, so Two-Sum is needed.  Indices never pass a length:
// the next component is read only when it exists.  Zero error terms are
// dropped without a branch: each is stored, and the count advances only
// past a nonzero one (whether a term is zero follows no pattern a branch
// predictor could learn).
int FastExpansionSumZeroelim(int elen, const double* e, int flen, const double* f, double* h) {
  return MergeExpansions<true>(elen, e, flen, f, h);
}

int FastExpansionSumZeroelimEstimate(int elen, const double* e, int flen, const double* f, double* h,
                                     double& estimate) {
  return MergeExpansions<true, true>(elen, e, flen, f, h, &estimate);
}

// e * b, b split once.  Each component e_i gives an exact product
// p1 + p0; Two-Sum(Q, p0) emits the part below p0's order and
// Fast-Two-Sum(p1, sum) (|p1| >= |sum| since the products grow geometrically
// with the nonoverlapping components) emits the next, leaving the carry Q.
//
// Two components at a time share the SSE2 lanes wherever the work is
// independent: the splits and exact products of e_i and e_i+1, and the
// tails of their Two-Sum and Fast-Two-Sum steps, which need only the inputs
// and rounded results of those steps.  Only the four rounded sums that carry
// Q from one component to the next run one lane at a time.  Every lane
// performs the same operation on the same operands as the one-at-a-time
// form, so the output is the same bit for bit.
int ScaleExpansionZeroelim(int elen, const double* e, double b, double* h) {
  double b_hi, b_lo;
  Split(b, b_hi, b_lo);
  const __m128d vb = _mm_set1_pd(b), vb_hi = _mm_set1_pd(b_hi), vb_lo = _mm_set1_pd(b_lo);
  // Two-Product of each lane of a by b: p1 = fl(a b), p0 the exact error.
  auto products = [&](__m128d a, __m128d& p1, __m128d& p0) { TwoProductLanes(a, vb, vb_hi, vb_lo, p1, p0); };
  int hi = 0;
  double q;
  // One component through Two-Sum(Q, p0) and Fast-Two-Sum(p1, sum).
  auto step = [&](double p1, double p0) {
    double sum, hh;
    TwoSum(q, p0, sum, hh);
    h[hi] = hh;
    hi += hh != 0.0;
    FastTwoSum(p1, sum, q, hh);
    h[hi] = hh;
    hi += hh != 0.0;
  };
  __m128d p1, p0;
  int i;
  if (elen >= 2) {
    products(_mm_loadu_pd(e), p1, p0);
    q = _mm_cvtsd_f64(p1);
    const double hh = _mm_cvtsd_f64(p0);
    h[0] = hh;
    hi = hh != 0.0;
    step(_mm_cvtsd_f64(_mm_unpackhi_pd(p1, p1)), _mm_cvtsd_f64(_mm_unpackhi_pd(p0, p0)));
    i = 2;
  } else {
    products(_mm_load_sd(e), p1, p0);
    q = _mm_cvtsd_f64(p1);
    const double hh = _mm_cvtsd_f64(p0);
    h[0] = hh;
    hi = hh != 0.0;
    i = 1;
  }
  for (; i + 1 < elen; i += 2) {
    products(_mm_loadu_pd(e + i), p1, p0);
    const double q0 = q;
    const double sum_a = q0 + _mm_cvtsd_f64(p0);
    const double q_a = _mm_cvtsd_f64(p1) + sum_a;
    const double sum_b = q_a + _mm_cvtsd_f64(_mm_unpackhi_pd(p0, p0));
    q = _mm_cvtsd_f64(_mm_unpackhi_pd(p1, p1)) + sum_b;
    // Two-Sum tails of (Q, p0) -> sum and Fast-Two-Sum tails of
    // (p1, sum) -> Q, both lanes at once.
    const __m128d vq = _mm_set_pd(q_a, q0), vsum = _mm_set_pd(sum_b, sum_a), vq_new = _mm_set_pd(q, q_a);
    const __m128d b_virtual = _mm_sub_pd(vsum, vq);
    const __m128d a_virtual = _mm_sub_pd(vsum, b_virtual);
    const __m128d b_round = _mm_sub_pd(p0, b_virtual);
    const __m128d a_round = _mm_sub_pd(vq, a_virtual);
    const __m128d tail_a = _mm_add_pd(a_round, b_round);
    const __m128d tail_b = _mm_sub_pd(vsum, _mm_sub_pd(vq_new, p1));
    hi = EmitNonzero(_mm_unpacklo_pd(tail_a, tail_b), h, hi);
    hi = EmitNonzero(_mm_unpackhi_pd(tail_a, tail_b), h, hi);
  }
  if (i < elen) {
    products(_mm_load_sd(e + i), p1, p0);
    step(_mm_cvtsd_f64(p1), _mm_cvtsd_f64(p0));
  }
  h[hi] = q;
  hi += (q != 0.0) | (hi == 0);
  return hi;
}

namespace {

// Two independent scalings, job a in the low SSE2 lane and job b in the
// high one, each the sequence of operations of ScaleExpansionZeroelim: the
// lanes advance together over the components both inputs have, then the
// longer input goes on alone with its carry.  Splits, products, carries and
// tails of both scalings come from the same packed instructions, which
// halves the work and lets the two chains of dependent additions overlap.
void ScalePair(ScaleJob& a, ScaleJob& b) {
  const __m128d f = _mm_set_pd(b.b, a.b);
  __m128d f_hi, f_lo;
  {
    const __m128d c = _mm_mul_pd(_mm_set1_pd(kSplitter), f);
    const __m128d f_big = _mm_sub_pd(c, f);
    f_hi = _mm_sub_pd(c, f_big);
    f_lo = _mm_sub_pd(f, f_hi);
  }
  // Two-Product of each lane of x by the lane's factor.
  auto products = [&](__m128d x, __m128d& p1, __m128d& p0) { TwoProductLanes(x, f, f_hi, f_lo, p1, p0); };
  int ia = 0, ib = 0;
  // Each lane's error term, stored and counted only if nonzero.
  auto emit = [&](__m128d v) {
    const int nonzero = _mm_movemask_pd(_mm_cmpneq_pd(v, _mm_setzero_pd()));
    _mm_store_sd(a.h + ia, v);
    ia += nonzero & 1;
    _mm_storeh_pd(b.h + ib, v);
    ib += nonzero >> 1;
  };
  __m128d q, p1, p0;
  products(_mm_set_pd(b.e[0], a.e[0]), q, p0);
  emit(p0);
  const int both = a.elen < b.elen ? a.elen : b.elen;
  int i = 1;
  for (; i < both; ++i) {
    products(_mm_set_pd(b.e[i], a.e[i]), p1, p0);
    // Two-Sum(Q, p0) -> sum, then Fast-Two-Sum(p1, sum) -> Q.
    const __m128d sum = _mm_add_pd(q, p0);
    const __m128d b_virtual = _mm_sub_pd(sum, q);
    const __m128d a_virtual = _mm_sub_pd(sum, b_virtual);
    const __m128d b_round = _mm_sub_pd(p0, b_virtual);
    const __m128d a_round = _mm_sub_pd(q, a_virtual);
    emit(_mm_add_pd(a_round, b_round));
    q = _mm_add_pd(p1, sum);
    emit(_mm_sub_pd(sum, _mm_sub_pd(q, p1)));
  }
  double qa = _mm_cvtsd_f64(q), qb = _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
  // The rest of the longer input, one lane.
  auto finish = [&](const ScaleJob& x, double x_hi, double x_lo, double& qx, int& ix) {
    for (; i < x.elen; ++i) {
      double x1, x0, sum, hh;
      TwoProductPresplit(x.e[i], x.b, x_hi, x_lo, x1, x0);
      TwoSum(qx, x0, sum, hh);
      x.h[ix] = hh;
      ix += hh != 0.0;
      FastTwoSum(x1, sum, qx, hh);
      x.h[ix] = hh;
      ix += hh != 0.0;
    }
  };
  if (a.elen > both) {
    finish(a, _mm_cvtsd_f64(f_hi), _mm_cvtsd_f64(f_lo), qa, ia);
  } else if (b.elen > both) {
    finish(b, _mm_cvtsd_f64(_mm_unpackhi_pd(f_hi, f_hi)), _mm_cvtsd_f64(_mm_unpackhi_pd(f_lo, f_lo)), qb, ib);
  }
  a.h[ia] = qa;
  a.len = ia + ((qa != 0.0) | (ia == 0));
  b.h[ib] = qb;
  b.len = ib + ((qb != 0.0) | (ib == 0));
}

}  // namespace

void ScaleExpansionZeroelimMulti(int count, ScaleJob* jobs) {
  int j = 0;
  for (; j + 1 < count; j += 2) ScalePair(jobs[j], jobs[j + 1]);
  if (j < count) jobs[j].len = ScaleExpansionZeroelim(jobs[j].elen, jobs[j].e, jobs[j].b, jobs[j].h);
}

}  // namespace zulexp_shewchuk

using namespace zulexp_shewchuk;

namespace {

// Body of expansion_sum (and of expansion_sum_zeroelim1 before its
// compaction).  e is grown by f[0] into h; then each further component f_j is
// grown into h[j..], like grow_expansion: the components below index j are
// final, being smaller than everything still to come.
int ExpansionSumPasses(int elen, const double* e, int flen, const double* f, double* h) {
  double q = f[0];
  int hi = 0;
  for (; hi < elen; ++hi) {
    const double h_now = e[hi];  // read before h[hi] is written: h may be e
    double q_new;
    TwoSum(q, h_now, q_new, h[hi]);
    q = q_new;
  }
  h[hi] = q;
  int last = hi;
  for (int fi = 1; fi < flen; ++fi) {
    q = f[fi];
    for (hi = fi; hi <= last; ++hi) {
      const double h_now = h[hi];
      double q_new;
      TwoSum(q, h_now, q_new, h[hi]);
      q = q_new;
    }
    h[++last] = q;
  }
  return last + 1;
}

}  // namespace

int ZULExpShewchuk::compress(int elen, double* e, double* h) {
  // Downward pass: accumulate from the top; whenever the accumulation leaves
  // a nonzero error, the rounded sum is final and is stored at the top end of
  // h (filling downwards), and the error continues.  Upward pass: the stored
  // values are accumulated from the bottom, each nonzero error is emitted at
  // the bottom of h.  Writes stay at or above the index last read in the
  // first pass and at or below it in the second, so h may be e.
  int bottom = elen - 1;
  double q = e[bottom];
  for (int i = elen - 2; i >= 0; --i) {
    const double e_now = e[i];
    double q_new, qq;
    FastTwoSum(q, e_now, q_new, qq);
    if (qq != 0.0) {
      h[bottom--] = q_new;
      q = qq;
    } else {
      q = q_new;
    }
  }
  int top = 0;
  for (int i = bottom + 1; i < elen; ++i) {
    const double h_now = h[i];
    double q_new, qq;
    FastTwoSum(h_now, q, q_new, qq);
    if (qq != 0.0) h[top++] = qq;
    q = q_new;
  }
  h[top] = q;
  return top + 1;
}

double ZULExpShewchuk::estimate(int elen, const double* e) { return Estimate(elen, e); }

int ZULExpShewchuk::expansion_sum(int elen, double* e, int flen, double* f, double* h) {
  return ExpansionSumPasses(elen, e, flen, f, h);
}

int ZULExpShewchuk::expansion_sum_zeroelim1(int elen, double* e, int flen, double* f, double* h) {
  const int len = ExpansionSumPasses(elen, e, flen, f, h);
  int out = 0;
  for (int i = 0; i < len; ++i) {
    const double h_now = h[i];
    if (h_now != 0.0) h[out++] = h_now;
  }
  // All components zero: h[0] is one of them, so the value 0 is in place.
  return out == 0 ? 1 : out;
}

int ZULExpShewchuk::expansion_sum_zeroelim2(int elen, double* e, int flen, double* f, double* h) {
  // As expansion_sum, but each pass compacts its output: the pass over the
  // current h restarts at index 0 and writes only nonzero error terms, at or
  // below the index it reads.  The carry of a pass is stored when nonzero (or
  // when it is the only component), so the result is zero-free.
  double q = f[0];
  int out = 0;
  for (int i = 0; i < elen; ++i) {
    const double e_now = e[i];
    double q_new, hh;
    TwoSum(q, e_now, q_new, hh);
    q = q_new;
    if (hh != 0.0) h[out++] = hh;
  }
  if (q != 0.0 || out == 0) h[out++] = q;
  int len = out;
  for (int fi = 1; fi < flen; ++fi) {
    q = f[fi];
    out = 0;
    for (int i = 0; i < len; ++i) {
      const double h_now = h[i];
      double q_new, hh;
      TwoSum(q, h_now, q_new, hh);
      q = q_new;
      if (hh != 0.0) h[out++] = hh;
    }
    if (q != 0.0 || out == 0) h[out++] = q;
    len = out;
  }
  return len;
}

int ZULExpShewchuk::fast_expansion_sum(int elen, double* e, int flen, double* f, double* h) {
  return MergeExpansions<false>(elen, e, flen, f, h);
}

int ZULExpShewchuk::fast_expansion_sum_zeroelim(int elen, const double* e, int flen, const double* f,
                                                double* h) {
  return FastExpansionSumZeroelim(elen, e, flen, f, h);
}

namespace {

// Linear-Expansion-Sum: the merged components g_i (increasing magnitude) are
// accumulated into a two-term sum Q + q.  Fast-Two-Sum(g_i, q) is valid since
// q is below g_i's order; Two-Sum(Q, R) renormalises.  The error term of the
// first is final.  Valid for merely nonoverlapping inputs.
template <bool kEliminate>
int LinearExpansionSum(int elen, const double* e, int flen, const double* f, double* h) {
  double e_now = e[0];
  double f_now = f[0];
  int ei = 0;
  int fi = 0;
  // Next merged component; requires one input not yet exhausted.
  auto next = [&]() {
    double g;
    if (ei < elen && (fi >= flen || TakeE(e_now, f_now))) {
      g = e_now;
      if (++ei < elen) e_now = e[ei];
    } else {
      g = f_now;
      if (++fi < flen) f_now = f[fi];
    }
    return g;
  };
  const double g0 = next();
  const double g1 = next();
  double q_big, q;
  FastTwoSum(g1, g0, q_big, q);
  int hi = 0;
  for (int count = 2; count < elen + flen; ++count) {
    const double g = next();
    double r, hh;
    FastTwoSum(g, q, r, hh);
    double q_new;
    TwoSum(q_big, r, q_new, q);
    q_big = q_new;
    if (!kEliminate || hh != 0.0) h[hi++] = hh;
  }
  if (!kEliminate) {
    h[hi] = q;
    h[hi + 1] = q_big;
    return hi + 2;
  }
  if (q != 0.0) h[hi++] = q;
  if (q_big != 0.0 || hi == 0) h[hi++] = q_big;
  return hi;
}

}  // namespace

int ZULExpShewchuk::linear_expansion_sum(int elen, double* e, int flen, double* f, double* h) {
  return LinearExpansionSum<false>(elen, e, flen, f, h);
}

int ZULExpShewchuk::linear_expansion_sum_zeroelim(int elen, double* e, int flen, double* f, double* h) {
  return LinearExpansionSum<true>(elen, e, flen, f, h);
}

int ZULExpShewchuk::grow_expansion(int elen, double* e, double b, double* h) {
  // Two-Sum of the running sum Q into each component in turn: every error
  // term is exact and below the next component.  e[i] is read before h[i] is
  // written, so h may be e.
  double q = b;
  for (int i = 0; i < elen; ++i) {
    const double e_now = e[i];
    double q_new;
    TwoSum(q, e_now, q_new, h[i]);
    q = q_new;
  }
  h[elen] = q;
  return elen + 1;
}

int ZULExpShewchuk::grow_expansion_zeroelim(int elen, double* e, double b, double* h) {
  double q = b;
  int hi = 0;
  for (int i = 0; i < elen; ++i) {
    const double e_now = e[i];
    double q_new, hh;
    TwoSum(q, e_now, q_new, hh);
    q = q_new;
    if (hh != 0.0) h[hi++] = hh;
  }
  if (q != 0.0 || hi == 0) h[hi++] = q;
  return hi;
}

int ZULExpShewchuk::scale_expansion(int elen, double* e, double b, double* h) {
  // As ScaleExpansionZeroelim, keeping zeros; the second renormalisation is
  // a Two-Sum here, as published for the general form.
  double b_hi, b_lo;
  Split(b, b_hi, b_lo);
  double q;
  TwoProductPresplit(e[0], b, b_hi, b_lo, q, h[0]);
  int hi = 1;
  for (int i = 1; i < elen; ++i) {
    double p1, p0, sum;
    TwoProductPresplit(e[i], b, b_hi, b_lo, p1, p0);
    TwoSum(q, p0, sum, h[hi]);
    ++hi;
    TwoSum(p1, sum, q, h[hi]);
    ++hi;
  }
  h[hi] = q;
  return elen + elen;
}

int ZULExpShewchuk::scale_expansion_zeroelim(int elen, const double* e, double b, double* h) {
  return ScaleExpansionZeroelim(elen, e, b, h);
}
