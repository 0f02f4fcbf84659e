// The cascade protocol, driven by a scripted computation object: which
// stages run, in which rounding mode, and what an underflow or overflow
// raised by a stage does.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "curves/ZULExpLazyEvaluationInternal.h"
#include "support/ExactOracle.h"

namespace {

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
  mutable int mode_in_filter = -1, mode_in_interval = -1, mode_in_exact = -1;
  bool overunderflow_ = false;
};

template <>
ZULExpSign_t ScriptedComputation::operator()<ZULExpDynamic>() const {
  trace += "D";
  mode_in_filter = std::fegetround();
  if (s_.raise_in_filter) std::feraiseexcept(s_.raise_in_filter);
  return s_.filter;
}
template <>
ZULExpSign_t ScriptedComputation::operator()<ZULExpInterval>() const {
  trace += "I";
  ZULExpInterval x(1.0);
  x *= ZULExpInterval(3.0);  // an interval operation sets FE_DOWNWARD
  mode_in_interval = std::fegetround();
  if (s_.raise_in_interval) std::feraiseexcept(s_.raise_in_interval);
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
      EXPECT_EQ(ZULExpLazyEvaluation(c), row.result) << row.trace;
      EXPECT_EQ(c.trace, row.trace);
      EXPECT_EQ(c.Overunderflow(), row.overunderflow) << row.trace;
      EXPECT_EQ(std::fegetround(), mode) << "caller's mode restored";
      if (c.mode_in_filter != -1) {
        EXPECT_EQ(c.mode_in_filter, mode) << "filter runs in the caller's mode";
      }
      if (c.mode_in_interval != -1) {
        EXPECT_EQ(c.mode_in_interval, FE_DOWNWARD);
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
