// The arc's certified bounding box against a naive double box (circumcenter,
// radius and quadrant tests in round to nearest, no guarantee), on the same
// pre-generated arcs, each set of 2^14 arcs visited in a new order every
// pass (FreshPasses):
//   random          three uniform points in [-1, 1]^2, either is_mid_point;
//   near_degenerate the mid point one to three ulps off the chord's line.
// The arcs are built once; each timed call first clears the arc's caches so
// that every box is computed in full.  Names are arc_box/<implementation>/
// <input>; bench/report divides by arc_box/naive/<input>.
#include <ZULMathExactPredicates.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchRatios.h"

namespace {

constexpr size_t kCount = size_t{1} << 14;

std::vector<ZULExpArc2D> Make(int family) {
  std::mt19937_64 rng(77 + family);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<ZULExpArc2D> v;
  v.reserve(kCount);
  while (v.size() < kCount) {
    const bool mid = (rng() & 1) != 0;
    if (family == 0) {
      v.emplace_back(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), mid);
    } else {
      const double x1 = u(rng), y1 = u(rng), x2 = u(rng) * 10, y2 = u(rng) * 10, t = 0.5 + 0.45 * u(rng);
      double ym = y1 + t * (y2 - y1);
      for (int i = 0, n = 1 + static_cast<int>(rng() % 3); i < n; ++i) ym = std::nextafter(ym, 100.0);
      v.emplace_back(x1, y1, x1 + t * (x2 - x1), ym, x2, y2, mid);
    }
  }
  return v;
}

const std::vector<ZULExpArc2D>& Inputs(int family) {
  static const std::vector<ZULExpArc2D> sets[] = {Make(0), Make(1)};
  return sets[family];
}

struct Naive {
  __attribute__((noinline)) static ZULExpBoundingBox Run(const ZULExpArc2D& a) {
    const double px = a.is_mid_point() ? a.extr1_x() : a.mid_x(), py = a.is_mid_point() ? a.extr1_y() : a.mid_y();
    const double qx = a.is_mid_point() ? a.mid_x() : a.extr1_x(), qy = a.is_mid_point() ? a.mid_y() : a.extr1_y();
    const double bx = qx - px, by = qy - py, cx = a.extr2_x() - px, cy = a.extr2_y() - py;
    const double d = 2 * (bx * cy - cx * by);
    const double lb = bx * bx + by * by, lc = cx * cx + cy * cy;
    const double ux = (cy * lb - by * lc) / d, uy = (bx * lc - cx * lb) / d;
    const double ox = px + ux, oy = py + uy, r = std::sqrt(ux * ux + uy * uy);
    const int o = d > 0 ? 1 : -1;
    ZULExpBoundingBox box = {a.extr_x_min(), a.extr_x_max(), a.extr_y_min(), a.extr_y_max()};
    // An extreme point P is on the arc when o (e2 - e1) x (P - e1) < 0.
    const double ex = a.extr2_x() - a.extr1_x(), ey = a.extr2_y() - a.extr1_y();
    auto on_arc = [&](double x, double y) { return o * (ex * (y - a.extr1_y()) - ey * (x - a.extr1_x())) < 0; };
    if (on_arc(ox - r, oy)) box.x_min = ox - r;
    if (on_arc(ox + r, oy)) box.x_max = ox + r;
    if (on_arc(ox, oy - r)) box.y_min = oy - r;
    if (on_arc(ox, oy + r)) box.y_max = oy + r;
    return box;
  }
};

struct Certified {
  static ZULExpBoundingBox Run(const ZULExpArc2D& a) {
    a.ResetCache();
    return a.ComputeBoundingBox();
  }
};

template <class Impl, int Family>
void BM(benchmark::State& state) {
  zulexp_bench::FreshPasses<ZULExpArc2D> fresh(Inputs(Family), 1);
  for (auto _ : state) benchmark::DoNotOptimize(Impl::Run(*fresh.Next(state)));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("arc_box/naive/random", BM<Naive, 0>);
  benchmark::RegisterBenchmark("arc_box/naive/near_degenerate", BM<Naive, 1>);
  benchmark::RegisterBenchmark("arc_box/ZULExpArc2D_ComputeBoundingBox/random", BM<Certified, 0>);
  benchmark::RegisterBenchmark("arc_box/ZULExpArc2D_ComputeBoundingBox/near_degenerate", BM<Certified, 1>);
  return zulexp_bench::RunWithRatios(argc, argv, [](zulexp_bench::RatioReporter& r) {
    r.AddRatio("arc_box/ZULExpArc2D_ComputeBoundingBox", "arc_box/naive");
  });
}
