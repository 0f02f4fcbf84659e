// Floating-point status test of the lazy cascades, and the compiler barriers
// that keep stage arithmetic on the right side of the flag calls.
//
// g++ does not model the exception flags as data: it may move independent
// floating-point work across feclearexcept/fetestexcept, even with
// -frounding-math.  The barriers below are empty asm statements with a
// memory clobber, so they are ordered with respect to the (opaque) flag
// calls; the value passed through one must be computed before it, and an
// object whose address is handed to one must be re-read after it.
#pragma once

#include <cfenv>

#include "numbers/ZULExpFenvInternal.h"

namespace zulexp_detail {

// Forces `value` to be materialised here: everything it depends on is
// computed before this point, and nothing after may assume its old value.
template <class T>
inline void FPBarrier(T& value) noexcept {
  asm volatile("" : "+m"(value) : : "memory");
}

inline void FPBarrier(double& value) noexcept { asm volatile("" : "+x"(value) : : "memory"); }

// Makes everything reachable from `object` escape to this point: loads from
// it cannot be hoisted above the barrier.
inline void FPEscape(const void* object) noexcept { asm volatile("" : : "r"(object) : "memory"); }

// Step 1 of the status test: clear every exception flag of the thread.
// Returns false when the thread flushes subnormals to zero (a caller's
// setting the library never makes): the filtered stages cannot be trusted
// then, and a cascade goes straight to the exact stage.
inline bool ClearFPFlags() noexcept { return ClearAllExcept(); }

// Step 2: did the stage leave the range in which its error bounds hold?
inline bool OverUnderflowRaised() noexcept { return TestExcept(FE_UNDERFLOW | FE_OVERFLOW) != 0; }

// Step 2 as the lazy cascade takes it: the status word after a stage, read
// once, both for the flag test (OverUnderflowIn) and for the interval
// stage's mode switches (IntervalStageRounding).
//
// With the inline sequences this is MXCSR alone.  Step 1 left the x87
// exception flags clear, and a stage is SSE arithmetic only: the library
// holds no x87 arithmetic instruction (a test checks its disassembly), so
// the x87 status word cannot gain a flag during a stage and reading it would
// tell nothing.  The portable form is fetestexcept.
#if ZULEXP_INLINE_FENV
inline unsigned int ReadStageStatus() noexcept { return ReadMxcsr(); }
#else
inline unsigned int ReadStageStatus() noexcept {
  return static_cast<unsigned int>(std::fetestexcept(FE_ALL_EXCEPT));
}
#endif
inline bool OverUnderflowIn(unsigned int status) noexcept {
  return (status & static_cast<unsigned int>(FE_UNDERFLOW | FE_OVERFLOW)) != 0;
}

// Counts one switch of the calling thread's rounding mode (see
// RoundingModeSwitches).
void CountModeSwitch() noexcept;

// The interval stage's rounding: toward minus infinity from construction,
// the caller's mode again after Leave (or destruction).  The effect is that
// of a ZULExpRounding guard around a stage whose first interval operator
// switches the mode: the saved mode is the x87 one (as fegetround reports
// it), and each switch, when needed, writes both units' rounding fields and
// nothing else.  The MXCSR value just read by the status test is reused for
// the MXCSR writes instead of being read again: between that read and the
// write no floating-point instruction runs, so its flags are the current
// ones.
class IntervalStageRounding {
 public:
  // status: ReadStageStatus() of the stage before, read just now.
  explicit IntervalStageRounding(unsigned int status) noexcept;
  // status: ReadStageStatus() after the interval stage, read just now.
  void Leave(unsigned int status) noexcept;
  ~IntervalStageRounding() {
    if (!left_) Leave(ReadStageStatus());
  }

  IntervalStageRounding(const IntervalStageRounding&) = delete;
  IntervalStageRounding& operator=(const IntervalStageRounding&) = delete;

 private:
  int saved_;
  bool switched_ = false;
  bool left_ = false;
};

#if ZULEXP_INLINE_FENV
inline IntervalStageRounding::IntervalStageRounding(unsigned int status) noexcept {
  const unsigned short cw = ReadX87Control();
  saved_ = cw & 0xc00;
  if (saved_ != FE_DOWNWARD) {
    CountModeSwitch();
    WriteMxcsr(WithSseRound(status, FE_DOWNWARD));
    WriteX87Control(WithX87Round(cw, FE_DOWNWARD));
    switched_ = true;
  }
}

inline void IntervalStageRounding::Leave(unsigned int status) noexcept {
  left_ = true;
  if (!switched_) return;
  CountModeSwitch();
  WriteMxcsr(WithSseRound(status, saved_));
  WriteX87Control(WithX87Round(ReadX87Control(), saved_));
}
#else
inline IntervalStageRounding::IntervalStageRounding(unsigned int) noexcept : saved_(std::fegetround()) {
  if (saved_ != FE_DOWNWARD) {
    CountModeSwitch();
    std::fesetround(FE_DOWNWARD);
    switched_ = true;
  }
}

inline void IntervalStageRounding::Leave(unsigned int) noexcept {
  left_ = true;
  // A mode fegetround cannot name (negative) is left as it is, as the
  // guard does.
  if (!switched_ || saved_ < 0) return;
  CountModeSwitch();
  std::fesetround(saved_);
}
#endif

}  // namespace zulexp_detail
