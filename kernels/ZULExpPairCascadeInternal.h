// The pair cascade: the computation steps of one pair of curves
// (intersection, crossing, ordering), each run as one filter -> interval -> exact
// cascade on ZULExpControlledLazyEvaluation, with the stage switches and
// the counters of the caller's ZULExpLazinessControl, the prepared-now marks
// and the rollback after an underflow or overflow; the coincidence pre-pass,
// the pair functions and the pair entries with their table.
//
// Step results: 0, 1, 2 points; -1 refused (`strict`: an overlap, a tangent
// contact, or a tie in an ordering); -2 undecided at every stage switched on;
// -3 a degenerate curve.  Ordering steps answer 1 (point 1 first), 0 (point
// 2 first), -1, -2 or a negative status of a re-run kernel.
//
// Kernels: segment-segment (ZULExpSegmentSegment.cpp), segment-arc in both
// orders (ZULExpSegmentArc.cpp) and arc-arc (ZULExpArcArc.cpp), the last
// two through the line-circle solver of ZULExpLineCircleInternal.h.  The
// crossing kernels and their value functions are in ZULExpCrossing.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpLazinessControl.h"
#include "curves/ZULExpLazyEvaluationInternal.h"
#include "curves/ZULExpSegment2D.h"
#include "kernels/ZULExpEvaluationContextInternal.h"
#include "kernels/ZULExpIntersectionPoint.h"
#include "kernels/ZULExpIntersectionRecord.h"
#include "kernels/ZULExpLocateInternal.h"
#include "kernels/ZULExpPreparedCurve.h"

// ---------------------------------------------------------------- records

// A defining point common to both curves, found by double equality: copied
// bit for bit, no algebraic point stored (a kernel makes the point of its
// level from x and y when it needs one).
inline void RecordCoincidence(ZULExpIntersectionRecord& record, const ZULExpPoint2D& point, std::int32_t position1,
                              std::int32_t position2) noexcept {
  record.x = point.x;
  record.y = point.y;
  record.position1 = position1;
  record.position2 = position2;
  record.shared_defining_point = true;
  record.status = 1;
}

namespace zulexp_detail {

// Two points equal as doubles (so a NaN never matches).
inline bool SameDoubles(const ZULExpPoint2D& p, const ZULExpPoint2D& q) noexcept {
  return p.x == q.x && p.y == q.y;
}

// The defining points of a curve with their position codes, in list order:
// an arc gives extremity1 (0), mid_point (1, or -1 when it is not on the
// arc), extremity2 (2); a segment its two extremities.
inline int DefiningPoints(const ZULExpObject2D& c, const ZULExpPoint2D** points, std::int32_t* positions) {
  points[0] = &c.extremity1();
  positions[0] = 0;
  if (c.Type() == ZULExpObject2D::Arc) {
    const ZULExpArc2D& arc = static_cast<const ZULExpArc2D&>(c);
    points[1] = &arc.mid_point();
    positions[1] = arc.is_mid_point() ? 1 : -1;
    points[2] = &c.extremity2();
    positions[2] = 2;
    return 3;
  }
  points[1] = &c.extremity2();
  positions[1] = 2;
  return 2;
}

// The coincidence pre-pass: every pair of defining points equal as doubles
// (so a NaN never matches), neither off its curve, goes to record 1 (the
// first match) or record 2 (every later one, the last winning).  At most
// nine double comparisons and no arithmetic.
inline void CoincidencePrePass(ZULExpPairState& state) {
  const ZULExpPoint2D* pa[3];
  const ZULExpPoint2D* pb[3];
  std::int32_t qa[3], qb[3];
  const int na = DefiningPoints(state.first->curve(), pa, qa);
  const int nb = DefiningPoints(state.second->curve(), pb, qb);
  int matches = 0;
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      if (qa[i] == -1 || qb[j] == -1) continue;
      if (SameDoubles(*pa[i], *pb[j])) {
        RecordCoincidence(matches == 0 ? state.record1 : state.record2, *pa[i], qa[i], qb[j]);
        ++matches;
      }
    }
  }
}

}  // namespace zulexp_detail

// After an underflow or overflow in a filtered stage.  Unless exact work
// was already done on record 1 (then the pair's decisions and records are
// exact and stay), the decisions go back to unknown and both records back
// to what the coincidence pre-pass made of them: everything a filtered
// kernel wrote (overlap ends, touching flags, crossing values, positions)
// may rest on a value the over/underflow falsified.  Both records become
// attempted and not certain at the two filtered levels, so that a later
// filtered step reading them answers -2 and leaves the work to the exact
// stage.
inline void InvalidateFilteredLevels(ZULExpPairState& state) {
  constexpr std::uint32_t kFiltered = ZULExpLEVEL_DYNAMIC | ZULExpLEVEL_INTERVAL;
  if ((state.record1.attempted & ZULExpLEVEL_EXACT) == 0) {
    for (std::int32_t& d : state.decisions) d = -2;
    for (ZULExpIntersectionRecord* r : {&state.record1, &state.record2}) {
      r->x = 666.0;
      r->y = 666.0;
      r->position1 = -2;
      r->position2 = -2;
      r->status = -2;
      r->crossing = -2;
      r->shared_defining_point = false;
      r->touching = false;
      r->overlap_end = false;
    }
    zulexp_detail::CoincidencePrePass(state);
  }
  for (ZULExpIntersectionRecord* r : {&state.record1, &state.record2}) {
    r->attempted |= kFiltered;
    r->certain &= ~kFiltered;
  }
}

// The caller's point of a record (null: the empty point).
inline ZULExpIntersectionPoint ToIntersectionPoint(const ZULExpIntersectionRecord* record) noexcept {
  ZULExpIntersectionPoint p;
  if (record == nullptr) return p;
  const ZULExpPairState& s = *record->state;
  p.object1 = &s.first->curve();
  p.object2 = &s.second->curve();
  p.index1 = s.first->index();
  p.index2 = s.second->index();
  p.location_id = static_cast<std::size_t>(record->driver_sequence);
  p.x = record->x;
  p.y = record->y;
  p.position1 = record->position1;
  p.position2 = record->position2;
  p.crossing = record->crossing == 1 ? 1 : (record->crossing == -1 ? 0 : -2);
  p.defined = true;
  p.shared_defining_point = record->shared_defining_point;
  p.touching = record->touching;
  p.overlap_end = record->overlap_end;
  return p;
}

// ---------------------------------------------------------------- steps

// The intersection step of a pair of prepared curves C1, C2 (each
// ZULExpPreparedSegment or ZULExpPreparedArc): its kernel is
// ZULExpPairKernel<C1, C2>::Run<T>.
template <class C1, class C2>
struct ZULExpIntersectionComputation {
  ZULExpIntersectionComputation(C1& first_curve, C2& second_curve, ZULExpPairState& pair, bool strict_switch,
                                bool conversion) noexcept
      : first(first_curve), second(second_curve), state(pair), strict(strict_switch), conversion_flag(conversion),
        record1(pair.record1), record2(pair.record2), origin(pair.origin) {}

  template <class T>
  int operator()();

  C1& first;
  C2& second;
  ZULExpPairState& state;
  bool strict;
  bool conversion_flag;
  bool prepared_now[2] = {false, false};
  ZULExpIntersectionRecord& record1;
  ZULExpIntersectionRecord& record2;
  const double* origin;
};

// The intersection kernel of a type pair.  No kernel: kExists false, and
// the pair functions never run the step.
template <class C1, class C2>
struct ZULExpPairKernel {
  static constexpr bool kExists = false;
  template <class T>
  static int Run(ZULExpIntersectionComputation<C1, C2>&) {
    return -2;
  }
};

// The segment-segment kernel (ZULExpSegmentSegment.cpp), instantiated for
// the three cascade types.
template <class T>
int SegmentSegmentIntersection(ZULExpIntersectionComputation<ZULExpPreparedSegment, ZULExpPreparedSegment>& c);

template <>
struct ZULExpPairKernel<ZULExpPreparedSegment, ZULExpPreparedSegment> {
  static constexpr bool kExists = true;
  template <class T>
  static int Run(ZULExpIntersectionComputation<ZULExpPreparedSegment, ZULExpPreparedSegment>& c) {
    return SegmentSegmentIntersection<T>(c);
  }
};

// The segment-arc kernels, one per order (ZULExpSegmentArc.cpp), and the
// arc-arc kernel (ZULExpArcArc.cpp).
template <class T>
int ArcSegmentIntersection(ZULExpIntersectionComputation<ZULExpPreparedArc, ZULExpPreparedSegment>& c);
template <class T>
int SegmentArcIntersection(ZULExpIntersectionComputation<ZULExpPreparedSegment, ZULExpPreparedArc>& c);
template <class T>
int ArcArcIntersection(ZULExpIntersectionComputation<ZULExpPreparedArc, ZULExpPreparedArc>& c);

template <>
struct ZULExpPairKernel<ZULExpPreparedArc, ZULExpPreparedSegment> {
  static constexpr bool kExists = true;
  template <class T>
  static int Run(ZULExpIntersectionComputation<ZULExpPreparedArc, ZULExpPreparedSegment>& c) {
    return ArcSegmentIntersection<T>(c);
  }
};

template <>
struct ZULExpPairKernel<ZULExpPreparedSegment, ZULExpPreparedArc> {
  static constexpr bool kExists = true;
  template <class T>
  static int Run(ZULExpIntersectionComputation<ZULExpPreparedSegment, ZULExpPreparedArc>& c) {
    return SegmentArcIntersection<T>(c);
  }
};

template <>
struct ZULExpPairKernel<ZULExpPreparedArc, ZULExpPreparedArc> {
  static constexpr bool kExists = true;
  template <class T>
  static int Run(ZULExpIntersectionComputation<ZULExpPreparedArc, ZULExpPreparedArc>& c) {
    return ArcArcIntersection<T>(c);
  }
};

template <class C1, class C2>
template <class T>
int ZULExpIntersectionComputation<C1, C2>::operator()() {
  return ZULExpPairKernel<C1, C2>::template Run<T>(*this);
}

// The crossing step of a pair: the crossing value of every point found
// that still has none (-2), for the points inside both curves, or for all
// of them with `crossings_at_extremities`.  `recomputed`: the kernel ran
// the intersection kernel again at its level.
template <class C1, class C2>
struct ZULExpCrossingComputation {
  ZULExpCrossingComputation(C1& first_curve, C2& second_curve, ZULExpPairState& pair, bool strict_switch,
                            bool at_extremities, bool conversion) noexcept
      : first(first_curve), second(second_curve), state(pair), strict(strict_switch),
        crossings_at_extremities(at_extremities), conversion_flag(conversion) {}

  template <class T>
  int operator()();

  C1& first;
  C2& second;
  ZULExpPairState& state;
  bool strict;
  bool crossings_at_extremities;
  bool conversion_flag;
  bool overunderflow = false;
  bool prepared_now[2] = {false, false};
  bool recomputed = false;
};

// The crossing kernel at level T (ZULExpCrossing.cpp, instantiated for the
// four type pairs and the three cascade types): 0 when every qualifying
// record has its value, -2 when one is undecided at this level, or the
// negative status of a re-run intersection kernel.
template <class T, class C1, class C2>
int CrossingKernel(ZULExpCrossingComputation<C1, C2>& c);

template <class C1, class C2>
template <class T>
int ZULExpCrossingComputation<C1, C2>::operator()() {
  return CrossingKernel<T>(*this);
}

// The ordering step: does point 1 (record1, produced with other1) come
// before point 2 (record2, produced with other2) along the curve O?  Each
// record has its own pair state; o_is_second says that O is the second
// curve of that record's pair.
template <class CO, class C1, class C2>
struct ZULExpOrderComputation {
  ZULExpOrderComputation(CO& along, C1& other_1, C2& other_2, ZULExpIntersectionRecord& point1,
                         ZULExpIntersectionRecord& point2, bool o_second1, bool o_second2, bool strict_switch,
                         bool conversion) noexcept
      : o(along), other1(other_1), other2(other_2), record1(point1), record2(point2), state1(*point1.state),
        state2(*point2.state), o_is_second1(o_second1), o_is_second2(o_second2), strict(strict_switch),
        conversion_flag(conversion) {}

  template <class T>
  int operator()();

  CO& o;
  C1& other1;
  C2& other2;
  ZULExpIntersectionRecord& record1;
  ZULExpIntersectionRecord& record2;
  ZULExpPairState& state1;
  ZULExpPairState& state2;
  bool o_is_second1;
  bool o_is_second2;
  bool strict;
  bool conversion_flag;
  bool overunderflow = false;
  bool prepared_now[3] = {false, false, false};
  bool recomputed[2] = {false, false};
};

namespace zulexp_detail {

// ---- the step protocol, written once ----
//
// A computation object C provides
//   static constexpr bool kPreparesCurves;   // false: its kernel prepares
//   template <class F> int EachCurve(F f);   // f(curve, prepared_now flag)
//                                            // for each curve in order,
//                                            // stopping at a negative answer
//   const double* Origin() const;
//   bool Blocked() const;                    // the flags F that block the
//                                            // filtered stages
//   void SetOverunderflow();                 // the flag F' a stage sets
//   void Invalidate();                       // the step's part of a rollback
//   template <class T> int operator()();
// PairStep adapts it to the controlled cascade: Prepare prepares each curve
// at the level in order and marks those prepared now; a rollback sets F',
// discards the level on every curve marked prepared now, then runs the
// step's invalidation.  The marks are kept across stages.
template <class C>
class PairStep {
 public:
  explicit PairStep(C& computation) noexcept : c_(computation) {}

  template <class T>
  int Prepare() {
    if constexpr (!C::kPreparesCurves) {
      return 0;
    } else {
      const double* origin = c_.Origin();
      return c_.EachCurve([origin](auto& curve, bool& now) {
        // Computed now also when the verdict is negative (a degenerate
        // curve): after an underflow the level's data must go with it.
        const std::uint32_t before = curve.computed_levels();
        const int s = curve.template PrepareLevel<T>(origin);
        if ((before & ZULExpLevelOf<T>) == 0 && (curve.computed_levels() & ZULExpLevelOf<T>) != 0) now = true;
        return s < 0 ? s : 0;
      });
    }
  }
  bool FilteredBlocked() const { return c_.Blocked(); }
  template <class T>
  void Rollback() {
    c_.SetOverunderflow();
    c_.EachCurve([](auto& curve, bool& now) {
      if (now) curve.DiscardLevel(ZULExpLevelOf<T>);
      return 0;
    });
    c_.Invalidate();
  }
  template <class T>
  int operator()() {
    return c_.template operator()<T>();
  }

 private:
  C& c_;
};

template <class C1, class C2>
struct IntersectionProtocol {
  using C = ZULExpIntersectionComputation<C1, C2>;
  // The segment-segment kernel prepares its segments itself, after its
  // degenerate and box tests; the other kernels have their curves prepared
  // by the step.
  static constexpr bool kPreparesCurves =
      !(std::is_same_v<C1, ZULExpPreparedSegment> && std::is_same_v<C2, ZULExpPreparedSegment>);
};

// The intersection computation seen through the protocol.
template <class C1, class C2>
class IntersectionStepView {
 public:
  static constexpr bool kPreparesCurves = IntersectionProtocol<C1, C2>::kPreparesCurves;
  explicit IntersectionStepView(ZULExpIntersectionComputation<C1, C2>& c) noexcept : c_(c) {}
  template <class F>
  int EachCurve(F f) {
    const int s = f(c_.first, c_.prepared_now[0]);
    if (s < 0) return s;
    return f(c_.second, c_.prepared_now[1]);
  }
  const double* Origin() const noexcept { return c_.origin; }
  bool Blocked() const noexcept { return c_.state.overunderflow; }
  void SetOverunderflow() noexcept { c_.state.overunderflow = true; }
  void Invalidate() noexcept { InvalidateFilteredLevels(c_.state); }
  template <class T>
  int operator()() {
    return c_.template operator()<T>();
  }

 private:
  ZULExpIntersectionComputation<C1, C2>& c_;
};

template <class CO, class C1, class C2>
class OrderStepView {
 public:
  static constexpr bool kPreparesCurves = true;
  explicit OrderStepView(ZULExpOrderComputation<CO, C1, C2>& c) noexcept : c_(c) {}
  template <class F>
  int EachCurve(F f) {
    int s = f(c_.o, c_.prepared_now[0]);
    if (s < 0) return s;
    s = f(c_.other1, c_.prepared_now[1]);
    if (s < 0) return s;
    return f(c_.other2, c_.prepared_now[2]);
  }
  const double* Origin() const noexcept { return c_.state1.origin; }
  bool Blocked() const noexcept { return c_.overunderflow || c_.state1.overunderflow || c_.state2.overunderflow; }
  void SetOverunderflow() noexcept { c_.overunderflow = true; }
  void Invalidate() noexcept {
    if (c_.recomputed[0]) InvalidateFilteredLevels(c_.state1);
    if (c_.recomputed[1] && &c_.state2 != &c_.state1) InvalidateFilteredLevels(c_.state2);
  }
  template <class T>
  int operator()() {
    return c_.template operator()<T>();
  }

 private:
  ZULExpOrderComputation<CO, C1, C2>& c_;
};

// The crossing computation seen through the protocol.  Its rollback
// invalidates the pair's filtered levels only when it re-ran the
// intersection kernel (whose points may then rest on the falsified level);
// the values it wrote are dropped in every case.
template <class C1, class C2>
class CrossingStepView {
 public:
  static constexpr bool kPreparesCurves = true;
  explicit CrossingStepView(ZULExpCrossingComputation<C1, C2>& c) noexcept : c_(c) {}
  template <class F>
  int EachCurve(F f) {
    const int s = f(c_.first, c_.prepared_now[0]);
    if (s < 0) return s;
    return f(c_.second, c_.prepared_now[1]);
  }
  const double* Origin() const noexcept { return c_.state.origin; }
  bool Blocked() const noexcept { return c_.overunderflow || c_.state.overunderflow; }
  void SetOverunderflow() noexcept { c_.overunderflow = true; }
  void Invalidate() noexcept {
    if (c_.recomputed) InvalidateFilteredLevels(c_.state);
    c_.state.record1.crossing = -2;
    c_.state.record2.crossing = -2;
  }
  template <class T>
  int operator()() {
    return c_.template operator()<T>();
  }

 private:
  ZULExpCrossingComputation<C1, C2>& c_;
};

// O's start as the first reference point of an ordering, P1 located from
// it towards P2.
template <class N>
int LocateAlong(const ZULExpSegmentData<N>&, const ZULExpTranslatedPoint<N>& p1, const ZULExpTranslatedPoint<N>& a,
                const ZULExpTranslatedPoint<N>& p2, int sx, int sy) {
  return LocateOnSegment(p1, a, p2, sx, sy);
}
template <class N>
int LocateAlong(const ZULExpArcData<N>& data, const ZULExpTranslatedPoint<N>& p1, const ZULExpTranslatedPoint<N>& a,
                const ZULExpTranslatedPoint<N>& p2, int sx, int sy) {
  return LocateOnArc(p1, data, a, p2, sx, sy, false);
}

// What a decided record tells the caller: a re-run of its kernel at another
// level must not change it.
struct DecidedFields {
  explicit DecidedFields(const ZULExpIntersectionRecord& r) noexcept
      : x(r.x), y(r.y), position1(r.position1), position2(r.position2), crossing(r.crossing),
        shared(r.shared_defining_point), touching(r.touching), overlap_end(r.overlap_end) {}
  void RestoreInto(ZULExpIntersectionRecord& r) const noexcept {
    r.x = x;
    r.y = y;
    r.position1 = position1;
    r.position2 = position2;
    r.crossing = crossing;
    r.shared_defining_point = shared;
    r.touching = touching;
    r.overlap_end = overlap_end;
  }
  double x, y;
  std::int32_t position1, position2, crossing;
  bool shared, touching, overlap_end;
};

// Runs the intersection kernel of a record's pair at level T, the pair's
// curves in their own order, to give the records the points of that level.
// A record that held a point before and still does keeps its coordinates,
// positions, crossing and flags: a kernel at a filtered level may classify
// a contact it cannot tell apart less finely (an overlap end as a touching
// point, say), and its coordinates are converted anew; the first decision
// stands, so the results do not depend on which later steps ran.
template <class T, class CO, class CX>
int RerunPairKernel(CO& o, CX& other, ZULExpPairState& state, bool o_is_second, bool strict, bool conversion) {
  const bool had1 = state.record1.status == 1, had2 = state.record2.status == 1;
  const DecidedFields kept1(state.record1), kept2(state.record2);
  int s;
  if (o_is_second) {
    ZULExpIntersectionComputation<CX, CO> c(other, o, state, strict, conversion);
    s = c.template operator()<T>();
  } else {
    ZULExpIntersectionComputation<CO, CX> c(o, other, state, strict, conversion);
    s = c.template operator()<T>();
  }
  if (had1 && state.record1.status == 1) kept1.RestoreInto(state.record1);
  if (had2 && state.record2.status == 1) kept2.RestoreInto(state.record2);
  return s;
}

}  // namespace zulexp_detail

// The ordering kernel at level T.
template <class CO, class C1, class C2>
template <class T>
int ZULExpOrderComputation<CO, C1, C2>::operator()() {
  constexpr std::uint32_t kLevel = ZULExpLevelOf<T>;
  if (record1.status == 0) return 0;
  if (record2.status == 0) return 1;
  for (const ZULExpIntersectionRecord* r : {&record1, &record2}) {
    if ((r->attempted & kLevel) != 0 && (r->certain & kLevel) == 0) return -2;
  }
  if ((record1.attempted & kLevel) == 0) {
    const int s = zulexp_detail::RerunPairKernel<T>(o, other1, state1, o_is_second1, strict, conversion_flag);
    if (s < 0) return s;
    recomputed[0] = true;
  }
  if ((record2.attempted & kLevel) == 0) {
    const int s = zulexp_detail::RerunPairKernel<T>(o, other2, state2, o_is_second2, strict, conversion_flag);
    if (s < 0) return s;
    recomputed[1] = true;
  }
  // A re-run may have found the point absent or undecided at this level.
  if (record1.status == 0) return 0;
  if (record2.status == 0) return 1;
  if (record1.status != 1 || record2.status != 1) return -2;
  const std::int32_t pos1 = o_is_second1 ? record1.position2 : record1.position1;
  const std::int32_t pos2 = o_is_second2 ? record2.position2 : record2.position1;
  auto tie_break = [&]() -> int {
    if (strict) return -1;
    return other1.index() < other2.index() ? 1 : 0;
  };
  if (pos1 < pos2) return 1;
  if (pos1 > pos2) return 0;
  if (pos1 != 1) return tie_break();
  const auto& data = o.template Data<T>();
  const auto& p1 = record1.template Point<T>();
  const auto& p2 = record2.template Point<T>();
  const int sx = ZULExpCompareNumbers(data.start.x, p2.x);
  const int sy = ZULExpCompareNumbers(data.start.y, p2.y);
  const int r = zulexp_detail::LocateAlong(data, p1, data.start, p2, sx, sy);
  if (r == -2) return -2;
  if (r == 0 || r == 1) return 1;
  if (r == 2) return tie_break();
  return 0;
}

// Runs the intersection step of a pair through the cascade (Intersections
// row).
template <class C1, class C2>
int RunIntersectionStep(ZULExpIntersectionComputation<C1, C2>& c, ZULExpLazinessControl& control) {
  zulexp_detail::IntersectionStepView<C1, C2> view(c);
  zulexp_detail::PairStep<zulexp_detail::IntersectionStepView<C1, C2>> step(view);
  return ZULExpControlledLazyEvaluation(step, control, control.intersections);
}

// Runs a crossing step through the cascade (Crossings row); 0 on success.
template <class C1, class C2>
int RunCrossingStep(ZULExpCrossingComputation<C1, C2>& c, ZULExpLazinessControl& control) {
  zulexp_detail::CrossingStepView<C1, C2> view(c);
  zulexp_detail::PairStep<zulexp_detail::CrossingStepView<C1, C2>> step(view);
  return ZULExpControlledLazyEvaluation(step, control, control.crossings);
}

// Runs an ordering step through the cascade (Comparisons row).
template <class CO, class C1, class C2>
int RunOrderStep(ZULExpOrderComputation<CO, C1, C2>& c, ZULExpLazinessControl& control) {
  zulexp_detail::OrderStepView<CO, C1, C2> view(c);
  zulexp_detail::PairStep<zulexp_detail::OrderStepView<CO, C1, C2>> step(view);
  return ZULExpControlledLazyEvaluation(step, control, control.comparisons);
}

// ---------------------------------------------------------------- pairs

// The pair function: the coincidence pre-pass, the intersection step, then
// with `compute_crossings` the crossing step, unless nothing was found, the
// curves overlap or no record lacks a value.  A negative crossing step
// becomes the pair's status; the records keep their points.  A pair of
// types without a kernel would answer -2 after the pre-pass.
template <class C1, class C2>
int ZULExpIntersectPair(C1& first, C2& second, const ZULExpEvaluationContext& context, ZULExpPairState& state) {
  zulexp_detail::CoincidencePrePass(state);
  if constexpr (!ZULExpPairKernel<C1, C2>::kExists) {
    return -2;
  } else {
    ZULExpIntersectionComputation<C1, C2> c(first, second, state, context.strict, context.conversion_flag);
    const int r = RunIntersectionStep(c, *context.laziness);
    const ZULExpIntersectionRecord& r1 = state.record1;
    const ZULExpIntersectionRecord& r2 = state.record2;
    if (!context.compute_crossings || r < 1 || r1.overlap_end || r2.overlap_end) return r;
    auto lacks_value = [](const ZULExpIntersectionRecord& rec) { return rec.status != 0 && rec.crossing == -2; };
    if (!lacks_value(r1) && !lacks_value(r2)) return r;
    ZULExpCrossingComputation<C1, C2> x(first, second, state, context.strict, context.crossings_at_extremities,
                                        context.conversion_flag);
    const int s = RunCrossingStep(x, *context.laziness);
    return s < 0 ? s : r;
  }
}

namespace zulexp_detail {

template <class C>
struct PreparedFor;
template <>
struct PreparedFor<ZULExpSegment2D> {
  using type = ZULExpPreparedSegment;
};
template <>
struct PreparedFor<ZULExpArc2D> {
  using type = ZULExpPreparedArc;
};

}  // namespace zulexp_detail

// The pair entry over the curve classes K1, K2 (ZULExpSegment2D or
// ZULExpArc2D): origin at the first curve's extremity1, prepared curves
// with index 666, the pair function, the records' points, and with
// `sort_points` the two points ordered along the first curve.
template <class K1, class K2>
int ZULExpIntersectPairEntry(const ZULExpObject2D& first, const ZULExpObject2D& second,
                             const ZULExpEvaluationContext& context, ZULExpIntersectionPoint& p1,
                             ZULExpIntersectionPoint& p2) {
  using P1 = typename zulexp_detail::PreparedFor<K1>::type;
  using P2 = typename zulexp_detail::PreparedFor<K2>::type;
  const double origin[2] = {first.extr1_x(), first.extr1_y()};
  P1 c1(static_cast<const K1&>(first), 666);
  P2 c2(static_cast<const K2&>(second), 666);
  ZULExpPairState state(c1, c2, origin);
  int status = ZULExpIntersectPair(c1, c2, context, state);
  if (state.record1.status == 1) p1 = ToIntersectionPoint(&state.record1);
  if (state.record2.status == 1) p2 = ToIntersectionPoint(&state.record2);
  if (status >= 2 && context.sort_points) {
    ZULExpOrderComputation<P1, P2, P2> order(c1, c2, c2, state.record1, state.record2, false, false, context.strict,
                                             context.conversion_flag);
    const int r = RunOrderStep(order, *context.laziness);
    if (r == 0) {
      const ZULExpIntersectionPoint t = p1;
      p1 = p2;
      p2 = t;
    } else if (r < 0) {
      status = r;
    }
  }
  return status;
}

// The segment-segment entry of the table (ZULExpSegmentSegment.cpp): the
// common case of two segments that lie apart or cross inside both decided
// from their doubles before any pair is built, everything else by
// ZULExpIntersectPairEntry.
int ZULExpIntersectSegmentPairEntry(const ZULExpObject2D& first, const ZULExpObject2D& second,
                                    const ZULExpEvaluationContext& context, ZULExpIntersectionPoint& p1,
                                    ZULExpIntersectionPoint& p2);

// The four pair entries, indexed by Type(first) * 2 + Type(second)
// (Arc = 0, Segment = 1): arc-arc, arc-segment, segment-arc,
// segment-segment.
using ZULExpPairEntry = int (*)(const ZULExpObject2D&, const ZULExpObject2D&, const ZULExpEvaluationContext&,
                                ZULExpIntersectionPoint&, ZULExpIntersectionPoint&);
extern const ZULExpPairEntry kZULExpPairTable[4];

// The pair entry of the two curves' types.
inline int ZULExpIntersectPairOfCurves(const ZULExpObject2D& first, const ZULExpObject2D& second,
                                       const ZULExpEvaluationContext& context, ZULExpIntersectionPoint& p1,
                                       ZULExpIntersectionPoint& p2) {
  return kZULExpPairTable[first.Type() * 2 + second.Type()](first, second, context, p1, p2);
}
