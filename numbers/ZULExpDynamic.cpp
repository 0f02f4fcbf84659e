#include "numbers/ZULExpDynamic.h"

#include <cfenv>

#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpFenvInternal.h"

ZULExpSign_t ZULExpDynamic::Sign() const noexcept {
  // The threshold is formed exactly as ErrorBound(): (k + 2) * 2^-52 first,
  // then times the bound, then halved.  Strict comparisons: a value exactly
  // at the threshold is undecided, and a NaN fails both tests.
  //
  // In a directed rounding mode each rounding may cost up to 2u instead of
  // u, so the first-order error of a count-k expression may reach about
  // 2 (k - 1) u B against the threshold (k + 2) u B: for k >= 4 the bound is
  // no longer guaranteed (x*y*z - w*v*s of coordinate differences already
  // reaches the threshold to first order under FE_UPWARD).  The threshold
  // is then doubled, which is the round-to-nearest derivation with 2u for u.
  // Round to nearest, the common case, is decided exactly as above.  The
  // mode read is MXCSR's, that of the unit that did the arithmetic (the x87
  // field may say otherwise when a caller set one unit only), from the
  // arithmetic itself (SseRoundsToNearest).
  //
  // The two tests are evaluated together and combined without a branch: the
  // sign of a decided value is as often + as -, which no branch predictor
  // learns.
  double t = ErrorBound();
  if (!zulexp_detail::SseRoundsToNearest()) t = t * 2.0;
  const int positive = value_ > t;
  const int negative = (-t > value_) & (positive ^ 1);
  const int decided = positive - negative;
  if (decided != 0) return static_cast<ZULExpSign_t>(decided);
  if (t == 0.0) return ZULExpZERO;
  return ZULExpSIGNUNKNOWN;
}

ZULExpSign_t ZULExpCompare(const ZULExpDynamic& x, const ZULExpDynamic& y) noexcept {
  return (x - y).Sign();
}
