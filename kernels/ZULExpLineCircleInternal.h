// A line and a circle, exactly: the solver shared by the segment-arc and
// the arc-arc kernels, over the number type N of a level.
//
// The line is a u + b v + c = 0 and the circle
//   D^2 (u^2 + v^2) - 2 D (X u + Y v) + G = 0,   G = X^2 + Y^2 + K,
// in translated coordinates.  Eliminating v through the line (times b^2)
// gives the abscissa equation, eliminating u (times a^2) the ordinate one:
//   A u^2 - 2 B u + C = 0,    B = D (b^2 X - a (D c + b Y)),
//                             C = (D c)^2 + 2 b Y (D c) + b^2 G,
//   A v^2 - 2 B' v + C' = 0,  B' = D (a^2 Y - b (D c + a X)),
//                             C' = (D c)^2 + 2 a X (D c) + a^2 G,
// with A = (a^2 + b^2) D^2 > 0.  Each root is kept as a quadratic number
// over N; no square root is taken.  The abscissa equation holds only when
// b is not zero, the ordinate one only when a is not zero; B/A and B'/A are
// the coordinates of the foot of the perpendicular from the center to the
// line in every case, so a double root (tangency) is (B/A, B'/A), and the
// roots of one equation sum to 2 B/A (2 B'/A).
//
// Cached decisions of the pair state (index: meaning):
//   0 boxes overlap;  1 pivot on b;  2 pivot on a;  3 sign of a;
//   4 sign of b;  5 sign of A us - B and 6 sign of A vs - B' at a shared
//   point (us, vs);  7 sign of B^2 - A C;  8 sign of B'^2 - A C'.
// A decision found at one level is reused by every later level and step.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "curves/ZULExpArcLevelsInternal.h"
#include "kernels/ZULExpBoundedDoubleDoubleInternal.h"
#include "kernels/ZULExpCommonStretchInternal.h"
#include "kernels/ZULExpIntersectionRecord.h"
#include "kernels/ZULExpLocateInternal.h"
#include "kernels/ZULExpPairCascadeInternal.h"
#include "kernels/ZULExpPreparedCurve.h"

namespace zulexp_line_circle {

constexpr int kBox = 0;
constexpr int kPivotB = 1;
constexpr int kPivotA = 2;
constexpr int kSignA = 3;
constexpr int kSignB = 4;
constexpr int kTangentU = 5;
constexpr int kTangentV = 6;
constexpr int kDiscriminantU = 7;
constexpr int kDiscriminantV = 8;

// A line a u + b v + c = 0 read in place.
template <class N>
struct Line {
  const N& a;
  const N& b;
  const N& c;
};

using zulexp_detail::AcceptShared;
using zulexp_detail::SameDoubles;

inline int CachedSign(std::int32_t& slot, const auto& x) {
  if (slot == -2) slot = zulexp_detail::Sgn(x);
  return slot;
}

// 0 when b is not zero, 2 when b is zero and a is not, -1 when both are
// zero; -2 undecided.
template <class N>
int PivotB(const Line<N>& line, std::int32_t* decisions) {
  const int sb = CachedSign(decisions[kSignB], line.b);
  if (sb == -2) return -2;
  if (sb != 0) return 0;
  const int sa = CachedSign(decisions[kSignA], line.a);
  if (sa == -2) return -2;
  return sa != 0 ? 2 : -1;
}

// The mirror: 0 when a is not zero, 1 when a is zero and b is not.
template <class N>
int PivotA(const Line<N>& line, std::int32_t* decisions) {
  const int sa = CachedSign(decisions[kSignA], line.a);
  if (sa == -2) return -2;
  if (sa != 0) return 0;
  const int sb = CachedSign(decisions[kSignB], line.b);
  if (sb == -2) return -2;
  return sb != 0 ? 1 : -1;
}

// The radical line a u + b v + c = 0 of two circles (circle 1 times D2^2
// minus circle 2 times D1^2):
//   a = 2 D1 D2 (D1 X2 - D2 X1),  b = 2 D1 D2 (D1 Y2 - D2 Y1),
//   c = K1 D2^2 - K2 D1^2 - (D1 X2 + D2 X1)(D1 X2 - D2 X1)
//                         - (D1 Y2 + D2 Y1)(D1 Y2 - D2 Y1).
// (a, b) = 2 (D1 D2)^2 (c2 - c1) points from the first center to the
// second.  Used by the arc-arc kernel and by the arc-arc crossing value.
template <class N>
struct RadicalLine {
  N a, b, c;
};

template <class Circle>
auto MakeRadicalLine(const Circle& d1, const Circle& d2) {
  using zulexp_detail::TimesPowerOfTwo;
  using N = decltype(d1.D);
  RadicalLine<N> l;
  const N dx = d1.D * d2.X - d2.D * d1.X;
  const N dy = d1.D * d2.Y - d2.D * d1.Y;
  const N sx = d1.D * d2.X + d2.D * d1.X;
  const N sy = d1.D * d2.Y + d2.D * d1.Y;
  const N dd = TimesPowerOfTwo(d1.D * d2.D, 1);
  l.a = dd * dx;
  l.b = dd * dy;
  l.c = d1.K * (d2.D * d2.D);
  l.c -= d2.K * (d1.D * d1.D);
  l.c -= sx * dx;
  l.c -= sy * dy;
  return l;
}

// Fills the two pivot decisions; false when either stays undecided.
template <class N>
bool FillPivots(const Line<N>& line, std::int32_t* decisions) {
  if (decisions[kPivotB] == -2) decisions[kPivotB] = PivotB(line, decisions);
  if (decisions[kPivotA] == -2) decisions[kPivotA] = PivotA(line, decisions);
  return decisions[kPivotB] != -2 && decisions[kPivotA] != -2;
}

// The quantities of the line and the circle that both equations need.
template <class N>
struct Setup {
  N A;   // (a^2 + b^2) D^2
  N Dc;  // D c
  N G;   // X^2 + Y^2 + K
  N a2, b2;
};

template <class N, class Circle>
Setup<N> LineCircleSetup(const Line<N>& line, const Circle& circle) {
  Setup<N> s;
  s.a2 = line.a * line.a;
  s.b2 = line.b * line.b;
  N d2 = circle.D * circle.D;
  s.A = s.a2 + s.b2;
  s.A *= d2;
  s.Dc = circle.D * line.c;
  s.G = circle.X * circle.X;
  s.G += circle.Y * circle.Y;
  s.G += circle.K;
  return s;
}

// B = D (b^2 X - a (D c + b Y)).
template <class N, class Circle>
N AbscissaB(const Setup<N>& s, const Line<N>& line, const Circle& circle) {
  N t = s.Dc + line.b * circle.Y;
  t = s.b2 * circle.X - line.a * t;
  return circle.D * t;
}
// B' = D (a^2 Y - b (D c + a X)).
template <class N, class Circle>
N OrdinateB(const Setup<N>& s, const Line<N>& line, const Circle& circle) {
  N t = s.Dc + line.a * circle.X;
  t = s.a2 * circle.Y - line.b * t;
  return circle.D * t;
}
// C = (D c)^2 + 2 p W (D c) + p^2 G with (p, W) = (b, Y) or (a, X).
template <class N>
N Constant(const Setup<N>& s, const N& p, const N& p2, const N& w) {
  N t = p * w;
  t *= s.Dc;
  N r = s.Dc * s.Dc;
  r += zulexp_detail::TimesPowerOfTwo(t, 1);
  r += p2 * s.G;
  return r;
}

// The discriminant b^2 - a c of a t^2 - 2 b t + c.
template <class N>
N Discriminant(const N& a, const N& b, const N& c) {
  N d = b * b;
  d -= a * c;
  return d;
}

template <class N>
ZULExpAlgebraicNumber<N> Ratio(N p, const N& q) {
  return ZULExpAlgebraicNumber<N>(ZULExpRationalNumber<N>(std::move(p), N(q)));
}

template <class N>
ZULExpAlgebraicNumber<N> Root(const N& a, const N& b, const N& c, bool minus) {
  return ZULExpAlgebraicNumber<N>(ZULExpQuadraticNumber<N>(a, b, c, minus));
}

// The two stored roots of one equation, in records 1 and 2, made each
// other's twin (the records' own numbers, which stay in place).
template <class T>
void LinkTwins(ZULExpIntersectionRecord& r1, ZULExpIntersectionRecord& r2, bool abscissa) {
  auto& q1 = abscissa ? r1.Point<T>().x.quadratic : r1.Point<T>().y.quadratic;
  auto& q2 = abscissa ? r2.Point<T>().x.quadratic : r2.Point<T>().y.quadratic;
  q1.twin = &q2;
  q2.twin = &q1;
}

// Places the record's point on both curves without accepting it: the
// status of the placement (1 on both, 0 off one, -2 undecided).
template <class T, class C>
int PlaceOnBothOnly(ZULExpIntersectionRecord& record, const C& c) {
  const ZULExpPlacement p1 = Place<T>(record, c.first);
  if (p1.status != 1) return p1.status;
  return Place<T>(record, c.second).status;
}

// A tangent contact (B/A, B'/A) into record 1, record 2 empty.  Without
// `strict`: placed and accepted, `touching` when it is on both curves.
// With it: the contact refuses the pair only when it lies on both curves;
// elsewhere the curves do not touch and the answer is 0.
template <class T, class C>
int Tangency(C& c, const Setup<ZULExpStageNumber<T>>& s, ZULExpStageNumber<T> bu, ZULExpStageNumber<T> bv) {
  ZULExpIntersectionRecord& r1 = c.record1;
  c.record2.status = 0;
  ZULExpTranslatedPoint<ZULExpStageNumber<T>> p;
  p.x = Ratio(std::move(bu), s.A);
  p.y = Ratio(std::move(bv), s.A);
  StorePoint<T>(r1, std::move(p));
  if (c.strict) {
    const int on = PlaceOnBothOnly<T>(r1, c);
    if (on == -2) return -2;
    r1.status = 0;
    return on == 1 ? -1 : 0;
  }
  if (r1.status == -2) r1.status = PlaceOnBoth<T>(r1, c.first, c.second, c.conversion_flag);
  if (r1.status == 1) {
    r1.touching = true;
    return 1;
  }
  return r1.status;
}

// The line against the circle: 0, 1 (a tangent contact, placed here), 2
// (both points stored, statuses left -2 for the caller to place), -1 (a
// tangent contact on both curves under `strict`), -2 undecided.  Record 1
// holds the root of smaller abscissa, or of smaller ordinate on a vertical
// line, at every level.
template <class T, class C>
int SolveLineCircle(C& c, const ZULExpArcData<ZULExpStageNumber<T>>& circle,
                    const Line<ZULExpStageNumber<T>>& line) {
  using N = ZULExpStageNumber<T>;
  std::int32_t* decisions = c.state.decisions;
  ZULExpIntersectionRecord& r1 = c.record1;
  ZULExpIntersectionRecord& r2 = c.record2;
  const int pb = decisions[kPivotB];
  const int pa = decisions[kPivotA];
  const Setup<N> s = LineCircleSetup(line, circle);
  auto none = [&]() {
    r1.status = 0;
    r2.status = 0;
    return 0;
  };
  if (pb != 2) {
    N bu = AbscissaB(s, line, circle);
    N cu = Constant(s, line.b, s.b2, circle.Y);
    if (decisions[kDiscriminantU] == -2)
      decisions[kDiscriminantU] = zulexp_detail::Sgn(Discriminant(s.A, bu, cu));
    const int du = decisions[kDiscriminantU];
    if (du == -2) return -2;
    if (du < 0) return none();
    if (du == 0) return Tangency<T>(c, s, std::move(bu), OrdinateB(s, line, circle));
    ZULExpTranslatedPoint<N> p1, p2;
    if (pa == 1) {
      // Horizontal line: one rational ordinate.
      const N bv = OrdinateB(s, line, circle);
      p1.y = Ratio(N(bv), s.A);
      p2.y = Ratio(N(bv), s.A);
      p1.x = Root(s.A, bu, cu, true);
      p2.x = Root(s.A, bu, cu, false);
      StorePoint<T>(r1, std::move(p1));
      StorePoint<T>(r2, std::move(p2));
      LinkTwins<T>(r1, r2, true);
      return 2;
    }
    N bv = OrdinateB(s, line, circle);
    N cv = Constant(s, line.a, s.a2, circle.X);
    if (decisions[kDiscriminantV] == -2)
      decisions[kDiscriminantV] = zulexp_detail::Sgn(Discriminant(s.A, bv, cv));
    const int dv = decisions[kDiscriminantV];
    if (dv == -2) return -2;
    if (dv < 0) return none();
    if (dv == 0) return Tangency<T>(c, s, std::move(bu), std::move(bv));
    // Along the line v - v0 = -(a/b)(u - u0): v rises with u when a and b
    // have opposite signs.
    const bool rising = decisions[kSignA] != decisions[kSignB];
    p1.x = Root(s.A, bu, cu, true);
    p2.x = Root(s.A, bu, cu, false);
    p1.y = Root(s.A, bv, cv, rising);
    p2.y = Root(s.A, bv, cv, !rising);
    StorePoint<T>(r1, std::move(p1));
    StorePoint<T>(r2, std::move(p2));
    LinkTwins<T>(r1, r2, true);
    LinkTwins<T>(r1, r2, false);
    return 2;
  }
  // Vertical line: one rational abscissa.
  N bv = OrdinateB(s, line, circle);
  N cv = Constant(s, line.a, s.a2, circle.X);
  if (decisions[kDiscriminantV] == -2)
    decisions[kDiscriminantV] = zulexp_detail::Sgn(Discriminant(s.A, bv, cv));
  const int dv = decisions[kDiscriminantV];
  if (dv == -2) return -2;
  if (dv < 0) return none();
  N bu = AbscissaB(s, line, circle);
  if (dv == 0) return Tangency<T>(c, s, std::move(bu), std::move(bv));
  ZULExpTranslatedPoint<N> p1, p2;
  p1.x = Ratio(N(bu), s.A);
  p2.x = Ratio(std::move(bu), s.A);
  p1.y = Root(s.A, bv, cv, true);
  p2.y = Root(s.A, bv, cv, false);
  StorePoint<T>(r1, std::move(p1));
  StorePoint<T>(r2, std::move(p2));
  LinkTwins<T>(r1, r2, false);
  return 2;
}

// ---- Converting a placed point in bounded double-double ----
//
// The filtered levels decide where the points of a line and a circle lie
// long before their own error accounting proves the coordinates within the
// output tolerance: the quadratic coefficients are polynomials of degree
// up to twenty in the defining doubles, and their intervals (or dynamic
// bounds) are some hundreds of units wide.  Rather than handing the whole
// pair to the exact stage, a point placed on both curves is converted from
// the same formulas evaluated again from the defining doubles in bounded
// double-double (ZULExpBoundedDoubleDoubleInternal.h).  Its decisions are
// the level's own; only the coordinates come from the second evaluation,
// and only when its bound proves them.
namespace refine {

using Bounded = zulexp_detail::ZULExpBoundedDD;

struct Circle {
  Bounded D, X, Y, K;
};
struct LineCoefficients {
  Bounded a, b, c;
};

inline Circle CircleOf(const ZULExpArc2D& arc, const double* origin) {
  Circle d;
  const ZULExpArcChords<Bounded> h = ArcChords<Bounded>(arc);
  d.D = ArcDeterminant(h);
  ArcCenterAndRadius(h, origin, d);
  return d;
}

inline LineCoefficients LineOf(const ZULExpSegment2D& segment, const double* origin) {
  LineCoefficients l;
  SegmentLine<Bounded>(segment, origin, l);
  return l;
}

// The circle and the line that SolveLineCircle was given, per pair type.
inline void CircleAndLine(const ZULExpIntersectionComputation<ZULExpPreparedArc, ZULExpPreparedArc>& c,
                          Circle& circle, LineCoefficients& line) {
  circle = CircleOf(c.first.arc(), c.origin);
  const RadicalLine<Bounded> r = MakeRadicalLine(circle, CircleOf(c.second.arc(), c.origin));
  line = {r.a, r.b, r.c};
}
inline void CircleAndLine(const ZULExpIntersectionComputation<ZULExpPreparedArc, ZULExpPreparedSegment>& c,
                          Circle& circle, LineCoefficients& line) {
  circle = CircleOf(c.first.arc(), c.origin);
  line = LineOf(c.second.segment(), c.origin);
}
inline void CircleAndLine(const ZULExpIntersectionComputation<ZULExpPreparedSegment, ZULExpPreparedArc>& c,
                          Circle& circle, LineCoefficients& line) {
  circle = CircleOf(c.second.arc(), c.origin);
  line = LineOf(c.first.segment(), c.origin);
}

// A u^2 - 2 B u + C and A v^2 - 2 B' v + C', formed once per pair, with
// the square roots of their discriminants once each (the two points share
// them).
struct Equations {
  bool formed = false;
  Bounded A, bu, cu, bv, cv;
  bool rooted[2] = {false, false};
  Bounded root[2];
};

// The records of SolveLineCircle's two-point answers have a quadratic
// coordinate (A, B, C) or the rational B / A on each axis (B' and C' for
// the ordinate, axis 1); no other kind reaches here.
inline Bounded Coordinate(Equations& e, int axis, const auto& v) {
  const Bounded& b = axis == 0 ? e.bu : e.bv;
  const Bounded& c = axis == 0 ? e.cu : e.cv;
  if (v.kind == ZULExpNUMBERQUADRATIC) {
    if (!e.rooted[axis]) {
      e.root[axis] = zulexp_detail::DiscriminantRoot(e.A, b, c);
      e.rooted[axis] = true;
    }
    return zulexp_detail::QuadraticRootBounded(e.A, b, c, e.root[axis], v.quadratic.is_minus_root);
  }
  if (v.kind == ZULExpNUMBERRATIONAL) return zulexp_detail::BoundedQuotient(b, e.A);
  return {0.0, 0.0, INFINITY};
}

template <class T, class C>
int ConvertPlaced(C& c, ZULExpIntersectionRecord& r, int position1, int position2, Equations& e) {
  const zulexp_detail::BoundedScope bounded;
  if (!e.formed) {
    Circle circle;
    LineCoefficients l;
    CircleAndLine(c, circle, l);
    const Line<Bounded> line{l.a, l.b, l.c};
    const Setup<Bounded> s = LineCircleSetup(line, circle);
    e.A = s.A;
    e.bu = AbscissaB(s, line, circle);
    e.cu = Constant(s, line.b, s.b2, circle.Y);
    e.bv = OrdinateB(s, line, circle);
    e.cv = Constant(s, line.a, s.a2, circle.X);
    e.formed = true;
  }
  const ZULExpTranslatedPoint<ZULExpStageNumber<T>>& p = r.Point<T>();
  double x, y;
  if (!zulexp_detail::RoundedBoundedCoordinate(Coordinate(e, 0, p.x), c.origin[0], x) ||
      !zulexp_detail::RoundedBoundedCoordinate(Coordinate(e, 1, p.y), c.origin[1], y))
    return -2;
  r.x = x;
  r.y = y;
  r.position1 = position1;
  r.position2 = position2;
  return 1;
}

}  // namespace refine

// After SolveLineCircle answered 2: each record still undecided placed on
// both curves and accepted.  The number of points, or -2.
template <class T, class C>
int PlaceBoth(C& c) {
  refine::Equations equations;
  for (ZULExpIntersectionRecord* r : {&c.record1, &c.record2}) {
    if (r->status == -2) {
      r->status = PlaceOnBoth<T>(*r, c.first, c.second, c.conversion_flag, [&](int position1, int position2) {
        return refine::ConvertPlaced<T>(c, *r, position1, position2, equations);
      });
    }
  }
  if (c.record1.status == -2 || c.record2.status == -2) return -2;
  return c.record1.status + c.record2.status;
}

// Record 1 shared by the pre-pass, the line meeting the circle there: the
// shared point, and the second common point of the line and the circle
// from the sums of the roots, ((2 B - A us)/A, (2 B' - A vs)/A), or a
// tangent contact at the shared point.
template <class T, class C>
int SharedPoint(C& c, const ZULExpArcData<ZULExpStageNumber<T>>& circle,
                const Line<ZULExpStageNumber<T>>& line) {
  using N = ZULExpStageNumber<T>;
  std::int32_t* decisions = c.state.decisions;
  ZULExpIntersectionRecord& r1 = c.record1;
  ZULExpIntersectionRecord& r2 = c.record2;
  AcceptShared<T>(c, r1);
  if (r2.shared_defining_point) {
    AcceptShared<T>(c, r2);
    return 2;
  }
  const Setup<N> s = LineCircleSetup(line, circle);
  const N bu = AbscissaB(s, line, circle);
  const N bv = OrdinateB(s, line, circle);
  const ZULExpTranslatedPoint<N>& p = r1.Point<T>();
  const N& us = p.x.plain;
  const N& vs = p.y.plain;
  N au = s.A * us;
  N av = s.A * vs;
  const int tu = CachedSign(decisions[kTangentU], au - bu);
  const int tv = CachedSign(decisions[kTangentV], av - bv);
  if (tu == -2 && (tv == -2 || tv == 0)) return -2;
  if (tu == 0) {
    if (tv == -2) return -2;
    if (tv == 0) {
      if (c.strict) {
        r1.status = 0;
        r2.status = 0;
        return -1;
      }
      r1.touching = true;
      r2.status = 0;
      return 1;
    }
  }
  ZULExpTranslatedPoint<N> q;
  q.x = Ratio(zulexp_detail::TimesPowerOfTwo(bu, 1) - au, s.A);
  q.y = Ratio(zulexp_detail::TimesPowerOfTwo(bv, 1) - av, s.A);
  StorePoint<T>(r2, std::move(q));
  if (r2.status == -2) r2.status = PlaceOnBoth<T>(r2, c.first, c.second, c.conversion_flag);
  if (r2.status == -2) return -2;
  return r2.status == 1 ? 2 : 1;
}

// The box test of a pair with an arc, at the level of T: when both boxes
// are decided, the decision; 0 also empties both records.
template <class T>
void BoxOf(ZULExpPreparedArc& arc, int& done) {
  ZULExpArcBoxStage<T>(arc.levels());
  if (!arc.levels().box_state().done) done = 0;
}
template <class T>
void BoxOf(ZULExpPreparedSegment& segment, int&) {
  segment.ComputeBox(nullptr, ZULExpLazinessControl{});
}

template <class T, class C>
void BoxTest(C& c) {
  std::int32_t* decisions = c.state.decisions;
  if (c.record1.shared_defining_point || decisions[kBox] != -2) return;
  int done = 1;
  BoxOf<T>(c.first, done);
  BoxOf<T>(c.second, done);
  if (!done) return;
  decisions[kBox] = BoxesOverlap(*c.first.GetBox(), *c.second.GetBox()) ? 1 : 0;
  if (decisions[kBox] == 0) {
    c.record1.status = 0;
    c.record2.status = 0;
  }
}

template <class T, class C>
void MarkAttempted(C& c) {
  for (ZULExpIntersectionRecord* r : {&c.record1, &c.record2}) {
    r->attempted |= ZULExpLevelOf<T>;
    r->certain &= ~ZULExpLevelOf<T>;
  }
}

}  // namespace zulexp_line_circle
