// Built with -mfma and the library's floating-point options: a product
// followed by a sum must stay two roundings (the error-free transformations
// and the filters' bounds rely on it), while an explicit std::fma is fused.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "numbers/ZULExpDynamic.h"

namespace {

TEST(Contraction, ProductThenSumIsNotFused) {
  if (!__builtin_cpu_supports("fma")) GTEST_SKIP() << "no hardware FMA";
  static_assert(FLT_EVAL_METHOD == 0);
  volatile double va = 1.0 + 0x1p-30, vb = 1.0 - 0x1p-29;
  const double a = va, b = vb;
  const double p = a * b;
  // Contracted, a * b - p would be fma(a, b, -p): the rounding error of p,
  // here -2^-59.  Two roundings give exactly zero.
  const double e = a * b - p;
  EXPECT_EQ(e, 0.0);
  EXPECT_EQ(std::fma(a, b, -p), -0x1p-59);
  // The inline filter arithmetic in a caller's translation unit keeps the
  // two roundings as well.
  const ZULExpDynamic d = ZULExpDynamic(a) * ZULExpDynamic(b) - ZULExpDynamic(p);
  EXPECT_EQ(d.Value(), 0.0);
}

}  // namespace
