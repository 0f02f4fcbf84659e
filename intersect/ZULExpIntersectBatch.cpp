// The batch entry points: the context from the options, the driver of the
// inputs' kind, its run.  The driver and everything it prepared live on
// this frame and are released on every path, exceptions included.
#include "intersect/ZULExpDriversInternal.h"
#include "intersect/ZULExpIntersect.h"

int ZULExpIntersect(const std::initializer_list<std::pair<const ZULExpObject2D*, const ZULExpObject2D*>>& pairs,
                    const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                    std::vector<ZULExpIntersectionPoint>& points) {
  // Not const, unlike the context of the two-curve call: the batch sorts raise driver_flag1 and
  // driver_flag2 on it and read them back to choose their status. Building one per call keeps the
  // flags of one call out of the next.
  ZULExpEvaluationContext context(options, control);
  ZULMathExp::IntersectionsForPairList driver(pairs, context, points);
  return driver.Run();
}

int ZULExpIntersect(const ZULExpObject2D& curve, const std::vector<ZULExpObject2D*>& curves,
                    const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                    std::deque<ZULExpIntersectionPoint>& points) {
  ZULExpEvaluationContext context(options, control);
  // Only the single curve's type picks the driver; `curves` may mix arcs and segments in both
  // cases.
  if (curve.Type() == ZULExpObject2D::Arc) {
    ZULMathExp::IntersectionsForArcAgainstVector driver(curve, curves, context, points);
    return driver.Run();
  }
  ZULMathExp::IntersectionsForSegmentAgainstVector driver(curve, curves, context, points);
  return driver.Run();
}

int ZULExpIntersect(const std::vector<ZULExpObject2D*>& first, const std::vector<ZULExpObject2D*>& second,
                    const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                    std::vector<std::deque<ZULExpIntersectionPoint>>& points1,
                    std::vector<std::deque<ZULExpIntersectionPoint>>& points2) {
  ZULExpEvaluationContext context(options, control);
  // points1 belongs to `first` and points2 to `second`. Both have the same type, so exchanging
  // them would still compile but file points under the wrong curves.
  ZULMathExp::IntersectionsForVectorAgainstVector driver(first, second, context, points1, points2);
  return driver.Run();
}

int ZULExpIntersect(const std::vector<ZULExpObject2D*>& curves, const ZULExpIntersectOptions& options,
                    ZULExpLazinessControl& control, std::vector<std::deque<ZULExpIntersectionPoint>>& points) {
  ZULExpEvaluationContext context(options, control);
  // Three segments crossing pairwise leave six records, two in each deque, and the call returns 3.
  ZULMathExp::IntersectionsInsideVector driver(curves, context, points);
  return driver.Run();
}
