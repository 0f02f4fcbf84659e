#include "curves/ZULExpOrientation.h"

#include "curves/ZULExpLazyEvaluationInternal.h"
#include "numbers/ZULExpFPConfigInternal.h"

// d = ax*by - ay*bx over T, from the four coordinate differences.
//
// Over ZULExpDynamic the differences have count 1 and the products count 3,
// so d has count 4, bound B = |ax||by| + |ay||bx| and threshold 6u B
// (u = 2^-53).  In round to nearest the error of d before its last rounding
// is at most 3u B (plus O(u^2)), well inside.
//
// The threshold also holds when the caller runs in a directed mode, where
// each of the six roundings before the last may cost up to 2u.  Write the
// computed products as P = ax by (1+d1)(1+d2)(1+d3), Q = ay bx (1+d4)(1+d5)(1+d6).
// A wrong sign needs |exact d| below the error, hence P and Q of one sign and
// equal to within O(u); say both positive.  To first order the error is
// P (d1 + d2 + d3) - Q (d4 + d5 + d6).  Toward zero, every d_i <= 0, so the
// two groups partly cancel: at most 3 * 2u * max(P, Q) ~ 3u B.  Upward, a
// positive product rounds up, d3, d6 >= 0, and the -Q d6 term can only
// shrink a positive error (symmetrically d3 a negative one): at most
// 5 * 2u * max(P, Q) ~ 5u B.  Downward is the mirror image.  Each case stays
// below 6u B by a margin of order u B, which dwarfs the O(u^2) terms and the
// rounding of the threshold itself.  The final subtraction cannot change the
// sign (monotone rounding without underflow), and any underflow or overflow
// discards the stage.
template <class T>
ZULExpSign_t ZULExpOrientationComputation::operator()() const {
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

template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpDynamic>() const;
template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpInterval>() const;
template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpFloatRingExtensionTS>() const;

ZULExpSign_t ZULExpOrientation(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1, const ZULExpPoint2D& p2) {
  ZULExpOrientationComputation computation(p0, p1, p2);
  return ZULExpLazyEvaluation(computation);
}
