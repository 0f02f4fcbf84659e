// Ordering the points of a batch: the records found on one curve sorted
// along it, and the records of a pair list sorted lexicographically by
// their exact coordinates and numbered by distinct location.  Both orders
// are decided by comparison cascades (dynamic, interval, exact under the
// switches of the context's ZULExpLazinessControl, counted in its
// Comparisons row).
//
// Every record must belong to a pair state whose curves were prepared with
// one translation origin shared by all the records of the list (a driver
// has one origin), since the comparisons read the records' points in
// translated coordinates.
//
// Statuses: 0 sorted; -1 two points at one place with `strict`; -2 a
// comparison no enabled stage could decide (the list is then in some order,
// every record still in it exactly once); another negative value: a
// preparation or a re-run pair kernel failed with it.  The context's first
// driver byte is set when a comparison along a curve reported equal
// positions as an error (or failed), the second when a comparison was
// undecided (or, in the lexicographic sort, failed); neither is ever
// cleared here, and a byte already set when a sort starts makes it fail
// too (the drivers stop at the first failing list).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "kernels/ZULExpEvaluationContextInternal.h"
#include "kernels/ZULExpIntersectionRecord.h"
#include "kernels/ZULExpPreparedCurve.h"

// Sorts `list` (records found on `own`; each record's state gives its
// pair's two prepared curves, own being first or second) along `own`, from
// its extremity1 to its extremity2.  Two points at one place come in the
// order of their other curves' indices (smaller first) unless `strict`.
int ZULExpSortAlongCurve(std::span<ZULExpIntersectionRecord*> list, ZULExpPreparedCurve& own,
                         ZULExpEvaluationContext& context);

// Sorts pair-list records lexicographically by exact coordinates (x, then
// y) and writes each record's driver_sequence as its location number (0
// for the first distinct location, one more at each new location).  On a
// negative status the location numbers are not written.
int ZULExpSortLexicographically(std::vector<ZULExpIntersectionRecord*>& list, ZULExpEvaluationContext& context);

// One comparison of the lexicographic order: 1 when a comes before b (a
// smaller x, or the same x and a smaller y), 0 when it does not, -2
// undecided, another negative value when a preparation or a re-run pair
// kernel failed.
int ZULExpCompareLexicographically(ZULExpIntersectionRecord& a, ZULExpIntersectionRecord& b,
                                   const ZULExpEvaluationContext& context);

// A stable merge sort that is safe with any comparator: every merge step
// moves one element from one of two runs, so the result is a permutation of
// the input whatever `less` answers, even when it is not a strict weak
// order (the comparisons along a curve answer false both ways when
// undecided, which would make std::sort's behaviour undefined).  A list
// already in order is kept as it is, with n - 1 comparisons; otherwise at
// most about n log2 n comparisons, each of which may be a cascade.  The
// list is written back only at the end, so an exception from `less` leaves
// it as it was.
template <class List, class Less>
void ZULExpMergeSort(List& list, Less less) {
  using T = typename List::value_type;
  const std::size_t n = list.size();
  if (n < 2) return;
  // Most lists of a batch hold a few points: their two work arrays live on
  // the stack.
  constexpr std::size_t kOnStack = 16;
  std::array<T, 2 * kOnStack> stack_buffer;
  std::vector<T> heap_buffer;
  T* from = stack_buffer.data();
  T* to = from + kOnStack;
  if (n > kOnStack) {
    heap_buffer.resize(2 * n);
    from = heap_buffer.data();
    to = from + n;
  }
  std::copy(list.begin(), list.end(), from);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = lo + width < n ? lo + width : n;
      const std::size_t hi = mid + width < n ? mid + width : n;
      std::size_t i = lo, j = mid, k = lo;
      // Two runs already in order need one comparison.
      if (mid < hi && less(from[mid], from[mid - 1])) {
        while (i < mid && j < hi) {
          // Ties take the left run first: stability.
          if (less(from[j], from[i])) {
            to[k++] = from[j++];
          } else {
            to[k++] = from[i++];
          }
        }
      }
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    std::swap(from, to);
  }
  std::copy(from, from + n, list.begin());
}
