// Prepared curves: the evaluation objects through which the pair kernels
// read a curve.  Each wraps one curve (not owned), keeps its data at the
// three precision levels, computed on first demand in coordinates
// translated by the pair's origin, and its certified bounding box.  A
// prepared curve lives for one pair or one batch, belongs to one thread,
// and is not copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "curves/ZULExpArcLevelsInternal.h"
#include "curves/ZULExpBoundingBox.h"
#include "curves/ZULExpCurveDataInternal.h"
#include "curves/ZULExpLazinessControl.h"

class ZULExpPreparedCurve {
 public:
  ZULExpPreparedCurve(const ZULExpObject2D& curve, ZULExpObject2D::ObjectType type, std::size_t index) noexcept
      : curve_(&curve), index_(index), type_(type) {}
  ZULExpPreparedCurve(const ZULExpPreparedCurve&) = delete;
  ZULExpPreparedCurve& operator=(const ZULExpPreparedCurve&) = delete;

  // Computes the certified box under the stage switches of `control` (its
  // counters are not touched), each level prepared with `origin` (or, with
  // a null origin, from the level data already present).  0, or -3 for a
  // degenerate curve.
  virtual int ComputeBox(const double* origin, const ZULExpLazinessControl& control) = 0;
  // The box field: the whole plane until a box has been computed.
  virtual const ZULExpBoundingBox* GetBox() const = 0;
  virtual ~ZULExpPreparedCurve() = default;

  const ZULExpObject2D& curve() const noexcept { return *curve_; }
  // curve().Type(), kept here: the batch drivers dispatch every candidate
  // pair on it, and reading it through the caller's object costs a cache
  // miss per pair on large inputs.
  ZULExpObject2D::ObjectType type() const noexcept { return type_; }
  // The curve's position in the caller's input vector; 666 when none.
  std::size_t index() const noexcept { return index_; }

 private:
  const ZULExpObject2D* curve_;
  std::size_t index_;
  ZULExpObject2D::ObjectType type_;
};

class ZULExpPreparedArc final : public ZULExpPreparedCurve {
 public:
  ZULExpPreparedArc(const ZULExpArc2D& arc, std::size_t index) noexcept
      : ZULExpPreparedCurve(arc, ZULExpObject2D::Arc, index), levels_(arc) {}

  int ComputeBox(const double* origin, const ZULExpLazinessControl& control) override;
  const ZULExpBoundingBox* GetBox() const override { return &levels_.box_state().box; }

  // 1 data computed now, 0 already there, -2 orientation undecided at this
  // level (not recomputed later), -3 degenerate arc.
  template <class T>
  int PrepareLevel(const double* origin) {
    return levels_.PrepareLevel<T>(origin);
  }
  // Forgets a level's data after an underflow or overflow; also clears the
  // arc's caches and puts the box back to the whole plane.
  void DiscardLevel(std::uint32_t level) noexcept { levels_.DiscardLevel(level); }

  template <class T>
  const ZULExpArcData<ZULExpStageNumber<T>>& Data() const {
    return levels_.Level<T>();
  }
  std::uint32_t computed_levels() const noexcept { return levels_.computed_levels(); }
  std::uint32_t certain_levels() const noexcept { return levels_.certain_levels(); }
  const ZULExpArc2D& arc() const noexcept { return levels_.arc(); }
  ZULExpArcLevels& levels() noexcept { return levels_; }

 private:
  ZULExpArcLevels levels_;
};

class ZULExpPreparedSegment final : public ZULExpPreparedCurve {
 public:
  ZULExpPreparedSegment(const ZULExpSegment2D& segment, std::size_t index) noexcept
      : ZULExpPreparedCurve(segment, ZULExpObject2D::Segment, index), segment_(&segment) {}

  // The extremities' box (exact); the origin and the switches are not used.
  int ComputeBox(const double* origin, const ZULExpLazinessControl& control) override;
  const ZULExpBoundingBox* GetBox() const override { return &box_; }

  // 1 data computed now, 0 already there, -3 when the extremities are equal
  // (the data is computed all the same: a = b = c = 0).
  template <class T>
  int PrepareLevel(const double* origin) {
    constexpr std::uint32_t bit = ZULExpLevelOf<T>;
    bool now = false;
    if ((computed_ & bit) == 0) {
      ComputeSegmentData<ZULExpStageNumber<T>>(*segment_, origin, Data<T>());
      computed_ |= bit;
      certain_ |= bit;
      now = true;
    }
    if (segment_->IsDegenerate()) return -3;
    return now ? 1 : 0;
  }
  void DiscardLevel(std::uint32_t level) noexcept {
    segment_->ResetCache();
    computed_ &= ~level;
    box_ = kZULExpWholePlane;
    box_done_ = false;
  }

  // Each level's data is built on first use (most pairs never reach the
  // exact level).
  template <class T>
  ZULExpSegmentData<ZULExpStageNumber<T>>& Data() const {
    auto& slot = ZULExpAtLevel<T>(dynamic_, interval_, exact_);
    if (!slot) {
      if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_DYNAMIC) {
        slot.emplace();
      } else {
        slot.emplace(pool_);
      }
    }
    return *slot;
  }
  // As ZULExpArcLevels::UsePool.
  void UsePool(ZULExpLevelPool* pool) noexcept { pool_ = pool; }
  std::uint32_t computed_levels() const noexcept { return computed_; }
  std::uint32_t certain_levels() const noexcept { return certain_; }
  const ZULExpSegment2D& segment() const noexcept { return *segment_; }

 private:
  const ZULExpSegment2D* segment_;
  std::uint32_t computed_ = 0;
  std::uint32_t certain_ = 0;
  mutable std::optional<ZULExpSegmentData<ZULExpDynamic>> dynamic_;
  mutable ZULExpHeapSlot<ZULExpSegmentData<ZULExpDownwardInterval>> interval_;
  mutable ZULExpHeapSlot<ZULExpSegmentData<ZULExpFloatRingExtensionTS>> exact_;
  ZULExpLevelPool* pool_ = nullptr;
  ZULExpBoundingBox box_ = kZULExpWholePlane;
  bool box_done_ = false;
};

// False exactly when one box lies strictly beyond the other on an axis:
// boxes that only touch overlap, the whole plane overlaps everything, and
// infinite sides compare as such.
inline bool BoxesOverlap(const ZULExpBoundingBox& a, const ZULExpBoundingBox& b) noexcept {
  return !(a.x_min > b.x_max || b.x_min > a.x_max || a.y_min > b.y_max || b.y_min > a.y_max);
}
