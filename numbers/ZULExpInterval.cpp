#include "numbers/ZULExpInterval.h"

#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpIntervalEndsInternal.h"
#include "numbers/ZULExpRounding.h"

// Every operator begins here: one rounding-mode read, and one switch the
// first time in a stage.  g++ does not treat the mode as an input of
// floating-point arithmetic: once the operators are inlined (link-time
// optimisation), arithmetic on values in registers could move across the
// switch in either direction.  The operands therefore pass through a
// barrier before the switch (whatever produced them, in the caller's mode,
// is done) and after it (the operation cannot start earlier); every
// operator passes its results through one too, so that they are complete
// before whatever volatile step comes next, such as the guard's restoring
// switch.
inline void ZULExpInterval::_EnterDownward(double& a, double& b, double& c, double& d) {
  zulexp_detail::FPBarrier(a);
  zulexp_detail::FPBarrier(b);
  zulexp_detail::FPBarrier(c);
  zulexp_detail::FPBarrier(d);
  // The inline read is _GetRoundingMode() without the call: the mode is
  // MinusInfinityMode exactly when MXCSR's field (the unit of the
  // arithmetic) says FE_DOWNWARD.
  if (zulexp_detail::GetSseRound() != FE_DOWNWARD) ZULExpRounding::_SetMinusInfinityMode();
  zulexp_detail::FPBarrier(a);
  zulexp_detail::FPBarrier(b);
  zulexp_detail::FPBarrier(c);
  zulexp_detail::FPBarrier(d);
}

// Every operator ends here: the results are fenced before they are stored.
inline void ZULExpInterval::_LeaveDownward(double& lo, double& hi) {
  zulexp_detail::FPBarrier(lo);
  zulexp_detail::FPBarrier(hi);
  lo_ = lo;
  hi_ = hi;
}

ZULExpInterval& ZULExpInterval::operator+=(const ZULExpInterval& other) {
  double a = lo_, b = hi_, c = other.lo_, d = other.hi_;
  _EnterDownward(a, b, c, d);
  double lo, hi;
  zulexp_detail::IntervalSumEnds(a, b, c, d, lo, hi);
  _LeaveDownward(lo, hi);
  return *this;
}

ZULExpInterval& ZULExpInterval::operator-=(const ZULExpInterval& other) {
  double a = lo_, b = hi_, c = other.lo_, d = other.hi_;
  _EnterDownward(a, b, c, d);
  double lo, hi;
  zulexp_detail::IntervalDifferenceEnds(a, b, c, d, lo, hi);
  _LeaveDownward(lo, hi);
  return *this;
}

ZULExpInterval& ZULExpInterval::operator*=(const ZULExpInterval& other) {
  double a = lo_, b = hi_, c = other.lo_, d = other.hi_;
  _EnterDownward(a, b, c, d);
  double lo, hi;
  zulexp_detail::IntervalProductEnds(a, b, c, d, lo, hi);
  _LeaveDownward(lo, hi);
  return *this;
}

ZULExpInterval& ZULExpInterval::operator/=(const ZULExpInterval& other) {
  double a = lo_, b = hi_, c = other.lo_, d = other.hi_;
  _EnterDownward(a, b, c, d);
  double lo, hi;
  zulexp_detail::IntervalQuotientEnds(a, b, c, d, lo, hi);
  _LeaveDownward(lo, hi);
  return *this;
}

double ZULExpInterval::Estimate() const { return (hi_ + lo_) * 0.5; }
