// The lazy cascade: decide a sign over the dynamic filter, then over
// intervals under directed rounding, then exactly.  Written once, as
// RunLazyCascade over a step object and a stage policy; the plain form
// ZULExpLazyEvaluation (all stages, no counters) and the controlled form
// ZULExpControlledLazyEvaluation (the switches and a counter row of a
// ZULExpLazinessControl) are its two instances.
//
// A step object S provides, for T one of the three cascade types
// ZULExpDynamic, ZULExpInterval, ZULExpFloatRingExtensionTS (the levels,
// with the bits kLazyLevel<T> = 1, 2, 4):
//   template <class T> int operator()();   // the sign over T: -1, 0, 1, or
//                                          // -2 (undecided) for the two
//                                          // filtered types
//   template <class T> int Prepare();      // before the stage at level T:
//       1 filled a cache now, 0 nothing to do, -2 cannot proceed at this
//       level (the stage is skipped as undecided), any other negative value
//       ends the cascade with that value
//   bool FilteredBlocked() const;          // true: skip the filtered stages
//   template <class T> void Rollback();    // the stage at level T raised
//       underflow or overflow: discard what it prepared; it must make
//       FilteredBlocked() true, so that no later filtered stage runs
// Hooks that have nothing to do are empty inline functions and cost nothing.
// The stages read only the step's inputs and change no floating-point state
// beyond the rounding mode that interval operations set.  The interval
// level runs over ZULExpDownwardInterval (rounding toward minus infinity is
// already set when it starts).
//
// Floating-point state: the exception flags are cleared once, on entry
// (when a filtered stage is switched on), and tested after each filtered
// stage; a stage that raised underflow or overflow is discarded whatever it
// answered (its error bound no longer holds).  The flags are not saved: the
// caller's accumulated flags are lost, and the stages' own flags are left
// set.  The interval stage, its preparation included, runs under rounding
// toward minus infinity (IntervalStageRounding, the effect of a
// ZULExpRounding guard), left on every path out of it before anything else
// happens, so the exact stage and the caller see the caller's rounding mode
// again.  The dynamic and exact stages run in the caller's mode.
//
// A thread running with flush-to-zero or denormals-are-zero (set by some
// other code: the library never sets them) gets the exact stage directly:
// subnormals would vanish from the filtered stages without a flag.
#pragma once

#include <cstdint>

#include "curves/ZULExpLazinessControl.h"
#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpSign.h"

namespace zulexp_detail {

template <class T>
inline constexpr int kLazyLevel = 0;
template <>
inline constexpr int kLazyLevel<ZULExpDynamic> = 1;
template <>
inline constexpr int kLazyLevel<ZULExpInterval> = 2;
template <>
inline constexpr int kLazyLevel<ZULExpFloatRingExtensionTS> = 4;

// Stage policies.  Index 0, 1, 2 of Decided: dynamic, interval, exact.
struct LazyAllStages {
  static constexpr bool Dynamic() noexcept { return true; }
  static constexpr bool Interval() noexcept { return true; }
  static constexpr bool Exact() noexcept { return true; }
  static constexpr void Decided(int) noexcept {}
};

class LazyControlledStages {
 public:
  // The switches are copied: the stages may not change them midway.
  LazyControlledStages(const ZULExpLazinessControl& control, std::uint32_t* counters) noexcept
      : dynamic_(control.use_dynamic), interval_(control.use_interval), exact_(control.use_exact),
        counters_(counters) {}
  bool Dynamic() const noexcept { return dynamic_; }
  bool Interval() const noexcept { return interval_; }
  bool Exact() const noexcept { return exact_; }
  void Decided(int stage) const noexcept {
    if (counters_ != nullptr) ++counters_[stage];
  }

 private:
  bool dynamic_, interval_, exact_;
  std::uint32_t* counters_;
};

template <class Step, class Stages>
inline int RunLazyCascade(Step& step, const Stages& stages) {
  int r = ZULExpSIGNUNKNOWN;
  if (!stages.Dynamic() && !stages.Interval()) {
    if (!stages.Exact()) return r;
  } else {
    const bool ieee_subnormals = ClearFPFlags();
    // The status word of the last stage read, reused by the interval stage's
    // first mode switch.
    unsigned int status = 0;
    bool have_status = false;
    if (stages.Dynamic() && ieee_subnormals && !step.FilteredBlocked()) {
      // The escape keeps the stage's loads, and so its arithmetic, after the
      // flags are cleared; the barrier on r keeps them before the flag test.
      FPEscape(&step);
      // A negative preparation (a degenerate verdict, say) is an answer of
      // the stage like any other: it holds only if the stage raised neither
      // underflow nor overflow (an underflowed determinant reads as zero).
      const int prepared = step.template Prepare<ZULExpDynamic>();
      if (prepared != ZULExpSIGNUNKNOWN) {
        r = prepared < 0 ? prepared : step.template operator()<ZULExpDynamic>();
        FPBarrier(r);
        status = ReadStageStatus();
        have_status = true;
        if (OverUnderflowIn(status)) {
          step.template Rollback<ZULExpDynamic>();
          r = ZULExpSIGNUNKNOWN;
        } else if (prepared < 0) {
          return prepared;
        } else if (r != ZULExpSIGNUNKNOWN) {
          stages.Decided(0);
          return r;
        }
      }
    }
    if (stages.Interval() && ieee_subnormals && !step.FilteredBlocked()) {
      if (!have_status) status = ReadStageStatus();
      bool raised = false;
      int prepared = 0;
      {
        IntervalStageRounding rounding(status);
        FPEscape(&step);
        prepared = step.template Prepare<ZULExpInterval>();
        if (prepared == ZULExpSIGNUNKNOWN) {
          r = ZULExpSIGNUNKNOWN;
        } else {
          r = prepared < 0 ? prepared : step.template operator()<ZULExpInterval>();
          FPBarrier(r);
          status = ReadStageStatus();
          raised = OverUnderflowIn(status);
        }
        rounding.Leave(status);
      }
      if (raised) {
        step.template Rollback<ZULExpInterval>();
        r = ZULExpSIGNUNKNOWN;
      } else if (prepared < 0 && prepared != ZULExpSIGNUNKNOWN) {
        return prepared;
      } else if (r != ZULExpSIGNUNKNOWN) {
        stages.Decided(1);
        return r;
      }
    }
    if (!stages.Exact()) return r;
  }
  const int prepared = step.template Prepare<ZULExpFloatRingExtensionTS>();
  if (prepared < 0) return prepared;
  r = step.template operator()<ZULExpFloatRingExtensionTS>();
  stages.Decided(2);
  return r;
}

// The plain computation objects of the cascade as steps: no preparation,
// and the overunderflow status as the blocking flag.
template <class F>
class LazyPlainStep {
 public:
  explicit LazyPlainStep(F& computation) noexcept : f_(computation) {}
  template <class T>
  int operator()() {
    return f_.template operator()<T>();
  }
  template <class T>
  static constexpr int Prepare() noexcept {
    return 0;
  }
  bool FilteredBlocked() const { return f_.Overunderflow(); }
  template <class T>
  void Rollback() {
    f_.overunderflow_status() = true;
  }

 private:
  F& f_;
};

}  // namespace zulexp_detail

// The plain cascade over a computation object F providing
//   template <class T> ZULExpSign_t operator()() const;   // T = the three types
//   bool Overunderflow() const;  bool& overunderflow_status();
// Over the two filtered types it may answer ZULExpSIGNUNKNOWN; over the exact
// type it must decide, so the cascade always decides.  Overunderflow()
// already true runs the exact stage alone; a filtered stage that raised
// underflow or overflow sets overunderflow_status() to true.
template <class F>
inline ZULExpSign_t ZULExpLazyEvaluation(F& computation) {
  zulexp_detail::LazyPlainStep<F> step(computation);
  return static_cast<ZULExpSign_t>(zulexp_detail::RunLazyCascade(step, zulexp_detail::LazyAllStages{}));
}

// The controlled cascade over a step object (see above): the stages that
// control switches on, and counters[stage] incremented by the stage that
// decided, when counters is not null (a row of control, for instance
// control.intersections).  The result is a sign, ZULExpSIGNUNKNOWN when no
// stage switched on decided, or a negative code handed up by a preparation.
template <class Step>
inline int ZULExpControlledLazyEvaluation(Step& step, const ZULExpLazinessControl& control,
                                          std::uint32_t* counters) {
  return zulexp_detail::RunLazyCascade(step, zulexp_detail::LazyControlledStages(control, counters));
}
