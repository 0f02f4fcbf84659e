// Bit-for-bit regression of the adaptive predicates, their exact forms and
// the expansion routines beneath them.  The returned doubles (magnitude and
// sign of zero included, not just the sign) are a property callers can see:
// a staged predicate hands back whatever its deciding stage computed, and
// the exact stages return one component of an expansion whose shape depends
// on every merge and scaling before it.  Any rewrite of those routines that
// changes an operation, an operand order or a zero-elimination decision shows
// up here as a changed digest.  The digests were recorded from the reference
// implementation; the inputs are generated from the raw output of a fixed-seed
// std::mt19937_64 and IEEE operations only (no library distributions, no
// transcendental functions), so they are the same on every conforming
// platform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

#include "predicates/ZULExpShewchuk.h"
#include "support/BitDigest.h"

using S = ZULExpShewchuk;

namespace {

class Gen {
 public:
  explicit Gen(std::uint64_t seed) : g_(seed) {}
  // Uniform in [0, 1) on the 2^-53 grid.
  double U01() { return static_cast<double>(g_() >> 11) * 0x1p-53; }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * U01(); }
  // Uniform in [0, n) (the modulo bias is irrelevant here).
  int Int(int n) { return static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }
  double Sign() { return Int(2) ? 1.0 : -1.0; }
  // A random double of magnitude about 2^e, e uniform in [-span, span].
  double Wide(int span) { return std::ldexp(Uniform(-1, 1), Int(2 * span + 1) - span); }

 private:
  std::mt19937_64 g_;
};

double Ulps(double x, int k) {
  for (; k > 0; --k) x = std::nextafter(x, INFINITY);
  for (; k < 0; ++k) x = std::nextafter(x, -INFINITY);
  return x;
}

using Digest = zulexp_test::BitDigest;

// Moves up to three coordinates of n points of dimension d by 1 to 3 ulps.
void Perturb(Gen& g, int count, double* p) {
  const int moves = g.Int(3) + 1;
  for (int m = 0; m < moves; ++m) {
    double& x = p[g.Int(count)];
    x = Ulps(x, (g.Int(3) + 1) * (g.Int(2) ? 1 : -1));
  }
}

constexpr int kFamilies = 8;

// n points of dimension d into p, from family f.  "Round" points lie on a
// circle (d = 2) or sphere (d = 3) through rational parametrisation, rounded
// in floating point; "flat" ones on a line (d = 2) or plane (d = 3) with
// x = +-y exactly, which makes every in-circle/in-sphere determinant and
// every orientation of d + 1 of them zero while the differences are inexact.
void MakePoints(Gen& g, int f, int d, int n, double* p) {
  const int count = d * n;
  switch (f) {
    case 0:
      for (int i = 0; i < count; ++i) p[i] = g.Uniform(-1, 1);
      break;
    case 1:
      for (int i = 0; i < count; ++i) p[i] = g.Wide(40);
      break;
    case 2:
    case 3: {
      const double centre_scale = f == 2 ? 0.5 : 4096.0;
      double c[3];
      for (int k = 0; k < d; ++k) c[k] = g.Uniform(-centre_scale, centre_scale);
      const double r = g.Uniform(0.125, 1.0);
      for (int i = 0; i < n; ++i) {
        double* q = p + d * i;
        const double u = g.Uniform(-2, 2), v = d == 3 ? g.Uniform(-2, 2) : 0.0;
        const double den = 1.0 + u * u + v * v;
        q[0] = c[0] + r * (2.0 * u / den);
        q[1] = c[1] + r * (d == 3 ? 2.0 * v / den : (1.0 - u * u) / den);
        if (d == 3) q[2] = c[2] + r * ((u * u + v * v - 1.0) / den);
      }
      if (g.Int(4) != 0) Perturb(g, count, p);
      break;
    }
    case 4: {
      // Signed integer points of one circle or sphere about a point o of the
      // 2^-53 grid of [0.5, 1), scaled by h on that grid: every coordinate
      // and every difference is exact; one in four sets is moved by an ulp.
      static const int kTriples[][3] = {{3, 4, 5}, {5, 12, 13}, {8, 15, 17}, {20, 21, 29}};
      static const int kQuadruples[][4] = {{1, 2, 2, 3}, {2, 3, 6, 7}, {1, 4, 8, 9}, {2, 6, 9, 11}};
      double o[3];
      for (int k = 0; k < d; ++k)
        o[k] = std::ldexp(static_cast<double>((1ll << 52) + (static_cast<long long>(g.Int(1 << 30)) << 20)),
                          -53);
      const int* t = d == 2 ? kTriples[g.Int(4)] : kQuadruples[g.Int(4)];
      const double h = std::ldexp(static_cast<double>(g.Int(1 << 20) + 1), -40);
      for (int i = 0; i < n; ++i) {
        double* q = p + d * i;
        int v[3];
        const int which = g.Int(d == 2 ? 12 : 56);
        if (which >= (d == 2 ? 8 : 48)) {  // an axis point
          for (int k = 0; k < d; ++k) v[k] = 0;
          v[which % d] = (which & 1 ? -1 : 1) * t[d];
        } else {
          const int rot = (which >> d) % d;
          for (int k = 0; k < d; ++k) v[k] = ((which >> k) & 1 ? -1 : 1) * t[(k + rot) % d];
        }
        for (int k = 0; k < d; ++k) q[k] = o[k] + h * v[k];
      }
      if (g.Int(4) == 0) Perturb(g, count, p);
      break;
    }
    case 5:
    case 6: {
      const double s = g.Sign();
      for (int i = 0; i < n; ++i) {
        double* q = p + d * i;
        q[0] = g.Wide(20);
        q[1] = s * q[0];
        if (d == 3) q[2] = g.Wide(20);
      }
      if (f == 6) Perturb(g, count, p);
      break;
    }
    case 7: {
      // A few distinct random points, repeated.
      for (int i = 0; i < count; ++i) p[i] = g.Uniform(-1, 1);
      for (int i = 1; i < n; ++i)
        if (g.Int(2))
          for (int k = 0, j = g.Int(i); k < d; ++k) p[d * i + k] = p[d * j + k];
      break;
    }
  }
}

constexpr int kSetsPerFamily = 500;

TEST(ShewchukBitwise, PredicatesReturnTheReferenceDoubles) {
  Digest o2, o3, ic, is;
  long cases = 0;
  for (int f = 0; f < kFamilies; ++f) {
    Gen g(0x5eed0000u + static_cast<unsigned>(f));
    for (int s = 0; s < kSetsPerFamily; ++s) {
      double p2[8], p3[18];
      MakePoints(g, f, 2, 4, p2);
      MakePoints(g, f, 3, 6, p3);
      const double *a = p2, *b = p2 + 2, *c = p2 + 4, *d = p2 + 6;
      o2.Add(S::orient2d(a, b, c));
      o2.Add(S::orient2d(a, b, c, d));
      o2.Add(S::orient2dexact(a, b, c));
      ic.Add(S::incircle(a, b, c, d));
      ic.Add(S::incircleexact(a, b, c, d));
      double *A = p3, *B = p3 + 3, *C = p3 + 6, *D = p3 + 9, *E = p3 + 12, *F = p3 + 15;
      o3.Add(S::orient3d(A, B, C, D));
      o3.Add(S::orient3d(A, B, C, D, E, F));
      o3.Add(S::orient3dexact(A, B, C, D));
      is.Add(S::insphere(A, B, C, D, E));
      is.Add(S::insphereexact(A, B, C, D, E));
      ++cases;
    }
  }
  std::printf("%ld point sets per predicate, %d families\n", cases, kFamilies);
  EXPECT_EQ(o2.value(), 0x5872641978ab031aull) << std::hex << "orient2d digest 0x" << o2.value();
  EXPECT_EQ(o3.value(), 0x5b88c39a53e3e306ull) << std::hex << "orient3d digest 0x" << o3.value();
  EXPECT_EQ(ic.value(), 0x235fb1f36647cf9dull) << std::hex << "incircle digest 0x" << ic.value();
  EXPECT_EQ(is.value(), 0x2db723e1a9314310ull) << std::hex << "insphere digest 0x" << is.value();
}

// Random nonoverlapping expansions of up to 16 components spread over 240
// binades, and partners that tie with them component by component (equal,
// negated, partly negated, doubled), so that every merge decision at equal
// magnitudes is exercised.
TEST(ShewchukBitwise, ExpansionRoutinesWriteTheReferenceComponents) {
  Gen g(0xe4a0);
  Digest sum, scale, other;
  constexpr int kTrials = 3000;
  for (int t = 0; t < kTrials; ++t) {
    double e[17], f[17], tmp[17];
    int elen = 0, flen = 0;
    const int terms = g.Int(16) + 1;
    const int span = g.Int(3) == 0 ? 4 : 120;
    for (int i = 0; i < terms; ++i) {
      elen = S::grow_expansion_zeroelim(elen, e, g.Wide(span), tmp);
      for (int k = 0; k < elen; ++k) e[k] = tmp[k];
    }
    const int mode = g.Int(6);
    if (mode < 2) {
      const int fterms = g.Int(16) + 1;
      for (int i = 0; i < fterms; ++i) {
        flen = S::grow_expansion_zeroelim(flen, f, g.Wide(span), tmp);
        for (int k = 0; k < flen; ++k) f[k] = tmp[k];
      }
    } else {
      flen = elen;
      for (int k = 0; k < elen; ++k) {
        const double x = e[k];
        f[k] = mode == 2 ? x : mode == 3 ? -x : mode == 4 ? (g.Int(2) ? x : -x) : 2.0 * x;
      }
    }
    double h[64];
    int len = S::fast_expansion_sum_zeroelim(elen, e, flen, f, h);
    sum.Add(len);
    for (int k = 0; k < len; ++k) sum.Add(h[k]);
    len = S::fast_expansion_sum(elen, e, flen, f, h);
    sum.Add(len);
    for (int k = 0; k < len; ++k) sum.Add(h[k]);
    const double factors[] = {g.Wide(60), -1.0, 0.5, g.Uniform(-1, 1), e[elen - 1], 0.0};
    for (const double b : factors) {
      len = S::scale_expansion_zeroelim(elen, e, b, h);
      scale.Add(len);
      for (int k = 0; k < len; ++k) scale.Add(h[k]);
      len = S::scale_expansion(elen, e, b, h);
      scale.Add(len);
      for (int k = 0; k < len; ++k) scale.Add(h[k]);
    }
    len = S::linear_expansion_sum_zeroelim(elen, e, flen, f, h);
    other.Add(len);
    for (int k = 0; k < len; ++k) other.Add(h[k]);
    len = S::expansion_sum_zeroelim2(elen, e, flen, f, h);
    other.Add(len);
    for (int k = 0; k < len; ++k) other.Add(h[k]);
    len = S::compress(elen, e, h);
    other.Add(len);
    for (int k = 0; k < len; ++k) other.Add(h[k]);
    other.Add(S::estimate(elen, e));
  }
  std::printf("%d expansion pairs\n", kTrials);
  EXPECT_EQ(sum.value(), 0x4a5d083c77157095ull) << std::hex << "sum digest 0x" << sum.value();
  EXPECT_EQ(scale.value(), 0x92590d82c6974005ull) << std::hex << "scale digest 0x" << scale.value();
  EXPECT_EQ(other.value(), 0xe6ff9ed544e7eedull) << std::hex << "other digest 0x" << other.value();
}

}  // namespace
