// The sweep line's candidate search (ZULExpSweepLineBoxRejection) on n =
// 10^3, 10^4 and 10^5 boxes, against the per-axis algorithm written out
// (tests/support/SweepLineReference.h) where that still fits in memory:
//   random  boxes in the unit square with sides uniform in [0, 2/sqrt(n)],
//           so that every box overlaps a constant number of others
//           (k, the candidate pairs, grows as n);
//   thin    long thin parallel boxes, as the boxes of a drawing of parallel
//           lines: x from [0, 0.1] to [0.9, 1], random height below 2/n, so
//           that all n overlap in x and each a few others in y; the
//           per-axis algorithm stores n^2 x-pairs here.
// Names are sweep/<form>/<input>/<n> and literal/<form>/<input>/<n>; the
// counter per_nlogn_k is the time divided by n log2 n + k, k is counted
// once per pair.  Each iteration takes the next of several box sets (about
// 10^6 boxes in all per size, at least 2), so the branch predictor cannot
// learn one set's outcomes.  The ratios at the end divide the per-axis
// algorithm's time by the sweep's: the speed-up.
//
// The program links the library's static twin (the sweep is internal).
#include <cmath>
#include <cstddef>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "intersect/ZULExpSweepLineBoxRejectionInternal.h"
#include "tests/support/SweepLineReference.h"

namespace {

using Boxes = std::vector<ZULExpBoundingBox>;
using Lists = std::vector<std::deque<std::size_t>>;
enum Input { kRandom, kThin };

Boxes Make(Input input, std::size_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double size = 2.0 / std::sqrt(static_cast<double>(n));
  Boxes v(n);
  for (ZULExpBoundingBox& b : v) {
    if (input == kRandom) {
      b.x_min = u(rng);
      b.y_min = u(rng);
      b.x_max = b.x_min + size * u(rng);
      b.y_max = b.y_min + size * u(rng);
    } else {
      b.x_min = 0.1 * u(rng);
      b.x_max = 0.9 + 0.1 * u(rng);
      b.y_min = u(rng);
      b.y_max = b.y_min + 2.0 / static_cast<double>(n) * u(rng);
    }
  }
  return v;
}

struct Sets {
  std::vector<Boxes> sets;
  double work = 0;  // mean of n log2 n + k over the sets
  double pairs = 0;  // mean k
};

// The box sets of one input and size, with their mean n log2 n + k.
const Sets& InputSets(Input input, std::size_t n) {
  static std::vector<std::pair<std::pair<Input, std::size_t>, Sets>> cache;
  for (auto& [key, s] : cache)
    if (key == std::pair(input, n)) return s;
  Sets s;
  const std::size_t count = std::max<std::size_t>(2, 1000000 / n);
  for (std::size_t k = 0; k < count; ++k) {
    s.sets.push_back(Make(input, n, 1000 * n + k + (input == kThin ? 17 : 0)));
    std::vector<std::size_t> idx(n);
    for (std::size_t i = 0; i < n; ++i) idx[i] = i;
    Lists r(n);
    const Boxes& boxes = s.sets.back();
    ZULExpSweepLineBoxRejection::ComputeCandidates(
        idx, [&boxes](std::size_t i) -> const ZULExpBoundingBox& { return boxes[i]; }, r);
    std::size_t half_edges = 0;
    for (const auto& d : r) half_edges += d.size();
    s.pairs += static_cast<double>(half_edges / 2);
  }
  s.pairs /= static_cast<double>(count);
  const double dn = static_cast<double>(n);
  s.work = dn * std::log2(dn) + s.pairs;
  cache.emplace_back(std::pair(input, n), std::move(s));
  return cache.back().second;
}

// One call per iteration on the next set; the result vectors are made and
// dropped with the timing paused.
template <class Run>
void Measure(benchmark::State& state, Input input, Run run) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const Sets& sets = InputSets(input, n);
  std::vector<std::size_t> idx(n);
  for (std::size_t i = 0; i < n; ++i) idx[i] = i;
  std::size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const Boxes& boxes = sets.sets[next];
    next = (next + 1) % sets.sets.size();
    auto box = [&boxes](std::size_t i) -> const ZULExpBoundingBox& { return boxes[i]; };
    {
      Lists a(n), b(n);
      state.ResumeTiming();
      run(idx, box, a, b);
      benchmark::DoNotOptimize(a.data());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["k"] = sets.pairs;
  state.counters["per_nlogn_k"] =
      benchmark::Counter(sets.work, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The two-set runs split each set in halves: the first n/2 indices against
// the others.
template <class Between>
auto Halves(Between between) {
  return [between](const std::vector<std::size_t>& idx, const auto& box, Lists& a, Lists& b) {
    const std::vector<std::size_t> ia(idx.begin(), idx.begin() + static_cast<std::ptrdiff_t>(idx.size() / 2));
    const std::vector<std::size_t> ib(idx.begin() + static_cast<std::ptrdiff_t>(idx.size() / 2), idx.end());
    between(ia, box, ib, box, a, b);
  };
}

// The sweep, or (literal) the per-axis algorithm, of one form on one input.
void Register(const std::string& form, Input input, const std::vector<std::int64_t>& sizes, bool literal) {
  const std::string in = input == kRandom ? "random" : "thin";
  auto add = [&](const std::string& name, auto run) {
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [input, run](benchmark::State& s) { Measure(s, input, run); });
    for (const std::int64_t n : sizes) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
  };
  if (form == "one") {
    if (!literal)
      add("sweep/one/" + in, [](const auto& idx, const auto& box, Lists& a, Lists&) {
        ZULExpSweepLineBoxRejection::ComputeCandidates(idx, box, a);
      });
    else
      add("literal/one/" + in,
          [](const auto& idx, const auto& box, Lists& a, Lists&) { zulexp_test::ReferenceCandidates(idx, box, a); });
  } else {
    if (!literal)
      add("sweep/two/" + in,
          Halves([](const auto& ia, const auto& ba, const auto& ib, const auto& bb, Lists& a, Lists& b) {
            ZULExpSweepLineBoxRejection::ComputeCandidatesBetween(ia, ba, ib, bb, a, b);
          }));
    else
      add("literal/two/" + in,
          Halves([](const auto& ia, const auto& ba, const auto& ib, const auto& bb, Lists& a, Lists& b) {
            zulexp_test::ReferenceCandidatesBetween(ia, ba, ib, bb, a, b);
          }));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::int64_t> all = {1000, 10000, 100000};
  for (const char* form : {"one", "two"}) {
    Register(form, kRandom, all, false);
    Register(form, kThin, {1000, 3000, 10000, 100000}, false);
    // The per-axis maps hold n^1.5 (random) and n^2 (thin) entries.
    Register(form, kRandom, {1000, 10000}, true);
    Register(form, kThin, {1000, 3000}, true);
  }
  return zulexp_bench::RunWithRatios(argc, argv, [](zulexp_bench::RatioReporter& r) {
    r.AddRatio("literal", "sweep");
  });
}
