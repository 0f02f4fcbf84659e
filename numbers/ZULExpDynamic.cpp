#include "numbers/ZULExpDynamic.h"

#include "numbers/ZULExpFPConfigInternal.h"

ZULExpSign_t ZULExpDynamic::Sign() const noexcept {
  // The threshold is formed exactly as ErrorBound(): (k + 2) * 2^-52 first,
  // then times the bound, then halved.  Strict comparisons: a value exactly
  // at the threshold is undecided, and a NaN fails both tests.
  const double t = ErrorBound();
  if (value_ > t) return ZULExpPOSITIVE;
  if (-t > value_) return ZULExpNEGATIVE;
  if (t == 0.0) return ZULExpZERO;
  return ZULExpSIGNUNKNOWN;
}

ZULExpSign_t ZULExpCompare(const ZULExpDynamic& x, const ZULExpDynamic& y) noexcept {
  return (x - y).Sign();
}
