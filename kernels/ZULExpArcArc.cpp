// The arc-arc intersection kernel, over the three cascade types.
//
// Circle i is Di^2 (u^2 + v^2) - 2 Di (Xi u + Yi v) + Gi = 0.  Circle 1
// times D2^2 minus circle 2 times D1^2 is the radical line a u + b v + c = 0
//   a = 2 D1 D2 (D1 X2 - D2 X1),  b = 2 D1 D2 (D1 Y2 - D2 Y1),
//   c = K1 D2^2 - K2 D1^2 - (D1 X2 + D2 X1)(D1 X2 - D2 X1)
//                         - (D1 Y2 + D2 Y1)(D1 Y2 - D2 Y1)  (= D2^2 G1 - D1^2 G2),
// which holds at every common point; it is intersected with circle 1
// (ZULExpLineCircleInternal.h).  a = b = 0 exactly when the centers
// coincide, and then c = 0 exactly when the radii are equal too: the arcs
// lie on one circle, and what they share is decided from their extremities
// alone (CoCircularOverlap).
//
// Decisions as for a line and a circle, the line being the radical line;
// for concentric circles the 8th slot (index 7, the discriminant, which they
// never reach) holds the sign of c.
#include <cstdint>
#include <utility>

#include "kernels/ZULExpCommonStretchInternal.h"
#include "kernels/ZULExpLineCircleInternal.h"

namespace {

namespace lc = zulexp_line_circle;
using ArcPair = ZULExpIntersectionComputation<ZULExpPreparedArc, ZULExpPreparedArc>;
constexpr int kConcentricC = 7;

using zulexp_detail::OtherEndOnCurve;

// Two arcs of one circle sharing a stretch: the ends of the common part
// (CommonStretchEnds).  0, 1, 2 points, or -2 undecided.
template <class T>
int CoCircularOverlap(ArcPair& c) {
  return zulexp_detail::CommonStretchEnds<T>(c);
}

// A common extremity where the arcs meet end to end: touching, crossing 0.
template <class T>
void EndToEnd(ArcPair& c, ZULExpIntersectionRecord& record) {
  lc::AcceptShared<T>(c, record);
  record.touching = true;
  record.crossing = 0;
}

// Arcs of one circle.  A defining point in common that is a third point of
// either arc (position 1) lies inside that arc, so the other arc, leaving
// it, shares a stretch with it.  Two common extremities make the arcs one
// arc (the same way round) or the two complementary arcs of the circle,
// which meet only at those extremities: the same start and equal
// orientations, or swapped extremities and opposite orientations, is one
// arc.  One common extremity is a contact unless the other extremity of
// either arc lies on the other.  Everything else shares a stretch or
// nothing: with `strict` a stretch refuses the pair, and only a stretch.
template <class T>
int CoCircular(ArcPair& c) {
  ZULExpIntersectionRecord& r1 = c.record1;
  ZULExpIntersectionRecord& r2 = c.record2;
  auto at_third_point = [](const ZULExpIntersectionRecord& r) {
    return r.shared_defining_point && (r.position1 == 1 || r.position2 == 1);
  };
  const bool third = at_third_point(r1) || at_third_point(r2);
  if (!third && r1.shared_defining_point && r2.shared_defining_point) {
    const ZULExpArc2D& a1 = c.first.arc();
    const ZULExpArc2D& a2 = c.second.arc();
    const bool same_start = lc::SameDoubles(a1.extremity1(), a2.extremity1());
    const bool same_turn = c.first.Data<T>().orientation == c.second.Data<T>().orientation;
    if (same_start != same_turn) {
      EndToEnd<T>(c, r1);
      EndToEnd<T>(c, r2);
      return 2;
    }
  } else if (!third && r1.shared_defining_point) {
    const int a = OtherEndOnCurve<T>(c.first, c.second);
    if (a == -2) return -2;
    const int b = a == 1 ? 1 : OtherEndOnCurve<T>(c.second, c.first);
    if (b == -2) return -2;
    if (a == 0 && b == 0) {
      EndToEnd<T>(c, r1);
      r2.status = 0;
      return 1;
    }
  }
  const int r = CoCircularOverlap<T>(c);
  if (!c.strict || r <= 0) return r;
  r1.status = 0;
  r2.status = 0;
  return -1;
}

}  // namespace

template <class T>
int ArcArcIntersection(ArcPair& c) {
  using N = ZULExpStageNumber<T>;
  std::int32_t* decisions = c.state.decisions;
  lc::MarkAttempted<T>(c);
  lc::BoxTest<T>(c);
  if (decisions[lc::kBox] == 0) {
    c.record1.status = 0;
    c.record2.status = 0;
    return 0;
  }
  const ZULExpArcData<N>& d1 = c.first.Data<T>();
  const ZULExpArcData<N>& d2 = c.second.Data<T>();
  const lc::RadicalLine<N> radical = lc::MakeRadicalLine(d1, d2);
  const lc::Line<N> line{radical.a, radical.b, radical.c};
  if (!lc::FillPivots(line, decisions)) return -2;
  if (decisions[lc::kPivotB] != -1 && decisions[lc::kPivotA] != -1) {
    if (c.record1.shared_defining_point) return lc::SharedPoint<T>(c, d1, line);
    const int r = lc::SolveLineCircle<T>(c, d1, line);
    if (r != 2) return r;
    return lc::PlaceBoth<T>(c);
  }
  const int sc = lc::CachedSign(decisions[kConcentricC], radical.c);
  if (sc == -2) return -2;
  if (sc != 0) {
    c.record1.status = 0;
    c.record2.status = 0;
    return 0;
  }
  return CoCircular<T>(c);
}

template int ArcArcIntersection<ZULExpDynamic>(ArcPair&);
template int ArcArcIntersection<ZULExpInterval>(ArcPair&);
template int ArcArcIntersection<ZULExpFloatRingExtensionTS>(ArcPair&);
