// Two references for the sweep line's candidate lists.
//
//  - The per-axis algorithm, written out step by step: four event lists per
//    set sorted by (coordinate, index), one sweep per axis with a std::set of
//    open intervals filling a per-axis map of candidate deques, then the
//    sorted intersection of the x and y deques of every index.  Its per-axis
//    maps grow with the pairs that overlap on one axis, so it only runs on
//    small sets.  It needs ordered coordinates: NaN breaks its sorts, and its
//    two-set loop cannot move past a start at +inf (or NaN); the two-set
//    loop here stops with a test failure after more iterations than events
//    instead of hanging.
//  - All pairs: the closed-box overlap test on every pair, with the rule for
//    boxes with a NaN side or an empty interval (they take part in no pair).
#pragma once

#include <algorithm>
#include <cfloat>
#include <concepts>
#include <cstddef>
#include <deque>
#include <iostream>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "curves/ZULExpBoundingBox.h"

namespace zulexp_test {

using CandidateMap = std::unordered_map<std::size_t, std::deque<std::size_t>>;
using EventList = std::vector<std::pair<double, std::size_t>>;
using CandidateLists = std::vector<std::deque<std::size_t>>;
template <class F>
concept BoxOfIndex = requires(const F& f, std::size_t i) {
  { f(i) } -> std::convertible_to<const ZULExpBoundingBox&>;
};

// Events (coordinate, index) of one side of every box, sorted ascending.
template <BoxOfIndex F>
EventList Events(const std::vector<std::size_t>& indices, const F& box, double ZULExpBoundingBox::*side) {
  EventList events;
  for (const std::size_t i : indices) events.emplace_back(box(i).*side, i);
  std::sort(events.begin(), events.end());
  return events;
}

inline void ReferenceAlongOneCoordinate(const EventList& starts, const EventList& ends, CandidateMap& map) {
  if (starts.empty() || ends.empty()) {
    std::cout << "ZULExpSweepLineBoxRejection::ComputeCandidatesAlongOneCoordinate empty input vectors " << std::endl;
    return;
  }
  std::set<std::size_t> active;
  std::size_t s = 0, e = 0;
  while (s < starts.size()) {
    if (e < ends.size() && ends[e].first < starts[s].first) {
      active.erase(ends[e].second);
      ++e;
      continue;
    }
    const std::size_t i = starts[s].second;
    for (const std::size_t j : active) {
      map[j].push_back(i);
      map[i].push_back(j);
    }
    active.insert(i);
    ++s;
  }
}

inline void ReferenceIntersectLists(const std::vector<std::size_t>& indices, CandidateMap& x, CandidateMap& y,
                                    CandidateLists& result) {
  for (const std::size_t i : indices) {
    std::deque<std::size_t>& dx = x[i];
    std::deque<std::size_t>& dy = y[i];
    std::sort(dx.begin(), dx.end());
    std::sort(dy.begin(), dy.end());
    std::size_t a = 0, b = 0;
    while (a < dx.size() && b < dy.size()) {
      if (dy[b] <= dx[a]) {
        if (dy[b] == dx[a]) {
          result[i].push_back(dx[a]);
          ++a;
        }
        ++b;
      } else {
        ++a;
      }
    }
  }
}

template <BoxOfIndex F>
void ReferenceCandidates(const std::vector<std::size_t>& indices, const F& box, CandidateLists& result) {
  CandidateMap x, y;
  ReferenceAlongOneCoordinate(Events(indices, box, &ZULExpBoundingBox::x_min),
                              Events(indices, box, &ZULExpBoundingBox::x_max), x);
  ReferenceAlongOneCoordinate(Events(indices, box, &ZULExpBoundingBox::y_min),
                              Events(indices, box, &ZULExpBoundingBox::y_max), y);
  ReferenceIntersectLists(indices, x, y, result);
}

// The two-set loop of one axis; false when it stalled.
inline bool ReferenceBetweenAlongOneCoordinate(const EventList& sa, const EventList& ea, const EventList& sb,
                                               const EventList& eb, CandidateMap& map_a, CandidateMap& map_b) {
  if (sa.empty() || ea.empty() || sb.empty() || eb.empty()) return true;
  std::set<std::size_t> active_a, active_b;
  std::size_t ia = 0, ja = 0, ib = 0, jb = 0;
  const std::size_t limit = 2 * (sa.size() + ea.size() + sb.size() + eb.size()) + 1;
  for (std::size_t round = 0; ia < sa.size() || ib < sb.size(); ++round) {
    if (round == limit) return false;
    double m = DBL_MAX;
    if (ia < sa.size() && sa[ia].first < DBL_MAX) m = sa[ia].first;
    if (ja < ea.size() && ea[ja].first < m) m = ea[ja].first;
    if (ib < sb.size() && sb[ib].first < m) m = sb[ib].first;
    if (jb < eb.size() && eb[jb].first < m) m = eb[jb].first;
    // A start of one set at m: partners of every open interval of the other.
    auto start = [m](const EventList& starts, std::size_t& cursor, std::set<std::size_t>& own,
                     const std::set<std::size_t>& other, CandidateMap& own_map, CandidateMap& other_map) {
      if (cursor == starts.size() || starts[cursor].first != m) return false;
      const std::size_t i = starts[cursor++].second;
      for (const std::size_t j : other) {
        other_map[j].push_back(i);
        own_map[i].push_back(j);
      }
      own.insert(i);
      return true;
    };
    const bool started_a = start(sa, ia, active_a, active_b, map_a, map_b);
    const bool started = start(sb, ib, active_b, active_a, map_b, map_a) || started_a;
    if (!started) {
      if (ja < ea.size() && ea[ja].first == m) active_a.erase(ea[ja++].second);
      if (jb < eb.size() && eb[jb].first == m) active_b.erase(eb[jb++].second);
    }
  }
  return true;
}

// False when a loop stalled (a start at +inf or NaN).
template <BoxOfIndex FA, BoxOfIndex FB>
bool ReferenceCandidatesBetween(const std::vector<std::size_t>& ia, const FA& box_a, const std::vector<std::size_t>& ib,
                                const FB& box_b, CandidateLists& result_a, CandidateLists& result_b) {
  CandidateMap xa, xb, ya, yb;
  using B = ZULExpBoundingBox;
  if (!ReferenceBetweenAlongOneCoordinate(Events(ia, box_a, &B::x_min), Events(ia, box_a, &B::x_max),
                                          Events(ib, box_b, &B::x_min), Events(ib, box_b, &B::x_max), xa, xb) ||
      !ReferenceBetweenAlongOneCoordinate(Events(ia, box_a, &B::y_min), Events(ia, box_a, &B::y_max),
                                          Events(ib, box_b, &B::y_min), Events(ib, box_b, &B::y_max), ya, yb))
    return false;
  ReferenceIntersectLists(ia, xa, ya, result_a);
  ReferenceIntersectLists(ib, xb, yb, result_b);
  return true;
}

// ---- all pairs -------------------------------------------------------------------

inline bool TakesPart(const ZULExpBoundingBox& b) { return b.x_min <= b.x_max && b.y_min <= b.y_max; }

inline bool Overlap(const ZULExpBoundingBox& a, const ZULExpBoundingBox& b) {
  return TakesPart(a) && TakesPart(b) && a.x_min <= b.x_max && b.x_min <= a.x_max && a.y_min <= b.y_max &&
         b.y_min <= a.y_max;
}

template <BoxOfIndex F>
void AllPairsCandidates(const std::vector<std::size_t>& indices, const F& box, CandidateLists& result) {
  std::vector<std::size_t> sorted(indices);
  std::sort(sorted.begin(), sorted.end());
  for (const std::size_t i : sorted)
    for (const std::size_t j : sorted)
      if (i != j && Overlap(box(i), box(j))) result[i].push_back(j);
}

template <BoxOfIndex FA, BoxOfIndex FB>
void AllPairsCandidatesBetween(const std::vector<std::size_t>& ia, const FA& box_a, const std::vector<std::size_t>& ib,
                               const FB& box_b, CandidateLists& result_a, CandidateLists& result_b) {
  std::vector<std::size_t> sa(ia), sb(ib);
  std::sort(sa.begin(), sa.end());
  std::sort(sb.begin(), sb.end());
  for (const std::size_t i : sa)
    for (const std::size_t j : sb)
      if (Overlap(box_a(i), box_b(j))) result_a[i].push_back(j);
  for (const std::size_t j : sb)
    for (const std::size_t i : sa)
      if (Overlap(box_a(i), box_b(j))) result_b[j].push_back(i);
}

}  // namespace zulexp_test
