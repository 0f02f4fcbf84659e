// Exported instances of the rational and quadratic number operations for the
// exact type, and the conversions of exact quadratic, rational and plain
// numbers to double.
//
// Every loop below is bounded, also for numbers outside the contract (a <= 0,
// b^2 - ac <= 0, a zero denominator, coefficients whose estimates leave the
// double range): a bracket search stops at the end of the double range,
// every bisection stops when its midpoint meets an end (two neighbouring
// doubles), and Newton's method has a step limit.  For valid numbers inside
// the double range these guards never change a result.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "numbers/ZULExpAlgebraicNumberInternal.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpQuadraticNumber.h"
#include "numbers/ZULExpQuadraticNumberImplInternal.h"
#include "numbers/ZULExpRounding.h"
#include "numbers/ZULExpSwitchesInternal.h"

ZULEXP_INSTANTIATE_ALGEBRAIC_COMPARISONS(ZULExpFloatRingExtensionTS)

namespace {

using Exact = ZULExpFloatRingExtensionTS;
using Quadratic = ZULExpQuadraticNumber<Exact>;
using Rational = ZULExpRationalNumber<Exact>;

constexpr double kInf = std::numeric_limits<double>::infinity();

// A point inside [low, high] for finite low < high, in any rounding mode:
// (high - low) * 0.5 + low, or, if the width overflows, the sum of halves.
double Midpoint(double low, double high) {
  const double mid = (high - low) * 0.5 + low;
  return std::isfinite(mid) ? mid : low * 0.5 + high * 0.5;
}

// Also a point inside [low, high]: (high + low) * 0.5, or, if the sum
// overflows, the sum of halves (the form of the default conversion).
double HalfSum(double low, double high) {
  const double mid = (high + low) * 0.5;
  return std::isfinite(mid) ? mid : high * 0.5 + low * 0.5;
}

// Where a bisection stopped: the last bracket, its midpoint, and whether the
// midpoint is the value itself.
struct Bisection {
  double low, high, mid;
  bool exact;
};

// Bisection of [low, high], finite, around a value v with low <= v <= high,
// given sign_at(x) = sgn(v - x) exactly: each step moves the end on the
// midpoint's side of v to the midpoint, so v stays inside.  Stops when v is
// the midpoint, when the bracket is at most `width` wide (-infinity:
// never), or when the midpoint meets an end (no double lies strictly
// between the ends, or the ends are equal).  Ends for any finite ends: each
// step about halves the width, so within about 2100 steps the midpoint
// meets an end.
template <class MidpointOf, class SignAt>
Bisection Bisect(double low, double high, double width, MidpointOf midpoint_of, SignAt sign_at) {
  for (;;) {
    const double mid = midpoint_of(low, high);
    if (high - low <= width || mid <= low || mid >= high) return {low, high, mid, false};
    const ZULExpSign_t s = sign_at(mid);
    if (s == ZULExpPOSITIVE) {
      low = mid;
    } else if (s == ZULExpNEGATIVE) {
      high = mid;
    } else {
      return {low, high, mid, true};
    }
  }
}

// sgn(q - (x - offset)), exactly.
ZULExpSign_t CompareWithShifted(const Quadratic& q, double x, const Exact& offset) {
  Exact t(x);
  t -= offset;
  return ZULExpCompareNumbers(q, t);
}

// m * 2^(e - scale), with the exponent difference clamped far outside the
// double range (ldexp then saturates to 0 or infinity as it would anyway).
double Rescaled(double m, int e, int scale) {
  const long long d = static_cast<long long>(e) - scale;
  return std::ldexp(m, static_cast<int>(std::clamp(d, -100000LL, 100000LL)));
}

// x0: the closed formula on the coefficients' double estimates, all three
// scaled by 2^-s for one s, which leaves the root unchanged and keeps
// coefficients far outside the double range usable.  s is the exponent of
// c; the exponent of a zero has no meaning, so for c = 0 it is that of b,
// and for b = c = 0 that of a.
//
// `without_cancellation` selects, for the root where B and the square root
// have opposite signs (the minus root for B > 0, the plus root for B < 0),
// the equal form C / (B +- r): B -+ r there loses all digits when
// B^2 >> AC, and in a directed rounding mode can come out many orders of
// magnitude too large.  The bracket search measures its tolerance in
// max(1, |x0|), so it starts from this form; the fast conversion returns
// the plain formula.
double ClosedFormEstimate(const Quadratic& q, bool without_cancellation) {
  double ma, mb, mc;
  int ea, eb, ec;
  q.a.ConvertToDouble(ma, ea);
  q.b.ConvertToDouble(mb, eb);
  q.c.ConvertToDouble(mc, ec);
  const int s = !q.c.IsZero() ? ec : (!q.b.IsZero() ? eb : ea);
  const double a = Rescaled(ma, ea, s), b = Rescaled(mb, eb, s), c = Rescaled(mc, ec, s);
  const double delta = b * b - a * c;
  const double r = delta > 0 ? std::sqrt(delta) : 0.0;
  if (without_cancellation) {
    if (q.is_minus_root && b > 0) return c / (b + r);
    if (!q.is_minus_root && b < 0) return c / (b - r);
  }
  return (q.is_minus_root ? b - r : b + r) / a;
}

// The default conversion: a bracket [low, high] around q is grown from x0 by
// steps of max(1, |x0|) * 1e-10 that double each time, then halved with
// exact comparisons until it is at most max(1, |x0|) * 1e-12 wide; its
// midpoint is within half that width of q.  A non-finite x0 (estimates out
// of range) starts the search at 0.  If q lies beyond the doubles the search
// ends at the matching infinity.
double Bracket(const Quadratic& q, double x0) {
  using zulexp_detail::Negate;
  if (!std::isfinite(x0)) x0 = 0.0;
  const double m = std::max(1.0, std::fabs(x0));
  double step_low = m * 1e-10, step_high = step_low;
  double low = x0, high = x0;
  // sgn(q - x).
  const auto sign_at = [&q](double x) { return ZULExpCompareNumbers(q, Exact(x)); };
  const ZULExpSign_t s = Negate(sign_at(x0));  // sgn(x0 - q)
  ZULExpSign_t s_low = s, s_high = s;
  while (s_low != ZULExpNEGATIVE) {
    if (s_low == ZULExpPOSITIVE) {
      high = low;
      s_high = ZULExpPOSITIVE;
    }
    if (low == -DBL_MAX) return -kInf;
    low = std::max(low - step_low, -DBL_MAX);
    step_low *= 2;
    s_low = Negate(sign_at(low));
  }
  while (s_high != ZULExpPOSITIVE) {
    if (s_high == ZULExpNEGATIVE) low = high;
    if (high == DBL_MAX) return kInf;
    high = std::min(high + step_high, DBL_MAX);
    step_high *= 2;
    s_high = Negate(sign_at(high));
  }
  // Halved down to the target width, or until neighbouring doubles are
  // wider than it (possible only far from x0); the midpoint either way.
  return Bisect(low, high, m * 1e-12, HalfSum, sign_at).mid;
}

// For low < offset + q < high: the largest double not above offset + q (or
// the double equal to it), by halving with exact comparisons of q with
// X - offset.
double LargestNotAbove(const Quadratic& q, double low, double high, const Exact& offset) {
  if (!std::isfinite(low) || !std::isfinite(high)) return std::isfinite(low) ? low : high;
  const auto sign_at = [&](double x) { return CompareWithShifted(q, x, offset); };
  const Bisection b = Bisect(low, high, -kInf, Midpoint, sign_at);
  return b.exact ? b.mid : b.low;
}

// Estimate(p) / Estimate(q) for q != 0, formed from the (mantissa, exponent)
// pairs so that it stays finite when p and q lie outside the double range
// but their quotient does not; equal to the quotient of the estimates when
// both are normal doubles.
double EstimateQuotient(const Exact& p, const Exact& q) {
  double mp, mq;
  int ep, eq;
  p.ConvertToDouble(mp, ep);
  q.ConvertToDouble(mq, eq);
  return Rescaled(mp / mq, ep, eq);
}

// Far more Newton steps than any valid number inside the double range needs
// (convergence is quadratic from the start point, monotone after one step);
// the limit only ends iterations on numbers outside the contract.
constexpr int kMaxNewtonSteps = 4096;

// The refined conversion of x1 = x0 + offset: a double within one unit in the
// last place of offset + q.  P(t) = (a t - 2 b) t + c and its derivative
// P'(t) = 2 (a t - b) are evaluated exactly at t = X - offset; the plus root
// is the zero of P right of the centre b/a, where P is increasing and convex,
// the minus root the zero left of it.
double Refine(const Quadratic& q, double x0, double offset) {
  const double x1 = x0 + offset;
  const bool plus = !q.is_minus_root;
  // An enclosure [l, h] of b/a + offset, in interval arithmetic under its own
  // guard: the caller's rounding mode is back before anything else runs.
  // a and b are first scaled by one power of two that brings a near 1, so
  // that their bounds are normal doubles whenever b/a is one, however far
  // outside the double range the coefficients themselves lie.
  double l, h;
  {
    double m;
    int e;
    q.a.ConvertToDouble(m, e);
    Exact a_scaled(q.a), b_scaled(q.b);
    a_scaled.Ldexp(-e);
    b_scaled.Ldexp(-e);
    ZULExpRounding guard;
    ZULExpInterval centre(b_scaled.LowerBound(), b_scaled.UpperBound());
    centre /= ZULExpInterval(a_scaled.LowerBound(), a_scaled.UpperBound());
    centre += ZULExpInterval(offset);
    l = centre.LowerBound();
    h = centre.UpperBound();
  }
  if (!std::isfinite(l) || !std::isfinite(h)) return offset + Bracket(q, x0);

  const Exact exact_offset(offset);
  const Exact two_b = zulexp_detail::TimesPowerOfTwo(q.b, 1);
  Exact at, p;  // a t and P(t) at the current point
  auto evaluate = [&](double x) {
    Exact t(x);
    t -= exact_offset;
    at = q.a * t;
    p = at - two_b;
    p *= t;
    p += q.c;
    return p.Sign();
  };

  // The root lies between the centre and the end of the enclosure on its
  // side when P is already positive there.
  if (evaluate(plus ? h : l) == ZULExpPOSITIVE) return LargestNotAbove(q, l, h, exact_offset);

  // Otherwise that end is on the near side of the root (P <= 0 between the
  // roots): Newton's method from the far side of it, keeping in `bound` the
  // last point known to be on the near side.
  double bound = plus ? h : l;
  double start = std::isfinite(x1) ? x1 : offset + Bracket(q, x0);
  double x = plus ? (start > h ? start : h) : (start < l ? start : l);
  for (int step = 0;; ++step) {
    const ZULExpSign_t sp = evaluate(x);
    if (sp == ZULExpZERO) return x;
    if (sp == ZULExpNEGATIVE) bound = x;
    Exact dp = at - q.b;
    dp.Ldexp(1);
    if (step >= kMaxNewtonSteps) break;
    if (dp.IsZero()) {  // x - offset is the centre exactly: step off it
      x = std::nextafter(x, plus ? kInf : -kInf);
      continue;
    }
    const double next = x - EstimateQuotient(p, dp);
    if (next == x) {
      // The step is below half a unit: x is within one unit of the root;
      // from the far side the neighbour towards -infinity is taken.
      if (sp == (plus ? ZULExpPOSITIVE : ZULExpNEGATIVE)) x = std::nextafter(x, -kInf);
      return x;
    }
    if (!std::isfinite(next)) break;
    if (plus ? next <= bound : next >= bound)
      return plus ? LargestNotAbove(q, bound, x, exact_offset) : LargestNotAbove(q, x, bound, exact_offset);
    x = next;
  }
  // Estimates out of range or the step limit: bisect if x is on the far side
  // of the root (P > 0 there for either root), else x is the best known.
  if (evaluate(x) == ZULExpPOSITIVE)
    return plus ? LargestNotAbove(q, bound, x, exact_offset) : LargestNotAbove(q, x, bound, exact_offset);
  return x;
}

}  // namespace

double ToDouble(bool refined, double offset, const ZULExpQuadraticNumber<ZULExpFloatRingExtensionTS>& q) {
  if (!zulexp_detail::NewApproximateEnabled()) return offset + Bracket(q, ClosedFormEstimate(q, true));
  if (!refined) return ClosedFormEstimate(q, false) + offset;
  return Refine(q, ClosedFormEstimate(q, true), offset);
}

double ToDouble(bool /*refined*/, double offset, const ZULExpFloatRingExtensionTS& x) {
  if (!zulexp_detail::NewApproximateEnabled()) return x.Estimate() + offset;
  Exact sum(offset);
  sum += x;
  return sum.LowerBound();
}

double ToDouble(bool refined, double offset, const ZULExpRationalNumber<ZULExpFloatRingExtensionTS>& r) {
  const Exact& p = r.numerator;
  const Exact& q = r.denominator;
  // A zero denominator is outside the contract: both forms give the IEEE
  // quotient of the estimates (an infinity, or NaN for 0/0).
  if (!(refined && zulexp_detail::NewApproximateEnabled()) || q.IsZero()) {
    return p.Estimate() / q.Estimate() + offset;
  }
  double l, h;
  {
    ZULExpRounding guard;
    ZULExpInterval e(p.LowerBound(), p.UpperBound());
    e /= ZULExpInterval(q.LowerBound(), q.UpperBound());
    e += ZULExpInterval(offset);
    l = e.LowerBound();
    h = e.UpperBound();
  }
  if (!std::isfinite(l) || !std::isfinite(h)) return p.Estimate() / q.Estimate() + offset;
  // sgn(mid - (offset + p/q)) = sgn(mid q - K) with K = offset q + p for
  // q > 0, and sgn((-mid) q - K) with K = (-offset) q - p for q < 0.
  const bool positive = q.Sign() == ZULExpPOSITIVE;
  Exact k(positive ? offset : -offset);
  k *= q;
  if (positive) {
    k += p;
  } else {
    k -= p;
  }
  // l <= offset + p/q < h unless l = h (then the value is l itself): the
  // bisection keeps that, so its low end is the largest double not above it.
  const auto sign_at = [&](double x) {
    Exact t(positive ? x : -x);
    t *= q;
    return zulexp_detail::Negate(t.compare(k));
  };
  const Bisection b = Bisect(l, h, -kInf, Midpoint, sign_at);
  return b.exact ? b.mid : b.low;
}
