#include "curves/ZULExpOrientation.h"

#include <type_traits>

#include "curves/ZULExpLazyEvaluationInternal.h"
#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpFPStatusInternal.h"
#include "numbers/ZULExpIntervalEndsInternal.h"

// d = ax*by - ay*bx over T, from the four coordinate differences.
//
// Over ZULExpDynamic the differences have count 1 and the products count 3,
// so d has count 4, bound B = |ax||by| + |ay||bx| and threshold 6u B
// (u = 2^-53).  In round to nearest the error of d before its last rounding
// is at most 3u B (plus O(u^2)), well inside.
//
// In a directed mode the filter doubles its threshold (12u B), although the
// orientation would not need it: with P = ax by (1+d1)(1+d2)(1+d3) and
// Q = ay bx (1+d4)(1+d5)(1+d6) of one sign (otherwise no cancellation), the
// signs of the rounding errors follow the signs of the rounded values, so
// that at most five of the six roundings can add up (at most 5u B upward or
// downward, 3u B toward zero).  The final subtraction cannot change the sign
// (monotone rounding without underflow), and any underflow or overflow
// discards the stage.
namespace {

// The interval instance, chained on end points: one rounding-mode check
// (and, when the mode is not yet toward minus infinity, one switch) for the
// seven operations instead of one per operator.  The end points are those
// the operators give, bit for bit: the same formulas on the same operands.
// The coordinates pass through barriers on both sides of the mode check,
// so that no arithmetic starts before it; the result ends pass through one
// before the sign is read.
ZULExpSign_t IntervalOrientationSign(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1,
                                     const ZULExpPoint2D& p2) {
  using zulexp_detail::FPBarrier;
  double c[6] = {p0.x, p0.y, p1.x, p1.y, p2.x, p2.y};
  for (double& v : c) FPBarrier(v);
  if (zulexp_detail::GetRound() != FE_DOWNWARD) {
    zulexp_detail::CountModeSwitch();
    zulexp_detail::SetRound(FE_DOWNWARD);
  }
  for (double& v : c) FPBarrier(v);
  // Each difference is [a, a] - [b, b], as ZULExpDifference forms it.
  double axl, axh, ayl, ayh, bxl, bxh, byl, byh;
  zulexp_detail::IntervalDifferenceEnds(c[2], c[2], c[0], c[0], axl, axh);
  zulexp_detail::IntervalDifferenceEnds(c[3], c[3], c[1], c[1], ayl, ayh);
  zulexp_detail::IntervalDifferenceEnds(c[4], c[4], c[0], c[0], bxl, bxh);
  zulexp_detail::IntervalDifferenceEnds(c[5], c[5], c[1], c[1], byl, byh);
  double pl, ph, ql, qh, dl, dh;
  zulexp_detail::IntervalProductEnds(axl, axh, byl, byh, pl, ph);  // ax * by
  zulexp_detail::IntervalProductEnds(ayl, ayh, bxl, bxh, ql, qh);  // ay * bx
  zulexp_detail::IntervalDifferenceEnds(pl, ph, ql, qh, dl, dh);
  FPBarrier(dl);
  FPBarrier(dh);
  return ZULExpInterval(dl, dh).Sign();
}

}  // namespace

template <class T>
ZULExpSign_t ZULExpOrientationComputation::operator()() const {
  if constexpr (std::is_same_v<T, ZULExpInterval>) {
    return IntervalOrientationSign(p0_, p1_, p2_);
  } else {
    // Compound operators on the owned differences: over the exact type the
    // products and the difference then reuse the differences' limbs.
    T ax = ZULExpDifference<T>(p1_.x, p0_.x);
    T ay = ZULExpDifference<T>(p1_.y, p0_.y);
    const T bx = ZULExpDifference<T>(p2_.x, p0_.x);
    const T by = ZULExpDifference<T>(p2_.y, p0_.y);
    ax *= by;  // ax * by
    ay *= bx;  // ay * bx
    ax -= ay;
    return ax.Sign();
  }
}

template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpDynamic>() const;
template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpInterval>() const;
template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpFloatRingExtensionTS>() const;

ZULExpSign_t ZULExpOrientation(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1, const ZULExpPoint2D& p2) {
  ZULExpOrientationComputation computation(p0, p1, p2);
  return ZULExpLazyEvaluation(computation);
}
