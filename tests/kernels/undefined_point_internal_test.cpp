// A point whose coordinate is still undefined reaching the conversion: the
// documented string is thrown from inside a stage of the controlled cascade,
// and on the way out the interval stage's rounding is left (the caller's
// mode, in both fields, is back) and the prepared curves with their exact
// level data are destroyed (the sanitizer build checks that nothing leaks).
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpLazyEvaluationInternal.h"
#include "curves/ZULExpSegment2D.h"
#include "kernels/ZULExpIntersectionRecord.h"
#include "kernels/ZULExpPreparedCurve.h"
#include "numbers/ZULExpFenvInternal.h"
#include "tests/support/TestInputs.h"

namespace {

// Prepares both curves at each level, then converts a record whose point
// was never stored at the level of `kThrowAt` (1 dynamic, 2 interval,
// 4 exact); the levels before it answer undecided.
template <int kThrowAt>
class ConvertUndefinedStep {
 public:
  ConvertUndefinedStep(ZULExpPreparedArc& arc, ZULExpPreparedSegment& segment, ZULExpPairState& state)
      : arc_(arc), segment_(segment), state_(state) {}

  template <class T>
  int Prepare() {
    const int a = arc_.PrepareLevel<T>(state_.origin);
    const int s = segment_.PrepareLevel<T>(state_.origin);
    return a < 0 ? a : s < 0 ? s : 0;
  }
  bool FilteredBlocked() const noexcept { return false; }
  template <class T>
  void Rollback() noexcept {}
  template <class T>
  int operator()() {
    if (static_cast<int>(ZULExpLevelOf<T>) != kThrowAt) return ZULExpSIGNUNKNOWN;
    return AcceptPoint<T>(state_.record1, 1, 1, false);
  }

 private:
  ZULExpPreparedArc& arc_;
  ZULExpPreparedSegment& segment_;
  ZULExpPairState& state_;
};

template <int kThrowAt>
void ExpectThrowReleasesEverything(int mode) {
  zulexp_test::ScopedRoundingMode rm(mode);
  const ZULExpArc2D arc(0, 0, 3, 1, 4, 4, true);
  const ZULExpSegment2D segment(-1, 2, 5, 1);
  const char* what = nullptr;
  try {
    const double origin[2] = {arc.extr1_x(), arc.extr1_y()};
    ZULExpPreparedArc pa(arc, 666);
    ZULExpPreparedSegment ps(segment, 666);
    ZULExpPairState state(pa, ps, origin);
    ConvertUndefinedStep<kThrowAt> step(pa, ps, state);
    ZULExpLazinessControl control;
    ZULExpControlledLazyEvaluation(step, control, control.intersections);
  } catch (const char* s) {
    what = s;
  }
  ASSERT_NE(what, nullptr) << "level " << kThrowAt;
  EXPECT_STREQ(what, "ToDouble ZULExpNUMBERUNDEF");
  EXPECT_EQ(std::fegetround(), mode) << zulexp_test::RoundingModeName(mode);
  EXPECT_EQ(zulexp_detail::GetSseRound(), mode) << zulexp_test::RoundingModeName(mode);
}

TEST(UndefinedCoordinate, ThrowsTheStringAndReleasesGuardAndPreparedData) {
  for (int mode : zulexp_test::kRoundingModes) {
    ExpectThrowReleasesEverything<ZULExpLEVEL_DYNAMIC>(mode);
    ExpectThrowReleasesEverything<ZULExpLEVEL_INTERVAL>(mode);
    ExpectThrowReleasesEverything<ZULExpLEVEL_EXACT>(mode);
  }
}

}  // namespace
