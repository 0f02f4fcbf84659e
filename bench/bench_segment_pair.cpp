// The segment-segment pair entry (the internal one, through the pair table)
// against its floor, a naive double intersection (Cramer's rule, no
// epsilon), and CGAL's exact-constructions kernel (CGAL::intersection of two
// Segment_2, then to_double of the point), on the same pre-generated pairs:
//   random_fresh  crossing pairs of random segments, visited in a new order
//                 every pass (FreshPasses);
//   t_junction    a segment ending exactly on the interior of the other
//                 (lattice points scaled by a power of two): the placement
//                 at the extremity is decided exactly;
//   near_parallel two long segments from nearby points whose directions
//                 differ by a few ulps.
// Names are segment_pair/<implementation>/<input>; the ratios divide by
// segment_pair/naive/<input> of the same run.  zulexp_pair_entry_crossings
// is the same entry with compute_crossings on (and crossings_at_extremities),
// divided also by zulexp_pair_entry: the cost of the crossing values.
//
// The program links the library's static twin to measure the internal pair
// entry itself (bench_curve_pair measures the exported entry point).
#include <cmath>
#include <random>
#include <vector>

#include "BenchRatios.h"
#include "kernels/ZULExpPairCascadeInternal.h"

#if ZULEXP_HAVE_CGAL
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>
#endif

namespace {

struct Pair {
  double c[8];  // a1, b1, a2, b2
};

constexpr size_t kCount = 4096;  // a power of two
constexpr size_t kFreshCount = size_t{1} << 14;
constexpr int kFresh = 0;

std::vector<Pair> Make(int family) {
  std::mt19937_64 rng(1300 + family);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Pair> v;
  const size_t count = family == kFresh ? kFreshCount : kCount;
  v.reserve(count);
  while (v.size() < count) {
    switch (family) {
      case kFresh: {
        // Two segments through one random point: they cross.
        const double px = 100 * u(rng), py = 100 * u(rng);
        const double dx = 10 * u(rng), dy = 10 * u(rng), ex = 10 * u(rng), ey = 10 * u(rng);
        v.push_back({{px - dx, py - dy, px + dx, py + dy, px - ex, py - ey, px + ex, py + ey}});
        break;
      }
      case 1: {
        // (x0, y0) + k (a, b) on the first segment, k in 1..7 of 0..8.
        const double s = 0x1p-6;
        const double x0 = std::floor(u(rng) * 1024) * s, y0 = std::floor(u(rng) * 1024) * s;
        const double a = static_cast<double>(rng() % 64 + 1) * s, b = static_cast<double>(rng() % 64) * s - 0.5;
        const double k = static_cast<double>(rng() % 7 + 1);
        const double tx = x0 + k * a, ty = y0 + k * b;
        v.push_back({{x0, y0, x0 + 8 * a, y0 + 8 * b, tx, ty, tx + 10 * u(rng), ty + 10 * u(rng)}});
        break;
      }
      default: {
        const double x0 = u(rng), y0 = u(rng), dx = 1 + u(rng) * 0.5, dy = 2 * u(rng);
        double y3 = y0 + dy, y2 = y0;
        for (int i = 0, n = static_cast<int>(rng() % 4); i < n; ++i) y3 = std::nextafter(y3, 100.0);
        y2 = std::nextafter(y2, rng() % 2 ? 100.0 : -100.0);
        v.push_back({{x0, y0, x0 + dx, y0 + dy, x0 + 1e-9 * u(rng), y2, x0 + dx, y3}});
        break;
      }
    }
  }
  return v;
}

const std::vector<Pair>& Inputs(int family) {
  static const std::vector<Pair> sets[] = {Make(0), Make(1), Make(2)};
  return sets[family];
}

struct Naive {
  __attribute__((noinline)) static double Run(const Pair& p) {
    const double* c = p.c;
    const double d1x = c[2] - c[0], d1y = c[3] - c[1], d2x = c[6] - c[4], d2y = c[7] - c[5];
    const double wx = c[4] - c[0], wy = c[5] - c[1];
    const double d = d1x * d2y - d1y * d2x;
    if (d == 0) return 0;
    const double t = (wx * d2y - wy * d2x) / d, s = (wx * d1y - wy * d1x) / d;
    if (t < 0 || t > 1 || s < 0 || s > 1) return 0;
    return c[0] + t * d1x + c[1] + t * d1y;
  }
};

template <bool kCrossings>
struct PairEntryCall {
  static double Run(const Pair& p) {
    const double* c = p.c;
    const ZULExpSegment2D a(c[0], c[1], c[2], c[3]), b(c[4], c[5], c[6], c[7]);
    ZULExpLazinessControl control;
    ZULExpIntersectOptions options;
    options.compute_crossings = kCrossings;
    options.crossings_at_extremities = kCrossings;
    const ZULExpEvaluationContext context(options, control);
    ZULExpIntersectionPoint p1, p2;
    const int r = ZULExpIntersectPairOfCurves(a, b, context, p1, p2);
    return r + p1.x + p1.y + p1.crossing;
  }
};
using PairEntry = PairEntryCall<false>;
using PairEntryCrossings = PairEntryCall<true>;

#if ZULEXP_HAVE_CGAL
struct CgalEpeck {
  using K = CGAL::Exact_predicates_exact_constructions_kernel;
  static double Run(const Pair& p) {
    const double* c = p.c;
    const K::Segment_2 a(K::Point_2(c[0], c[1]), K::Point_2(c[2], c[3]));
    const K::Segment_2 b(K::Point_2(c[4], c[5]), K::Point_2(c[6], c[7]));
    const auto r = CGAL::intersection(a, b);
    if (!r) return 0;
    if (const K::Point_2* q = boost::get<K::Point_2>(&*r)) return CGAL::to_double(q->x()) + CGAL::to_double(q->y());
    return 1;
  }
};
#endif

template <class Impl, int Family>
void BM(benchmark::State& state) {
  const auto& in = Inputs(Family);
  if constexpr (Family == kFresh) {
    zulexp_bench::FreshPasses<Pair> fresh(in, 1);
    for (auto _ : state) benchmark::DoNotOptimize(Impl::Run(*fresh.Next(state)));
  } else {
    size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Impl::Run(in[k++ & (kCount - 1)]));
  }
}

const char* const kFamilies[] = {"random_fresh", "t_junction", "near_parallel"};

template <class Impl, int... F>
void RegisterAll(const char* impl, std::integer_sequence<int, F...>) {
  (benchmark::RegisterBenchmark((std::string("segment_pair/") + impl + "/" + kFamilies[F]).c_str(), BM<Impl, F>),
   ...);
}

}  // namespace

int main(int argc, char** argv) {
  const auto families = std::make_integer_sequence<int, 3>();
  RegisterAll<Naive>("naive", families);
  RegisterAll<PairEntry>("zulexp_pair_entry", families);
  RegisterAll<PairEntryCrossings>("zulexp_pair_entry_crossings", families);
#if ZULEXP_HAVE_CGAL
  RegisterAll<CgalEpeck>("cgal_epeck", families);
#endif
  return zulexp_bench::RunWithRatios(argc, argv, [](zulexp_bench::RatioReporter& r) {
    r.AddRatio("segment_pair/zulexp_pair_entry", "segment_pair/naive");
    r.AddRatio("segment_pair/zulexp_pair_entry_crossings", "segment_pair/zulexp_pair_entry");
    r.AddRatio("segment_pair/cgal_epeck", "segment_pair/naive");
    r.AddRatio("segment_pair/zulexp_pair_entry", "segment_pair/cgal_epeck");
  });
}
