// Candidate pairs of a batch: the pairs of indices whose boxes overlap.
//
// Boxes are closed: two boxes are candidates of each other when their
// x-intervals and their y-intervals both overlap, touching included
// (a.x_min <= b.x_max && b.x_min <= a.x_max, and the same in y).  The class
// knows nothing about curves: it works on indices and asks the box function
// for the box of an index.
//
// Results.  `result` is addressed by the index value (element i for index i)
// and sized by the caller to hold every index of the lists.  For every index
// i of a list, the partners of i are appended to element i in ascending
// order, each once; elements of indices outside the lists are not touched.
// In the one-set form the partners are the other indices of the same list
// (never i itself); in the two-set form they are indices of the other list,
// so that a pair (i of A, j of B) appears in A's element i and in B's
// element j.  The index values of one list must be distinct.
//
// Non-finite and empty boxes.  Infinite sides are ordinary ordered values: a
// box reaching to +inf overlaps every box whose interval ends at or beyond
// its start, and a whole-plane box (sides -DBL_MAX..DBL_MAX, or infinite) is
// a candidate of every box with finite sides.  A box with a NaN side, or an
// empty box (x_min > x_max or y_min > y_max), takes part in no pair: its
// element receives nothing and it appears in no other element.  Both forms
// terminate on every input.
//
// Cost.  O(n log n + k) time and O(n log n) memory for n boxes and k
// candidate pairs: one sweep along x over the box starts, with the active
// boxes indexed by their y-intervals (see the .cpp).  Boxes that overlap on
// one axis only (long thin parallel boxes) cost nothing beyond the sorting.
//
// Flat form.  ComputeCandidatePairs and ComputeCandidatePairsBetween give
// the same pairs as one list, in the order in which a driver computes
// them: the one-set form each unordered pair once as (i, j) with i < j, the
// two-set form each pair as (i of A, j of B); sorted by i, then by j.
// Reading the per-index result element by element (i ascending, its
// partners ascending, in the one-set form only those above i) gives the
// same sequence.  No per-index containers are built.
//
// Empty input.  The one-set form given an empty index list writes the line
// "ZULExpSweepLineBoxRejection::ComputeCandidatesAlongOneCoordinate empty input vectors "
// (trailing blank) and an end of line to std::cout twice, once per axis; the
// two-set form never writes anything.  The flat forms do the same.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "curves/ZULExpBoundingBox.h"

class ZULExpSweepLineBoxRejection {
 public:
  using BoxFunction = std::function<const ZULExpBoundingBox&(std::size_t)>;
  using PairList = std::vector<std::pair<std::size_t, std::size_t>>;

  // One set against itself; result sized by the caller (element i for index i).
  static void ComputeCandidates(const std::vector<std::size_t>& indices, const BoxFunction& box,
                                std::vector<std::deque<std::size_t>>& result);

  // Two sets against each other: A's element i lists B indices, and vice versa.
  static void ComputeCandidatesBetween(const std::vector<std::size_t>& indices_a, const BoxFunction& box_a,
                                       const std::vector<std::size_t>& indices_b, const BoxFunction& box_b,
                                       std::vector<std::deque<std::size_t>>& result_a,
                                       std::vector<std::deque<std::size_t>>& result_b);

  // The flat forms: `pairs` is replaced by the sorted pair list.
  static void ComputeCandidatePairs(const std::vector<std::size_t>& indices, const BoxFunction& box,
                                    PairList& pairs);
  static void ComputeCandidatePairsBetween(const std::vector<std::size_t>& indices_a,
                                           const BoxFunction& box_a,
                                           const std::vector<std::size_t>& indices_b,
                                           const BoxFunction& box_b, PairList& pairs);
};
