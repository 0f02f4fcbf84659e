// The exact expectations of the two-curve entry, from GMP geometry: for two
// segments, rational crossings and the common part of collinear ones; for a
// segment or an arc with an arc (not of one circle), the common points of a
// line or circle with a circle as surds a + b sqrt(r).  The pair tests check
// the entry against them case by case, the differential run on random and
// near-degenerate pairs.
#pragma once

#include <gtest/gtest.h>
#include <gmpxx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "support/CurveReference.h"
#include "support/ExactOracle.h"

namespace zulexp_test {

namespace segment_pairs {

struct Seg {
  P2 a, b;
};

// ---- the reference ------------------------------------------------------------------

// One expected point in a record slot.
struct RefPoint {
  bool set = false;
  mpq_class x, y;
  int pos1 = -2, pos2 = -2;
  bool shared = false, touching = false, overlap_end = false;
  mpq_class t_on_first;  // parameter along the first segment, for the order
};

struct Reference {
  int status = 0;
  RefPoint p[2];
};

inline bool SameDoubles(const P2& a, const P2& b) { return a.c[0] == b.c[0] && a.c[1] == b.c[1]; }

inline int PositionOf(const mpq_class& t) { return t == 0 ? 0 : (t == 1 ? 2 : 1); }

inline RefPoint DefiningPoint(const P2& p, int pos1, int pos2, const mpq_class& t) {
  RefPoint r;
  r.set = true;
  r.x = Exact(p.c[0]);
  r.y = Exact(p.c[1]);
  r.pos1 = pos1;
  r.pos2 = pos2;
  r.shared = true;
  r.t_on_first = t;
  return r;
}

// What the entry reports, from exact geometry: a crossing or a touching
// point in record 1; for segments sharing a stretch, the second extremity
// of each segment that lies on the other (record 1 for the first segment's,
// record 2 for the second's), a common second extremity once, and, when
// neither second extremity lies on the other segment, the two first
// extremities (the ends of the common part).
inline Reference Expect(const Seg& s1, const Seg& s2, bool strict) {
  Reference ref;
  const zulexp_test::SegmentMeeting m = zulexp_test::MeetSegments(s1.a, s1.b, s2.a, s2.b);
  if (m.degenerate) {
    ref.status = -3;
    return ref;
  }
  auto t1 = [&](const P2& p) { return zulexp_test::ParameterOnSegment(p, s1.a, s1.b); };
  auto t2 = [&](const P2& p) { return zulexp_test::ParameterOnSegment(p, s2.a, s2.b); };
  const P2* d1[2] = {&s1.a, &s1.b};
  const P2* d2[2] = {&s2.a, &s2.b};
  if (!m.parallel) {
    if (m.t1 < 0 || m.t1 > 1 || m.t2 < 0 || m.t2 > 1) return ref;
    ref.status = 1;
    RefPoint& r = ref.p[0];
    r.set = true;
    r.x = m.x;
    r.y = m.y;
    r.pos1 = PositionOf(m.t1);
    r.pos2 = PositionOf(m.t2);
    r.t_on_first = m.t1;
    for (const P2* a : d1) {
      for (const P2* b : d2) r.shared = r.shared || SameDoubles(*a, *b);
    }
    return ref;
  }
  if (!m.collinear) return ref;
  const mpq_class ta = t1(s2.a), tb = t1(s2.b);
  const mpq_class lo = std::max(mpq_class(0), std::min(ta, tb));
  const mpq_class hi = std::min(mpq_class(1), std::max(ta, tb));
  if (lo > hi) return ref;
  if (lo == hi) {
    // One common point: an extremity of both.
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        if (!ref.p[0].set && SameDoubles(*d1[i], *d2[j])) {
          ref.p[0] = DefiningPoint(*d1[i], 2 * i, 2 * j, mpq_class(i));
          ref.p[0].touching = true;
        }
      }
    }
    EXPECT_TRUE(ref.p[0].set) << "a single common point that is not a common extremity";
    ref.status = 1;
    return ref;
  }
  if (strict) {
    ref.status = -1;
    return ref;
  }
  auto on = [](const mpq_class& t) { return t >= 0 && t <= 1; };
  if (SameDoubles(s1.b, s2.b)) {
    ref.p[0] = DefiningPoint(s1.b, 2, 2, mpq_class(1));
  } else {
    if (on(t2(s1.b))) ref.p[0] = DefiningPoint(s1.b, 2, PositionOf(t2(s1.b)), mpq_class(1));
    if (on(tb)) ref.p[1] = DefiningPoint(s2.b, PositionOf(tb), 2, tb);
    if (!ref.p[0].set && !ref.p[1].set) {
      EXPECT_TRUE(on(t2(s1.a)) && on(ta));
      ref.p[0] = DefiningPoint(s1.a, 0, PositionOf(t2(s1.a)), mpq_class(0));
      ref.p[1] = DefiningPoint(s2.a, PositionOf(ta), 0, ta);
    }
  }
  for (RefPoint& r : ref.p) {
    if (!r.set) continue;
    r.overlap_end = true;
    ++ref.status;
  }
  return ref;
}

}  // namespace segment_pairs

namespace curve_pairs {

// The curves, their exact forms and the positions on them are
// CurveReference.h's; named here so that the users of this namespace see
// them beside the reference.
using zulexp_test::Built;
using zulexp_test::Curve;
using zulexp_test::ExactCurve;
using zulexp_test::MakeExact;
using zulexp_test::PositionOn;
using zulexp_test::SegmentParameter;

// ---- the reference ------------------------------------------------------------------

struct RefPoint {
  bool set = false;
  SurdPoint p;
  int pos1 = -2, pos2 = -2;
  bool shared = false, touching = false, overlap_end = false;
};

struct Reference {
  int status = 0;
  RefPoint p[2];
};

// The defining points the pre-pass compares: an arc's third point only
// when it is on the arc.
struct Defining {
  double x, y;
  int position;
};
inline std::vector<Defining> DefiningPoints(const Curve& c) {
  if (!c.arc) return {{c.v[0], c.v[1], 0}, {c.v[2], c.v[3], 2}};
  std::vector<Defining> d{{c.v[0], c.v[1], 0}};
  if (c.mid) d.push_back({c.v[2], c.v[3], 1});
  d.push_back({c.v[4], c.v[5], 2});
  return d;
}

inline RefPoint SharedPoint(const Defining& a, const Defining& b) {
  RefPoint r;
  r.set = true;
  r.p.x = zulexp_test::SurdOf(Exact(a.x));
  r.p.y = zulexp_test::SurdOf(Exact(a.y));
  r.pos1 = a.position;
  r.pos2 = b.position;
  r.shared = true;
  return r;
}

inline bool CoCircular(const ExactCurve& a, const ExactCurve& b) {
  return a.arc && b.arc && a.a.cx == b.a.cx && a.a.cy == b.a.cy && a.a.r2 == b.a.r2;
}

// What the entry reports for curves not on one circle: the common points of
// the line (segment) or circle (arc) with the circle, those on both curves
// kept; a defining point common to both in record 1 (and a second one in
// record 2), else the points in the order of their abscissa (ordinate on a
// vertical line), each in its own record; a tangent contact as one touching
// point, which `strict` refuses when it lies on both curves.
inline Reference Expect(const Curve& k1, const Curve& k2, bool strict) {
  Reference ref;
  const ExactCurve c1 = MakeExact(k1), c2 = MakeExact(k2);
  if (c1.degenerate || c2.degenerate) {
    ref.status = -3;
    return ref;
  }
  EXPECT_FALSE(CoCircular(c1, c2)) << "arcs of one circle have their answers written out";
  const zulexp_test::LineCircleMeeting m = zulexp_test::MeetCarriers(c1, c2);
  bool on_both[2] = {false, false};
  int pos[2][2];
  for (int i = 0; i < m.count; ++i) {
    pos[i][0] = PositionOn(c1, m.p[i]);
    pos[i][1] = PositionOn(c2, m.p[i]);
    on_both[i] = pos[i][0] >= 0 && pos[i][1] >= 0;
  }
  auto point = [&](int i) {
    RefPoint r;
    r.set = true;
    r.p = m.p[i];
    r.pos1 = pos[i][0];
    r.pos2 = pos[i][1];
    return r;
  };
  std::vector<RefPoint> matches;
  for (const Defining& a : DefiningPoints(k1)) {
    for (const Defining& b : DefiningPoints(k2)) {
      if (a.x == b.x && a.y == b.y) matches.push_back(SharedPoint(a, b));
    }
  }
  if (!matches.empty()) {
    ref.p[0] = matches.front();
    ref.status = 1;
    if (matches.size() >= 2) {
      ref.p[1] = matches.back();
      ref.status = 2;
      return ref;
    }
    EXPECT_GE(m.count, 1) << "a common defining point off the other circle";
    if (m.count == 1) {
      if (strict) {
        ref = Reference{};
        ref.status = -1;
        return ref;
      }
      ref.p[0].touching = true;
      return ref;
    }
    const int other_point = zulexp_test::SamePoint(m.p[0], ref.p[0].p.x.a, ref.p[0].p.y.a) ? 1 : 0;
    if (on_both[other_point]) {
      ref.p[1] = point(other_point);
      ref.status = 2;
    }
    return ref;
  }
  if (m.count == 1) {
    if (!on_both[0]) return ref;
    if (strict) {
      ref.status = -1;
      return ref;
    }
    ref.p[0] = point(0);
    ref.p[0].touching = true;
    ref.status = 1;
    return ref;
  }
  for (int i = 0; i < m.count; ++i) {
    if (!on_both[i]) continue;
    ref.p[i] = point(i);
    ++ref.status;
  }
  return ref;
}

// Whether point 1 comes before point 2 along the first curve.
inline bool FirstBeforeSecond(const Curve& k1, const Reference& ref) {
  return zulexp_test::BeforeAlong(MakeExact(k1), ref.p[0].p, ref.p[1].p);
}

// Any pair, two segments included (their points as surds without a root).
// Arcs of one circle have no expectation here: CoCircular tells them.
inline Reference ExpectAny(const Curve& k1, const Curve& k2, bool strict) {
  if (k1.arc || k2.arc) return Expect(k1, k2, strict);
  const segment_pairs::Seg s1{{{k1.v[0], k1.v[1]}}, {{k1.v[2], k1.v[3]}}};
  const segment_pairs::Seg s2{{{k2.v[0], k2.v[1]}}, {{k2.v[2], k2.v[3]}}};
  const segment_pairs::Reference r = segment_pairs::Expect(s1, s2, strict);
  Reference out;
  out.status = r.status;
  for (int i = 0; i < 2; ++i) {
    const segment_pairs::RefPoint& q = r.p[i];
    RefPoint& p = out.p[i];
    p.set = q.set;
    p.p.x = SurdOf(q.x);
    p.p.y = SurdOf(q.y);
    p.pos1 = q.pos1;
    p.pos2 = q.pos2;
    p.shared = q.shared;
    p.touching = q.touching;
    p.overlap_end = q.overlap_end;
  }
  return out;
}

}  // namespace curve_pairs

}  // namespace zulexp_test
