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
inline void FPEscape(const void* object) noexcept {
  asm volatile("" : : "r"(object) : "memory");
}

// Step 1 of the status test: clear every exception flag of the thread.
// Returns false when the thread flushes subnormals to zero (a caller's
// setting the library never makes): the filtered stages cannot be trusted
// then, and a cascade goes straight to the exact stage.
inline bool ClearFPFlags() noexcept { return ClearAllExcept(); }

// Step 2: did the stage leave the range in which its error bounds hold?
inline bool OverUnderflowRaised() noexcept {
  return TestExcept(FE_UNDERFLOW | FE_OVERFLOW) != 0;
}

}  // namespace zulexp_detail
