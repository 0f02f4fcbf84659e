// Exact oracles (GMP) and point generators for the tests of the expansion
// arithmetic and the adaptive predicates.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace shewchuk_test {

// x * 2^1100 exactly, as an integer: every finite double is a multiple of
// 2^-1074, so the scaled value is an integer and products of k scaled values
// keep their sign and exactness.
inline mpz_class Scaled(double x) {
  if (x == 0.0) return 0;
  int e;
  const double m = std::frexp(x, &e);                             // x = m 2^e, 1/2 <= |m| < 1
  const auto mant = static_cast<std::int64_t>(std::ldexp(m, 53));  // exact
  mpz_class z(static_cast<long>(mant));
  const int shift = e - 53 + 1100;
  if (shift >= 0) {
    mpz_mul_2exp(z.get_mpz_t(), z.get_mpz_t(), static_cast<unsigned>(shift));
  } else {
    mpz_tdiv_q_2exp(z.get_mpz_t(), z.get_mpz_t(), static_cast<unsigned>(-shift));
  }
  return z;
}

inline int Sign(const mpz_class& z) { return sgn(z); }
inline int Sign(double r) { return r > 0.0 ? 1 : (r < 0.0 ? -1 : 0); }

struct P2 {
  double c[2];
  const double* p() const { return c; }
};
struct P3 {
  double c[3];
  const double* p() const { return c; }
  double* mut() { return c; }
};

// (pa - pc) x (pb - pd)
inline int Orient2dSign(const P2& a, const P2& b, const P2& c, const P2& d) {
  const mpz_class acx = Scaled(a.c[0]) - Scaled(c.c[0]), acy = Scaled(a.c[1]) - Scaled(c.c[1]);
  const mpz_class bdx = Scaled(b.c[0]) - Scaled(d.c[0]), bdy = Scaled(b.c[1]) - Scaled(d.c[1]);
  return Sign(mpz_class(acx * bdy - acy * bdx));
}

inline mpz_class Det3(const mpz_class* a, const mpz_class* b, const mpz_class* c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// det(pa - pd, pb - pe, pc - pf)
inline int Orient3dSign(const P3& pa, const P3& pb, const P3& pc, const P3& pd, const P3& pe, const P3& pf) {
  mpz_class a[3], b[3], c[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = Scaled(pa.c[i]) - Scaled(pd.c[i]);
    b[i] = Scaled(pb.c[i]) - Scaled(pe.c[i]);
    c[i] = Scaled(pc.c[i]) - Scaled(pf.c[i]);
  }
  return Sign(Det3(a, b, c));
}

inline int InCircleSign(const P2& pa, const P2& pb, const P2& pc, const P2& pd) {
  mpz_class r[3][3];
  const P2* p[3] = {&pa, &pb, &pc};
  for (int i = 0; i < 3; ++i) {
    r[i][0] = Scaled(p[i]->c[0]) - Scaled(pd.c[0]);
    r[i][1] = Scaled(p[i]->c[1]) - Scaled(pd.c[1]);
    r[i][2] = r[i][0] * r[i][0] + r[i][1] * r[i][1];
  }
  // Rows (x, y, lift): det = lift_a (b x c) + ... with the lift in column 2.
  return Sign(Det3(r[0], r[1], r[2]));
}

inline int InSphereSign(const P3& pa, const P3& pb, const P3& pc, const P3& pd, const P3& pe) {
  mpz_class r[4][4];
  const P3* p[4] = {&pa, &pb, &pc, &pd};
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) r[i][k] = Scaled(p[i]->c[k]) - Scaled(pe.c[k]);
    r[i][3] = r[i][0] * r[i][0] + r[i][1] * r[i][1] + r[i][2] * r[i][2];
  }
  // 4x4 determinant of rows (x, y, z, lift), expanded along the lift column.
  mpz_class det = 0;
  for (int skip = 0; skip < 4; ++skip) {
    mpz_class m[3][3];
    for (int i = 0, n = 0; i < 4; ++i) {
      if (i == skip) continue;
      for (int k = 0; k < 3; ++k) m[n][k] = r[i][k];
      ++n;
    }
    const mpz_class minor = Det3(m[0], m[1], m[2]);
    if ((skip + 3) % 2 == 0) {
      det += r[skip][3] * minor;
    } else {
      det -= r[skip][3] * minor;
    }
  }
  return Sign(det);
}

// Exact value of an expansion, scaled by 2^1100.
inline mpz_class ExpansionValue(const double* e, int len) {
  mpz_class s = 0;
  for (int i = 0; i < len; ++i) s += Scaled(e[i]);
  return s;
}

// ---- generators ---------------------------------------------------------------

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

// Pythagorean triples (a, b, c), a^2 + b^2 = c^2, and quadruples
// (a, b, c, d), a^2 + b^2 + c^2 = d^2.
inline const int kTriples[][3] = {{3, 4, 5}, {5, 12, 13}, {8, 15, 17}, {7, 24, 25}, {20, 21, 29}, {9, 40, 41},
                                  {12, 35, 37}, {11, 60, 61}, {28, 45, 53}, {33, 56, 65}, {16, 63, 65}};
inline const int kQuadruples[][4] = {{1, 2, 2, 3}, {2, 3, 6, 7}, {1, 4, 8, 9}, {4, 4, 7, 9}, {2, 6, 9, 11},
                                     {6, 6, 7, 11}, {3, 4, 12, 13}, {2, 10, 11, 15}, {1, 12, 12, 17}, {8, 9, 12, 17}};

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

}  // namespace shewchuk_test
