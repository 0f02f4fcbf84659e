// A console reporter that also prints, after the run, the ratio of each
// benchmark's time to its baseline's, both measured in the same run.
// Baselines are named by prefix: a benchmark "Foo/random" is compared with
// the baseline registered for "Foo", e.g. Ratio("ZULExpOrientation", "Naive")
// compares "ZULExpOrientation/random" with "Naive/random".
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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
