// The rounding guard, the mode setters and the two conversion switches.
// Mode switches are counted by the library's per-thread counter.
#include <gtest/gtest.h>

#include <cfenv>
#include <stdexcept>
#include <thread>

#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpRounding.h"
#include "numbers/ZULExpSwitchesInternal.h"
#include "support/TestInputs.h"

namespace {

using zulexp_detail::RoundingModeSwitches;

// Checks that a rounding guard puts back the floating-point mode it found and that guard and
// setters avoid redundant fesetround calls, then covers the switches. Each rounding test pins a
// known starting mode, then compares std::fegetround() and the RoundingModeSwitches() count around
// a step. Steps often start from the mode the previous one left, so their order matters.
long CallsDuring(void (*f)()) {
  const unsigned long before = RoundingModeSwitches();
  f();
  return static_cast<long>(RoundingModeSwitches() - before);
}

TEST(Rounding, GuardRestoresEveryModeAndSkipsNeedlessCalls) {
  for (int mode : zulexp_test::kRoundingModes) {
    zulexp_test::ScopedRoundingMode rm(mode);
    const unsigned long before = RoundingModeSwitches();
    {
      ZULExpRounding guard;
      EXPECT_EQ(std::fegetround(), mode) << "making a guard changes nothing";
    }
    EXPECT_EQ(RoundingModeSwitches(), before) << "unchanged mode: no fesetround on destruction";
    {
      ZULExpRounding guard;
      ZULExpInterval x(1.0);
      x *= ZULExpInterval(3.0);
      x += ZULExpInterval(1.0);
      EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    }
    EXPECT_EQ(std::fegetround(), mode);
    // A bound rather than an exact count, since entering with FE_DOWNWARD already set needs no
    // switch at all.
    EXPECT_LE(RoundingModeSwitches() - before, 2u) << "one switch on entry, one on exit";
  }
}

TEST(Rounding, GuardsNestAndCopiesRestoreTheSameMode) {
  zulexp_test::ScopedRoundingMode rm(FE_TONEAREST);
  {
    ZULExpRounding outer;
    ZULExpRounding::SetPlusInfinityMode();
    {
      ZULExpRounding inner;
      ZULExpRounding::SetTowardZeroMode();
    }
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // The copy is made while the mode is FE_UPWARD, yet must carry the FE_TONEAREST that outer
    // saved, not the mode current at copying.
    ZULExpRounding copy(outer);
    ZULExpRounding::SetMinusInfinityMode();
    copy.ResetOriginalMode();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    // Moves away from FE_TONEAREST again; otherwise the check after the block would pass even if
    // the destructors restored nothing.
    ZULExpRounding::SetMinusInfinityMode();
  }
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(Rounding, GuardRestoresWhenAComputationThrows) {
  zulexp_test::ScopedRoundingMode rm(FE_UPWARD);
  // Unwinding destroys guard before EXPECT_THROW catches the exception, so the mode can be checked
  // right after.
  EXPECT_THROW(
      {
        ZULExpRounding guard;
        ZULExpInterval x(1.0);
        x /= ZULExpInterval(3.0);
        throw std::runtime_error("inside the interval stage");
      },
      std::runtime_error);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
}

TEST(Rounding, SettersCallFesetroundOnlyWhenTheModeDiffers) {
  zulexp_test::ScopedRoundingMode rm(FE_TONEAREST);
  EXPECT_EQ(CallsDuring([] { ZULExpRounding::SetNearestMode(); }), 0);
  EXPECT_EQ(CallsDuring([] { ZULExpRounding::SetPlusInfinityMode(); }), 1);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  EXPECT_EQ(CallsDuring([] { ZULExpRounding::SetPlusInfinityMode(); }), 0);
  EXPECT_EQ(CallsDuring([] { ZULExpRounding::SetTowardZeroMode(); }), 1);
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
  EXPECT_EQ(CallsDuring([] { ZULExpRounding::SetMinusInfinityMode(); }), 1);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  EXPECT_EQ(CallsDuring([] { ZULExpRounding::SetNearestMode(); }), 1);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(NewApproximate, NestsAndIsPerThread) {
  using zulexp_detail::NewApproximateEnabled;
  EXPECT_FALSE(NewApproximateEnabled());
  {
    ZULExpEnableNewApproximate on;
    EXPECT_TRUE(NewApproximateEnabled());
    {
      ZULExpEnableNewApproximate off(false);
      EXPECT_FALSE(NewApproximateEnabled());
    }
    // The inner switch must bring back the enabled state it found, not the default.
    EXPECT_TRUE(NewApproximateEnabled());
    // Starts as true so that only the new thread's own read can make it false; join() completes
    // that write before the check.
    bool other_thread = true;
    std::thread([&] { other_thread = NewApproximateEnabled(); }).join();
    EXPECT_FALSE(other_thread);
  }
  EXPECT_FALSE(NewApproximateEnabled());
}

TEST(LowAccuracySwitch, ParsingRule) {
  struct Row {
    const char* value;
    bool on;
  };
  // Only whole words match, whatever their letter case, and nothing is trimmed: "tru", "yess" and
  // "true " all count as off.
  const Row rows[] = {{"true", true}, {"TRUE", true}, {"Yes", true}, {"1", true},    {"tRuE", true},
                      {"true ", false}, {" yes", false}, {"2", false}, {"on", false}, {"false", false},
                      {"0", false},    {"", false},      {"yess", false}, {"tru", false}, {nullptr, false}};
  for (const Row& r : rows) EXPECT_EQ(zulexp_detail::ParseLowAccuracyValue(r.value), r.on) << (r.value ? r.value : "unset");
}

}  // namespace
