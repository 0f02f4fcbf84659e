// What the kernels of two curves on one carrier (two collinear segments,
// two arcs of one circle) share, written once over the prepared curve type:
// the shared point of the pre-pass made at a level, the ends of a common
// stretch, locating an extremity on the other curve, and the overlap rule.
#pragma once

#include <cstdint>

#include "kernels/ZULExpLocateInternal.h"
#include "kernels/ZULExpPairCascadeInternal.h"
#include "kernels/ZULExpPreparedCurve.h"

namespace zulexp_detail {

// A shared point found by the pre-pass, made at the level from its doubles
// (which it keeps: they are a defining point's, bit for bit).
template <class T, class C>
void AcceptShared(C& c, ZULExpIntersectionRecord& record) {
  StorePoint<T>(record, MakePoint<ZULExpStageNumber<T>>(record.x, record.y, c.origin));
  record.status = 1;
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

// A translated point of the carrier located on curve c, by the curve's own
// directions: 0, 1, 2, -1 outside, -2 undecided.
template <class T>
int LocateOn(const ZULExpTranslatedPoint<ZULExpStageNumber<T>>& p, const ZULExpPreparedSegment& c) {
  const auto& d = c.Data<T>();
  const ZULExpSegment2D& k = c.segment();
  return LocateOnSegment(p, d.start, d.end, DoubleDirection(k.extr1_x(), k.extr2_x()),
                         DoubleDirection(k.extr1_y(), k.extr2_y()));
}
template <class T>
int LocateOn(const ZULExpTranslatedPoint<ZULExpStageNumber<T>>& p, const ZULExpPreparedArc& c) {
  const auto& d = c.Data<T>();
  const ZULExpArc2D& k = c.arc();
  return LocateOnArc(p, d, d.start, d.end, DoubleDirection(k.extr1_x(), k.extr2_x()),
                     DoubleDirection(k.extr1_y(), k.extr2_y()), true);
}

// Curves s and c on one carrier with one common extremity: whether the
// other extremity of s lies on c.  1 yes, 0 no, -2 undecided (which must
// not read as "no": the curves would be called touching where they
// overlap).
template <class T, class P>
int OtherEndOnCurve(const P& s, const P& c) {
  const ZULExpObject2D& k = c.curve();
  const ZULExpPoint2D& e1 = s.curve().extremity1();
  const bool first_is_shared = SameDoubles(e1, k.extremity1()) || SameDoubles(e1, k.extremity2());
  const auto& d = s.template Data<T>();
  const int r = LocateOn<T>(first_is_shared ? d.end : d.start, c);
  if (r == -2) return -2;
  return r >= 0 ? 1 : 0;
}

// Two curves on one carrier sharing a stretch.  The rule reports the second
// extremity of each curve that lies on the other one: record 1 for curve
// 1's, record 2 for curve 2's, a common second extremity once.  When it
// reports nothing although the curves share a stretch (they run opposite
// ways, each starting inside the other), the ends of the common part are
// the two first extremities, each on the other curve: they are reported
// instead.  0, 1, 2 points, or -2 undecided.
template <class T, class C>
int CommonStretchEnds(C& c) {
  ZULExpIntersectionRecord& r1 = c.record1;
  ZULExpIntersectionRecord& r2 = c.record2;
  r1.status = 0;
  r2.status = 0;
  const ZULExpObject2D& k1 = c.first.curve();
  const ZULExpObject2D& k2 = c.second.curve();
  if (SameDoubles(k1.extremity2(), k2.extremity2())) {
    RecordOverlapEnd<T>(r1, k1.extremity2(), 2, 2, c.origin);
    return 1;
  }
  const auto& d1 = c.first.template Data<T>();
  const auto& d2 = c.second.template Data<T>();
  const int e2_on_2 = LocateOn<T>(d1.end, c.second);
  if (e2_on_2 == -2) return -2;
  const int e2_on_1 = LocateOn<T>(d2.end, c.first);
  if (e2_on_1 == -2) return -2;
  int n = 0;
  if (e2_on_2 >= 0) {
    RecordOverlapEnd<T>(r1, k1.extremity2(), 2, e2_on_2, c.origin);
    ++n;
  }
  if (e2_on_1 >= 0) {
    RecordOverlapEnd<T>(r2, k2.extremity2(), e2_on_1, 2, c.origin);
    return n + 1;
  }
  if (n > 0 || SameDoubles(k1.extremity1(), k2.extremity1())) return n;
  const int e1_on_2 = LocateOn<T>(d1.start, c.second);
  if (e1_on_2 == -2) return -2;
  if (e1_on_2 < 0) return 0;
  const int e1_on_1 = LocateOn<T>(d2.start, c.first);
  if (e1_on_1 == -2) return -2;
  if (e1_on_1 < 0) return 0;
  RecordOverlapEnd<T>(r1, k1.extremity1(), 0, e1_on_2, c.origin);
  RecordOverlapEnd<T>(r2, k2.extremity1(), e1_on_1, 0, c.origin);
  return 2;
}

}  // namespace zulexp_detail
