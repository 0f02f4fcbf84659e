// The explicit instantiations of the exported rational and quadratic
// number operations, one list for every cascade number type.
#pragma once

#include "numbers/ZULExpQuadraticNumberImplInternal.h"

// Expands, for one number type T, to explicit instantiation definitions that make the compiler
// emit the comparisons, MultiplyByScalar and SignOf; nothing is emitted until the macro is used.
// The template bodies must be visible at that point, which the include above ensures, and helpers
// such as CompareSameRoots are then instantiated implicitly. Use it at global scope, once per T in
// the whole program, since a second explicit instantiation definition breaks the one-definition
// rule. The included header defines the same macro, which the preprocessor accepts only while both
// replacement lists match, so change them together.
#define ZULEXP_INSTANTIATE_ALGEBRAIC_COMPARISONS(T)                                                \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpRationalNumber<T>&,                    \
                                                const ZULExpRationalNumber<T>&);                   \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpRationalNumber<T>&, const T&);         \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpQuadraticNumber<T>&,                   \
                                                const ZULExpQuadraticNumber<T>&);                  \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpQuadraticNumber<T>&,                   \
                                                const ZULExpRationalNumber<T>&);                   \
  template ZULExpSign_t ZULExpCompareNumbers<T>(const ZULExpQuadraticNumber<T>&, const T&);        \
  template ZULExpQuadraticNumber<T> MultiplyByScalar<T>(const ZULExpQuadraticNumber<T>&, const T&, \
                                                        ZULExpSign_t);                             \
  template ZULExpSign_t SignOf<T>(const ZULExpQuadraticNumber<T>&);
