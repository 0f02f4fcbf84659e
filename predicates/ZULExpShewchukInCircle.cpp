// Adaptive and exact in-circle predicates, staged as the orientation
// predicates are (see ZULExpShewchukOrient.cpp).
//
// With a = pa - pd, b = pb - pd, c = pc - pd the determinant is
//   |a|^2 (b x c) + |b|^2 (c x a) + |c|^2 (a x b),
// cyclic in (a, b, c); the exact stages below are written once per point
// and applied to the three rotations.
#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpShewchuk.h"
#include "predicates/ZULExpShewchukInternal.h"

using namespace zulexp_shewchuk;

namespace {

// One rounded difference vector of the adaptive tail with its exact tails.
struct Row2 {
  double x, y, xt, yt;
  bool HasTail() const { return xt != 0.0 || yt != 0.0; }
};

// (x^2 + y^2) * e exactly, with the second factor of each square negated
// when sign < 0 (a multiplication by -1, exact).  elen <= 12; tmp needs
// 2 * elen, out 8 * elen.
int LiftTimes(int elen, const double* e, double x, double y, double sign, double* tmp, double* out) {
  double xx[48], yy[48];
  int len = ScaleExpansionZeroelim(elen, e, x, tmp);
  const int xlen = ScaleExpansionZeroelim(len, tmp, sign * x, xx);
  len = ScaleExpansionZeroelim(elen, e, y, tmp);
  const int ylen = ScaleExpansionZeroelim(len, tmp, sign * y, yy);
  return FastExpansionSumZeroelim(xlen, xx, ylen, yy, out);
}

// The first-order terms of the tails of point p (with q the next and r the
// previous point in the cycle): the part of the determinant linear in
// p.xt, p.yt, everything else rounded:
//   p.xt (2 p.x qr + q.y rr - r.y qq) + p.yt (2 p.y qr - q.x rr + r.x qq),
// where qr is the exact minor of q, r and qq, rr the exact lifts.  Keeps
// pxt_qr = p.xt qr and pyt_qr = p.yt qr for the higher-order terms.
void AddFirstOrder(ExpansionAccumulator& fin, const Row2& p, const Row2& q, const Row2& r, const double* qr,
                   const double* qq, const double* rr, double* pxt_qr, int& pxt_qrlen, double* pyt_qr,
                   int& pyt_qrlen) {
  double t8[8], t16a[16], t16b[16], t16c[16], t32[32], t48[48];
  if (p.xt != 0.0) {
    pxt_qrlen = ScaleExpansionZeroelim(4, qr, p.xt, pxt_qr);
    const int alen = ScaleExpansionZeroelim(pxt_qrlen, pxt_qr, 2.0 * p.x, t16a);
    int len = ScaleExpansionZeroelim(4, rr, p.xt, t8);
    const int blen = ScaleExpansionZeroelim(len, t8, q.y, t16b);
    len = ScaleExpansionZeroelim(4, qq, p.xt, t8);
    const int clen = ScaleExpansionZeroelim(len, t8, -r.y, t16c);
    const int l32 = FastExpansionSumZeroelim(alen, t16a, blen, t16b, t32);
    fin.Add(FastExpansionSumZeroelim(clen, t16c, l32, t32, t48), t48);
  }
  if (p.yt != 0.0) {
    pyt_qrlen = ScaleExpansionZeroelim(4, qr, p.yt, pyt_qr);
    const int alen = ScaleExpansionZeroelim(pyt_qrlen, pyt_qr, 2.0 * p.y, t16a);
    int len = ScaleExpansionZeroelim(4, qq, p.yt, t8);
    const int blen = ScaleExpansionZeroelim(len, t8, r.x, t16b);
    len = ScaleExpansionZeroelim(4, rr, p.yt, t8);
    const int clen = ScaleExpansionZeroelim(len, t8, -q.x, t16c);
    const int l32 = FastExpansionSumZeroelim(alen, t16a, blen, t16b, t32);
    fin.Add(FastExpansionSumZeroelim(clen, t16c, l32, t32, t48), t48);
  }
}

// The remaining terms that involve a tail of p:
//   (2 p.x p.xt + p.xt^2 + 2 p.y p.yt + p.yt^2) (qr + qrt + qrtt) minus the
//   first-order part already added, where qrt and qrtt are the terms of the
//   exact minor of q, r linear and quadratic in their tails,
// and the quadratic minor terms that pair p.xt with a y tail of q or r:
//   rr p.xt q.yt (from the minor of p, q) and -qq p.xt r.yt (of r, p).
// The quadratic minor terms that pair a y tail of p with an x tail belong to
// the other points' calls, so every term of the determinant is added once.
void AddHigherOrder(ExpansionAccumulator& fin, const Row2& p, const Row2& q, const Row2& r, const double* qq,
                    const double* rr, const double* pxt_qr, int pxt_qrlen, const double* pyt_qr,
                    int pyt_qrlen) {
  double qrt[8], qrtt[4];
  int qrtlen, qrttlen;
  if (q.HasTail() || r.HasTail()) {
    double u[4], v[4];
    double i1, i0, j1, j0;
    TwoProduct(q.xt, r.y, i1, i0);
    TwoProduct(q.x, r.yt, j1, j0);
    TwoTwoSum(i1, i0, j1, j0, u);
    TwoProduct(r.xt, -q.y, i1, i0);
    TwoProduct(r.x, -q.yt, j1, j0);
    TwoTwoSum(i1, i0, j1, j0, v);
    qrtlen = FastExpansionSumZeroelim(4, u, 4, v, qrt);
    ExactCross(q.xt, r.yt, r.xt, q.yt, qrtt);
    qrttlen = 4;
  } else {
    qrt[0] = 0.0;
    qrtlen = 1;
    qrtt[0] = 0.0;
    qrttlen = 1;
  }
  double t8[8], t16a[16], t16b[16], t32a[32], t32b[32], t48[48], t64[64], xt_qrt[16], xt_qrtt[8];
  // One coordinate of p: (2 v vt + vt^2) (qr + qrt + qrtt) - 2 v vt qr.
  auto coordinate = [&](double v, double vt, const double* vt_qr, int vt_qrlen) {
    const int alen = ScaleExpansionZeroelim(vt_qrlen, vt_qr, vt, t16a);
    const int tlen = ScaleExpansionZeroelim(qrtlen, qrt, vt, xt_qrt);
    int blen = ScaleExpansionZeroelim(tlen, xt_qrt, 2.0 * v, t32a);
    fin.Add(FastExpansionSumZeroelim(alen, t16a, blen, t32a, t48), t48);
    return tlen;
  };
  auto rest = [&](double v, double vt, int tlen) {
    const int alen = ScaleExpansionZeroelim(tlen, xt_qrt, vt, t32a);
    const int ttlen = ScaleExpansionZeroelim(qrttlen, qrtt, vt, xt_qrtt);
    const int l16a = ScaleExpansionZeroelim(ttlen, xt_qrtt, 2.0 * v, t16a);
    const int l16b = ScaleExpansionZeroelim(ttlen, xt_qrtt, vt, t16b);
    const int blen = FastExpansionSumZeroelim(l16a, t16a, l16b, t16b, t32b);
    fin.Add(FastExpansionSumZeroelim(alen, t32a, blen, t32b, t64), t64);
  };
  if (p.xt != 0.0) {
    const int tlen = coordinate(p.x, p.xt, pxt_qr, pxt_qrlen);
    if (q.yt != 0.0) {
      const int len = ScaleExpansionZeroelim(4, rr, p.xt, t8);
      fin.Add(ScaleExpansionZeroelim(len, t8, q.yt, t16a), t16a);
    }
    if (r.yt != 0.0) {
      const int len = ScaleExpansionZeroelim(4, qq, -p.xt, t8);
      fin.Add(ScaleExpansionZeroelim(len, t8, r.yt, t16a), t16a);
    }
    rest(p.x, p.xt, tlen);
  }
  if (p.yt != 0.0) {
    const int tlen = coordinate(p.y, p.yt, pyt_qr, pyt_qrlen);
    rest(p.y, p.yt, tlen);
  }
}

// x^2 + y^2 exactly, as four components.
void ExactLift(double x, double y, double* out) {
  double xx1, xx0, yy1, yy0;
  Square(x, xx1, xx0);
  Square(y, yy1, yy0);
  TwoTwoSum(xx1, xx0, yy1, yy0, out);
}

[[gnu::noinline]] double InCircleAdapt(const double* pa, const double* pb, const double* pc, const double* pd,
                                       double permanent) {
  const double adx = pa[0] - pd[0], bdx = pb[0] - pd[0], cdx = pc[0] - pd[0];
  const double ady = pa[1] - pd[1], bdy = pb[1] - pd[1], cdy = pc[1] - pd[1];

  // Stage B: the exact determinant of the rounded differences.
  double bc[4], ca[4], ab[4];
  ExactCross(bdx, cdy, cdx, bdy, bc);
  ExactCross(cdx, ady, adx, cdy, ca);
  ExactCross(adx, bdy, bdx, ady, ab);
  double tmp[8], adet[32], bdet[32], cdet[32], abdet[64];
  const int alen = LiftTimes(4, bc, adx, ady, 1.0, tmp, adet);
  const int blen = LiftTimes(4, ca, bdx, bdy, 1.0, tmp, bdet);
  const int clen = LiftTimes(4, ab, cdx, cdy, 1.0, tmp, cdet);
  const int ablen = FastExpansionSumZeroelim(alen, adet, blen, bdet, abdet);
  // Room: 96 for the stage-B value, 6 x 48 first-order terms, and per point
  // 2 x 48 + 2 x 64 + 2 x 16 higher-order terms (1152 in all).
  double fin1[1152], fin2[1152];
  ExpansionAccumulator fin(fin1, fin2);
  fin.Set(FastExpansionSumZeroelim(ablen, abdet, clen, cdet, fin1));
  double det = fin.Estimate();
  double errbound = kIccErrBoundB * permanent;
  if (det >= errbound || -det >= errbound) return det;

  const Row2 a{adx, ady, TwoDiffTail(pa[0], pd[0], adx), TwoDiffTail(pa[1], pd[1], ady)};
  const Row2 b{bdx, bdy, TwoDiffTail(pb[0], pd[0], bdx), TwoDiffTail(pb[1], pd[1], bdy)};
  const Row2 c{cdx, cdy, TwoDiffTail(pc[0], pd[0], cdx), TwoDiffTail(pc[1], pd[1], cdy)};
  if (!a.HasTail() && !b.HasTail() && !c.HasTail()) return det;

  // Stage C: the first-order terms of the tails in floating point.
  errbound = kIccErrBoundC * permanent + kResultErrBound * Abs(det);
  det += ((adx * adx + ady * ady) * ((bdx * c.yt + cdy * b.xt) - (bdy * c.xt + cdx * b.yt)) +
          2.0 * (adx * a.xt + ady * a.yt) * (bdx * cdy - bdy * cdx)) +
         ((bdx * bdx + bdy * bdy) * ((cdx * a.yt + ady * c.xt) - (cdy * a.xt + adx * c.yt)) +
          2.0 * (bdx * b.xt + bdy * b.yt) * (cdx * ady - cdy * adx)) +
         ((cdx * cdx + cdy * cdy) * ((adx * b.yt + bdy * a.xt) - (ady * b.xt + bdx * a.yt)) +
          2.0 * (cdx * c.xt + cdy * c.yt) * (adx * bdy - ady * bdx));
  if (det >= errbound || -det >= errbound) return det;

  // Exact.  A point's lift is needed by the other two points' terms.
  double aa[4], bb[4], cc[4];
  if (b.HasTail() || c.HasTail()) ExactLift(adx, ady, aa);
  if (c.HasTail() || a.HasTail()) ExactLift(bdx, bdy, bb);
  if (a.HasTail() || b.HasTail()) ExactLift(cdx, cdy, cc);
  double axt_bc[8], ayt_bc[8], bxt_ca[8], byt_ca[8], cxt_ab[8], cyt_ab[8];
  int axt_bclen = 0, ayt_bclen = 0, bxt_calen = 0, byt_calen = 0, cxt_ablen = 0, cyt_ablen = 0;
  AddFirstOrder(fin, a, b, c, bc, bb, cc, axt_bc, axt_bclen, ayt_bc, ayt_bclen);
  AddFirstOrder(fin, b, c, a, ca, cc, aa, bxt_ca, bxt_calen, byt_ca, byt_calen);
  AddFirstOrder(fin, c, a, b, ab, aa, bb, cxt_ab, cxt_ablen, cyt_ab, cyt_ablen);
  if (a.HasTail()) AddHigherOrder(fin, a, b, c, bb, cc, axt_bc, axt_bclen, ayt_bc, ayt_bclen);
  if (b.HasTail()) AddHigherOrder(fin, b, c, a, cc, aa, bxt_ca, bxt_calen, byt_ca, byt_calen);
  if (c.HasTail()) AddHigherOrder(fin, c, a, b, aa, bb, cxt_ab, cxt_ablen, cyt_ab, cyt_ablen);
  return fin.Last();
}

}  // namespace

// The public incircle is defined in the header (its first stage in line);
// this is the whole predicate out of line, with the same first stage.
double ZULExpShewchuk::_InCircle(const double* pa, const double* pb, const double* pc, const double* pd) {
  const double adx = pa[0] - pd[0], bdx = pb[0] - pd[0], cdx = pc[0] - pd[0];
  const double ady = pa[1] - pd[1], bdy = pb[1] - pd[1], cdy = pc[1] - pd[1];
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double alift = adx * adx + ady * ady;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double blift = bdx * bdx + bdy * bdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (Abs(bdxcdy) + Abs(cdxbdy)) * alift + (Abs(cdxady) + Abs(adxcdy)) * blift +
                           (Abs(adxbdy) + Abs(bdxady)) * clift;
  if (Abs(det) > kIccErrBoundA * permanent) [[likely]]  // det > bound || -det > bound
    return det;
  return InCircleAdapt(pa, pb, pc, pd, permanent);
}

double ZULExpShewchuk::_InCircleTail(const double* pa, const double* pb, const double* pc, const double* pd,
                                     double permanent) {
  return InCircleAdapt(pa, pb, pc, pd, permanent);
}

double ZULExpShewchuk::incircleexact(const double* pa, const double* pb, const double* pc, const double* pd) {
  // det [p, |p|^2, 1] over the four points, expanded along the lift column:
  //   |a|^2 T(b,c,d) - |b|^2 T(c,d,a) + |c|^2 T(d,a,b) - |d|^2 T(a,b,c),
  // with T(p,q,r) = pq + qr + rp and pq = x_p y_q - x_q y_p exact.
  double ab[4], bc[4], cd[4], da[4], ac[4], bd[4];
  ExactCross(pa[0], pb[1], pb[0], pa[1], ab);
  ExactCross(pb[0], pc[1], pc[0], pb[1], bc);
  ExactCross(pc[0], pd[1], pd[0], pc[1], cd);
  ExactCross(pd[0], pa[1], pa[0], pd[1], da);
  ExactCross(pa[0], pc[1], pc[0], pa[1], ac);
  ExactCross(pb[0], pd[1], pd[0], pb[1], bd);
  double temp8[8], abc[12], bcd[12], cda[12], dab[12];
  int templen = FastExpansionSumZeroelim(4, cd, 4, da, temp8);
  const int cdalen = FastExpansionSumZeroelim(templen, temp8, 4, ac, cda);
  templen = FastExpansionSumZeroelim(4, da, 4, ab, temp8);
  const int dablen = FastExpansionSumZeroelim(templen, temp8, 4, bd, dab);
  for (int i = 0; i < 4; ++i) {
    bd[i] = -bd[i];
    ac[i] = -ac[i];
  }
  templen = FastExpansionSumZeroelim(4, ab, 4, bc, temp8);
  const int abclen = FastExpansionSumZeroelim(templen, temp8, 4, ac, abc);
  templen = FastExpansionSumZeroelim(4, bc, 4, cd, temp8);
  const int bcdlen = FastExpansionSumZeroelim(templen, temp8, 4, bd, bcd);

  double tmp[24], adet[96], bdet[96], cdet[96], ddet[96], abdet[192], cddet[192], deter[384];
  const int alen = LiftTimes(bcdlen, bcd, pa[0], pa[1], 1.0, tmp, adet);
  const int blen = LiftTimes(cdalen, cda, pb[0], pb[1], -1.0, tmp, bdet);
  const int clen = LiftTimes(dablen, dab, pc[0], pc[1], 1.0, tmp, cdet);
  const int dlen = LiftTimes(abclen, abc, pd[0], pd[1], -1.0, tmp, ddet);
  const int ablen = FastExpansionSumZeroelim(alen, adet, blen, bdet, abdet);
  const int cdlen = FastExpansionSumZeroelim(clen, cdet, dlen, ddet, cddet);
  const int len = FastExpansionSumZeroelim(ablen, abdet, cdlen, cddet, deter);
  return deter[len - 1];
}
