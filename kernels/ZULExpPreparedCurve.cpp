// Prepared curves' boxes, and the conversion of a found point into the
// caller's doubles.
#include "kernels/ZULExpPreparedCurve.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernels/ZULExpBoundedDoubleDoubleInternal.h"
#include "kernels/ZULExpIntersectionRecord.h"
#include "numbers/ZULExpAlgebraicNumberInternal.h"
#include "numbers/ZULExpExactAccessInternal.h"
#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpLimbWordsInternal.h"
#include "predicates/ZULExpErrorFreeInternal.h"

int ZULExpPreparedArc::ComputeBox(const double* origin, const ZULExpLazinessControl& control) {
  return ZULExpArcBoxCascade(levels_, origin, control);
}

int ZULExpPreparedSegment::ComputeBox(const double*, const ZULExpLazinessControl&) {
  if (!box_done_) {
    box_ = {segment_->extr_x_min(), segment_->extr_x_max(), segment_->extr_y_min(), segment_->extr_y_max()};
    box_done_ = true;
  }
  return box_.x_min == box_.x_max && box_.y_min == box_.y_max ? -3 : 0;
}

namespace {

using Exact = ZULExpFloatRingExtensionTS;

// The spacing of the doubles at m >= 0: 2^(ilogb(m) - 52) for normal m,
// 2^-1074 below.
double UlpAt(double m) {
  if (!(m >= 0x1p-1022)) return 0x1p-1074;
  if (!std::isfinite(m)) return INFINITY;
  return std::ldexp(1.0, std::ilogb(m) - 52);
}

// A dynamic coefficient as an interval under rounding toward minus
// infinity: a value v with error bound b encloses the exact value in
// [v - b, v + b] when it was computed in round to nearest, [v - 2b, v + 2b]
// in a directed mode, in which each rounding may cost twice as much.
ZULExpDownwardInterval Enclose(const ZULExpDynamic& v, double twice_bound) {
  double m = v.Value();
  double e = twice_bound;
  zulexp_detail::FPBarrier(m);
  zulexp_detail::FPBarrier(e);
  return ZULExpDownwardInterval(m - e, -((-m) - e));
}

double BoundIn(const ZULExpDynamic& v, bool nearest) {
  const double b = v.ErrorBound();
  return nearest ? b : 2.0 * b;
}

// Enclosures of rational and quadratic values over intervals.  The smaller
// magnitude root is taken in the form without cancellation:
//   minus root (b - s)/a = c/(b + s), plus root (b + s)/a = c/(b - s),
// with s = sqrt(b^2 - a c) enclosed by a square root rounded down and the
// next double above one rounded down.
ZULExpDownwardInterval RationalEnclosure(const ZULExpDownwardInterval& p, const ZULExpDownwardInterval& q) {
  return p / q;
}

bool QuadraticEnclosure(const ZULExpDownwardInterval& a, const ZULExpDownwardInterval& b,
                        const ZULExpDownwardInterval& c, bool minus_root, ZULExpDownwardInterval& root) {
  if (!(a.LowerBound() > 0)) return false;
  const ZULExpDownwardInterval disc = b * b - a * c;
  if (!(disc.LowerBound() > 0)) return false;
  const double s_lo = std::sqrt(disc.LowerBound());
  const double s_hi = std::nextafter(std::sqrt(disc.UpperBound()), INFINITY);
  const ZULExpDownwardInterval s(s_lo, s_hi);
  if (b.LowerBound() > 0) {
    root = minus_root ? c / (b + s) : (b + s) / a;
  } else if (b.UpperBound() < 0) {
    root = minus_root ? (b - s) / a : c / (b - s);
  } else {
    root = minus_root ? (b - s) / a : (b + s) / a;
  }
  return true;
}

// A filtered coordinate: its approximation and a proven bound of the error.
struct Approximation {
  double value;
  double error;
};

template <class N>
bool ApproximateFiltered(const ZULExpAlgebraicNumber<N>& v, bool nearest, Approximation& out) {
  constexpr bool kDynamic = std::is_same_v<N, ZULExpDynamic>;
  if (v.kind == ZULExpNUMBERPLAIN) {
    if constexpr (kDynamic) {
      out = {v.plain.Value(), BoundIn(v.plain, nearest)};
      return true;
    }
  }
  // Bounds of the dynamic coefficients, in the caller's mode.
  double bounds[3] = {0, 0, 0};
  if constexpr (kDynamic) {
    if (v.kind == ZULExpNUMBERRATIONAL) {
      bounds[0] = BoundIn(v.rational.numerator, nearest);
      bounds[1] = BoundIn(v.rational.denominator, nearest);
    } else {
      bounds[0] = BoundIn(v.quadratic.a, nearest);
      bounds[1] = BoundIn(v.quadratic.b, nearest);
      bounds[2] = BoundIn(v.quadratic.c, nearest);
    }
  }
  auto enclose = [&](const N& x, int i) {
    if constexpr (kDynamic) {
      return Enclose(x, bounds[i]);
    } else {
      (void)i;
      return x;
    }
  };
  // Rounding toward minus infinity for the enclosures, the caller's mode
  // again afterwards; MXCSR alone, as the code is SSE arithmetic.
  const zulexp_detail::IntervalStageRounding downward(zulexp_detail::ReadStageStatus());
  ZULExpDownwardInterval r;
  if (v.kind == ZULExpNUMBERPLAIN) {
    r = enclose(v.plain, 0);
  } else if (v.kind == ZULExpNUMBERRATIONAL) {
    r = RationalEnclosure(enclose(v.rational.numerator, 0), enclose(v.rational.denominator, 1));
  } else if (!QuadraticEnclosure(enclose(v.quadratic.a, 0), enclose(v.quadratic.b, 1),
                                 enclose(v.quadratic.c, 2), v.quadratic.is_minus_root, r)) {
    return false;
  }
  r.FenceEnds();
  double lo = r.LowerBound(), hi = r.UpperBound();
  const double mid = (lo + hi) * 0.5;
  const double below = -(lo - mid);  // mid - lo rounded up
  const double above = -(mid - hi);  // hi - mid rounded up
  double error = below > above ? below : above;
  double value = mid;
  zulexp_detail::FPBarrier(value);
  zulexp_detail::FPBarrier(error);
  out = {value, error};
  return true;
}

// ---- The exact coordinate in double-double ------------------------------------------
//
// The exact number is evaluated in double-double arithmetic from its exact
// coefficients, with a proven bound of the relative error; when the bound
// shows the rounded sum with the origin's coordinate within the target of
// ExactCoordinate, no exact comparison is needed at all.  Everything below
// runs in round to nearest (NearestScope), the mode the error-free
// transformations need.  u = 2^-53 is the unit roundoff, and a
// double-double x = hi + lo is always normalised by Fast-Two-Sum, so that
// |lo| <= u |hi|.

using zulexp_detail::NearestScope;

struct DD {
  double hi, lo;
};

DD Normalised(double hi, double lo) {
  DD r;
  zulexp_eft::FastTwoSum(hi, lo, r.hi, r.lo);
  return r;
}

// x y with relative error at most 8 u^2.  p + e = x.hi y.hi exactly; the
// two cross products each lose at most u |x.hi y.lo| <= u^2 |xy| (1 + 3u),
// their sum (at most 2u |xy|) at most 2u^2 |xy|, e + t (at most 3u |xy|) at
// most 3u^2 |xy|, and the omitted x.lo y.lo is at most u^2 |xy|: 7u^2 and
// change.  Fast-Two-Sum is exact (|e'| <= |p|).
DD Mul(const DD& x, const DD& y) {
  double p, e;
  zulexp_eft::TwoProduct(x.hi, y.hi, p, e);
  const double t = x.hi * y.lo + x.lo * y.hi;
  return Normalised(p, e + t);
}

// x - y, any signs, with an absolute error at most 4u^2 (|x| + |y|): s + e
// = x.hi - y.hi exactly; x.lo - y.lo loses at most u^2 (|x| + |y|), and e
// plus it (at most 3u (|x| + |y|)) at most 3u^2 (|x| + |y|).
DD Sub(const DD& x, const DD& y) {
  double s, e;
  zulexp_eft::TwoDiff(x.hi, y.hi, s, e);
  return Normalised(s, e + (x.lo - y.lo));
}

// x + y for x, y of one sign (no cancellation), relative error at most
// 8 u^2: s + e = x.hi + y.hi exactly, |e| <= u |s|; x.lo + y.lo (at most
// u |x + y|) loses at most u^2 |x + y|, and e plus it (at most 2u |x + y|)
// at most 2u^2 |x + y|.
DD AddSameSign(const DD& x, const DD& y) {
  double s, e;
  zulexp_eft::TwoSum(x.hi, y.hi, s, e);
  return Normalised(s, e + (x.lo + y.lo));
}

// x / y, relative error at most 32 u^2.  q1 = fl(x.hi / y.hi); x / y =
// q1 + R / y with R = x - q1 y exactly, |R| <= 3u |x|.  p + pe = q1 y.hi
// exactly, x.hi - p is exact (Sterbenz: p is within 3u of x.hi); the three
// further operations on values of at most 4u |x|, and the product q1 y.lo,
// lose at most 13u^2 |x| together.  Taking y.hi for y in the second
// quotient costs |R| u / |y| <= 3u^2 |x / y|, its rounding 4u^2 |x / y|:
// 20u^2 and change.
DD Div(const DD& x, const DD& y) {
  const double q1 = x.hi / y.hi;
  double p, pe;
  zulexp_eft::TwoProduct(q1, y.hi, p, pe);
  const double r = (((x.hi - p) - pe) + x.lo) - q1 * y.lo;
  return Normalised(q1, r / y.hi);
}

// sqrt(x) for x > 0, relative error at most 8 u^2 (plus half the relative
// error of x).  s1 = fl(sqrt(x.hi)); sqrt(x) = s1 + d / (2 s1) - d^2 /
// (8 s1^3) + ... with d = x - s1^2, |d| <= 3u x.  q + qe = s1^2 exactly and
// x.hi - q is exact (Sterbenz); the two further operations lose at most
// 6u^2 x, that is 3u^2 sqrt(x) after the division by 2 s1; the division's
// rounding 1.5u^2 sqrt(x) and the dropped second-order term 1.2u^2 sqrt(x).
DD Sqrt(const DD& x) {
  const double s1 = std::sqrt(x.hi);
  double q, qe;
  zulexp_eft::Square(s1, q, qe);
  const double r = ((x.hi - q) - qe) + x.lo;
  return Normalised(s1, r / (s1 + s1));
}

// An exact binary float as sign * F * 2^exponent with F a double-double in
// [1, 2], relative error of F at most 2^-105.  The 128 leading bits U of
// the magnitude (2^127 <= U < 2^128; the bits below are dropped, less than
// one unit of U) are cut into the top 53 bits of the upper word (exact) and
// the remaining 75 bits, of which the top 64 are rounded to a double (at
// most 2^10 units) and the last 11 dropped (less than 2^11): an error below
// 2^11 units of U >= 2^127, times the scale 2^-127, under 2^-106 relative.
struct Scaled {
  DD f;
  std::int64_t exponent;
  bool zero;
};

bool ToScaled(const Exact& x, Scaled& out) {
  using Access = zulexp_detail::ExactNumberAccess;
  const ZULExpBigIntegerTS& m = Access::Mantissa(x);
  const ZULExpSign_t sign = m.Sign();
  if (sign == ZULExpZERO) {
    out = {{0.0, 0.0}, 0, true};
    return true;
  }
  if (sign != ZULExpPOSITIVE && sign != ZULExpNEGATIVE) return false;
  const std::vector<unsigned int>& limbs = Access::Limbs(m);
  std::size_t t = limbs.size();
  while (t > 0 && limbs[t - 1] == 0) --t;
  if (t == 0) {
    out = {{0.0, 0.0}, 0, true};
    return true;
  }
  --t;  // the top nonzero limb
  auto limb = [&](std::size_t below) -> zulexp_detail::U128 { return below <= t ? limbs[t - below] : 0u; };
  zulexp_detail::U128 u = (limb(0) << 96) | (limb(1) << 64) | (limb(2) << 32) | limb(3);
  const int lz = __builtin_clz(limbs[t]);
  if (lz > 0) u = (u << lz) | (limb(4) >> (32 - lz));
  const std::uint64_t high = static_cast<std::uint64_t>(u >> 64);
  const std::uint64_t low = static_cast<std::uint64_t>(u);
  const double hi = std::ldexp(static_cast<double>(high & ~std::uint64_t{0x7ff}), -63);
  const std::uint64_t rest = ((high & 0x7ff) << 53) | (low >> 11);
  const double lo = std::ldexp(static_cast<double>(rest), -116);
  const DD f = Normalised(hi, lo);
  const double s = sign == ZULExpPOSITIVE ? 1.0 : -1.0;
  out.f = {s * f.hi, s * f.lo};
  // |m| ~ U 2^(32 (t - 3) - lz) = F 2^(32 (t - 3) - lz + 127).
  out.exponent = 32 * (static_cast<std::int64_t>(t) - 3) - lz + 127 + Access::Exponent(x);
  out.zero = false;
  return true;
}

// F 2^k for |k| small enough that nothing leaves the range (checked by the
// callers).
DD Times2(const DD& x, std::int64_t k) {
  return {std::ldexp(x.hi, static_cast<int>(k)), std::ldexp(x.lo, static_cast<int>(k))};
}

// Exponents of the scaled operands are kept at most 400, so that every
// double-double operation above stays far from overflow (the Veltkamp split
// needs |x| < 2^996), and above `low`, so that the error terms, some u^2
// below an operand, stay normal (the bounds are relative).
bool InRange(const Scaled& x, std::int64_t shift, std::int64_t low) {
  return x.zero || (x.exponent + shift >= low && x.exponent + shift <= 400);
}
DD At(const Scaled& x, std::int64_t shift) { return x.zero ? DD{0.0, 0.0} : Times2(x.f, x.exponent + shift); }

// floor(e / 2).
std::int64_t HalfDown(std::int64_t e) { return e >= 0 ? e / 2 : -((1 - e) / 2); }

// The root of a' t^2 - 2 b' t + c' = 0 that `minus` selects, from s =
// sqrt(b'^2 - a' c') > 0: the root of smaller magnitude without
// cancellation, as c' / (b' + s) or c' / (b' - s), the other as
// (b' +- s) / a'.  One sum of like signs (+ 8u^2) and one quotient
// (+ 32u^2) on top of the errors of a', b', c' and s.
DD QuadraticRoot(const DD& ap, const DD& bp, const DD& cp, const DD& s, bool minus) {
  const bool b_negative = bp.hi < 0;
  const DD t = AddSameSign(bp, b_negative ? DD{-s.hi, -s.lo} : s);
  // b' >= 0: minus root c'/t, plus root t/a'; b' < 0: minus t/a', plus c'/t.
  return minus != b_negative ? Div(cp, t) : Div(t, ap);
}

// The value V of v as V' 2^k with |V' - V 2^-k| <= eta |V 2^-k|.  The
// per-kind bounds, to first order (the second-order terms are far below
// u^2): plain 2^-105, rational 2 2^-105 + 32u^2, quadratic below.
// exact_discriminant: a quadratic's discriminant is formed exactly (else
// in double-double, accepted only when its error bound is small).
bool DoubleDoubleValue(const ZULExpAlgebraicNumber<Exact>& v, bool exact_discriminant, DD& value,
                       std::int64_t& k, double& eta) {
  eta = 0x1p-96;
  if (v.kind == ZULExpNUMBERPLAIN) {
    Scaled x;
    if (!ToScaled(v.plain, x)) return false;
    value = x.f;
    k = x.zero ? 0 : x.exponent;
    return true;
  }
  if (v.kind == ZULExpNUMBERRATIONAL) {
    Scaled p, q;
    if (!ToScaled(v.rational.numerator, p) || !ToScaled(v.rational.denominator, q) || q.zero) return false;
    if (p.zero) {
      value = {0.0, 0.0};
      k = 0;
      return true;
    }
    value = Div(p.f, q.f);
    k = p.exponent - q.exponent;
    return true;
  }
  // A root of a t^2 - 2 b t + c = 0, a > 0, D = b^2 - a c > 0.  With
  // a = A 2^ea and any h, the equation divided through keeps the root up
  // to 2^(h - ea):
  //   a' = A,  b' = b 2^-h,  c' = c 2^(ea - 2h),  D' = D 2^-2h,
  // root = 2^(h - ea) root'.  b' is kept above 2^-900 and c' above 2^-850
  // (unless zero), and so is the quotient, so that every error term, some
  // u^2 below its operand, stays in the normal range.
  const ZULExpQuadraticNumber<Exact>& q = v.quadratic;
  if (!q.a.IsPositive()) return false;
  Scaled a, b, c;
  if (!ToScaled(q.a, a) || !ToScaled(q.b, b) || !ToScaled(q.c, c)) return false;
  std::int64_t h;
  DD s;
  if (!exact_discriminant) {
    // h puts b' in [1, 2] (or c' in [1, 4] when b = 0).  D' = b'^2 - a' c'
    // in double-double: the two products within 2 2^-105 + 8u^2 each, their
    // difference within 4u^2 (|b'^2| + |a' c'|) more, under 2^-100
    // (|P.hi| + |Q.hi|) in all.  Used when that is at most 2^-66 D'.hi:
    // D' then has a relative error at most 2 err / D'.hi, s half of it
    // (+ 8u^2), and the root eta = 2^-96 + 2 err / D'.hi.
    if (b.zero && c.zero) return false;
    h = b.zero ? HalfDown(c.exponent + a.exponent) : b.exponent;
    if (!InRange(b, -h, -900) || !InRange(c, a.exponent - 2 * h, -850)) return false;
    const DD bp = At(b, -h), cp = At(c, a.exponent - 2 * h);
    const DD pp = Mul(bp, bp), qq = Mul(a.f, cp);
    const DD d = Sub(pp, qq);
    const double err = 0x1p-100 * (std::fabs(pp.hi) + std::fabs(qq.hi));
    if (!(d.hi >= 0x1p-800) || !(err <= 0x1p-66 * d.hi)) return false;
    s = Sqrt(d);
    eta = 0x1p-96 + 2.0 * err / d.hi;
    value = QuadraticRoot(a.f, bp, cp, s, q.is_minus_root);
  } else {
    // D formed exactly, so that its conversion has the relative error of
    // any exact number; h = floor(eD / 2) for D = F 2^eD puts D' in [1, 4].
    // One square root (half the error of D', + 8u^2) and the root's 40u^2,
    // on inputs each within 2^-105: at most 3 2^-105 + 48u^2 and change,
    // below 2^-99.
    const Exact d = q.b * q.b - q.a * q.c;
    if (!d.IsPositive()) return false;
    Scaled dd;
    if (!ToScaled(d, dd)) return false;
    h = HalfDown(dd.exponent);
    if (!InRange(b, -h, -900) || !InRange(c, a.exponent - 2 * h, -850)) return false;
    s = Sqrt(Times2(dd.f, dd.exponent - 2 * h));
    value = QuadraticRoot(a.f, At(b, -h), At(c, a.exponent - 2 * h), s, q.is_minus_root);
  }
  k = h - a.exponent;
  return value.hi == 0.0 || std::fabs(value.hi) >= 0x1p-850;
}

// C = v + oc to a double R with |R - C| at most two ulps of
// M = max(|C|, |oc|), when the double-double value proves it; false
// otherwise (nothing is claimed then).
//
// V = vh + vl + e_V with |e_V| <= eta |V| <= 2 eta |vh|.  s + t = vh + oc
// exactly, t2 = fl(t + vl) loses at most u (u |s| + 2u |vh|), and R =
// fl(s + t2) at most half an ulp of R; below the normal range each rounding
// loses at most 2^-1075 absolutely (the scaling of vh, vl included).  So
// |R - C| <= ulp(R) / 2 + E with E <= 2 eta |vh| + 2^-104 (|s| + |vh|) +
// 2^-1070.  Accepted when E <= 2^-60 max(|R|, |oc|) and that maximum is at
// least 2^-1000: then M >= 2^-1001 is normal, with 2^j <= M < 2^(j+1);
// |R| < 2^(j+2) (otherwise |R - C| > |R| / 2, far above ulp(R) / 2 + E), so
// ulp(R) / 2 <= ulp(M) and E < 2^(j-58) = 2^-6 ulp(M): |R - C| is below
// 1.02 ulp(M).  The computed E may be a few u below the true one, far
// inside that margin.
bool RoundedSum(const DD& value, std::int64_t k, double eta, double oc, double& out) {
  if (value.hi == 0.0) {
    out = oc;
    return true;
  }
  if (k < -1200 || k > 1000) return false;
  const double vh = std::ldexp(value.hi, static_cast<int>(k));
  const double vl = std::ldexp(value.lo, static_cast<int>(k));
  if (!(std::fabs(vh) <= 0x1p1000)) return false;
  double s, t;
  zulexp_eft::TwoSum(vh, oc, s, t);
  double r = s + (t + vl);
  zulexp_detail::FPBarrier(r);
  const double avh = std::fabs(vh);
  const double error = 2.0 * eta * avh + 0x1p-104 * (std::fabs(s) + avh) + 0x1p-1070;
  const double aoc = std::fabs(oc);
  const double m = std::fabs(r) > aoc ? std::fabs(r) : aoc;
  if (!std::isfinite(r) || !(m >= 0x1p-1000) || !(error <= 0x1p-60 * m)) return false;
  out = r;
  return true;
}

// The double-double discriminant first (no exact arithmetic at all), then,
// for a quadratic number it does not settle, the exact one.
bool FastCoordinate(const ZULExpAlgebraicNumber<Exact>& v, double oc, double& out) {
  const NearestScope nearest;
  const bool quadratic = v.kind != ZULExpNUMBERPLAIN && v.kind != ZULExpNUMBERRATIONAL;
  for (bool exact_discriminant : {false, true}) {
    if (exact_discriminant && !quadratic) break;
    DD value;
    std::int64_t k;
    double eta;
    if (DoubleDoubleValue(v, exact_discriminant, value, k, eta) && RoundedSum(value, k, eta, oc, out))
      return true;
  }
  return false;
}

// sgn(v - (p - oc)) for doubles p and oc, exactly.
ZULExpSign_t CompareShifted(const ZULExpAlgebraicNumber<Exact>& v, double p, double oc) {
  Exact d = ZULExpDifference<Exact>(p, oc);
  return ZULExpCompareNumbers(v, ZULExpAlgebraicNumber<Exact>(std::move(d)));
}

// The exact coordinate C = v + oc to a double R with |R - C| at most two
// ulps of m <= max(|oc|, |C|).  First the double-double evaluation above,
// which needs no exact comparison and proves that bound in all but extreme
// cases (then its result does not depend on `refined`: it is within about
// one ulp, at least as close as the refined conversion).  Otherwise: from
// the conversion of the exact numbers (which `refined` selects), steps
// doubling in length walk toward C until an exact comparison shows that C
// has been passed; the bracket found is bisected with exact comparisons
// until it is that narrow.  The estimate itself is returned whenever it
// ends the final bracket.
double ExactCoordinate(const ZULExpAlgebraicNumber<Exact>& v, double oc, bool refined) {
  double fast;
  if (FastCoordinate(v, oc, fast)) return fast;
  const double estimate = ToDouble(refined, oc, v);
  const double aoc = std::fabs(oc);
  double g = std::isfinite(estimate) ? estimate : 0.0;
  const ZULExpSign_t s = CompareShifted(v, g, oc);  // sign of C - g
  if (s == ZULExpZERO) return g;
  double lo = g, hi = g;
  double step = UlpAt(aoc > std::fabs(g) ? aoc : std::fabs(g));
  for (bool bracketed = false; !bracketed;) {
    // A step past the end of the double range (to infinity in round to
    // nearest, or stuck at the largest double in a directed mode) goes to
    // the largest double instead; C beyond it comes back infinite.
    const double edge = s > 0 ? DBL_MAX : -DBL_MAX;
    double next = s > 0 ? g + step : g - step;
    if (!std::isfinite(next) || next == g) {
      if (g == edge) return s > 0 ? INFINITY : -INFINITY;
      next = edge;
    }
    const ZULExpSign_t t = CompareShifted(v, next, oc);
    if (t == ZULExpZERO) return next;
    if (t != s) {
      lo = s > 0 ? g : next;
      hi = s > 0 ? next : g;
      bracketed = true;
    } else {
      g = next;
      step *= 2.0;
    }
  }
  for (;;) {
    const bool same_sign = lo > 0 || hi < 0;
    const double near = same_sign ? (std::fabs(lo) < std::fabs(hi) ? std::fabs(lo) : std::fabs(hi)) : 0.0;
    const double m = aoc > near ? aoc : near;
    const double mid = lo + (hi - lo) * 0.5;
    if (hi - lo <= 2.0 * UlpAt(m) || !(mid > lo && mid < hi)) return hi == estimate ? hi : lo;
    const ZULExpSign_t t = CompareShifted(v, mid, oc);
    if (t == ZULExpZERO) return mid;
    (t > 0 ? lo : hi) = mid;
  }
}

// nearest: the level's values were computed, and the origin is added, in
// round to nearest.
template <class T>
bool ConvertCoordinate(const ZULExpAlgebraicNumber<ZULExpStageNumber<T>>& v, double oc, bool refined,
                       bool nearest, double& out) {
  if (v.kind == ZULExpNUMBERUNDEF) throw "ToDouble ZULExpNUMBERUNDEF";
  if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_EXACT) {
    (void)nearest;
    out = ExactCoordinate(v, oc, refined);
    return true;
  } else {
    (void)refined;
    Approximation a;
    if (!ApproximateFiltered(v, nearest, a)) return false;
    // With M = max(|C|, |oc|) and m = max(|oc|, |R|/2) <= M: |R - C| is at
    // most the error plus the rounding of the sum, half an ulp of
    // |value + oc| <= 2M in round to nearest (so at most ulp(M)), a whole
    // one in a directed mode (at most 2 ulp(M)).  An error of at most
    // 3 ulp(m), respectively 2 ulp(m), keeps R within 4 ulp(M) of C.
    const double r = a.value + oc;
    if (!std::isfinite(r) || !(a.error >= 0)) return false;
    const double aoc = std::fabs(oc);
    const double half = std::fabs(r) * 0.5;
    if (!(a.error <= (nearest ? 3.0 : 2.0) * UlpAt(aoc > half ? aoc : half))) return false;
    out = r;
    return true;
  }
}

}  // namespace

// v's bound e gives RoundedSum's relative bound e / |v.hi|, doubled there
// into an absolute one at least e.
bool zulexp_detail::RoundedBoundedCoordinate(const ZULExpBoundedDD& v, double oc, double& out) {
  if (!(v.err >= 0) || !(v.err < INFINITY)) return false;
  if (v.hi == 0) {
    if (v.err != 0) return false;
    out = oc;
    return true;
  }
  const double eta = v.err / std::fabs(v.hi) * ZULExpBoundedDD::kInflate;
  return RoundedSum(DD{v.hi, v.lo}, 0, eta, oc, out);
}

template <class T>
int AcceptPoint(ZULExpIntersectionRecord& record, std::int32_t position1, std::int32_t position2, bool refined) {
  const ZULExpTranslatedPoint<ZULExpStageNumber<T>>& p = record.Point<T>();
  const double* origin = record.state->origin;
  // The interval level runs under rounding toward minus infinity; the
  // dynamic level in the caller's mode.
  const bool nearest =
      ZULExpLevelOf<T> == ZULExpLEVEL_DYNAMIC && zulexp_detail::GetSseRound() == FE_TONEAREST;
  double x;
  if (!ConvertCoordinate<T>(p.x, origin[0], refined, nearest, x)) return -2;
  const double old_x = record.x;
  record.x = x;
  double y;
  if (!ConvertCoordinate<T>(p.y, origin[1], refined, nearest, y)) {
    record.x = old_x;
    return -2;
  }
  record.y = y;
  record.position1 = position1;
  record.position2 = position2;
  record.status = 1;
  return 1;
}

template int AcceptPoint<ZULExpDynamic>(ZULExpIntersectionRecord&, std::int32_t, std::int32_t, bool);
template int AcceptPoint<ZULExpInterval>(ZULExpIntersectionRecord&, std::int32_t, std::int32_t, bool);
template int AcceptPoint<ZULExpFloatRingExtensionTS>(ZULExpIntersectionRecord&, std::int32_t, std::int32_t,
                                                      bool);
