// The cascade protocol, driven by a scripted computation object: which
// stages run, in which rounding mode, and what an underflow or overflow
// raised by a stage does.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <xmmintrin.h>
#include <string>

#include "curves/ZULExpLazyEvaluationInternal.h"
#include "numbers/ZULExpSwitchesInternal.h"
#include "support/TestInputs.h"

namespace {

// Raises `flags` the way a stage does: by SSE arithmetic on doubles (the
// library has no x87 arithmetic, and the cascade reads the SSE flags).
volatile double vd_max = DBL_MAX, vd_min = DBL_MIN, vd_zero = 0.0, vd_three = 3.0, vd_sink;
void RaiseBySse(int flags) {
  if (flags & FE_OVERFLOW) vd_sink = vd_max * vd_max;
  if (flags & FE_UNDERFLOW) vd_sink = vd_min * vd_min;
  if (flags & FE_INVALID) vd_sink = vd_zero / vd_zero;
  if (flags & FE_DIVBYZERO) vd_sink = vd_three / vd_zero;
  if (flags & FE_INEXACT) vd_sink = 1.0 / vd_three;
}

// The rounding mode of the SSE unit (MXCSR bits 13-14), in the FE_* encoding.
int SseRound() { return static_cast<int>((_mm_getcsr() >> 3) & 0xc00); }

struct Script {
  ZULExpSign_t filter = ZULExpSIGNUNKNOWN, interval = ZULExpSIGNUNKNOWN, exact = ZULExpZERO;
  int raise_in_filter = 0, raise_in_interval = 0;  // flags the stage raises
};

class ScriptedComputation {
 public:
  explicit ScriptedComputation(const Script& s) : s_(s) {}

  template <class T>
  ZULExpSign_t operator()() const;

  bool Overunderflow() const { return overunderflow_; }
  bool& overunderflow_status() { return overunderflow_; }

  const Script& s_;
  mutable std::string trace;
  mutable int mode_in_filter = -1, mode_in_interval = -1, mode_in_exact = -1, sse_mode_in_interval = -1;
  bool overunderflow_ = false;
};

template <>
ZULExpSign_t ScriptedComputation::operator()<ZULExpDynamic>() const {
  trace += "D";
  mode_in_filter = std::fegetround();
  RaiseBySse(s_.raise_in_filter);
  return s_.filter;
}
template <>
ZULExpSign_t ScriptedComputation::operator()<ZULExpInterval>() const {
  trace += "I";
  ZULExpInterval x(1.0);
  x *= ZULExpInterval(3.0);  // an interval operation sets FE_DOWNWARD
  mode_in_interval = std::fegetround();
  sse_mode_in_interval = SseRound();
  RaiseBySse(s_.raise_in_interval);
  return s_.interval;
}
template <>
ZULExpSign_t ScriptedComputation::operator()<ZULExpFloatRingExtensionTS>() const {
  trace += "E";
  mode_in_exact = std::fegetround();
  return s_.exact;
}

TEST(LazyEvaluation, StagesRunInOrderAndOnlyAsFarAsNeeded) {
  struct Row {
    Script script;
    const char* trace;
    ZULExpSign_t result;
    bool overunderflow;
  };
  const Row rows[] = {
      {{ZULExpPOSITIVE, ZULExpSIGNUNKNOWN, ZULExpZERO, 0, 0}, "D", ZULExpPOSITIVE, false},
      {{ZULExpZERO, ZULExpSIGNUNKNOWN, ZULExpPOSITIVE, 0, 0}, "D", ZULExpZERO, false},
      {{ZULExpSIGNUNKNOWN, ZULExpNEGATIVE, ZULExpZERO, 0, 0}, "DI", ZULExpNEGATIVE, false},
      {{ZULExpSIGNUNKNOWN, ZULExpSIGNUNKNOWN, ZULExpPOSITIVE, 0, 0}, "DIE", ZULExpPOSITIVE, false},
      // A decided filter answer is discarded when the stage underflowed or
      // overflowed, and the interval stage is skipped.
      {{ZULExpPOSITIVE, ZULExpPOSITIVE, ZULExpNEGATIVE, FE_UNDERFLOW, 0}, "DE", ZULExpNEGATIVE, true},
      {{ZULExpZERO, ZULExpPOSITIVE, ZULExpNEGATIVE, FE_OVERFLOW, 0}, "DE", ZULExpNEGATIVE, true},
      {{ZULExpSIGNUNKNOWN, ZULExpPOSITIVE, ZULExpNEGATIVE, 0, FE_UNDERFLOW | FE_INEXACT}, "DIE", ZULExpNEGATIVE, true},
      // Flags that are never tested do not discard anything.
      {{ZULExpPOSITIVE, ZULExpSIGNUNKNOWN, ZULExpNEGATIVE, FE_INEXACT | FE_INVALID | FE_DIVBYZERO, 0}, "D",
       ZULExpPOSITIVE, false},
  };
  for (const Row& row : rows) {
    for (int mode : zulexp_test::kRoundingModes) {
      zulexp_test::ScopedRoundingMode rm(mode);
      std::feraiseexcept(FE_UNDERFLOW | FE_OVERFLOW);  // stale caller flags must not count
      ScriptedComputation c(row.script);
      const unsigned long switches = zulexp_detail::RoundingModeSwitches();
      EXPECT_EQ(ZULExpLazyEvaluation(c), row.result) << row.trace;
      const bool interval_ran = c.mode_in_interval != -1;
      EXPECT_EQ(zulexp_detail::RoundingModeSwitches() - switches, interval_ran && mode != FE_DOWNWARD ? 2u : 0u)
          << "one switch into the interval stage and one back, only when needed";
      EXPECT_EQ(c.trace, row.trace);
      EXPECT_EQ(c.Overunderflow(), row.overunderflow) << row.trace;
      EXPECT_EQ(std::fegetround(), mode) << "caller's mode restored";
      EXPECT_EQ(SseRound(), mode) << "in both units";
      const int raised = row.script.raise_in_filter | (interval_ran ? row.script.raise_in_interval : 0);
      EXPECT_EQ(std::fetestexcept(raised), raised) << "the stages' flags are left set";
      if (c.mode_in_filter != -1) {
        EXPECT_EQ(c.mode_in_filter, mode) << "filter runs in the caller's mode";
      }
      if (c.mode_in_interval != -1) {
        EXPECT_EQ(c.mode_in_interval, FE_DOWNWARD);
        EXPECT_EQ(c.sse_mode_in_interval, FE_DOWNWARD);
      }
      if (c.mode_in_exact != -1) {
        EXPECT_EQ(c.mode_in_exact, mode) << "exact stage runs in the caller's mode";
      }
    }
  }
}

TEST(LazyEvaluation, OverunderflowAlreadySetRunsOnlyTheExactStage) {
  const Script s{ZULExpPOSITIVE, ZULExpPOSITIVE, ZULExpNEGATIVE, 0, 0};
  ScriptedComputation c(s);
  c.overunderflow_status() = true;
  EXPECT_EQ(ZULExpLazyEvaluation(c), ZULExpNEGATIVE);
  EXPECT_EQ(c.trace, "E");
  EXPECT_TRUE(c.Overunderflow());
}

}  // namespace
