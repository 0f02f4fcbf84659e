// The exact reference for whole curves, shared by the pair and the ordering
// tests: a segment or an arc written as doubles (and built as a library
// curve), its exact form, the exact points its line or circle has in common
// with another curve's, a point's exact position on a curve and the exact
// order of two points along a curve.
#pragma once

#include <gmpxx.h>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpSegment2D.h"
#include "support/ExactOracle.h"

namespace zulexp_test {

// A segment (v[0..3]) or an arc (e1, m, e2 in v[0..5]).
struct Curve {
  bool arc;
  double v[6];
  bool mid = true;
  int Count() const { return arc ? 6 : 4; }
};

// The library curve of a Curve.
struct Built {
  explicit Built(const Curve& c)
      : arc(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.mid),
        segment(c.v[0], c.v[1], c.v[2], c.v[3]),
        is_arc(c.arc) {}
  const ZULExpObject2D& object() const {
    if (is_arc) return arc;
    return segment;
  }
  ZULExpArc2D arc;
  ZULExpSegment2D segment;
  bool is_arc;
};

struct ExactCurve {
  bool arc;
  ExactArc a;                // arcs
  mpq_class x1, y1, x2, y2;  // segments
  bool degenerate;
};

inline ExactCurve MakeExact(const Curve& c) {
  ExactCurve e;
  e.arc = c.arc;
  if (c.arc) {
    e.a = MakeExactArc(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.mid);
    e.degenerate = e.a.orientation == 0;
  } else {
    e.x1 = Exact(c.v[0]);
    e.y1 = Exact(c.v[1]);
    e.x2 = Exact(c.v[2]);
    e.y2 = Exact(c.v[3]);
    e.degenerate = e.x1 == e.x2 && e.y1 == e.y2;
  }
  return e;
}

// The parameter of p along the segment, as a surd (p on its line).
inline Surd SegmentParameter(const ExactCurve& s, const SurdPoint& p) {
  const mpq_class dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const mpq_class n = dx * dx + dy * dy;
  const Surd dot = (p.x - SurdOf(s.x1)) * SurdOf(dx / n) + (p.y - SurdOf(s.y1)) * SurdOf(dy / n);
  return dot;
}

// 0 at extremity1, 2 at extremity2, 1 inside, -1 off the curve (p on the
// curve's line or circle).
inline int PositionOn(const ExactCurve& c, const SurdPoint& p) {
  if (c.arc) return PositionOnArc(c.a, p);
  const Surd t = SegmentParameter(c, p);
  const int at0 = Compare(t, mpq_class(0));
  const int at1 = Compare(t, mpq_class(1));
  if (at0 == 0) return 0;
  if (at1 == 0) return 2;
  return at0 > 0 && at1 < 0 ? 1 : -1;
}

// The common points of the carriers (line or circle) of two curves, at
// least one of them an arc, not on one circle: a line with the circle, or
// two circles through their radical line (none for concentric circles).
inline LineCircleMeeting MeetCarriers(const ExactCurve& c1, const ExactCurve& c2) {
  LineCircleMeeting m;
  const ExactCurve& circle = c1.arc ? c1 : c2;
  const ExactCurve& other = c1.arc ? c2 : c1;
  if (!other.arc) {
    return MeetLineCircle(other.x1, other.y1, other.x2 - other.x1, other.y2 - other.y1, circle.a.cx, circle.a.cy,
                          circle.a.r2);
  }
  if (c1.a.cx == c2.a.cx && c1.a.cy == c2.a.cy) return m;
  const mpq_class nx = 2 * (c2.a.cx - c1.a.cx), ny = 2 * (c2.a.cy - c1.a.cy);
  const mpq_class k =
      (c2.a.cx * c2.a.cx + c2.a.cy * c2.a.cy - c2.a.r2) - (c1.a.cx * c1.a.cx + c1.a.cy * c1.a.cy - c1.a.r2);
  const mpq_class f = k / (nx * nx + ny * ny);
  return MeetLineCircle(nx * f, ny * f, -ny, nx, c1.a.cx, c1.a.cy, c1.a.r2);
}

// sgn(u.x v.y - u.y v.x), u over one root and v over another (points of
// two different pairs): the value is A + B sqrt(r2) with A and B in
// Q(sqrt(r1)), whose sign squares away sqrt(r2) once.
inline int CrossSign(const SurdPoint& u, const SurdPoint& v) {
  const mpq_class r1 = CommonRoot(u.x, u.y), r2 = CommonRoot(v.x, v.y);
  const mpq_class c0 = u.x.a * v.y.a - u.y.a * v.x.a, c1 = u.x.b * v.y.a - u.y.b * v.x.a;
  const mpq_class c2 = u.x.a * v.y.b - u.y.a * v.x.b, c3 = u.x.b * v.y.b - u.y.b * v.x.b;
  const int sa = SignWithRoot(c0, c1, r1), sb = SignWithRoot(c2, c3, r1);
  if (sb == 0 || Sign(r2) == 0) return sa;
  if (sa == 0 || sa == sb) return sb;
  // Opposite signs: A^2 - B^2 r2 decides which term is larger.
  const int d = SignWithRoot(mpq_class(c0 * c0 + c1 * c1 * r1 - (c2 * c2 + c3 * c3 * r1) * r2),
                             mpq_class(2 * (c0 * c1 - c2 * c3 * r2)), r1);
  return d == 0 ? 0 : (d > 0 ? sa : sb);
}

// Whether p comes strictly before q along the curve from its extremity1
// (both on the curve, distinct; each over its own root): on an arc, p lies
// on the part from e1 to q, on the side of the chord e1 -> q that the
// arc's orientation puts on the right.
inline bool BeforeAlong(const ExactCurve& c, const SurdPoint& p, const SurdPoint& q) {
  if (!c.arc) return Compare(SegmentParameter(c, p), SegmentParameter(c, q)) < 0;
  if (SamePoint(p, c.a.x1, c.a.y1)) return true;
  if (SamePoint(q, c.a.x1, c.a.y1)) return false;
  const SurdPoint u{q.x - SurdOf(c.a.x1), q.y - SurdOf(c.a.y1)};
  const SurdPoint v{p.x - SurdOf(c.a.x1), p.y - SurdOf(c.a.y1)};
  return c.a.orientation * CrossSign(u, v) < 0;
}

}  // namespace zulexp_test
