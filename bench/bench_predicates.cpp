// Speed of the adaptive predicates against naive double determinants, on
// uniform random points (the first stage decides) and on nearly degenerate
// points (points on a line, plane, circle or sphere, rounded: the adaptive
// stages run).  The naive determinant is the same expression as the
// predicate's first stage, without the error bound, called as an out-of-line
// function exactly like the library's exported predicates; an inlined naive
// loop is measured too, for reference.  After the run a table gives each
// predicate's time per call as a ratio to the naive determinant.
//
// With -DZULEXP_BENCH_PEERS=ON and CGAL installed, CGAL's Epick kernel
// predicates run on the same inputs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "predicates/ZULExpShewchuk.h"

#if ZULEXP_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

using S = ZULExpShewchuk;
constexpr int kSets = 4096;

// ---- inputs -------------------------------------------------------------------

struct Inputs {
  std::vector<double> p2;  // kSets * 4 points of 2 doubles
  std::vector<double> p3;  // kSets * 5 points of 3 doubles
};

Inputs MakeInputs(bool degenerate) {
  std::mt19937_64 g(degenerate ? 2 : 1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Inputs in;
  in.p2.resize(kSets * 8);
  in.p3.resize(kSets * 15);
  for (int s = 0; s < kSets; ++s) {
    double* q = &in.p2[s * 8];
    double* r = &in.p3[s * 15];
    if (!degenerate) {
      for (int i = 0; i < 8; ++i) q[i] = u(g);
      for (int i = 0; i < 15; ++i) r[i] = u(g);
      continue;
    }
    if (s % 2 == 0) {  // on a line / a plane
      const double ax = u(g), ay = u(g), bx = u(g), by = u(g);
      for (int k = 0; k < 4; ++k) {
        const double t = 2.5 * u(g);
        q[2 * k] = ax + t * (bx - ax);
        q[2 * k + 1] = ay + t * (by - ay);
      }
      double o[3], v[3], w[3];
      for (int k = 0; k < 3; ++k) o[k] = u(g), v[k] = u(g), w[k] = u(g);
      for (int k = 0; k < 5; ++k) {
        const double a = 2 * u(g), b = 2 * u(g);
        for (int c = 0; c < 3; ++c) r[3 * k + c] = o[c] + a * v[c] + b * w[c];
      }
    } else {  // on a circle / a sphere
      const double cx = u(g), cy = u(g), rad = 1.0 + u(g) * 0.5;
      for (int k = 0; k < 4; ++k) {
        const double t = 3.14159 * u(g);
        q[2 * k] = cx + rad * std::cos(t);
        q[2 * k + 1] = cy + rad * std::sin(t);
      }
      const double cz = u(g);
      for (int k = 0; k < 5; ++k) {
        const double th = 3.14159 * u(g), ph = std::acos(u(g));
        r[3 * k] = cx + rad * std::sin(ph) * std::cos(th);
        r[3 * k + 1] = cy + rad * std::sin(ph) * std::sin(th);
        r[3 * k + 2] = cz + rad * std::cos(ph);
      }
    }
  }
  return in;
}

const Inputs& Random() {
  static const Inputs in = MakeInputs(false);
  return in;
}
const Inputs& Degenerate() {
  static const Inputs in = MakeInputs(true);
  return in;
}

// ---- naive determinants (the predicates' first stages without the bound) ----

inline double Orient2dInline(const double* pa, const double* pb, const double* pc) {
  return (pa[0] - pc[0]) * (pb[1] - pc[1]) - (pa[1] - pc[1]) * (pb[0] - pc[0]);
}
inline double Orient3dInline(const double* pa, const double* pb, const double* pc, const double* pd) {
  const double adx = pa[0] - pd[0], bdx = pb[0] - pd[0], cdx = pc[0] - pd[0];
  const double ady = pa[1] - pd[1], bdy = pb[1] - pd[1], cdy = pc[1] - pd[1];
  const double adz = pa[2] - pd[2], bdz = pb[2] - pd[2], cdz = pc[2] - pd[2];
  return adz * (bdx * cdy - cdx * bdy) + bdz * (cdx * ady - adx * cdy) + cdz * (adx * bdy - bdx * ady);
}
inline double InCircleInline(const double* pa, const double* pb, const double* pc, const double* pd) {
  const double adx = pa[0] - pd[0], ady = pa[1] - pd[1], bdx = pb[0] - pd[0];
  const double bdy = pb[1] - pd[1], cdx = pc[0] - pd[0], cdy = pc[1] - pd[1];
  const double alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
  return alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady);
}
inline double InSphereInline(const double* pa, const double* pb, const double* pc, const double* pd,
                             const double* pe) {
  const double aex = pa[0] - pe[0], bex = pb[0] - pe[0], cex = pc[0] - pe[0], dex = pd[0] - pe[0];
  const double aey = pa[1] - pe[1], bey = pb[1] - pe[1], cey = pc[1] - pe[1], dey = pd[1] - pe[1];
  const double aez = pa[2] - pe[2], bez = pb[2] - pe[2], cez = pc[2] - pe[2], dez = pd[2] - pe[2];
  const double ab = aex * bey - bex * aey, bc = bex * cey - cex * bey, cd = cex * dey - dex * cey;
  const double da = dex * aey - aex * dey, ac = aex * cey - cex * aey, bd = bex * dey - dex * bey;
  const double abc = aez * bc - bez * ac + cez * ab, bcd = bez * cd - cez * bd + dez * bc;
  const double cda = cez * da + dez * ac + aez * cd, dab = dez * ab + aez * bd + bez * da;
  const double alift = aex * aex + aey * aey + aez * aez, blift = bex * bex + bey * bey + bez * bez;
  const double clift = cex * cex + cey * cey + cez * cez, dlift = dex * dex + dey * dey + dez * dez;
  return (dlift * abc - clift * dab) + (blift * cda - alift * bcd);
}
[[gnu::noinline]] double Orient2dNaive(const double* a, const double* b, const double* c) {
  return Orient2dInline(a, b, c);
}
[[gnu::noinline]] double Orient3dNaive(const double* a, const double* b, const double* c, const double* d) {
  return Orient3dInline(a, b, c, d);
}
[[gnu::noinline]] double InCircleNaive(const double* a, const double* b, const double* c, const double* d) {
  return InCircleInline(a, b, c, d);
}
[[gnu::noinline]] double InSphereNaive(const double* a, const double* b, const double* c, const double* d,
                                       const double* e) {
  return InSphereInline(a, b, c, d, e);
}

// ---- the benchmark loops ----------------------------------------------------------

template <class F>
void Run2D(benchmark::State& state, const Inputs& in, F f) {
  for (auto _ : state) {
    double sum = 0;
    for (int s = 0; s < kSets; ++s) {
      const double* q = &in.p2[s * 8];
      sum += f(q, q + 2, q + 4, q + 6);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSets);
}
template <class F>
void Run3D(benchmark::State& state, const Inputs& in, F f) {
  for (auto _ : state) {
    double sum = 0;
    for (int s = 0; s < kSets; ++s) {
      const double* r = &in.p3[s * 15];
      sum += f(r, r + 3, r + 6, r + 9, r + 12);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSets);
}

#define ZULEXP_BENCH_BOTH(name, runner, expr)                                                            \
  void BM_##name##_random(benchmark::State& st) { runner(st, Random(), expr); }                          \
  void BM_##name##_degenerate(benchmark::State& st) { runner(st, Degenerate(), expr); }                  \
  BENCHMARK(BM_##name##_random);                                                                         \
  BENCHMARK(BM_##name##_degenerate)

using P = const double*;
ZULEXP_BENCH_BOTH(orient2d_naive_inline, Run2D, [](P a, P b, P c, P) { return Orient2dInline(a, b, c); });
ZULEXP_BENCH_BOTH(orient2d_naive, Run2D, [](P a, P b, P c, P) { return Orient2dNaive(a, b, c); });
ZULEXP_BENCH_BOTH(orient2d, Run2D, [](P a, P b, P c, P) { return S::orient2d(a, b, c); });
ZULEXP_BENCH_BOTH(orient3d_naive_inline, Run3D, [](P a, P b, P c, P d, P) { return Orient3dInline(a, b, c, d); });
ZULEXP_BENCH_BOTH(orient3d_naive, Run3D, [](P a, P b, P c, P d, P) { return Orient3dNaive(a, b, c, d); });
ZULEXP_BENCH_BOTH(orient3d, Run3D, [](P a, P b, P c, P d, P) { return S::orient3d(a, b, c, d); });
ZULEXP_BENCH_BOTH(incircle_naive_inline, Run2D, [](P a, P b, P c, P d) { return InCircleInline(a, b, c, d); });
ZULEXP_BENCH_BOTH(incircle_naive, Run2D, [](P a, P b, P c, P d) { return InCircleNaive(a, b, c, d); });
ZULEXP_BENCH_BOTH(incircle, Run2D, [](P a, P b, P c, P d) { return S::incircle(a, b, c, d); });
ZULEXP_BENCH_BOTH(insphere_naive_inline, Run3D,
                  [](P a, P b, P c, P d, P e) { return InSphereInline(a, b, c, d, e); });
ZULEXP_BENCH_BOTH(insphere_naive, Run3D, [](P a, P b, P c, P d, P e) { return InSphereNaive(a, b, c, d, e); });
ZULEXP_BENCH_BOTH(insphere, Run3D,
                  [](P a, P b, P c, P d, P e) { return S::insphere(a, b, c, d, const_cast<double*>(e)); });

#if ZULEXP_HAVE_CGAL
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
struct CgalInputs {
  std::vector<K::Point_2> p2;
  std::vector<K::Point_3> p3;
};
CgalInputs ToCgal(const Inputs& in) {
  CgalInputs c;
  for (int i = 0; i < kSets * 4; ++i) c.p2.emplace_back(in.p2[2 * i], in.p2[2 * i + 1]);
  for (int i = 0; i < kSets * 5; ++i) c.p3.emplace_back(in.p3[3 * i], in.p3[3 * i + 1], in.p3[3 * i + 2]);
  return c;
}
template <class F>
void RunCgal(benchmark::State& state, bool degenerate, F f) {
  static const CgalInputs rnd = ToCgal(Random()), deg = ToCgal(Degenerate());
  const CgalInputs& in = degenerate ? deg : rnd;
  for (auto _ : state) {
    int sum = 0;
    for (int s = 0; s < kSets; ++s) sum += f(in, s);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSets);
}
#define ZULEXP_BENCH_CGAL(name, expr)                                                   \
  void BM_##name##_cgal_epick_random(benchmark::State& st) { RunCgal(st, false, expr); }     \
  void BM_##name##_cgal_epick_degenerate(benchmark::State& st) { RunCgal(st, true, expr); } \
  BENCHMARK(BM_##name##_cgal_epick_random);                                              \
  BENCHMARK(BM_##name##_cgal_epick_degenerate)
ZULEXP_BENCH_CGAL(orient2d, [](const CgalInputs& c, int s) {
  return int(CGAL::orientation(c.p2[4 * s], c.p2[4 * s + 1], c.p2[4 * s + 2]));
});
ZULEXP_BENCH_CGAL(orient3d, [](const CgalInputs& c, int s) {
  return int(CGAL::orientation(c.p3[5 * s], c.p3[5 * s + 1], c.p3[5 * s + 2], c.p3[5 * s + 3]));
});
ZULEXP_BENCH_CGAL(incircle, [](const CgalInputs& c, int s) {
  return int(CGAL::side_of_oriented_circle(c.p2[4 * s], c.p2[4 * s + 1], c.p2[4 * s + 2], c.p2[4 * s + 3]));
});
ZULEXP_BENCH_CGAL(insphere, [](const CgalInputs& c, int s) {
  return int(CGAL::side_of_oriented_sphere(c.p3[5 * s], c.p3[5 * s + 1], c.p3[5 * s + 2], c.p3[5 * s + 3],
                                           c.p3[5 * s + 4]));
});
#endif

// Console output as usual, plus the time per item of every run for the
// summary.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ns_[r.benchmark_name()] = r.GetAdjustedRealTime() / kSets;  // default unit: ns
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintSummary() const {
    std::printf("\nTime per call as a ratio to the naive double determinant (out-of-line call)\n");
    std::printf("%-10s %-11s %9s %9s %9s %11s\n", "predicate", "input", "ns/call", "/naive", "/inline", "cgal/naive");
    for (const char* p : {"orient2d", "orient3d", "incircle", "insphere"}) {
      for (const char* in : {"random", "degenerate"}) {
        const std::string suffix = std::string("_") + in;
        const double t = Get("BM_" + std::string(p) + suffix);
        const double naive = Get("BM_" + std::string(p) + "_naive" + suffix);
        const double inl = Get("BM_" + std::string(p) + "_naive_inline" + suffix);
        const double cgal = Get("BM_" + std::string(p) + "_cgal_epick" + suffix);
        if (t <= 0 || naive <= 0) continue;
        std::printf("%-10s %-11s %9.2f %9.2f %9.2f", p, in, t, t / naive, inl > 0 ? t / inl : 0.0);
        if (cgal > 0) {
          std::printf(" %11.2f", cgal / naive);
        } else {
          std::printf(" %11s", "-");
        }
        std::printf("\n");
      }
    }
  }

 private:
  double Get(const std::string& name) const {
    const auto it = ns_.find(name);
    return it == ns_.end() ? -1.0 : it->second;
  }
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
