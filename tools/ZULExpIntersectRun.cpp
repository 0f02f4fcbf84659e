// An all-pairs loop over the two-curve ZULExpIntersect with the results and
// statuses of the vector overloads: the same points, counts and failures,
// but every pair is computed (no box sweep), each deque is in the order of
// its partners' indices, and `sort_points` orders only the two points of
// one pair along its first curve.
#include "tools/ZULExpIntersectRun.h"

#include <cstddef>
#include <utility>

namespace {

// The point as its second curve's deque holds it: curves, indices and
// positions exchanged, and the crossing value taken in the order (second,
// first), which turns a crossing from the right to the left into one from
// the left to the right.
ZULExpIntersectionPoint SeenFromSecond(ZULExpIntersectionPoint p) {
  std::swap(p.object1, p.object2);
  std::swap(p.index1, p.index2);
  std::swap(p.position1, p.position2);
  if (p.crossing == 1 || p.crossing == 0) p.crossing = 1 - p.crossing;
  return p;
}

bool AnyDegenerate(const std::vector<ZULExpObject2D*>& curves) {
  for (const ZULExpObject2D* c : curves) {
    if (c != nullptr && c->IsDegenerate()) return true;
  }
  return false;
}

// Computes the pair (a, b) with a as first curve; appends its points to
// `to_a` and, seen from b, to `to_b`.  Returns the pair's status; a failing
// pair stores nothing.
int Pair(const ZULExpObject2D& a, std::size_t ia, const ZULExpObject2D& b, std::size_t ib,
         const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
         std::deque<ZULExpIntersectionPoint>& to_a, std::deque<ZULExpIntersectionPoint>& to_b) {
  ZULExpIntersectionPoint p[2];
  const int status = ZULExpIntersect(a, b, options, control, p[0], p[1]);
  for (int k = 0; k < status; ++k) {
    p[k].index1 = ia;
    p[k].index2 = ib;
    to_a.push_back(p[k]);
    to_b.push_back(SeenFromSecond(p[k]));
  }
  return status;
}

}  // namespace

int RunIntersect(const std::vector<ZULExpObject2D*>& curves, const ZULExpIntersectOptions& options,
                 ZULExpLazinessControl& control, std::vector<std::deque<ZULExpIntersectionPoint>>& out) {
  const std::size_t n = curves.size();
  out.resize(n);
  if (options.strict && AnyDegenerate(curves)) return ZULExpINTERSECT_DEGENERATE;
  std::vector<std::deque<ZULExpIntersectionPoint>> found(n);
  std::size_t stored = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (curves[i] == nullptr) continue;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (curves[j] == nullptr) continue;
      const int status = Pair(*curves[i], i, *curves[j], j, options, control, found[i], found[j]);
      if (status < 0 && options.strict) return status;
      if (status > 0) stored += 2 * static_cast<std::size_t>(status);
    }
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = std::move(found[i]);
  return static_cast<int>(stored / 2);
}

int RunIntersect(const std::vector<ZULExpObject2D*>& first, const std::vector<ZULExpObject2D*>& second,
                 const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                 std::vector<std::deque<ZULExpIntersectionPoint>>& out1,
                 std::vector<std::deque<ZULExpIntersectionPoint>>& out2) {
  out1.resize(first.size());
  out2.resize(second.size());
  if (options.strict && (AnyDegenerate(first) || AnyDegenerate(second))) return ZULExpINTERSECT_DEGENERATE;
  std::vector<std::deque<ZULExpIntersectionPoint>> found1(first.size()), found2(second.size());
  std::size_t points = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] == nullptr) continue;
    for (std::size_t j = 0; j < second.size(); ++j) {
      if (second[j] == nullptr) continue;
      const int status = Pair(*first[i], i, *second[j], j, options, control, found1[i], found2[j]);
      if (status < 0 && options.strict) return status;
      if (status > 0) points += static_cast<std::size_t>(status);
    }
  }
  for (std::size_t i = 0; i < first.size(); ++i) out1[i] = std::move(found1[i]);
  for (std::size_t j = 0; j < second.size(); ++j) out2[j] = std::move(found2[j]);
  return static_cast<int>(points);
}
