// The segment-segment intersection kernel, over the three cascade types.
//
// In coordinates translated by the pair's origin, segment i lies on the
// line ai u + bi v + ci = 0 (ZULExpSegmentData).  The lines cross when
//   Dd = a1 b2 - a2 b1
// is not zero, at the rational point (Cramer's rule)
//   u = (b1 c2 - b2 c1) / Dd,   v = (c1 a2 - c2 a1) / Dd,
// which is then placed on both segments by coordinate comparisons alone.
// Parallel lines are the same line when E = b1 c2 - b2 c1 is zero as well.
// E reads the abscissa numerator only, so for two vertical segments
// (b1 = b2 = 0) it is always zero: that is sound only because such segments
// reach the test after the box test (their boxes overlap, so they lie on
// one vertical line) or with a common defining point.  The box test must
// therefore stay ahead of the collinearity test.
//
// Cached decisions of the pair state: [0] boxes overlap, [7] sign of Dd,
// [8] sign of E (only when Dd = 0).  A later level finds them decided.
//
// Two additions keep the common cases at the dynamic level, both from the
// input doubles with error-free transformations in rounding to nearest: the
// doubles of a crossing inside both segments (AccurateCrossing, a
// double-double evaluation with a proven bound), and the exact test that
// places a crossing at an extremity (SnapToExtremity, a T-junction).
// Collinear segments sharing a stretch report the ends of the common part
// (CollinearOverlap).
#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "kernels/ZULExpCommonStretchInternal.h"
#include "kernels/ZULExpLocateInternal.h"
#include "kernels/ZULExpPairCascadeInternal.h"
#include "numbers/ZULExpFenvInternal.h"
#include "predicates/ZULExpShewchukInternal.h"

namespace {

using SegmentPair = ZULExpIntersectionComputation<ZULExpPreparedSegment, ZULExpPreparedSegment>;

constexpr int kBoxDecision = 0;
constexpr int kParallelDecision = 7;
constexpr int kCollinearDecision = 8;

const ZULExpLazinessControl kBoxControl{};

using zulexp_detail::AcceptShared;
using zulexp_detail::OtherEndOnCurve;
using zulexp_detail::SameDoubles;

// Two segments on one line sharing a stretch: the ends of the common part
// (CommonStretchEnds).  0, 1, 2 points, or -2 undecided.
template <class T>
int CollinearOverlap(SegmentPair& c) {
  return zulexp_detail::CommonStretchEnds<T>(c);
}

// ---- the crossing's doubles at the dynamic level ----
//
// The dynamic filter decides where two segments cross, but its error bound
// on the rational point ((k + 2) u B with counts k of 6 to 8 for Cramer's
// numerators and Dd) is several ulps wide, too wide to prove the accuracy
// of the reported doubles, which would send nearly every crossing on to the
// interval or exact stage just to be converted.  The doubles are therefore
// computed here from the input coordinates in double-double arithmetic,
// with a proven error bound, when the caller rounds to nearest (the
// error-free transformations below are exact only there).  Underflow and
// overflow raise the flags that the stage's test reads, after which nothing
// computed here is used.  u = 2^-53 below.

struct TwoTerm {
  double hi, lo;  // the value hi + lo exactly
};

// Knuth's two-sum: s + e = a + b exactly.
inline TwoTerm TwoSum(double a, double b) noexcept {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// Veltkamp's split and Dekker's product: p + e = a b exactly.
inline void Split(double a, double& h, double& l) noexcept {
  const double c = 134217729.0 * a;  // 2^27 + 1
  h = c - (c - a);
  l = a - h;
}
inline TwoTerm TwoProduct(double a, double b) noexcept {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}

// The exact product in the form a caller picks: Dekker's above, or with
// kFused the fused one, p = a b and e = fma(a, b, -p) (compiled into the
// FMA twin of AccurateCrossing below only).  Both give the exact error of
// the product when Dekker's splitting neither overflows nor underflows,
// and then the same two doubles.
template <bool kFused>
[[gnu::always_inline]] inline TwoTerm ExactProduct(double a, double b) noexcept {
  if constexpr (kFused) {
    const double p = a * b;
    return {p, __builtin_fma(a, b, -p)};
  } else {
    return TwoProduct(a, b);
  }
}

// A value hi + lo within err of the exact one.
struct Approximated {
  double hi, lo, err;
};

// a d - b c for a, b, c, d given exactly as two terms with |lo| <= u |hi|
// (differences of doubles by TwoSum).  With S = |A D| + |B C| over the high
// parts, every dropped or rounded term is of order u^2 S: the low products
// and the low parts of the two exact products are at most about u S each,
// the five roundings among them cost at most u times their sum, and the
// products of two low parts are below 2 u^2 S; the total stays under
// 32 u^2 S = 2^-101 S.  The bound used, 2^-96 S, covers it 32 times over
// (and the rounding of S itself).
template <bool kFused>
[[gnu::always_inline]] inline Approximated Determinant(const TwoTerm& a, const TwoTerm& d, const TwoTerm& b,
                                                       const TwoTerm& c) noexcept {
  const TwoTerm p = ExactProduct<kFused>(a.hi, d.hi);
  const TwoTerm q = ExactProduct<kFused>(b.hi, c.hi);
  const TwoTerm h = TwoSum(p.hi, -q.hi);
  const double cross = (a.hi * d.lo + a.lo * d.hi) - (b.hi * c.lo + b.lo * c.hi);
  const double lo = h.lo + ((p.lo - q.lo) + cross);
  const TwoTerm r = TwoSum(h.hi, lo);
  return {r.hi, r.lo, (std::fabs(p.hi) + std::fabs(q.hi)) * 0x1p-96};
}

// The spacing of the doubles at m >= 0: 2^(ilogb(m) - 52) for normal m
// (infinity for an infinite m), 2^-1074 below 2^-1022 and for a NaN.  Built
// from m's exponent field: a normal spacing when the field E is above 52,
// else the subnormal 2^(E - 1075).
double SpacingAt(double m) noexcept {
  if (!(m >= 0x1p-1022)) return 0x1p-1074;
  const std::uint64_t field = std::bit_cast<std::uint64_t>(m) & 0x7ff0000000000000u;
  if (field == 0x7ff0000000000000u) return m;
  constexpr std::uint64_t k52 = std::uint64_t{52} << 52;
  if (field > k52) return std::bit_cast<double>(field - k52);
  return std::bit_cast<double>(std::uint64_t{1} << ((field >> 52) - 1));
}

// x0 + dx t rounded to a double, for dx = x1 - x0 exactly as two terms and
// t = q0 + q1 within et (a bound on |t - exact t|): the result, or false
// when the error bound does not prove it within one spacing of
// max(|origin|, |result| / 2).  Then the result is within two spacings of
// max(|exact|, |origin|): one for the error, one for the final rounding to
// nearest (at most half a spacing of the result, which is at most twice
// the spacing of half of it).  `refined` asks for the error to stay below
// an eighth of the result's spacing as well, so that the result is within
// one spacing of the exact value, as the refined exact conversion is.
//
// Error: the exact value is x0 + (Xh + Xl)(q0 + q1); TwoProduct(Xh, q0)
// and TwoSum(x0, g) are exact, and the three small products and two sums
// of the correction are rounded at terms of order u |g| and u |c|, so they
// cost under 20 u^2 (|g| + |c|) < 2^-96 (|g| + |c|); the error of t costs
// |Xh + Xl| et <= (1 + u) |Xh| et.
template <bool kFused>
[[gnu::always_inline]] inline bool RoundAlong(double x0, const TwoTerm& dx, double q0, double q1, double et,
                                              double origin, bool refined, double& out) noexcept {
  const TwoTerm g = ExactProduct<kFused>(dx.hi, q0);
  const double corr = g.lo + ((dx.hi * q1 + dx.lo * q0) + dx.lo * q1);
  const TwoTerm c = TwoSum(x0, g.hi);
  const double r = c.hi + (c.lo + corr);
  const double err = std::fabs(dx.hi) * et * 1.0000001 + (std::fabs(g.hi) + std::fabs(c.hi)) * 0x1p-96;
  const double ao = std::fabs(origin), half = std::fabs(r) * 0.5;
  if (!std::isfinite(r) || !(err <= SpacingAt(std::max(half, ao)))) return false;
  if (refined && !(err <= SpacingAt(std::fabs(r)) * 0.125)) return false;
  out = r;
  return true;
}

// The doubles of the crossing of s1 and s2 (lines that cross), from s1's
// parametrisation x1 + t (x2 - x1) with
//   t = ((A2 - A1) x (B2 - A2)) / ((B1 - A1) x (B2 - A2)).
// False when the mode is not rounding to nearest or the bounds do not prove
// the accuracy (lines too close to parallel for double-double).
template <bool kFused>
[[gnu::always_inline]] inline bool CrossingDoubles(const ZULExpSegment2D& s1, const ZULExpSegment2D& s2,
                                                   const double* origin, bool refined, double& x, double& y) {
  if (zulexp_detail::GetSseRound() != FE_TONEAREST) return false;
  const TwoTerm dx1 = TwoSum(s1.extr2_x(), -s1.extr1_x());
  const TwoTerm dy1 = TwoSum(s1.extr2_y(), -s1.extr1_y());
  const TwoTerm dx2 = TwoSum(s2.extr2_x(), -s2.extr1_x());
  const TwoTerm dy2 = TwoSum(s2.extr2_y(), -s2.extr1_y());
  const TwoTerm wx = TwoSum(s2.extr1_x(), -s1.extr1_x());
  const TwoTerm wy = TwoSum(s2.extr1_y(), -s1.extr1_y());
  const Approximated d = Determinant<kFused>(dx1, dy2, dy1, dx2);
  const Approximated n = Determinant<kFused>(wx, dy2, wy, dx2);
  const double ad = std::fabs(d.hi);
  if (!(d.err <= ad * 0x1p-20)) return false;
  // t = q0 + q1: q0 = nh / dh, then the remainder n - q0 d (nh - m is exact
  // by Sterbenz's lemma, m being q0 dh within two roundings of nh) over dh.
  // The quotient's own rounding and the remainder's are below 2^-96 |q0|
  // (about 25 u^2 |q0|); the errors of n and d add (en + |t| ed) / |d|,
  // with |d| >= 0.99 |dh| as ed <= 2^-20 |dh| and |dl| <= u |dh|.
  const double q0 = n.hi / d.hi;
  const TwoTerm m = ExactProduct<kFused>(q0, d.hi);
  const double rem = ((n.hi - m.hi) - m.lo) + (n.lo - q0 * d.lo);
  const double q1 = rem / d.hi;
  const double aq = std::fabs(q0);
  const double et = (aq * 0x1p-96 + (n.err + aq * d.err * 1.01) / (ad * 0.99)) * 1.0000001;
  if (!std::isfinite(et)) return false;
  return RoundAlong<kFused>(s1.extr1_x(), dx1, q0, q1, et, origin[0], refined, x) &&
         RoundAlong<kFused>(s1.extr1_y(), dy1, q0, q1, et, origin[1], refined, y);
}

// The two instances: Dekker's products, and the fused ones for processors
// that have FMA (the library's target does not assume it).
bool CrossingDoublesDekker(const ZULExpSegment2D& s1, const ZULExpSegment2D& s2, const double* origin,
                           bool refined, double& x, double& y) {
  return CrossingDoubles<false>(s1, s2, origin, refined, x, y);
}
[[gnu::target("fma")]] bool CrossingDoublesFused(const ZULExpSegment2D& s1, const ZULExpSegment2D& s2,
                                                 const double* origin, bool refined, double& x, double& y) {
  return CrossingDoubles<true>(s1, s2, origin, refined, x, y);
}

// Whether the processor has FMA, asked once.
bool FusedProducts() noexcept {
  static const bool fused = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
  }();
  return fused;
}

// Coordinates for which Dekker's products in CrossingDoubles are exact and
// so equal to the fused ones: 0, or of magnitude in [2^-50, 2^50].  Every
// value of the determinants is then a multiple of 2^-204 below 2^105
// (products of differences of such coordinates, multiples of 2^-102); a
// quotient q0 of them that reaches a product lies in [2^-308, 2^308], so
// that the splitting of every factor stays below 2^336 and every partial
// product of two split halves above 2^-470: no overflow and no underflow.
inline bool DekkerExactCoordinate(double c) noexcept {
  const double a = std::fabs(c);
  return (a == 0.0) | ((a >= 0x1p-50) & (a <= 0x1p50));
}
inline bool DekkerExactSegment(const ZULExpSegment2D& s) noexcept {
  return DekkerExactCoordinate(s.extr1_x()) & DekkerExactCoordinate(s.extr1_y()) &
         DekkerExactCoordinate(s.extr2_x()) & DekkerExactCoordinate(s.extr2_y());
}

// The doubles of the crossing (CrossingDoubles), through the fused
// products where they give the same doubles.
bool AccurateCrossing(const ZULExpSegment2D& s1, const ZULExpSegment2D& s2, const double* origin, bool refined,
                      double& x, double& y) {
  if (DekkerExactSegment(s1) && DekkerExactSegment(s2) && FusedProducts()) {
    return CrossingDoublesFused(s1, s2, origin, refined, x, y);
  }
  return CrossingDoublesDekker(s1, s2, origin, refined, x, y);
}

// ---- extremities of one segment on the other's line, exactly ----
//
// A crossing at an extremity of a segment (a T-junction) is a comparison
// that is exactly zero, which no filtered bound proves.  It is decided here
// at the dynamic level from the input doubles: the lines cross in one
// point, so the crossing is the extremity E of S exactly when E lies on the
// line of the other segment L, that is when the orientation of (L.e1, L.e2,
// E) is zero.  That sign is computed exactly: the differences are exact as
// two terms (TwoSum), the cross product is then the sum of sixteen exact
// products (TwoProduct), summed exactly by Shewchuk's Grow-Expansion with
// zero elimination; the expansion's sign is that of its largest component.
// Rounding to nearest only, as for every error-free transformation.

// e: a nonoverlapping expansion of n components, increasing magnitude;
// adds b exactly and returns the new length (at most n + 1).
int GrowExpansion(double* e, int n, double b) noexcept {
  double q = b;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const TwoTerm t = TwoSum(q, e[i]);
    if (t.lo != 0.0) e[k++] = t.lo;
    q = t.hi;
  }
  if (q != 0.0) e[k++] = q;
  return k;
}

// The exact sign of (b - a) x (p - a).
int ExactOrientation(const ZULExpPoint2D& a, const ZULExpPoint2D& b, const ZULExpPoint2D& p) noexcept {
  const TwoTerm ux = TwoSum(b.x, -a.x), uy = TwoSum(b.y, -a.y);
  const TwoTerm vx = TwoSum(p.x, -a.x), vy = TwoSum(p.y, -a.y);
  double e[17];
  int n = 0;
  auto add_product = [&](const TwoTerm& f, const TwoTerm& g, bool negate) {
    for (double x : {f.hi, f.lo}) {
      for (double y : {g.hi, g.lo}) {
        const TwoTerm t = TwoProduct(x, y);
        if (t.lo != 0.0) n = GrowExpansion(e, n, negate ? -t.lo : t.lo);
        if (t.hi != 0.0) n = GrowExpansion(e, n, negate ? -t.hi : t.hi);
      }
    }
  };
  add_product(ux, vy, false);
  add_product(uy, vx, true);
  return n == 0 ? 0 : (e[n - 1] > 0.0 ? 1 : -1);
}

// A placement of the crossing on s that the dynamic level left undecided:
// at s's extremity1 or extremity2 when that extremity lies on l's line
// (then the record's point becomes that extremity, as a placement at an
// extremity does), else still undecided.
template <class T>
ZULExpPlacement SnapToExtremity(ZULExpIntersectionRecord& record, const ZULExpPreparedSegment& s,
                                const ZULExpPreparedSegment& l) {
  if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_DYNAMIC) {
    if (zulexp_detail::GetSseRound() == FE_TONEAREST) {
      const ZULExpSegment2D& ks = s.segment();
      const ZULExpSegment2D& kl = l.segment();
      if (ExactOrientation(kl.extremity1(), kl.extremity2(), ks.extremity1()) == 0) {
        StorePoint<T>(record, s.Data<T>().start);
        return {1, 0};
      }
      if (ExactOrientation(kl.extremity1(), kl.extremity2(), ks.extremity2()) == 0) {
        StorePoint<T>(record, s.Data<T>().end);
        return {1, 2};
      }
    }
  }
  return {-2, -2};
}

// Accepts record 1's point, placed at the two positions.  A point at an
// extremity of either segment is that extremity exactly (the placement
// proved it and stored the extremity as the point): its doubles are the
// extremity's, at every level.  At the dynamic level a crossing inside both
// segments takes its doubles from AccurateCrossing when that proves them,
// since the filter's own bound hardly ever can.  Everything else goes
// through AcceptPoint.
template <class T>
int AcceptCrossing(SegmentPair& c, int position1, int position2) {
  const ZULExpSegment2D* at = nullptr;
  bool second_end = false;
  if (position1 != 1) {
    at = &c.first.segment();
    second_end = position1 == 2;
  } else if (position2 != 1) {
    at = &c.second.segment();
    second_end = position2 == 2;
  }
  double x, y;
  bool found = false;
  if (at != nullptr) {
    x = second_end ? at->extr2_x() : at->extr1_x();
    y = second_end ? at->extr2_y() : at->extr1_y();
    found = true;
  } else if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_DYNAMIC) {
    found = AccurateCrossing(c.first.segment(), c.second.segment(), c.origin, c.conversion_flag, x, y);
  }
  if (!found) return AcceptPoint<T>(c.record1, position1, position2, c.conversion_flag);
  ZULExpIntersectionRecord& r = c.record1;
  r.x = x;
  r.y = y;
  r.position1 = position1;
  r.position2 = position2;
  r.status = 1;
  return 1;
}

// The sign of (b - a) x (p - a) when the plain double evaluation proves it
// (the first stage of the adaptive orientation: |det| above
// kCcwErrBoundA (|l| + |r|), valid in round to nearest without underflow
// or overflow, which the caller tests through the flags), else 0.
inline int FilteredOrientation(const ZULExpPoint2D& a, const ZULExpPoint2D& b, const ZULExpPoint2D& p) noexcept {
  const double l = (b.x - a.x) * (p.y - a.y);
  const double r = (b.y - a.y) * (p.x - a.x);
  const double det = l - r;
  const double bound = zulexp_shewchuk::kCcwErrBoundA * (std::fabs(l) + std::fabs(r));
  return (det > bound) - (-det > bound);
}

// Two segments decided from their doubles in round to nearest by the
// orientation filter: 0 when one lies strictly on one side of the other's
// line, 1 when they cross inside both and the crossing's doubles (x, y,
// within the tolerance, as the kernel's own conversion gives them) are
// proven, with crossing the crossing value, the sign of d1 x d2; -2
// otherwise (then nothing is claimed).  Clears the exception flags on
// entry, as a cascade does.
int SegmentPairFirstTry(const ZULExpSegment2D& s1, const ZULExpSegment2D& s2, const double* origin, bool refined,
                        double& x, double& y, int& crossing) {
  if (zulexp_detail::GetSseRound() != FE_TONEAREST || !zulexp_detail::ClearFPFlags()) return -2;
  const ZULExpPoint2D& a1 = s1.extremity1();
  const ZULExpPoint2D& b1 = s1.extremity2();
  const ZULExpPoint2D& a2 = s2.extremity1();
  const ZULExpPoint2D& b2 = s2.extremity2();
  // A degenerate segment is the kernel's own answer (-3).
  if (SameDoubles(a1, b1) || SameDoubles(a2, b2)) return -2;
  const int o1 = FilteredOrientation(a1, b1, a2), o2 = FilteredOrientation(a1, b1, b2);
  int answer = -2;
  if (o1 != 0 && o1 == o2) {
    answer = 0;  // s2 strictly on one side of s1's line
  } else if (o1 != 0 && o1 == -o2) {
    const int o3 = FilteredOrientation(a2, b2, a1), o4 = FilteredOrientation(a2, b2, b1);
    if (o3 != 0 && o3 == o4) {
      answer = 0;
    } else if (o3 != 0 && o3 == -o4 && AccurateCrossing(s1, s2, origin, refined, x, y)) {
      // Each segment's extremities strictly on both sides of the other's
      // line.  d1 x d2 = d1 x (b2 - a1) - d1 x (a2 - a1), two terms of
      // the signs o2 and -o2: its sign is o2.
      answer = 1;
      crossing = o2;
    }
  }
  if (zulexp_detail::OverUnderflowIn(zulexp_detail::ReadStageStatus())) return -2;
  return answer;
}

}  // namespace

template <class T>
int SegmentSegmentIntersection(SegmentPair& c) {
  using N = ZULExpStageNumber<T>;
  constexpr std::uint32_t kLevel = ZULExpLevelOf<T>;
  ZULExpIntersectionRecord& r1 = c.record1;
  ZULExpIntersectionRecord& r2 = c.record2;
  std::int32_t* decisions = c.state.decisions;
  for (ZULExpIntersectionRecord* r : {&r1, &r2}) {
    r->attempted |= kLevel;
    r->certain &= ~kLevel;
  }
  r2.status = 0;
  // Degenerate input first, before the box test.
  if (c.first.segment().IsDegenerate() || c.second.segment().IsDegenerate()) {
    r1.status = 0;
    return -3;
  }
  if (!r1.shared_defining_point && decisions[kBoxDecision] == -2) {
    c.first.ComputeBox(c.origin, kBoxControl);
    c.second.ComputeBox(c.origin, kBoxControl);
    decisions[kBoxDecision] = BoxesOverlap(*c.first.GetBox(), *c.second.GetBox()) ? 1 : 0;
  }
  if (decisions[kBoxDecision] == 0) {
    r1.status = 0;
    return 0;
  }
  for (int i = 0; i < 2; ++i) {
    ZULExpPreparedSegment& s = i == 0 ? c.first : c.second;
    const int p = s.PrepareLevel<T>(c.origin);
    if (p < 0) {
      r1.status = 0;
      return p;
    }
    if (p == 1) c.prepared_now[i] = true;
  }
  const ZULExpSegmentData<N>& l1 = c.first.Data<T>();
  const ZULExpSegmentData<N>& l2 = c.second.Data<T>();
  // Dd, computed once at this level, when the sign is not yet known or the
  // crossing point needs it.
  N dd;
  bool have_dd = false;
  if (decisions[kParallelDecision] == -2) {
    dd = l1.a * l2.b;
    dd -= l2.a * l1.b;
    have_dd = true;
    decisions[kParallelDecision] = zulexp_detail::Sgn(dd);
    if (decisions[kParallelDecision] == -2) return -2;
  }
  if (decisions[kParallelDecision] != 0) {
    if (r1.shared_defining_point) {
      AcceptShared<T>(c, c.record1);
      return 1;
    }
    if (!have_dd) {
      dd = l1.a * l2.b;
      dd -= l2.a * l1.b;
    }
    N u = l1.b * l2.c;
    u -= l2.b * l1.c;
    N v = l1.c * l2.a;
    v -= l2.c * l1.a;
    ZULExpTranslatedPoint<N> p;
    p.x = ZULExpAlgebraicNumber<N>(ZULExpRationalNumber<N>(std::move(u), N(dd)));
    p.y = ZULExpAlgebraicNumber<N>(ZULExpRationalNumber<N>(std::move(v), std::move(dd)));
    StorePoint<T>(r1, std::move(p));
    if (r1.status == -2) {
      ZULExpPlacement on1 = PlaceOnSegment<T>(r1, c.first);
      if (on1.status == -2) on1 = SnapToExtremity<T>(r1, c.first, c.second);
      int status = on1.status;
      if (status == 1) {
        ZULExpPlacement on2 = PlaceOnSegment<T>(r1, c.second);
        if (on2.status == -2) on2 = SnapToExtremity<T>(r1, c.second, c.first);
        status = on2.status;
        if (status == 1) status = AcceptCrossing<T>(c, on1.position, on2.position);
      }
      r1.status = status;
    }
    return r1.status;
  }
  if (decisions[kCollinearDecision] == -2) {
    N e = l1.b * l2.c;
    e -= l2.b * l1.c;
    decisions[kCollinearDecision] = zulexp_detail::Sgn(e);
    if (decisions[kCollinearDecision] == -2) {
      r1.status = 0;
      return -2;
    }
  }
  if (decisions[kCollinearDecision] != 0) {
    r1.status = 0;
    return 0;
  }
  if (r1.shared_defining_point && !r2.shared_defining_point) {
    // One common extremity: the segments meet only there unless the other
    // end of either lies on the other segment.
    const int a = OtherEndOnCurve<T>(c.first, c.second);
    if (a == -2) return -2;
    const int b = a == 1 ? 1 : OtherEndOnCurve<T>(c.second, c.first);
    if (b == -2) return -2;
    if (a == 0 && b == 0) {
      AcceptShared<T>(c, c.record1);
      r1.touching = true;
      r1.crossing = 0;
      return 1;
    }
  }
  if (c.strict) {
    r1.status = 0;
    r2.status = 0;
    return -1;
  }
  return CollinearOverlap<T>(c);
}

template int SegmentSegmentIntersection<ZULExpDynamic>(SegmentPair&);
template int SegmentSegmentIntersection<ZULExpInterval>(SegmentPair&);
template int SegmentSegmentIntersection<ZULExpFloatRingExtensionTS>(SegmentPair&);

// The answer, the point and the counters of a first try are those the pair
// function gives the same two segments.
int ZULExpIntersectSegmentPairEntry(const ZULExpObject2D& first, const ZULExpObject2D& second,
                                    const ZULExpEvaluationContext& context, ZULExpIntersectionPoint& p1,
                                    ZULExpIntersectionPoint& p2) {
  if (context.laziness->use_dynamic) {
    const auto& s1 = static_cast<const ZULExpSegment2D&>(first);
    const auto& s2 = static_cast<const ZULExpSegment2D&>(second);
    const double origin[2] = {s1.extr1_x(), s1.extr1_y()};
    double x, y;
    int crossing = -2;
    const int r = SegmentPairFirstTry(s1, s2, origin, context.conversion_flag, x, y, crossing);
    if (r >= 0) {
      ++context.laziness->intersections[0];
      if (r == 1) {
        p1 = ZULExpIntersectionPoint();
        p1.object1 = &first;
        p1.object2 = &second;
        p1.x = x;
        p1.y = y;
        p1.position1 = 1;
        p1.position2 = 1;
        p1.defined = true;
        if (context.compute_crossings) {
          ++context.laziness->crossings[0];
          p1.crossing = crossing > 0 ? 1 : 0;
        }
      }
      return r;
    }
  }
  return ZULExpIntersectPairEntry<ZULExpSegment2D, ZULExpSegment2D>(first, second, context, p1, p2);
}
