// The two rounding fields of x86-64 set apart: the x87 control word and
// MXCSR (the unit of all the library's double arithmetic) may hold
// different modes when a caller sets one alone (_MM_SET_ROUNDING_MODE, SIMD
// code, _FPU_SETCW).  In all 16 combinations of the four modes the interval
// stage must compute under rounding toward minus infinity in MXCSR, signs
// must be exact, and each field must come back with its own value.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cstdint>
#include <string>
#include <vector>

#include "ZULMathExactPredicates.h"
#include "curves/ZULExpLazyEvaluationInternal.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

#if defined(__x86_64__)
namespace {

unsigned short X87Control() {
  unsigned short cw;
  asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
  return cw;
}
void SetX87Control(unsigned short cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

// Both control registers, the MXCSR exception flags (bits 0-5) left out.
struct Fields {
  unsigned short cw;
  unsigned int csr;
  bool operator==(const Fields&) const = default;
};
Fields Current() { return {X87Control(), _mm_getcsr() & ~0x3fu}; }
std::string Show(const Fields& f) {
  char b[64];
  std::snprintf(b, sizeof b, "x87 cw %#06x, mxcsr %#010x", f.cw, f.csr);
  return b;
}

// Sets the x87 field to x87_mode and MXCSR's to sse_mode (FE_* encodings)
// for the life of the object.
class ScopedSplitModes {
 public:
  ScopedSplitModes(int x87_mode, int sse_mode) : saved_(Current()) {
    SetX87Control(static_cast<unsigned short>((saved_.cw & ~0xc00) | x87_mode));
    _mm_setcsr((_mm_getcsr() & ~0x6000u) | (static_cast<unsigned int>(sse_mode) << 3));
  }
  ~ScopedSplitModes() {
    SetX87Control(saved_.cw);
    _mm_setcsr((_mm_getcsr() & 0x3fu) | saved_.csr);
  }
  ScopedSplitModes(const ScopedSplitModes&) = delete;
  ScopedSplitModes& operator=(const ScopedSplitModes&) = delete;

 private:
  Fields saved_;
};

std::vector<zulexp_test::Triple> Cases() {
  // The near-degenerate grid p = (0.5 + i u, 0.5 + j u), u = 2^-53, against
  // (12, 12) and (24, 24): the interval stage decides many of them, and
  // with round-to-nearest in MXCSR it would decide some wrongly.
  std::vector<zulexp_test::Triple> v;
  for (int i = 0; i < 15; ++i) {
    for (int j = 0; j < 15; ++j) v.push_back({0.5 + i * 0x1p-53, 0.5 + j * 0x1p-53, 12, 12, 24, 24});
  }
  v.push_back({0.5, 0.5 + 0x1p-53, 12, 12, 24, 24});
  v.push_back({0.5, 0.5, 12, 12, 24, 24 + 0x1p-48});
  v.push_back({0, 0, 1, 1, 3, 3});
  v.push_back({0, 0, 1e-200, 1e-200, 1e-200, 2e-200});
  v.push_back({-1e300, -1e300, 1e300, -1e300, 0, 1e300});
  return v;
}

TEST(SplitRoundingFields, OrientationIsExactAndEachFieldComesBack) {
  const std::vector<zulexp_test::Triple> cases = Cases();
  std::vector<int> exact;
  for (const auto& t : cases) exact.push_back(zulexp_test::ExactOrientation(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2));
  ASSERT_EQ(exact[cases.size() - 5], ZULExpPOSITIVE);
  for (int x87 : zulexp_test::kRoundingModes) {
    for (int sse : zulexp_test::kRoundingModes) {
      ScopedSplitModes modes(x87, sse);
      const Fields before = Current();
      const std::string what = std::string("x87 ") + zulexp_test::RoundingModeName(x87) + ", MXCSR " +
                               zulexp_test::RoundingModeName(sse);
      long wrong = 0, controlled_wrong = 0;
      ZULExpLazinessControl control;
      for (size_t k = 0; k < cases.size(); ++k) {
        const auto& t = cases[k];
        const ZULExpPoint2D p0(t.x0, t.y0), p1(t.x1, t.y1), p2(t.x2, t.y2);
        wrong += ZULExpOrientation(p0, p1, p2) != exact[k];
        ASSERT_TRUE(Current() == before) << what << ": " << Show(Current()) << ", was " << Show(before);
        ZULExpOrientationComputation c(p0, p1, p2);
        zulexp_detail::LazyPlainStep<ZULExpOrientationComputation> step(c);
        controlled_wrong += ZULExpControlledLazyEvaluation(step, control, control.comparisons) != exact[k];
        ASSERT_TRUE(Current() == before) << what << " (controlled form)";
      }
      EXPECT_EQ(wrong, 0) << what;
      EXPECT_EQ(controlled_wrong, 0) << what;
      EXPECT_GT(control.comparisons[1], 0u) << what << ": the interval stage decided some";
    }
  }
}

// The orientation's interval stage alone inside the public guard: exact or
// undecided, never a wrong sign, and the guard gives each field back.
TEST(SplitRoundingFields, IntervalStageUnderTheGuard) {
  const std::vector<zulexp_test::Triple> cases = Cases();
  for (int x87 : zulexp_test::kRoundingModes) {
    for (int sse : zulexp_test::kRoundingModes) {
      ScopedSplitModes modes(x87, sse);
      const Fields before = Current();
      for (const auto& t : cases) {
        const int exact = zulexp_test::ExactOrientation(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2);
        const ZULExpPoint2D p0(t.x0, t.y0), p1(t.x1, t.y1), p2(t.x2, t.y2);
        const ZULExpOrientationComputation c(p0, p1, p2);
        std::feclearexcept(FE_ALL_EXCEPT);
        ZULExpSign_t r;
        bool raised;
        {
          ZULExpRounding guard;
          r = c.operator()<ZULExpInterval>();
          raised = std::fetestexcept(FE_UNDERFLOW | FE_OVERFLOW) != 0;
        }
        if (!raised && r != ZULExpSIGNUNKNOWN) {
          EXPECT_EQ(r, exact) << "x87 " << x87 << ", MXCSR " << sse << ": " << t.x0 << " " << t.y0;
        }
        ASSERT_TRUE(Current() == before) << "x87 " << x87 << ", MXCSR " << sse << ": " << Show(Current());
      }
    }
  }
}

// The public interval operators round in MXCSR's downward mode whatever the
// x87 field says, and the guard restores both fields, also after a setter.
TEST(SplitRoundingFields, PublicIntervalAndGuard) {
  volatile double one = 1.0, three = 3.0;
  for (int x87 : zulexp_test::kRoundingModes) {
    for (int sse : zulexp_test::kRoundingModes) {
      ScopedSplitModes modes(x87, sse);
      const Fields before = Current();
      {
        ZULExpRounding guard;
        ZULExpInterval x(one);
        x /= ZULExpInterval(three);
        EXPECT_EQ(x.LowerBound(), 0x1.5555555555555p-2) << x87 << " " << sse;
        EXPECT_EQ(x.UpperBound(), 0x1.5555555555556p-2) << x87 << " " << sse;
        ZULExpInterval y(one);
        y -= ZULExpInterval(0x1p-60);
        EXPECT_EQ(y.LowerBound(), 0x1.fffffffffffffp-1) << x87 << " " << sse;
        EXPECT_EQ(y.UpperBound(), 1.0) << x87 << " " << sse;
      }
      EXPECT_TRUE(Current() == before) << x87 << " " << sse << ": " << Show(Current()) << ", was " << Show(before);
      {
        ZULExpRounding guard;
        ZULExpRounding::SetPlusInfinityMode();
        ZULExpRounding::SetTowardZeroMode();
      }
      EXPECT_TRUE(Current() == before) << x87 << " " << sse << " after setters: " << Show(Current());
      {
        ZULExpRounding outer;
        ZULExpRounding::SetMinusInfinityMode();
        {
          ZULExpRounding inner;
          ZULExpRounding::SetNearestMode();
        }
        EXPECT_EQ(static_cast<int>((_mm_getcsr() >> 3) & 0xc00), FE_DOWNWARD) << "inner guard restores";
        ZULExpRounding copy(outer);
        copy.ResetOriginalMode();
        EXPECT_TRUE(Current() == before) << x87 << " " << sse << " copy restores: " << Show(Current());
      }
      EXPECT_TRUE(Current() == before) << x87 << " " << sse << " nested: " << Show(Current());
    }
  }
}

}  // namespace
#else
TEST(SplitRoundingFields, NotX86) { GTEST_SKIP() << "one rounding field on this target"; }
#endif
