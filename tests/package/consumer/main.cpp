// A consumer built with default flags against the installed package.
#include <ZULMathExactPredicates.h>

#include <cstdio>
#include <deque>
#include <vector>

// Exercises interval arithmetic and both intersection overloads, returning 1 at the first failed
// check and 0 otherwise. The rounding guard precedes the first interval and lives until main
// returns, so every later call runs under it. Segment y = 3 meets the radius-5 arc where x^2 = 25
// - 9, at x = 4 and -4, hence two points; x = 0 meets it once, at (0, 5).
int main() {
  if (VELDAN_TEMBA_INTERNAL_ZULMathExactPredicates() != 1) return 1;
  ZULExpRounding guard;
  ZULExpInterval i(1.0);
  i *= ZULExpInterval(3.0);
  std::printf("consumer: [%g, %g]\n", i.LowerBound(), i.UpperBound());
  if (i.Sign() != ZULExpPOSITIVE) return 1;
  const ZULExpSegment2D s(-6, 3, 6, 3);
  const ZULExpArc2D a(5, 0, 0, 5, -5, 0, true);
  ZULExpLazinessControl control;
  ZULExpIntersectionPoint p1, p2;
  const int n = ZULExpIntersect(s, a, ZULExpIntersectOptions(), control, p1, p2);
  std::printf("consumer: %d points, (%g, %g) (%g, %g)\n", n, p1.x, p1.y, p2.x, p2.y);
  if (n != 2) return 1;
  ZULExpSegment2D v(0, -6, 0, 6);
  ZULExpArc2D b(5, 0, 0, 5, -5, 0, true);
  const std::vector<ZULExpObject2D*> curves = {&b, &v};
  std::vector<std::deque<ZULExpIntersectionPoint>> per_curve;
  const int inside = ZULExpIntersect(curves, ZULExpIntersectOptions(), control, per_curve);
  std::printf("consumer: %d point inside the vector\n", inside);
  return inside == 1 && per_curve.size() == 2 ? 0 : 1;
}
