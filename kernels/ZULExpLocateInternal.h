// Locating a point on a curve it is known to lie on, and placing a
// candidate intersection point on the curves of its pair.  Written once over
// the number type N of a level (ZULExpDynamic, ZULExpDownwardInterval for
// the interval stage, ZULExpFloatRingExtensionTS); every decision is a
// comparison of two algebraic coordinates (ZULExpCompareNumbers), and for
// arcs the orientation and the convexity of the piece concerned: no product
// of two algebraic coordinates is formed.
//
// Position codes: 0 at the first reference point A, 1 strictly between, 2 at
// the second reference point B, -1 outside, -2 undecided at this level.
//
// Direction signs sx = sign(A.x - B.x), sy = sign(A.y - B.y): -1, 0, +1, or
// -2 when undecided.
#pragma once

#include <cstdint>

#include "curves/ZULExpCurveAccessInternal.h"
#include "curves/ZULExpCurveDataInternal.h"
#include "kernels/ZULExpIntersectionRecord.h"
#include "kernels/ZULExpPreparedCurve.h"
#include "numbers/ZULExpAlgebraicNumberInternal.h"

namespace zulexp_detail {

inline bool IsStrictSign(int s) noexcept { return s == 1 || s == -1; }

// sign(a - b) of two doubles as the placement of a whole curve reads its
// direction: `>` then `==`, so that an unordered pair (a NaN) counts as -1.
// Formed without a branch (a segment's direction is as often one way as
// the other): 2 [a > b] + [a == b] - 1.
inline int DoubleDirection(double a, double b) noexcept {
  const int greater = a > b;
  const int equal = a == b;
  return 2 * greater + equal - 1;
}

}  // namespace zulexp_detail

// P on the line AB.  One coordinate decides: the ordinate, unless A and B
// have the same ordinate (then the abscissa); -2 when neither direction is
// a strict sign.
template <class N>
int LocateOnSegment(const ZULExpTranslatedPoint<N>& p, const ZULExpTranslatedPoint<N>& a,
                    const ZULExpTranslatedPoint<N>& b, int sx, int sy) {
  using zulexp_detail::IsStrictSign;
  const bool by_x = !IsStrictSign(sy);
  if (by_x && !IsStrictSign(sx)) return -2;
  const int s = by_x ? sx : sy;
  const ZULExpAlgebraicNumber<N>& pc = by_x ? p.x : p.y;
  // t = sign(P - A): 0 at A, s beyond A (away from B).
  const ZULExpSign_t t = ZULExpCompareNumbers(pc, by_x ? a.x : a.y);
  if (t == ZULExpZERO) return 0;
  if (t == s) return -1;
  if (t != -s) return -2;
  // u = sign(P - B): s on A's side of B (between), -s beyond B.
  const ZULExpSign_t u = ZULExpCompareNumbers(pc, by_x ? b.x : b.y);
  if (u == ZULExpZERO) return 2;
  if (u == s) return 1;
  if (u == -s) return -1;
  return -2;
}

// The convexity of the piece of the arc from A to B (A plain, B of any
// kind): the sign of
//   (B.x - A.x) (Y - D A.y) - (B.y - A.y) (X - D A.x),
// D times the cross product (B - A) x (center - A), whose sign times the
// orientation is the convexity (+1 shorter than a half circle, 0 a half
// circle, -1 longer); as sign(D) is the orientation, the convexity is the
// sign of this expression.  -2 when undecided.
template <class N>
int PieceConvexity(const ZULExpArcData<N>& data, const ZULExpTranslatedPoint<N>& a,
                   const ZULExpTranslatedPoint<N>& b) {
  const N ky = data.Y - data.D * a.y.plain;
  const N kx = data.X - data.D * a.x.plain;
  const ZULExpAlgebraicNumber<N> dx = b.x - a.x.plain;
  const ZULExpAlgebraicNumber<N> dy = b.y - a.y.plain;
  // The scalar's sign is read only when it multiplies a quadratic number.
  ZULExpSign_t sky = ZULExpPOSITIVE, skx = ZULExpPOSITIVE;
  if (dx.kind == ZULExpNUMBERQUADRATIC) {
    sky = zulexp_detail::Sgn(ky);
    if (sky == ZULExpSIGNUNKNOWN) return -2;
  }
  if (dy.kind == ZULExpNUMBERQUADRATIC) {
    skx = zulexp_detail::Sgn(kx);
    if (skx == ZULExpSIGNUNKNOWN) return -2;
  }
  return ZULExpCompareNumbers(MultiplyByScalar(dx, ky, sky), MultiplyByScalar(dy, kx, skx));
}

// The convexity of the whole arc at this level: the arc's cache when it is
// decided, else the piece formula from start to end.  Only the exact level
// stores what it finds: a filtered stage may still be discarded for an
// underflow or overflow after this, and the rollback resets the caches of
// the curves it prepared, not of every curve the step reads.
template <class N>
int WholeArcConvexity(const ZULExpArcData<N>& data) {
  const int cached = zulexp_detail::CurveAccess::ConvexityCache(*data.curve);
  if (cached != -2) return cached;
  const int s = PieceConvexity(data, data.start, data.end);
  if (zulexp_detail::ExactNumber<N> && s != -2) zulexp_detail::CurveAccess::SetConvexityCache(*data.curve, s);
  return s;
}

// P on the arc's circle, relative to the points A and B of the arc, the arc
// running from A to B in the direction of its orientation o.  `whole`: A and
// B are the arc's own extremities.  A must be a plain point (the arc's start
// or an extremity), B may be of any kind.
template <class N>
int LocateOnArc(const ZULExpTranslatedPoint<N>& p, const ZULExpArcData<N>& data,
                const ZULExpTranslatedPoint<N>& a, const ZULExpTranslatedPoint<N>& b, int sx, int sy,
                bool whole) {
  if (sx == -2 || sy == -2) return -2;
  const bool ccw = data.orientation == ZULExpPOSITIVE;
  if (sx == 0) {
    // A and B on one vertical line: the arc lies on one side of the chord.
    const ZULExpSign_t t = ZULExpCompareNumbers(p.x, a.x);
    if (t == ZULExpSIGNUNKNOWN) return -2;
    if (t != ZULExpZERO) return ((sy == t) == ccw) ? -1 : 1;
    const ZULExpSign_t u = ZULExpCompareNumbers(p.y, a.y);
    if (u == ZULExpSIGNUNKNOWN) return -2;
    return u == ZULExpZERO ? 0 : 2;
  }
  if (sy == 0) {
    const ZULExpSign_t t = ZULExpCompareNumbers(p.y, a.y);
    if (t == ZULExpSIGNUNKNOWN) return -2;
    if (t != ZULExpZERO) return ((sx != t) == ccw) ? -1 : 1;
    const ZULExpSign_t u = ZULExpCompareNumbers(p.x, a.x);
    if (u == ZULExpSIGNUNKNOWN) return -2;
    return u == ZULExpZERO ? 0 : 2;
  }
  const int s = whole ? WholeArcConvexity(data) : PieceConvexity(data, a, b);
  if (s == -2) return -2;
  const bool minor = s == 1;
  const bool m = minor != ccw;
  // The shorter arc between A and B lies in the closed quadrant
  // sigx (x - Kx) >= 0, sigy (y - Ky) >= 0; its corner takes its abscissa
  // from R and its ordinate from S.
  const int sigx = m ? sy : -sy;
  const int sigy = m ? -sx : sx;
  const bool r_is_a = (sx == sy) == !m;
  const ZULExpTranslatedPoint<N>& r = r_is_a ? a : b;
  const ZULExpTranslatedPoint<N>& q = r_is_a ? b : a;  // S
  const int outside = minor ? -1 : 1;
  const ZULExpSign_t cx = ZULExpCompareNumbers(p.x, r.x);
  if (cx == -sigx) return outside;
  const ZULExpSign_t cy = ZULExpCompareNumbers(p.y, q.y);
  if (cy == -sigy) return outside;
  if (cx == ZULExpSIGNUNKNOWN || cy == ZULExpSIGNUNKNOWN) return -2;
  if (cx != ZULExpZERO && cy != ZULExpZERO) return minor ? 1 : -1;
  if (cx == ZULExpZERO && cy != ZULExpZERO) return r_is_a ? 0 : 2;
  if (cx != ZULExpZERO && cy == ZULExpZERO) return r_is_a ? 2 : 0;
  return outside;  // the corner: not on the shorter arc
}

// The answer of a placement: status 1 with position 0, 1 or 2 on the curve,
// status 0 with position -1 outside it, status -2 undecided.
struct ZULExpPlacement {
  int status;
  int position;
};

namespace zulexp_detail {

template <class T, class Data>
ZULExpPlacement FinishPlacement(ZULExpIntersectionRecord& record, const Data& data, int r) {
  if (r == -2) return {-2, -2};
  if (r == -1) return {0, -1};
  // A point found at an extremity becomes that extremity exactly.
  if (r == 0) StorePoint<T>(record, data.start);
  if (r == 2) StorePoint<T>(record, data.end);
  return {1, r};
}

}  // namespace zulexp_detail

// The record's point of the level of T, known to lie on the segment's line,
// placed on the segment.
template <class T>
ZULExpPlacement PlaceOnSegment(ZULExpIntersectionRecord& record, const ZULExpPreparedSegment& segment) {
  using zulexp_detail::DoubleDirection;
  const auto& data = segment.Data<T>();
  const ZULExpSegment2D& s = segment.segment();
  const int r = LocateOnSegment(record.Point<T>(), data.start, data.end, DoubleDirection(s.extr1_x(), s.extr2_x()),
                                DoubleDirection(s.extr1_y(), s.extr2_y()));
  return zulexp_detail::FinishPlacement<T>(record, data, r);
}

// The record's point of the level of T, known to lie on the arc's circle,
// placed on the arc.
template <class T>
ZULExpPlacement PlaceOnArc(ZULExpIntersectionRecord& record, const ZULExpPreparedArc& arc) {
  using zulexp_detail::DoubleDirection;
  const auto& data = arc.Data<T>();
  const ZULExpArc2D& c = arc.arc();
  const int r = LocateOnArc(record.Point<T>(), data, data.start, data.end, DoubleDirection(c.extr1_x(), c.extr2_x()),
                            DoubleDirection(c.extr1_y(), c.extr2_y()), true);
  return zulexp_detail::FinishPlacement<T>(record, data, r);
}

template <class T>
ZULExpPlacement Place(ZULExpIntersectionRecord& record, const ZULExpPreparedSegment& segment) {
  return PlaceOnSegment<T>(record, segment);
}
template <class T>
ZULExpPlacement Place(ZULExpIntersectionRecord& record, const ZULExpPreparedArc& arc) {
  return PlaceOnArc<T>(record, arc);
}

// Places the record's point on both curves of its pair and, when it lies on
// both, accepts it (AcceptPoint; `refined` is the conversion switch).  1, 0
// (not on a curve) or -2 (undecided, or a filtered level that cannot prove
// the coordinates' accuracy).
template <class T, class C1, class C2>
int PlaceOnBoth(ZULExpIntersectionRecord& record, const C1& first, const C2& second, bool refined) {
  const ZULExpPlacement p1 = Place<T>(record, first);
  if (p1.status != 1) return p1.status;
  const ZULExpPlacement p2 = Place<T>(record, second);
  if (p2.status != 1) return p2.status;
  return AcceptPoint<T>(record, p1.position, p2.position, refined);
}

// The same with converted(position1, position2), a filtered level's other
// conversion of a point it has placed on both curves (1 accepted, -2
// undecided), for when the level's own accounting cannot prove it.  At the
// dynamic level a point with a quadratic coordinate goes to it directly:
// the filter's bound on a root of coefficients of degree up to twenty is
// thousands of ulps wide and never proved the tolerance (0 of 585 such
// points on the benchmark drawings).
template <class T, class C1, class C2, class Conversion>
int PlaceOnBoth(ZULExpIntersectionRecord& record, const C1& first, const C2& second, bool refined,
                Conversion&& converted) {
  const ZULExpPlacement p1 = Place<T>(record, first);
  if (p1.status != 1) return p1.status;
  const ZULExpPlacement p2 = Place<T>(record, second);
  if (p2.status != 1) return p2.status;
  if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_DYNAMIC) {
    const auto& p = record.Point<T>();
    if (p.x.kind == ZULExpNUMBERQUADRATIC || p.y.kind == ZULExpNUMBERQUADRATIC) {
      return converted(p1.position, p2.position);
    }
  }
  const int accepted = AcceptPoint<T>(record, p1.position, p2.position, refined);
  if (ZULExpLevelOf<T> == ZULExpLEVEL_EXACT || accepted != -2) return accepted;
  return converted(p1.position, p2.position);
}
