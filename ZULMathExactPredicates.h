// ZULMathExactPredicates: exact and robust geometric predicates, exact
// number types and exact intersection of 2D segments and circular arcs.
// Include this one header and link the one target.
#pragma once

#include "numbers/ZULExpSign.h"
#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpLibrary.h"
#include "numbers/ZULExpRounding.h"
#include "numbers/ZULExpDifference.h"
#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpInterval.h"
#include "curves/ZULExpPoint2D.h"
#include "numbers/ZULExpBigIntegerTS.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "curves/ZULExpBoundingBox.h"
#include "curves/ZULExpLazinessControl.h"
#include "curves/ZULExpOrientation.h"
#include "curves/ZULExpObject2D.h"
#include "curves/ZULExpSegment2D.h"
#include "curves/ZULExpArc2D.h"
#include "predicates/ZULExpFPExpansion.h"
#include "predicates/ZULExpShewchuk.h"
#include "predicates/ZULExpSignOfDeterminant.h"
#include "numbers/ZULExpRationalNumber.h"
#include "numbers/ZULExpQuadraticNumber.h"
#include "numbers/ZULExpFloatFieldExtensionTS.h"
#include "kernels/ZULExpIntersectOptions.h"
#include "kernels/ZULExpIntersectionPoint.h"
