// Inputs for the differential tests: random and adversarial doubles, limbs
// and point sets, ulp steps, exactly degenerate point sets, and the caller
// rounding modes every floating-point result is checked in.
#pragma once

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "numbers/ZULExpSign.h"

namespace zulexp_test {

// ---- caller rounding modes --------------------------------------------------------

inline const int kRoundingModes[4] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
inline const char* RoundingModeName(int mode) {
  switch (mode) {
    case FE_TONEAREST:
      return "FE_TONEAREST";
    case FE_UPWARD:
      return "FE_UPWARD";
    case FE_DOWNWARD:
      return "FE_DOWNWARD";
    case FE_TOWARDZERO:
      return "FE_TOWARDZERO";
  }
  return "?";
}

// Sets a rounding mode for the life of the object.
class ScopedRoundingMode {
 public:
  explicit ScopedRoundingMode(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
  ~ScopedRoundingMode() { std::fesetround(saved_); }
  ScopedRoundingMode(const ScopedRoundingMode&) = delete;
  ScopedRoundingMode& operator=(const ScopedRoundingMode&) = delete;

 private:
  int saved_;
};

// ---- doubles ---------------------------------------------------------------------------

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : g_(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g_); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g_); }
  bool Coin() { return Int(0, 1) == 1; }
  std::mt19937_64& engine() { return g_; }

 private:
  std::mt19937_64 g_;
};

// x moved by k ulps (k may be negative).
inline double Ulps(double x, int k) {
  for (; k > 0; --k) x = std::nextafter(x, INFINITY);
  for (; k < 0; ++k) x = std::nextafter(x, -INFINITY);
  return x;
}
inline double Up(double x, int n = 1) { return Ulps(x, n); }
inline double Down(double x, int n = 1) { return Ulps(x, -n); }

// A random double of magnitude in [2^(min_exp-1), 2^max_exp), random sign.
inline double RandomMagnitude(std::mt19937_64& rng, int min_exp, int max_exp) {
  std::uniform_real_distribution<double> m(0.5, 1.0);
  std::uniform_int_distribution<int> e(min_exp, max_exp);
  const double x = std::ldexp(m(rng), e(rng));
  return rng() % 2 ? x : -x;
}

// A double with random bits anywhere in the finite range, subnormals and
// zeros included, biased towards small exponent differences from `near` so
// that sums cancel and carry.
inline double RandomDouble(std::mt19937_64& rng, double near = 1.0) {
  for (;;) {
    std::uint64_t bits = rng();
    switch (rng() % 8) {
      case 0:
        bits &= (std::uint64_t{1} << 52) - 1;
        break;   // subnormal or zero
      case 1: {  // close to `near`
        const std::uint64_t nb = std::bit_cast<std::uint64_t>(near);
        bits = (nb & ~(std::uint64_t{0xFF})) ^ (bits & 0xFF) ^ ((rng() % 2) << 63);
        break;
      }
      case 2:
        bits &= 0x800FFFFFFFFFFFFFull;
        bits |= (1023ull + rng() % 64 - 32) << 52;
        break;
      default:
        break;
    }
    const double d = std::bit_cast<double>(bits);
    if (std::isfinite(d)) return d;
  }
}

// ---- big-integer operands ------------------------------------------------------------

// A magnitude of n limbs with a nonzero top limb; limbs drawn from patterns
// that stress carries and borrows (all ones, zero, single bits, random).
inline std::vector<unsigned int> RandomLimbs(std::mt19937_64& rng, std::size_t n) {
  std::vector<unsigned int> l(n);
  for (auto& x : l) {
    switch (rng() % 6) {
      case 0:
        x = 0xFFFFFFFFu;
        break;
      case 1:
        x = 0;
        break;
      case 2:
        x = 1u << (rng() % 32);
        break;
      default:
        x = static_cast<unsigned int>(rng());
        break;
    }
  }
  while (l.back() == 0) l.back() = static_cast<unsigned int>(rng());
  return l;
}

inline ZULExpSign_t RandomSign(std::mt19937_64& rng) { return rng() % 2 ? ZULExpPOSITIVE : ZULExpNEGATIVE; }

// ---- exactly degenerate point sets ----------------------------------------------------

// Pythagorean triples (a, b, c), a^2 + b^2 = c^2, and quadruples
// (a, b, c, d), a^2 + b^2 + c^2 = d^2.
inline const int kTriples[][3] = {{3, 4, 5},    {5, 12, 13},  {8, 15, 17},  {7, 24, 25},
                                  {20, 21, 29}, {9, 40, 41},  {12, 35, 37}, {11, 60, 61},
                                  {28, 45, 53}, {33, 56, 65}, {16, 63, 65}};
inline const int kQuadruples[][4] = {{1, 2, 2, 3},    {2, 3, 6, 7},  {1, 4, 8, 9},   {4, 4, 7, 9},
                                     {2, 6, 9, 11},   {6, 6, 7, 11}, {3, 4, 12, 13}, {2, 10, 11, 15},
                                     {1, 12, 12, 17}, {8, 9, 12, 17}};

// A point of the circle of radius c about the origin from triple t: one of
// the eight (+-a, +-b), (+-b, +-a).
inline void TriplePoint(const int* t, int which, double* out) {
  double a = t[0], b = t[1];
  if (which & 4) std::swap(a, b);
  out[0] = (which & 1) ? -a : a;
  out[1] = (which & 2) ? -b : b;
}
// A point of the sphere of radius d from quadruple q: a signed permutation.
inline void QuadruplePoint(const int* q, int which, double* out) {
  static const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  const int* pm = perms[(which >> 3) % 6];
  for (int k = 0; k < 3; ++k) out[k] = ((which >> k) & 1) ? -q[pm[k]] : q[pm[k]];
}

// ---- orientation triples --------------------------------------------------------------

struct Triple {
  double x0, y0, x1, y1, x2, y2;
};

// Adversarial orientation families, built once per test program.
//  - the ulp-scale grid near the diagonal: (0.5 + i u, 0.5 + j u) against
//    (12, 12) and (24, 24), u = 2^-53;
//  - exactly collinear lattice points, scaled by powers of two from 2^-500
//    to 2^500 (differences exact or not, depending on the offsets);
//  - points one or two ulps off a line through two random points;
//  - huge (~1e300) and tiny (~1e-300, subnormal differences) magnitudes;
//  - uniform random points.
inline std::vector<Triple> AdversarialOrientationCases(unsigned seed, int random_count) {
  std::vector<Triple> cases;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 64; ++j) {
      cases.push_back({0.5 + i * 0x1p-53 * 4, 0.5 + j * 0x1p-53 * 4, 12, 12, 24, 24});
    }
  }
  for (int e = -500; e <= 500; e += 50) {
    for (int k = 0; k < 8; ++k) {
      const double s = std::ldexp(1.0, e);
      const double a = static_cast<double>(rng() % 1000) - 500, b = static_cast<double>(rng() % 1000) - 500;
      const double t1 = static_cast<double>(rng() % 100) + 1, t2 = -static_cast<double>(rng() % 100) - 1;
      const double ox = 0.1 + k, oy = 0.3 - k;  // offsets make the differences inexact
      cases.push_back(
          {s * ox, s * oy, s * (ox + t1 * a), s * (oy + t1 * b), s * (ox + t2 * a), s * (oy + t2 * b)});
      cases.push_back({s, s, s * (1 + t1 * a), s * (1 + t1 * b), s * (1 + t2 * a), s * (1 + t2 * b)});
    }
  }
  for (int k = 0; k < 2000; ++k) {
    const double x0 = unit(rng), y0 = unit(rng), x1 = unit(rng) * 100, y1 = unit(rng) * 100;
    const double t = unit(rng) * 3;
    double x2 = x0 + t * (x1 - x0), y2 = y0 + t * (y1 - y0);
    const int ulps = static_cast<int>(rng() % 5) - 2;
    for (int u = 0; u < (ulps < 0 ? -ulps : ulps); ++u) {
      y2 = std::nextafter(y2, ulps < 0 ? -INFINITY : INFINITY);
    }
    if (k % 2) x2 = std::nextafter(x2, INFINITY);
    cases.push_back({x0, y0, x1, y1, x2, y2});
  }
  for (double scale : {1e300, 1e-300, 0x1p-1060, 0x1p1000, 1e-200, 1e200}) {
    for (int k = 0; k < 200; ++k) {
      const double x0 = unit(rng) * scale, y0 = unit(rng) * scale;
      const double x1 = x0 + unit(rng) * scale * 0.5, y1 = y0 + unit(rng) * scale * 0.5;
      double x2 = x0 + (x1 - x0) * 0.5, y2 = y0 + (y1 - y0) * 0.5;
      if (k % 3 == 1) y2 = std::nextafter(y2, INFINITY);
      if (k % 3 == 2) x2 = unit(rng) * scale;
      cases.push_back({x0, y0, x1, y1, x2, y2});
    }
  }
  for (int k = 0; k < random_count; ++k) {
    cases.push_back({unit(rng), unit(rng), unit(rng), unit(rng), unit(rng), unit(rng)});
  }
  return cases;
}


// ---- circular arcs --------------------------------------------------------------------

// extremity1, mid_point, extremity2 and is_mid_point of an arc.
struct ArcInput {
  double x1, y1, xm, ym, x2, y2;
  bool is_mid_point;
};

struct ArcFamily {
  const char* name;
  std::vector<ArcInput> arcs;
  // The filtered stages bound the circle well (no cancellation in D): the
  // box sides that reach the circle are as tight at every level as at the
  // exact one.
  bool well_conditioned;
};

// Three points of the circle about (cx, cy) of radius r at the given angles,
// rounded to doubles (the arc's circle is the one through the rounded
// points).
inline ArcInput ArcOnCircle(double cx, double cy, double r, double a1, double am, double a2, bool is_mid_point) {
  return {cx + r * std::cos(a1), cy + r * std::sin(a1), cx + r * std::cos(am),
          cy + r * std::sin(am), cx + r * std::cos(a2), cy + r * std::sin(a2), is_mid_point};
}

// Arc families for the box and convexity tests, n arcs each (the exact
// lattice family has its own count): both values of is_mid_point, both
// orientations, minor and major arcs in every family.
//  - random: six uniform coordinates in [-1, 1];
//  - circle: three random angles on a random circle;
//  - near_collinear: the mid point on the line through the extremities
//    (inside or outside the chord), moved 1 to 3 ulps off it;
//  - far_1e8, far_1e15: circles of radius 0.01 to 100 centered 1e8 and 1e15
//    from the origin;
//  - tiny_1e-8: arcs about 1e-8 across near the unit square;
//  - tiny_1e-60: arcs about 1e-60 across, 1e-60 from the origin;
//  - far_1e200: radius 1e194 centered about 1e200 from the origin;
//  - huge_1e300: uniform coordinates of magnitude up to 1e300 (products
//    overflow in the filtered stages; some circles leave the double range);
//  - lattice: integer points of the circles of radius 5, 13, 25, 65 (the
//    four extreme points included) about integer centers, scaled by powers
//    of two: extremities on extreme points, half circles, quarter arcs.
inline std::vector<ArcFamily> ArcFamilies(unsigned seed, int n) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
  auto coin = [&rng] { return (rng() & 1) != 0; };
  auto on_circle = [&](double cx, double cy, double r) {
    return ArcOnCircle(cx, cy, r, angle(rng), angle(rng), angle(rng), coin());
  };
  std::vector<ArcFamily> out;
  out.push_back({"random", {}, true});
  for (int k = 0; k < n; ++k)
    out.back().arcs.push_back({unit(rng), unit(rng), unit(rng), unit(rng), unit(rng), unit(rng), coin()});
  out.push_back({"circle", {}, true});
  for (int k = 0; k < n; ++k) out.back().arcs.push_back(on_circle(2 * unit(rng), 2 * unit(rng), 0.1 + 3 * std::fabs(unit(rng))));
  out.push_back({"near_collinear", {}, false});
  for (int k = 0; k < n; ++k) {
    const double x1 = unit(rng), y1 = unit(rng), x2 = unit(rng) * 10, y2 = unit(rng) * 10;
    const double t = k % 2 ? 0.5 + 0.45 * unit(rng) : 2.0 + 1.5 * unit(rng);
    double xm = x1 + t * (x2 - x1), ym = y1 + t * (y2 - y1);
    const int ulps = 1 + static_cast<int>(rng() % 3);
    for (int u = 0; u < ulps; ++u) ym = std::nextafter(ym, k % 4 < 2 ? INFINITY : -INFINITY);
    if (k % 3 == 0) xm = std::nextafter(xm, INFINITY);
    out.back().arcs.push_back({x1, y1, xm, ym, x2, y2, coin()});
  }
  for (double offset : {1e8, 1e15}) {
    out.push_back({offset == 1e8 ? "far_1e8" : "far_1e15", {}, true});
    for (int k = 0; k < n; ++k) {
      const double r = std::ldexp(1.0 + std::fabs(unit(rng)), static_cast<int>(rng() % 14) - 7);
      out.back().arcs.push_back(on_circle(offset * (coin() ? 1 : -1) + unit(rng), offset * unit(rng), r));
    }
  }
  out.push_back({"tiny_1e-8", {}, true});
  for (int k = 0; k < n; ++k) out.back().arcs.push_back(on_circle(unit(rng), unit(rng), 0.5e-8 * (1 + std::fabs(unit(rng)))));
  out.push_back({"tiny_1e-60", {}, true});
  for (int k = 0; k < n; ++k)
    out.back().arcs.push_back(on_circle(1e-60 * unit(rng), 1e-60 * unit(rng), 0.5e-60 * (1 + std::fabs(unit(rng)))));
  out.push_back({"far_1e200", {}, true});
  for (int k = 0; k < n; ++k) out.back().arcs.push_back(on_circle(1e200 * unit(rng), 1e200 * unit(rng), 1e194 * (1 + std::fabs(unit(rng)))));
  out.push_back({"huge_1e300", {}, false});
  for (int k = 0; k < n; ++k) {
    const double s = k % 2 ? 1e300 : 1.7e308;
    out.back().arcs.push_back({s * unit(rng), s * unit(rng), s * unit(rng), s * unit(rng), s * unit(rng), s * unit(rng), coin()});
  }
  out.push_back({"lattice", {}, true});
  const int radii[][3] = {{3, 4, 5}, {5, 12, 13}, {7, 24, 25}, {33, 56, 65}};
  for (const auto& t : radii) {
    std::vector<std::pair<double, double>> pts;
    const double a = t[0], b = t[1], c = t[2];
    for (const auto& p : {std::pair<double, double>{c, 0}, {0, c}, {-c, 0}, {0, -c}, {a, b}, {-a, b}, {a, -b},
                          {-a, -b}, {b, a}, {-b, a}, {b, -a}, {-b, -a}}) {
      pts.push_back(p);
    }
    for (int k = 0; k < n / 8 + 16; ++k) {
      const auto& p1 = pts[rng() % pts.size()];
      const auto& pm = pts[rng() % pts.size()];
      const auto& p2 = pts[rng() % pts.size()];
      const double s = std::ldexp(1.0, static_cast<int>(rng() % 41) - 20);
      const double ox = static_cast<double>(static_cast<int>(rng() % 201) - 100);
      const double oy = static_cast<double>(static_cast<int>(rng() % 201) - 100);
      out.back().arcs.push_back({s * (ox + p1.first), s * (oy + p1.second), s * (ox + pm.first),
                                 s * (oy + pm.second), s * (ox + p2.first), s * (oy + p2.second), coin()});
    }
  }
  return out;
}

}  // namespace zulexp_test
