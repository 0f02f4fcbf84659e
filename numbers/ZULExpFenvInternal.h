// The floating-point environment calls of the library: the rounding-mode
// read and switch, and the exception-flag clear and test of the cascades.
//
// On x86-64 with SSE2 doubles they are inline instruction sequences with
// exactly the effect of the C library's calls, which cost several times
// more than the arithmetic they guard:
//  - the rounding mode lives twice, in the x87 control word (bits 10-11)
//    and in MXCSR (bits 13-14); a switch writes both, a read takes the x87
//    control word, as the C library does;
//  - the exception flags live in the x87 status word and in MXCSR (bits
//    0-5, the same bit per flag as the FE_* macros); a test reads both, a
//    clear rewrites MXCSR and clears the x87 flags with fnclex only when one
//    is actually set (x87 arithmetic is rare: the library never uses it).
// Elsewhere, or with ZULEXP_PORTABLE_FENV defined, they are the standard
// <cfenv> functions.
#pragma once

#include <cfenv>

#if defined(__x86_64__) && defined(__SSE2_MATH__) && !defined(ZULEXP_PORTABLE_FENV)
#define ZULEXP_INLINE_FENV 1
#endif

namespace zulexp_detail {

#if ZULEXP_INLINE_FENV
static_assert(FE_TONEAREST == 0 && FE_DOWNWARD == 0x400 && FE_UPWARD == 0x800 && FE_TOWARDZERO == 0xc00,
              "x87 rounding-control encoding of the FE_* macros");
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08 && FE_UNDERFLOW == 0x10 &&
                  FE_INEXACT == 0x20 && FE_ALL_EXCEPT == 0x3d,
              "x87/SSE status-bit encoding of the FE_* macros");

// The asm statements are volatile with a memory clobber: they stay ordered
// with respect to each other, to calls, and to the barriers of
// ZULExpFPStatusInternal.h.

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

inline int GetRound() noexcept { return ReadX87Control() & 0xc00; }

// mode is one of the four FE_* rounding macros.
inline void SetRound(int mode) noexcept {
  WriteX87Control(WithX87Round(ReadX87Control(), mode));
  WriteMxcsr(WithSseRound(ReadMxcsr(), mode));
}

// feclearexcept(FE_ALL_EXCEPT).  In MXCSR the FE_ALL_EXCEPT bits are
// cleared and the denormal flag (0x02, outside FE_ALL_EXCEPT) kept, as the
// C library does.  The C library also zeroes the whole x87 status word;
// here fnclex clears the x87 exception flags (the denormal one included)
// only when one is set, so every flag ends up as the C library leaves it
// and the common case costs two reads and no write.
// Also reports whether SSE arithmetic is IEEE: false when the calling
// thread runs with flush-to-zero (MXCSR bit 15) or denormals-are-zero (bit
// 6), under which the filters' error bounds do not hold (a subnormal operand
// reads as zero without any flag).
inline bool ClearAllExcept() noexcept {
  const unsigned int csr = ReadMxcsr();
  const bool ieee = (csr & 0x8040u) == 0;
  if (csr & FE_ALL_EXCEPT) WriteMxcsr(csr & ~static_cast<unsigned int>(FE_ALL_EXCEPT));
  if (ReadX87Status() & 0x3f) asm volatile("fnclex" : : : "memory");
  return ieee;
}

// fetestexcept(excepts): the flags of either unit.
inline int TestExcept(int excepts) noexcept {
  return static_cast<int>((ReadMxcsr() | ReadX87Status()) &
                          static_cast<unsigned int>(excepts & FE_ALL_EXCEPT));
}
#else
inline int GetRound() noexcept { return std::fegetround(); }
inline void SetRound(int mode) noexcept { std::fesetround(mode); }
// Without access to MXCSR the subnormal modes cannot be seen: assumed off.
inline bool ClearAllExcept() noexcept {
  std::feclearexcept(FE_ALL_EXCEPT);
  return true;
}
inline int TestExcept(int excepts) noexcept { return std::fetestexcept(excepts); }
#endif

}  // namespace zulexp_detail
