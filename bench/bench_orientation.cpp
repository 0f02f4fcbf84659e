// ZULExpOrientation against the naive double determinant, on the same
// pre-generated inputs: uniform random points, and the near-degenerate grid
// (0.5 + i 2^-53, 0.5 + j 2^-53) against (12, 12), (24, 24), where most
// signs need the exact stage.
#include <ZULMathExactPredicates.h>

#include <random>
#include <vector>

#include "BenchRatios.h"

namespace {

struct Triple {
  ZULExpPoint2D a, b, c;
};

std::vector<Triple> RandomTriples() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Triple> v(4096);
  for (Triple& t : v) t = {{u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)}};
  return v;
}

std::vector<Triple> GridTriples() {
  std::vector<Triple> v;
  for (int j = 0; j < 64; ++j) {
    for (int i = 0; i < 64; ++i) v.push_back({{0.5 + i * 0x1p-53, 0.5 + j * 0x1p-53}, {12, 12}, {24, 24}});
  }
  return v;
}

const std::vector<Triple>& Inputs(int which) {
  static const std::vector<Triple> random = RandomTriples(), grid = GridTriples();
  return which == 0 ? random : grid;
}

__attribute__((noinline)) int Naive(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1, const ZULExpPoint2D& p2) {
  const double d = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
  return (d > 0) - (d < 0);
}

template <int Which>
void BM_Naive(benchmark::State& state) {
  const auto& in = Inputs(Which);
  size_t k = 0;
  for (auto _ : state) {
    const Triple& t = in[k++ & (in.size() - 1)];
    benchmark::DoNotOptimize(Naive(t.a, t.b, t.c));
  }
}

template <int Which>
void BM_Orientation(benchmark::State& state) {
  const auto& in = Inputs(Which);
  size_t k = 0;
  for (auto _ : state) {
    const Triple& t = in[k++ & (in.size() - 1)];
    benchmark::DoNotOptimize(ZULExpOrientation(t.a, t.b, t.c));
  }
}

BENCHMARK(BM_Naive<0>)->Name("Naive/random");
BENCHMARK(BM_Naive<1>)->Name("Naive/grid");
BENCHMARK(BM_Orientation<0>)->Name("ZULExpOrientation/random");
BENCHMARK(BM_Orientation<1>)->Name("ZULExpOrientation/grid");

}  // namespace

int main(int argc, char** argv) {
  return zulexp_bench::RunWithRatios(argc, argv, [](zulexp_bench::RatioReporter& r) {
    r.AddRatio("ZULExpOrientation", "Naive");
  });
}
