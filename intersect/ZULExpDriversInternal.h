// The batch drivers behind the list and vector overloads of
// ZULExpIntersect: a pair list, one curve (an arc or a segment) against a
// vector, two vectors against each other, one vector among itself.
//
// A driver lives on the overload's stack for one call.  Its constructor
// prepares every usable input curve once (a pair list: once per occurrence)
// with one translation origin shared by the whole run; Run then calls the
// three phases in order and stops at the first negative status:
//   ComputeIntersections  boxes (the pre-check: under `strict` a degenerate
//                         curve fails the call with -3 before any pair),
//                         candidate pairs, the pair function of each;
//   Order                 with `sort_points` only: the points of each curve
//                         along it, or the pair list lexicographically;
//   Output                the caller's points; their count.
//
// Bad input, never a crash or a hang:
//  - a null element of a vector gets no prepared curve and gives no point;
//    later curves keep their positions as indices;
//  - a pair-list entry with a null member is skipped: it gives no point;
//  - a curve with a non-finite defining coordinate (an extremity, an arc's
//    third point: NaN or infinite) is outside the contract: it is treated
//    like a null element (no box, no pair, no point, never the origin), in
//    every mode, `strict` included.
//
// Prepared curves and stored pair states are built in place in a
// ZULExpStableArena and never move: the records of a state point back at
// it and at its curves, and the record lists and the order phase hold
// pointers to the records.  A pair that found no point (or failed and was
// dropped) gives its state back at once; its slot is reused by the next
// pair, so that computing a pair allocates nothing unless it is kept.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "curves/ZULExpObject2D.h"
#include "kernels/ZULExpEvaluationContextInternal.h"
#include "kernels/ZULExpIntersectionPoint.h"
#include "kernels/ZULExpIntersectionRecord.h"
#include "kernels/ZULExpPreparedCurve.h"

namespace ZULMathExp {

using ZULExpRecordList = std::vector<ZULExpIntersectionRecord*>;

// The records found on each curve of a vector, list k for curve k, in one
// array of records and one of offsets: built in two passes (count, then
// fill) once every pair is computed, two allocations in all where a
// growing vector per curve cost one to three each.
class ZULExpRecordLists {
 public:
  // n empty lists.
  void Reset(std::size_t n) {
    begin_.assign(n + 1, 0);
    records_.clear();
  }
  std::size_t size() const noexcept { return begin_.size() - 1; }
  std::span<ZULExpIntersectionRecord* const> operator[](std::size_t k) const noexcept {
    return {records_.data() + begin_[k], records_.data() + begin_[k + 1]};
  }
  std::span<ZULExpIntersectionRecord*> operator[](std::size_t k) noexcept {
    return {records_.data() + begin_[k], records_.data() + begin_[k + 1]};
  }

  // After Reset: Count(k) once per record of list k, then Allocate, then
  // Add(k, record) in the lists' order, as often as counted.
  void Count(std::size_t k) noexcept { ++begin_[k + 1]; }
  void Allocate() {
    for (std::size_t k = 1; k < begin_.size(); ++k) begin_[k] += begin_[k - 1];
    records_.resize(begin_.back());
    // Until the lists are filled, begin_[k] is where list k - 1's next
    // record goes.
    for (std::size_t k = begin_.size() - 1; k > 0; --k) begin_[k] = begin_[k - 1];
  }
  void Add(std::size_t k, ZULExpIntersectionRecord* record) noexcept { records_[begin_[k + 1]++] = record; }

 private:
  std::vector<std::size_t> begin_ = {0};
  std::vector<ZULExpIntersectionRecord*> records_;
};

// Storage whose elements never move: blocks that are never reallocated,
// filled in order, elements built in place (they need be neither copyable
// nor movable) and destroyed in reverse order of construction.  Blocks
// double from kFirstBlock elements up to about kBlockBytes: small enough
// for the allocator to serve them from its heap and reuse them from one
// call to the next (a single block for 10^5 prepared curves would be mapped
// and faulted in page by page on every call), large enough that allocating
// is rare.  PopBack keeps the slot's memory for the next EmplaceBack, so a
// pair state that is given back costs no allocation.
template <class T>
class ZULExpStableArena {
 public:
  ZULExpStableArena() = default;
  ZULExpStableArena(const ZULExpStableArena&) = delete;
  ZULExpStableArena& operator=(const ZULExpStableArena&) = delete;
  ~ZULExpStableArena() {
    for (std::size_t b = blocks_.size(); b-- > 0;) {
      Block& block = blocks_[b];
      for (std::size_t k = block.size; k-- > 0;) std::destroy_at(block.data + k);
      std::allocator<T>().deallocate(block.data, block.capacity);
    }
  }

  template <class... Args>
  T& EmplaceBack(Args&&... args) {
    if (current_ == blocks_.size()) AddBlock();
    Block& block = blocks_[current_];
    T* element = std::construct_at(block.data + block.size, std::forward<Args>(args)...);
    if (++block.size == block.capacity) ++current_;
    return *element;
  }

  // Destroys the last element; the arena must not be empty.
  void PopBack() noexcept {
    if (current_ == blocks_.size() || blocks_[current_].size == 0) --current_;
    Block& block = blocks_[current_];
    std::destroy_at(block.data + --block.size);
  }

  // f(element) in order of construction.
  template <class F>
  void ForEach(F f) {
    for (Block& block : blocks_)
      for (std::size_t k = 0; k < block.size; ++k) f(block.data[k]);
  }

 private:
  static constexpr std::size_t kFirstBlock = 4;
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  static constexpr std::size_t kMaxBlock = kBlockBytes / sizeof(T) > kFirstBlock ? kBlockBytes / sizeof(T)
                                                                                 : kFirstBlock;
  struct Block {
    T* data;
    std::size_t size;
    std::size_t capacity;
  };

  void AddBlock() {
    const std::size_t last = blocks_.empty() ? kFirstBlock / 2 : blocks_.back().capacity;
    const std::size_t capacity = last < kMaxBlock / 2 ? 2 * last : kMaxBlock;
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back({std::allocator<T>().allocate(capacity), 0, capacity});
  }

  // Blocks before current_ are full; current_ is the block being filled
  // (the blocks after it are empty), blocks_.size() when every block is
  // full.
  std::vector<Block> blocks_;
  std::size_t current_ = 0;
};

// What every driver owns: the context, the origin, the prepared curves, the
// stored pair states.
class DriverStorage {
 public:
  DriverStorage(const DriverStorage&) = delete;
  DriverStorage& operator=(const DriverStorage&) = delete;

 protected:
  explicit DriverStorage(ZULExpEvaluationContext& context) : context_(&context) {}
  ~DriverStorage() = default;

  // The prepared curve of `curve` with `index`; null (nothing prepared)
  // for a null or non-finite curve.
  ZULExpPreparedCurve* Prepare(const ZULExpObject2D* curve, std::size_t index);
  // The origin: extremity1 of the first usable arc of `curves`, else of its
  // first usable segment, else (0, 0).
  void ChooseOrigin(const std::vector<ZULExpPreparedCurve*>& curves) noexcept;
  // ComputeBox of each curve (nulls skipped) under the stage switches; -3 at
  // the first degenerate curve when `strict` is set, else 0.
  int ComputeBoxes(const std::vector<ZULExpPreparedCurve*>& curves);
  // Builds the pair's state in storage and runs the pair function of the
  // two curves' types.  The state is kept when the status is at least 1
  // (*kept points at it), else given back (*kept is null).
  int ComputePair(ZULExpPreparedCurve& first, ZULExpPreparedCurve& second, ZULExpPairState** kept);
  // The pairs (curves_a[i], curves_b[j]) of `pairs` in list order, then
  // lists_a and lists_b (reset to one list per curve; they may be one
  // object) made of the found records, pair by pair: each record in list
  // i of lists_a, then in list j of lists_b.  A failing pair ends the phase
  // with its status under `strict` (the lists left empty) and is dropped
  // otherwise; else the number of points.
  int ComputeCandidatePairs(const std::vector<ZULExpPreparedCurve*>& curves_a,
                            const std::vector<ZULExpPreparedCurve*>& curves_b,
                            const std::vector<std::pair<std::size_t, std::size_t>>& pairs, ZULExpRecordLists& lists_a,
                            ZULExpRecordLists& lists_b);

  ZULExpEvaluationContext* context_;
  double origin_[2] = {0.0, 0.0};
  // The prepared curves' level data: destroyed after them.
  ZULExpLevelPool levels_;
  ZULExpStableArena<ZULExpPreparedArc> arcs_;
  ZULExpStableArena<ZULExpPreparedSegment> segments_;
  ZULExpStableArena<ZULExpPairState> states_;
};

// The points of a list of pairs, in list order; with `sort_points` sorted
// by coordinates and numbered by location.  Any failing pair fails the
// call.
class IntersectionsForPairList : private DriverStorage {
 public:
  using Pair = std::pair<const ZULExpObject2D*, const ZULExpObject2D*>;
  IntersectionsForPairList(const std::initializer_list<Pair>& pairs, ZULExpEvaluationContext& context,
                           std::vector<ZULExpIntersectionPoint>& output);
  int ComputeIntersections();
  int Order();
  int Output();
  int Run();

 private:
  // One entry per pair (null: member skipped).
  std::vector<ZULExpPreparedCurve*> firsts_;
  std::vector<ZULExpPreparedCurve*> seconds_;
  std::vector<ZULExpIntersectionRecord*> records_;
  std::vector<ZULExpIntersectionPoint>* output_;
};

// The points of one curve with each element of a vector: the arcs of the
// vector in vector order, then its segments; the single curve is always the
// first curve of its pairs.  A failing pair is dropped, unless `strict`,
// where it fails the call.  The overload picks the variant named after the
// single curve's type.
class CurveAgainstVector : private DriverStorage {
 public:
  CurveAgainstVector(const ZULExpObject2D& curve, const std::vector<ZULExpObject2D*>& vector,
                     ZULExpEvaluationContext& context, std::deque<ZULExpIntersectionPoint>& output);
  int ComputeIntersections();
  int Order();
  int Output();
  int Run();

 private:
  ZULExpPreparedCurve* single_;  // null for a non-finite curve
  std::vector<ZULExpPreparedCurve*> elements_;
  ZULExpRecordList list_;
  std::deque<ZULExpIntersectionPoint>* output_;
};

class IntersectionsForArcAgainstVector : public CurveAgainstVector {
 public:
  using CurveAgainstVector::CurveAgainstVector;
};
class IntersectionsForSegmentAgainstVector : public CurveAgainstVector {
 public:
  using CurveAgainstVector::CurveAgainstVector;
};

// Each curve of the first vector against each curve of the second whose
// box overlaps its own; deque i of each output holds the points of curve i
// of that side, curve i as object1.
class IntersectionsForVectorAgainstVector : private DriverStorage {
 public:
  IntersectionsForVectorAgainstVector(const std::vector<ZULExpObject2D*>& first,
                                      const std::vector<ZULExpObject2D*>& second, ZULExpEvaluationContext& context,
                                      std::vector<std::deque<ZULExpIntersectionPoint>>& output1,
                                      std::vector<std::deque<ZULExpIntersectionPoint>>& output2);
  int ComputeIntersections();
  int Order();
  // The number of distinct points (each is stored once on each side).
  int Output();
  int Run();

 private:
  std::vector<ZULExpPreparedCurve*> curves1_;
  std::vector<ZULExpPreparedCurve*> curves2_;
  ZULExpRecordLists lists1_;
  ZULExpRecordLists lists2_;
  std::vector<std::deque<ZULExpIntersectionPoint>>* output1_;
  std::vector<std::deque<ZULExpIntersectionPoint>>* output2_;
};

// Each unordered pair of curves of one vector whose boxes overlap, computed
// once with the lower position first; deque i holds the points of curve i,
// curve i as object1.
class IntersectionsInsideVector : private DriverStorage {
 public:
  IntersectionsInsideVector(const std::vector<ZULExpObject2D*>& curves, ZULExpEvaluationContext& context,
                            std::vector<std::deque<ZULExpIntersectionPoint>>& output);
  int ComputeIntersections();
  int Order();
  // Half the number of stored points (each point is stored under both
  // curves of its pair).
  int Output();
  int Run();

 private:
  std::vector<ZULExpPreparedCurve*> curves_;
  ZULExpRecordLists lists_;
  std::vector<std::deque<ZULExpIntersectionPoint>>* output_;
};

}  // namespace ZULMathExp
