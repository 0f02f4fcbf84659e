#include "numbers/ZULExpInterval.h"

#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpFPStatusInternal.h"
#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpRounding.h"

// Every operator begins here: one fegetround, and one fesetround the first
// time in a stage.  The operands are then passed through a barrier: g++ does
// not treat fesetround as a dependency of floating-point arithmetic, and
// without the barrier it could evaluate the operation before the switch when
// the operands are already in registers.
inline void ZULExpInterval::_EnterDownward(double& a, double& b, double& c, double& d) {
  // The inline read is _GetRoundingMode() without the call: the mode is
  // MinusInfinityMode exactly when the reported mode is FE_DOWNWARD.
  if (zulexp_detail::GetRound() != FE_DOWNWARD) ZULExpRounding::_SetMinusInfinityMode();
  zulexp_detail::FPBarrier(a);
  zulexp_detail::FPBarrier(b);
  zulexp_detail::FPBarrier(c);
  zulexp_detail::FPBarrier(d);
}

namespace {

// Under rounding toward minus infinity: x * y rounded down and rounded up.
inline double MulDown(double x, double y) { return x * y; }
inline double MulUp(double x, double y) { return -((-x) * y); }
inline double DivDown(double x, double y) { return x / y; }
inline double DivUp(double x, double y) { return -((-x) / y); }

}  // namespace

ZULExpInterval& ZULExpInterval::operator+=(const ZULExpInterval& other) {
  double a = lo_, b = hi_, c = other.lo_, d = other.hi_;
  _EnterDownward(a, b, c, d);
  lo_ = a + c;
  hi_ = -((-b) - d);
  return *this;
}

ZULExpInterval& ZULExpInterval::operator-=(const ZULExpInterval& other) {
  double a = lo_, b = hi_, c = other.lo_, d = other.hi_;
  _EnterDownward(a, b, c, d);
  lo_ = a - d;
  hi_ = -(c - b);
  return *this;
}

ZULExpInterval& ZULExpInterval::operator*=(const ZULExpInterval& other) {
  double a = lo_, b = hi_, c = other.lo_, d = other.hi_;
  _EnterDownward(a, b, c, d);
  double lo, hi;
  if (a >= 0) {
    if (c >= 0) {
      lo = MulDown(a, c), hi = MulUp(b, d);
    } else if (d > 0) {
      lo = MulDown(b, c), hi = MulUp(b, d);
    } else {
      lo = MulDown(b, c), hi = MulUp(a, d);
    }
  } else if (b <= 0) {
    if (c >= 0) {
      lo = MulDown(a, d), hi = MulUp(b, c);
    } else if (d > 0) {
      lo = MulDown(a, d), hi = MulUp(a, c);
    } else {
      lo = MulDown(b, d), hi = MulUp(a, c);
    }
  } else {
    if (c >= 0) {
      lo = MulDown(a, d), hi = MulUp(b, d);
    } else if (d <= 0) {
      lo = MulDown(b, c), hi = MulUp(a, c);
    } else {
      // Both straddle zero: four products, each rounded toward the end it
      // serves.
      const double l1 = MulDown(b, c), l2 = MulDown(a, d);
      const double u1 = MulUp(a, c), u2 = MulUp(b, d);
      lo = l1 < l2 ? l1 : l2;
      hi = u1 > u2 ? u1 : u2;
    }
  }
  lo_ = lo;
  hi_ = hi;
  return *this;
}

ZULExpInterval& ZULExpInterval::operator/=(const ZULExpInterval& other) {
  double a = lo_, b = hi_, c = other.lo_, d = other.hi_;
  _EnterDownward(a, b, c, d);
  double lo, hi;
  if (c >= 0) {
    if (a >= 0) {
      lo = DivDown(a, d), hi = DivUp(b, c);
    } else if (b <= 0) {
      lo = DivDown(a, c), hi = DivUp(b, d);
    } else {
      lo = DivDown(a, c), hi = DivUp(b, c);
    }
  } else if (d <= 0) {
    if (a >= 0) {
      lo = DivDown(b, d), hi = DivUp(a, c);
    } else if (b <= 0) {
      lo = DivDown(b, c), hi = DivUp(a, d);
    } else {
      lo = DivDown(b, d), hi = DivUp(a, d);
    }
  } else {
    // The divisor strictly contains zero: the whole line.  Computed as IEEE
    // divisions so that the division-by-zero flag is raised as documented.
    double one = 1.0, zero = 0.0;
    zulexp_detail::FPBarrier(one);
    zulexp_detail::FPBarrier(zero);
    lo = -one / zero;
    hi = -(-one / zero);
  }
  lo_ = lo;
  hi_ = hi;
  return *this;
}

double ZULExpInterval::Estimate() const { return (hi_ + lo_) * 0.5; }
