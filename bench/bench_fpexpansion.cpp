// ZULExpFPExpansion sums and products on operands of 2, 4, 8 and 16
// components and Inverse(2) and SquareRoot(2) on 1, 2 and 4, beside
//   ZULExpShewchuk_compose  the same exact sum or product from the library's
//       expansion routines on stack arrays: a sum is
//       fast_expansion_sum_zeroelim then compress; a product e * f is
//       scale_expansion_zeroelim of e by each component of f, the partial
//       products added one after the other by fast_expansion_sum_zeroelim,
//       then compress;
//   dd_real, qd_real  the double-double and quad-double numbers of the QD
//       library (with -DZULEXP_BENCH_PEERS=ON and libqd-dev installed), on
//       two and four components; they round every result to their fixed
//       length, so they are there for information, not as the same contract.
// Compare the times of rows with the same operation and size: the ratios are
// what matters on a shared machine.  The program prints the ratios of
// ZULExpFPExpansion to ZULExpShewchuk_compose of the same run at the end.
//
// Operands are full-precision expansions (each tail component a random
// fraction of half an ulp of the one before), the same values for every
// number type.  ZULExpFPExpansion results are exact: a sum of two such
// values has about as many components as the operands (four or five for
// four), a product twice as many (four in the object for two, eight in a
// heap block for four); the QD types round every result to their fixed
// length.  Inverse and SquareRoot run on operands of 1, 2 and 4 components.
// The leading component is in [1, 2), times 2^E for 16 components (see
// Operands) so that no term of a product underflows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "BenchRatios.h"
#include "predicates/ZULExpFPExpansion.h"
#include "predicates/ZULExpShewchuk.h"

#if ZULEXP_HAVE_QD
#include <qd/dd_real.h>
#include <qd/qd_real.h>
#endif

namespace {

constexpr int kNbOperands = 1024;  // power of two: index wraps with a mask
constexpr int kMaxComponents = 16;
using Components = std::array<double, kMaxComponents>;

// kNbOperands positive values of n renormalized components, most significant
// first, leading component in [1, 2) 2^E.  Component i is below 2^(E - 53 i),
// so the least term of a product, component n-1 of one operand times
// component n-1 of the other, is about 2^(2E - 106 (n - 1)), and its rounding
// error 2^-53 of that: E = max(0, 53 (n - 1) - 450) keeps both above 2^-1000
// (E = 345 for 16 components, 0 up to 9).
std::vector<Components> Operands(int n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(1, 2), fraction(-0.5, 0.5);
  const int exponent = std::max(0, 53 * (n - 1) - 450);
  std::vector<Components> out;
  while (static_cast<int>(out.size()) < kNbOperands) {
    ZULExpFPExpansion e(unit(rng));
    double scale = std::ldexp(1.0, -52);
    for (int i = 1; i < n; ++i) {
      e += ZULExpFPExpansion(fraction(rng) * scale);
      scale = std::ldexp(scale, -53);
    }
    // n components, none zero (so that no partial product or sum of the
    // composition below is empty).
    if (e.NbComponents() != n || e.Component(n - 1) == 0) continue;
    Components c{};
    for (int i = 0; i < n; ++i) c[i] = std::ldexp(e.Component(i), exponent);
    out.push_back(c);
  }
  return out;
}

ZULExpFPExpansion ToExpansion(const Components& c, int n) {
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
BENCHMARK(BM_ZULExpFPExpansion<kSum>)->Name("Sum/ZULExpFPExpansion")->Arg(2)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK(BM_ZULExpFPExpansion<kProduct>)->Name("Product/ZULExpFPExpansion")->Arg(2)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK(BM_ZULExpFPExpansion<kInverse2>)->Name("Inverse/ZULExpFPExpansion_q2")->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_ZULExpFPExpansion<kSquareRoot2>)->Name("SquareRoot/ZULExpFPExpansion_q2")->Arg(1)->Arg(2)->Arg(4);

// The same operands, least significant component first as the expansion
// routines of ZULExpShewchuk take them.
std::vector<Components> Ascending(int n, uint64_t seed) {
  std::vector<Components> out = Operands(n, seed);
  for (Components& c : out) std::reverse(c.begin(), c.begin() + n);
  return out;
}

template <Op op>
void BM_Compose(benchmark::State& state) {
  using S = ZULExpShewchuk;
  const int n = static_cast<int>(state.range(0));
  const std::vector<Components> a = Ascending(n, 1), b = Ascending(n, 2);
  // Room for a product: the partial sums reach n scaled expansions of 2 n
  // components each.
  double buf0[2 * kMaxComponents * kMaxComponents], buf1[2 * kMaxComponents * kMaxComponents];
  double partial[2 * kMaxComponents];
  unsigned i = 0;
  for (auto _ : state) {
    const double* x = a[i].data();
    const double* y = b[i].data();
    i = (i + 1) & (kNbOperands - 1);
    double* h = buf0;
    int len;
    if constexpr (op == kSum) {
      len = S::fast_expansion_sum_zeroelim(n, x, n, y, h);
    } else {
      double* t = buf1;
      len = S::scale_expansion_zeroelim(n, x, y[0], h);
      for (int j = 1; j < n; ++j) {
        const int plen = S::scale_expansion_zeroelim(n, x, y[j], partial);
        len = S::fast_expansion_sum_zeroelim(len, h, plen, partial, t);
        std::swap(h, t);
      }
    }
    len = S::compress(len, h, h);
    benchmark::DoNotOptimize(len);
    benchmark::DoNotOptimize(h[0]);
  }
}
BENCHMARK(BM_Compose<kSum>)->Name("Sum/ZULExpShewchuk_compose")->Arg(2)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK(BM_Compose<kProduct>)->Name("Product/ZULExpShewchuk_compose")->Arg(2)->Arg(4)->Arg(8)->Arg(16);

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

int main(int argc, char** argv) {
  return zulexp_bench::RunWithRatios(argc, argv, [](zulexp_bench::RatioReporter& r) {
    r.AddRatio("Sum/ZULExpFPExpansion", "Sum/ZULExpShewchuk_compose");
    r.AddRatio("Product/ZULExpFPExpansion", "Product/ZULExpShewchuk_compose");
  });
}
