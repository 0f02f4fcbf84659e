// A caller thread running with flush-to-zero and/or denormals-are-zero
// (set by other code; the library never sets them) still gets exact
// orientations: subnormal differences would read as zero in the filtered
// stages, so the cascade decides exactly, and the exact stage reads the
// doubles' bits.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include "ZULMathExactPredicates.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

class ScopedMxcsrBits {
 public:
  explicit ScopedMxcsrBits(unsigned bits) : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | bits); }
  ~ScopedMxcsrBits() { _mm_setcsr(saved_); }
  ScopedMxcsrBits(const ScopedMxcsrBits&) = delete;
  ScopedMxcsrBits& operator=(const ScopedMxcsrBits&) = delete;

 private:
  unsigned saved_;
};

TEST(SubnormalModes, OrientationStaysExactUnderFlushToZeroAndDenormalsAreZero) {
  const double s = 0x1p-1074;
  const zulexp_test::Triple cases[] = {
      {0, 0, s, 0, 0, s},                    // +1, all differences subnormal
      {0, 0, 0, s, s, 0},                    // -1
      {0, 0, 3 * s, 3 * s, 7 * s, 7 * s},    // collinear
      {s, 2 * s, 5 * s, 3 * s, 1.0, 1.0},    // mixed magnitudes
      {0x1p-1022, 0x1p-1022, 0x1p-1021, 0x1p-1021 + s, 0x1p-1020, 0x1p-1020},
      {0.5, 0.5, 12, 12, 24, 24 + 0x1p-48},  // normal numbers, exact stage
      {0, 0, 1, 0, 0, 1},
  };
  const unsigned kFtz = 0x8000, kDaz = 0x0040;
  for (unsigned bits : {kFtz, kDaz, kFtz | kDaz}) {
    for (const auto& t : cases) {
      const int exact = zulexp_test::ExactOrientation(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2);
      ScopedMxcsrBits mode(bits);
      EXPECT_EQ(ZULExpOrientation(ZULExpPoint2D(t.x0, t.y0), ZULExpPoint2D(t.x1, t.y1), ZULExpPoint2D(t.x2, t.y2)),
                exact)
          << "mxcsr bits " << bits << " at " << t.x1 << " " << t.y2;
      EXPECT_EQ(_mm_getcsr() & 0x8040u, bits) << "the caller's setting is left as it was";
    }
  }
}

}  // namespace
