// The crossing kernel of a pair and the four value functions, over the
// three cascade types: how the two curves meet at each point that the
// intersection kernel found.
//
// The value at P is the sign of t1 x t2 for the curves' tangent directions
// at P, each curve directed from extremity1 to extremity2; an arc's tangent
// is t = o perp(P - C) for its orientation o and center C, with
// perp(w) = (-w.y, w.x).  At a tangent contact (t1 x t2 = 0) it is the side
// on which the second curve lies near P, seen along the first curve's
// direction: +1 left, -1 right.
//
// Transversal values.  A segment's direction is d = (-b, a) for its line
// a u + b v + c = 0, and d x perp(w) = d . w.  So
//   segment, arc:  t1 x t2 = o d . (P - C),
//   arc, segment:  the negation,
//   arc, arc:      t1 x t2 = o1 o2 (P - C1) x (P - C2)
//                          = o1 o2 (C2 - C1) x (P - C1),
//   two segments:  d1 x d2 = a1 b2 - a2 b1.
// For two arcs, the radical line (a, b, c) (ZULExpLineCircleInternal.h) has
// (a, b) a positive multiple of C2 - C1 and passes through P; with its
// direction d = (-b, a), (C2 - C1) x (P - C1) has the sign of d . (P - C1),
// as (a, b) x d = a^2 + b^2 > 0 and (a, b) x (F - C1) = 0 for the foot F
// of C1 on the line.  Both arc cases therefore rest on one sign,
// SideAlongLine: sgn(d . (P - C)) for a line through P and a circle through
// P.  It is decided as the sign of P - F along the line, F = (B/A, B'/A)
// (the foot, in the line-circle solver's terms), which compares one
// coordinate of P with its own center.  The direct form
// a (D P.y - Y) - b (D P.x - X) sets two quadratic numbers whose centers are
// both F against each other: their difference of centers is exactly zero,
// which no filtered stage can decide, and every transversal crossing would
// go on to the exact stage.
//
// Tangent contacts are the points the intersection kernel marked
// `touching` (a double root of a line and a circle, or of two circles not
// on one circle), or a side of 0:
//   segment, arc:  the arc lies on the side of its center:
//                  sgn(n . (S - C)) for the right-hand normal n = (a, b)
//                  and any S on the line, that is -o sgn(D c + a X + b Y);
//   arc, segment:  the line lies outside the circle, away from the disk:
//                  -o (the disk is on the left of a counterclockwise arc).
//                  The arc's tangent at P compared with the segment's
//                  direction gives the same, whichever way the segment
//                  runs; the directions of the two chords would not;
//   arc, arc:      C2 located on the segment from C1 to P: strictly inside
//                  (the second circle inside the first) o1, beyond either
//                  end (outside each other, or the first inside the
//                  second) -o1, at an end (no such pair of distinct
//                  circles) 0.
#include <cstdint>

#include "kernels/ZULExpLineCircleInternal.h"
#include "kernels/ZULExpLocateInternal.h"
#include "kernels/ZULExpPairCascadeInternal.h"

namespace {

namespace lc = zulexp_line_circle;
using zulexp_detail::Sgn;

// s t for signs that may be -2 (undecided): -2 when either is.
inline int Times(int s, int t) noexcept { return s == -2 || t == -2 ? -2 : s * t; }

// sgn(d . (P - C)), d = (-b, a) the line's direction, for P on the line and
// on the circle: -sgn(b) sgn(P.x - B/A) when b is not zero (P - F = l d has
// abscissa -l b), else sgn(a) sgn(P.y - B'/A).  0 for a line without
// direction (a = b = 0: the circles of two arcs with one center).
template <class N>
int SideAlongLine(const lc::Line<N>& line, const ZULExpArcData<N>& circle,
                  const ZULExpTranslatedPoint<N>& p) {
  const int sb = Sgn(line.b);
  if (sb == -2) return -2;
  const int sa = sb != 0 ? 1 : Sgn(line.a);
  if (sa == -2) return -2;
  if (sa == 0) return 0;
  const lc::Setup<N> s = lc::LineCircleSetup(line, circle);
  if (sb != 0) {
    const int u = ZULExpCompareNumbers(p.x, lc::Ratio(lc::AbscissaB(s, line, circle), s.A));
    return Times(-sb, u);
  }
  return Times(sa, ZULExpCompareNumbers(p.y, lc::Ratio(lc::OrdinateB(s, line, circle), s.A)));
}

// The segment-arc value, the segment first.  `tangent` tells whether the
// point is a tangent contact.
template <class N>
int SegmentFirstValue(const ZULExpSegmentData<N>& s, const ZULExpArcData<N>& circle,
                      const ZULExpIntersectionRecord& record, const ZULExpTranslatedPoint<N>& p,
                      bool& tangent) {
  const int o = circle.orientation;
  if (o == -2) return -2;
  tangent = record.touching;
  if (!tangent) {
    const int side = SideAlongLine(lc::Line<N>{s.a, s.b, s.c}, circle, p);
    if (side != 0) return Times(o, side);
    tangent = true;
  }
  N k = circle.D * s.c;
  k += s.a * circle.X;
  k += s.b * circle.Y;
  return Times(-o, Sgn(k));
}

// Two arcs tangent at P: where the second center lies on the segment from
// the first center to P.
template <class N>
int TangentArcsValue(const ZULExpArcData<N>& d1, const ZULExpArcData<N>& d2,
                     const ZULExpTranslatedPoint<N>& p) {
  ZULExpTranslatedPoint<N> c1, c2;
  c1.x = lc::Ratio(N(d1.X), d1.D);
  c1.y = lc::Ratio(N(d1.Y), d1.D);
  c2.x = lc::Ratio(N(d2.X), d2.D);
  c2.y = lc::Ratio(N(d2.Y), d2.D);
  const int sx = ZULExpCompareNumbers(c1.x, p.x);
  const int sy = ZULExpCompareNumbers(c1.y, p.y);
  const int r = LocateOnSegment(c2, c1, p, sx, sy);
  if (r == -2) return -2;
  if (r == 1) return d1.orientation;
  if (r == -1) return -d1.orientation;
  return 0;
}

// ---- the value of a record's point at level T, per type pair ----

template <class T>
int Value(ZULExpCrossingComputation<ZULExpPreparedSegment, ZULExpPreparedSegment>& c,
          ZULExpIntersectionRecord&) {
  using N = ZULExpStageNumber<T>;
  const ZULExpSegmentData<N>& l1 = c.first.template Data<T>();
  const ZULExpSegmentData<N>& l2 = c.second.template Data<T>();
  N dd = l1.a * l2.b;
  dd -= l2.a * l1.b;
  return Sgn(dd);
}

template <class T>
int Value(ZULExpCrossingComputation<ZULExpPreparedSegment, ZULExpPreparedArc>& c,
          ZULExpIntersectionRecord& r) {
  bool tangent = false;
  return SegmentFirstValue(c.first.template Data<T>(), c.second.template Data<T>(), r, r.template Point<T>(),
                           tangent);
}

template <class T>
int Value(ZULExpCrossingComputation<ZULExpPreparedArc, ZULExpPreparedSegment>& c,
          ZULExpIntersectionRecord& r) {
  const auto& circle = c.first.template Data<T>();
  bool tangent = false;
  const int v = SegmentFirstValue(c.second.template Data<T>(), circle, r, r.template Point<T>(), tangent);
  if (tangent) return -circle.orientation;
  return v == -2 ? -2 : -v;
}

template <class T>
int Value(ZULExpCrossingComputation<ZULExpPreparedArc, ZULExpPreparedArc>& c, ZULExpIntersectionRecord& r) {
  using N = ZULExpStageNumber<T>;
  const ZULExpArcData<N>& d1 = c.first.template Data<T>();
  const ZULExpArcData<N>& d2 = c.second.template Data<T>();
  if (d1.orientation == -2 || d2.orientation == -2) return -2;
  const ZULExpTranslatedPoint<N>& p = r.template Point<T>();
  if (!r.touching) {
    const lc::RadicalLine<N> radical = lc::MakeRadicalLine(d1, d2);
    const int side = SideAlongLine(lc::Line<N>{radical.a, radical.b, radical.c}, d1, p);
    if (side != 0) return Times(d1.orientation * d2.orientation, side);
  }
  return TangentArcsValue(d1, d2, p);
}

}  // namespace

// The crossing kernel at level L.  A record found (status 1) but attempted
// and not certain at L (an earlier kernel could not build its point here,
// or a rollback marked the level unsafe) leaves the work to the next level.
// Records still undecided, or qualifying records never worked on at L, are
// made at L by running the intersection kernel again (it keeps what the
// records already hold and stores this level's points).  A record
// qualifies when it is a found point without a value, inside both curves
// unless `crossings_at_extremities` is set.
template <class T, class C1, class C2>
int CrossingKernel(ZULExpCrossingComputation<C1, C2>& c) {
  constexpr std::uint32_t kLevel = ZULExpLevelOf<T>;
  ZULExpIntersectionRecord* const records[2] = {&c.state.record1, &c.state.record2};
  for (const ZULExpIntersectionRecord* r : records) {
    if (r->status == 1 && (r->attempted & kLevel) != 0 && (r->certain & kLevel) == 0) return -2;
  }
  auto rerun = [&c]() {
    c.recomputed = true;
    return zulexp_detail::RerunPairKernel<T>(c.first, c.second, c.state, false, c.strict, c.conversion_flag);
  };
  if (records[0]->status == -2 || records[1]->status == -2) {
    const int s = rerun();
    if (s < 0) return s;
  }
  auto qualifies = [&c](const ZULExpIntersectionRecord& r) {
    return r.status == 1 && r.crossing == -2 &&
           (c.crossings_at_extremities || (r.position1 == 1 && r.position2 == 1));
  };
  for (const ZULExpIntersectionRecord* r : records) {
    if (qualifies(*r) && (r->attempted & kLevel) == 0) {
      const int s = rerun();
      if (s < 0) return s;
      break;
    }
  }
  int answer = 0;
  for (ZULExpIntersectionRecord* r : records) {
    if (!qualifies(*r)) continue;
    if ((r->certain & kLevel) != 0) r->crossing = Value<T>(c, *r);
    if (r->crossing == -2) answer = -2;
  }
  return answer;
}

#define ZULEXP_INSTANTIATE_CROSSING(C1, C2)                                                \
  template int CrossingKernel<ZULExpDynamic, C1, C2>(ZULExpCrossingComputation<C1, C2>&);  \
  template int CrossingKernel<ZULExpInterval, C1, C2>(ZULExpCrossingComputation<C1, C2>&); \
  template int CrossingKernel<ZULExpFloatRingExtensionTS, C1, C2>(ZULExpCrossingComputation<C1, C2>&);

ZULEXP_INSTANTIATE_CROSSING(ZULExpPreparedSegment, ZULExpPreparedSegment)
ZULEXP_INSTANTIATE_CROSSING(ZULExpPreparedSegment, ZULExpPreparedArc)
ZULEXP_INSTANTIATE_CROSSING(ZULExpPreparedArc, ZULExpPreparedSegment)
ZULEXP_INSTANTIATE_CROSSING(ZULExpPreparedArc, ZULExpPreparedArc)
