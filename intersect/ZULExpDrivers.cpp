// The batch drivers: preparation, the three phases, and the conversion of
// the kernels' records into the caller's points.
#include "intersect/ZULExpDriversInternal.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpArcLevelsInternal.h"
#include "curves/ZULExpSegment2D.h"
#include "intersect/ZULExpOrderingInternal.h"
#include "intersect/ZULExpSweepLineBoxRejectionInternal.h"
#include "kernels/ZULExpPairCascadeInternal.h"
#include "numbers/ZULExpFenvInternal.h"

namespace ZULMathExp {

namespace {

bool IsArc(const ZULExpPreparedCurve& c) { return c.type() == ZULExpObject2D::Arc; }

// The type tag is tested before the cast, so the arc check only sees objects that report Arc; for
// any other curve the four extremity coordinates are all there is to check. One NaN or infinity
// among them makes Prepare treat the curve like a null pointer.
bool HasFiniteDefiningPoints(const ZULExpObject2D& c) {
  if (c.Type() == ZULExpObject2D::Arc) return ZULExpArcHasFiniteDefiningPoints(static_cast<const ZULExpArc2D&>(c));
  return std::isfinite(c.extr1_x()) && std::isfinite(c.extr1_y()) && std::isfinite(c.extr2_x()) &&
         std::isfinite(c.extr2_y());
}

// The pair function of the two prepared curves' types.
template <class C1, class C2>
int PairFunction(ZULExpPreparedCurve& first, ZULExpPreparedCurve& second, const ZULExpEvaluationContext& context,
                 ZULExpPairState& state) {
  // The casts are unchecked: C1 and C2 must match the types the two curves report. ComputePair
  // ensures this by indexing kPairFunctions with those same types.
  return ZULExpIntersectPair(static_cast<C1&>(first), static_cast<C2&>(second), context, state);
}
using PairFunctionEntry = int (*)(ZULExpPreparedCurve&, ZULExpPreparedCurve&, const ZULExpEvaluationContext&,
                                  ZULExpPairState&);
// Indexed by Type(first) * 2 + Type(second) (Arc = 0, Segment = 1).
const PairFunctionEntry kPairFunctions[4] = {
    &PairFunction<ZULExpPreparedArc, ZULExpPreparedArc>,
    &PairFunction<ZULExpPreparedArc, ZULExpPreparedSegment>,
    &PairFunction<ZULExpPreparedSegment, ZULExpPreparedArc>,
    &PairFunction<ZULExpPreparedSegment, ZULExpPreparedSegment>,
};

// Appends the records of a kept state that hold a point.
template <class F>
void EachFoundRecord(ZULExpPairState& state, F f) {
  // The two tests are independent, so a state yields zero, one or two records, record1 first. The
  // pointers handed to f lead into the state itself and stay valid only while the arena keeps that
  // state.
  if (state.record1.status == 1) f(&state.record1);
  if (state.record2.status == 1) f(&state.record2);
}

// The point of a record as seen from `own`: when `own` is the second curve
// of the record's pair, the two curves' fields are exchanged and the
// crossing is negated (public 1 and 0 exchanged; -2 stays), so that it
// describes the tangents in the order (own, other).  The crossing is never
// recomputed for the reversed pair, at tangent contacts neither.
ZULExpIntersectionPoint PointSeenFrom(const ZULExpIntersectionRecord& record, const ZULExpPreparedCurve& own) {
  ZULExpIntersectionPoint p = ToIntersectionPoint(&record);
  // The side is decided by address, not by comparing coordinates. This works because prepared
  // curves stay in place in their arena, and because a curve listed twice in a vector is prepared
  // twice, so each occurrence has its own address.
  if (record.state->second == &own) {
    std::swap(p.object1, p.object2);
    std::swap(p.index1, p.index2);
    std::swap(p.position1, p.position2);
    // The two cases must exclude each other: with two separate tests a crossing of 1 would become
    // 0 and then 1 again. Any other value passes through unchanged.
    if (p.crossing == 1) {
      p.crossing = 0;
    } else if (p.crossing == 0) {
      p.crossing = 1;
    }
  }
  return p;
}

// The three phases in order, stopping at the first negative status.
template <class D>
int RunPhases(D& driver) {
  // The scope object needs a name so that it lasts until the function returns, covering all three
  // phases; an unnamed temporary would end on this line.
  const zulexp_detail::BatchFlagsScope batch;
  int r = driver.ComputeIntersections();
  // A positive result, the number of points found, is dropped here; the caller gets the count from
  // Output. On a negative status Output is not reached, so the points of an earlier call are not
  // cleared.
  if (r < 0) return r;
  r = driver.Order();
  if (r < 0) return r;
  return driver.Output();
}

// A compute phase's result: its number of points, which only the sign of
// matters to the caller, capped to the int range.
int Count(std::size_t points) { return points > INT_MAX ? INT_MAX : static_cast<int>(points); }

// The positions of the usable curves of a pointer list.
std::vector<std::size_t> UsablePositions(const std::vector<ZULExpPreparedCurve*>& curves) {
  // The result is in ascending order and leaves out the nulls, so the box sweep works with
  // original positions and does not ask BoxesOf for the box of a null curve.
  std::vector<std::size_t> positions;
  positions.reserve(curves.size());
  for (std::size_t k = 0; k < curves.size(); ++k) {
    if (curves[k] != nullptr) positions.push_back(k);
  }
  return positions;
}

// Sorts the lists of a pointer list along their curves: the arcs' lists in
// vector order, then the segments'.  0, or the first negative status.
int SortLists(const std::vector<ZULExpPreparedCurve*>& curves, ZULExpRecordLists& lists,
              ZULExpEvaluationContext& context) {
  for (bool arcs : {true, false}) {
    for (std::size_t k = 0; k < curves.size(); ++k) {
      // An empty list has nothing to sort, and skipping it also spares the call for curves without
      // points. IsArc must come after the null test because it dereferences the curve.
      if (curves[k] == nullptr || IsArc(*curves[k]) != arcs || lists[k].empty()) continue;
      // The argument is a view of list k's range in the array that all the lists share, so sorting
      // rearranges pointers within that range. If a sort fails, the lists handled before it stay
      // sorted and the later ones keep pair order.
      const int r = ZULExpSortAlongCurve(lists[k], *curves[k], context);
      if (r < 0) return r;
    }
  }
  return 0;
}

// Deque k of `output` from list k; the number of points written.
std::size_t WriteLists(const std::vector<ZULExpPreparedCurve*>& curves, const ZULExpRecordLists& lists,
                       std::vector<std::deque<ZULExpIntersectionPoint>>& output) {
  std::size_t total = 0;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    // The output needs at least one deque per curve; the drivers' constructors resize it to that.
    std::deque<ZULExpIntersectionPoint>& out = output[k];
    out.clear();
    // A null curve has an empty list, so the loop body that dereferences curves[k] does not run
    // for it; its deque is still cleared and left empty.
    for (const ZULExpIntersectionRecord* r : lists[k]) out.push_back(PointSeenFrom(*r, *curves[k]));
    total += out.size();
  }
  return total;
}

ZULExpSweepLineBoxRejection::BoxFunction BoxesOf(const std::vector<ZULExpPreparedCurve*>& curves) {
  // The vector is captured by reference and must outlive the returned function; the drivers pass
  // their own members. An index must belong to a non-null curve whose box has already been
  // computed, hence ComputeBoxes before the sweep.
  return [&curves](std::size_t k) -> const ZULExpBoundingBox& { return *curves[k]->GetBox(); };
}

// The pairs come in the order of their first curve, so the second curves
// of consecutive pairs lie anywhere in memory: on large inputs each pair
// began with cache misses on its second curve, prepared and as given.
// The prepared curve of the pair kFar ahead and the caller's curve of the
// pair kNear ahead (whose prepared curve, fetched before, gives its
// address) are fetched now.  Always inlined: as a function of its own it
// has no effect g++ can see, and its calls are dropped.
[[gnu::always_inline]] inline void PrefetchAhead(const std::vector<ZULExpPreparedCurve*>& curves_b,
                                                 const std::vector<std::pair<std::size_t, std::size_t>>& pairs,
                                                 std::size_t p) {
  constexpr std::size_t kNear = 4, kFar = 8;
  // The larger of the two types, rounded up to whole 64-byte lines: 200 bytes would give (200 +
  // 63) / 64 = 4 lines. The type of the curve ahead is not looked up, since that would itself
  // touch the memory being fetched.
  constexpr std::size_t kLines = (std::max(sizeof(ZULExpPreparedArc), sizeof(ZULExpPreparedSegment)) + 63) / 64;
  // Written as a sum because pairs.size() - kFar would wrap around for lists shorter than kFar.
  if (p + kFar < pairs.size()) {
    const char* far = reinterpret_cast<const char*>(curves_b[pairs[p + kFar].second]);
    for (std::size_t l = 0; l < kLines; ++l) __builtin_prefetch(far + 64 * l);
  }
  if (p + kNear < pairs.size()) {
    // Unlike the far case, this reads the prepared curve to get the address of the caller's curve.
    // For pair p + 4 the prepared curve was requested four iterations earlier, except at the very
    // start of the list. Pairs hold usable positions only, so the pointer is not null.
    const char* user = reinterpret_cast<const char*>(&curves_b[pairs[p + kNear].second]->curve());
    __builtin_prefetch(user);
    __builtin_prefetch(user + 64);
  }
}

}  // namespace

// ---------------------------------------------------------------- storage

ZULExpPreparedCurve* DriverStorage::Prepare(const ZULExpObject2D* curve, std::size_t index) {
  // The null test must come first, as the finiteness test dereferences the curve. Each call builds
  // a new prepared curve, even for a pointer seen before.
  if (curve == nullptr || !HasFiniteDefiningPoints(*curve)) return nullptr;
  if (curve->Type() == ZULExpObject2D::Arc) {
    ZULExpPreparedArc& arc = arcs_.EmplaceBack(static_cast<const ZULExpArc2D&>(*curve), index);
    arc.levels().UsePool(&levels_);
    return &arc;
  }
  ZULExpPreparedSegment& segment = segments_.EmplaceBack(static_cast<const ZULExpSegment2D&>(*curve), index);
  segment.UsePool(&levels_);
  return &segment;
}

void DriverStorage::ChooseOrigin(const std::vector<ZULExpPreparedCurve*>& curves) noexcept {
  const ZULExpPreparedCurve* chosen = nullptr;
  for (const ZULExpPreparedCurve* c : curves) {
    if (c == nullptr) continue;
    if (IsArc(*c)) {
      chosen = c;
      break;
    }
    // Remembers only the first segment and keeps looking, since a later arc takes precedence. For
    // null, segment A, segment B, arc C the choice goes to A, stays at A, then ends at C.
    if (chosen == nullptr) chosen = c;
  }
  if (chosen != nullptr) {
    origin_[0] = chosen->curve().extr1_x();
    origin_[1] = chosen->curve().extr1_y();
  }
}

int DriverStorage::ComputeBoxes(const std::vector<ZULExpPreparedCurve*>& curves) {
  for (ZULExpPreparedCurve* c : curves) {
    if (c == nullptr) continue;
    // ComputeBox stands on the left of the && so that it runs for every usable curve whatever the
    // mode. Without strict its negative result is ignored and the curve stays in the run. The
    // origin must have been chosen before this.
    if (c->ComputeBox(origin_, *context_->laziness) < 0 && context_->strict) return ZULExpINTERSECT_DEGENERATE;
  }
  return 0;
}

int DriverStorage::ComputePair(ZULExpPreparedCurve& first, ZULExpPreparedCurve& second, ZULExpPairState** kept) {
  ZULExpPairState& state = states_.EmplaceBack(first, second, origin_);
  // The index follows the table's layout: a segment (1) with an arc (0) gives 1 * 2 + 0 = 2, the
  // segment-arc entry. The order of the two curves is kept, so first stays the record's first
  // curve.
  const int status = kPairFunctions[first.type() * 2 + second.type()](first, second, *context_, state);
  if (status >= 1) {
    *kept = &state;
  } else {
    // The state just built is the last one in the arena, so PopBack removes exactly this one. Both
    // a status of 0 and a failure end here; nothing may hold a pointer to the state's records
    // afterwards.
    states_.PopBack();
    *kept = nullptr;
  }
  return status;
}

int DriverStorage::ComputeCandidatePairs(const std::vector<ZULExpPreparedCurve*>& curves_a,
                                         const std::vector<ZULExpPreparedCurve*>& curves_b,
                                         const std::vector<std::pair<std::size_t, std::size_t>>& pairs,
                                         ZULExpRecordLists& lists_a, ZULExpRecordLists& lists_b) {
  // Resetting before the first pair is what leaves the lists empty on an early return. When both
  // names refer to one object, the second reset just repeats the first.
  lists_a.Reset(curves_a.size());
  lists_b.Reset(curves_b.size());
  std::size_t found = 0;
  struct Kept {
    std::size_t i, j;
    ZULExpPairState* state;
  };
  // Remembers the positions i and j with each kept state, so the count and fill passes below can
  // run over the same pairs in the same order without computing anything again.
  std::vector<Kept> kept;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const auto& [i, j] = pairs[p];
    PrefetchAhead(curves_b, pairs, p);
    ZULExpPairState* state;
    const int s = ComputePair(*curves_a[i], *curves_b[j], &state);
    if (s < 0) {
      if (context_->strict) return s;
      continue;
    }
    if (state == nullptr) continue;
    kept.push_back({i, j, state});
    found += static_cast<std::size_t>(s);
  }
  // The number of Count calls per list must match the later Add calls exactly, which holds because
  // both loops apply the same record filter to the same states.
  for (const Kept& k : kept) {
    EachFoundRecord(*k.state, [&](ZULExpIntersectionRecord*) {
      lists_a.Count(k.i);
      lists_b.Count(k.j);
    });
  }
  lists_a.Allocate();
  // Allocate turns counts into offsets and must run once per object. With one shared object and
  // counts 3, 2, 1, the first call leaves offsets 0, 0, 3, 5, so the lists start at 0, 3 and 5. A
  // second call would treat these as counts and start list 1 at 0, on top of list 0.
  if (&lists_b != &lists_a) lists_b.Allocate();
  for (const Kept& k : kept) {
    EachFoundRecord(*k.state, [&](ZULExpIntersectionRecord* rec) {
      lists_a.Add(k.i, rec);
      lists_b.Add(k.j, rec);
    });
  }
  return Count(found);
}

// ---------------------------------------------------------------- pair list

IntersectionsForPairList::IntersectionsForPairList(const std::initializer_list<Pair>& pairs,
                                                   ZULExpEvaluationContext& context,
                                                   std::vector<ZULExpIntersectionPoint>& output)
    : DriverStorage(context), output_(&output) {
  firsts_.reserve(pairs.size());
  seconds_.reserve(pairs.size());
  // A null or non-finite member is pushed as null rather than left out, so entry k of both vectors
  // belongs to pair k.
  for (const Pair& p : pairs) {
    firsts_.push_back(Prepare(p.first, 666));
    seconds_.push_back(Prepare(p.second, 666));
  }
  // Looking at the first members is enough: if none of them is usable, no pair gets computed and
  // the origin does not matter.
  ChooseOrigin(firsts_);
}

int IntersectionsForPairList::ComputeIntersections() {
  int r = ComputeBoxes(firsts_);
  if (r < 0) return r;
  r = ComputeBoxes(seconds_);
  if (r < 0) return r;
  std::size_t found = 0;
  for (std::size_t k = 0; k < firsts_.size(); ++k) {
    if (firsts_[k] == nullptr || seconds_[k] == nullptr) continue;
    ZULExpPairState* kept;
    const int s = ComputePair(*firsts_[k], *seconds_[k], &kept);
    // This return does not consult strict: one failing pair ends the call in either mode.
    if (s < 0) return s;
    found += static_cast<std::size_t>(s);
  }
  return Count(found);
}

int IntersectionsForPairList::Order() {
  records_.clear();
  // The records are collected even when no sorting follows, because Output reads them from
  // records_. Dropped states have left the arena, so walking it gives the kept pairs in list
  // order.
  states_.ForEach([this](ZULExpPairState& s) {
    EachFoundRecord(s, [this](ZULExpIntersectionRecord* r) { records_.push_back(r); });
  });
  if (!context_->sort_points) return 0;
  const int r = ZULExpSortLexicographically(records_, *context_);
  return r < 0 ? r : 0;
}

int IntersectionsForPairList::Output() {
  output_->clear();
  output_->reserve(records_.size());
  // No exchange of sides is needed here, since ComputePair was given each pair in the caller's
  // order.
  for (const ZULExpIntersectionRecord* r : records_) output_->push_back(ToIntersectionPoint(r));
  return Count(output_->size());
}

int IntersectionsForPairList::Run() { return RunPhases(*this); }

// ---------------------------------------------------------------- curve against vector

CurveAgainstVector::CurveAgainstVector(const ZULExpObject2D& curve, const std::vector<ZULExpObject2D*>& vector,
                                          ZULExpEvaluationContext& context,
                                          std::deque<ZULExpIntersectionPoint>& output)
    : DriverStorage(context), output_(&output) {
  single_ = Prepare(&curve, 666);
  // The origin depends on the single curve alone, so the vector's contents do not affect it.
  if (single_ != nullptr) ChooseOrigin({single_});
  elements_.reserve(vector.size());
  // When the single curve is unusable, the elements are not prepared at all; null entries only
  // keep the size.
  for (std::size_t k = 0; k < vector.size(); ++k) elements_.push_back(single_ ? Prepare(vector[k], k) : nullptr);
}

int CurveAgainstVector::ComputeIntersections() {
  if (single_ == nullptr) return 0;
  std::size_t found = 0;
  // Two passes over the same elements put the arcs' points before the segments' in list_, the
  // order the caller sees when sort_points is off. Each usable element is paired directly, without
  // a box sweep. The list is only appended to, so this phase must run once per driver.
  for (bool arcs : {true, false}) {
    for (ZULExpPreparedCurve* e : elements_) {
      if (e == nullptr || IsArc(*e) != arcs) continue;
      ZULExpPairState* kept;
      const int s = ComputePair(*single_, *e, &kept);
      if (s < 0) {
        if (context_->strict) return s;
        continue;
      }
      if (kept != nullptr) EachFoundRecord(*kept, [this](ZULExpIntersectionRecord* r) { list_.push_back(r); });
      found += static_cast<std::size_t>(s);
    }
  }
  return Count(found);
}

int CurveAgainstVector::Order() {
  // The empty test also guards the dereference of single_ below: a null single curve produces no
  // records, so the function returns here.
  if (!context_->sort_points || list_.empty()) return 0;
  const int r = ZULExpSortAlongCurve(list_, *single_, *context_);
  return r < 0 ? r : 0;
}

int CurveAgainstVector::Output() {
  output_->clear();
  for (const ZULExpIntersectionRecord* r : list_) output_->push_back(ToIntersectionPoint(r));
  return Count(list_.size());
}

int CurveAgainstVector::Run() { return RunPhases(*this); }

// ---------------------------------------------------------------- vector against vector

IntersectionsForVectorAgainstVector::IntersectionsForVectorAgainstVector(
    const std::vector<ZULExpObject2D*>& first, const std::vector<ZULExpObject2D*>& second,
    ZULExpEvaluationContext& context, std::vector<std::deque<ZULExpIntersectionPoint>>& output1,
    std::vector<std::deque<ZULExpIntersectionPoint>>& output2)
    : DriverStorage(context), output1_(&output1), output2_(&output2) {
  curves1_.reserve(first.size());
  curves2_.reserve(second.size());
  for (std::size_t k = 0; k < first.size(); ++k) curves1_.push_back(Prepare(first[k], k));
  for (std::size_t k = 0; k < second.size(); ++k) curves2_.push_back(Prepare(second[k], k));
  // Only the first side is searched. If it has no usable curve there are no pairs at all, so the
  // default origin does no harm.
  ChooseOrigin(curves1_);
  lists1_.Reset(first.size());
  lists2_.Reset(second.size());
  output1.resize(first.size());
  output2.resize(second.size());
}

int IntersectionsForVectorAgainstVector::ComputeIntersections() {
  // Both sides need their boxes before the sweep, which reads them through BoxesOf.
  int r = ComputeBoxes(curves1_);
  if (r < 0) return r;
  r = ComputeBoxes(curves2_);
  if (r < 0) return r;
  ZULExpSweepLineBoxRejection::PairList pairs;
  ZULExpSweepLineBoxRejection::ComputeCandidatePairsBetween(
      UsablePositions(curves1_), BoxesOf(curves1_), UsablePositions(curves2_), BoxesOf(curves2_), pairs);
  return ComputeCandidatePairs(curves1_, curves2_, pairs, lists1_, lists2_);
}

int IntersectionsForVectorAgainstVector::Order() {
  if (!context_->sort_points) return 0;
  // Each record has a pointer in one list of either side, and the two sides are ordered
  // separately, each along its own curves.
  const int r = SortLists(curves1_, lists1_, *context_);
  if (r < 0) return r;
  return SortLists(curves2_, lists2_, *context_);
}

int IntersectionsForVectorAgainstVector::Output() {
  // The count of this side is dropped: the second side holds the same records, and adding the two
  // would count each point twice.
  WriteLists(curves1_, lists1_, *output1_);
  return Count(WriteLists(curves2_, lists2_, *output2_));
}

int IntersectionsForVectorAgainstVector::Run() { return RunPhases(*this); }

// ---------------------------------------------------------------- inside vector

IntersectionsInsideVector::IntersectionsInsideVector(const std::vector<ZULExpObject2D*>& curves,
                                                     ZULExpEvaluationContext& context,
                                                     std::vector<std::deque<ZULExpIntersectionPoint>>& output)
    : DriverStorage(context), output_(&output) {
  curves_.reserve(curves.size());
  for (std::size_t k = 0; k < curves.size(); ++k) curves_.push_back(Prepare(curves[k], k));
  ChooseOrigin(curves_);
  lists_.Reset(curves.size());
  output.resize(curves.size());
}

int IntersectionsInsideVector::ComputeIntersections() {
  const int r = ComputeBoxes(curves_);
  if (r < 0) return r;
  ZULExpSweepLineBoxRejection::PairList pairs;
  ZULExpSweepLineBoxRejection::ComputeCandidatePairs(UsablePositions(curves_), BoxesOf(curves_), pairs);
  // Passing the same lists twice enters each record under both positions of its pair, i and then
  // j.
  return ComputeCandidatePairs(curves_, curves_, pairs, lists_, lists_);
}

int IntersectionsInsideVector::Order() {
  if (!context_->sort_points) return 0;
  return SortLists(curves_, lists_, *context_);
}

// The halving comes before the cap to the int range. Three curves that meet pairwise in one point
// each give 3 records, 6 stored points and a result of 3.
int IntersectionsInsideVector::Output() { return Count(WriteLists(curves_, lists_, *output_) / 2); }

int IntersectionsInsideVector::Run() { return RunPhases(*this); }

}  // namespace ZULMathExp
