// Conversions of tagged numbers, and the library's instances of the tagged
// operations for the three cascade types (hidden: the kernels use them,
// callers of the library do not).
#include "numbers/ZULExpAlgebraicNumberInternal.h"
#include "numbers/ZULExpDownwardIntervalInternal.h"
#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpInterval.h"

#include <type_traits>

// The filtered levels' numbers are copied as bytes (see the class).
#if ZULEXP_CONDITIONALLY_TRIVIAL
static_assert(std::is_trivially_copyable_v<ZULExpAlgebraicNumber<ZULExpDynamic>>);
static_assert(std::is_trivially_copyable_v<ZULExpAlgebraicNumber<ZULExpInterval>>);
static_assert(std::is_trivially_copyable_v<ZULExpAlgebraicNumber<ZULExpDownwardInterval>>);
#endif

namespace {

// The interval instance converts its quadratic numbers without refinement.
bool QuadraticRefinement(bool refined, const ZULExpDynamic*) { return refined; }
bool QuadraticRefinement(bool, const ZULExpInterval*) { return false; }
bool QuadraticRefinement(bool refined, const ZULExpFloatRingExtensionTS*) { return refined; }

}  // namespace

template <class T>
double ToDouble(bool refined, double offset, const ZULExpAlgebraicNumber<T>& x) {
  using zulexp_detail::Approximation;
  switch (x.kind) {
    case ZULExpNUMBERUNDEF:
      throw "ToDouble ZULExpNUMBERUNDEF";
    case ZULExpNUMBERPLAIN:
      if constexpr (zulexp_detail::ExactNumber<T>) {
        return ToDouble(refined, offset, x.plain);
      } else {
        return Approximation(x.plain) + offset;
      }
    case ZULExpNUMBERRATIONAL:
      if constexpr (zulexp_detail::ExactNumber<T>) {
        return ToDouble(refined, offset, x.rational);
      } else {
        return Approximation(x.rational.numerator) / Approximation(x.rational.denominator) + offset;
      }
    default:
      return ToDouble(QuadraticRefinement(refined, static_cast<const T*>(nullptr)), offset, x.quadratic);
  }
}

#define ZULEXP_INSTANTIATE_TAGGED_OPERATIONS(T)                                                 \
  template ZULExpAlgebraicNumber<T> operator-(const ZULExpAlgebraicNumber<T>&, const T&);       \
  template ZULExpAlgebraicNumber<T> MultiplyByScalar(const ZULExpAlgebraicNumber<T>&, const T&, \
                                                     ZULExpSign_t);                             \
  template ZULExpSign_t ZULExpCompareNumbers(const ZULExpAlgebraicNumber<T>&,                   \
                                             const ZULExpAlgebraicNumber<T>&);                  \
  template double ToDouble(bool, double, const ZULExpAlgebraicNumber<T>&);

ZULEXP_INSTANTIATE_TAGGED_OPERATIONS(ZULExpDynamic)
ZULEXP_INSTANTIATE_TAGGED_OPERATIONS(ZULExpInterval)
ZULEXP_INSTANTIATE_TAGGED_OPERATIONS(ZULExpFloatRingExtensionTS)

// The interval stages' own type, hidden like the type: the operations the
// pair kernels use at the interval level (no conversion: a point found at
// that level is converted through its enclosure, see AcceptPoint).
template ZULExpAlgebraicNumber<ZULExpDownwardInterval> operator-(const ZULExpAlgebraicNumber<ZULExpDownwardInterval>&,
                                                                 const ZULExpDownwardInterval&);
template ZULExpAlgebraicNumber<ZULExpDownwardInterval> MultiplyByScalar(
    const ZULExpAlgebraicNumber<ZULExpDownwardInterval>&, const ZULExpDownwardInterval&, ZULExpSign_t);
template ZULExpSign_t ZULExpCompareNumbers(const ZULExpAlgebraicNumber<ZULExpDownwardInterval>&,
                                           const ZULExpAlgebraicNumber<ZULExpDownwardInterval>&);
