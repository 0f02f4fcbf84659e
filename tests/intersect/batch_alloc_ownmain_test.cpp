// Memory exhaustion inside a batch call: whichever allocation fails, the
// call ends with std::bad_alloc, everything it built is released (the leak
// checker of the sanitizer build sees the rest), the caller's rounding
// mode comes back, and the next call gives the full result.  The global
// allocation functions are replaced; the k-th allocation of the call fails.
#include <gtest/gtest.h>

#include <cfenv>
#include <vector>

#include "support/BatchCheck.h"
#include "support/CountingAllocator.h"

namespace {

using namespace zulexp_test;

// Every k up to `total` when there are few allocations, else about 150 of
// them spread over the call (the first and the last included).
std::vector<long> FailurePoints(long total) {
  std::vector<long> ks;
  const long step = total <= 150 ? 1 : total / 150;
  for (long k = 1; k <= total; k += step) ks.push_back(k);
  ks.push_back(total);
  return ks;
}

template <class Call>
void ExpectBadAllocAtEveryAllocation(Call call, const char* what) {
  const int full = call();
  long total = 0;
  total = AllocationsDuring([&] { EXPECT_EQ(call(), full) << what; });
  ASSERT_GT(total, 0) << what;
  for (long k : FailurePoints(total)) {
    ScopedRoundingMode mode(FE_UPWARD);
    EXPECT_TRUE(ThrowsWhenFailingAt(k, [&] { call(); })) << what << ": allocation " << k << " of " << total;
    EXPECT_EQ(std::fegetround(), FE_UPWARD) << what;
  }
  EXPECT_EQ(call(), full) << what;
}

TEST(BatchAllocation, EveryFailingAllocationPropagatesAsBadAlloc) {
  const CurveSet set = CadSet("cad", 31, 60, {true, true, false, true});
  const ZULExpIntersectOptions options = Options(true, true, true, false, false);
  std::vector<ZULExpObject2D*> first, second;
  for (std::size_t k = 0; k < set.curves.size(); ++k) (k % 2 ? second : first).push_back(set.curves[k]);
  const ZULExpObject2D* single = set.curves[0] != nullptr ? set.curves[0] : set.curves[1];
  ExpectBadAllocAtEveryAllocation(
      [&] {
        ZULExpLazinessControl control;
        PerCurve out;
        return ZULExpIntersect(set.curves, options, control, out);
      },
      "inside vector");
  ExpectBadAllocAtEveryAllocation(
      [&] {
        ZULExpLazinessControl control;
        PerCurve out1, out2;
        return ZULExpIntersect(first, second, options, control, out1, out2);
      },
      "vector against vector");
  ExpectBadAllocAtEveryAllocation(
      [&] {
        ZULExpLazinessControl control;
        Points out;
        return ZULExpIntersect(*single, set.curves, options, control, out);
      },
      "curve against vector");
  ExpectBadAllocAtEveryAllocation(
      [&] {
        ZULExpLazinessControl control;
        std::vector<ZULExpIntersectionPoint> out;
        return ZULExpIntersect({{set.curves[2], set.curves[3]}, {set.curves[4], set.curves[5]}, {single, single}},
                               options, control, out);
      },
      "pair list");
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
