// Differential tests of the adaptive predicates, their exact forms, the
// generalised four- and six-point forms, VectorOrient3d and the determinant
// signs against exact GMP determinants, on adversarial point families.
//
// One table holds every family: how its points are made (a seeded
// generator) and which predicates are checked on them.  The 2D families use
// four points, the 3D families six (the six-point forms need them).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "predicates/ZULExpShewchuk.h"
#include "predicates/ZULExpSignOfDeterminant.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

using zulexp_test::P2;
using zulexp_test::P3;
using zulexp_test::Rng;
using zulexp_test::Sign;
using S = ZULExpShewchuk;

namespace {

struct Counts {
  long cases = 0;
  long zeros = 0;  // exact signs that were 0 (degenerate families hit them)
};

template <class P, int N>
testing::Message Describe(const char* family, const P (&p)[N]) {
  testing::Message m;
  m << family << std::hexfloat;
  for (const P& q : p) {
    m << " (" << q.c[0];
    for (std::size_t k = 1; k < std::size(q.c); ++k) m << "," << q.c[k];
    m << ")";
  }
  return m;
}

// ---- checks of one configuration --------------------------------------------

// orient2d, in-circle and the determinant signs on four points.
void Check2D(P2 (&p)[4], Counts& n, const char* family) {
  const P2 &a = p[0], &b = p[1], &c = p[2], &d = p[3];
  const P2 origin{{0.0, 0.0}};
  SCOPED_TRACE(Describe(family, p));
  const int o3 = zulexp_test::Orient2dSign(a, b, c, c);
  ASSERT_EQ(Sign(S::orient2d(a.p(), b.p(), c.p())), o3);
  ASSERT_EQ(Sign(S::orient2dexact(a.p(), b.p(), c.p())), o3);
  const int o4 = zulexp_test::Orient2dSign(a, b, c, d);
  ASSERT_EQ(Sign(S::orient2d(a.p(), b.p(), c.p(), d.p())), o4);
  ASSERT_EQ(ZULExpSignOfDeterminant(c.c[0], c.c[1], a.c[0], a.c[1], d.c[0], d.c[1], b.c[0], b.c[1]), o4);
  ASSERT_EQ(ZULExpSignOfDeterminant(a.c[0], a.c[1], b.c[0], b.c[1]),
            zulexp_test::Orient2dSign(a, b, origin, origin));
  const int ic = zulexp_test::InCircleSign(a, b, c, d);
  ASSERT_EQ(Sign(S::incircle(a.p(), b.p(), c.p(), d.p())), ic);
  ASSERT_EQ(Sign(S::incircleexact(a.p(), b.p(), c.p(), d.p())), ic);
  n.cases += 1;
  n.zeros += (o3 == 0) + (o4 == 0) + (ic == 0);
}

// Six points: orient3d and insphere on the first five, the six-point forms
// and VectorOrient3d with rows a - d, b - e, c - f.
void Check3D(P3 (&p)[6], Counts& n, const char* family) {
  P3 &a = p[0], &b = p[1], &c = p[2], &d = p[3], &e = p[4], &f = p[5];
  const P3 origin{{0.0, 0.0, 0.0}};
  SCOPED_TRACE(Describe(family, p));
  const int o4 = zulexp_test::Orient3dSign(a, b, c, d, d, d);
  ASSERT_EQ(Sign(S::orient3d(a.p(), b.p(), c.p(), d.p())), o4);
  ASSERT_EQ(Sign(S::orient3dexact(a.p(), b.p(), c.p(), d.p())), o4);
  const int o6 = zulexp_test::Orient3dSign(a, b, c, d, e, f);
  ASSERT_EQ(Sign(S::orient3d(a.p(), b.p(), c.p(), d.p(), e.p(), f.p())), o6);
  const S::VectorOrient3d vo(a.p(), b.p(), d.p(), e.p());
  ASSERT_EQ(Sign(vo(c.p(), f.p())), -o6);
  ASSERT_EQ(ZULExpSignOfDeterminant(a.c[0], a.c[1], a.c[2], b.c[0], b.c[1], b.c[2], c.c[0], c.c[1], c.c[2]),
            zulexp_test::Orient3dSign(a, b, c, origin, origin, origin));
  const int is = zulexp_test::InSphereSign(a, b, c, d, e);
  const P3 e_before = e;
  ASSERT_EQ(Sign(S::insphere(a.p(), b.p(), c.p(), d.p(), e.mut())), is);
  ASSERT_EQ(Sign(S::insphereexact(a.p(), b.p(), c.p(), d.p(), e.mut())), is);
  ASSERT_EQ(std::memcmp(e_before.c, e.c, sizeof e.c), 0) << "insphere wrote its fifth point";
  n.cases += 1;
  n.zeros += (o4 == 0) + (o6 == 0) + (is == 0);
}

// orient2d alone, three- and four-point forms and the exact form.
void CheckOrient2d(P2 (&p)[4], Counts& n, const char* family) {
  SCOPED_TRACE(Describe(family, p));
  const int o3 = zulexp_test::Orient2dSign(p[0], p[1], p[2], p[2]);
  ASSERT_EQ(Sign(S::orient2d(p[0].p(), p[1].p(), p[2].p())), o3);
  ASSERT_EQ(Sign(S::orient2dexact(p[0].p(), p[1].p(), p[2].p())), o3);
  const int o4 = zulexp_test::Orient2dSign(p[0], p[1], p[2], p[3]);
  ASSERT_EQ(Sign(S::orient2d(p[0].p(), p[1].p(), p[2].p(), p[3].p())), o4);
  n.cases += 1;
  n.zeros += (o3 == 0) + (o4 == 0);
}

// The four-point orient2d and the 2x2 determinant of its difference rows.
void CheckOrient2dFourPoint(P2 (&p)[4], Counts& n, const char* family) {
  SCOPED_TRACE(Describe(family, p));
  const int o4 = zulexp_test::Orient2dSign(p[0], p[1], p[2], p[3]);
  ASSERT_EQ(Sign(S::orient2d(p[0].p(), p[1].p(), p[2].p(), p[3].p())), o4);
  ASSERT_EQ(ZULExpSignOfDeterminant(p[2].c[0], p[2].c[1], p[0].c[0], p[0].c[1], p[3].c[0], p[3].c[1],
                                    p[1].c[0], p[1].c[1]),
            o4);
  n.cases += 1;
  n.zeros += (o4 == 0);
}

// The four-point orient2d alone.
void CheckOrient2dFourPointOnly(P2 (&p)[4], Counts& n, const char* family) {
  SCOPED_TRACE(Describe(family, p));
  const int o4 = zulexp_test::Orient2dSign(p[0], p[1], p[2], p[3]);
  ASSERT_EQ(Sign(S::orient2d(p[0].p(), p[1].p(), p[2].p(), p[3].p())), o4);
  n.cases += 1;
  n.zeros += (o4 == 0);
}

// orient3d alone, four-point and exact forms.
void CheckOrient3d(P3 (&p)[6], Counts& n, const char* family) {
  SCOPED_TRACE(Describe(family, p));
  const int o4 = zulexp_test::Orient3dSign(p[0], p[1], p[2], p[3], p[3], p[3]);
  ASSERT_EQ(Sign(S::orient3d(p[0].p(), p[1].p(), p[2].p(), p[3].p())), o4);
  ASSERT_EQ(Sign(S::orient3dexact(p[0].p(), p[1].p(), p[2].p(), p[3].p())), o4);
  n.cases += 1;
  n.zeros += (o4 == 0);
}

// The six-point orient3d and one precomputed VectorOrient3d.
void CheckOrient3dSixPoint(P3 (&p)[6], Counts& n, const char* family) {
  SCOPED_TRACE(Describe(family, p));
  const int o6 = zulexp_test::Orient3dSign(p[0], p[1], p[2], p[3], p[4], p[5]);
  ASSERT_EQ(Sign(S::orient3d(p[0].p(), p[1].p(), p[2].p(), p[3].p(), p[4].p(), p[5].p())), o6);
  const S::VectorOrient3d vo(p[0].p(), p[1].p(), p[3].p(), p[4].p());
  ASSERT_EQ(Sign(vo(p[2].p(), p[5].p())), -o6);
  n.cases += 1;
  n.zeros += (o6 == 0);
}

// The six-point forms and the four-point form, which is affine in the
// common offset of the tail-decided family: exactly zero there unless
// perturbed, decided by the same last stage.
void CheckOrient3dSixAndFourPoint(P3 (&p)[6], Counts& n, const char* family) {
  CheckOrient3dSixPoint(p, n, family);
  if (testing::Test::HasFatalFailure()) return;
  SCOPED_TRACE(Describe(family, p));
  const int o4 = zulexp_test::Orient3dSign(p[0], p[1], p[2], p[3], p[3], p[3]);
  ASSERT_EQ(Sign(S::orient3d(p[0].p(), p[1].p(), p[2].p(), p[3].p())), o4);
  n.zeros += (o4 == 0);
}

// The 3x3 determinant sign of three rows.
void CheckDeterminant3(P3 (&row)[3], Counts& n, const char* family) {
  SCOPED_TRACE(Describe(family, row));
  const P3 origin{{0, 0, 0}};
  const int d = zulexp_test::Orient3dSign(row[0], row[1], row[2], origin, origin, origin);
  ASSERT_EQ(ZULExpSignOfDeterminant(row[0].c[0], row[0].c[1], row[0].c[2], row[1].c[0], row[1].c[1],
                                    row[1].c[2], row[2].c[0], row[2].c[1], row[2].c[2]),
            d);
  n.cases += 1;
  n.zeros += (d == 0);
}

// ---- point generators -------------------------------------------------------------
// Each fills one case from the family's generator; i is the case's index.

double RandomInRange(Rng& r, int lo_exp, int hi_exp) {
  // A double in [2^k, 2^(k+1)) with k uniform in [lo_exp, hi_exp], random sign.
  const double m = r.Uniform(1.0, 2.0);
  const double x = std::ldexp(m, r.Int(lo_exp, hi_exp));
  return r.Coin() ? -x : x;
}

// Perturbs one random coordinate of one random point by +-1 or +-2 ulps.
// Zero coordinates are left alone: one ulp of zero is subnormal, outside the
// predicates' range.
template <class P, int N>
void PerturbOne(Rng& r, P (&p)[N], int dims) {
  int k = r.Int(1, 2);
  if (r.Coin()) k = -k;
  for (int attempt = 0; attempt < 8; ++attempt) {
    double& x = p[r.Int(0, N - 1)].c[r.Int(0, dims - 1)];
    if (x == 0.0) continue;
    x = zulexp_test::Ulps(x, k);
    return;
  }
}

template <class P, int N>
void UniformRandom(Rng& r, int, P (&p)[N]) {
  for (auto& q : p)
    for (double& x : q.c) x = r.Uniform(-1.0, 1.0);
}

// Points on a line through two random points, or on a circle, rounded:
// barely off.
void NearlyDegenerateLinesAndCircles(Rng& r, int i, P2 (&p)[4]) {
  if (i % 2 == 0) {
    const double ax = r.Uniform(-1, 1), ay = r.Uniform(-1, 1), bx = r.Uniform(-1, 1), by = r.Uniform(-1, 1);
    for (auto& q : p) {
      const double t = r.Uniform(-2.0, 3.0);
      q.c[0] = ax + t * (bx - ax);
      q.c[1] = ay + t * (by - ay);
    }
  } else {
    const double cx = r.Uniform(-10, 10), cy = r.Uniform(-10, 10), rad = r.Uniform(0.1, 10);
    for (auto& q : p) {
      const double t = r.Uniform(0.0, 6.283185307179586);
      q.c[0] = cx + rad * std::cos(t);
      q.c[1] = cy + rad * std::sin(t);
    }
  }
}

// Points on a plane or a sphere, rounded.
void NearlyDegeneratePlanesAndSpheres(Rng& r, int i, P3 (&p)[6]) {
  if (i % 2 == 0) {
    double o[3], u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      o[k] = r.Uniform(-1, 1);
      u[k] = r.Uniform(-1, 1);
      v[k] = r.Uniform(-1, 1);
    }
    for (auto& q : p) {
      const double s = r.Uniform(-2, 2), t = r.Uniform(-2, 2);
      for (int k = 0; k < 3; ++k) q.c[k] = o[k] + s * u[k] + t * v[k];
    }
  } else {
    const double cx = r.Uniform(-10, 10), cy = r.Uniform(-10, 10), cz = r.Uniform(-10, 10);
    const double rad = r.Uniform(0.1, 10);
    for (auto& q : p) {
      const double th = r.Uniform(0, 6.283185307179586), ph = std::acos(r.Uniform(-1, 1));
      q.c[0] = cx + rad * std::sin(ph) * std::cos(th);
      q.c[1] = cy + rad * std::sin(ph) * std::sin(th);
      q.c[2] = cz + rad * std::cos(ph);
    }
  }
}

// Exactly collinear lattice points and exactly cocircular points from
// Pythagorean triples, translated and scaled by powers of two; with
// perturb, one coordinate is then moved by one or two ulps.
void ExactDegenerate2D(Rng& r, P2 (&p)[4], bool perturb) {
  const double scale = std::ldexp(1.0, r.Int(-60, 60));
  if (r.Coin()) {
    const int ox = r.Int(-1000, 1000), oy = r.Int(-1000, 1000), vx = r.Int(-50, 50), vy = r.Int(-50, 50);
    for (auto& q : p) {
      const int k = r.Int(-40, 40);
      q.c[0] = (ox + k * vx) * scale;
      q.c[1] = (oy + k * vy) * scale;
    }
  } else {
    const int* t = zulexp_test::kTriples[r.Int(0, 10)];
    const int cx = r.Int(-1000, 1000), cy = r.Int(-1000, 1000);
    for (auto& q : p) {
      const int which = r.Int(0, 9);
      if (which < 8) {
        zulexp_test::TriplePoint(t, which, q.c);
      } else {
        q.c[0] = which == 8 ? t[2] : 0;
        q.c[1] = which == 8 ? 0 : -t[2];
      }
      q.c[0] = (q.c[0] + cx) * scale;
      q.c[1] = (q.c[1] + cy) * scale;
    }
  }
  if (perturb) PerturbOne(r, p, 2);
}

// Exactly coplanar lattice points and exactly cospherical points from
// Pythagorean quadruples, translated and scaled by powers of two.
void ExactDegenerate3D(Rng& r, P3 (&p)[6], bool perturb) {
  const double scale = std::ldexp(1.0, r.Int(-40, 40));
  if (r.Coin()) {
    int o[3], u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      o[k] = r.Int(-1000, 1000);
      u[k] = r.Int(-30, 30);
      v[k] = r.Int(-30, 30);
    }
    for (auto& q : p) {
      const int s = r.Int(-20, 20), t = r.Int(-20, 20);
      for (int k = 0; k < 3; ++k) q.c[k] = (o[k] + s * u[k] + t * v[k]) * scale;
    }
  } else {
    const int* qd = zulexp_test::kQuadruples[r.Int(0, 9)];
    int o[3];
    for (int& x : o) x = r.Int(-1000, 1000);
    for (auto& q : p) {
      zulexp_test::QuadruplePoint(qd, r.Int(0, 47), q.c);
      for (int k = 0; k < 3; ++k) q.c[k] = (q.c[k] + o[k]) * scale;
    }
  }
  if (perturb) PerturbOne(r, p, 3);
}

template <class P, int N, void (*Degenerate)(Rng&, P (&)[N], bool)>
void ExactlyDegenerate(Rng& r, int, P (&p)[N]) {
  Degenerate(r, p, false);
}
template <class P, int N, void (*Degenerate)(Rng&, P (&)[N], bool)>
void OneOrTwoUlpsOff(Rng& r, int, P (&p)[N]) {
  Degenerate(r, p, true);
}

// In-circle range (degree 4): magnitudes in [2^-176, 2^250), which lies
// within the orientation range too.  The degenerate sets have magnitudes up
// to 2^72 and granularity down to 2^-101 before scaling.
void MixedMagnitudes2D(Rng& r, int i, P2 (&p)[4]) {
  if (i % 2 == 0) {
    for (auto& q : p)
      for (double& x : q.c) x = r.Int(0, 9) == 0 ? 0.0 : RandomInRange(r, -176, 249);
  } else {
    // A degenerate set scaled near either end of the range, then nudged.
    ExactDegenerate2D(r, p, r.Coin());
    const int k = r.Coin() ? r.Int(100, 170) : r.Int(-110, -60);
    for (auto& q : p)
      for (double& x : q.c) x = std::ldexp(x, k);
  }
}

// In-sphere range (degree 5): magnitudes in [2^-130, 2^200).  The
// degenerate sets reach 2^51 with granularity down to 2^-81 before scaling.
void MixedMagnitudes3D(Rng& r, int i, P3 (&p)[6]) {
  if (i % 2 == 0) {
    for (auto& q : p)
      for (double& x : q.c) x = r.Int(0, 9) == 0 ? 0.0 : RandomInRange(r, -130, 199);
  } else {
    ExactDegenerate3D(r, p, r.Coin());
    const int k = r.Coin() ? r.Int(100, 145) : r.Int(-80, -50);
    for (auto& q : p)
      for (double& x : q.c) x = std::ldexp(x, k);
  }
}

// orient2d alone is valid for magnitudes up to 2^500 and multiples of
// 2^-456 (every double of magnitude >= 2^-404).
void Orient2dRangeEdges(Rng& r, int, P2 (&p)[4]) {
  ExactDegenerate2D(r, p, r.Coin());
  const int k = r.Coin() ? r.Int(400, 425) : r.Int(-350, -330);
  for (auto& q : p)
    for (double& x : q.c) x = std::ldexp(x, k);
}

// orient3d: magnitudes up to 2^330 and multiples of 2^-304 (|x| >= 2^-252).
void Orient3dRangeEdges(Rng& r, int, P3 (&p)[6]) {
  ExactDegenerate3D(r, p, r.Coin());
  const int k = r.Coin() ? r.Int(260, 278) : r.Int(-210, -200);
  for (auto& q : p)
    for (double& x : q.c) x = std::ldexp(x, k);
}

// (pa - pc) and (pb - pd) nearly parallel with four unrelated points.
void FourPointFormWithNearlyParallelVectors(Rng& r, int i, P2 (&p)[4]) {
  for (double& x : p[0].c) x = r.Uniform(-1, 1);
  for (double& x : p[2].c) x = r.Uniform(-1, 1);
  for (double& x : p[3].c) x = r.Uniform(-1, 1);
  const double t = r.Uniform(-3, 3);
  for (int k = 0; k < 2; ++k) p[1].c[k] = p[3].c[k] + t * (p[0].c[k] - p[2].c[k]);
  if (i % 3 == 0) PerturbOne(r, p, 2);
}

// (a - d1) x (b - d2) with integer b = k a and tiny offsets lost in the
// rounding; d2 = k d1 + s tau a cancels the first-order terms, leaving
// d1 x d2, the product of two tails.
void Orient2dDecidedByProductsOfDifferenceTails(Rng& r, int n, P2 (&p)[4]) {
  const int ax = r.Int(-1000, 1000), ay = r.Int(-1000, 1000), k = r.Int(-5, 5), s = r.Int(-3, 3);
  const int w1x = r.Int(-99, 99), w1y = r.Int(-99, 99);
  const double tau = std::ldexp(1.0, -r.Int(60, 100));
  p[0] = {{double(ax), double(ay)}};
  p[1] = {{double(k * ax), double(k * ay)}};
  p[2] = {{tau * w1x, tau * w1y}};
  p[3] = {{tau * (k * w1x + s * ax), tau * (k * w1y + s * ay)}};
  if (n % 4 == 0) PerturbOne(r, p, 2);
}

// pc = pf + s (pa - pd) + t (pb - pe), rounded: the three rows are nearly
// dependent although the six points are unrelated.
void SixPointFormWithNearlyDependentRows(Rng& r, int i, P3 (&p)[6]) {
  for (int j : {0, 1, 3, 4, 5})
    for (double& x : p[j].c) x = r.Uniform(-1, 1);
  const double s = r.Uniform(-2, 2), t = r.Uniform(-2, 2);
  for (int k = 0; k < 3; ++k)
    p[2].c[k] = p[5].c[k] + s * (p[0].c[k] - p[3].c[k]) + t * (p[1].c[k] - p[4].c[k]);
  if (i % 3 == 0) PerturbOne(r, p, 3);
}

// Rows a - d1, b - d2, c - d3 with a, b, c = i a + j b integer and coplanar
// through the origin and tiny offsets d_k = tau w_k lost in the rounding of
// the differences: the rounded rows are exactly dependent, the offsets are
// chosen so that the first-order terms cancel (w3 = i w1 + j w2 + p a + q b),
// and the sign is that of terms quadratic in the tails, which only the last
// stage of the adaptive tail sees.
void Orient3dDecidedByProductsOfDifferenceTails(Rng& r, int n, P3 (&p)[6]) {
  int a[3], b[3], w1[3], w2[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = r.Int(-50, 50);
    b[k] = r.Int(-50, 50);
    w1[k] = r.Int(-9, 9);
    w2[k] = r.Int(-9, 9);
  }
  const int i = r.Int(-3, 3), j = r.Int(-3, 3), pp = r.Int(-2, 2), qq = r.Int(-2, 2);
  const double tau = std::ldexp(1.0, -r.Int(60, 90));
  for (int k = 0; k < 3; ++k) {
    p[0].c[k] = a[k];
    p[1].c[k] = b[k];
    p[2].c[k] = i * a[k] + j * b[k];
    p[3].c[k] = tau * w1[k];
    p[4].c[k] = tau * w2[k];
    p[5].c[k] = tau * (i * w1[k] + j * w2[k] + pp * a[k] + qq * b[k]);
  }
  if (n % 4 == 0) PerturbOne(r, p, 3);
}

// Three rows, the third a combination of the first two, rounded.
void NineEntryDeterminantWithNearlyDependentRows(Rng& r, int i, P3 (&row)[3]) {
  for (int j = 0; j < 2; ++j)
    for (double& x : row[j].c) x = r.Coin() ? r.Uniform(-1, 1) : r.Int(-100, 100);
  const double s = r.Coin() ? r.Uniform(-2, 2) : r.Int(-3, 3), t = r.Coin() ? r.Uniform(-2, 2) : r.Int(-3, 3);
  for (int k = 0; k < 3; ++k) row[2].c[k] = s * row[0].c[k] + t * row[1].c[k];
  if (i % 3 == 0) PerturbOne(r, row, 3);
}

// ---- the table of families ------------------------------------------------------------

struct Family {
  const char* id;    // the test's name
  const char* name;  // as reported
  std::uint64_t seed;
  void (*one_case)(Rng&, int i, Counts&, const char* name);
  bool has_exact_zeros;  // the family must exercise exact zeros
};

// Makes case i with Make and checks it with Check.
template <class P, int N, void (*Make)(Rng&, int, P (&)[N]), void (*Check)(P (&)[N], Counts&, const char*)>
void OneCase(Rng& r, int i, Counts& n, const char* name) {
  P p[N];
  Make(r, i, p);
  Check(p, n, name);
}

template <void (*Make)(Rng&, int, P2 (&)[4]), void (*Check)(P2 (&)[4], Counts&, const char*)>
constexpr auto k2D = OneCase<P2, 4, Make, Check>;
template <void (*Make)(Rng&, int, P3 (&)[6]), void (*Check)(P3 (&)[6], Counts&, const char*)>
constexpr auto k3D = OneCase<P3, 6, Make, Check>;

const Family kFamilies[] = {
    {"Uniform2D", "2D uniform", 1, k2D<UniformRandom<P2, 4>, Check2D>, false},
    {"NearlyDegenerateLinesAndCircles", "2D nearly degenerate", 2,
     k2D<NearlyDegenerateLinesAndCircles, Check2D>, false},
    {"ExactlyDegenerate2D", "2D exactly degenerate", 3,
     k2D<ExactlyDegenerate<P2, 4, ExactDegenerate2D>, Check2D>, true},
    {"OneOrTwoUlpsOff2D", "2D one or two ulps off", 4,
     k2D<OneOrTwoUlpsOff<P2, 4, ExactDegenerate2D>, Check2D>, false},
    {"MixedMagnitudesWithinRange2D", "2D mixed magnitudes", 5, k2D<MixedMagnitudes2D, Check2D>, false},
    {"Orient2dAtTheEdgesOfItsRange", "orient2d range edges", 6, k2D<Orient2dRangeEdges, CheckOrient2d>,
     false},
    {"FourPointFormWithNearlyParallelVectors", "orient2d four-point parallel", 7,
     k2D<FourPointFormWithNearlyParallelVectors, CheckOrient2dFourPoint>, false},
    {"Orient2dDecidedByProductsOfDifferenceTails", "orient2d tail-decided", 8,
     k2D<Orient2dDecidedByProductsOfDifferenceTails, CheckOrient2dFourPointOnly>, false},
    {"Uniform3D", "3D uniform", 11, k3D<UniformRandom<P3, 6>, Check3D>, false},
    {"NearlyDegeneratePlanesAndSpheres", "3D nearly degenerate", 12,
     k3D<NearlyDegeneratePlanesAndSpheres, Check3D>, false},
    {"ExactlyDegenerate3D", "3D exactly degenerate", 13,
     k3D<ExactlyDegenerate<P3, 6, ExactDegenerate3D>, Check3D>, true},
    {"OneOrTwoUlpsOff3D", "3D one or two ulps off", 14,
     k3D<OneOrTwoUlpsOff<P3, 6, ExactDegenerate3D>, Check3D>, false},
    {"MixedMagnitudesWithinRange3D", "3D mixed magnitudes", 15, k3D<MixedMagnitudes3D, Check3D>, false},
    {"SixPointFormWithNearlyDependentRows", "orient3d six-point dependent", 16,
     k3D<SixPointFormWithNearlyDependentRows, CheckOrient3dSixPoint>, false},
    {"Orient3dDecidedByProductsOfDifferenceTails", "orient3d tail-decided", 19,
     k3D<Orient3dDecidedByProductsOfDifferenceTails, CheckOrient3dSixAndFourPoint>, false},
    {"NineEntryDeterminantWithNearlyDependentRows", "3x3 determinant dependent rows", 17,
     OneCase<P3, 3, NineEntryDeterminantWithNearlyDependentRows, CheckDeterminant3>, false},
    {"Orient3dAtTheEdgesOfItsRange", "orient3d range edges", 18, k3D<Orient3dRangeEdges, CheckOrient3d>,
     false},
};

constexpr int kCasesPerFamily = 2000;

class ShewchukFamily : public testing::TestWithParam<Family> {};

TEST_P(ShewchukFamily, SignsAreExact) {
  const Family& f = GetParam();
  Rng r(f.seed);
  Counts n;
  for (int i = 0; i < kCasesPerFamily; ++i) {
    f.one_case(r, i, n, f.name);
    if (HasFatalFailure()) return;
  }
  std::printf("[ differential ] %-34s %6ld cases (%ld exact zeros)\n", f.name, n.cases, n.zeros);
  if (f.has_exact_zeros) {
    EXPECT_GT(n.zeros, kCasesPerFamily);
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ShewchukFamily, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& family) {
                           return std::string(family.param.id);
                         });

TEST(ShewchukPredicates, PermutationsOfNearlyDegenerateSets) {
  // Exchanging two points negates; a cyclic shift keeps orient2d's sign; an
  // even permutation keeps orient3d's.
  Rng r(21);
  for (int i = 0; i < 500; ++i) {
    P2 p[4];
    ExactDegenerate2D(r, p, true);
    const double *a = p[0].p(), *b = p[1].p(), *c = p[2].p();
    const int s = Sign(S::orient2d(a, b, c));
    ASSERT_EQ(Sign(S::orient2d(b, c, a)), s);
    ASSERT_EQ(Sign(S::orient2d(b, a, c)), -s);
    ASSERT_EQ(Sign(S::incircle(b, a, c, p[3].p())), -Sign(S::incircle(a, b, c, p[3].p())));
    P3 q[6];
    ExactDegenerate3D(r, q, true);
    const int t = Sign(S::orient3d(q[0].p(), q[1].p(), q[2].p(), q[3].p()));
    ASSERT_EQ(Sign(S::orient3d(q[1].p(), q[0].p(), q[2].p(), q[3].p())), -t);
    ASSERT_EQ(Sign(S::orient3d(q[1].p(), q[2].p(), q[0].p(), q[3].p())), t);
  }
}

// ---- fixed cases ------------------------------------------------------------------

TEST(ShewchukPredicates, SignConventions) {
  const double o[2] = {0, 0}, x[2] = {1, 0}, y[2] = {0, 1}, far[2] = {2, 0};
  EXPECT_GT(S::orient2d(o, x, y), 0);
  EXPECT_LT(S::orient2d(x, o, y), 0);
  EXPECT_LT(S::orient2d(o, y, x), 0);
  EXPECT_EQ(S::orient2d(o, x, far), 0.0);
  EXPECT_EQ(S::orient2d(o, x, y, x), 0.0);  // pb == pd

  // 0.5 + 2^-53 rounds the first stage to zero; the exact value is -12 * 2^-53.
  const double p1[2] = {0.5 + 0x1p-53, 0.5}, p2[2] = {12, 12}, p3[2] = {24, 24};
  EXPECT_LT(S::orient2d(p1, p2, p3), 0);
  EXPECT_LT(S::orient2dexact(p1, p2, p3), 0);

  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, below[3] = {0, 0, -1}, above[3] = {0, 0, 1},
               in_plane[3] = {3, 5, 0};
  EXPECT_GT(S::orient3d(a, b, c, below), 0);
  EXPECT_LT(S::orient3d(a, b, c, above), 0);
  EXPECT_EQ(S::orient3d(a, b, c, in_plane), 0.0);
  EXPECT_EQ(S::orient3d(a, b, c, below), S::orient3d(a, b, c, below, below, below));
  const S::VectorOrient3d vo(a, b, below, below);
  EXPECT_EQ(vo(c, below), -S::orient3d(a, b, c, below));

  const double ca[2] = {1, 0}, cb[2] = {0, 1}, cc[2] = {-1, 0}, inside[2] = {0, 0}, outside[2] = {3, 0},
               on[2] = {0, -1};
  EXPECT_GT(S::incircle(ca, cb, cc, inside), 0);
  EXPECT_LT(S::incircle(ca, cb, cc, outside), 0);
  EXPECT_EQ(S::incircle(ca, cb, cc, on), 0.0);
  EXPECT_LT(S::incircle(cb, ca, cc, inside), 0);

  const double sa[3] = {1, 0, 0}, sb[3] = {0, 1, 0}, sc[3] = {-1, 0, 0}, sd[3] = {0, 0, -1};
  ASSERT_GT(S::orient3d(sa, sb, sc, sd), 0);
  double centre[3] = {0, 0, 0}, out[3] = {0, 0, 5}, on_sphere[3] = {0, 0, 1};
  EXPECT_GT(S::insphere(sa, sb, sc, sd, centre), 0);
  EXPECT_LT(S::insphere(sa, sb, sc, sd, out), 0);
  EXPECT_EQ(S::insphere(sa, sb, sc, sd, on_sphere), 0.0);
  EXPECT_GT(S::insphereexact(sa, sb, sc, sd, centre), 0);
  EXPECT_LT(S::insphere(sb, sa, sc, sd, centre), 0);
}

TEST(ShewchukPredicates, VectorOrient3dStoresItsPoints) {
  const double pa[3] = {1, 2, 3}, pb[3] = {-1, 0.5, 2}, pd1[3] = {0.25, 0, 0}, pd2[3] = {0, 0, 1};
  S::VectorOrient3d vo(pa, pb, pd1, pd2);
  static_assert(sizeof(S::VectorOrient3d) == 18 * sizeof(double));
  EXPECT_EQ(vo.Get_pa()[0], 1.0);
  EXPECT_EQ(vo.Get_pb()[1], 0.5);
  EXPECT_EQ(vo.Get_pd1()[0], 0.25);
  EXPECT_EQ(vo.Get_pd2()[2], 1.0);
  S::VectorOrient3d copy = vo;
  const double pc[3] = {5, -2, 1}, pe[3] = {0, 1, 0};
  EXPECT_EQ(copy(pc, pe), vo(pc, pe));
  copy = S::VectorOrient3d(pb, pa, pd2, pd1);
  EXPECT_EQ(Sign(copy(pc, pe)), -Sign(vo(pc, pe)));
  EXPECT_EQ(vo.Get_pa()[0], 1.0);  // the source of the assignment is unchanged
}

TEST(ShewchukDeterminantSign, FixedCases) {
  EXPECT_EQ(ZULExpSignOfDeterminant(1, 2, 2, 4), 0);
  EXPECT_EQ(ZULExpSignOfDeterminant(1, 2, 3, 4), -1);
  EXPECT_EQ(ZULExpSignOfDeterminant(4, 3, 2, 1), -1);
  EXPECT_EQ(ZULExpSignOfDeterminant(1, 0, 0, 1), 1);
  // 2^-52 - 2^-53 - 2^-105 > 0 although the products round to equal values.
  EXPECT_EQ(ZULExpSignOfDeterminant(1 + 0x1p-52, 1, 1, 1 - 0x1p-53), 1);

  EXPECT_EQ(ZULExpSignOfDeterminant(0.5, 1, 2, 3, 0.5, 1, 2, 3), 0);
  EXPECT_EQ(ZULExpSignOfDeterminant(0, 0, 1, 0, 0, 0, 0, 1), 1);
  EXPECT_EQ(ZULExpSignOfDeterminant(0, 0, 0, 1, 0, 0, 1, 0), -1);
  EXPECT_EQ(ZULExpSignOfDeterminant(0, 0, 1, 1, 0, 0, 1, 1 + 0x1p-52), 1);

  EXPECT_EQ(ZULExpSignOfDeterminant(1, 0, 0, 0, 1, 0, 0, 0, 1), 1);
  EXPECT_EQ(ZULExpSignOfDeterminant(0, 1, 0, 1, 0, 0, 0, 0, 1), -1);
  EXPECT_EQ(ZULExpSignOfDeterminant(1, 2, 3, 4, 5, 6, 1, 2, 3), 0);
}

// ---- outside the contract -----------------------------------------------------------

TEST(ShewchukPredicates, NonFiniteAndOverflowingInputsReturn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double bad[] = {nan, inf, -inf, 1e300, -1e300, 1e200, std::numeric_limits<double>::denorm_min(), 0.0};
  Rng r(31);
  int calls = 0;
  for (int i = 0; i < 300; ++i) {
    P3 p[6];
    for (auto& q : p)
      for (double& x : q.c) x = r.Int(0, 2) == 0 ? bad[r.Int(0, 7)] : r.Uniform(-1, 1);
    P2 q[4];
    for (int j = 0; j < 4; ++j) q[j] = P2{{p[j].c[0], p[j].c[1]}};
    // Only termination is promised; the values are not inspected.
    volatile double sink = 0;
    sink = sink + S::orient2d(q[0].p(), q[1].p(), q[2].p()) + S::orient2d(q[0].p(), q[1].p(), q[2].p(), q[3].p()) +
           S::orient2dexact(q[0].p(), q[1].p(), q[2].p()) + S::incircle(q[0].p(), q[1].p(), q[2].p(), q[3].p()) +
           S::incircleexact(q[0].p(), q[1].p(), q[2].p(), q[3].p());
    sink = sink + S::orient3d(p[0].p(), p[1].p(), p[2].p(), p[3].p()) +
           S::orient3d(p[0].p(), p[1].p(), p[2].p(), p[3].p(), p[4].p(), p[5].p()) +
           S::orient3dexact(p[0].p(), p[1].p(), p[2].p(), p[3].p()) +
           S::insphere(p[0].p(), p[1].p(), p[2].p(), p[3].p(), p[4].mut()) +
           S::insphereexact(p[0].p(), p[1].p(), p[2].p(), p[3].p(), p[4].mut()) +
           S::VectorOrient3d(p[0].p(), p[1].p(), p[3].p(), p[4].p())(p[2].p(), p[5].p());
    sink = sink + ZULExpSignOfDeterminant(p[0].c[0], p[0].c[1], p[1].c[0], p[1].c[1]) +
           ZULExpSignOfDeterminant(p[0].c[0], p[0].c[1], p[0].c[2], p[1].c[0], p[1].c[1], p[1].c[2], p[2].c[0],
                                   p[2].c[1], p[2].c[2]);
    calls += 13;
  }
  EXPECT_EQ(calls, 300 * 13);
}

TEST(ShewchukPredicates, CallerRoundingModeIsLeftAlone) {
  // The predicates assume round-to-nearest; under another mode their answer
  // is outside the contract, but they must not change the mode.
  const double a[3] = {0.1, 0.2, 0.3}, b[3] = {0.3, 0.1, 0.7}, c[3] = {0.9, 0.4, 0.2}, d[3] = {0.5, 0.5, 0.5};
  double e[3] = {0.5, 0.5, 0.5 + 0x1p-40};
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    volatile double sink = S::orient2d(a, b, c) + S::orient3d(a, b, c, d) + S::incircle(a, b, c, d) +
                           S::insphere(a, b, c, d, e) + S::insphereexact(a, b, c, d, e) + S::orient2dexact(a, b, c);
    (void)sink;
    EXPECT_EQ(std::fegetround(), mode);
  }
  std::fesetround(FE_TONEAREST);
}

TEST(ShewchukPredicates, TinyCoordinatesBelowTheRangeMayLoseTheSign) {
  // Documented limitation: products of coordinates near 1e-200 underflow to
  // zero, so a non-collinear triple can be reported collinear.
  const double a[2] = {0, 0}, b[2] = {1e-200, 0}, c[2] = {0, 1e-200};
  EXPECT_EQ(S::orient2d(a, b, c), 0.0);
  EXPECT_EQ(zulexp_test::Orient2dSign(P2{{0, 0}}, P2{{1e-200, 0}}, P2{{0, 1e-200}}, P2{{0, 1e-200}}), 1);
}

}  // namespace
