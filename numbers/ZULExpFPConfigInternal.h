// Build-time checks of the floating-point model every library source relies
// on.  The build force-includes this header (-include) at the top of every
// library translation unit, so none can be compiled without the checks;
// sources and headers may also include it by name.
#pragma once

#include <cfloat>

// Doubles must be evaluated in double precision, every operation rounded to
// 53 bits: the error bounds of the filters and the error-free
// transformations assume it.  x87 extended precision would break both.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated in double precision (SSE2), not x87");

#if defined(__FAST_MATH__)
#error "never build the library with -ffast-math or -Ofast"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "the library must honour infinities and NaNs"
#endif
#if !defined(__x86_64__) || !defined(__SSE2_MATH__)
#error "the library targets x86-64 with SSE2 double arithmetic"
#endif
