// Candidate pairs of a batch: the pairs of curves whose boxes overlap.
//
// Boxes are closed: boxes that only touch are candidates; a box with a NaN
// side overlaps nothing.  Result element i (the caller sizes the result to
// cover every index) lists the candidates of index i in ascending order.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "curves/ZULExpBoundingBox.h"

class ZULExpSweepLineBoxRejection {
 public:
  using BoxFunction = std::function<const ZULExpBoundingBox&(std::size_t)>;
  // One set against itself: each unordered pair {i, j} is listed under i
  // (as j) and under j (as i); an index is never its own candidate.
  static void ComputeCandidates(const std::vector<std::size_t>& indices, const BoxFunction& box,
                                std::vector<std::deque<std::size_t>>& result);
  // Two sets: A's element i lists indices of B, B's element j indices of A.
  static void ComputeCandidatesBetween(const std::vector<std::size_t>& indices_a, const BoxFunction& box_a,
                                       const std::vector<std::size_t>& indices_b, const BoxFunction& box_b,
                                       std::vector<std::deque<std::size_t>>& result_a,
                                       std::vector<std::deque<std::size_t>>& result_b);
};
