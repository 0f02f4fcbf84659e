// The floating-point environment of the library: the rounding-mode reads
// and the one rounding-mode writer, the exception-flag clear and test of the
// cascades, and the compiler barriers that keep stage arithmetic on the
// right side of those calls.
//
// On x86-64 with SSE2 doubles the environment calls are inline instruction
// sequences, which cost several times less than the C library's calls:
//  - the rounding mode lives twice, in the x87 control word (bits 10-11)
//    and in MXCSR (bits 13-14), and a caller may set one alone (SIMD code
//    and _MM_SET_ROUNDING_MODE set MXCSR only).  The library's arithmetic is
//    SSE, so every decision to switch to rounding toward minus infinity is
//    taken on MXCSR's field; a switch into the interval mode writes both
//    fields, and a restore gives each field back its own saved mode.
//    GetRound reads the x87 field, as fegetround does;
//  - the exception flags live in the x87 status word and in MXCSR (bits
//    0-5, the same bit per flag as the FE_* macros); a test reads both, a
//    clear rewrites MXCSR and clears the x87 flags with fnclex only when one
//    is actually set (x87 arithmetic is rare: the library never uses it).
// Elsewhere, or with ZULEXP_PORTABLE_FENV defined, they are the standard
// <cfenv> functions.
//
// Barriers: g++ does not model the exception flags or the rounding mode as
// data: it may move independent floating-point work across the flag calls
// and the mode switch, even with -frounding-math.  The barriers are empty
// asm statements with a memory clobber, ordered with respect to the asm
// statements and calls above; the value passed through one must be computed
// before it, and an object whose address is handed to one must be re-read
// after it.
#pragma once

#include <cfenv>

#if defined(__x86_64__) && defined(__SSE2_MATH__) && !defined(ZULEXP_PORTABLE_FENV)
#define ZULEXP_INLINE_FENV 1
#endif

namespace zulexp_detail {

// The calling thread's batch-call state for ClearFPFlags: outside a batch
// call, inside one before its first cascade, inside one after it.  Initial
// exec: one load from the thread pointer, no call.  An inline variable: a
// program that runs the cascade templates itself has its own copy, which
// stays outside.
enum : unsigned char { kBatchFlagsOutside = 0, kBatchFlagsEntered = 1, kBatchFlagsCleared = 2 };
inline thread_local constinit unsigned char tls_batch_flags __attribute__((tls_model("initial-exec"))) =
    kBatchFlagsOutside;

// Marks the calling thread as running one batch call for its lifetime
// (nested scopes keep the outer one's state).
class BatchFlagsScope {
 public:
  BatchFlagsScope() noexcept : outer_(tls_batch_flags) {
    if (outer_ == kBatchFlagsOutside) tls_batch_flags = kBatchFlagsEntered;
  }
  ~BatchFlagsScope() { tls_batch_flags = outer_; }
  BatchFlagsScope(const BatchFlagsScope&) = delete;
  BatchFlagsScope& operator=(const BatchFlagsScope&) = delete;

 private:
  unsigned char outer_;
};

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

// Counts one switch of the calling thread's rounding mode (read back by
// RoundingModeSwitches).  Only the static test build of the library counts;
// in the shipped library the count is compiled out of the switch.
#if defined(ZULEXP_STATIC_FOR_TESTS)
void CountModeSwitch() noexcept;
#else
inline void CountModeSwitch() noexcept {}
#endif

#if ZULEXP_INLINE_FENV
static_assert(FE_TONEAREST == 0 && FE_DOWNWARD == 0x400 && FE_UPWARD == 0x800 && FE_TOWARDZERO == 0xc00,
              "x87 rounding-control encoding of the FE_* macros");
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08 && FE_UNDERFLOW == 0x10 &&
                  FE_INEXACT == 0x20 && FE_ALL_EXCEPT == 0x3d,
              "x87/SSE status-bit encoding of the FE_* macros");

// The asm statements are volatile with a memory clobber: they stay ordered
// with respect to each other, to calls, and to the barriers above.

// The four status and control registers, one instruction each.
inline unsigned short ReadX87Control() noexcept {
  unsigned short cw;
  asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
  return cw;
}
inline void WriteX87Control(unsigned short cw) noexcept { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }
inline unsigned short ReadX87Status() noexcept {
  unsigned short sw;
  asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
  return sw;
}
inline unsigned int ReadMxcsr() noexcept {
  unsigned int csr;
  asm volatile("stmxcsr %0" : "=m"(csr) : : "memory");
  return csr;
}
inline void WriteMxcsr(unsigned int csr) noexcept { asm volatile("ldmxcsr %0" : : "m"(csr) : "memory"); }

// The rounding-control fields: bits 10-11 of the x87 control word (the
// FE_* encoding itself) and bits 13-14 of MXCSR (the same, shifted by 3).
inline unsigned short WithX87Round(unsigned short cw, int mode) noexcept {
  return static_cast<unsigned short>((cw & ~0xc00) | mode);
}
inline unsigned int WithSseRound(unsigned int csr, int mode) noexcept {
  return (csr & ~0x6000u) | (static_cast<unsigned int>(mode) << 3);
}

inline int X87RoundIn(unsigned short cw) noexcept { return cw & 0xc00; }
inline int SseRoundIn(unsigned int csr) noexcept { return static_cast<int>((csr >> 3) & 0xc00); }

// The x87 field's mode, as fegetround reports it.
inline int GetRound() noexcept { return X87RoundIn(ReadX87Control()); }
// The mode of the unit that does the library's arithmetic (MXCSR).
inline int GetSseRound() noexcept { return SseRoundIn(ReadMxcsr()); }

// GetSseRound() == FE_TONEAREST, read from the arithmetic itself rather
// than from MXCSR, whose read is slow (a microcoded store, then a load
// that waits for it).  With c = 0.75 ulp(1): 1 + c rounds up to 1 + 2^-52
// in round to nearest and upward only, -1 - c rounds to -(1 + 2^-52) in
// round to nearest and downward only.  The first asm hides c from the
// optimiser (no constant folding), the second takes both sums; being
// volatile, both stay ordered with the mode writes, so the sums are formed
// in the mode current at the call.  Raises inexact, like the arithmetic
// whose mode it tells.
inline bool SseRoundsToNearest() noexcept {
  double c = 0x1.8p-53;
  asm volatile("" : "+x"(c));
  double up = 1.0 + c, down = -1.0 - c;
  asm volatile("" : "+x"(up), "+x"(down));
  return (up == 1.0 + 0x1p-52) & (down == -1.0 - 0x1p-52);
}

// The one place that writes the rounding mode.  sse_mode (an FE_* rounding
// macro) goes into MXCSR's field and, when `x87` is set, x87_mode into the
// x87 control word's field, everything else of the two control registers
// kept.  cw and csr are the x87 control word and MXCSR as the caller has
// just read them; no floating-point instruction may run between that read
// and this write, so that MXCSR's flags are the current ones.  The
// cascades' interval stage switches MXCSR alone (its code is SSE
// arithmetic only); the guard and the interval operators switch both.
inline void WriteRoundingModes(int x87_mode, unsigned short cw, int sse_mode, unsigned int csr,
                               bool x87 = true) noexcept {
  CountModeSwitch();
  WriteMxcsr(WithSseRound(csr, sse_mode));
  if (x87) WriteX87Control(WithX87Round(cw, x87_mode));
}

// fesetround(mode) for the four FE_* rounding macros: both fields.
inline void SetRound(int mode) noexcept { WriteRoundingModes(mode, ReadX87Control(), mode, ReadMxcsr()); }

// feclearexcept(FE_ALL_EXCEPT), the first step of the cascades' status
// test.  In MXCSR the FE_ALL_EXCEPT bits are cleared and the denormal flag
// (0x02, outside FE_ALL_EXCEPT) kept, as the C library does.  The C library
// also zeroes the whole x87 status word; here fnclex clears the x87
// exception flags (the denormal one included) only when one is set, so
// every flag ends up as the C library leaves it and the common case costs
// two reads and no write.
// Also reports whether SSE arithmetic is IEEE: false when the calling
// thread runs with flush-to-zero (MXCSR bit 15) or denormals-are-zero (bit
// 6), a setting the library never makes, under which the filters' error
// bounds do not hold (a subnormal operand reads as zero without any flag):
// a cascade then goes straight to the exact stage.
//
// Inside a batch call (BatchFlagsScope) only the first clear is the whole
// one.  Every flag set after it was raised by the library's own SSE
// arithmetic in that call, and the status test reads underflow and
// overflow alone, so a later clear needs to clear only those two (one read,
// rarely a write, instead of a read, a write and an x87 status read per
// cascade).  The caller finds what a cascade leaves: its own flags clear,
// the library's left set.
inline bool ClearFPFlags() noexcept {
  const unsigned int csr = ReadMxcsr();
  const bool ieee = (csr & 0x8040u) == 0;
  if (tls_batch_flags == kBatchFlagsCleared) {
    constexpr unsigned int kTested = FE_UNDERFLOW | FE_OVERFLOW;
    if (csr & kTested) WriteMxcsr(csr & ~kTested);
    return ieee;
  }
  if (csr & FE_ALL_EXCEPT) WriteMxcsr(csr & ~static_cast<unsigned int>(FE_ALL_EXCEPT));
  if (ReadX87Status() & 0x3f) asm volatile("fnclex" : : : "memory");
  if (tls_batch_flags == kBatchFlagsEntered) tls_batch_flags = kBatchFlagsCleared;
  return ieee;
}

// fetestexcept(excepts): the flags of either unit.
inline int TestExcept(int excepts) noexcept {
  return static_cast<int>((ReadMxcsr() | ReadX87Status()) &
                          static_cast<unsigned int>(excepts & FE_ALL_EXCEPT));
}

// The second step of the status test as the lazy cascade takes it: the
// status word after a stage, read once, both for the flag test
// (OverUnderflowIn) and for the interval stage's mode switches
// (IntervalStageRounding).  It is MXCSR alone: ClearFPFlags left the x87
// exception flags clear, and a stage is SSE arithmetic only (the library
// holds no x87 arithmetic instruction, a test checks its disassembly), so
// the x87 status word cannot gain a flag during a stage and reading it
// would tell nothing.
inline unsigned int ReadStageStatus() noexcept { return ReadMxcsr(); }
#else
inline int GetRound() noexcept { return std::fegetround(); }
inline int GetSseRound() noexcept { return std::fegetround(); }
inline bool SseRoundsToNearest() noexcept { return std::fegetround() == FE_TONEAREST; }
// The one place that writes the rounding mode.
inline void SetRound(int mode) noexcept {
  CountModeSwitch();
  std::fesetround(mode);
}
// Without access to MXCSR the subnormal modes cannot be seen: assumed off.
inline bool ClearFPFlags() noexcept {
  std::feclearexcept(FE_ALL_EXCEPT);
  return true;
}
inline int TestExcept(int excepts) noexcept { return std::fetestexcept(excepts); }
inline unsigned int ReadStageStatus() noexcept {
  return static_cast<unsigned int>(std::fetestexcept(FE_ALL_EXCEPT));
}
#endif

// The exception flags of the library's arithmetic unit, to be put back
// after a computation whose flags must not count as the stage's (one that
// proves its own bounds below the normal range).
#if ZULEXP_INLINE_FENV
inline unsigned int SaveSseFlags() noexcept { return ReadMxcsr() & static_cast<unsigned int>(FE_ALL_EXCEPT); }
inline void RestoreSseFlags(unsigned int flags) noexcept {
  const unsigned int csr = ReadMxcsr();
  if ((csr & static_cast<unsigned int>(FE_ALL_EXCEPT)) != flags)
    WriteMxcsr((csr & ~static_cast<unsigned int>(FE_ALL_EXCEPT)) | flags);
}
#else
inline unsigned int SaveSseFlags() noexcept { return static_cast<unsigned int>(std::fetestexcept(FE_ALL_EXCEPT)); }
inline void RestoreSseFlags(unsigned int flags) noexcept {
  std::feclearexcept(FE_ALL_EXCEPT & ~static_cast<int>(flags));
}
#endif

// Did the stage whose status word this is leave the range in which its
// error bounds hold?
inline bool OverUnderflowIn(unsigned int status) noexcept {
  return (status & static_cast<unsigned int>(FE_UNDERFLOW | FE_OVERFLOW)) != 0;
}

// Rounding toward minus infinity for interval arithmetic that follows:
// switched (both fields) only when MXCSR does not already say so, which
// costs one read in the common case of a stage already inside.  Never
// restores: the caller holds a guard.
#if ZULEXP_INLINE_FENV
inline void EnterDownward() noexcept {
  const unsigned int csr = ReadMxcsr();
  if (SseRoundIn(csr) != FE_DOWNWARD) WriteRoundingModes(FE_DOWNWARD, ReadX87Control(), FE_DOWNWARD, csr);
}
#else
inline void EnterDownward() noexcept {
  if (GetRound() != FE_DOWNWARD) SetRound(FE_DOWNWARD);
}
#endif

// The interval stage's rounding: toward minus infinity from construction,
// the caller's mode again after Leave (or destruction, on every path out,
// exceptions included).  Only MXCSR's field is switched: the stage runs the
// library's code alone, which is SSE arithmetic only (no x87 instruction
// that rounds: a test checks the library's disassembly), so the x87 field
// cannot matter inside it and is never touched, and each field ends as the
// caller left it.  Writing the x87 control word as well (fldcw) would cost
// more than the rest of the switch.  The MXCSR value just read by the
// status test is reused, for the decision and for the MXCSR writes, instead
// of being read again: between that read and the write no floating-point
// instruction runs, so its flags are the current ones.
class IntervalStageRounding {
 public:
  // status: ReadStageStatus(), read just now.
  explicit IntervalStageRounding(unsigned int status) noexcept;
  // status: ReadStageStatus() after the interval stage, read just now.
  void Leave(unsigned int status) noexcept;
  ~IntervalStageRounding() {
    if (!left_ && switched_) Leave(ReadStageStatus());
  }

  IntervalStageRounding(const IntervalStageRounding&) = delete;
  IntervalStageRounding& operator=(const IntervalStageRounding&) = delete;

 private:
  int saved_;  // the mode to give back (MXCSR's with the inline sequences)
  bool switched_ = false;
  bool left_ = false;
};

#if ZULEXP_INLINE_FENV
inline IntervalStageRounding::IntervalStageRounding(unsigned int status) noexcept
    : saved_(SseRoundIn(status)) {
  if (saved_ != FE_DOWNWARD) {
    WriteRoundingModes(0, 0, FE_DOWNWARD, status, /*x87=*/false);
    switched_ = true;
  }
}

inline void IntervalStageRounding::Leave(unsigned int status) noexcept {
  left_ = true;
  if (!switched_) return;
  WriteRoundingModes(0, 0, saved_, status, /*x87=*/false);
}
#else
inline IntervalStageRounding::IntervalStageRounding(unsigned int) noexcept : saved_(std::fegetround()) {
  if (saved_ != FE_DOWNWARD) {
    SetRound(FE_DOWNWARD);
    switched_ = true;
  }
}

inline void IntervalStageRounding::Leave(unsigned int) noexcept {
  left_ = true;
  // A mode fegetround cannot name (negative) is left as it is, as the
  // guard does.
  if (!switched_ || saved_ < 0) return;
  SetRound(saved_);
}
#endif

}  // namespace zulexp_detail
