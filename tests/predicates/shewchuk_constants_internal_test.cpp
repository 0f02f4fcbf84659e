// The error-bound constants are fixed doubles: each must be the double its
// formula yields, written out in decimal.
#include <gtest/gtest.h>

#include "predicates/ZULExpShewchukInternal.h"

namespace {

namespace zs = zulexp_shewchuk;

// Checks the constants in two independent ways: a table compares all of them with decimal
// literals, then the splitter, the result bound and the four C bounds are recomputed from powers
// of two. The A and B bounds are covered by the table alone.
TEST(ShewchukConstants, MatchTheirDecimalValues) {
  const struct {
    const char* name;
    double value;
    double decimal;
  } table[] = {
      {"splitter", zs::kSplitter, 134217729.0},
      {"result", zs::kResultErrBound, 3.3306690738754706e-16},
      {"ccw A", zs::kCcwErrBoundA, 3.3306690738754716e-16},
      {"ccw B", zs::kCcwErrBoundB, 2.2204460492503146e-16},
      {"ccw C", zs::kCcwErrBoundC, 1.1093356479670487e-31},
      {"o3d A", zs::kO3dErrBoundA, 7.771561172376103e-16},
      {"o3d B", zs::kO3dErrBoundB, 3.330669073875473e-16},
      {"o3d C", zs::kO3dErrBoundC, 3.2047474274603644e-31},
      {"icc A", zs::kIccErrBoundA, 1.1102230246251577e-15},
      {"icc B", zs::kIccErrBoundB, 4.440892098500632e-16},
      {"icc C", zs::kIccErrBoundC, 5.423418723394464e-31},
      {"isp A", zs::kIspErrBoundA, 1.7763568394002532e-15},
      {"isp B", zs::kIspErrBoundB, 5.551115123125792e-16},
      {"isp C", zs::kIspErrBoundC, 8.751425667295619e-31},
  };
  // Equality is exact, with no tolerance: "result" and "ccw A" lie only 2^-103 apart, two units in
  // the last place.
  for (const auto& row : table) EXPECT_EQ(row.value, row.decimal) << row.name;
  // The formulas evaluated at run time, in double arithmetic, give the same.
  volatile double eps = 0x1p-53;
  // Reading the volatile keeps the compiler from folding the formulas below into constants.
  const double e = eps;
  EXPECT_EQ(zs::kSplitter, 0x1p27 + 1.0);
  // No step rounds: 8e is 2^-50, a multiple of the 2^-51 spacing of doubles near 3, and
  // multiplying by e only shifts the exponent.
  EXPECT_EQ(zs::kResultErrBound, (3.0 + 8.0 * e) * e);
  EXPECT_EQ(zs::kCcwErrBoundC, (9.0 + 64.0 * e) * e * e);
  EXPECT_EQ(zs::kO3dErrBoundC, (26.0 + 288.0 * e) * e * e);
  EXPECT_EQ(zs::kIccErrBoundC, (44.0 + 576.0 * e) * e * e);
  EXPECT_EQ(zs::kIspErrBoundC, (71.0 + 1408.0 * e) * e * e);
}

}  // namespace
