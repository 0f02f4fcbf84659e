// The process-wide low-accuracy switch, read from ZULMathExpLowAccuracyConvert
// at the first conversion of the process and fixed afterwards.  This program
// sets the variable before its first conversion; the test must stay the only
// one in this program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "numbers/ZULExpBigIntegerTS.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"

TEST(LowAccuracyEnvironment, ReadOnceAtFirstConversion) {
  ASSERT_EQ(setenv("ZULMathExpLowAccuracyConvert", "TRUE", 1), 0);
  // 2^64 + 2^32 - 1: limbs [2^32 - 1, 0, 1].  With the third limb from the
  // top the estimate is (2^-32 + 2^-64) * 2^96; without it 2^-32 * 2^96.
  const ZULExpBigIntegerTS two_pow_32(0u, 1u, ZULExpPOSITIVE);
  const ZULExpBigIntegerTS x = ZULExpBigIntegerTS(0xFFFFFFFFu, ZULExpPOSITIVE) + two_pow_32 * two_pow_32;
  ASSERT_EQ(x.size(), 3u);
  EXPECT_EQ(x.ConvertToDouble(), std::make_pair(0x1p-32, 96));
  EXPECT_EQ(ZULExpFloatRingExtensionTS(x, 0).Estimate(), 0x1p64);

  ASSERT_EQ(setenv("ZULMathExpLowAccuracyConvert", "false", 1), 0);
  EXPECT_EQ(x.ConvertToDouble(), std::make_pair(0x1p-32, 96));
  EXPECT_EQ((-x).ConvertToDouble(), std::make_pair(-0x1p-32, 96));
  ASSERT_EQ(unsetenv("ZULMathExpLowAccuracyConvert"), 0);
  EXPECT_EQ(x.ConvertToDouble(), std::make_pair(0x1p-32, 96));
}
