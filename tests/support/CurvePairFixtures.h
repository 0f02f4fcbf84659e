// The configurations of the pair tests, shared by the intersection and
// the crossing tests: lattice configurations of two segments, and of a
// segment or an arc with an arc (circles of Pythagorean radii with centers
// on the integer lattice, so that tangent lines at lattice points, chords,
// T-junctions, lenses and tangent circles are exact), with the scalings and
// moves applied to them exactly.
#pragma once

#include <cmath>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpSegment2D.h"
#include "support/ExactOracle.h"
#include "support/PairCheck.h"
#include "support/TestInputs.h"

namespace zulexp_test {

// A segment (v[0..3]) or an arc (e1, m, e2 in v[0..5]).
struct Curve {
  bool arc;
  double v[6];
  bool mid = true;
  int Count() const { return arc ? 6 : 4; }
};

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

// ---- the curves exactly ----------------------------------------------------------------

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

inline int PositionOn(const ExactCurve& c, const SurdPoint& p) {
  if (c.arc) return PositionOnArc(c.a, p);
  const Surd t = SegmentParameter(c, p);
  const int at0 = Compare(t, mpq_class(0));
  const int at1 = Compare(t, mpq_class(1));
  if (at0 == 0) return 0;
  if (at1 == 0) return 2;
  return at0 > 0 && at1 < 0 ? 1 : -1;
}

// The common points of a circle with a line (a segment's) or with another
// circle (through their radical line), at least one curve an arc: count 0,
// 1 or 2 in the order of MeetLineCircle.  Count 0 for concentric circles.
inline LineCircleMeeting MeetCarriers(const ExactCurve& c1, const ExactCurve& c2) {
  LineCircleMeeting m;
  const ExactCurve& circle = c1.arc ? c1 : c2;
  const ExactCurve& other = c1.arc ? c2 : c1;
  if (!other.arc) {
    m = MeetLineCircle(other.x1, other.y1, other.x2 - other.x1, other.y2 - other.y1, circle.a.cx, circle.a.cy,
                       circle.a.r2);
  } else if (!(c1.a.cx == c2.a.cx && c1.a.cy == c2.a.cy)) {
    const mpq_class nx = 2 * (c2.a.cx - c1.a.cx), ny = 2 * (c2.a.cy - c1.a.cy);
    const mpq_class k =
        (c2.a.cx * c2.a.cx + c2.a.cy * c2.a.cy - c2.a.r2) - (c1.a.cx * c1.a.cx + c1.a.cy * c1.a.cy - c1.a.r2);
    const mpq_class f = k / (nx * nx + ny * ny);
    m = MeetLineCircle(nx * f, ny * f, -ny, nx, c1.a.cx, c1.a.cy, c1.a.r2);
  }
  return m;
}

// ---- random pairs -------------------------------------------------------------------------

// A random arc (its third point off the arc one time in four) and, for n
// even, a random segment, else a random arc; coordinates in [-10, 10].
inline void RandomPair(Rng& rng, int n, Curve& a, Curve& b) {
  a = Curve{true, {}, rng.Int(0, 3) != 0};
  b = Curve{n % 2 == 0, {}, true};
  for (double& x : a.v) x = rng.Uniform(-10, 10);
  for (double& x : b.v) x = rng.Uniform(-10, 10);
}

// The upper half of the circle 5 about the origin and its tangent at
// (5 cos, 5 sin) of a random angle, one end moved by up to 3 ulps (0, 1 or
// 2 points).
inline void NearTangentPair(Rng& rng, Curve& arc, Curve& seg) {
  const double th = rng.Uniform(0.1, 3.0);
  const double px = 5 * std::cos(th), py = 5 * std::sin(th);
  const double tx = -std::sin(th), ty = std::cos(th);
  arc = Curve{true, {5, 0, 0, 5, -5, 0}, true};
  seg = Curve{false, {px - 3 * tx, py - 3 * ty, px + 3 * tx, Ulps(py + 3 * ty, rng.Int(-3, 3)), 0, 0}};
}

// ---- segments ------------------------------------------------------------------------

struct SegmentPairConfig {
  const char* name;
  int c[8];  // a1, b1, a2, b2 on the lattice
};

inline const SegmentPairConfig kSegmentPairConfigs[] = {
    {"crossing X", {0, 0, 4, 4, 0, 4, 4, 0}},
    {"crossing off the lattice", {0, 0, 3, 1, 0, 1, 2, -1}},
    {"crossing skew", {-3, 1, 5, 2, 1, -4, 2, 7}},
    {"crossing vertical horizontal", {0, -2, 0, 2, -3, 0, 3, 0}},
    {"V e1 e1", {0, 0, 4, 1, 0, 0, 1, 4}},
    {"V e1 e2", {0, 0, 4, 1, 1, 4, 0, 0}},
    {"V e2 e2", {4, 1, 0, 0, 1, 4, 0, 0}},
    {"V e2 e1", {4, 1, 0, 0, 0, 0, 1, 4}},
    {"T second e1 onto first", {0, 0, 4, 0, 2, 0, 2, 3}},
    {"T second e2 onto first", {0, 0, 4, 0, 2, 3, 2, 0}},
    {"T first e1 onto second", {2, 2, 5, 1, 0, 0, 4, 4}},
    {"T first e2 onto second", {5, 1, 2, 2, 0, 0, 4, 4}},
    {"T diagonal", {0, 0, 6, 3, 4, 2, 1, 7}},
    {"T vertical onto horizontal", {0, 2, 3, 2, 0, 0, 0, 4}},
    {"L corner", {0, 0, 4, 0, 4, 0, 4, 3}},
    {"L corner reversed", {0, 0, 4, 0, 4, 3, 4, 0}},
    {"L corner at e1", {4, 0, 0, 0, 4, 0, 4, 3}},
    {"collinear identical", {0, 0, 4, 2, 0, 0, 4, 2}},
    {"collinear identical horizontal", {0, 0, 4, 0, 0, 0, 4, 0}},
    {"collinear identical vertical", {0, 0, 0, 4, 0, 0, 0, 4}},
    {"collinear reversed", {0, 0, 4, 2, 4, 2, 0, 0}},
    {"collinear contained", {0, 0, 6, 3, 2, 1, 4, 2}},
    {"collinear contained reversed", {0, 0, 6, 3, 4, 2, 2, 1}},
    {"collinear containing", {2, 1, 4, 2, 0, 0, 6, 3}},
    {"collinear partial", {0, 0, 4, 2, 2, 1, 6, 3}},
    {"collinear partial other way", {2, 1, 6, 3, 0, 0, 4, 2}},
    {"collinear partial opposite", {0, 0, 4, 2, 6, 3, 2, 1}},
    {"collinear opposite starts inside", {0, 0, 10, 0, 8, 0, -2, 0}},
    {"collinear opposite starts inside diagonal", {0, 0, 10, 5, 8, 4, -2, -1}},
    {"collinear opposite starts inside vertical", {0, 0, 0, 10, 0, 8, 0, -2}},
    {"collinear end to end", {0, 0, 2, 1, 2, 1, 4, 2}},
    {"collinear end to end away", {2, 1, 0, 0, 2, 1, 4, 2}},
    {"collinear end to end towards", {0, 0, 2, 1, 4, 2, 2, 1}},
    {"collinear shared e1 overlapping", {0, 0, 4, 0, 0, 0, 2, 0}},
    {"collinear shared e2 contained", {0, 0, 4, 0, 2, 0, 4, 0}},
    {"collinear apart", {0, 0, 2, 1, 4, 2, 6, 3}},
    {"collinear apart reversed", {2, 1, 0, 0, 6, 3, 4, 2}},
    {"collinear vertical overlap", {0, 0, 0, 4, 0, 2, 0, 6}},
    {"collinear vertical apart", {0, 0, 0, 2, 0, 3, 0, 5}},
    {"collinear horizontal opposite", {0, 0, 6, 0, 5, 0, 1, 0}},
    {"parallel vertical", {0, 0, 0, 4, 1, 0, 1, 4}},
    {"parallel horizontal", {0, 0, 4, 0, 0, 1, 4, 1}},
    {"parallel diagonal", {0, 0, 4, 2, 0, 1, 4, 3}},
    {"parallel boxes overlapping", {0, 0, 4, 4, 1, 0, 5, 4}},
    {"disjoint boxes overlapping", {0, 0, 4, 4, 4, 0, 3, 2}},
    {"disjoint boxes apart", {0, 0, 1, 1, 3, 0, 2, -1}},
    {"boxes touching at a common corner", {0, 0, 2, 2, 2, 2, 4, 0}},
    {"degenerate first", {1, 1, 1, 1, 0, 0, 2, 2}},
    {"degenerate second", {0, 0, 2, 2, 1, 1, 1, 1}},
    {"degenerate both at one point", {1, 1, 1, 1, 1, 1, 1, 1}},
};

// Lattice values c become c scale + offset, exactly (checked).
inline const Transform kSegmentPairTransforms[] = {
    {"unit", 1.0, 0.0, 0.0},
    {"small", 0x1p-30, 0.0, 0.0},
    {"large", 0x1p40, 0.0, 0.0},
    {"far", 1.0, 0x1p40, -0x1p41},
    {"fine far", 0x1p-10, 3 * 0x1p30, 0x1p31},
    {"odd scale, wide products", 0x1p27 + 1, 0.0, 0.0},
    {"odd scale far", 0x1p27 + 1, 0x1p50, -0x1p50},
    {"negative scale", -0x1p20, -0x1p52, 0x1p52},
    {"tiny (products underflow)", 0x1p-1000, 0.0, 0.0},
    {"huge (products overflow)", 0x1p1000, 0.0, 0.0},
};

// ---- a segment or an arc with an arc ------------------------------------------------------

struct ArcPairConfig {
  const char* name;
  bool arc1;
  int c1[6];
  bool mid1;
  bool arc2;
  int c2[6];
  bool mid2;
};

inline constexpr bool A = true, S = false;

// Circle 5 about the origin: U_ARC is its upper half, counterclockwise from
// (5, 0) through (0, 5) to (-5, 0); R_ARC its right half, from (0, -5).
#define U_ARC A, {5, 0, 0, 5, -5, 0}, true
#define R_ARC A, {0, -5, 5, 0, 0, 5}, true
#define SEG(x1, y1, x2, y2) S, {x1, y1, x2, y2, 0, 0}, true

inline const ArcPairConfig kArcPairConfigs[] = {
    // Segments and the upper half circle.
    {"horizontal chord, both on the arc", U_ARC, SEG(-6, 3, 6, 3)},
    {"horizontal line, one on the segment", U_ARC, SEG(-2, 4, 6, 4)},
    {"vertical line, one on the arc", U_ARC, SEG(3, -6, 3, 6)},
    {"vertical chord, both on the circle", R_ARC, SEG(4, -6, 4, 6)},
    {"skew line, quadratic coordinates", U_ARC, SEG(-7, 1, 7, 2)},
    {"skew line, one end inside", U_ARC, SEG(-7, 1, 1, 2)},
    {"steep line", U_ARC, SEG(1, -7, 2, 7)},
    {"line crossing only off the arc", U_ARC, SEG(-6, -3, 6, -3)},
    {"line missing the circle", U_ARC, SEG(-6, 6, 6, 7)},
    {"segment inside the circle", U_ARC, SEG(-1, 1, 2, 2)},
    {"tangent at the third point (0, 5)", U_ARC, SEG(-2, 5, 3, 5)},
    {"tangent at an extremity's axis point (5, 0)", U_ARC, SEG(5, -2, 5, 3)},
    {"tangent at (3, 4)", U_ARC, SEG(-1, 7, 7, 1)},
    {"tangent at (-4, 3), segment ending there", U_ARC, SEG(-7, -1, -4, 3)},
    {"tangent line off the arc, at (3, -4)", U_ARC, SEG(-1, -7, 7, -1)},
    {"tangent line beside the segment", U_ARC, SEG(1, 7, 7, -1)},
    {"chord between the extremities", U_ARC, SEG(5, 0, -5, 0)},
    {"chord to the third point", U_ARC, SEG(5, 0, 0, 5)},
    {"chord from the third point, reversed", U_ARC, SEG(0, 5, 5, 0)},
    {"from e2 to a lattice point of the arc", U_ARC, SEG(-5, 0, 3, 4)},
    {"from e2 through the circle again", U_ARC, SEG(-5, 0, 7, 3)},
    {"from e1 into the circle", U_ARC, SEG(5, 0, 1, 3)},
    {"from e1 out again off the arc", U_ARC, SEG(5, 0, -7, -4)},
    {"from e1 along the tangent", U_ARC, SEG(5, 0, 5, 4)},
    {"from the third point along the tangent", U_ARC, SEG(0, 5, 6, 5)},
    {"from the third point down", U_ARC, SEG(0, 5, 0, -7)},
    {"T-junction onto the arc", U_ARC, SEG(0, 0, 3, 4)},
    {"T-junction from outside", U_ARC, SEG(-4, 3, -8, 6)},
    {"T-junction onto the third point", U_ARC, SEG(0, 0, 0, 5)},
    {"long arc, is_mid_point false", A, {5, 0, 0, 5, -5, 0}, false, SEG(-6, -3, 6, -3)},
    {"long arc, is_mid_point false, through the third point",
     A,
     {3, 4, 0, 5, -3, 4},
     false,
     SEG(-1, 7, 1, 3)},
    {"arc of radius 25", A, {25, 0, 7, 24, -24, 7}, true, SEG(-30, 15, 30, 20)},
    {"arc of radius 25, tangent at (7, 24)", A, {25, 0, 20, 15, -24, 7}, true, SEG(-17, 48, 31, 0)},
    {"arc of radius 25 about (50, -75)", A, {75, -75, 57, -51, 26, -68}, true, SEG(30, -80, 80, -60)},
    {"boxes apart", U_ARC, SEG(10, 10, 12, 11)},
    {"degenerate arc", A, {0, 0, 1, 1, 2, 2}, true, SEG(0, 1, 1, 0)},
    // Two circles.
    {"lens, one point on both arcs", U_ARC, A, {3, 0, 8, 5, 13, 0}, true},
    {"lens, both points", R_ARC, A, {8, -5, 3, 0, 8, 5}, true},
    {"lens, lattice points off the arcs", U_ARC, A, {8, -5, 13, 0, 8, 5}, true},
    {"lens through irrational points", U_ARC, A, {1, 1, 4, 8, 9, 3}, true},
    {"externally tangent, contact inside both", A, {3, -4, 4, 3, 0, 5}, true, A, {7, 4, 6, 3, 7, -4}, true},
    {"externally tangent at a common third point", R_ARC, A, {10, 5, 5, 0, 10, -5}, true},
    {"externally tangent, contact off one arc", U_ARC, A, {13, 4, 10, 5, 7, 4}, true},
    {"internally tangent, small inside", A, {8, -6, 8, 6, 6, 8}, true, A, {8, 4, 9, 3, 9, -3}, true},
    {"internally tangent, large second", A, {8, 4, 9, 3, 9, -3}, true, A, {8, -6, 8, 6, 6, 8}, true},
    {"common extremity, circles crossing again", U_ARC, A, {-5, 0, -8, 4, -11, 0}, true},
    {"common extremity, second point on both", U_ARC, A, {5, 0, 2, 1, 1, 8}, true},
    {"two common extremities", U_ARC, A, {5, 0, 0, 10, -5, 0}, true},
    {"nested circles apart", U_ARC, A, {0, 1, 1, 2, 2, 1}, true},
    {"circles apart, boxes overlapping", A, {0, -5, 5, 0, 0, 5}, true, A, {6, 5, 11, 0, 6, -5}, true},
    {"concentric arcs", U_ARC, A, {10, 0, 6, 8, -8, 6}, true},
    {"concentric arcs, one is_mid_point false", U_ARC, A, {10, 0, 6, 8, -8, 6}, false},
    {"degenerate second arc", U_ARC, A, {0, 0, 1, 1, 2, 2}, true},
};

inline const Transform kArcPairTransforms[] = {
    {"unit", 1.0, 0.0, 0.0},
    {"small", 0x1p-30, 0.0, 0.0},
    {"large", 0x1p40, 0.0, 0.0},
    {"far", 1.0, 0x1p30, -0x1p31},
    {"fine far", 0x1p-10, 3 * 0x1p20, 0x1p21},
    {"odd scale", 0x1p20 + 1, 0.0, 0.0},
    {"negative scale far", -0x1p10, -0x1p40, 0x1p40},
    {"tiny", 0x1p-600, 0.0, 0.0},
    {"huge", 0x1p600, 0.0, 0.0},
};

inline bool Build(const ArcPairConfig& k, const Transform& t, Curve& c1, Curve& c2) {
  c1 = Curve{k.arc1, {}, k.mid1};
  c2 = Curve{k.arc2, {}, k.mid2};
  for (int i = 0; i < 6; ++i) {
    const double off = i % 2 == 0 ? t.offset_x : t.offset_y;
    if (!Place(k.c1[i], t.scale, off, c1.v[i]) || !Place(k.c2[i], t.scale, off, c2.v[i])) return false;
  }
  return true;
}

#undef U_ARC
#undef R_ARC
#undef SEG

}  // namespace zulexp_test
