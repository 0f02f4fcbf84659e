/*
 * Answers the loader's marker query with a constant, touching no state.
 */
#include "numbers/ZULExpLibrary.h"

#include "numbers/ZULExpFPConfigInternal.h"

extern "C" int VELDAN_TEMBA_INTERNAL_ZULMathExactPredicates() { return 1; }
