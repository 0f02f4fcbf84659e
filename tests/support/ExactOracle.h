// The tests' exact oracle: exact values and exact signs computed with GMP,
// independent of the library's arithmetic.
//
//  - Doubles: every finite double is m 2^e with an integer |m| < 2^53 and
//    e >= -1074.  Decompose reads m and e from the bit pattern (no
//    floating-point operation, so no rounding mode or contraction can touch
//    it); Exact gives the rational, ScaledInteger the integer x 2^1100.
//    Both come from that one decomposition.
//  - The library's number types: big integers, binary floats and
//    (mantissa, exponent) pairs as mpz/mpq.
//  - Polynomial signs over points: orientation, in-circle and in-sphere as
//    determinants over any exact ring N (mpz_class for scaled double
//    coordinates, mpq_class for rational points).  A rational point (an
//    intersection of two lines, say) is a Point2<mpq_class> and goes through
//    the same determinants.
//  - Algebraic numbers: the sign of alpha + beta sqrt(X) + gamma sqrt(Y) and
//    the order of roots of quadratics, by squaring away one root at a time.
//    A point on a circle with coordinates of that form is compared through
//    these.
//  - Circular arcs through three double points: the exact rational center,
//    squared radius and orientation, whether each extreme point of the
//    circle lies on the arc, the exact convexity sign, and points of the arc
//    sampled with MPFR at a precision chosen from the arc's scales.
#pragma once

#include <gmp.h>
#include <gmpxx.h>
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "numbers/ZULExpBigIntegerTS.h"
#include "numbers/ZULExpExactAccessInternal.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"

namespace zulexp_test {

inline int Sign(const mpz_class& z) { return sgn(z); }
inline int Sign(const mpq_class& q) { return sgn(q); }
inline int Sign(double r) { return r > 0.0 ? 1 : (r < 0.0 ? -1 : 0); }

// ---- exact values of doubles --------------------------------------------------

// x = mantissa 2^exponent exactly, for finite x; exponent >= -1074.
struct Dyadic {
  std::int64_t mantissa;
  int exponent;
};

inline Dyadic Decompose(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  std::int64_t m = static_cast<std::int64_t>(bits & ((std::uint64_t{1} << 52) - 1));
  if (field != 0) m |= std::int64_t{1} << 52;  // normal: implicit leading bit
  const int e = (field == 0 ? 1 : field) - 1075;
  return {(bits >> 63) ? -m : m, e};
}

// q 2^e exactly.
inline mpq_class TimesPowerOfTwo(mpq_class q, long e) {
  if (e > 0) mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  if (e < 0) mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  return q;
}

// The exact rational value of a finite double.
inline mpq_class Exact(double x) {
  const Dyadic d = Decompose(x);
  return TimesPowerOfTwo(mpq_class(mpz_class(static_cast<long>(d.mantissa))), d.exponent);
}

// m 2^e exactly (m finite).
inline mpq_class Exact(double m, long e) { return TimesPowerOfTwo(Exact(m), e); }

// x 2^kScaleExponent as an integer: every finite double is a multiple of
// 2^-1074, so the scaled value is an integer, and a homogeneous polynomial of
// degree k in scaled values is the exact value times 2^(1100 k): same sign.
inline constexpr int kScaleExponent = 1100;
inline mpz_class ScaledInteger(double x) {
  const Dyadic d = Decompose(x);
  mpz_class z(static_cast<long>(d.mantissa));
  mpz_mul_2exp(z.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(d.exponent + kScaleExponent));
  return z;
}

// The exact value of a sum of doubles (an expansion), scaled by 2^1100.
inline mpz_class ExpansionValue(const double* e, int len) {
  mpz_class s = 0;
  for (int i = 0; i < len; ++i) s += ScaledInteger(e[i]);
  return s;
}

// ---- exact values of the library's number types ---------------------------------

using Access = zulexp_detail::ExactNumberAccess;
using Limbs = std::vector<unsigned int>;

inline mpz_class MagnitudeOf(const Limbs& l) {
  mpz_class r;
  if (!l.empty()) mpz_import(r.get_mpz_t(), l.size(), -1, sizeof(unsigned int), 0, 0, l.data());
  return r;
}

// The signed value of a defined big integer.
inline mpz_class ToMpz(const ZULExpBigIntegerTS& x) {
  mpz_class r = MagnitudeOf(Access::Limbs(x));
  return x.Sign() < 0 ? mpz_class(-r) : r;
}

// The trimmed limbs of |v|.
inline Limbs LimbsOf(const mpz_class& v) {
  Limbs out((mpz_sizeinbase(v.get_mpz_t(), 2) + 31) / 32 + 1);
  std::size_t count = 0;
  mpz_export(out.data(), &count, -1, sizeof(unsigned int), 0, 0, v.get_mpz_t());
  out.resize(count);
  return out;
}

inline mpq_class ToMpq(const ZULExpFloatRingExtensionTS& x) {
  return TimesPowerOfTwo(mpq_class(ToMpz(Access::Mantissa(x))), Access::Exponent(x));
}

// ---- determinants and predicates over exact coordinates ---------------------------

template <class N>
struct Point2 {
  N x, y;
};
template <class N>
struct Point3 {
  N x, y, z;
};

// Double points as the tests write them: plain coordinate arrays.
struct P2 {
  double c[2];
  const double* p() const { return c; }
};
struct P3 {
  double c[3];
  const double* p() const { return c; }
  double* mut() { return c; }
};

inline Point2<mpz_class> Scaled(const P2& p) { return {ScaledInteger(p.c[0]), ScaledInteger(p.c[1])}; }
inline Point3<mpz_class> Scaled(const P3& p) {
  return {ScaledInteger(p.c[0]), ScaledInteger(p.c[1]), ScaledInteger(p.c[2])};
}

template <class N>
N Det2(const N& a, const N& b, const N& c, const N& d) {
  return a * d - b * c;
}

// Rows a, b, c.
template <class N>
N Det3(const N* a, const N* b, const N* c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// (a - c) x (b - d).
template <class N>
int Orientation(const Point2<N>& a, const Point2<N>& b, const Point2<N>& c, const Point2<N>& d) {
  return Sign(N(Det2(N(a.x - c.x), N(a.y - c.y), N(b.x - d.x), N(b.y - d.y))));
}

// det(a - d, b - e, c - f).
template <class N>
int Orientation(const Point3<N>& a, const Point3<N>& b, const Point3<N>& c, const Point3<N>& d,
                const Point3<N>& e, const Point3<N>& f) {
  const N r0[3] = {a.x - d.x, a.y - d.y, a.z - d.z};
  const N r1[3] = {b.x - e.x, b.y - e.y, b.z - e.z};
  const N r2[3] = {c.x - f.x, c.y - f.y, c.z - f.z};
  return Sign(Det3(r0, r1, r2));
}

// det of the rows (x, y, x^2 + y^2) of a - d, b - d, c - d: positive when d
// lies inside the circle through a, b, c counterclockwise.
template <class N>
int InCircle(const Point2<N>& a, const Point2<N>& b, const Point2<N>& c, const Point2<N>& d) {
  N r[3][3];
  const Point2<N>* p[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    r[i][0] = p[i]->x - d.x;
    r[i][1] = p[i]->y - d.y;
    r[i][2] = r[i][0] * r[i][0] + r[i][1] * r[i][1];
  }
  return Sign(Det3(r[0], r[1], r[2]));
}

// 4x4 determinant of the rows (x, y, z, x^2 + y^2 + z^2) of a - e, ..., d - e,
// expanded along the lift column.
template <class N>
int InSphere(const Point3<N>& a, const Point3<N>& b, const Point3<N>& c, const Point3<N>& d,
             const Point3<N>& e) {
  N r[4][4];
  const Point3<N>* p[4] = {&a, &b, &c, &d};
  for (int i = 0; i < 4; ++i) {
    r[i][0] = p[i]->x - e.x;
    r[i][1] = p[i]->y - e.y;
    r[i][2] = p[i]->z - e.z;
    r[i][3] = r[i][0] * r[i][0] + r[i][1] * r[i][1] + r[i][2] * r[i][2];
  }
  N det = 0;
  for (int skip = 0; skip < 4; ++skip) {
    N m[3][3];
    for (int i = 0, n = 0; i < 4; ++i) {
      if (i == skip) continue;
      for (int k = 0; k < 3; ++k) m[n][k] = r[i][k];
      ++n;
    }
    const N minor = Det3(m[0], m[1], m[2]);
    if ((skip + 3) % 2 == 0) {
      det += r[skip][3] * minor;
    } else {
      det -= r[skip][3] * minor;
    }
  }
  return Sign(det);
}

// The same signs for double points, exactly.
//   (pa - pc) x (pb - pd)
inline int Orient2dSign(const P2& a, const P2& b, const P2& c, const P2& d) {
  return Orientation(Scaled(a), Scaled(b), Scaled(c), Scaled(d));
}
//   det(pa - pd, pb - pe, pc - pf)
inline int Orient3dSign(const P3& a, const P3& b, const P3& c, const P3& d, const P3& e, const P3& f) {
  return Orientation(Scaled(a), Scaled(b), Scaled(c), Scaled(d), Scaled(e), Scaled(f));
}
inline int InCircleSign(const P2& a, const P2& b, const P2& c, const P2& d) {
  return InCircle(Scaled(a), Scaled(b), Scaled(c), Scaled(d));
}
inline int InSphereSign(const P3& a, const P3& b, const P3& c, const P3& d, const P3& e) {
  return InSphere(Scaled(a), Scaled(b), Scaled(c), Scaled(d), Scaled(e));
}
// Sign of (p1 - p0) x (p2 - p0).
inline int ExactOrientation(double x0, double y0, double x1, double y1, double x2, double y2) {
  const P2 p0{{x0, y0}};
  return Orient2dSign(P2{{x1, y1}}, P2{{x2, y2}}, p0, p0);
}

// ---- algebraic numbers ------------------------------------------------------------

// sgn(u + v sqrt(p)), p >= 0.
inline int SignWithRoot(const mpq_class& u, const mpq_class& v, const mpq_class& p) {
  const int su = Sign(u);
  const int sv = Sign(p) == 0 ? 0 : Sign(v);
  if (sv == 0) return su;
  if (su == 0 || su == sv) return sv;
  return su * Sign(mpq_class(u * u - v * v * p));
}

// sgn(alpha + beta sqrt(x) + gamma sqrt(y)), x, y >= 0.
inline int SignWithTwoRoots(const mpq_class& alpha, const mpq_class& beta, const mpq_class& x,
                            const mpq_class& gamma, const mpq_class& y) {
  const int sa = SignWithRoot(alpha, beta, x);
  const int sb = Sign(y) == 0 ? 0 : Sign(gamma);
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
// double with +, - and *: a test evaluates the same recipe over the three
// cascade types and over mpq_class, so that the oracle sees exactly the value
// each cascade type stands for.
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

// A double as an N; as an mpq_class, its exact value.
template <class N>
N FromDouble(double x) {
  if constexpr (std::is_same_v<N, mpq_class>) {
    return Exact(x);
  } else {
    return N(x);
  }
}

template <class N>
std::array<N, 3> Coefficients(const Recipe& r) {
  const auto D = FromDouble<N>;
  std::array<N, 3> k;
  if (r.kind == Recipe::kDirect) {
    k = {D(r.u), D(r.v), D(r.w)};
  } else {
    N sum = D(r.v) + D(r.w);
    k = {D(r.u), D(r.u) * sum * D(0.5), D(r.u) * D(r.v) * D(r.w)};
  }
  if (r.scale != 1 || r.scale2 != 1) {
    for (auto& x : k) x = D(r.scale) * D(r.scale2) * x;
  }
  return k;
}

inline Root OracleRoot(const Recipe& r) {
  auto k = Coefficients<mpq_class>(r);
  return Root{k[0], k[1], k[2], r.minus};
}


// ---- circular arcs ------------------------------------------------------------------

// The arc from e1 to e2 on the circle through e1, m, e2: through m when
// is_mid_point is true, the other part of the circle otherwise.
struct ExactArc {
  mpq_class x1, y1, xm, ym, x2, y2;
  mpq_class cx, cy, r2;  // center and squared radius (orientation != 0)
  // 2 (m - e1) x (e2 - e1): its sign is the turn of e1 -> m -> e2.
  mpq_class d;
  // +1 counterclockwise, -1 clockwise, 0 collinear defining points.
  int orientation = 0;
};

inline ExactArc MakeExactArc(double x1, double y1, double xm, double ym, double x2, double y2,
                             bool is_mid_point) {
  ExactArc a;
  a.x1 = Exact(x1);
  a.y1 = Exact(y1);
  a.xm = Exact(xm);
  a.ym = Exact(ym);
  a.x2 = Exact(x2);
  a.y2 = Exact(y2);
  const mpq_class bx = a.xm - a.x1, by = a.ym - a.y1, ex = a.x2 - a.x1, ey = a.y2 - a.y1;
  a.d = 2 * (bx * ey - ex * by);
  a.orientation = Sign(a.d) * (is_mid_point ? 1 : -1);
  if (Sign(a.d) != 0) {
    // Circumcenter relative to e1.
    const mpq_class lb = bx * bx + by * by, le = ex * ex + ey * ey;
    const mpq_class ux = (ey * lb - by * le) / a.d, uy = (bx * le - ex * lb) / a.d;
    a.cx = a.x1 + ux;
    a.cy = a.y1 + uy;
    a.r2 = ux * ux + uy * uy;
  }
  return a;
}

// The circle's extreme points, in the order leftmost, rightmost, lowest,
// highest: center + r (dx, dy).
inline constexpr int kExtremeDirection[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// Sign of v - (the coordinate of extreme point k along its axis), exactly.
inline int CompareWithExtreme(const ExactArc& a, int k, const mpq_class& v) {
  const int s = kExtremeDirection[k][0] + kExtremeDirection[k][1];
  const mpq_class& c = kExtremeDirection[k][0] != 0 ? a.cx : a.cy;
  return SignWithRoot(mpq_class(v - c), mpq_class(-s), a.r2);
}

// A point of the circle lies on the directed arc from A to B (A != B) of
// orientation o exactly when it is A, B, or strictly on the side of the
// chord A -> B where o (B - A) x (P - A) < 0: moving counterclockwise from
// A to B the arc keeps the chord on its left.
//
// Extreme point k: 1 inside the arc (not an extremity), 0 an extremity of
// the arc, -1 not on the arc.
inline int ExtremeOnArc(const ExactArc& a, int k) {
  const int sx = kExtremeDirection[k][0], sy = kExtremeDirection[k][1];
  // A point (x, y) of the circle is the extreme point k when it lies on the
  // extreme's axis line through the center, on the extreme's side.
  auto is_extreme = [&](const mpq_class& x, const mpq_class& y) {
    if (sx == 0) return x == a.cx && Sign(mpq_class(y - a.cy)) == sy;
    return y == a.cy && Sign(mpq_class(x - a.cx)) == sx;
  };
  if (is_extreme(a.x1, a.y1) || is_extreme(a.x2, a.y2)) return 0;
  const mpq_class ex = a.x2 - a.x1, ey = a.y2 - a.y1;
  const mpq_class alpha = ex * (a.cy - a.y1) - ey * (a.cx - a.x1);
  const mpq_class beta = ex * sy - ey * sx;
  return a.orientation * SignWithRoot(alpha, beta, a.r2) < 0 ? 1 : -1;
}

// +1 less than a half circle, 0 a half circle, -1 more: the orientation
// times the sign of (e2 - e1) x (c - e1).
inline int ArcConvexity(const ExactArc& a) {
  const mpq_class cross = (a.x2 - a.x1) * (a.cy - a.y1) - (a.y2 - a.y1) * (a.cx - a.x1);
  return a.orientation * Sign(cross);
}

// log2 |q| to within one (a large negative number for 0).
inline long Log2Of(const mpq_class& q) {
  if (Sign(q) == 0) return -100000;
  return static_cast<long>(mpz_sizeinbase(q.get_num_mpz_t(), 2)) -
         static_cast<long>(mpz_sizeinbase(q.get_den_mpz_t(), 2));
}

// Points of a non-degenerate arc at the angles theta1 + (j / n) delta,
// 0 < j < n, where theta1 is the angle of e1 about the center and delta the
// signed angle the arc sweeps.  The precision covers the ratio of the
// coordinates' magnitude to the radius and of the radius to the chord, with
// 256 bits to spare, so a sample is the arc's point to far better than any
// double's resolution.  The extremities themselves are exact doubles and are
// not among the samples.
class ArcSampler {
 public:
  explicit ArcSampler(const ExactArc& a) {
    const long lr = Log2Of(a.r2) / 2;
    const long lc = std::max({Log2Of(a.cx), Log2Of(a.cy), Log2Of(a.x1), Log2Of(a.y1), Log2Of(a.x2), Log2Of(a.y2)});
    const long lchord = std::max({Log2Of(mpq_class(a.x2 - a.x1)), Log2Of(mpq_class(a.y2 - a.y1)),
                                  Log2Of(mpq_class(a.xm - a.x1)), Log2Of(mpq_class(a.ym - a.y1))});
    prec_ = static_cast<mpfr_prec_t>(256 + std::max(0L, lc - lr) + std::max(0L, lr - lchord));
    for (mpfr_ptr v : {cx_, cy_, r_, theta1_, delta_, t_, s_, c_, x_, y_}) mpfr_init2(v, prec_);
    mpfr_set_q(cx_, a.cx.get_mpq_t(), MPFR_RNDN);
    mpfr_set_q(cy_, a.cy.get_mpq_t(), MPFR_RNDN);
    mpfr_set_q(r_, a.r2.get_mpq_t(), MPFR_RNDN);
    mpfr_sqrt(r_, r_, MPFR_RNDN);
    Angle(mpq_class(a.x1 - a.cx), mpq_class(a.y1 - a.cy), theta1_);
    Angle(mpq_class(a.x2 - a.cx), mpq_class(a.y2 - a.cy), delta_);
    mpfr_sub(delta_, delta_, theta1_, MPFR_RNDN);
    mpfr_const_pi(t_, MPFR_RNDN);
    mpfr_mul_2ui(t_, t_, 1, MPFR_RNDN);  // 2 pi
    if (a.orientation > 0) {
      while (mpfr_sgn(delta_) <= 0) mpfr_add(delta_, delta_, t_, MPFR_RNDN);
    } else {
      while (mpfr_sgn(delta_) >= 0) mpfr_sub(delta_, delta_, t_, MPFR_RNDN);
    }
  }
  ~ArcSampler() {
    for (mpfr_ptr v : {cx_, cy_, r_, theta1_, delta_, t_, s_, c_, x_, y_}) mpfr_clear(v);
  }
  ArcSampler(const ArcSampler&) = delete;
  ArcSampler& operator=(const ArcSampler&) = delete;

  // The sample j of n, left in x() and y().
  void Sample(int j, int n) {
    mpfr_mul_si(t_, delta_, j, MPFR_RNDN);
    mpfr_div_si(t_, t_, n, MPFR_RNDN);
    mpfr_add(t_, t_, theta1_, MPFR_RNDN);
    mpfr_sin_cos(s_, c_, t_, MPFR_RNDN);
    mpfr_fma(x_, r_, c_, cx_, MPFR_RNDN);
    mpfr_fma(y_, r_, s_, cy_, MPFR_RNDN);
  }
  mpfr_srcptr x() const { return x_; }
  mpfr_srcptr y() const { return y_; }
  // The swept angle's magnitude minus pi, as a double (its sign is minus
  // the convexity unless the arc is within rounding of a half circle).
  double SweepMinusPi() {
    mpfr_const_pi(s_, MPFR_RNDN);
    mpfr_abs(c_, delta_, MPFR_RNDN);
    mpfr_sub(c_, c_, s_, MPFR_RNDN);
    return mpfr_get_d(c_, MPFR_RNDN);
  }
  // (side - (center + r dir)) along the extreme k's axis, as a double.
  double ExcessOver(int k, double side) {
    const int s = kExtremeDirection[k][0] + kExtremeDirection[k][1];
    mpfr_set_d(x_, side, MPFR_RNDN);
    mpfr_sub(x_, x_, kExtremeDirection[k][0] != 0 ? cx_ : cy_, MPFR_RNDN);
    if (s > 0) {
      mpfr_sub(x_, x_, r_, MPFR_RNDN);
    } else {
      mpfr_add(x_, x_, r_, MPFR_RNDN);
      mpfr_neg(x_, x_, MPFR_RNDN);
    }
    return mpfr_get_d(x_, MPFR_RNDN);
  }
  double Radius() const { return mpfr_get_d(r_, MPFR_RNDN); }
  mpfr_prec_t precision() const { return prec_; }

 private:
  void Angle(const mpq_class& dx, const mpq_class& dy, mpfr_ptr out) {
    mpfr_set_q(x_, dx.get_mpq_t(), MPFR_RNDN);
    mpfr_set_q(y_, dy.get_mpq_t(), MPFR_RNDN);
    mpfr_atan2(out, y_, x_, MPFR_RNDN);
  }

  mpfr_prec_t prec_;
  mpfr_t cx_, cy_, r_, theta1_, delta_, t_, s_, c_, x_, y_;
};

// ---- segments -----------------------------------------------------------------------

// Two segments a1 b1 and a2 b2 with double extremities, exactly.  For
// lines that cross, t1 and t2 are the crossing's parameters on the two
// segments (a + t (b - a)) and x, y the crossing; for parallel lines,
// collinear says whether they are one line.  A segment with equal
// extremities is degenerate and nothing else is filled.
struct SegmentMeeting {
  bool degenerate = false;
  bool parallel = false;
  bool collinear = false;
  mpq_class t1, t2, x, y;
};

inline mpq_class Cross(const mpq_class& ux, const mpq_class& uy, const mpq_class& vx, const mpq_class& vy) {
  return ux * vy - uy * vx;
}

inline SegmentMeeting MeetSegments(const P2& a1, const P2& b1, const P2& a2, const P2& b2) {
  SegmentMeeting m;
  const mpq_class ax1 = Exact(a1.c[0]), ay1 = Exact(a1.c[1]), bx1 = Exact(b1.c[0]), by1 = Exact(b1.c[1]);
  const mpq_class ax2 = Exact(a2.c[0]), ay2 = Exact(a2.c[1]), bx2 = Exact(b2.c[0]), by2 = Exact(b2.c[1]);
  if ((ax1 == bx1 && ay1 == by1) || (ax2 == bx2 && ay2 == by2)) {
    m.degenerate = true;
    return m;
  }
  const mpq_class dx1 = bx1 - ax1, dy1 = by1 - ay1, dx2 = bx2 - ax2, dy2 = by2 - ay2;
  const mpq_class wx = ax2 - ax1, wy = ay2 - ay1;
  const mpq_class d = Cross(dx1, dy1, dx2, dy2);
  if (d == 0) {
    m.parallel = true;
    m.collinear = Cross(dx1, dy1, wx, wy) == 0;
    return m;
  }
  m.t1 = Cross(wx, wy, dx2, dy2) / d;
  m.t2 = Cross(wx, wy, dx1, dy1) / d;
  m.x = ax1 + m.t1 * dx1;
  m.y = ay1 + m.t1 * dy1;
  return m;
}

// The parameter of the point p on the line of the segment a b (p on that
// line): (p - a).(b - a) / |b - a|^2.
inline mpq_class ParameterOnSegment(const P2& p, const P2& a, const P2& b) {
  const mpq_class dx = Exact(b.c[0]) - Exact(a.c[0]), dy = Exact(b.c[1]) - Exact(a.c[1]);
  const mpq_class px = Exact(p.c[0]) - Exact(a.c[0]), py = Exact(p.c[1]) - Exact(a.c[1]);
  return (px * dx + py * dy) / (dx * dx + dy * dy);
}

// |r - exact| within k ulps of max(|exact|, |o|) (the ulp taken at a
// double not above that maximum, so the test is never looser).
// A coordinate beyond the double range comes back infinite, with its sign.
inline bool InfiniteBeyondRange(double r, int beyond_max, int beyond_min) {
  return r == INFINITY ? beyond_max > 0 : (r == -INFINITY ? beyond_min < 0 : false);
}

inline bool WithinUlpsOf(double r, const mpq_class& exact, double o, int k) {
  if (!std::isfinite(r)) return InfiniteBeyondRange(r, cmp(exact, mpq_class(DBL_MAX)), cmp(exact, mpq_class(-DBL_MAX)));
  mpq_class ae = abs(exact);
  double m = ae.get_d();  // truncated: not above |exact|
  if (std::fabs(o) > m) m = std::fabs(o);
  const double ulp = m >= 0x1p-1022 ? std::ldexp(1.0, std::ilogb(m) - 52) : 0x1p-1074;
  mpq_class err = abs(mpq_class(Exact(r) - exact));
  return err <= k * Exact(ulp);
}

// ---- lines and circles ------------------------------------------------------------

// a + b sqrt(r), r >= 0: a coordinate of a point common to a line and a
// circle.  Every operation below takes its operands over one r (or b = 0).
struct Surd {
  mpq_class a, b, r;
};

inline Surd SurdOf(const mpq_class& q) { return {q, 0, 0}; }

inline mpq_class CommonRoot(const Surd& x, const Surd& y) { return Sign(x.b) != 0 ? x.r : y.r; }

inline Surd operator+(const Surd& x, const Surd& y) { return {x.a + y.a, x.b + y.b, CommonRoot(x, y)}; }
inline Surd operator-(const Surd& x, const Surd& y) { return {x.a - y.a, x.b - y.b, CommonRoot(x, y)}; }
inline Surd operator*(const Surd& x, const Surd& y) {
  const mpq_class r = CommonRoot(x, y);
  return {x.a * y.a + x.b * y.b * r, x.a * y.b + x.b * y.a, r};
}

// sgn(x - y), exactly (the roots may differ).
inline int Compare(const Surd& x, const Surd& y) {
  return SignWithTwoRoots(mpq_class(x.a - y.a), x.b, x.r, mpq_class(-y.b), y.r);
}
inline int Compare(const Surd& x, const mpq_class& q) { return SignWithRoot(mpq_class(x.a - q), x.b, x.r); }

struct SurdPoint {
  Surd x, y;
};

inline bool SamePoint(const SurdPoint& p, const mpq_class& x, const mpq_class& y) {
  return Compare(p.x, x) == 0 && Compare(p.y, y) == 0;
}

// The points of the line p0 + t d (d not zero) on the circle of center c and
// squared radius r2: count 0, 1 (tangent: the double point) or 2, in the
// order of increasing abscissa, or of increasing ordinate when the line is
// vertical.  t[i] is the parameter of point i, as a surd.
struct LineCircleMeeting {
  int count = 0;
  SurdPoint p[2];
  Surd t[2];
};

inline LineCircleMeeting MeetLineCircle(const mpq_class& x0, const mpq_class& y0, const mpq_class& dx,
                                        const mpq_class& dy, const mpq_class& cx, const mpq_class& cy,
                                        const mpq_class& r2) {
  LineCircleMeeting m;
  const mpq_class alpha = dx * dx + dy * dy;
  const mpq_class wx = x0 - cx, wy = y0 - cy;
  const mpq_class beta = dx * wx + dy * wy;
  const mpq_class gamma = wx * wx + wy * wy - r2;
  const mpq_class delta = beta * beta - alpha * gamma;
  if (Sign(delta) < 0) return m;
  const mpq_class tc = -beta / alpha;
  const mpq_class tf = 1 / mpq_class(alpha);
  m.count = Sign(delta) == 0 ? 1 : 2;
  // Point 0 has the smaller abscissa: its root factor has the sign of -dx
  // (of -dy on a vertical line).
  const int lead = Sign(dx) != 0 ? Sign(dx) : Sign(dy);
  for (int i = 0; i < m.count; ++i) {
    const int e = (i == 0 ? -1 : 1) * lead * (m.count == 1 ? 0 : 1);
    const Surd t{tc, mpq_class(e * tf), delta};
    m.t[i] = t;
    m.p[i].x = {x0 + dx * tc, mpq_class(e * dx * tf), delta};
    m.p[i].y = {y0 + dy * tc, mpq_class(e * dy * tf), delta};
  }
  return m;
}

// Position of a point of the arc's circle on the arc: 0 at e1, 2 at e2, 1
// strictly inside, -1 off the arc (the chord rule of ExtremeOnArc).
inline int PositionOnArc(const ExactArc& a, const SurdPoint& p) {
  if (SamePoint(p, a.x1, a.y1)) return 0;
  if (SamePoint(p, a.x2, a.y2)) return 2;
  const Surd cross = SurdOf(a.x2 - a.x1) * (p.y - SurdOf(a.y1)) - SurdOf(a.y2 - a.y1) * (p.x - SurdOf(a.x1));
  return a.orientation * Compare(cross, mpq_class(0)) < 0 ? 1 : -1;
}

// Whether p comes strictly before q along the arc from e1 (both on the
// arc, distinct): p lies on the part of the arc from e1 to q.
inline bool BeforeOnArc(const ExactArc& a, const SurdPoint& p, const SurdPoint& q) {
  if (SamePoint(p, a.x1, a.y1)) return true;
  if (SamePoint(q, a.x1, a.y1)) return false;
  // p on the directed arc e1 -> q of the arc's orientation.
  const Surd cross = (q.x - SurdOf(a.x1)) * (p.y - SurdOf(a.y1)) - (q.y - SurdOf(a.y1)) * (p.x - SurdOf(a.x1));
  return a.orientation * Compare(cross, mpq_class(0)) < 0;
}

// |x| to a double, from a + b sqrt(r) in MPFR (exponents beyond the double
// range are fine there), rounded toward zero.  The precision grows until the
// sum keeps 64 bits past its cancellation (x = 0 only when a and b sqrt(r)
// cancel exactly, which the exact sign tells).
inline double SurdMagnitude(const Surd& x) {
  if (Compare(x, mpq_class(0)) == 0) return 0.0;
  for (mpfr_prec_t prec = 256;; prec *= 2) {
    mpfr_t a, b, r;
    mpfr_inits2(prec, a, b, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_q(a, x.a.get_mpq_t(), MPFR_RNDN);
    mpfr_set_q(b, x.b.get_mpq_t(), MPFR_RNDN);
    mpfr_set_q(r, x.r.get_mpq_t(), MPFR_RNDN);
    mpfr_sqrt(r, r, MPFR_RNDN);
    mpfr_mul(b, b, r, MPFR_RNDN);
    const long top = std::max(mpfr_zero_p(a) ? LONG_MIN / 2 : static_cast<long>(mpfr_get_exp(a)),
                              mpfr_zero_p(b) ? LONG_MIN / 2 : static_cast<long>(mpfr_get_exp(b)));
    mpfr_add(a, a, b, MPFR_RNDN);
    mpfr_abs(a, a, MPFR_RNDN);
    const bool enough = !mpfr_zero_p(a) && top - static_cast<long>(mpfr_get_exp(a)) < prec - 64;
    const double d = mpfr_get_d(a, MPFR_RNDZ);
    mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
    if (enough || prec > (1 << 20)) return d;
  }
}

// |r - x| within k ulps of max(|x|, |o|), the ulp taken at a double not
// above that maximum (|x| from SurdMagnitude, lowered by 2^-30 for its own
// rounding), so the test is never looser.
inline bool WithinUlpsOf(double r, const Surd& x, double o, int k) {
  if (!std::isfinite(r)) return InfiniteBeyondRange(r, Compare(x, mpq_class(DBL_MAX)), Compare(x, mpq_class(-DBL_MAX)));
  double m = SurdMagnitude(x) * (1.0 - 0x1p-30);
  if (std::fabs(o) > m) m = std::fabs(o);
  const double ulp = m >= 0x1p-1022 ? std::ldexp(1.0, std::ilogb(m) - 52) : 0x1p-1074;
  const mpq_class bound = k * Exact(ulp);
  return Compare(x, mpq_class(Exact(r) - bound)) >= 0 && Compare(x, mpq_class(Exact(r) + bound)) <= 0;
}

}  // namespace zulexp_test
