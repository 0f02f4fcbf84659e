// The segment-arc intersection kernel, for both orders of the pair, over
// the three cascade types: the segment's line against the arc's circle
// (ZULExpLineCircleInternal.h), each point found placed on both curves.
// Positions are written for the pair's own order (position 1 on its first
// curve); the points themselves do not depend on the order.
#include <cstdint>

#include "kernels/ZULExpLineCircleInternal.h"

namespace {

using ArcSegment = ZULExpIntersectionComputation<ZULExpPreparedArc, ZULExpPreparedSegment>;
using SegmentArc = ZULExpIntersectionComputation<ZULExpPreparedSegment, ZULExpPreparedArc>;

const ZULExpPreparedArc& ArcOf(const ArcSegment& c) { return c.first; }
const ZULExpPreparedArc& ArcOf(const SegmentArc& c) { return c.second; }
const ZULExpPreparedSegment& SegmentOf(const ArcSegment& c) { return c.second; }
const ZULExpPreparedSegment& SegmentOf(const SegmentArc& c) { return c.first; }

template <class T, class C>
int Kernel(C& c) {
  namespace lc = zulexp_line_circle;
  using N = ZULExpStageNumber<T>;
  const ZULExpPreparedArc& arc = ArcOf(c);
  const ZULExpPreparedSegment& segment = SegmentOf(c);
  std::int32_t* decisions = c.state.decisions;
  lc::MarkAttempted<T>(c);
  lc::BoxTest<T>(c);
  if (decisions[lc::kBox] == 0) {
    c.record1.status = 0;
    c.record2.status = 0;
    return 0;
  }
  const ZULExpSegmentData<N>& s = segment.template Data<T>();
  const lc::Line<N> line{s.a, s.b, s.c};
  if (!lc::FillPivots(line, decisions)) return -2;
  const ZULExpArcData<N>& circle = arc.template Data<T>();
  if (c.record1.shared_defining_point) return lc::SharedPoint<T>(c, circle, line);
  const int r = lc::SolveLineCircle<T>(c, circle, line);
  if (r != 2) return r;
  return lc::PlaceBoth<T>(c);
}

}  // namespace

template <class T>
int ArcSegmentIntersection(ArcSegment& c) {
  return Kernel<T>(c);
}
template <class T>
int SegmentArcIntersection(SegmentArc& c) {
  return Kernel<T>(c);
}

template int ArcSegmentIntersection<ZULExpDynamic>(ArcSegment&);
template int ArcSegmentIntersection<ZULExpInterval>(ArcSegment&);
template int ArcSegmentIntersection<ZULExpFloatRingExtensionTS>(ArcSegment&);
template int SegmentArcIntersection<ZULExpDynamic>(SegmentArc&);
template int SegmentArcIntersection<ZULExpInterval>(SegmentArc&);
template int SegmentArcIntersection<ZULExpFloatRingExtensionTS>(SegmentArc&);
