// Ordering the points of a batch: the comparison table along a curve, the
// lexicographic comparison step, the two sorts, and the plain-double
// CheckOrder functions.
#include "intersect/ZULExpOrderingInternal.h"

#include <cstdint>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpCurveAccessInternal.h"
#include "curves/ZULExpLazyEvaluationInternal.h"
#include "intersect/ZULExpIntersect.h"
#include "kernels/ZULExpPairCascadeInternal.h"

namespace {

// f applied to the prepared curve as its own class, chosen by the curve's
// type.
template <class F>
int WithPreparedType(ZULExpPreparedCurve& curve, F&& f) {
  if (curve.type() == ZULExpObject2D::Arc) return f(static_cast<ZULExpPreparedArc&>(curve));
  return f(static_cast<ZULExpPreparedSegment&>(curve));
}

// ---------------------------------------------------------------- along a curve

// One entry of the comparison table: the ordering step of the types (own,
// a's other curve, b's other curve).
using AlongEntry = int (*)(ZULExpPreparedCurve& own, ZULExpPreparedCurve& other_a, ZULExpPreparedCurve& other_b,
                           ZULExpIntersectionRecord& a, ZULExpIntersectionRecord& b, bool own_second_a,
                           bool own_second_b, const ZULExpEvaluationContext& context);

template <class CO, class C1, class C2>
int CompareAlong(ZULExpPreparedCurve& own, ZULExpPreparedCurve& other_a, ZULExpPreparedCurve& other_b,
                 ZULExpIntersectionRecord& a, ZULExpIntersectionRecord& b, bool own_second_a, bool own_second_b,
                 const ZULExpEvaluationContext& context) {
  ZULExpOrderComputation<CO, C1, C2> c(static_cast<CO&>(own), static_cast<C1&>(other_a), static_cast<C2&>(other_b),
                                       a, b, own_second_a, own_second_b, context.strict, context.conversion_flag);
  return RunOrderStep(c, *context.laziness);
}

using PA = ZULExpPreparedArc;
using PS = ZULExpPreparedSegment;

// Indexed by Type(own) * 4 + Type(a's other) * 2 + Type(b's other), Arc = 0,
// Segment = 1.  The corners (all arcs, own with two of one other type) are
// the orderings of one pair's two points; the others compare a point found
// with an arc against one found with a segment.
constexpr AlongEntry kAlongTable[8] = {
    CompareAlong<PA, PA, PA>, CompareAlong<PA, PA, PS>, CompareAlong<PA, PS, PA>, CompareAlong<PA, PS, PS>,
    CompareAlong<PS, PA, PA>, CompareAlong<PS, PA, PS>, CompareAlong<PS, PS, PA>, CompareAlong<PS, PS, PS>,
};

// The comparator of the sort along `own`.  It answers a strict order when
// every comparison is decided (ties go to the smaller other index); an
// undecided or failed comparison answers false and is recorded, so the sort
// may then see a relation that is not a strict weak order.
class AlongComparator {
 public:
  AlongComparator(ZULExpPreparedCurve& own, ZULExpEvaluationContext& context, int& failure) noexcept
      : own_(own), context_(context), failure_(failure) {}

  bool operator()(ZULExpIntersectionRecord* a, ZULExpIntersectionRecord* b) const {
    if (a->status == 0) return false;
    if (b->status == 0) return true;
    const bool second_a = a->state->first != &own_;
    const bool second_b = b->state->first != &own_;
    ZULExpPreparedCurve& other_a = second_a ? *a->state->first : *a->state->second;
    ZULExpPreparedCurve& other_b = second_b ? *b->state->first : *b->state->second;
    const int index = own_.type() * 4 + other_a.type() * 2 + other_b.type();
    const int r = kAlongTable[index](own_, other_a, other_b, *a, *b, second_a, second_b, context_);
    if (r == 1) return true;
    if (r == 0) return false;
    if (r == -2) {
      context_.driver_flag2 = true;
    } else {
      context_.driver_flag1 = true;
      if (r != -1 && failure_ == 0) failure_ = r;
    }
    return false;
  }

 private:
  ZULExpPreparedCurve& own_;
  ZULExpEvaluationContext& context_;
  int& failure_;
};

// ---------------------------------------------------------------- lexicographic

// The lexicographic comparison of two records as a step of the pair
// cascade: the four curves of the two pairs (prepared at each level, the
// ones prepared now discarded on a rollback), each record's pair kernel
// re-run at a level where its point was never attempted, the stages blocked
// by either pair's over/underflow flag or the step's own.
class LexicographicComputation {
 public:
  static constexpr bool kPreparesCurves = true;

  LexicographicComputation(ZULExpIntersectionRecord& a, ZULExpIntersectionRecord& b, bool strict_switch,
                           bool conversion) noexcept
      : records_{&a, &b}, states_{a.state, b.state}, strict_(strict_switch), conversion_flag_(conversion) {}

  template <class F>
  int EachCurve(F f) {
    ZULExpPreparedCurve* curves[4] = {states_[0]->first, states_[0]->second, states_[1]->first, states_[1]->second};
    for (int i = 0; i < 4; ++i) {
      bool& now = prepared_now_[i];
      const int s = WithPreparedType(*curves[i], [&](auto& curve) { return f(curve, now); });
      if (s < 0) return s;
    }
    return 0;
  }
  // Both pairs share the driver's origin.
  const double* Origin() const noexcept { return states_[0]->origin; }
  bool Blocked() const noexcept { return overunderflow_ || states_[0]->overunderflow || states_[1]->overunderflow; }
  void SetOverunderflow() noexcept { overunderflow_ = true; }
  void Invalidate() {
    if (recomputed_[0]) InvalidateFilteredLevels(*states_[0]);
    if (recomputed_[1] && (states_[1] != states_[0] || !recomputed_[0])) InvalidateFilteredLevels(*states_[1]);
  }

  template <class T>
  int operator()() {
    constexpr std::uint32_t kLevel = ZULExpLevelOf<T>;
    for (int i = 0; i < 2; ++i) {
      if ((records_[i]->attempted & kLevel) != 0) continue;
      const int s = Rerun<T>(*states_[i]);
      if (s < 0) return s;
      recomputed_[i] = true;
    }
    // Attempted and not certain (or found absent by a re-run, which an
    // exact level cannot do to a found point): undecided at this level.
    for (const ZULExpIntersectionRecord* r : records_) {
      if ((r->certain & kLevel) == 0 || r->status != 1) return -2;
    }
    const auto& pa = records_[0]->template Point<T>();
    const auto& pb = records_[1]->template Point<T>();
    const int sx = ZULExpCompareNumbers(pa.x, pb.x);
    if (sx == -2) return -2;
    if (sx != 0) return sx < 0 ? 1 : 0;
    const int sy = ZULExpCompareNumbers(pa.y, pb.y);
    if (sy == -2) return -2;
    return sy < 0 ? 1 : 0;
  }

 private:
  // The intersection kernel of a pair at level T, its curves in their own
  // order.
  template <class T>
  int Rerun(ZULExpPairState& state) {
    return WithPreparedType(*state.first, [&](auto& first) {
      return WithPreparedType(*state.second, [&](auto& second) {
        return zulexp_detail::RerunPairKernel<T>(first, second, state, false, strict_, conversion_flag_);
      });
    });
  }

  ZULExpIntersectionRecord* records_[2];
  ZULExpPairState* states_[2];
  bool strict_;
  bool conversion_flag_;
  bool overunderflow_ = false;
  bool prepared_now_[4] = {false, false, false, false};
  bool recomputed_[2] = {false, false};
};

// ---------------------------------------------------------------- CheckOrder

bool SegmentInOrder(const ZULExpIntersectionPoint& p1, const ZULExpIntersectionPoint& p2,
                    const ZULExpObject2D& segment) {
  if (segment.extr1_x() == segment.extr2_x()) {
    return (p2.y - p1.y) * (segment.extr2_y() - segment.extr1_y()) >= 0.0;
  }
  return (p2.x - p1.x) * (segment.extr2_x() - segment.extr1_x()) >= 0.0;
}

// Seen from extremity1, the points of a counterclockwise arc turn
// counterclockwise as they advance: p1 before p2 makes (p1 - e1) x (p2 - e1)
// positive.
bool ArcInOrder(const ZULExpIntersectionPoint& p1, const ZULExpIntersectionPoint& p2, const ZULExpObject2D& arc) {
  const double ex = arc.extr1_x(), ey = arc.extr1_y();
  const double c = (p1.x - ex) * (p2.y - ey) - (p2.x - ex) * (p1.y - ey);
  if (c == 0.0) return true;
  const bool counterclockwise =
      zulexp_detail::CurveAccess::Orientation(static_cast<const ZULExpArc2D&>(arc)) == ZULExpPOSITIVE;
  return counterclockwise ? c > 0.0 : !(c > 0.0);
}

using InOrderTest = bool (*)(const ZULExpIntersectionPoint&, const ZULExpIntersectionPoint&, const ZULExpObject2D&);
// Indexed by Type(): arc, segment.
constexpr InOrderTest kInOrder[2] = {ArcInOrder, SegmentInOrder};

}  // namespace

int ZULExpSortAlongCurve(std::span<ZULExpIntersectionRecord*> list, ZULExpPreparedCurve& own,
                         ZULExpEvaluationContext& context) {
  int failure = 0;
  ZULExpMergeSort(list, AlongComparator(own, context, failure));
  // A failed comparison says more than an undecided one, which says more
  // than a tie refused.
  if (failure != 0) return failure;
  if (context.driver_flag2) return -2;
  if (context.driver_flag1 && context.strict) return -1;
  return 0;
}

int ZULExpCompareLexicographically(ZULExpIntersectionRecord& a, ZULExpIntersectionRecord& b,
                                   const ZULExpEvaluationContext& context) {
  LexicographicComputation c(a, b, context.strict, context.conversion_flag);
  zulexp_detail::PairStep<LexicographicComputation> step(c);
  return ZULExpControlledLazyEvaluation(step, *context.laziness, context.laziness->comparisons);
}

// Undecided and failed comparisons fail the sort: answering "before" for
// them would report success with an arbitrary order and location numbers
// that split or merge locations wrongly.
int ZULExpSortLexicographically(std::vector<ZULExpIntersectionRecord*>& list, ZULExpEvaluationContext& context) {
  int failure = 0;
  auto note = [&](int r) {
    context.driver_flag2 = true;
    if (r != -2 && failure == 0) failure = r;
  };
  ZULExpMergeSort(list, [&](ZULExpIntersectionRecord* a, ZULExpIntersectionRecord* b) {
    const int r = ZULExpCompareLexicographically(*a, *b, context);
    if (r < 0) note(r);
    return r == 1;
  });
  if (failure == 0 && !context.driver_flag2 && !list.empty()) {
    // In a sorted list, the previous record is either at the current one's
    // place (0) or strictly before it (1).
    std::vector<std::uint64_t> location(list.size(), 0);
    for (std::size_t i = 1; i < list.size(); ++i) {
      const int r = ZULExpCompareLexicographically(*list[i - 1], *list[i], context);
      if (r < 0) {
        note(r);
        break;
      }
      location[i] = location[i - 1] + (r == 1 ? 1 : 0);
    }
    if (failure == 0 && !context.driver_flag2) {
      for (std::size_t i = 0; i < list.size(); ++i) list[i]->driver_sequence = location[i];
    }
  }
  if (failure != 0) return failure;
  if (context.driver_flag2) return -2;
  return 0;
}

bool CheckOrder(const ZULExpIntersectionPoint& p1, const ZULExpIntersectionPoint& p2, const ZULExpObject2D& curve) {
  return kInOrder[curve.Type()](p1, p2, curve);
}

bool CheckOrder(const std::deque<ZULExpIntersectionPoint>& points, const ZULExpObject2D& curve) {
  const InOrderTest in_order = kInOrder[curve.Type()];
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (!points[i].defined) continue;
    if (!in_order(points[i], points[i + 1], curve)) return false;
  }
  return true;
}
