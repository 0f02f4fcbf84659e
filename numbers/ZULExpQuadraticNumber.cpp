// Exported instances of the rational and quadratic number operations for
// the filtered types, and their closed-form conversions to double.  The
// exact type's instances are in ZULExpQuadraticNumberExact.cpp.
#include "numbers/ZULExpQuadraticNumber.h"

#include <cmath>

#include "numbers/ZULExpDownwardIntervalInternal.h"
#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpQuadraticNumberImplInternal.h"

ZULEXP_INSTANTIATE_ALGEBRAIC_COMPARISONS(ZULExpDynamic)
ZULEXP_INSTANTIATE_ALGEBRAIC_COMPARISONS(ZULExpInterval)
// The interval stages' own type: hidden instances (the type itself is
// hidden, which makes every instance over it hidden too), for the pair
// kernels' interval level.
ZULEXP_INSTANTIATE_ALGEBRAIC_COMPARISONS(ZULExpDownwardInterval)

// (B -+ sqrt(B^2 - A C)) / A + offset on the approximations, the square root
// of a non-positive discriminant taken as 0.  A = 0 gives the IEEE quotient
// (an infinity or NaN); nothing here can fail.
template <class T>
double ToDouble(bool /*refined*/, double offset, const ZULExpQuadraticNumber<T>& q) {
  using zulexp_detail::Approximation;
  const double a = Approximation(q.a), b = Approximation(q.b), c = Approximation(q.c);
  const double delta = b * b - a * c;
  const double r = delta > 0 ? std::sqrt(delta) : 0.0;
  return (q.is_minus_root ? b - r : b + r) / a + offset;
}

template double ToDouble<ZULExpDynamic>(bool, double, const ZULExpQuadraticNumber<ZULExpDynamic>&);
template double ToDouble<ZULExpInterval>(bool, double, const ZULExpQuadraticNumber<ZULExpInterval>&);
