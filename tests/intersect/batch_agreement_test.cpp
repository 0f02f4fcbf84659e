// The batch overloads against the two-curve overload, through one checker
// run over a table of sets and a table of runs:
//  - inside a vector: the all-pairs results of the two-curve overload, each
//    point under both curves (under the second one with the curves' fields
//    exchanged and the crossing negated);
//  - vector against vector on a split of the same set;
//  - one curve against the vector, in the fixed order without sorting;
//  - a pair list of the same pairs.
// Sets: random segments and arcs, and CAD-like sets (clusters of the pair
// configurations among random curves, with null elements, degenerate
// curves, non-finite coordinates, ulp perturbations).  Runs: every option,
// the exact stage alone (same results), the filters alone (-2 possible,
// decided results right).
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/BatchCheck.h"

namespace {

using namespace zulexp_test;

// References of ordered pairs (set positions), one table per option set.
class References {
 public:
  References(const CurveSet& set, const ZULExpIntersectOptions& options) : set_(set), options_(options) {}
  const PairReference& Get(std::size_t i, std::size_t j) {
    auto it = memo_.find({i, j});
    if (it != memo_.end()) return it->second;
    PairReference r;
    // A degenerate curve fails its pairs even with boxes apart.
    const ZULExpObject2D& a = *set_.curves[i];
    const ZULExpObject2D& b = *set_.curves[j];
    if (a.IsDegenerate() || b.IsDegenerate() || BoxesMeet(a, b)) r = ReferenceOf(a, b, options_, i, j);
    return memo_.emplace(std::make_pair(i, j), std::move(r)).first->second;
  }

 private:
  const CurveSet& set_;
  ZULExpIntersectOptions options_;
  std::map<std::pair<std::size_t, std::size_t>, PairReference> memo_;
};

bool HasDegenerate(const std::vector<ZULExpObject2D*>& curves) {
  for (const ZULExpObject2D* c : curves) {
    if (Usable(c) && c->IsDegenerate()) return true;
  }
  return false;
}

// The largest coordinate of the extremities, a bound on the origins'.
double OriginScale(const CurveSet& set) {
  double m = 0;
  for (const ZULExpObject2D* c : set.curves) {
    if (!Usable(c)) continue;
    m = std::fmax(m, std::fmax(std::fabs(c->extr1_x()), std::fabs(c->extr1_y())));
  }
  return m;
}

// What a batch call must give, built from the references.
struct Expected {
  int status = 0;   // the first failure, else the number of points
  int failure = 0;  // 0: none
  std::vector<std::vector<ZULExpIntersectionPoint>> per_curve;
};

void NoteFailure(Expected& e, int status) {
  if (e.failure == 0) e.failure = status;
}

// The status of a call against the first failure the references predict
// (0: none; the number of points is checked with the points).  With the
// filters alone an undecided pair fails the call under `strict` (without
// it the pair is dropped), and an undecided comparison fails a sorting
// call: -2 is then possible too.
bool StatusAgrees(int status, int failure, const BatchRun& run) {
  if (run.FiltersOnly() && status == -2) return run.options.strict || run.options.sort_points || failure != 0;
  return failure != 0 ? status == failure : status >= 0;
}

// The outputs of a failed vector call: resized, deques as the caller left
// them (one marker each, new ones empty).
void ExpectUntouched(const PerCurve& out, std::size_t size, std::size_t marked, const std::string& what) {
  ASSERT_EQ(out.size(), size) << what;
  for (std::size_t k = 0; k < size; ++k) {
    if (k < marked) {
      ASSERT_EQ(out[k].size(), 1u) << what << " deque " << k;
      EXPECT_TRUE(IsMarker(out[k][0])) << what << " deque " << k;
    } else {
      EXPECT_TRUE(out[k].empty()) << what << " deque " << k;
    }
  }
}

void ExpectStageCounters(const ZULExpLazinessControl& c, const BatchRun& run, const std::string& what) {
  for (const std::uint32_t* row : {c.intersections, c.crossings, c.comparisons}) {
    if (!run.dynamic) {
      EXPECT_EQ(row[0], 0u) << what;
    }
    if (!run.interval) {
      EXPECT_EQ(row[1], 0u) << what;
    }
    if (!run.exact) {
      EXPECT_EQ(row[2], 0u) << what;
    }
  }
  if (!run.options.sort_points) {
    EXPECT_EQ(c.comparisons[0] + c.comparisons[1] + c.comparisons[2], 0u) << what;
  }
}

// `stored`: how many times each point is stored in `out` (inside a vector
// under both curves, vector against vector once per side).
void CheckPerCurve(const Expected& e, const PerCurve& out, int status, std::size_t stored, double scale,
                   const BatchRun& run, const std::string& what) {
  ASSERT_EQ(out.size(), e.per_curve.size()) << what;
  std::size_t total = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    ExpectSamePoints(e.per_curve[k], out[k], scale, run.FiltersOnly(), what + " deque " + std::to_string(k));
    total += out[k].size();
  }
  if (!run.FiltersOnly()) {
    EXPECT_EQ(total, stored * static_cast<std::size_t>(e.status)) << what;
  }
  EXPECT_EQ(total, stored * static_cast<std::size_t>(status)) << what;
}

// ---- inside a vector -----------------------------------------------------------------------

void CheckInsideVector(const CurveSet& set, const BatchRun& run, References& refs) {
  const std::string what = set.name + " / " + run.name + " / inside";
  const std::size_t n = set.curves.size();
  Expected e;
  e.per_curve.resize(n);
  if (run.options.strict && HasDegenerate(set.curves)) NoteFailure(e, -3);
  std::size_t points = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (!Usable(set.curves[i]) || !Usable(set.curves[j])) continue;
      const PairReference& r = refs.Get(i, j);
      if (r.status < 0) {
        if (run.options.strict) NoteFailure(e, r.status);
        continue;
      }
      for (const ZULExpIntersectionPoint& p : r.points) {
        e.per_curve[i].push_back(p);
        e.per_curve[j].push_back(SeenFromSecond(p));
        ++points;
      }
    }
  }
  e.status = e.failure != 0 ? e.failure : static_cast<int>(points);

  PerCurve out = MarkedOutput(n + 2);
  ZULExpLazinessControl control = Control(run);
  const int status = ZULExpIntersect(set.curves, run.options, control, out);
  ASSERT_TRUE(StatusAgrees(status, e.failure, run))
      << what << ": " << status << " expected " << e.status;
  ExpectStageCounters(control, run, what);
  if (status < 0) {
    ExpectUntouched(out, n, n, what);
    return;
  }
  CheckPerCurve(e, out, status, 2, OriginScale(set), run, what);
}

// ---- vector against vector, on a split of the set ---------------------------------------------

void CheckVectorAgainstVector(const CurveSet& set, const BatchRun& run, References& refs) {
  const std::string what = set.name + " / " + run.name + " / vector against vector";
  // First vector: positions 0, 2, 4, ... of the set; second: 1, 3, ...
  std::vector<ZULExpObject2D*> first, second;
  std::vector<std::size_t> from_first, from_second;
  for (std::size_t k = 0; k < set.curves.size(); ++k) {
    (k % 2 == 0 ? first : second).push_back(set.curves[k]);
    (k % 2 == 0 ? from_first : from_second).push_back(k);
  }
  Expected e1, e2;
  e1.per_curve.resize(first.size());
  e2.per_curve.resize(second.size());
  if (run.options.strict && (HasDegenerate(first) || HasDegenerate(second))) NoteFailure(e1, -3);
  std::size_t points = 0;
  for (std::size_t a = 0; a < first.size(); ++a) {
    for (std::size_t b = 0; b < second.size(); ++b) {
      if (!Usable(first[a]) || !Usable(second[b])) continue;
      const PairReference& r = refs.Get(from_first[a], from_second[b]);
      if (r.status < 0) {
        if (run.options.strict) NoteFailure(e1, r.status);
        continue;
      }
      for (ZULExpIntersectionPoint p : r.points) {
        p.index1 = a;
        p.index2 = b;
        e1.per_curve[a].push_back(p);
        e2.per_curve[b].push_back(SeenFromSecond(p));
        ++points;
      }
    }
  }
  e1.status = e2.status = e1.failure != 0 ? e1.failure : static_cast<int>(points);

  PerCurve out1 = MarkedOutput(first.size() / 2), out2 = MarkedOutput(second.size() + 3);
  ZULExpLazinessControl control = Control(run);
  const int status = ZULExpIntersect(first, second, run.options, control, out1, out2);
  ASSERT_TRUE(StatusAgrees(status, e1.failure, run))
      << what << ": " << status << " expected " << e1.status;
  ExpectStageCounters(control, run, what);
  if (status < 0) {
    ExpectUntouched(out1, first.size(), first.size() / 2, what + " first");
    ExpectUntouched(out2, second.size(), second.size(), what + " second");
    return;
  }
  const double scale = OriginScale(set);
  // Each point once on each side: the count is that of either side.
  CheckPerCurve(e1, out1, status, 1, scale, run, what + " first");
  CheckPerCurve(e2, out2, status, 1, scale, run, what + " second");
}

// ---- one curve against the vector ------------------------------------------------------------

void CheckCurveAgainstVector(const CurveSet& set, const BatchRun& run, References& refs, std::size_t single) {
  const std::string what = set.name + " / " + run.name + " / curve " + std::to_string(single) + " against vector";
  std::vector<ZULExpIntersectionPoint> expected;
  int failure = 0;
  for (bool arcs : {true, false}) {
    for (std::size_t k = 0; k < set.curves.size(); ++k) {
      const ZULExpObject2D* c = set.curves[k];
      if (!Usable(c) || (c->Type() == ZULExpObject2D::Arc) != arcs) continue;
      const PairReference& r = refs.Get(single, k);
      if (r.status < 0) {
        if (run.options.strict && failure == 0) failure = r.status;
        continue;
      }
      for (ZULExpIntersectionPoint p : r.points) {
        p.index1 = 666;
        expected.push_back(p);
      }
    }
  }
  Points out{Marker()};
  ZULExpLazinessControl control = Control(run);
  const int status = ZULExpIntersect(*set.curves[single], set.curves, run.options, control, out);
  const int expected_status = failure != 0 ? failure : static_cast<int>(expected.size());
  ASSERT_TRUE(StatusAgrees(status, failure, run))
      << what << ": " << status << " expected " << expected_status;
  ExpectStageCounters(control, run, what);
  if (status < 0) {
    ASSERT_EQ(out.size(), 1u) << what;
    EXPECT_TRUE(IsMarker(out[0])) << what;
    return;
  }
  EXPECT_EQ(status, static_cast<int>(out.size())) << what;
  if (!run.FiltersOnly()) {
    EXPECT_EQ(status, expected_status) << what;
  }
  // The single curve is the pairs' origin as in the two-curve overload:
  // the same coordinates, bit for bit.
  if (!run.options.sort_points && !run.FiltersOnly()) {
    ASSERT_EQ(out.size(), expected.size()) << what;
    for (std::size_t k = 0; k < out.size(); ++k) {
      EXPECT_TRUE(SamePoint(expected[k], out[k], 0.0)) << what << " point " << k << ": " << Describe(out[k])
                                                       << " expected " << Describe(expected[k]);
    }
  } else {
    ExpectSamePoints(expected, out, 0.0, run.FiltersOnly(), what);
  }
}

// ---- a pair list of the same pairs -------------------------------------------------------------

constexpr std::size_t kListLength = 64;
using PairOfCurves = std::pair<const ZULExpObject2D*, const ZULExpObject2D*>;

template <std::size_t... I>
int IntersectList(const std::array<PairOfCurves, kListLength>& list, const ZULExpIntersectOptions& options,
                  ZULExpLazinessControl& control, std::vector<ZULExpIntersectionPoint>& out,
                  std::index_sequence<I...>) {
  return ZULExpIntersect({list[I]...}, options, control, out);
}

void CheckPairList(const CurveSet& set, const BatchRun& run, References& refs) {
  const std::string what = set.name + " / " + run.name + " / pair list";
  std::array<PairOfCurves, kListLength> list{};  // unused entries: two nulls, skipped
  std::vector<std::pair<std::size_t, std::size_t>> chosen;
  const std::size_t n = set.curves.size();
  // Pairs with points and some without, all of one curve's pairs first (a
  // curve in several pairs is prepared once per occurrence).
  std::size_t without = 0;
  for (std::size_t i = 0; i < n && chosen.size() + 4 < kListLength; ++i) {
    for (std::size_t j = 0; j < n && chosen.size() + 4 < kListLength; ++j) {
      if (i == j || !Usable(set.curves[i]) || !Usable(set.curves[j])) continue;
      if (!BoxesMeet(*set.curves[i], *set.curves[j])) continue;
      const PairReference& r = refs.Get(i, j);
      if (r.status == 0 && ++without > 8) continue;
      chosen.emplace_back(i, j);
    }
  }
  std::size_t slot = 0;
  list[slot++] = {set.curves[chosen.empty() ? 0 : chosen[0].first], nullptr};
  for (const auto& [i, j] : chosen) list[slot++] = {set.curves[i], set.curves[j]};
  list[slot++] = {nullptr, set.curves[chosen.empty() ? 0 : chosen[0].second]};

  std::vector<ZULExpIntersectionPoint> expected;
  int failure = 0;
  for (const auto& [i, j] : chosen) {
    const PairReference& r = refs.Get(i, j);
    if (r.status < 0) {
      if (failure == 0) failure = r.status;  // any failing pair fails the call
      continue;
    }
    for (ZULExpIntersectionPoint p : r.points) {
      p.index1 = p.index2 = 666;
      expected.push_back(p);
    }
  }
  // The pre-check runs on every prepared curve, those of skipped entries too.
  if (run.options.strict) {
    bool degenerate = false;
    for (const PairOfCurves& p : list) {
      for (const ZULExpObject2D* c : {p.first, p.second}) degenerate = degenerate || (Usable(c) && c->IsDegenerate());
    }
    if (degenerate) failure = -3;
  }
  std::vector<ZULExpIntersectionPoint> out{Marker(), Marker()};
  ZULExpLazinessControl control = Control(run);
  const int status = IntersectList(list, run.options, control, out, std::make_index_sequence<kListLength>());
  const int expected_status = failure != 0 ? failure : static_cast<int>(expected.size());
  // With the filters alone an undecided pair fails a pair list.
  ASSERT_TRUE(status == expected_status || (run.FiltersOnly() && status == -2))
      << what << ": " << status << " expected " << expected_status;
  if (status < 0) {
    ASSERT_EQ(out.size(), 2u) << what;
    EXPECT_TRUE(IsMarker(out[0]) && IsMarker(out[1])) << what;
    return;
  }
  ASSERT_EQ(out.size(), expected.size()) << what;
  const double scale = OriginScale(set);
  if (!run.options.sort_points) {
    for (std::size_t k = 0; k < out.size(); ++k) {
      EXPECT_TRUE(SamePoint(expected[k], out[k], scale)) << what << " point " << k << ": " << Describe(out[k])
                                                         << " expected " << Describe(expected[k]);
      EXPECT_EQ(out[k].location_id, 0u) << what;
    }
    return;
  }
  // Sorted: the same points, and location numbers from 0 in steps of 0
  // or 1, one number per place.
  std::vector<ZULExpIntersectionPoint> unnumbered(out.begin(), out.end());
  for (ZULExpIntersectionPoint& p : unnumbered) p.location_id = 0;
  ExpectSamePoints(expected, unnumbered, scale, false, what);
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k == 0) {
      EXPECT_EQ(out[k].location_id, 0u) << what;
      continue;
    }
    const std::size_t step = out[k].location_id - out[k - 1].location_id;
    EXPECT_TRUE(step == 0 || step == 1) << what << " point " << k;
    if (step == 0) {
      EXPECT_TRUE(CloseCoordinate(out[k].x, out[k - 1].x, scale) && CloseCoordinate(out[k].y, out[k - 1].y, scale))
          << what << " point " << k << " shares a location with a point elsewhere";
    }
  }
}

// ---- the tables ---------------------------------------------------------------------------------

struct SetCase {
  CurveSet (*make)();
  bool large;  // run on a few runs only
};

CurveSet RandomSegments() { return RandomSet("random segments", 11, 300, 0.0); }
CurveSet RandomArcs() { return RandomSet("random arcs", 12, 300, 1.0); }
CurveSet RandomMixed() { return RandomSet("random mixed 1000", 13, 1000, 0.5); }
CurveSet CadClean() { return CadSet("cad clean", 21, 400, {false, false, false, false}); }
CurveSet CadPerturbed() { return CadSet("cad perturbed", 22, 300, {false, false, false, true}); }
CurveSet CadNullAndDegenerate() { return CadSet("cad null and degenerate 1000", 23, 1000, {true, true, false, true}); }
CurveSet CadNonFinite() { return CadSet("cad non-finite", 24, 300, {true, true, true, true}); }

const SetCase kSets[] = {
    {&RandomSegments, false}, {&RandomArcs, false},   {&RandomMixed, true}, {&CadClean, false},
    {&CadPerturbed, false},   {&CadNullAndDegenerate, true}, {&CadNonFinite, false},
};

std::vector<BatchRun> Runs() {
  std::vector<BatchRun> runs;
  runs.push_back({"default", true, true, true, Options(false, false, false, false, false)});
  runs.push_back({"crossings", true, true, true, Options(true, true, false, false, false)});
  runs.push_back({"crossings inside", true, true, true, Options(true, false, false, false, true)});
  runs.push_back({"sorted", true, true, true, Options(true, true, true, false, false)});
  runs.push_back({"strict", true, true, true, Options(true, true, false, true, false)});
  runs.push_back({"exact only", false, false, true, Options(true, true, false, false, false)});
  runs.push_back({"exact only strict", false, false, true, Options(false, false, false, true, false)});
  runs.push_back({"filters only", true, true, false, Options(true, true, false, false, false)});
  runs.push_back({"filters only sorted", true, true, false, Options(false, false, true, false, false)});
  runs.push_back({"dynamic only strict", true, false, false, Options(false, false, false, true, false)});
  runs.push_back({"interval and exact", false, true, true, Options(true, true, false, false, false)});
  return runs;
}

// The reference depends on the options, never on the stages.
int ReferenceKey(const ZULExpIntersectOptions& o) {
  return o.compute_crossings * 8 + o.crossings_at_extremities * 4 + o.strict * 2 + o.conversion_flag;
}

TEST(BatchAgreement, EveryOverloadAgreesWithTheTwoCurveOverload) {
  for (const SetCase& s : kSets) {
    const CurveSet set = s.make();
    std::map<int, References> refs;
    int run_index = 0;
    for (const BatchRun& run : Runs()) {
      ++run_index;
      // The large sets: every overload under a few runs.
      if (s.large && !(run_index == 1 || run_index == 4 || run_index == 5 || run_index == 8)) continue;
      References& r = refs.try_emplace(ReferenceKey(run.options), set, run.options).first->second;
      CheckInsideVector(set, run, r);
      CheckVectorAgainstVector(set, run, r);
      for (std::size_t single : {std::size_t{0}, std::size_t{1}, set.curves.size() / 2}) {
        if (Usable(set.curves[single])) CheckCurveAgainstVector(set, run, r, single);
      }
      CheckPairList(set, run, r);
    }
  }
}

}  // namespace
