// The inline floating-point environment sequences against the C library's
// functions: after each, the same flags, the same rounding mode, the same
// MXCSR and x87 control and exception bits, flag by flag, in every rounding
// mode, for flags raised by SSE arithmetic, by x87 arithmetic and by
// feraiseexcept.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "numbers/ZULExpFenvInternal.h"
#include "support/TestInputs.h"

#if ZULEXP_INLINE_FENV
namespace {

// fetestexcept reports the union of the SSE and x87 flags, so flags alone cannot tell which unit
// holds one. The raw registers are compared as well, so that a sequence updating just one unit
// shows up as a difference.
struct FPState {
  int flags, round;
  unsigned mxcsr;
  unsigned short x87_control, x87_exceptions;
  bool operator==(const FPState& o) const {
    return flags == o.flags && round == o.round && mxcsr == o.mxcsr && x87_control == o.x87_control &&
           x87_exceptions == o.x87_exceptions;
  }
};

// Only reads the environment, so it can be called between two steps without disturbing the state
// under test.
FPState Capture() {
  FPState s;
  unsigned short cw, sw;
  asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
  asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
  s.x87_control = cw;
  // Keeps the six exception bits, denormal operand included, and drops the condition codes and
  // stack top, which vary with unrelated x87 code.
  s.x87_exceptions = sw & 0x3f;
  s.mxcsr = _mm_getcsr();
  s.flags = std::fetestexcept(FE_ALL_EXCEPT);
  s.round = std::fegetround();
  return s;
}

std::string Show(const FPState& s) {
  char b[128];
  std::snprintf(b, sizeof b, "flags %#x round %#x mxcsr %#x x87cw %#x x87sw %#x", s.flags, s.round, s.mxcsr,
                s.x87_control, s.x87_exceptions);
  return b;
}

// Volatile operands force each operation to run at run time. A division folded by the compiler
// would raise no flag, and the case would silently test nothing.
volatile double vd_one = 1.0, vd_zero = 0.0, vd_max = DBL_MAX, vd_min = DBL_MIN, vd_sub = 0x1p-1070;
volatile long double vl_one = 1.0L, vl_zero = 0.0L, vl_max = LDBL_MAX, vl_min = LDBL_MIN, vl_three = 3.0L;
volatile double vd_sink;
volatile long double vl_sink;

struct Source {
  const char* name;
  std::function<void()> raise;
};

std::vector<Source> Sources() {
  return {
      {"none", [] {}},
      {"sse inexact", [] { vd_sink = vd_one / 3.0; }},
      {"sse divbyzero", [] { vd_sink = vd_one / vd_zero; }},
      {"sse invalid", [] { vd_sink = vd_zero / vd_zero; }},
      {"sse overflow", [] { vd_sink = vd_max * 2.0; }},
      {"sse underflow", [] { vd_sink = vd_min * vd_min; }},
      {"sse denormal operand", [] { vd_sink = vd_sub * 1.0; }},
      {"x87 inexact", [] { vl_sink = vl_one / vl_three; }},
      {"x87 divbyzero", [] { vl_sink = vl_one / vl_zero; }},
      {"x87 invalid", [] { vl_sink = vl_zero / vl_zero; }},
      {"x87 overflow", [] { vl_sink = vl_max * vl_max; }},
      {"x87 underflow", [] { vl_sink = vl_min * vl_min; }},
      {"raise invalid", [] { std::feraiseexcept(FE_INVALID); }},
      {"raise divbyzero", [] { std::feraiseexcept(FE_DIVBYZERO); }},
      {"raise overflow", [] { std::feraiseexcept(FE_OVERFLOW); }},
      {"raise underflow", [] { std::feraiseexcept(FE_UNDERFLOW); }},
      {"raise inexact", [] { std::feraiseexcept(FE_INEXACT); }},
      {"raise all", [] { std::feraiseexcept(FE_ALL_EXCEPT); }},
      {"sse and x87", [] {
         // Leaves underflow and inexact in MXCSR but divide-by-zero in the x87 status word, so
         // clearing or testing a single unit gives a wrong answer here.
         vd_sink = vd_min * vd_min;
         vl_sink = vl_one / vl_zero;
       }},
  };
}

// Puts the environment in a known state: the mode set, every flag clear
// in both units (fnclex also clears the x87 denormal flag), then the source.
void Prepare(int mode, const Source& src) {
  std::fesetround(mode);
  std::feclearexcept(FE_ALL_EXCEPT);
  // The mask covers all six MXCSR flags, including the denormal bit 0x02, which FE_ALL_EXCEPT need
  // not contain. Left set, it would leak from one source into the next case.
  unsigned csr = _mm_getcsr() & ~0x3fu;
  _mm_setcsr(csr);
  asm volatile("fnclex" : : : "memory");
  // Raised last, under the requested mode, so the flags left behind are the source's own.
  src.raise();
}

TEST(InlineFenv, ClearLeavesTheSameStateAsFeclearexcept) {
  int cases = 0;
  for (int mode : zulexp_test::kRoundingModes) {
    for (const Source& src : Sources()) {
      Prepare(mode, src);
      std::feclearexcept(FE_ALL_EXCEPT);
      const FPState standard = Capture();
      // The first clear destroyed the flags, so the source is raised again to give the inline
      // version the same starting state.
      Prepare(mode, src);
      zulexp_detail::ClearFPFlags();
      const FPState inl = Capture();
      EXPECT_TRUE(standard == inl) << src.name << " in " << zulexp_test::RoundingModeName(mode) << ": standard "
                                   << Show(standard) << ", inline " << Show(inl);
      ++cases;
    }
  }
  // The rounding mode belongs to the thread and would otherwise carry over into later tests.
  std::fesetround(FE_TONEAREST);
  std::printf("clear equivalence cases: %d\n", cases);
}

TEST(InlineFenv, TestAnswersAsFetestexceptForEveryFlagSet) {
  // The combined mask checks that the answer is the subset of raised flags, not just nonzero:
  // after the SSE overflow it must be FE_OVERFLOW alone. For 0x02, the x86 denormal bit, the
  // library's own answer is the reference.
  const int masks[] = {FE_INVALID,  FE_DIVBYZERO, FE_OVERFLOW,  FE_UNDERFLOW, FE_INEXACT,
                       FE_UNDERFLOW | FE_OVERFLOW, FE_ALL_EXCEPT, 0x02, 0};
  for (int mode : zulexp_test::kRoundingModes) {
    for (const Source& src : Sources()) {
      Prepare(mode, src);
      const FPState before = Capture();
      for (int m : masks) {
        EXPECT_EQ(zulexp_detail::TestExcept(m), std::fetestexcept(m)) << src.name << " mask " << m;
      }
      EXPECT_TRUE(Capture() == before) << "testing changes nothing";
    }
  }
  std::fesetround(FE_TONEAREST);
}

TEST(InlineFenv, RoundingReadAndSwitchMatchTheCLibrary) {
  for (int from : zulexp_test::kRoundingModes) {
    for (int to : zulexp_test::kRoundingModes) {
      std::fesetround(from);
      EXPECT_EQ(zulexp_detail::GetRound(), std::fegetround());
      std::fesetround(to);
      const FPState standard = Capture();
      // Back to the starting mode, so the inline switch makes the same transition as fesetround,
      // including from a mode to itself.
      std::fesetround(from);
      zulexp_detail::SetRound(to);
      const FPState inl = Capture();
      EXPECT_TRUE(standard == inl) << "from " << from << " to " << to << ": " << Show(standard) << " vs "
                                   << Show(inl);
      EXPECT_EQ(zulexp_detail::GetRound(), to);
    }
  }
  std::fesetround(FE_TONEAREST);
}

// The directed modes set by the inline switch govern SSE arithmetic.
TEST(InlineFenv, SwitchGovernsSseRounding) {
  zulexp_detail::SetRound(FE_DOWNWARD);
  const double down = vd_one / 3.0;
  zulexp_detail::SetRound(FE_UPWARD);
  // 1/3 lies between the two expected doubles and nearer the lower one, so round to nearest also
  // gives the downward result. The upward quotient is the one that exposes a switch without
  // effect.
  const double up = vd_one / 3.0;
  zulexp_detail::SetRound(FE_TONEAREST);
  EXPECT_EQ(down, 0x1.5555555555555p-2);
  EXPECT_EQ(up, 0x1.5555555555556p-2);
}

// The arithmetic test of round to nearest answers for MXCSR's mode, set
// alone, whatever the x87 field says; in one loop that switches the mode
// between calls, so a sum hoisted or folded by the optimiser shows.
TEST(InlineFenv, NearestTestFollowsTheSseModeAlone) {
  for (int sse : zulexp_test::kRoundingModes) {
    for (int x87 : zulexp_test::kRoundingModes) {
      std::fesetround(x87);
      zulexp_detail::WriteRoundingModes(x87, zulexp_detail::ReadX87Control(), sse, zulexp_detail::ReadMxcsr(),
                                        false);
      const bool nearest = zulexp_detail::SseRoundsToNearest();
      zulexp_detail::SetRound(FE_TONEAREST);
      const bool back = zulexp_detail::SseRoundsToNearest();
      EXPECT_EQ(nearest, sse == FE_TONEAREST) << "MXCSR " << sse << ", x87 " << x87;
      EXPECT_TRUE(back);
    }
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace
#else
TEST(InlineFenv, PortableFallback) { GTEST_SKIP() << "standard <cfenv> calls are used on this target"; }
#endif
