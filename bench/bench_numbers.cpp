// Exact number types: big-integer products and sums by limb count, exact
// binary float products, sums and 2x2 determinants of doubles.  With
// ZULEXP_BENCH_PEERS=ON the same operations on GMP (mpz_class for integers,
// mpq_class for the floats' exact rationals), each producing a fresh result
// as the library does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "numbers/ZULExpBigIntegerTS.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"

#if ZULEXP_HAVE_GMP
#include <gmpxx.h>
#endif

namespace {

constexpr int kPool = 64;  // operands cycled through, so nothing is folded

// Limbs are stored least significant first. The top limb is forced nonzero so that each number
// really has n limbs; n must be at least 1.
std::vector<std::vector<unsigned int>> RandomLimbVectors(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::vector<unsigned int>> out(kPool, std::vector<unsigned int>(n));
  for (auto& v : out) {
    for (auto& l : v) l = static_cast<unsigned int>(rng());
    if (v.back() == 0) v.back() = 1;
  }
  return out;
}

// Built through the public interface: x = x * 2^32 + limb, top limb first.
ZULExpBigIntegerTS ToBigInteger(const std::vector<unsigned int>& limbs) {
  const ZULExpBigIntegerTS base(0u, 1u, ZULExpPOSITIVE);
  ZULExpBigIntegerTS x(0);
  // Horner's scheme from the top limb down: limbs {5, 7} give 0, then 7, then 7 * 2^32 + 5.
  for (auto it = limbs.rbegin(); it != limbs.rend(); ++it)
    x = x * base + ZULExpBigIntegerTS(*it, ZULExpPOSITIVE);
  return x;
}

std::vector<ZULExpBigIntegerTS> BigIntegerPool(std::size_t n, std::uint64_t seed) {
  std::vector<ZULExpBigIntegerTS> out;
  for (const auto& v : RandomLimbVectors(n, seed)) out.push_back(ToBigInteger(v));
  return out;
}

// Holds four doubles per pool step, as the determinant needs; products and sums read only the
// first two per step. The scaling by 2^-20 to 2^19 makes the operands of one operation differ
// widely in exponent.
std::vector<double> DoublePool(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> out(4 * kPool);
  for (auto& d : out) d = std::ldexp(u(rng), static_cast<int>(rng() % 40) - 20);
  return out;
}

// The pools are built before the loop, so only the product and the lifetime of its result are
// timed. Different seeds keep the two operands unrelated.
void BigIntegerProduct(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto a = BigIntegerPool(n, 1), b = BigIntegerPool(n, 2);
  int i = 0;
  for (auto _ : state) {
    ZULExpBigIntegerTS r = a[i] * b[i];
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kPool;
  }
}

// All operands are positive, so this measures addition with carries and never cancellation.
void BigIntegerSum(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto a = BigIntegerPool(n, 3), b = BigIntegerPool(n, 4);
  int i = 0;
  for (auto _ : state) {
    ZULExpBigIntegerTS r = a[i] + b[i];
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kPool;
  }
}

void FloatProduct(benchmark::State& state) {
  const auto d = DoublePool(5);
  int i = 0;
  for (auto _ : state) {
    // The conversions from double are inside the timed expression, as they are in the mpq_class
    // counterpart.
    ZULExpFloatRingExtensionTS r =
        ZULExpFloatRingExtensionTS(d[2 * i]) * ZULExpFloatRingExtensionTS(d[2 * i + 1]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kPool;
  }
}

void FloatSum(benchmark::State& state) {
  const auto d = DoublePool(6);
  int i = 0;
  for (auto _ : state) {
    ZULExpFloatRingExtensionTS r =
        ZULExpFloatRingExtensionTS(d[2 * i]) + ZULExpFloatRingExtensionTS(d[2 * i + 1]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kPool;
  }
}

// Sign of a d - b c from four doubles, the exact stage of a 2D orientation.
void FloatDeterminant2x2(benchmark::State& state) {
  const auto d = DoublePool(7);
  int i = 0;
  for (auto _ : state) {
    using F = ZULExpFloatRingExtensionTS;
    // i stays below 64, so the last group read is d[252] to d[255], the end of the pool.
    const double* p = &d[4 * i];
    // Both products and the difference are exact, so the sign is that of the true determinant. For
    // 2, 3, 4, 5 it is 2 * 5 - 3 * 4 = -2, hence negative.
    F r = F(p[0]) * F(p[3]);
    r -= F(p[1]) * F(p[2]);
    benchmark::DoNotOptimize(r.Sign());
    i = (i + 1) % kPool;
  }
}

// Starts with an arrow because it continues the pointer expression that BENCHMARK leaves open.
// Sharing it gives the library and GMP rows the same sizes, up to 512 limbs or 16384 bits.
#define ZULEXP_LIMB_COUNTS ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(64)->Arg(512)
BENCHMARK(BigIntegerProduct) ZULEXP_LIMB_COUNTS;
BENCHMARK(BigIntegerSum) ZULEXP_LIMB_COUNTS;
BENCHMARK(FloatProduct);
BENCHMARK(FloatSum);
BENCHMARK(FloatDeterminant2x2);

#if ZULEXP_HAVE_GMP
std::vector<mpz_class> MpzPool(std::size_t n, std::uint64_t seed) {
  std::vector<mpz_class> out;
  for (const auto& v : RandomLimbVectors(n, seed)) {
    mpz_class x;
    // The order argument -1 means least significant word first, matching RandomLimbVectors; the
    // zeros select native byte order and no unused bits. The value therefore equals what
    // ToBigInteger builds from the same limbs.
    mpz_import(x.get_mpz_t(), v.size(), -1, sizeof(unsigned int), 0, 0, v.data());
    out.push_back(x);
  }
  return out;
}

void GmpMpzProduct(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto a = MpzPool(n, 1), b = MpzPool(n, 2);
  int i = 0;
  for (auto _ : state) {
    // The product in gmpxx is an expression template, evaluated when it initializes an mpz_class.
    // Declaring r with auto would leave the multiplication undone.
    mpz_class r = a[i] * b[i];
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kPool;
  }
}

void GmpMpzSum(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto a = MpzPool(n, 3), b = MpzPool(n, 4);
  int i = 0;
  for (auto _ : state) {
    mpz_class r = a[i] + b[i];
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kPool;
  }
}

void GmpMpqProduct(benchmark::State& state) {
  const auto d = DoublePool(5);
  int i = 0;
  for (auto _ : state) {
    // Every finite double converts exactly to a rational. GMP keeps results in lowest terms, so
    // the time includes that reduction.
    mpq_class r = mpq_class(d[2 * i]) * mpq_class(d[2 * i + 1]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kPool;
  }
}

void GmpMpqSum(benchmark::State& state) {
  const auto d = DoublePool(6);
  int i = 0;
  for (auto _ : state) {
    mpq_class r = mpq_class(d[2 * i]) + mpq_class(d[2 * i + 1]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kPool;
  }
}

void GmpMpqDeterminant2x2(benchmark::State& state) {
  // Seed 7 repeats the inputs of FloatDeterminant2x2; the other GMP benchmarks likewise reuse
  // their counterpart's seeds, and a change to one must be made in both.
  const auto d = DoublePool(7);
  int i = 0;
  for (auto _ : state) {
    const double* p = &d[4 * i];
    mpq_class r = mpq_class(p[0]) * mpq_class(p[3]) - mpq_class(p[1]) * mpq_class(p[2]);
    // Using the sign keeps the computation alive and matches what the library's determinant
    // benchmark consumes.
    benchmark::DoNotOptimize(sgn(r));
    i = (i + 1) % kPool;
  }
}

BENCHMARK(GmpMpzProduct) ZULEXP_LIMB_COUNTS;
BENCHMARK(GmpMpzSum) ZULEXP_LIMB_COUNTS;
BENCHMARK(GmpMpqProduct);
BENCHMARK(GmpMpqSum);
BENCHMARK(GmpMpqDeterminant2x2);
#endif

}  // namespace

// The standard main is enough here: the BENCHMARK lines register during static initialization, and
// no ratios are printed after the run.
BENCHMARK_MAIN();
