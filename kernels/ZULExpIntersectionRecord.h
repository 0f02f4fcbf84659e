// The per-pair state of the pair kernels: up to two candidate intersection
// points (records), each held at the three precision levels, and the
// decisions that later levels and steps reuse.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "curves/ZULExpCurveDataInternal.h"

struct ZULExpPairState;
class ZULExpPreparedCurve;

// One candidate point of a pair.
struct ZULExpIntersectionRecord {
  // Level bits: levels at which a kernel has worked on this record, and
  // levels at which it holds a trustworthy point.
  std::uint32_t attempted = 0;
  std::uint32_t certain = 0;
  // The point in the caller's coordinates; 666.0 until found.
  double x = 666.0;
  double y = 666.0;
  ZULExpPairState* state = nullptr;
  std::uint64_t driver_sequence = 0;  // reserved for the batch drivers
  // Position codes on the first and the second curve: 0 at extremity1,
  // 1 inside, 2 at extremity2, -1 not on the curve, -2 unknown.
  std::int32_t position1 = -2;
  std::int32_t position2 = -2;
  std::int32_t status = -2;    // -2 not decided, 0 no point, 1 point found
  std::int32_t crossing = -2;  // crossing value; -2 until computed
  bool shared_defining_point = false;
  bool touching = false;
  bool overlap_end = false;

  // The point of the level of T (a cascade type or the stage number type),
  // in translated coordinates; written only through StorePoint.  Each
  // level's point is built on first use: most records never reach the
  // exact level, and an unused level then costs nothing to make or destroy.
  template <class T>
  ZULExpTranslatedPoint<ZULExpStageNumber<T>>& Point() {
    auto& slot = ZULExpAtLevel<T>(dynamic_point_, interval_point_, exact_point_);
    if (!slot) slot.emplace();
    return *slot;
  }

 private:
  std::optional<ZULExpTranslatedPoint<ZULExpDynamic>> dynamic_point_;
  std::optional<ZULExpTranslatedPoint<ZULExpDownwardInterval>> interval_point_;
  ZULExpHeapSlot<ZULExpTranslatedPoint<ZULExpFloatRingExtensionTS>> exact_point_;
};

// The state of one pair: its two prepared curves in the caller's order, the
// translation origin, two records, nine cached decisions (the first is the
// box-overlap decision, 1 overlap, 0 disjoint; the others belong to the
// kernels) and whether a filtered stage of the pair underflowed or
// overflowed (then no filtered stage runs again for the pair).
struct ZULExpPairState {
  ZULExpPairState(ZULExpPreparedCurve& first_curve, ZULExpPreparedCurve& second_curve,
                  const double* pair_origin) noexcept
      : first(&first_curve), second(&second_curve), origin(pair_origin) {
    record1.state = this;
    record2.state = this;
  }
  // The records point back to the state.
  ZULExpPairState(const ZULExpPairState&) = delete;
  ZULExpPairState& operator=(const ZULExpPairState&) = delete;

  ZULExpPreparedCurve* first;
  ZULExpPreparedCurve* second;
  const double* origin;
  ZULExpIntersectionRecord record1;
  ZULExpIntersectionRecord record2;
  std::int32_t decisions[9] = {-2, -2, -2, -2, -2, -2, -2, -2, -2};
  bool overunderflow = false;
};

// Writes `point` as the record's point of the level of T, which becomes
// attempted and certain.
template <class T>
void StorePoint(ZULExpIntersectionRecord& record, const ZULExpTranslatedPoint<ZULExpStageNumber<T>>& point) {
  record.Point<T>() = point;
  record.attempted |= ZULExpLevelOf<T>;
  record.certain |= ZULExpLevelOf<T>;
}
// The same, moving a point built for the record (no copy of exact numbers).
template <class T>
void StorePoint(ZULExpIntersectionRecord& record, ZULExpTranslatedPoint<ZULExpStageNumber<T>>&& point) {
  record.Point<T>() = std::move(point);
  record.attempted |= ZULExpLevelOf<T>;
  record.certain |= ZULExpLevelOf<T>;
}

// Turns the record's point of the level of T into the caller's doubles,
// writes them with the two positions, and sets the status to 1.  Each
// coordinate is within 4 ulps of the exact one, the ulp taken at the larger
// of the exact coordinate and the origin's; a filtered level converts only
// when its own error accounting proves that, and otherwise answers -2 and
// writes nothing (the point is then undecided at this level).  The exact
// level always converts (`refined`: at least the refined conversion of the
// exact numbers).  Returns 1, or -2.  Throws "ToDouble ZULExpNUMBERUNDEF"
// on an undefined coordinate.  Runs in any caller rounding mode and leaves
// it as it was.
template <class T>
int AcceptPoint(ZULExpIntersectionRecord& record, std::int32_t position1, std::int32_t position2, bool refined);
