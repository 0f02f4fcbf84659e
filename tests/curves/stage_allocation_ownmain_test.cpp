// The filter and interval stages of the orientation allocate nothing; only
// the exact stage does.  The global allocation functions are replaced by
// counting ones; counting is switched on only around the code under test.
#include <gtest/gtest.h>

#include "ZULMathExactPredicates.h"
#include "support/CountingAllocator.h"

namespace {

using zulexp_test::AllocationsDuring;

template <class T>
ZULExpSign_t Stage(const ZULExpPoint2D& a, const ZULExpPoint2D& b, const ZULExpPoint2D& c) {
  ZULExpOrientationComputation comp(a, b, c);
  ZULExpRounding guard;
  return comp.operator()<T>();
}

TEST(StageAllocation, OnlyTheExactStageAllocates) {
  const ZULExpPoint2D p[][3] = {{{0, 0}, {1, 0}, {0, 1}},
                                {{0, 0}, {1, 1}, {3, 3}},
                                {{0.5, 0.5}, {12, 12}, {24, 24 + 0x1p-48}},
                                {{0, 0}, {1e-200, 1e-200}, {1e-200, 2e-200}}};
  for (const auto& t : p) {
    EXPECT_EQ(AllocationsDuring([&] { Stage<ZULExpDynamic>(t[0], t[1], t[2]); }), 0);
    EXPECT_EQ(AllocationsDuring([&] { Stage<ZULExpInterval>(t[0], t[1], t[2]); }), 0);
    EXPECT_GT(AllocationsDuring([&] { Stage<ZULExpFloatRingExtensionTS>(t[0], t[1], t[2]); }), 0);
  }
  // Through the cascade: none where a filtered stage decides, some where
  // only the exact stage can.
  EXPECT_EQ(AllocationsDuring([&] { ZULExpOrientation(p[0][0], p[0][1], p[0][2]); }), 0);
  EXPECT_EQ(AllocationsDuring([&] { ZULExpOrientation(p[1][0], p[1][1], p[1][2]); }), 0);
  EXPECT_GT(AllocationsDuring([&] { ZULExpOrientation(p[2][0], p[2][1], p[2][2]); }), 0);
  EXPECT_GT(AllocationsDuring([&] { ZULExpOrientation(p[3][0], p[3][1], p[3][2]); }), 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
