// Exact GMP oracle for quadratic and rational numbers: the sign of
// alpha + beta sqrt(X) + gamma sqrt(Y) with rational alpha, beta, gamma and
// X, Y >= 0, decided by squaring away one root at a time in exact rational
// arithmetic (independent of the library's D/F/K/L/M case analysis), and
// builders that make the same coefficients over any number type from
// doubles, so that the oracle sees exactly the value each cascade type
// stands for.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cmath>
#include <random>

namespace algebraic_oracle {

inline int Sgn(const mpq_class& x) { return sgn(x); }

// sgn(u + v sqrt(p)), p >= 0.
inline int SignWithRoot(const mpq_class& u, const mpq_class& v, const mpq_class& p) {
  const int su = Sgn(u);
  const int sv = Sgn(p) == 0 ? 0 : Sgn(v);
  if (sv == 0) return su;
  if (su == 0 || su == sv) return sv;
  return su * Sgn(mpq_class(u * u - v * v * p));
}

// sgn(alpha + beta sqrt(x) + gamma sqrt(y)), x, y >= 0.
inline int SignWithTwoRoots(const mpq_class& alpha, const mpq_class& beta, const mpq_class& x,
                            const mpq_class& gamma, const mpq_class& y) {
  const int sa = SignWithRoot(alpha, beta, x);
  const int sb = Sgn(y) == 0 ? 0 : Sgn(gamma);
  if (sb == 0) return sa;
  if (sa == 0 || sa == sb) return sb;
  // |A| versus |B| with A = alpha + beta sqrt(x), B = gamma sqrt(y):
  // A^2 - B^2 = (alpha^2 + beta^2 x - gamma^2 y) + 2 alpha beta sqrt(x).
  return sa * SignWithRoot(mpq_class(alpha * alpha + beta * beta * x - gamma * gamma * y),
                           mpq_class(2 * alpha * beta), x);
}

// A root of a t^2 - 2 b t + c = 0 with exact coefficients: b/a + e sqrt(delta)/a.
struct Root {
  mpq_class a, b, c;
  bool minus;
  mpq_class Delta() const { return b * b - a * c; }
  mpq_class Centre() const { return b / a; }
  mpq_class RootFactor() const { return (minus ? -1 : 1) / a; }
  bool Valid() const { return sgn(a) > 0 && sgn(Delta()) > 0; }
};

// sgn(r1 - r2).
inline int Compare(const Root& r1, const Root& r2) {
  return SignWithTwoRoots(mpq_class(r1.Centre() - r2.Centre()), r1.RootFactor(), r1.Delta(),
                          mpq_class(-r2.RootFactor()), r2.Delta());
}
// sgn(r - x).
inline int Compare(const Root& r, const mpq_class& x) {
  return SignWithRoot(mpq_class(r.Centre() - x), r.RootFactor(), r.Delta());
}

// Recipes for coefficients over any number type N constructible from a
// double with +, - and *: the test evaluates the same recipe over the three
// cascade types and over mpq_class.
struct Recipe {
  enum Kind { kDirect, kFromRoots } kind = kDirect;
  // kDirect: (a, b, c) = (u, v, w).  kFromRoots: the equation
  // u (t - v)(t - w) = 0, that is (u, u (v + w) / 2, u v w), so its roots are
  // the doubles v and w exactly.
  double u = 1, v = 0, w = 0;
  double scale = 1;  // every coefficient multiplied by scale * scale2
  double scale2 = 1;
  bool minus = true;
};

template <class N>
std::array<N, 3> Coefficients(const Recipe& r) {
  std::array<N, 3> k;
  if (r.kind == Recipe::kDirect) {
    k = {N(r.u), N(r.v), N(r.w)};
  } else {
    N sum = N(r.v) + N(r.w);
    k = {N(r.u), N(r.u) * sum * N(0.5), N(r.u) * N(r.v) * N(r.w)};
  }
  if (r.scale != 1 || r.scale2 != 1) {
    for (auto& x : k) x = N(r.scale) * N(r.scale2) * x;
  }
  return k;
}

inline Root OracleRoot(const Recipe& r) {
  auto k = Coefficients<mpq_class>(r);
  return Root{k[0], k[1], k[2], r.minus};
}

// ulp-scale neighbours and random doubles of chosen magnitude.
inline double Up(double x, int n = 1) {
  for (int i = 0; i < n; ++i) x = std::nextafter(x, INFINITY);
  return x;
}
inline double Down(double x, int n = 1) {
  for (int i = 0; i < n; ++i) x = std::nextafter(x, -INFINITY);
  return x;
}
inline double RandomMagnitude(std::mt19937_64& rng, int min_exp, int max_exp) {
  std::uniform_real_distribution<double> m(0.5, 1.0);
  std::uniform_int_distribution<int> e(min_exp, max_exp);
  const double x = std::ldexp(m(rng), e(rng));
  return rng() % 2 ? x : -x;
}

}  // namespace algebraic_oracle
