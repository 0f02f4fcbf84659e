// ZULExpOrientation (each stage of its cascade and the whole, in any caller
// rounding mode) and the ZULExpShewchuk predicates and expansion sums
// against GMP.  The predicates' coordinates are brought into their range of
// validity (magnitudes and low bits, see ZULExpShewchuk.h) by exact scaling
// with powers of two; ZULExpOrientation takes every finite double.
#include <gmpxx.h>

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "curves/ZULExpOrientation.h"
#include "fuzz/FuzzInput.h"
#include "numbers/ZULExpDynamic.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpInterval.h"
#include "numbers/ZULExpRounding.h"
#include "predicates/ZULExpShewchuk.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::P2;
using zulexp_test::P3;
using zulexp_test::Sign;

// x scaled by a power of two into [2^(52 - g), 2^u] in magnitude (zero
// stays zero), so that it is a multiple of 2^-g of magnitude at most 2^u.
double InRange(double x, int u, int g) {
  if (x == 0.0) return x;
  const int e = std::ilogb(x);
  if (e > u) return std::ldexp(x, u - e);
  if (e < 52 - g) return std::ldexp(x, 52 - g - e);
  return x;
}

// The points of the current run, for the failure report.
double g_coords[18];
int g_count = 0;
int g_kind = -1;

void Describe() {
  std::fprintf(stderr, "check %d, coordinates:", g_kind);
  for (int i = 0; i < g_count; ++i) std::fprintf(stderr, " %a", g_coords[i]);
  std::fprintf(stderr, "\n");
}

int SignOf(double r) { return Sign(r); }

void CheckOrientation(zulexp_fuzz::Reader& in, int mode) {
  const ZULExpPoint2D p0(g_coords[0], g_coords[1]), p1(g_coords[2], g_coords[3]), p2(g_coords[4], g_coords[5]);
  const int expected = zulexp_test::ExactOrientation(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
  std::fesetround(mode);
  const ZULExpSign_t whole = ZULExpOrientation(p0, p1, p2);
  FUZZ_CHECK(std::fegetround() == mode);
  std::fesetround(FE_TONEAREST);
  FUZZ_CHECK(whole == expected);
  // Each filtered stage on its own: the exact sign or unknown, unless an
  // underflow or overflow was raised.
  ZULExpOrientationComputation c(p0, p1, p2);
  std::feclearexcept(FE_ALL_EXCEPT);
  const ZULExpSign_t dynamic = c.operator()<ZULExpDynamic>();
  if (!std::fetestexcept(FE_UNDERFLOW | FE_OVERFLOW) && !c.Overunderflow() && dynamic != ZULExpSIGNUNKNOWN) {
    FUZZ_CHECK(dynamic == expected);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  ZULExpSign_t interval;
  {
    ZULExpRounding guard;
    interval = c.operator()<ZULExpInterval>();
  }
  FUZZ_CHECK(std::fegetround() == FE_TONEAREST);
  if (!std::fetestexcept(FE_UNDERFLOW | FE_OVERFLOW) && !c.Overunderflow() && interval != ZULExpSIGNUNKNOWN) {
    FUZZ_CHECK(interval == expected);
  }
  FUZZ_CHECK(c.operator()<ZULExpFloatRingExtensionTS>() == expected);
  (void)in;
}

// Expansions grown from doubles, then summed, scaled and compressed: the
// exact value survives every step.
void CheckExpansions(zulexp_fuzz::Reader& in) {
  constexpr int kMax = 8;
  double e[kMax + 1], f[kMax + 1], h[2 * (2 * kMax + 2)], g[2 * (2 * kMax + 2)];
  int elen = 0, flen = 0;
  mpz_class ve = 0, vf = 0;
  const int ne = 1 + in.Byte() % kMax, nf = 1 + in.Byte() % kMax;
  // Magnitudes within 2^[-400, 400]: products of two stay exact (no
  // underflow of an error term, no overflow).
  for (int i = 0; i < ne; ++i) {
    const double b = InRange(in.Double(), 400, 452);
    elen = ZULExpShewchuk::grow_expansion_zeroelim(elen, e, b, e);
    ve += zulexp_test::ScaledInteger(b);
  }
  for (int i = 0; i < nf; ++i) {
    const double b = InRange(in.Double(), 400, 452);
    flen = ZULExpShewchuk::grow_expansion(flen, f, b, f);
    vf += zulexp_test::ScaledInteger(b);
  }
  FUZZ_CHECK(zulexp_test::ExpansionValue(e, elen) == ve);
  FUZZ_CHECK(zulexp_test::ExpansionValue(f, flen) == vf);
  const std::uint8_t op = in.Byte() % 6;
  int hlen = 0;
  switch (op) {
    case 0:
      hlen = ZULExpShewchuk::expansion_sum(elen, e, flen, f, h);
      break;
    case 1:
      hlen = ZULExpShewchuk::expansion_sum_zeroelim1(elen, e, flen, f, h);
      break;
    case 2:
      hlen = ZULExpShewchuk::expansion_sum_zeroelim2(elen, e, flen, f, h);
      break;
    case 3:
      hlen = ZULExpShewchuk::fast_expansion_sum_zeroelim(elen, e, flen, f, h);
      break;
    case 4:
      hlen = ZULExpShewchuk::linear_expansion_sum_zeroelim(elen, e, flen, f, h);
      break;
    default:
      hlen = ZULExpShewchuk::fast_expansion_sum(elen, e, flen, f, h);
      break;
  }
  FUZZ_CHECK(hlen >= 1 && hlen <= elen + flen);
  FUZZ_CHECK(zulexp_test::ExpansionValue(h, hlen) == ve + vf);
  const double b = InRange(in.Double(), 400, 452);
  const int glen = ZULExpShewchuk::scale_expansion_zeroelim(hlen, h, b, g);
  FUZZ_CHECK(glen >= 1 && glen <= 2 * hlen);
  // ScaledInteger carries 2^1100 per factor: the product carries it twice.
  mpz_class scaled = (ve + vf) * zulexp_test::ScaledInteger(b);
  mpz_class got = zulexp_test::ExpansionValue(g, glen);
  mpz_mul_2exp(got.get_mpz_t(), got.get_mpz_t(), zulexp_test::kScaleExponent);
  FUZZ_CHECK(got == scaled);
  const int clen = ZULExpShewchuk::compress(glen, g, g);
  FUZZ_CHECK(clen >= 1 && clen <= glen);
  mpz_class compressed = zulexp_test::ExpansionValue(g, clen);
  mpz_mul_2exp(compressed.get_mpz_t(), compressed.get_mpz_t(), zulexp_test::kScaleExponent);
  FUZZ_CHECK(compressed == scaled);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zulexp_fuzz::Reader in(data, size);
  const std::uint8_t kind = in.Byte() % 13;
  const int mode = zulexp_test::kRoundingModes[in.Byte() % 4];
  g_kind = kind;
  g_count = 0;
  zulexp_fuzz::g_describe = Describe;
  if (kind == 12) {
    CheckExpansions(in);
    return 0;
  }
  // Degree and validity range of each predicate (ZULExpShewchuk.h).
  struct Shape {
    int coords, u, g;
  };
  static constexpr Shape kShapes[12] = {
      {6, 2000, 2000},  // ZULExpOrientation: every finite double
      {6, 500, 456},    // orient2d(a, b, c)
      {8, 500, 456},    // orient2d(a, b, c, d)
      {6, 500, 456},    // orient2dexact
      {12, 330, 304},   // orient3d(a, b, c, d)
      {18, 330, 304},   // orient3d(a, b, c, d, e, f)
      {12, 330, 304},   // orient3dexact
      {18, 330, 304},   // VectorOrient3d
      {8, 250, 228},    // incircle
      {8, 250, 228},    // incircleexact
      {15, 200, 182},   // insphere
      {15, 200, 182},   // insphereexact
  };
  const Shape s = kShapes[kind];
  g_count = s.coords;
  for (int i = 0; i < s.coords; ++i) g_coords[i] = kind == 0 ? in.Double() : InRange(in.Double(), s.u, s.g);
  if (kind == 0) {
    CheckOrientation(in, mode);
    return 0;
  }
  const double* c = g_coords;
  P2 q2[4];
  P3 q3[6];
  for (int i = 0; i < 4 && 2 * i + 1 < s.coords; ++i) q2[i] = P2{{c[2 * i], c[2 * i + 1]}};
  for (int i = 0; i < 6 && 3 * i + 2 < s.coords; ++i) q3[i] = P3{{c[3 * i], c[3 * i + 1], c[3 * i + 2]}};
  // The predicates assume round-to-nearest.
  switch (kind) {
    case 1:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::orient2d(c, c + 2, c + 4)) ==
                 zulexp_test::Orient2dSign(q2[0], q2[1], q2[2], q2[2]));
      break;
    case 2:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::orient2d(c, c + 2, c + 4, c + 6)) ==
                 zulexp_test::Orient2dSign(q2[0], q2[1], q2[2], q2[3]));
      break;
    case 3:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::orient2dexact(c, c + 2, c + 4)) ==
                 zulexp_test::Orient2dSign(q2[0], q2[1], q2[2], q2[2]));
      break;
    case 4:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::orient3d(c, c + 3, c + 6, c + 9)) ==
                 zulexp_test::Orient3dSign(q3[0], q3[1], q3[2], q3[3], q3[3], q3[3]));
      break;
    case 5:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::orient3d(c, c + 3, c + 6, c + 9, c + 12, c + 15)) ==
                 zulexp_test::Orient3dSign(q3[0], q3[1], q3[2], q3[3], q3[4], q3[5]));
      break;
    case 6:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::orient3dexact(c, c + 3, c + 6, c + 9)) ==
                 zulexp_test::Orient3dSign(q3[0], q3[1], q3[2], q3[3], q3[3], q3[3]));
      break;
    case 7: {
      // (pa, pb, pd1, pd2) fixed, then the test point pc against pe.
      const ZULExpShewchuk::VectorOrient3d v(c, c + 3, c + 9, c + 12);
      FUZZ_CHECK(SignOf(v(c + 6, c + 15)) == -zulexp_test::Orient3dSign(q3[0], q3[1], q3[2], q3[3], q3[4], q3[5]));
      break;
    }
    case 8:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::incircle(c, c + 2, c + 4, c + 6)) ==
                 zulexp_test::InCircleSign(q2[0], q2[1], q2[2], q2[3]));
      break;
    case 9:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::incircleexact(c, c + 2, c + 4, c + 6)) ==
                 zulexp_test::InCircleSign(q2[0], q2[1], q2[2], q2[3]));
      break;
    case 10:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::insphere(c, c + 3, c + 6, c + 9, g_coords + 12)) ==
                 zulexp_test::InSphereSign(q3[0], q3[1], q3[2], q3[3], q3[4]));
      break;
    default:
      FUZZ_CHECK(SignOf(ZULExpShewchuk::insphereexact(c, c + 3, c + 6, c + 9, g_coords + 12)) ==
                 zulexp_test::InSphereSign(q3[0], q3[1], q3[2], q3[3], q3[4]));
      break;
  }
  return 0;
}
