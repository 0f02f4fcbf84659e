// The lazy orientation against its floor (the naive double determinant) and
// its peers, on the same pre-generated inputs:
//   random       uniform points in [-1, 1]^2: the filter decides;
//   lattice      integer points of magnitude ~2^26 with determinant 0 or +-1:
//                the filter cannot decide, the interval products are exact
//                and decide;
//   ulp_off      points one or two ulps off a line: mostly exact stage;
//   grid         (0.5 + i 2^-53, 0.5 + j 2^-53) against (12, 12), (24, 24);
//   collinear    exactly collinear points with inexact differences;
//   random_fresh uniform points as in random, kFreshCount triples visited in
//                a new order every pass (FreshPasses): the branch predictor
//                cannot learn the filter's data-dependent branches, as it can
//                on the kCount triples of random visited in the same order
//                pass after pass.
// Names are orientation/<implementation>/<input>; bench/report divides each
// time by orientation/naive/<input> of the same run.
#include <ZULMathExactPredicates.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchRatios.h"

#if ZULEXP_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Filtered_kernel.h>
#include <CGAL/Simple_cartesian.h>
#endif
#if ZULEXP_HAVE_GMP
#include <gmpxx.h>
#endif

namespace {

struct Triple {
  ZULExpPoint2D a, b, c;
};

constexpr size_t kCount = 4096;  // a power of two
constexpr size_t kFreshCount = size_t{1} << 14;
constexpr int kFresh = 5;  // the family visited by FreshPasses

std::vector<Triple> Make(int family) {
  std::mt19937_64 rng(42 + family);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Triple> v;
  const size_t count = family == kFresh ? kFreshCount : kCount;
  v.reserve(count);
  while (v.size() < count) {
    switch (family) {
      case 0:
      case kFresh:
        v.push_back({{u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)}});
        break;
      case 1: {
        // p0 + (F39, F38) and p0 + (F38, F37) (consecutive Fibonacci
        // vectors: determinant +-1), or p0 + 2 (F39, F38) (determinant 0);
        // all products are integers below 2^53, so intervals are exact.
        const double f37 = 24157817, f38 = 39088169, f39 = 63245986;
        const double x = std::floor(u(rng) * 0x1p24), y = std::floor(u(rng) * 0x1p24);
        const double sx = rng() & 1 ? 1 : -1, sy = rng() & 1 ? 1 : -1;
        if (rng() % 3 == 0) {
          v.push_back({{x, y}, {x + sx * f39, y + sy * f38}, {x + 2 * sx * f39, y + 2 * sy * f38}});
        } else {
          v.push_back({{x, y}, {x + sx * f39, y + sy * f38}, {x + sx * f38, y + sy * f37}});
        }
        break;
      }
      case 2: {
        const double x0 = u(rng), y0 = u(rng), x1 = u(rng) * 10, y1 = u(rng) * 10, t = u(rng) * 3;
        double y2 = y0 + t * (y1 - y0);
        for (int i = 0, n = 1 + static_cast<int>(rng() % 2); i < n; ++i) y2 = std::nextafter(y2, 100.0);
        v.push_back({{x0, y0}, {x1, y1}, {x0 + t * (x1 - x0), y2}});
        break;
      }
      case 3: {
        const size_t k = v.size();
        v.push_back({{0.5 + (k % 64) * 0x1p-53, 0.5 + (k / 64 % 64) * 0x1p-53}, {12, 12}, {24, 24}});
        break;
      }
      default: {
        // (o + s a) on the line through o with direction (a, b), s small
        // integers, o chosen so that the differences are inexact.
        const double ox = 0.1 + u(rng), oy = 0.3 + u(rng);
        const double a = static_cast<double>(rng() % 64 + 1) * 0x1p-6, b = static_cast<double>(rng() % 64 + 1) * 0x1p-6;
        v.push_back({{ox, oy}, {ox + 3 * a, oy + 3 * b}, {ox - 5 * a, oy - 5 * b}});
        break;
      }
    }
  }
  return v;
}

const std::vector<Triple>& Inputs(int family) {
  static const std::vector<Triple> sets[] = {Make(0), Make(1), Make(2), Make(3), Make(4), Make(kFresh)};
  return sets[family];
}

struct Naive {
  __attribute__((noinline)) static int Run(const Triple& t) {
    const double d = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x);
    return (d > 0) - (d < 0);
  }
};

struct Lazy {
  static int Run(const Triple& t) { return ZULExpOrientation(t.a, t.b, t.c); }
};

// The exported exact stage alone.
struct ExactStage {
  static int Run(const Triple& t) {
    return ZULExpOrientationComputation(t.a, t.b, t.c).operator()<ZULExpFloatRingExtensionTS>();
  }
};

#if ZULEXP_HAVE_CGAL
template <class K>
struct Cgal {
  static int Run(const Triple& t) {
    using P = typename K::Point_2;
    return static_cast<int>(typename K::Orientation_2()(P(t.a.x, t.a.y), P(t.b.x, t.b.y), P(t.c.x, t.c.y)));
  }
};
using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using IntervalFiltered = CGAL::Filtered_kernel<CGAL::Simple_cartesian<double>, false>;
#endif

#if ZULEXP_HAVE_GMP
struct Mpq {
  static int Run(const Triple& t) {
    const mpq_class ax = mpq_class(t.b.x) - mpq_class(t.a.x), ay = mpq_class(t.b.y) - mpq_class(t.a.y);
    const mpq_class bx = mpq_class(t.c.x) - mpq_class(t.a.x), by = mpq_class(t.c.y) - mpq_class(t.a.y);
    return sgn(mpq_class(ax * by - ay * bx));
  }
};
#endif

template <class Impl, int Family>
void BM(benchmark::State& state) {
  const auto& in = Inputs(Family);
  if constexpr (Family == kFresh) {
    zulexp_bench::FreshPasses<Triple> fresh(in, 1);
    for (auto _ : state) benchmark::DoNotOptimize(Impl::Run(*fresh.Next(state)));
  } else {
    size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Impl::Run(in[k++ & (kCount - 1)]));
  }
}

const char* const kFamilies[] = {"random", "lattice", "ulp_off", "grid", "collinear", "random_fresh"};

template <class Impl, int... F>
void RegisterAll(const char* impl, std::integer_sequence<int, F...>) {
  (benchmark::RegisterBenchmark((std::string("orientation/") + impl + "/" + kFamilies[F]).c_str(), BM<Impl, F>), ...);
}

}  // namespace

int main(int argc, char** argv) {
  const auto families = std::make_integer_sequence<int, 6>();
  RegisterAll<Naive>("naive", families);
  RegisterAll<Lazy>("ZULExpOrientation", families);
  RegisterAll<ExactStage>("ZULExpOrientation_exact_stage", families);
#if ZULEXP_HAVE_CGAL
  RegisterAll<Cgal<Epick>>("cgal_epick", families);
  RegisterAll<Cgal<IntervalFiltered>>("cgal_interval_filtered", families);
#endif
#if ZULEXP_HAVE_GMP
  RegisterAll<Mpq>("mpq_class", families);
#endif
  return zulexp_bench::RunWithRatios(argc, argv, [](zulexp_bench::RatioReporter& r) {
    for (const char* impl : {"ZULExpOrientation", "ZULExpOrientation_exact_stage", "cgal_epick",
                             "cgal_interval_filtered", "mpq_class"}) {
      r.AddRatio(std::string("orientation/") + impl, "orientation/naive");
    }
  });
}
