// Prepared curves' boxes, and the conversion of a found point into the
// caller's doubles.
#include "kernels/ZULExpPreparedCurve.h"

#include <cfenv>
#include <cmath>

#include "kernels/ZULExpIntersectionRecord.h"
#include "numbers/ZULExpAlgebraicNumberInternal.h"
#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpRounding.h"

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

// Rounding toward minus infinity for the enclosures below, the caller's
// mode again afterwards.
class DownwardScope {
 public:
  DownwardScope() { zulexp_detail::EnterDownward(); }

 private:
  ZULExpRounding guard_;
};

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
  DownwardScope downward;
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

// sgn(v - (p - oc)) for doubles p and oc, exactly.
ZULExpSign_t CompareShifted(const ZULExpAlgebraicNumber<Exact>& v, double p, double oc) {
  Exact d = ZULExpDifference<Exact>(p, oc);
  return ZULExpCompareNumbers(v, ZULExpAlgebraicNumber<Exact>(std::move(d)));
}

// The exact coordinate C = v + oc to a double R with |R - C| at most two
// ulps of m <= max(|oc|, |C|).  From the conversion of the exact numbers
// (which `refined` selects), steps doubling in length walk toward C until
// an exact comparison shows that C has been passed; the bracket found is
// bisected with exact comparisons until it is that narrow.  The estimate
// itself is returned whenever it ends the final bracket, so a conversion
// that is already that accurate comes back unchanged.
double ExactCoordinate(const ZULExpAlgebraicNumber<Exact>& v, double oc, bool refined) {
  const double estimate = ToDouble(refined, oc, v);
  const double aoc = std::fabs(oc);
  double g = std::isfinite(estimate) ? estimate : 0.0;
  const ZULExpSign_t s = CompareShifted(v, g, oc);  // sign of C - g
  if (s == ZULExpZERO) return g;
  double lo = g, hi = g;
  double step = UlpAt(aoc > std::fabs(g) ? aoc : std::fabs(g));
  for (bool bracketed = false; !bracketed;) {
    const double next = s > 0 ? g + step : g - step;
    if (!std::isfinite(next)) return s > 0 ? INFINITY : -INFINITY;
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
