// The cascade protocol, driven by a scripted computation object: which
// stages run, in which rounding mode, and what an underflow or overflow
// raised by a stage does.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <xmmintrin.h>

#include "curves/ZULExpLazyEvaluationInternal.h"
#include "numbers/ZULExpSwitchesInternal.h"
#include "support/TestInputs.h"

namespace {

// Raises `flags` the way a stage does: by SSE arithmetic on doubles (the
// library has no x87 arithmetic, and the cascade reads the SSE flags).
volatile double vd_max = DBL_MAX, vd_min = DBL_MIN, vd_zero = 0.0, vd_three = 3.0, vd_sink;
// The operands are volatile so that the arithmetic happens at run time and really sets the flags.
// DBL_MIN squared lies far below the smallest subnormal, hence the underflow. Overflow and
// underflow also raise FE_INEXACT, so callers may test that the requested flags are set, but not
// that others are clear.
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
  // By default both filtered stages are undecided, so a script that sets nothing runs through to
  // the exact stage, which answers zero.
  ZULExpSign_t filter = ZULExpSIGNUNKNOWN, interval = ZULExpSIGNUNKNOWN, exact = ZULExpZERO;
  int raise_in_filter = 0, raise_in_interval = 0;  // flags the stage raises
};

// Stands in for a real computation: the cascade calls operator() with one number type per stage
// and keeps the underflow or overflow state through overunderflow_status(). Each call appends its
// letter to the trace, so "DE" means that the filter ran, the interval stage was skipped and the
// exact stage ran.
class ScriptedComputation {
 public:
  explicit ScriptedComputation(const Script& s) : s_(s) {}

  template <class T>
  ZULExpSign_t operator()() const;

  bool Overunderflow() const { return overunderflow_; }
  bool& overunderflow_status() { return overunderflow_; }

  // Held by reference, so the script must outlive the computation.
  const Script& s_;
  mutable std::string trace;
  // A value of -1 means that the stage did not run, as no rounding mode has that value. The
  // records are mutable because the stages are const calls.
  mutable int mode_in_filter = -1, mode_in_interval = -1, mode_in_exact = -1, sse_mode_in_interval = -1;
  bool overunderflow_ = false;
};

// The general template has no body, so a cascade that used a number type other than the three
// specialized here would fail to link.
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
  // fegetround() reports the x87 field here, so the mode that governs the interval arithmetic has
  // to be read separately from MXCSR. Both are read after an interval operation, so a change made
  // by that operation would show.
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
  // The scripted answers are chosen so that a wrong stage would show. With an underflow in the
  // filter, both filtered stages say POSITIVE and the exact one NEGATIVE, so NEGATIVE can come
  // from the exact stage alone.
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
      // Rows with trace "D" or "DE" must cost no switch at all, and neither must a caller who
      // already rounds downward. A "DIE" row called in FE_UPWARD costs two.
      EXPECT_EQ(zulexp_detail::RoundingModeSwitches() - switches, interval_ran && mode != FE_DOWNWARD ? 2u : 0u)
          << "one switch into the interval stage and one back, only when needed";
      EXPECT_EQ(c.trace, row.trace);
      EXPECT_EQ(c.Overunderflow(), row.overunderflow) << row.trace;
      EXPECT_EQ(std::fegetround(), mode) << "caller's mode restored";
      EXPECT_EQ(SseRound(), mode) << "in both units";
      // The filter runs in every row, but the interval stage's flags count only where it ran. The
      // test asks that these flags are set and ignores extra ones, since raising an overflow sets
      // FE_INEXACT too.
      const int raised = row.script.raise_in_filter | (interval_ran ? row.script.raise_in_interval : 0);
      EXPECT_EQ(std::fetestexcept(raised), raised) << "the stages' flags are left set";
      if (c.mode_in_filter != -1) {
        EXPECT_EQ(c.mode_in_filter, mode) << "filter runs in the caller's mode";
      }
      if (c.mode_in_interval != -1) {
        // The stage's arithmetic (SSE) rounds downward; the x87 field, which
        // no library code uses, keeps the caller's mode throughout.
        EXPECT_EQ(c.sse_mode_in_interval, FE_DOWNWARD);
        EXPECT_EQ(c.mode_in_interval, mode) << "x87 field untouched";
      }
      if (c.mode_in_exact != -1) {
        EXPECT_EQ(c.mode_in_exact, mode) << "exact stage runs in the caller's mode";
      }
    }
  }
}

// Both filtered stages are scripted POSITIVE, so the NEGATIVE result shows that neither was
// consulted. The status set beforehand must also survive the cascade.
TEST(LazyEvaluation, OverunderflowAlreadySetRunsOnlyTheExactStage) {
  const Script s{ZULExpPOSITIVE, ZULExpPOSITIVE, ZULExpNEGATIVE, 0, 0};
  ScriptedComputation c(s);
  c.overunderflow_status() = true;
  EXPECT_EQ(ZULExpLazyEvaluation(c), ZULExpNEGATIVE);
  EXPECT_EQ(c.trace, "E");
  EXPECT_TRUE(c.Overunderflow());
}

// The controlled form, driven by a scripted step object: the stage switches,
// the counter row, the preparation hooks and their codes, the rollback and
// the blocking flag it sets.  Index 0, 1, 2: dynamic, interval, exact.
struct StepScript {
  // Zero and 1 let the stage run, ZULExpSIGNUNKNOWN skips it as undecided, and any other negative
  // value ends the cascade and becomes its result.
  int prepare[3] = {0, 0, 0};  // what Prepare<T>() answers
  int sign[3] = {ZULExpSIGNUNKNOWN, ZULExpSIGNUNKNOWN, ZULExpZERO};
  int raise[2] = {0, 0};  // flags the two filtered stages raise
  bool blocked = false;   // FilteredBlocked() before the cascade
  bool throw_in_interval = false;
};

// Turns the library's stage level into an array index: level 1 becomes 0, level 2 becomes 1, and
// anything else counts as the exact stage, 2.
template <class T>
constexpr int LevelIndex() {
  return zulexp_detail::kLazyLevel<T> == 1 ? 0 : zulexp_detail::kLazyLevel<T> == 2 ? 1 : 2;
}

// Records the order of calls as text: " p" and a letter for Prepare, a bare letter for a run, " x"
// and a letter for Rollback. The trace " pD D xD pE E" thus reads: the filter was prepared, run
// and rolled back, then the exact stage was prepared and run, with the interval stage not even
// prepared.
class ScriptedStep {
 public:
  explicit ScriptedStep(const StepScript& s) : s_(s), blocked_(s.blocked) {}

  template <class T>
  int Prepare() {
    constexpr int i = LevelIndex<T>();
    // The std::string is needed: adding a char to a plain literal would move the pointer instead
    // of appending the letter.
    trace += std::string(" p") + "DIE"[i];
    prepare_mode[i] = std::fegetround();
    prepare_sse_mode[i] = SseRound();
    return s_.prepare[i];
  }
  bool FilteredBlocked() const { return blocked_; }
  template <class T>
  void Rollback() {
    trace += std::string(" x") + "DIE"[LevelIndex<T>()];
    // FilteredBlocked() reports this flag, which is how the cascade learns after a rollback that
    // the interval stage is barred.
    blocked_ = true;
  }
  template <class T>
  int operator()() {
    constexpr int i = LevelIndex<T>();
    trace += std::string(" ") + "DIE"[i];
    run_mode[i] = std::fegetround();
    run_sse_mode[i] = SseRound();
    // The raise array has entries for the two filtered stages only, so the guard keeps the exact
    // stage, index 2, from reading past its end.
    if (i < 2) RaiseBySse(s_.raise[i]);
    // Thrown after the modes are recorded, so a test can still check which rounding was in force
    // at that moment.
    if (i == 1 && s_.throw_in_interval) throw std::runtime_error("inside the interval stage");
    return s_.sign[i];
  }

  const StepScript& s_;
  bool blocked_;
  std::string trace;
  int prepare_mode[3] = {-1, -1, -1}, prepare_sse_mode[3] = {-1, -1, -1};
  int run_mode[3] = {-1, -1, -1}, run_sse_mode[3] = {-1, -1, -1};
};

struct Switches {
  bool dynamic, interval, exact;
};
constexpr Switches kAll{true, true, true};

TEST(ControlledLazyEvaluation, SwitchesCountersHooksAndRollback) {
  struct Row {
    const char* name;
    Switches on;
    StepScript script;
    const char* trace;
    int result;
    // At most one entry is 1, that of the deciding stage. All are 0 when the result stays unknown
    // or a preparation code ends the cascade.
    std::uint32_t counted[3];  // expected increments of the given row
    bool blocked_after;
  };
  constexpr int U = ZULExpSIGNUNKNOWN;
  // The inner braces give the preparation codes, the signs, then optionally the raised flags and
  // the blocked state; what is left out keeps its default. In "interval cannot prepare" the
  // interval sign is 1 and the exact one -1, so the result -1 proves that the scripted interval
  // answer was not used.
  const Row rows[] = {
      {"filter decides", kAll, {{0, 0, 0}, {1, U, -1}}, " pD D", 1, {1, 0, 0}, false},
      {"filter decides zero", kAll, {{0, 0, 0}, {0, U, -1}}, " pD D", 0, {1, 0, 0}, false},
      {"interval decides", kAll, {{0, 0, 0}, {U, -1, 1}}, " pD D pI I", -1, {0, 1, 0}, false},
      {"exact decides", kAll, {{0, 0, 0}, {U, U, 1}}, " pD D pI I pE E", 1, {0, 0, 1}, false},
      {"a filled cache changes nothing", kAll, {{1, 1, 1}, {U, U, 0}}, " pD D pI I pE E", 0, {0, 0, 1}, false},
      // Underflow or overflow in a filtered stage: its answer is discarded,
      // the rollback blocks the interval stage, the exact stage decides.
      {"filter underflows", kAll, {{0, 0, 0}, {1, 1, -1}, {FE_UNDERFLOW, 0}}, " pD D xD pE E", -1, {0, 0, 1}, true},
      {"filter overflows", kAll, {{0, 0, 0}, {0, 1, -1}, {FE_OVERFLOW, 0}}, " pD D xD pE E", -1, {0, 0, 1}, true},
      {"interval overflows", kAll, {{0, 0, 0}, {U, 1, -1}, {0, FE_OVERFLOW}}, " pD D pI I xI pE E", -1, {0, 0, 1}, true},
      {"untested flags discard nothing", kAll, {{0, 0, 0}, {1, U, -1}, {FE_INEXACT | FE_INVALID | FE_DIVBYZERO, 0}},
       " pD D", 1, {1, 0, 0}, false},
      {"blocked before: exact only", kAll, {{0, 0, 0}, {1, 1, -1}, {0, 0}, true}, " pE E", -1, {0, 0, 1}, true},
      // Undecided preparation: the stage is skipped as undecided.
      {"filter cannot prepare", kAll, {{U, 0, 0}, {1, -1, 0}}, " pD pI I", -1, {0, 1, 0}, false},
      {"interval cannot prepare", kAll, {{0, U, 0}, {U, 1, -1}}, " pD D pI pE E", -1, {0, 0, 1}, false},
      {"nothing prepares, exact off", {true, true, false}, {{U, U, 0}, {1, 1, 1}}, " pD pI", U, {0, 0, 0}, false},
      // Any other negative preparation code ends the cascade with it.
      {"filter preparation fails", kAll, {{-5, 0, 0}, {1, 1, 1}}, " pD", -5, {0, 0, 0}, false},
      {"interval preparation fails", kAll, {{0, -3, 0}, {U, 1, 1}}, " pD D pI", -3, {0, 0, 0}, false},
      {"exact preparation fails", kAll, {{0, 0, -4}, {U, U, 1}}, " pD D pI I pE", -4, {0, 0, 0}, false},
      {"exact cannot prepare", kAll, {{0, 0, U}, {U, U, 1}}, " pD D pI I pE", U, {0, 0, 0}, false},
      // Switches.
      {"dynamic off", {false, true, true}, {{0, 0, 0}, {1, 1, -1}}, " pI I", 1, {0, 1, 0}, false},
      {"interval off", {true, false, true}, {{0, 0, 0}, {U, 1, -1}}, " pD D pE E", -1, {0, 0, 1}, false},
      {"exact off, filters undecided", {true, true, false}, {{0, 0, 0}, {U, U, 1}}, " pD D pI I", U, {0, 0, 0}, false},
      {"exact off, filter overflows", {true, true, false}, {{0, 0, 0}, {1, 1, 1}, {FE_OVERFLOW, 0}}, " pD D xD", U,
       {0, 0, 0}, true},
      {"exact only", {false, false, true}, {{0, 0, 0}, {1, 1, -1}}, " pE E", -1, {0, 0, 1}, false},
      {"all off", {false, false, false}, {{0, 0, 0}, {1, 1, 1}}, "", U, {0, 0, 0}, false},
  };
  for (const Row& row : rows) {
    for (int mode : zulexp_test::kRoundingModes) {
      // Without a counter row the cascade gets a null pointer. Result, trace and modes must be the
      // same, and all counters must stay at zero.
      for (bool with_row : {true, false}) {
        zulexp_test::ScopedRoundingMode rm(mode);
        std::feraiseexcept(FE_UNDERFLOW | FE_OVERFLOW);  // stale caller flags
        ZULExpLazinessControl control;
        control.use_dynamic = row.on.dynamic;
        control.use_interval = row.on.interval;
        control.use_exact = row.on.exact;
        ScriptedStep step(row.script);
        const unsigned long switches = zulexp_detail::RoundingModeSwitches();
        const int r = ZULExpControlledLazyEvaluation(step, control, with_row ? control.crossings : nullptr);
        const std::string what = std::string(row.name) + " in " + zulexp_test::RoundingModeName(mode);
        EXPECT_EQ(r, row.result) << what;
        EXPECT_EQ(step.trace, row.trace) << what;
        EXPECT_EQ(step.blocked_, row.blocked_after) << what;
        for (int k = 0; k < 3; ++k) {
          EXPECT_EQ(control.crossings[k], with_row ? row.counted[k] : 0u) << what << " stage " << k;
          EXPECT_EQ(control.intersections[k], 0u) << what << " only the given row moves";
          EXPECT_EQ(control.comparisons[k], 0u) << what << " only the given row moves";
        }
        EXPECT_TRUE(control.use_dynamic == row.on.dynamic && control.use_interval == row.on.interval &&
                    control.use_exact == row.on.exact)
            << what << " switches are only read";
        EXPECT_EQ(std::fegetround(), mode) << what << " caller's mode restored";
        EXPECT_EQ(SseRound(), mode) << what << " in both units";
        // Judged by Prepare rather than by the run, because preparation already happens under the
        // interval stage's rounding. The row "interval cannot prepare" therefore expects the two
        // switches although the stage itself does not run.
        const bool interval_entered = step.prepare_mode[1] != -1;
        EXPECT_EQ(zulexp_detail::RoundingModeSwitches() - switches,
                  interval_entered && mode != FE_DOWNWARD ? 2u : 0u)
            << what << " one switch into the interval stage and one back, only when needed";
        // Both flags are raised before the call and no script raises both, so finding both set
        // afterwards means that nothing cleared them. The row "blocked before: exact only" still
        // expects clearing: the switches decide this, not whether a filtered stage ran.
        const bool filtered_on = row.on.dynamic || row.on.interval;
        EXPECT_EQ(std::fetestexcept(FE_UNDERFLOW | FE_OVERFLOW) == (FE_UNDERFLOW | FE_OVERFLOW),
                  !filtered_on || ((row.script.raise[0] | row.script.raise[1]) == (FE_UNDERFLOW | FE_OVERFLOW)))
            << what << " flags cleared exactly when a filtered stage is switched on";
        for (int i : {0, 2}) {
          if (step.prepare_mode[i] != -1) {
            EXPECT_EQ(step.prepare_mode[i], mode) << what;
          }
          if (step.run_mode[i] != -1) {
            EXPECT_EQ(step.run_mode[i], mode) << what << " caller's mode";
          }
        }
        // Inside the interval stage the arithmetic (SSE) rounds downward;
        // the x87 field, which no library code uses, keeps the caller's mode.
        if (interval_entered) {
          EXPECT_EQ(step.prepare_sse_mode[1], FE_DOWNWARD) << what << " preparation inside the stage's rounding";
          EXPECT_EQ(step.prepare_mode[1], mode) << what << " x87 field untouched";
        }
        // This needs its own test, as the interval stage can be entered and prepared without
        // running, for example when Prepare answers -3.
        if (step.run_mode[1] != -1) {
          EXPECT_EQ(step.run_sse_mode[1], FE_DOWNWARD) << what;
          EXPECT_EQ(step.run_mode[1], mode) << what << " x87 field untouched";
        }
      }
    }
  }
}

TEST(ControlledLazyEvaluation, CountersAccumulateOverCalls) {
  ZULExpLazinessControl control;
  constexpr int U = ZULExpSIGNUNKNOWN;
  // The second script's exact answer is zero, which counts as a decision like any other sign.
  // Three rounds of both scripts therefore give 3, 0, 3.
  const StepScript by_filter{{0, 0, 0}, {1, U, 0}}, by_exact{{0, 0, 0}, {U, U, 0}};
  for (int k = 0; k < 3; ++k) {
    // The step objects are made afresh in each round because their trace and blocked state
    // persist, while the control is shared so that its counters add up.
    ScriptedStep a(by_filter), b(by_exact);
    ZULExpControlledLazyEvaluation(a, control, control.intersections);
    ZULExpControlledLazyEvaluation(b, control, control.intersections);
  }
  EXPECT_EQ(control.intersections[0], 3u);
  EXPECT_EQ(control.intersections[1], 0u);
  EXPECT_EQ(control.intersections[2], 3u);
}

TEST(ControlledLazyEvaluation, ExceptionInsideTheIntervalStageRestoresTheMode) {
  for (int mode : zulexp_test::kRoundingModes) {
    zulexp_test::ScopedRoundingMode rm(mode);
    // The default script leaves the filter undecided, so the cascade reaches the interval stage,
    // where the exception is thrown.
    StepScript s;
    s.throw_in_interval = true;
    ScriptedStep step(s);
    ZULExpLazinessControl control;
    EXPECT_THROW(ZULExpControlledLazyEvaluation(step, control, control.comparisons), std::runtime_error);
    // Shows that the exception left from inside downward rounding, so the checks below test a real
    // restoration whenever the caller's mode is another one.
    EXPECT_EQ(step.run_sse_mode[1], FE_DOWNWARD);
    EXPECT_EQ(std::fegetround(), mode) << zulexp_test::RoundingModeName(mode);
    EXPECT_EQ(SseRound(), mode) << zulexp_test::RoundingModeName(mode);
    // The exception came before any stage had decided, so no counter may have moved.
    for (std::uint32_t c : control.comparisons) EXPECT_EQ(c, 0u);
  }
}

}  // namespace
