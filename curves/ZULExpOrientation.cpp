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
// In a directed mode the filter doubles its threshold (12u B), although the
// orientation would not need it: with P = ax by (1+d1)(1+d2)(1+d3) and
// Q = ay bx (1+d4)(1+d5)(1+d6) of one sign (otherwise no cancellation), the
// signs of the rounding errors follow the signs of the rounded values, so
// that at most five of the six roundings can add up (at most 5u B upward or
// downward, 3u B toward zero).  The final subtraction cannot change the sign
// (monotone rounding without underflow), and any underflow or overflow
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
