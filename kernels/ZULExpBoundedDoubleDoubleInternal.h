// ZULExpBoundedDD: a double-double value hi + lo with a proven bound `err`
// on its distance to the exact value of the expression it was computed
// from, and the round-to-nearest scope its arithmetic needs.
//
// Its use: a filtered level that has decided where an intersection point
// lies but whose own error accounting cannot prove the point's coordinates
// within the output tolerance evaluates the same formulas again, from the
// defining doubles, in this type (about 2^-100 relative per operation
// instead of 2^-53), and converts when the bound proves it.
//
// Every operation assumes round to nearest (the error-free transformations
// are exact only there): run it inside a BoundedScope.  u = 2^-53.  Values
// are kept normalised by Two-Sum, so |lo| <= u |hi|.  The bound is
// computed in round to nearest from nonnegative terms and multiplied by
// kInflate = 1 + 2^-40, which covers the at most a dozen roundings
// (each at most u relative) of its own evaluation.  An absolute term
// kTiny = 2^-1000 covers roundings below the normal range; it is itself
// normal, so that the bounds never raise the underflow flag by which the
// cascade detects a falsified filtered stage.  Where an
// error-free transformation could fail (a factor above 2^900, a nonzero
// product below 2^-900, a sum that overflows) the bound becomes +infinity,
// and a NaN anywhere makes it NaN: either way no conversion is proven.
#pragma once

#include <cfenv>
#include <cmath>

#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpRounding.h"
#include "predicates/ZULExpErrorFreeInternal.h"

namespace zulexp_detail {

// Round to nearest from construction, the caller's mode again on every
// path out; switched only when MXCSR does not already say so.
class NearestScope {
 public:
  NearestScope() {
    if (GetSseRound() != FE_TONEAREST) SetRound(FE_TONEAREST);
  }

 private:
  ZULExpRounding guard_;
};

// Round to nearest for the bounded arithmetic below, and on every path out
// the caller's mode and exception flags as they were, inexact excepted: its
// bounds may pass below the normal range (kTiny covers that), and the
// underflow flag is how a cascade recognises a falsified filtered stage,
// which this computation is not.  Inexact may stay raised, as by any other
// arithmetic of the stage that runs it; nothing tests that flag.
#if ZULEXP_INLINE_FENV
// MXCSR alone, read once on entry and once on exit, written only when the
// mode must change or a flag other than inexact was raised (the arithmetic
// is SSE; the x87 fields are not touched).  Every line-circle conversion
// opens one, and each read of a control register is a microcoded store
// that the next load waits for.
class BoundedScope {
 public:
  BoundedScope() noexcept : saved_(ReadMxcsr()) {
    if (SseRoundIn(saved_) != FE_TONEAREST) WriteRoundingModes(FE_TONEAREST, 0, FE_TONEAREST, saved_, false);
  }
  ~BoundedScope() {
    const unsigned int now = ReadMxcsr();
    const unsigned int want = (saved_ & ~kInexact) | (now & kInexact);
    if (now == want) return;
    if (SseRoundIn(now) != SseRoundIn(saved_)) CountModeSwitch();
    WriteMxcsr(want);
  }
  BoundedScope(const BoundedScope&) = delete;
  BoundedScope& operator=(const BoundedScope&) = delete;

 private:
  static constexpr unsigned int kInexact = FE_INEXACT;
  unsigned int saved_;
};
#else
class BoundedScope {
 public:
  BoundedScope() noexcept : flags_(SaveSseFlags()) {}
  // The flags are put back here, then the member's destructor puts back
  // the mode, which leaves the flags alone.
  ~BoundedScope() { RestoreSseFlags(flags_ | (SaveSseFlags() & static_cast<unsigned int>(FE_INEXACT))); }
  BoundedScope(const BoundedScope&) = delete;
  BoundedScope& operator=(const BoundedScope&) = delete;

 private:
  unsigned int flags_;
  NearestScope nearest_;
};
#endif

struct ZULExpBoundedDD {
  static constexpr double kU2 = 0x1p-106;  // u^2
  static constexpr double kInflate = 1.0 + 0x1p-40;
  static constexpr double kTiny = 0x1p-1000;

  double hi = 0.0, lo = 0.0, err = 0.0;

  ZULExpBoundedDD() = default;
  explicit ZULExpBoundedDD(double v) noexcept : hi(v) {}
  ZULExpBoundedDD(double h, double l, double e) noexcept : hi(h), lo(l), err(e) {}

  // An upper bound of |value|.
  double Magnitude() const noexcept { return (std::fabs(hi) + std::fabs(lo)) * kInflate; }

  // s + e = x.hi + y.hi exactly; t = x.lo + y.lo loses at most
  // u (|x.lo| + |y.lo|) <= u^2 S with S = |x.hi| + |y.hi|; w = e + t, with
  // |e| <= u |s| and |t| <= 2u S (1 + u), loses at most about 2u^2 S; the
  // final Two-Sum is exact.  So at most 3u^2 S and change, counted as
  // 4u^2 S.  Two exact doubles (lo and err 0) sum exactly.
  friend ZULExpBoundedDD operator+(const ZULExpBoundedDD& x, const ZULExpBoundedDD& y) noexcept {
    double s, e;
    zulexp_eft::TwoSum(x.hi, y.hi, s, e);
    if (!std::isfinite(s)) return {s, 0.0, INFINITY};
    ZULExpBoundedDD r;
    if (x.lo == 0 && y.lo == 0 && x.err == 0 && y.err == 0) return {s, e, 0.0};  // |e| <= ulp(s) / 2
    const double t = x.lo + y.lo;
    const double w = e + t;
    zulexp_eft::TwoSum(s, w, r.hi, r.lo);
    r.err = (x.err + y.err + 4.0 * kU2 * (std::fabs(x.hi) + std::fabs(y.hi)) + kTiny) * kInflate;
    return r;
  }
  friend ZULExpBoundedDD operator-(const ZULExpBoundedDD& x, const ZULExpBoundedDD& y) noexcept {
    return x + ZULExpBoundedDD(-y.hi, -y.lo, y.err);
  }
  // p + e = x.hi y.hi exactly (no factor above 2^900, no nonzero p below
  // 2^-900); the cross products each lose at most u^2 P (1 + u) with
  // P = |x.hi y.hi|, their sum t at most 2u^2 P (1 + 2u), the omitted
  // x.lo y.lo is at most u^2 P, and w = e + t at most u (u P + 2u P) (1 + u):
  // at most 8u^2 P and change, counted as 9u^2 P.  The propagated part is
  // |x| e_y + |y| e_x + e_x e_y.
  friend ZULExpBoundedDD operator*(const ZULExpBoundedDD& x, const ZULExpBoundedDD& y) noexcept {
    const double ax = std::fabs(x.hi), ay = std::fabs(y.hi);
    if (!(ax <= 0x1p900) || !(ay <= 0x1p900)) return {x.hi * y.hi, 0.0, INFINITY};
    double p, e;
    zulexp_eft::TwoProduct(x.hi, y.hi, p, e);
    if (p != 0 ? std::fabs(p) < 0x1p-900 : (ax != 0 && ay != 0)) return {p, 0.0, INFINITY};
    ZULExpBoundedDD r;
    const double t = x.hi * y.lo + x.lo * y.hi;
    const double w = e + t;
    zulexp_eft::TwoSum(p, w, r.hi, r.lo);
    const bool exact_inputs = x.lo == 0 && y.lo == 0 && x.err == 0 && y.err == 0;
    const double rounding = exact_inputs ? 0.0 : 9.0 * kU2 * (ax * ay) + kTiny;
    r.err = (x.Magnitude() * y.err + y.Magnitude() * x.err + x.err * y.err + rounding) * kInflate;
    return r;
  }
  ZULExpBoundedDD& operator+=(const ZULExpBoundedDD& y) noexcept { return *this = *this + y; }
  ZULExpBoundedDD& operator-=(const ZULExpBoundedDD& y) noexcept { return *this = *this - y; }
  ZULExpBoundedDD& operator*=(const ZULExpBoundedDD& y) noexcept { return *this = *this * y; }
  void FlipSign() noexcept {
    hi = -hi;
    lo = -lo;
  }
  // Certainly positive or negative: |value| above the bound.
  bool CertainlyPositive() const noexcept { return hi > 0 && hi - std::fabs(lo) * 2.0 > err * kInflate; }
  bool CertainlyNegative() const noexcept { return hi < 0 && -hi - std::fabs(lo) * 2.0 > err * kInflate; }
  // A lower bound of |value| (0 when none is proven).
  double MagnitudeLowerBound() const noexcept {
    const double m = (std::fabs(hi) - 2.0 * std::fabs(lo) - err * kInflate) * (1.0 - 0x1p-50);
    return m > 0 ? m : 0.0;
  }
};

// x / y.  q1 = fl(x.hi / y.hi); x.hi - p (p + pe = q1 y.hi) is exact by
// Sterbenz; the residual r = x - q1 y is formed with four roundings, each
// at most u times a partial result below 4u |x.hi|: at most 10u^2 |x.hi|;
// q2 = fl(r / y.hi) differs from r / y by at most 2u |r / y.hi| (the
// neglected y.lo and the rounding), below 8u^2 |x.hi / y.hi|.  So the
// double-double q1 + q2 is within 18u^2 |x.hi / y.hi| (1 + 4u) of x / y,
// counted as 24u^2 |q1|.  Propagated: (e_x + |q| e_y) / (|y| - e_y).
inline ZULExpBoundedDD BoundedQuotient(const ZULExpBoundedDD& x, const ZULExpBoundedDD& y) noexcept {
  using B = ZULExpBoundedDD;
  const double ymin = y.MagnitudeLowerBound();
  const double ax = std::fabs(x.hi), ay = std::fabs(y.hi);
  if (!(ymin > 0) || !(ax <= 0x1p900) || !(ay <= 0x1p900) || !(ay >= 0x1p-900) || !(ax == 0 || ax >= 0x1p-900))
    return {0.0, 0.0, INFINITY};
  const double q1 = x.hi / y.hi;
  if (q1 != 0 ? !(std::fabs(q1) >= 0x1p-900 && std::fabs(q1) <= 0x1p900) : ax != 0) return {q1, 0.0, INFINITY};
  double p, pe;
  zulexp_eft::TwoProduct(q1, y.hi, p, pe);
  const double r = (((x.hi - p) - pe) + x.lo) - q1 * y.lo;
  const double q2 = r / y.hi;
  B q;
  zulexp_eft::TwoSum(q1, q2, q.hi, q.lo);
  const double rounding = 24.0 * B::kU2 * std::fabs(q1) + B::kTiny;
  q.err = ((x.err + q.Magnitude() * y.err) / ymin * B::kInflate + rounding) * B::kInflate;
  return q;
}

// sqrt(x) for x certainly positive.  s0 = fl(sqrt(x.hi)); the residual
// x - s0^2 (h - p exact by Sterbenz, three more roundings of partial
// results below 5u h) is within 10u^2 h; the Newton step s0 + r / (2 s0)
// differs from sqrt(x) by at most (sqrt(x) - s0)^2 / (2 s0) <= u^2 s0
// (1 + 3u), the residual's error and the division's rounding add 5u^2 s0
// and 3u^2 s0: within 9u^2 s0 and change, counted as 16u^2 s0.
// Propagated: |sqrt(a) - sqrt(b)| <= |a - b| / (sqrt(a) + sqrt(b)), both
// at least sqrt(min), so at most e_x / sqrt(min).
inline ZULExpBoundedDD BoundedSquareRoot(const ZULExpBoundedDD& x) noexcept {
  using B = ZULExpBoundedDD;
  const double xmin = x.MagnitudeLowerBound();
  if (!x.CertainlyPositive() || !(xmin >= 0x1p-900) || !(x.hi <= 0x1p900)) return {0.0, 0.0, INFINITY};
  const double s0 = std::sqrt(x.hi);
  double p, pe;
  zulexp_eft::TwoProduct(s0, s0, p, pe);
  const double r = ((x.hi - p) - pe) + x.lo;
  const double s1 = r / (2.0 * s0);
  B s;
  zulexp_eft::TwoSum(s0, s1, s.hi, s.lo);
  const double root_min = std::sqrt(xmin) * (1.0 - 0x1p-50);
  s.err = (x.err / root_min * B::kInflate + 16.0 * B::kU2 * s0 + B::kTiny) * B::kInflate;
  return s;
}

// The root (b - sqrt(b^2 - a c)) / a (minus) or (b + sqrt(...)) / a of
// a t^2 - 2 b t + c, a certainly positive, the discriminant certainly
// positive; the smaller-magnitude root in the form without cancellation,
// c / (b + s) or c / (b - s), where b's sign is certain.  Bound +infinity
// when a premise is not proven.
// s = sqrt(b^2 - a c), the square root the two roots share.
inline ZULExpBoundedDD DiscriminantRoot(const ZULExpBoundedDD& a, const ZULExpBoundedDD& b,
                                        const ZULExpBoundedDD& c) noexcept {
  return BoundedSquareRoot(b * b - a * c);
}

// The root from s = DiscriminantRoot(a, b, c).
inline ZULExpBoundedDD QuadraticRootBounded(const ZULExpBoundedDD& a, const ZULExpBoundedDD& b,
                                            const ZULExpBoundedDD& c, const ZULExpBoundedDD& s,
                                            bool minus) noexcept {
  if (!a.CertainlyPositive() || !(s.err < INFINITY)) return {0.0, 0.0, INFINITY};
  if (b.CertainlyPositive()) return minus ? BoundedQuotient(c, b + s) : BoundedQuotient(b + s, a);
  if (b.CertainlyNegative()) return minus ? BoundedQuotient(b - s, a) : BoundedQuotient(c, b - s);
  return BoundedQuotient(minus ? b - s : b + s, a);
}

inline ZULExpBoundedDD QuadraticRootBounded(const ZULExpBoundedDD& a, const ZULExpBoundedDD& b,
                                            const ZULExpBoundedDD& c, bool minus) noexcept {
  return QuadraticRootBounded(a, b, c, DiscriminantRoot(a, b, c), minus);
}

// oc + v to a double within about one ulp of max(|oc + v|, |oc|), when v's
// bound proves it (ZULExpPreparedCurve.cpp).  Round to nearest.
bool RoundedBoundedCoordinate(const ZULExpBoundedDD& v, double oc, double& out);

}  // namespace zulexp_detail
