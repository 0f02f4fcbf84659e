// An arc evaluated at the three precision levels: its circle data per level
// (computed on first demand, in coordinates translated by one origin) and
// the state of its certified bounding box, which the box cascade fills stage
// by stage.  ZULExpArc2D::IsConvex and ComputeBoundingBox run on a
// temporary one; the pair kernels' prepared arcs hold one for the life of a
// pair or a batch.
#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>

#include "curves/ZULExpBoundingBox.h"
#include "curves/ZULExpCurveDataInternal.h"
#include "curves/ZULExpLazinessControl.h"

// The box that contains everything: the box of a curve not yet bounded.
inline constexpr ZULExpBoundingBox kZULExpWholePlane = {-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX};

// Indices of the circle's four extreme points in ZULExpArcBoxState::extremes.
enum ZULExpCircleExtreme : int {
  ZULExpLEFTMOST = 0,
  ZULExpRIGHTMOST = 1,
  ZULExpLOWEST = 2,
  ZULExpHIGHEST = 3,
};

// What the box stages have found so far.  Flags and side signs are sticky:
// a later pass or stage only fills what is still -2.
struct ZULExpArcBoxState {
  std::uint32_t attempted = 0;  // box stages already run (level bits)
  ZULExpBoundingBox box = kZULExpWholePlane;
  bool done = false;
  // Sides of extremity1 and extremity2 against the vertical line through
  // the center (sign of e.x - c.x), then against the horizontal one.
  ZULExpSign_t sides[4] = {ZULExpSIGNUNKNOWN, ZULExpSIGNUNKNOWN, ZULExpSIGNUNKNOWN, ZULExpSIGNUNKNOWN};
  // Per extreme point of the circle: 1 inside the arc (not an extremity),
  // 0 an extremity of the arc, -1 not on the arc, -2 unknown.
  std::int32_t extremes[4] = {-2, -2, -2, -2};

  // Back to the whole plane with nothing known; the attempted stages stay.
  void Clear() noexcept {
    box = kZULExpWholePlane;
    done = false;
    for (ZULExpSign_t& s : sides) s = ZULExpSIGNUNKNOWN;
    for (std::int32_t& f : extremes) f = -2;
  }
};

class ZULExpArcLevels {
 public:
  explicit ZULExpArcLevels(const ZULExpArc2D& arc) noexcept : arc_(&arc) {}
  ZULExpArcLevels(const ZULExpArcLevels&) = delete;
  ZULExpArcLevels& operator=(const ZULExpArcLevels&) = delete;

  const ZULExpArc2D& arc() const noexcept { return *arc_; }

  // The data of the level of T (a cascade type or the stage number type).
  // Each level's data is built on first use: most arcs never reach the
  // exact level, and an unused level then costs nothing to make or destroy.
  template <class T>
  ZULExpArcData<ZULExpStageNumber<T>>& Level() const {
    auto& slot = Slot<T>();
    if (!slot) {
      if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_DYNAMIC) {
        slot.emplace();
      } else {
        slot.emplace(pool_);
      }
    }
    return *slot;
  }

  // The interval and exact levels' data are placed in `pool` from now on
  // (it must outlive this object); by default they go to the heap.
  void UsePool(ZULExpLevelPool* pool) noexcept { pool_ = pool; }

  // Computes the level's data unless it is there.  1 computed now, 0
  // already there, -2 orientation undecided at this level (kept: the level
  // is not recomputed), -3 degenerate (collinear defining points).
  template <class T>
  int PrepareLevel(const double* origin) {
    constexpr std::uint32_t bit = ZULExpLevelOf<T>;
    bool now = false;
    if ((computed_ & bit) == 0) {
      origin_[0] = origin[0];
      origin_[1] = origin[1];
      ComputeArcData<ZULExpStageNumber<T>>(*arc_, origin, Level<T>());
      computed_ |= bit;
      if (Level<T>().orientation != ZULExpSIGNUNKNOWN) certain_ |= bit;
      now = true;
    }
    const ZULExpSign_t o = Level<T>().orientation;
    if (o == ZULExpSIGNUNKNOWN) return -2;
    if (o == ZULExpZERO) return -3;
    return now ? 1 : 0;
  }

  // Forgets a level's data after an underflow or overflow: the arc's caches
  // are cleared, the level must be recomputed, and the box starts over (the
  // attempted box stages and the certain mask stay).
  void DiscardLevel(std::uint32_t level) noexcept {
    arc_->ResetCache();
    computed_ &= ~level;
    box_.Clear();
  }

  std::uint32_t computed_levels() const noexcept { return computed_; }
  std::uint32_t certain_levels() const noexcept { return certain_; }
  // The origin of the computed levels.
  const double* origin() const noexcept { return origin_; }

  ZULExpArcBoxState& box_state() noexcept { return box_; }
  const ZULExpArcBoxState& box_state() const noexcept { return box_; }

 private:
  const ZULExpArc2D* arc_;
  std::uint32_t computed_ = 0;
  std::uint32_t certain_ = 0;
  double origin_[2] = {666.0, 666.0};
  ZULExpLevelPool* pool_ = nullptr;
  template <class T>
  auto& Slot() const noexcept {
    return ZULExpAtLevel<T>(dynamic_, interval_, exact_);
  }

  mutable std::optional<ZULExpArcData<ZULExpDynamic>> dynamic_;
  mutable ZULExpHeapSlot<ZULExpArcData<ZULExpDownwardInterval>> interval_;
  mutable ZULExpHeapSlot<ZULExpArcData<ZULExpFloatRingExtensionTS>> exact_;
  ZULExpArcBoxState box_;
};

// The certified box cascade on `levels`: dynamic, interval and exact box
// stages under the three switches (nothing is counted), each level prepared
// with `origin` first, or, with a null origin, working on the level data
// already present.  An underflow or overflow in a filtered stage rolls that
// stage back and skips the remaining filtered stage.  Returns 0, or -3 for
// a degenerate arc (the box is then the whole plane).  The box is left in
// levels.box_state().box: it contains every point of the arc, sides rounded
// outward; a side without a finite bound is infinite, and no side is NaN.
int ZULExpArcBoxCascade(ZULExpArcLevels& levels, const double* origin, const ZULExpLazinessControl& control);

// The box stage of the level of T alone, on level data already prepared
// (a pair kernel runs it inside its own stage of the cascade): 0 the stage
// has run or had run before (levels.box_state().done says whether the box
// is decided), -2 undecided here.  Instantiated for the three cascade types.
template <class T>
int ZULExpArcBoxStage(ZULExpArcLevels& levels);

// All six defining coordinates finite.  Other arcs are outside the
// contract: the box cascade gives them the whole plane with infinite sides
// (no finite certified box), IsConvex answers false.
bool ZULExpArcHasFiniteDefiningPoints(const ZULExpArc2D& arc);
