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
#include <cstdint>

#include "kernels/ZULExpLocateInternal.h"
#include "kernels/ZULExpPairCascadeInternal.h"

namespace {

using SegmentPair = ZULExpIntersectionComputation<ZULExpPreparedSegment, ZULExpPreparedSegment>;

constexpr int kBoxDecision = 0;
constexpr int kParallelDecision = 7;
constexpr int kCollinearDecision = 8;

const ZULExpLazinessControl kBoxControl{};

bool SameDoubles(const ZULExpPoint2D& a, const ZULExpPoint2D& b) noexcept { return a.x == b.x && a.y == b.y; }

// The shared point found by the pre-pass, made at the level from its
// doubles.
template <class T>
void AcceptShared(SegmentPair& c) {
  StorePoint<T>(c.record1, MakePoint<ZULExpStageNumber<T>>(c.record1.x, c.record1.y, c.origin));
  c.record1.status = 1;
}

// An end of a common stretch: a defining point, copied.
template <class T>
void RecordOverlapEnd(ZULExpIntersectionRecord& record, const ZULExpPoint2D& extremity, std::int32_t position1,
                      std::int32_t position2, const double* origin) {
  record.x = extremity.x;
  record.y = extremity.y;
  record.position1 = position1;
  record.position2 = position2;
  record.shared_defining_point = true;
  record.overlap_end = true;
  StorePoint<T>(record, MakePoint<ZULExpStageNumber<T>>(extremity.x, extremity.y, origin));
  record.status = 1;
}

// A translated point of segment s located on the collinear segment c:
// 0, 1, 2, -1 outside, -2 undecided.
template <class T>
int LocateOn(const ZULExpTranslatedPoint<ZULExpStageNumber<T>>& p, const ZULExpPreparedSegment& c) {
  using zulexp_detail::DoubleDirection;
  const auto& d = c.Data<T>();
  const ZULExpSegment2D& k = c.segment();
  return LocateOnSegment(p, d.start, d.end, DoubleDirection(k.extr1_x(), k.extr2_x()),
                         DoubleDirection(k.extr1_y(), k.extr2_y()));
}

// Whether the extremity of s that is not a defining point of c lies on c
// (s and c collinear): 1 yes, 0 no, -2 undecided.  An undecided placement
// must not read as "not on the curve": that would report a touching point
// where the segments overlap.
template <class T>
int OtherEndOnCurve(const ZULExpPreparedSegment& s, const ZULExpPreparedSegment& c) {
  const ZULExpSegment2D& k = c.segment();
  const ZULExpPoint2D& e1 = s.segment().extremity1();
  const bool first_is_shared = SameDoubles(e1, k.extremity1()) || SameDoubles(e1, k.extremity2());
  const auto& d = s.Data<T>();
  const int r = LocateOn<T>(first_is_shared ? d.end : d.start, c);
  if (r == -2) return -2;
  return r >= 0 ? 1 : 0;
}

// Two segments on one line.  The rule reports the second extremity of each
// segment that lies on the other one: record 1 for segment 1's, record 2
// for segment 2's.  When it reports nothing although the segments share a
// stretch of positive length (they run opposite ways, each starting inside
// the other), the ends of the common part are the two first extremities,
// both on the other segment: they are reported instead, the same way.
// 0, 1, 2 points, or -2 undecided.
template <class T>
int CollinearOverlap(SegmentPair& c) {
  ZULExpIntersectionRecord& r1 = c.record1;
  ZULExpIntersectionRecord& r2 = c.record2;
  r1.status = 0;
  r2.status = 0;
  const ZULExpSegment2D& s1 = c.first.segment();
  const ZULExpSegment2D& s2 = c.second.segment();
  if (SameDoubles(s1.extremity2(), s2.extremity2())) {
    RecordOverlapEnd<T>(r1, s1.extremity2(), 2, 2, c.origin);
    return 1;
  }
  const auto& d1 = c.first.Data<T>();
  const auto& d2 = c.second.Data<T>();
  const int e2_on_2 = LocateOn<T>(d1.end, c.second);
  if (e2_on_2 == -2) return -2;
  const int e2_on_1 = LocateOn<T>(d2.end, c.first);
  if (e2_on_1 == -2) return -2;
  int n = 0;
  if (e2_on_2 >= 0) {
    RecordOverlapEnd<T>(r1, s1.extremity2(), 2, e2_on_2, c.origin);
    ++n;
  }
  if (e2_on_1 >= 0) {
    RecordOverlapEnd<T>(r2, s2.extremity2(), e2_on_1, 2, c.origin);
    return n + 1;
  }
  if (n > 0 || SameDoubles(s1.extremity1(), s2.extremity1())) return n;
  const int e1_on_2 = LocateOn<T>(d1.start, c.second);
  if (e1_on_2 == -2) return -2;
  if (e1_on_2 < 0) return 0;
  const int e1_on_1 = LocateOn<T>(d2.start, c.first);
  if (e1_on_1 == -2) return -2;
  if (e1_on_1 < 0) return 0;
  RecordOverlapEnd<T>(r1, s1.extremity1(), 0, e1_on_2, c.origin);
  RecordOverlapEnd<T>(r2, s2.extremity1(), e1_on_1, 0, c.origin);
  return 2;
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
  if (decisions[kParallelDecision] == -2) {
    N dd = l1.a * l2.b;
    dd -= l2.a * l1.b;
    decisions[kParallelDecision] = zulexp_detail::Sgn(dd);
    if (decisions[kParallelDecision] == -2) return -2;
  }
  if (decisions[kParallelDecision] != 0) {
    if (r1.shared_defining_point) {
      AcceptShared<T>(c);
      return 1;
    }
    N dd = l1.a * l2.b;
    dd -= l2.a * l1.b;
    N u = l1.b * l2.c;
    u -= l2.b * l1.c;
    N v = l1.c * l2.a;
    v -= l2.c * l1.a;
    ZULExpTranslatedPoint<N> p;
    p.x = ZULExpAlgebraicNumber<N>(ZULExpRationalNumber<N>(std::move(u), N(dd)));
    p.y = ZULExpAlgebraicNumber<N>(ZULExpRationalNumber<N>(std::move(v), std::move(dd)));
    StorePoint<T>(r1, p);
    if (r1.status == -2) {
      const ZULExpPlacement on1 = PlaceOnSegment<T>(r1, c.first);
      int status = on1.status;
      if (status == 1) {
        const ZULExpPlacement on2 = PlaceOnSegment<T>(r1, c.second);
        status = on2.status;
        if (status == 1) status = AcceptPoint<T>(r1, on1.position, on2.position, c.conversion_flag);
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
      AcceptShared<T>(c);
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
