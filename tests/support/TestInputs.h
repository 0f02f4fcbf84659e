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

}  // namespace zulexp_test
