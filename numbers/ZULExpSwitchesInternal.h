// Readers of the two conversion switches.
#pragma once

namespace zulexp_detail {

// The calling thread's new-approximation flag (ZULExpEnableNewApproximate).
bool NewApproximateEnabled() noexcept;

// How many times the calling thread's rounding mode was switched by the
// library (each switch is one write of the x87 control word and MXCSR, the
// equivalent of one fesetround call).  Counted, and defined, only in the
// static test build of the library (ZULEXP_STATIC_FOR_TESTS).
unsigned long RoundingModeSwitches() noexcept;

// The process-wide low-accuracy conversion switch, read once from the
// environment variable ZULMathExpLowAccuracyConvert on the first call and
// constant afterwards (thread-safe one-time initialisation).
bool LowAccuracyConvert() noexcept;

// The parsing rule of that variable: on exactly when the whole value, lower
// cased, is "true", "yes" or "1".  A null value (unset) is off.
bool ParseLowAccuracyValue(const char* value) noexcept;

}  // namespace zulexp_detail
