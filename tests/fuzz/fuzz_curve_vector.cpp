// ZULExpIntersect inside a vector, on small sets of finite curves (two to
// nine, a null element among them at times), against the all-pairs results
// of the two-curve overload (every stage on, in the default rounding mode):
//  - the status: the first failure the pairs give under `strict` (-3 for a
//    degenerate curve, before any pair), else the number of points; with
//    the filters alone -2 too (an undecided pair under `strict`, an
//    undecided comparison under `sort_points`); under `strict` with
//    `sort_points`, -1 also when one curve has two points at one place;
//  - deque i holds the points of every pair (i, j), i < j, as the pair
//    gives them, and of every pair (j, i), j < i, as seen from its second
//    curve (curves, indices and positions exchanged, a crossing negated):
//    the same positions, flags and crossing values, shared points equal,
//    other coordinates within the conversion tolerance of both origins;
//    with the filters alone a pair's points may all be missing (the pair
//    was undecided and dropped), never some of them;
//  - every pair is computed, boxes apart or not: a point that the two-curve
//    overload finds and the batch misses is a fault of the batch's boxes;
//  - on failure each deque is as the caller left it; the caller's rounding
//    mode comes back.
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzCurves.h"
#include "fuzz/FuzzInput.h"
#include "intersect/ZULExpIntersect.h"
#include "support/BatchCheck.h"
#include "support/TestInputs.h"

namespace {

using zulexp_fuzz::DecodedCurve;
using zulexp_test::Points;

// The largest |extremity1| coordinates of the set: a bound on whatever
// origin the batch or a pair converts from.
double g_scale[2] = {0, 0};

// The batch tests' comparison, with the tolerance taken per coordinate.
bool SamePoint(const ZULExpIntersectionPoint& p, const ZULExpIntersectionPoint& q) {
  if (!zulexp_test::SameDiscrete(p, q)) return false;
  // A shared point is a copy of a defining point equal in both curves (the
  // copy may come from either, with the other zero).
  if (p.shared_defining_point) return p.x == q.x && p.y == q.y;
  return zulexp_fuzz::Close(p.x, q.x, g_scale[0], g_scale[0]) && zulexp_fuzz::Close(p.y, q.y, g_scale[1], g_scale[1]);
}

// Two expected points of one curve at one place, as far as the
// conversion tolerance tells.
bool TwoAtOnePlace(const std::vector<ZULExpIntersectionPoint>& points) {
  for (std::size_t a = 0; a < points.size(); ++a) {
    for (std::size_t b = a + 1; b < points.size(); ++b) {
      if (zulexp_fuzz::Close(points[a].x, points[b].x, g_scale[0], g_scale[0]) &&
          zulexp_fuzz::Close(points[a].y, points[b].y, g_scale[1], g_scale[1]))
        return true;
    }
  }
  return false;
}

// The input of the current run, for the failure report.
struct Current {
  const std::vector<DecodedCurve>* curves = nullptr;
  const std::vector<ZULExpObject2D*>* vector = nullptr;
  const ZULExpIntersectOptions* options = nullptr;
  const ZULExpLazinessControl* stages = nullptr;
  int mode = 0;
  int status = 0;
  const std::vector<Points>* out = nullptr;
  const std::vector<std::vector<ZULExpIntersectionPoint>>* expected = nullptr;
} g_current;

void Describe() {
  const Current& c = g_current;
  for (std::size_t k = 0; k < c.curves->size(); ++k) {
    const std::string label = "curve " + std::to_string(k);
    if ((*c.vector)[k] == nullptr) {
      std::fprintf(stderr, "%s: null\n", label.c_str());
    } else {
      zulexp_fuzz::PrintCurve(label.c_str(), (*c.curves)[k]);
    }
  }
  zulexp_fuzz::PrintOptions(*c.options);
  std::fprintf(stderr, "; stages dynamic=%d interval=%d exact=%d; caller mode %s\n", c.stages->use_dynamic,
               c.stages->use_interval, c.stages->use_exact, zulexp_test::RoundingModeName(c.mode));
  if (c.expected != nullptr) {
    for (std::size_t k = 0; k < c.expected->size(); ++k) {
      const std::string label = "expected " + std::to_string(k) + ": ";
      for (const ZULExpIntersectionPoint& p : (*c.expected)[k]) zulexp_fuzz::PrintPoint(label.c_str(), p);
    }
  }
  std::fprintf(stderr, "batch status %d\n", c.status);
  if (c.out == nullptr) return;
  for (std::size_t k = 0; k < c.out->size(); ++k) {
    const std::string label = "deque " + std::to_string(k) + ": ";
    for (const ZULExpIntersectionPoint& p : (*c.out)[k]) zulexp_fuzz::PrintPoint(label.c_str(), p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zulexp_fuzz::Reader reader(data, size);
  const std::uint8_t flags = reader.Byte();
  const ZULExpIntersectOptions options = zulexp_fuzz::OptionsOf(flags);
  const int mode = zulexp_test::kRoundingModes[zulexp_fuzz::ModeIndexOf(flags)];
  // Set byte: the count (2 to 9), the stages (all, exact alone, filters
  // alone), a null element and where.
  const std::uint8_t set = reader.Byte();
  const std::size_t n = 2 + (set & 7);
  const int stages = ((set >> 3) & 3) % 3;
  const bool with_null = (set & 0x20) != 0;
  const std::size_t null_at = (set >> 6) % n;

  zulexp_fuzz::CurveReader reader_of_curves(reader);
  std::vector<DecodedCurve> curves;
  std::vector<ZULExpObject2D*> vector;
  for (std::size_t k = 0; k < n; ++k) {
    curves.push_back(reader_of_curves.Curve());
    vector.push_back(with_null && k == null_at ? nullptr : curves.back().object.get());
  }
  if (zulexp_fuzz::SkipTinyTurn()) {
    for (const DecodedCurve& c : curves) {
      if (zulexp_fuzz::TinyTurn(c)) return 0;
    }
  }
  if (zulexp_fuzz::SkipSortedCoCircular() && options.sort_points) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (vector[i] != nullptr && vector[j] != nullptr && zulexp_fuzz::CoCircular(curves[i], curves[j])) return 0;
      }
    }
  }
  if (zulexp_fuzz::SkipRangeEdge()) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (zulexp_fuzz::NearRangeEdge(curves[i], curves[j])) return 0;
      }
    }
  }
  g_scale[0] = g_scale[1] = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (vector[k] == nullptr) continue;
    g_scale[0] = std::fmax(g_scale[0], std::fabs(curves[k].v[0]));
    g_scale[1] = std::fmax(g_scale[1], std::fabs(curves[k].v[1]));
  }

  ZULExpLazinessControl control;
  control.use_dynamic = stages != 1;
  control.use_interval = stages != 1;
  control.use_exact = stages != 2;
  const bool filters_only = !control.use_exact;
  g_current = Current{&curves, &vector, &options, &control, mode, 0, nullptr, nullptr};
  zulexp_fuzz::g_describe = Describe;

  // The expectation from the pairs.
  std::vector<std::vector<ZULExpIntersectionPoint>> expected(n);
  // The filters never prove a zero sign, so with them alone a degenerate
  // arc passes the check before the pairs and fails only the pairs it
  // takes part in (undecided, -2 under `strict`): the call may then succeed
  // when no pair has it, with the other pairs' points.
  bool degenerate_segment = false, degenerate_arc = false;
  for (std::size_t k = 0; k < n; ++k) {
    if (vector[k] == nullptr || !vector[k]->IsDegenerate()) continue;
    (curves[k].arc ? degenerate_arc : degenerate_segment) = true;
  }
  int failure = options.strict && (degenerate_arc || degenerate_segment) ? -3 : 0;
  int pair_failure = 0;  // of pairs of two curves that are not degenerate
  std::size_t points = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (vector[i] == nullptr || vector[j] == nullptr) continue;
      const zulexp_test::PairReference r = zulexp_test::ReferenceOf(*vector[i], *vector[j], options, i, j);
      if (r.status < 0) {
        FUZZ_CHECK(r.status != -2);
        if (options.strict && failure == 0) failure = r.status;
        if (options.strict && pair_failure == 0 && r.status != -3) pair_failure = r.status;
        continue;
      }
      for (const ZULExpIntersectionPoint& p : r.points) {
        expected[i].push_back(p);
        expected[j].push_back(zulexp_test::SeenFromSecond(p));
        ++points;
      }
    }
  }
  g_current.expected = &expected;
  bool may_fail_on_order = false;
  if (options.strict && options.sort_points) {
    for (const auto& e : expected) may_fail_on_order = may_fail_on_order || TwoAtOnePlace(e);
  }

  zulexp_test::PerCurve out = zulexp_test::MarkedOutput(n + 2);
  std::fesetround(mode);
  const int status = ZULExpIntersect(vector, options, control, out);
  FUZZ_CHECK(std::fegetround() == mode);
  std::fesetround(FE_TONEAREST);
  g_current.status = status;
  g_current.out = &out;

  FUZZ_CHECK(out.size() == n);
  if (status < 0) {
    bool allowed = status == failure;
    if (filters_only && status == -2) allowed = options.strict || options.sort_points || failure != 0;
    if (failure == 0 && status == -1 && may_fail_on_order) allowed = true;
    // A degenerate arc the filters could not see: another pair's failure.
    if (filters_only && failure == -3 && degenerate_arc && !degenerate_segment && status == pair_failure)
      allowed = true;
    FUZZ_CHECK(allowed);
    for (const Points& d : out) FUZZ_CHECK(d.size() == 1 && zulexp_test::IsMarker(d[0]));
    return 0;
  }
  FUZZ_CHECK(failure == 0 || (filters_only && failure == -3 && degenerate_arc && !degenerate_segment &&
                               pair_failure == 0));

  std::size_t stored = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Points& got = out[k];
    const std::vector<ZULExpIntersectionPoint>& want = expected[k];
    stored += got.size();
    std::vector<bool> used(got.size(), false), found(want.size(), false);
    for (std::size_t e = 0; e < want.size(); ++e) {
      for (std::size_t a = 0; a < got.size(); ++a) {
        if (used[a] || !SamePoint(want[e], got[a])) continue;
        used[a] = found[e] = true;
        break;
      }
    }
    for (std::size_t a = 0; a < got.size(); ++a) FUZZ_CHECK(used[a]);
    for (std::size_t e = 0; e < want.size(); ++e) {
      if (found[e]) continue;
      // Only a pair dropped whole by the filters may be missing.
      const bool missing_point_of_a_pair_the_filters_dropped = filters_only;
      FUZZ_CHECK(missing_point_of_a_pair_the_filters_dropped);
      for (std::size_t a = 0; a < got.size(); ++a) {
        FUZZ_CHECK(!(got[a].object2 == want[e].object2 && got[a].index2 == want[e].index2));
      }
    }
  }
  FUZZ_CHECK(stored == 2 * static_cast<std::size_t>(status));
  if (!filters_only) FUZZ_CHECK(static_cast<std::size_t>(status) == points);
  return 0;
}
