// The order phase: lists kept in the order they were found, pair-list
// locations numbered by equality of the doubles.
#include "intersect/ZULExpOrderingInternal.h"

int ZULExpSortAlongCurve(std::deque<ZULExpIntersectionRecord*>&, ZULExpPreparedCurve&, ZULExpEvaluationContext&) {
  return 0;
}

int ZULExpSortLexicographically(std::vector<ZULExpIntersectionRecord*>& list, ZULExpEvaluationContext&) {
  std::uint64_t location = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (k > 0 && !(list[k]->x == list[k - 1]->x && list[k]->y == list[k - 1]->y)) ++location;
    list[k]->driver_sequence = location;
  }
  return 0;
}
