// The inside-vector ZULExpIntersect on whole drawings of n curves, against
// CGAL's surface sweep (compute_intersection_points over the circle-segment
// traits with exact constructions) and against a brute-force run of the
// two-curve ZULExpIntersect on every pair, in the same run:
//   random  segments and arcs of a fixed size scattered over a square whose
//           side grows as sqrt(n), so that the number of neighbours of a
//           curve stays constant (the same as curve sizes shrinking as
//           1/sqrt(n) in a fixed square);
//   cad     tiles of a drawing: a profile of lines and fillet arcs exactly
//           tangent to them, closed by shared extremities, a hole made of
//           two arcs, a collinear overlap, a T-junction and a diagonal; and
//           across each row of tiles a long horizontal line, so that many
//           boxes overlap on the x axis only.
// Names are batch/<implementation>/<set>/<n>, with implementations
//   zulexp          points only;
//   zulexp_sorted   with crossings and the points sorted along each curve;
//   brute_force     the two-curve overload on all n (n - 1) / 2 pairs;
//   cgal_epeck      CGAL (benchmark peer builds only).
// Counters: n, k (pairs of curves whose boxes overlap), points, and
// ns_per_work = time / (n log2 n + k), which should stay flat as n grows.
// batch_memory/zulexp/<set>/100000 reports the peak heap use of one call.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "ZULMathExactPredicates.h"

#if ZULEXP_HAVE_CGAL
#include <CGAL/Arr_circle_segment_traits_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Surface_sweep_2_algorithms.h>
#endif

// ---- peak heap use, counted only while g_track is set ----

namespace {
std::atomic<bool> g_track{false};
std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  if (g_track.load(std::memory_order_relaxed)) {
    const long long now = g_current += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
  }
  return p;
}
void Release(void* p) noexcept {
  if (p == nullptr) return;
  if (g_track.load(std::memory_order_relaxed)) g_current -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

struct CurveDef {
  bool arc;
  double c[6];
};

void ArcOn(std::mt19937_64& rng, double cx, double cy, double r, double* out) {
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  const double a0 = angle(rng), span = 0.5 + 4.0 * std::uniform_real_distribution<double>(0, 1)(rng);
  for (int i = 0; i < 3; ++i) {
    const double t = a0 + span * i / 2;
    out[2 * i] = cx + r * std::cos(t);
    out[2 * i + 1] = cy + r * std::sin(t);
  }
}

std::vector<CurveDef> RandomSet(std::size_t n) {
  std::mt19937_64 rng(1600 + n);
  const double side = 2.0 * std::sqrt(static_cast<double>(n));
  std::uniform_real_distribution<double> at(0.0, side), u(-1.0, 1.0);
  std::vector<CurveDef> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    CurveDef& s = v[i];
    const double cx = at(rng), cy = at(rng);
    s.arc = (i % 2) == 1;
    if (s.arc) {
      ArcOn(rng, cx, cy, 1.0 + 0.5 * u(rng), s.c);
    } else {
      s.c[0] = cx + 2 * u(rng);
      s.c[1] = cy + 2 * u(rng);
      s.c[2] = cx + 2 * u(rng);
      s.c[3] = cy + 2 * u(rng);
    }
  }
  return v;
}

CurveDef Seg(double x1, double y1, double x2, double y2) { return {false, {x1, y1, x2, y2, 0, 0}}; }
CurveDef Arc(double x1, double y1, double xm, double ym, double x2, double y2) { return {true, {x1, y1, xm, ym, x2, y2}}; }

// One tile at (ox, oy), 13 curves.  The fillets are quarter circles of
// radius 5 whose third point is a Pythagorean point (3, 4) of the circle,
// so every tangency and every shared extremity is exact in doubles.
void Tile(double ox, double oy, std::vector<CurveDef>& v) {
  v.push_back(Seg(ox + 5, oy, ox + 11, oy));                                  // bottom
  v.push_back(Arc(ox + 11, oy, ox + 14, oy + 1, ox + 16, oy + 5));            // fillet
  v.push_back(Seg(ox + 16, oy + 5, ox + 16, oy + 11));                        // right
  v.push_back(Arc(ox + 16, oy + 11, ox + 14, oy + 15, ox + 11, oy + 16));     // fillet
  v.push_back(Seg(ox + 11, oy + 16, ox + 5, oy + 16));                        // top
  v.push_back(Arc(ox + 5, oy + 16, ox + 2, oy + 15, ox, oy + 11));            // fillet
  v.push_back(Seg(ox, oy + 11, ox, oy + 5));                                  // left
  v.push_back(Arc(ox, oy + 5, ox + 2, oy + 1, ox + 5, oy));                   // fillet
  v.push_back(Arc(ox + 10.5, oy + 8, ox + 8, oy + 10.5, ox + 5.5, oy + 8));  // hole, upper half
  v.push_back(Arc(ox + 5.5, oy + 8, ox + 8, oy + 5.5, ox + 10.5, oy + 8));   // hole, lower half
  v.push_back(Seg(ox + 7, oy, ox + 9, oy));                                   // on the bottom line
  v.push_back(Seg(ox + 13, oy + 8, ox + 16, oy + 8));                         // T-junction
  v.push_back(Seg(ox + 3, oy + 3, ox + 13, oy + 13));                         // diagonal
}

std::vector<CurveDef> CadSet(std::size_t n) {
  const std::size_t per_side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n) / 13.0)));
  std::vector<CurveDef> v;
  v.reserve(per_side * per_side * 13 + per_side);
  const double pitch = 20.0, width = pitch * static_cast<double>(per_side);
  for (std::size_t row = 0; row < per_side; ++row) {
    const double oy = pitch * static_cast<double>(row);
    for (std::size_t col = 0; col < per_side; ++col) Tile(pitch * static_cast<double>(col), oy, v);
    v.push_back(Seg(-1, oy + 8.25, width + 1, oy + 8.25));  // the long line of the row
  }
  return v;
}

// Owns the curves of a set and hands them out as the vector of pointers.
struct Drawing {
  explicit Drawing(const std::vector<CurveDef>& defs) {
    for (const CurveDef& s : defs) {
      if (s.arc) {
        owned.push_back(std::make_unique<ZULExpArc2D>(s.c[0], s.c[1], s.c[2], s.c[3], s.c[4], s.c[5], true));
      } else {
        owned.push_back(std::make_unique<ZULExpSegment2D>(s.c[0], s.c[1], s.c[2], s.c[3]));
      }
      curves.push_back(owned.back().get());
    }
    // k: pairs whose boxes overlap, by a sweep over x_min.
    std::vector<ZULExpBoundingBox> boxes;
    for (const CurveDef& s : defs) {
      ZULExpBoundingBox b = s.arc ? static_cast<const ZULExpArc2D&>(*owned[boxes.size()]).ComputeBoundingBox()
                                  : static_cast<const ZULExpSegment2D&>(*owned[boxes.size()]).ComputeBoundingBox();
      boxes.push_back(b);
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const ZULExpBoundingBox& a, const ZULExpBoundingBox& b) { return a.x_min < b.x_min; });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size() && boxes[j].x_min <= boxes[i].x_max; ++j) {
        if (boxes[j].y_min <= boxes[i].y_max && boxes[i].y_min <= boxes[j].y_max) ++overlapping;
      }
    }
  }
  std::vector<std::unique_ptr<ZULExpObject2D>> owned;
  std::vector<ZULExpObject2D*> curves;
  double overlapping = 0;
};

const Drawing& Set(int family, std::size_t n) {
  static std::map<std::pair<int, std::size_t>, std::unique_ptr<Drawing>> cache;
  auto& slot = cache[{family, n}];
  if (!slot) slot = std::make_unique<Drawing>(family == 0 ? RandomSet(n) : CadSet(n));
  return *slot;
}

const char* const kSets[] = {"random", "cad"};

void SetCounters(benchmark::State& state, const Drawing& d, double points) {
  const double n = static_cast<double>(d.curves.size());
  state.counters["n"] = n;
  state.counters["k"] = d.overlapping;
  state.counters["points"] = points;
  state.counters["ns_per_work"] = benchmark::Counter(
      (n * std::log2(n) + d.overlapping) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

template <bool Sorted>
void BM_Zulexp(benchmark::State& state, int family, std::size_t n) {
  const Drawing& d = Set(family, n);
  ZULExpIntersectOptions options;
  options.compute_crossings = Sorted;
  options.sort_points = Sorted;
  ZULExpLazinessControl control;
  // Sized before the timing, as every call after the first finds it: a run
  // of a single iteration (10^5 curves) would otherwise time the making of
  // the caller's n empty deques as well (a third of the call there), which
  // runs of many iterations (10^3 curves) make once and do not time.
  std::vector<std::deque<ZULExpIntersectionPoint>> out(d.curves.size());
  int points = 0;
  for (auto _ : state) {
    points = ZULExpIntersect(d.curves, options, control, out);
    benchmark::DoNotOptimize(points);
  }
  SetCounters(state, d, points);
}

void BM_BruteForce(benchmark::State& state, int family, std::size_t n) {
  const Drawing& d = Set(family, n);
  const ZULExpIntersectOptions options;
  ZULExpLazinessControl control;
  int points = 0;
  for (auto _ : state) {
    points = 0;
    for (std::size_t i = 0; i < d.curves.size(); ++i) {
      for (std::size_t j = i + 1; j < d.curves.size(); ++j) {
        ZULExpIntersectionPoint p1, p2;
        const int r = ZULExpIntersect(*d.curves[i], *d.curves[j], options, control, p1, p2);
        if (r > 0) points += r;
      }
    }
    benchmark::DoNotOptimize(points);
  }
  SetCounters(state, d, points);
}

void BM_Memory(benchmark::State& state, int family, std::size_t n) {
  const Drawing& d = Set(family, n);
  const ZULExpIntersectOptions options;
  ZULExpLazinessControl control;
  int points = 0;
  double peak = 0;
  for (auto _ : state) {
    std::vector<std::deque<ZULExpIntersectionPoint>> out;
    g_current = 0;
    g_peak = 0;
    g_track = true;
    points = ZULExpIntersect(d.curves, options, control, out);
    g_track = false;
    peak = static_cast<double>(g_peak.load());
  }
  SetCounters(state, d, points);
  state.counters["peak_MiB"] = peak / (1024.0 * 1024.0);
}

#if ZULEXP_HAVE_CGAL
using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_circle_segment_traits_2<K>;

void BM_Cgal(benchmark::State& state, int family, std::size_t n) {
  const Drawing& d = Set(family, n);
  const std::vector<CurveDef> defs = family == 0 ? RandomSet(n) : CadSet(n);
  std::vector<Traits::Curve_2> curves;
  for (const CurveDef& s : defs) {
    if (s.arc) {
      curves.emplace_back(K::Point_2(s.c[0], s.c[1]), K::Point_2(s.c[2], s.c[3]), K::Point_2(s.c[4], s.c[5]));
    } else {
      curves.emplace_back(K::Segment_2(K::Point_2(s.c[0], s.c[1]), K::Point_2(s.c[2], s.c[3])));
    }
  }
  Traits traits;
  std::size_t points = 0;
  for (auto _ : state) {
    std::vector<Traits::Point_2> found;
    CGAL::compute_intersection_points(curves.begin(), curves.end(), std::back_inserter(found), false, traits);
    points = found.size();
    benchmark::DoNotOptimize(points);
  }
  SetCounters(state, d, static_cast<double>(points));
}
#endif

void Register(const std::string& name, void (*f)(benchmark::State&, int, std::size_t), int family,
              std::size_t n) {
  benchmark::RegisterBenchmark((name + "/" + kSets[family] + "/" + std::to_string(n)).c_str(),
                               [f, family, n](benchmark::State& s) { f(s, family, n); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      // At least a second whatever --benchmark_min_time says: 10^5 curves
      // take 0.1 s a call, and a shorter minimum times them on one cold
      // call (the drawing out of the caches, a third slower than the calls
      // that follow) where the smaller sizes are timed over hundreds.
      ->MinTime(1.0);
}

}  // namespace

int main(int argc, char** argv) {
  // Every drawing is built before any benchmark runs: the curves then lie
  // in memory as allocated in a fresh heap, and not wherever the benchmarks
  // run before left free blocks (after CGAL's runs that made the library's
  // reads of its input curves half as fast again).
  for (int family = 0; family < 2; ++family)
    for (std::size_t n : {1000u, 10000u, 100000u}) Set(family, n);
  for (int family = 0; family < 2; ++family) {
    for (std::size_t n : {1000u, 10000u, 100000u}) {
      Register("batch/zulexp", BM_Zulexp<false>, family, n);
      Register("batch/zulexp_sorted", BM_Zulexp<true>, family, n);
      if (n <= 10000) Register("batch/brute_force", BM_BruteForce, family, n);
#if ZULEXP_HAVE_CGAL
      if (n <= 10000) Register("batch/cgal_epeck", BM_Cgal, family, n);
#endif
    }
    benchmark::RegisterBenchmark((std::string("batch_memory/zulexp/") + kSets[family] + "/100000").c_str(),
                                 [family](benchmark::State& s) { BM_Memory(s, family, 100000); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return zulexp_bench::RunWithRatios(argc, argv, [](zulexp_bench::RatioReporter& r) {
    r.AddRatio("batch/zulexp", "batch/cgal_epeck");
    r.AddRatio("batch/zulexp_sorted", "batch/cgal_epeck");
    r.AddRatio("batch/zulexp", "batch/brute_force");
  });
}
