// The two-curve entry point: the context from the options, the pair entry
// of the two curves' types (arc-arc, arc-segment, segment-arc,
// segment-segment), and the exchange that puts a single point first.
#include "intersect/ZULExpIntersect.h"

#include <utility>

#include "kernels/ZULExpEvaluationContextInternal.h"
#include "kernels/ZULExpPairCascadeInternal.h"

int ZULExpIntersect(const ZULExpObject2D& first, const ZULExpObject2D& second,
                    const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                    ZULExpIntersectionPoint& p1, ZULExpIntersectionPoint& p2) {
  const ZULExpEvaluationContext context(options, control);
  const int status = ZULExpIntersectPairOfCurves(first, second, context, p1, p2);
  if (!p1.defined && p2.defined) std::swap(p1, p2);
  return status;
}
