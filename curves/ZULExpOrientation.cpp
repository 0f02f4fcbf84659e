#include "curves/ZULExpOrientation.h"

#include <type_traits>

#include "curves/ZULExpLazyEvaluationInternal.h"
#include "numbers/ZULExpDownwardIntervalInternal.h"
#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpFenvInternal.h"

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

// The determinant over T, from the coordinates: one kernel for the three
// cascade types.  Compound operators on the owned differences: over the
// exact type the products and the difference then reuse the differences'
// limbs.
template <class T>
T OrientationDeterminant(double x0, double y0, double x1, double y1, double x2, double y2) {
  T ax = ZULExpDifference<T>(x1, x0);
  T ay = ZULExpDifference<T>(y1, y0);
  const T bx = ZULExpDifference<T>(x2, x0);
  const T by = ZULExpDifference<T>(y2, y0);
  ax *= by;  // ax * by
  ay *= bx;  // ay * bx
  ax -= ay;
  return ax;
}

// The interval stage: the kernel over ZULExpDownwardInterval.  Run on its
// own (kSetMode), it makes one rounding-mode check (and, when the mode is
// not yet toward minus infinity, one switch) for the seven operations
// instead of one per ZULExpInterval operator; inside the cascade the stage's
// rounding has already set the mode and the kernel runs unprotected.  The
// coordinates pass through barriers on both sides of the mode check (the
// cascade's switch is an asm statement with a memory clobber before the
// loads), so that no arithmetic starts before it; the result ends pass
// through one before the sign is read.
template <bool kSetMode>
ZULExpSign_t IntervalOrientationSign(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1,
                                     const ZULExpPoint2D& p2) {
  using zulexp_detail::FPBarrier;
  double c[6] = {p0.x, p0.y, p1.x, p1.y, p2.x, p2.y};
  for (double& v : c) FPBarrier(v);
  if constexpr (kSetMode) {
    zulexp_detail::EnterDownward();
    for (double& v : c) FPBarrier(v);
  }
  ZULExpDownwardInterval d = OrientationDeterminant<ZULExpDownwardInterval>(c[0], c[1], c[2], c[3], c[4], c[5]);
  d.FenceEnds();
  return d.Sign();
}

// The orientation as the cascade's step: the computation object's stages,
// except that the interval level relies on the stage's rounding.
class OrientationStep : public zulexp_detail::LazyPlainStep<ZULExpOrientationComputation> {
 public:
  OrientationStep(ZULExpOrientationComputation& computation, const ZULExpPoint2D& p0, const ZULExpPoint2D& p1,
                  const ZULExpPoint2D& p2) noexcept
      : LazyPlainStep(computation), p0_(p0), p1_(p1), p2_(p2) {}
  template <class T>
  int operator()() {
    if constexpr (std::is_same_v<T, ZULExpInterval>) {
      return IntervalOrientationSign<false>(p0_, p1_, p2_);
    } else {
      return LazyPlainStep::template operator()<T>();
    }
  }

 private:
  const ZULExpPoint2D& p0_;
  const ZULExpPoint2D& p1_;
  const ZULExpPoint2D& p2_;
};

}  // namespace

template <class T>
ZULExpSign_t ZULExpOrientationComputation::operator()() const {
  if constexpr (std::is_same_v<T, ZULExpInterval>) {
    return IntervalOrientationSign<true>(p0_, p1_, p2_);
  } else {
    return OrientationDeterminant<T>(p0_.x, p0_.y, p1_.x, p1_.y, p2_.x, p2_.y).Sign();
  }
}

template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpDynamic>() const;
template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpInterval>() const;
template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpFloatRingExtensionTS>() const;

ZULExpSign_t ZULExpOrientation(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1, const ZULExpPoint2D& p2) {
  ZULExpOrientationComputation computation(p0, p1, p2);
  OrientationStep step(computation, p0, p1, p2);
  return static_cast<ZULExpSign_t>(zulexp_detail::RunLazyCascade(step, zulexp_detail::LazyAllStages{}));
}
