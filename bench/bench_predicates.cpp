// The adaptive predicates against their floor (a naive double determinant,
// the same expression as the predicate's first stage without the error
// bound, in a function the compiler cannot inline) and their peers, on the
// same pre-generated inputs:
//   random      uniform points in [-1, 1]^d: the first stage decides;
//   ulp_off     points computed in floating point on a line, plane, circle or
//               sphere through random points of [-1, 1]^d, then one
//               coordinate moved by one or two ulps: the differences are
//               inexact and the determinant is nonzero but tiny, so the
//               adaptive stages run;
//   degenerate  exactly collinear, coplanar, cocircular or cospherical points
//               built exactly on the 2^-53 grid of [0.5, 1) (full 53-bit
//               coordinates, exact differences, inexact products): the
//               determinant is exactly zero and no floating-point filter can
//               certify it;
//   random_fresh  uniform points as in random, kFreshSets sets visited in a
//               new order every pass (FreshPasses): the branch predictor
//               cannot learn the first stage's data-dependent branches, as it
//               can on the kSets sets of random visited in the same order
//               pass after pass.
// Names are <predicate>/<implementation>/<input>; bench/report divides each
// time by <predicate>/naive/<input> of the same run, and the program prints
// the same ratios at the end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "predicates/ZULExpShewchuk.h"

#if ZULEXP_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

using S = ZULExpShewchuk;
constexpr size_t kSets = 1024;  // a power of two
constexpr size_t kFreshSets = size_t{1} << 14;
enum Predicate { kOrient2d, kOrient3d, kInCircle, kInSphere };
enum Input { kRandom, kUlpOff, kDegenerate, kRandomFresh };
constexpr int kNbInputs = 4;
const char* const kPredicateNames[] = {"orient2d", "orient3d", "incircle", "insphere"};
const char* const kInputNames[] = {"random", "ulp_off", "degenerate", "random_fresh"};
constexpr int kDim[] = {2, 3, 2, 3};
constexpr int kPoints[] = {3, 4, 4, 5};

// ---- inputs -------------------------------------------------------------------

class Gen {
 public:
  explicit Gen(uint64_t seed) : g_(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g_); }
  int64_t Int(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(g_); }
  double Sign() { return Int(0, 1) ? 1.0 : -1.0; }
  // A point of the 2^-53 grid in [lo, hi] (lo >= 0.5, hi < 1): a double with
  // a full 53-bit significand.
  double Grid(double lo, double hi) {
    return std::ldexp(
        static_cast<double>(Int(std::llround(std::ldexp(lo, 53)), std::llround(std::ldexp(hi, 53)))), -53);
  }
  // m 2^-53 with |m| <= 2^bits.
  double Step(int bits) {
    return std::ldexp(static_cast<double>(Int(-(int64_t{1} << bits), int64_t{1} << bits)), -53);
  }
  std::mt19937_64& engine() { return g_; }

 private:
  std::mt19937_64 g_;
};

double Ulps(double x, int k) {
  for (int i = 0; i < (k < 0 ? -k : k); ++i) x = std::nextafter(x, k > 0 ? INFINITY : -INFINITY);
  return x;
}

// Points in floating point on a line/plane/circle/sphere through random
// points of [-1, 1]^d (rounded, hence within a few ulps of it).
void OnRounded(Predicate p, Gen& g, double* out) {
  const int d = kDim[p], n = kPoints[p];
  if (p == kOrient2d || p == kOrient3d) {
    double o[3], v[3], w[3];
    for (int c = 0; c < d; ++c) o[c] = g.Uniform(-1, 1), v[c] = g.Uniform(-1, 1), w[c] = g.Uniform(-1, 1);
    for (int k = 0; k < n; ++k) {
      const double s = g.Uniform(-1, 1), t = d == 3 ? g.Uniform(-1, 1) : 0.0;
      for (int c = 0; c < d; ++c) out[d * k + c] = o[c] + s * v[c] + t * w[c];
    }
    return;
  }
  double ctr[3];
  for (int c = 0; c < d; ++c) ctr[c] = g.Uniform(-0.5, 0.5);
  const double rad = g.Uniform(0.2, 0.5);
  for (int k = 0; k < n; ++k) {
    const double th = g.Uniform(0, 6.283185307179586), z = d == 3 ? g.Uniform(-1, 1) : 0.0;
    const double rho = std::sqrt(1 - z * z);
    out[d * k] = ctr[0] + rad * rho * std::cos(th);
    out[d * k + 1] = ctr[1] + rad * rho * std::sin(th);
    if (d == 3) out[d * k + 2] = ctr[2] + rad * z;
  }
}

constexpr int kTriples[][3] = {{3, 4, 5},    {5, 12, 13}, {8, 15, 17},  {7, 24, 25},
                               {20, 21, 29}, {9, 40, 41}, {65, 72, 97}, {20, 99, 101}};
constexpr int kQuadruples[][4] = {{1, 2, 2, 3},  {2, 3, 6, 7},  {1, 4, 8, 9},    {4, 4, 7, 9},
                                  {2, 6, 9, 11}, {6, 6, 7, 11}, {2, 10, 11, 15}, {1, 12, 12, 17}};

// Exactly degenerate points on the 2^-53 grid of [0.5, 1): every sum below
// stays in [0.5, 1) and on the grid, so it is exact.
void OnExact(Predicate p, Gen& g, double* out) {
  const int d = kDim[p], n = kPoints[p];
  double o[3];
  for (int c = 0; c < d; ++c) o[c] = g.Grid(0.65, 0.85);
  if (p == kOrient2d || p == kOrient3d) {
    double v[3], w[3];
    for (int c = 0; c < d; ++c) v[c] = g.Step(42), w[c] = g.Step(42);  // |v|, |w| < 2^-11
    for (int k = 0; k < n; ++k) {
      const double s = static_cast<double>(g.Int(-40, 40)),
                   t = d == 3 ? static_cast<double>(g.Int(-40, 40)) : 0.0;
      for (int c = 0; c < d; ++c) out[d * k + c] = o[c] + (s * v[c] + t * w[c]);
    }
    return;
  }
  // Signed permutations of a Pythagorean triple (a, b, c) or quadruple
  // (a, b, c, e) scaled by h = m 2^-53, with the axis points (+-c h, 0) or
  // (+-e h, 0, 0) and permutations: all on the circle or sphere of radius
  // c h (e h) about o, the products m * entry exact below 2^53.
  std::vector<std::vector<int>> cand;
  int big;
  if (d == 2) {
    const int* t = kTriples[g.Int(0, 7)];
    big = t[2];
    for (int sw = 0; sw < 2; ++sw)
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) cand.push_back({sx * t[sw], sy * t[1 - sw]});
    for (int s : {-1, 1}) cand.push_back({s * t[2], 0}), cand.push_back({0, s * t[2]});
  } else {
    const int* q = kQuadruples[g.Int(0, 7)];
    big = q[3];
    int perm[3] = {0, 1, 2};
    do {
      for (int sx : {-1, 1})
        for (int sy : {-1, 1})
          for (int sz : {-1, 1}) cand.push_back({sx * q[perm[0]], sy * q[perm[1]], sz * q[perm[2]]});
    } while (std::next_permutation(perm, perm + 3));
    for (int axis = 0; axis < 3; ++axis)
      for (int s : {-1, 1}) {
        std::vector<int> e(3, 0);
        e[axis] = s * q[3];
        cand.push_back(e);
      }
  }
  std::sort(cand.begin(), cand.end());
  cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
  std::shuffle(cand.begin(), cand.end(), g.engine());
  const double h = std::ldexp(static_cast<double>(g.Int(int64_t{1} << 40, int64_t{1} << 45)), -53) / big;
  const double hm = std::ldexp(std::floor(std::ldexp(h, 53)), -53);  // on the grid
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < d; ++c) out[d * k + c] = o[c] + hm * cand[k][c];
}

std::vector<double> Make(Predicate p, Input in) {
  Gen g(1000 * p + in + 1);
  const int stride = kDim[p] * kPoints[p];
  const size_t count = in == kRandomFresh ? kFreshSets : kSets;
  std::vector<double> v(count * stride);
  for (size_t s = 0; s < count; ++s) {
    double* q = &v[s * stride];
    switch (in) {
      case kRandom:
      case kRandomFresh:
        for (int i = 0; i < stride; ++i) q[i] = g.Uniform(-1, 1);
        break;
      case kUlpOff: {
        OnRounded(p, g, q);
        double& x = q[g.Int(0, stride - 1)];
        x = Ulps(x, static_cast<int>(g.Int(1, 2) * g.Sign()));
        break;
      }
      case kDegenerate:
        OnExact(p, g, q);
        break;
    }
  }
  return v;
}

const std::vector<double>& Inputs(Predicate p, Input in) {
  static std::vector<double> sets[4][kNbInputs];
  if (sets[p][in].empty()) sets[p][in] = Make(p, in);
  return sets[p][in];
}

// ---- naive determinants (the predicates' first stages without the bound) ----

using P = const double*;
[[gnu::noinline]] double Orient2dNaive(P pa, P pb, P pc) {
  return (pa[0] - pc[0]) * (pb[1] - pc[1]) - (pa[1] - pc[1]) * (pb[0] - pc[0]);
}
[[gnu::noinline]] double Orient3dNaive(P pa, P pb, P pc, P pd) {
  const double adx = pa[0] - pd[0], bdx = pb[0] - pd[0], cdx = pc[0] - pd[0];
  const double ady = pa[1] - pd[1], bdy = pb[1] - pd[1], cdy = pc[1] - pd[1];
  const double adz = pa[2] - pd[2], bdz = pb[2] - pd[2], cdz = pc[2] - pd[2];
  return adz * (bdx * cdy - cdx * bdy) + bdz * (cdx * ady - adx * cdy) + cdz * (adx * bdy - bdx * ady);
}
[[gnu::noinline]] double InCircleNaive(P pa, P pb, P pc, P pd) {
  const double adx = pa[0] - pd[0], ady = pa[1] - pd[1], bdx = pb[0] - pd[0];
  const double bdy = pb[1] - pd[1], cdx = pc[0] - pd[0], cdy = pc[1] - pd[1];
  const double alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
  return alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady);
}
[[gnu::noinline]] double InSphereNaive(P pa, P pb, P pc, P pd, P pe) {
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

// ---- implementations: Run(point set) -> a value with the predicate's sign ----

struct Naive {
  static double Orient2d(P q) { return Orient2dNaive(q, q + 2, q + 4); }
  static double Orient3d(P q) { return Orient3dNaive(q, q + 3, q + 6, q + 9); }
  static double InCircle(P q) { return InCircleNaive(q, q + 2, q + 4, q + 6); }
  static double InSphere(P q) { return InSphereNaive(q, q + 3, q + 6, q + 9, q + 12); }
};
struct Adaptive {
  static double Orient2d(P q) { return S::orient2d(q, q + 2, q + 4); }
  static double Orient3d(P q) { return S::orient3d(q, q + 3, q + 6, q + 9); }
  static double InCircle(P q) { return S::incircle(q, q + 2, q + 4, q + 6); }
  static double InSphere(P q) { return S::insphere(q, q + 3, q + 6, q + 9, const_cast<double*>(q + 12)); }
};
struct Exact {
  static double Orient2d(P q) { return S::orient2dexact(q, q + 2, q + 4); }
  static double Orient3d(P q) { return S::orient3dexact(q, q + 3, q + 6, q + 9); }
  static double InCircle(P q) { return S::incircleexact(q, q + 2, q + 4, q + 6); }
  static double InSphere(P q) {
    return S::insphereexact(q, q + 3, q + 6, q + 9, const_cast<double*>(q + 12));
  }
};

template <class Impl, Predicate Pr>
double Call(P q) {
  if constexpr (Pr == kOrient2d) return Impl::Orient2d(q);
  if constexpr (Pr == kOrient3d) return Impl::Orient3d(q);
  if constexpr (Pr == kInCircle) return Impl::InCircle(q);
  if constexpr (Pr == kInSphere) return Impl::InSphere(q);
}

template <class Impl, Predicate Pr>
void BM(benchmark::State& state, Input in) {
  const double* data = Inputs(Pr, in).data();
  const size_t stride = static_cast<size_t>(kDim[Pr] * kPoints[Pr]);
  if (in == kRandomFresh) {
    zulexp_bench::FreshPasses<double> fresh(Inputs(Pr, in), stride);
    for (auto _ : state) benchmark::DoNotOptimize(Call<Impl, Pr>(fresh.Next(state)));
    return;
  }
  size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Call<Impl, Pr>(data + (k++ & (kSets - 1)) * stride));
}

#if ZULEXP_HAVE_CGAL
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
template <Predicate Pr>
const std::vector<typename std::conditional_t<kDim[Pr] == 2, K::Point_2, K::Point_3>>& CgalInputs(Input in) {
  using Pt = std::conditional_t<kDim[Pr] == 2, K::Point_2, K::Point_3>;
  static std::vector<Pt> sets[kNbInputs];
  if (sets[in].empty()) {
    const std::vector<double>& v = Inputs(Pr, in);
    for (size_t i = 0; i < v.size(); i += kDim[Pr]) {
      if constexpr (kDim[Pr] == 2) {
        sets[in].emplace_back(v[i], v[i + 1]);
      } else {
        sets[in].emplace_back(v[i], v[i + 1], v[i + 2]);
      }
    }
  }
  return sets[in];
}
template <Predicate Pr, class Pt>
int CgalCall(const Pt* q) {
  const K k;
  if constexpr (Pr == kOrient2d) return static_cast<int>(k.orientation_2_object()(q[0], q[1], q[2]));
  if constexpr (Pr == kOrient3d) return static_cast<int>(k.orientation_3_object()(q[0], q[1], q[2], q[3]));
  if constexpr (Pr == kInCircle) return static_cast<int>(k.side_of_oriented_circle_2_object()(q[0], q[1], q[2], q[3]));
  if constexpr (Pr == kInSphere)
    return static_cast<int>(k.side_of_oriented_sphere_3_object()(q[0], q[1], q[2], q[3], q[4]));
}
template <Predicate Pr>
void BMCgal(benchmark::State& state, Input in) {
  const auto& v = CgalInputs<Pr>(in);
  if (in == kRandomFresh) {
    zulexp_bench::FreshPasses<typename std::decay_t<decltype(v)>::value_type> fresh(v, kPoints[Pr]);
    for (auto _ : state) benchmark::DoNotOptimize(CgalCall<Pr>(fresh.Next(state)));
    return;
  }
  const auto* pts = v.data();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CgalCall<Pr>(pts + (i++ & (kSets - 1)) * kPoints[Pr]));
}
#endif

template <Predicate Pr>
void RegisterPredicate() {
  for (int in = 0; in < kNbInputs; ++in) {
    const std::string suffix = std::string("/") + kInputNames[in];
    const std::string name = kPredicateNames[Pr];
    const Input input = static_cast<Input>(in);
    benchmark::RegisterBenchmark((name + "/naive" + suffix).c_str(), BM<Naive, Pr>, input);
    benchmark::RegisterBenchmark((name + "/ZULExpShewchuk" + suffix).c_str(), BM<Adaptive, Pr>, input);
    benchmark::RegisterBenchmark((name + "/ZULExpShewchuk_exact" + suffix).c_str(), BM<Exact, Pr>, input);
#if ZULEXP_HAVE_CGAL
    benchmark::RegisterBenchmark((name + "/cgal_epick" + suffix).c_str(), BMCgal<Pr>, input);
#endif
  }
}

}  // namespace

// The inputs are what they claim: the exact forms give 0 on every degenerate
// set and nonzero on every ulp_off set.
template <Predicate Pr>
bool InputsAreAsClaimed() {
  for (int in : {kUlpOff, kDegenerate}) {
    const std::vector<double>& v = Inputs(Pr, static_cast<Input>(in));
    const size_t stride = static_cast<size_t>(kDim[Pr] * kPoints[Pr]);
    for (size_t s = 0; s < kSets; ++s)
      if ((Call<Exact, Pr>(&v[s * stride]) == 0.0) != (in == kDegenerate)) {
        std::fprintf(stderr, "%s/%s: set %zu is not as claimed\n", kPredicateNames[Pr], kInputNames[in], s);
        return false;
      }
  }
  return true;
}

int main(int argc, char** argv) {
  if (!(InputsAreAsClaimed<kOrient2d>() && InputsAreAsClaimed<kOrient3d>() &&
        InputsAreAsClaimed<kInCircle>() && InputsAreAsClaimed<kInSphere>()))
    return 1;
  RegisterPredicate<kOrient2d>();
  RegisterPredicate<kOrient3d>();
  RegisterPredicate<kInCircle>();
  RegisterPredicate<kInSphere>();
  return zulexp_bench::RunWithRatios(argc, argv, [](zulexp_bench::RatioReporter& r) {
    for (const char* p : kPredicateNames)
      for (const char* impl : {"ZULExpShewchuk", "ZULExpShewchuk_exact", "cgal_epick"})
        r.AddRatio(std::string(p) + "/" + impl, std::string(p) + "/naive");
  });
}
