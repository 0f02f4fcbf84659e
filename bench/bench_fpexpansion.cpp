// ZULExpFPExpansion sums, products, Inverse(2) and SquareRoot(2) on two- and
// four-component operands, beside the double-double and quad-double numbers
// of the QD library in the same run (with -DZULEXP_BENCH_PEERS=ON and
// libqd-dev installed).  Compare the times of rows with the same operation
// and size: the ratios are what matters on a shared machine.
//
// Operands are full-precision expansions (each tail component a random
// fraction of half an ulp of the one before), the same values for every
// number type.  ZULExpFPExpansion results are exact: a sum of two such
// values has about as many components as the operands (four or five for
// four), a product twice as many (four in the object for two, eight in a
// heap block for four); the QD types round every result to their fixed
// length.  Inverse and SquareRoot run on operands of 1, 2 and 4 components.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "predicates/ZULExpFPExpansion.h"

#if ZULEXP_HAVE_QD
#include <qd/dd_real.h>
#include <qd/qd_real.h>
#endif

namespace {

constexpr int kNbOperands = 1024;  // power of two: index wraps with a mask

// kNbOperands positive values of n renormalized components, leading
// component in [1, 2).
std::vector<std::array<double, 4>> Operands(int n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(1, 2), fraction(-0.5, 0.5);
  std::vector<std::array<double, 4>> out;
  while (static_cast<int>(out.size()) < kNbOperands) {
    ZULExpFPExpansion e(unit(rng));
    double scale = std::ldexp(1.0, -52);
    for (int i = 1; i < n; ++i) {
      e += ZULExpFPExpansion(fraction(rng) * scale);
      scale = std::ldexp(scale, -53);
    }
    if (e.NbComponents() != n) continue;
    std::array<double, 4> c{};
    for (int i = 0; i < n; ++i) c[i] = e.Component(i);
    out.push_back(c);
  }
  return out;
}

ZULExpFPExpansion ToExpansion(const std::array<double, 4>& c, int n) {
  ZULExpFPExpansion e(c[0]);
  for (int i = 1; i < n; ++i) e += ZULExpFPExpansion(c[i]);
  return e;
}

std::vector<ZULExpFPExpansion> Expansions(int n, uint64_t seed) {
  std::vector<ZULExpFPExpansion> out;
  for (const auto& c : Operands(n, seed)) out.push_back(ToExpansion(c, n));
  return out;
}

enum Op { kSum, kProduct, kInverse2, kSquareRoot2 };

template <Op op>
void BM_ZULExpFPExpansion(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<ZULExpFPExpansion> a = Expansions(n, 1), b = Expansions(n, 2);
  unsigned i = 0;
  for (auto _ : state) {
    const ZULExpFPExpansion& x = a[i];
    const ZULExpFPExpansion& y = b[i];
    i = (i + 1) & (kNbOperands - 1);
    if constexpr (op == kSum) {
      ZULExpFPExpansion r = x + y;
      benchmark::DoNotOptimize(r);
    } else if constexpr (op == kProduct) {
      ZULExpFPExpansion r = x * y;
      benchmark::DoNotOptimize(r);
    } else if constexpr (op == kInverse2) {
      ZULExpFPExpansion r = x.Inverse(2);
      benchmark::DoNotOptimize(r);
    } else {
      ZULExpFPExpansion r = x.SquareRoot(2);
      benchmark::DoNotOptimize(r);
    }
  }
}
BENCHMARK(BM_ZULExpFPExpansion<kSum>)->Name("Sum/ZULExpFPExpansion")->Arg(2)->Arg(4);
BENCHMARK(BM_ZULExpFPExpansion<kProduct>)->Name("Product/ZULExpFPExpansion")->Arg(2)->Arg(4);
BENCHMARK(BM_ZULExpFPExpansion<kInverse2>)->Name("Inverse/ZULExpFPExpansion_q2")->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_ZULExpFPExpansion<kSquareRoot2>)->Name("SquareRoot/ZULExpFPExpansion_q2")->Arg(1)->Arg(2)->Arg(4);

#if ZULEXP_HAVE_QD

template <class T>
std::vector<T> PeerNumbers(int n, uint64_t seed) {
  std::vector<T> out;
  for (const auto& c : Operands(n, seed)) {
    if constexpr (sizeof(T) == 2 * sizeof(double)) {
      out.emplace_back(c[0], c[1]);
    } else {
      out.emplace_back(c[0], c[1], c[2], c[3]);
    }
  }
  return out;
}

// T = dd_real on two components, qd_real on four.
template <class T, Op op>
void BM_Peer(benchmark::State& state) {
  const int n = sizeof(T) / sizeof(double);
  const std::vector<T> a = PeerNumbers<T>(n, 1), b = PeerNumbers<T>(n, 2);
  unsigned i = 0;
  for (auto _ : state) {
    const T& x = a[i];
    const T& y = b[i];
    i = (i + 1) & (kNbOperands - 1);
    T r;
    if constexpr (op == kSum) {
      r = x + y;
    } else if constexpr (op == kProduct) {
      r = x * y;
    } else if constexpr (op == kInverse2) {
      r = inv(x);
    } else {
      r = sqrt(x);
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Peer<dd_real, kSum>)->Name("Sum/dd_real/2");
BENCHMARK(BM_Peer<qd_real, kSum>)->Name("Sum/qd_real/4");
BENCHMARK(BM_Peer<dd_real, kProduct>)->Name("Product/dd_real/2");
BENCHMARK(BM_Peer<qd_real, kProduct>)->Name("Product/qd_real/4");
BENCHMARK(BM_Peer<dd_real, kInverse2>)->Name("Inverse/dd_real/2");
BENCHMARK(BM_Peer<qd_real, kInverse2>)->Name("Inverse/qd_real/4");
BENCHMARK(BM_Peer<dd_real, kSquareRoot2>)->Name("SquareRoot/dd_real/2");
BENCHMARK(BM_Peer<qd_real, kSquareRoot2>)->Name("SquareRoot/qd_real/4");

#endif

}  // namespace

BENCHMARK_MAIN();
