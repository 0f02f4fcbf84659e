// Candidate pairs by testing every pair of boxes.
#include "intersect/ZULExpSweepLineBoxRejectionInternal.h"

#include <algorithm>

namespace {

// Closed boxes; every comparison with a NaN side is false, so such a box
// overlaps nothing.
bool Overlap(const ZULExpBoundingBox& a, const ZULExpBoundingBox& b) {
  return a.x_min <= b.x_max && b.x_min <= a.x_max && a.y_min <= b.y_max && b.y_min <= a.y_max;
}

}  // namespace

void ZULExpSweepLineBoxRejection::ComputeCandidates(const std::vector<std::size_t>& indices, const BoxFunction& box,
                                                    std::vector<std::deque<std::size_t>>& result) {
  std::vector<std::size_t> sorted(indices);
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t a = 0; a < sorted.size(); ++a) {
    for (std::size_t b = a + 1; b < sorted.size(); ++b) {
      if (sorted[a] == sorted[b] || !Overlap(box(sorted[a]), box(sorted[b]))) continue;
      result[sorted[a]].push_back(sorted[b]);
      result[sorted[b]].push_back(sorted[a]);
    }
  }
  for (std::size_t i : sorted) std::sort(result[i].begin(), result[i].end());
}

void ZULExpSweepLineBoxRejection::ComputeCandidatesBetween(const std::vector<std::size_t>& indices_a,
                                                           const BoxFunction& box_a,
                                                           const std::vector<std::size_t>& indices_b,
                                                           const BoxFunction& box_b,
                                                           std::vector<std::deque<std::size_t>>& result_a,
                                                           std::vector<std::deque<std::size_t>>& result_b) {
  std::vector<std::size_t> sa(indices_a), sb(indices_b);
  std::sort(sa.begin(), sa.end());
  std::sort(sb.begin(), sb.end());
  for (std::size_t i : sa) {
    for (std::size_t j : sb) {
      if (!Overlap(box_a(i), box_b(j))) continue;
      result_a[i].push_back(j);
      result_b[j].push_back(i);
    }
  }
}
