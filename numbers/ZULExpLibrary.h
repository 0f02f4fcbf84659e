// Library marker: lets a loader check that this is the exact-predicates
// library.  Always returns 1.
#pragma once

#include "numbers/ZULExpExport.h"

extern "C" ZULEXP_API int VELDAN_TEMBA_INTERNAL_ZULMathExactPredicates();
