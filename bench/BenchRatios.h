// A console reporter that also prints, after the run, the ratio of each
// benchmark's time to its baseline's, both measured in the same run.
// Baselines are named by prefix: a benchmark "Foo/random" is compared with
// the baseline registered for "Foo", e.g. Ratio("ZULExpOrientation", "Naive")
// compares "ZULExpOrientation/random" with "Naive/random".
//
// FreshPasses feeds a benchmark inputs in an order its branch predictor has
// not seen before.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zulexp_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void AddRatio(std::string subject, std::string baseline) { pairs_.emplace_back(std::move(subject), std::move(baseline)); }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") {
        std::string name = r.benchmark_name();
        const auto pos = name.find("_median");
        if (pos != std::string::npos) name.erase(pos);
        times_[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nratios (same run, real time):\n");
    for (const auto& [subject, baseline] : pairs_) {
      for (const auto& [name, t] : times_) {
        if (name.rfind(subject + "/", 0) != 0) continue;
        const std::string suffix = name.substr(subject.size());
        const auto b = times_.find(baseline + suffix);
        if (b == times_.end() || b->second <= 0) continue;
        std::printf("  %-50s %8.2f x %s\n", name.c_str(), t / b->second, (baseline + suffix).c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, double> times_;
};

// Fresh data.  A short input set visited in the same order pass after pass
// lets the branch predictor learn its outcomes, which flatters branchy code
// (a data-dependent branch that is predicted costs nothing) against
// branch-free code.  FreshPasses visits every group of `group` consecutive
// items of `src` once per pass, in an order drawn anew before each pass: the
// groups are copied in that order into a pass buffer with the timing paused,
// so the timed loop reads the buffer sequentially, as the fixed-order
// benchmarks read their sets, and no outcome repeats the history of the pass
// before.  Every benchmark draws the same sequence of orders from one seed,
// so that the library and its peers see the same inputs in the same order.
template <class T>
class FreshPasses {
 public:
  FreshPasses(const std::vector<T>& src, size_t group)
      : src_(src), group_(group), count_(src.size() / group), order_(count_), pass_(src), next_(count_) {
    std::iota(order_.begin(), order_.end(), uint32_t{0});
  }

  // The next group; starts a new pass (timing paused) when this one is used up.
  const T* Next(benchmark::State& state) {
    if (next_ == count_) [[unlikely]] NewPass(state);
    return pass_.data() + next_++ * group_;
  }

 private:
  void NewPass(benchmark::State& state) {
    state.PauseTiming();
    std::shuffle(order_.begin(), order_.end(), rng_);
    for (size_t i = 0; i < count_; ++i)
      std::copy_n(src_.begin() + static_cast<std::ptrdiff_t>(order_[i] * group_), group_,
                  pass_.begin() + static_cast<std::ptrdiff_t>(i * group_));
    next_ = 0;
    state.ResumeTiming();
  }

  const std::vector<T>& src_;
  const size_t group_, count_;
  std::vector<uint32_t> order_;
  std::vector<T> pass_;
  size_t next_;
  std::mt19937_64 rng_{0x5eedf00d};
};

// Runs the registered benchmarks with a RatioReporter configured by `setup`.
template <class Setup>
int RunWithRatios(int argc, char** argv, Setup setup) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  setup(reporter);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zulexp_bench
