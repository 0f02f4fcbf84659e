// Exact reference values for differential tests, computed with GMP/MPFR.
#pragma once

#include <gmpxx.h>

#include <cfenv>
#include <cmath>
#include <random>
#include <vector>

namespace zulexp_test {

// Every finite double is a dyadic rational: mpq_set_d converts it exactly.
inline mpq_class Exact(double x) {
  mpq_class q;
  mpq_set_d(q.get_mpq_t(), x);
  return q;
}

inline int SignOf(const mpq_class& q) { return sgn(q); }

// Sign of (p1 - p0) x (p2 - p0), exactly.
inline int ExactOrientation(double x0, double y0, double x1, double y1, double x2, double y2) {
  const mpq_class ax = Exact(x1) - Exact(x0), ay = Exact(y1) - Exact(y0);
  const mpq_class bx = Exact(x2) - Exact(x0), by = Exact(y2) - Exact(y0);
  return sgn(mpq_class(ax * by - ay * bx));
}

inline const int kRoundingModes[4] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
inline const char* RoundingModeName(int mode) {
  switch (mode) {
    case FE_TONEAREST: return "FE_TONEAREST";
    case FE_UPWARD: return "FE_UPWARD";
    case FE_DOWNWARD: return "FE_DOWNWARD";
    case FE_TOWARDZERO: return "FE_TOWARDZERO";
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
      cases.push_back({s * ox, s * oy, s * (ox + t1 * a), s * (oy + t1 * b), s * (ox + t2 * a), s * (oy + t2 * b)});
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
