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

// x (sign x e) and y (sign y e) exactly, the second factor of each negated
// when sign < 0 (a multiplication by -1, exact): the two terms of
// sign (x^2 + y^2) e, for count rows at once (count <= 4).  Row r scales
// es[r] (length elen[r] <= 12) by xs[r] and ys[r]; tmp[r] holds the first
// scalings (24 each), sq[r][0] and sq[r][1] receive the terms.  A row's x
// and y scalings share the SSE2 lanes, and every row's first scalings come
// before any second one, so that no scaling waits on the one just before.
void SquaresTimes(int count, const int* elen, const double* const* es, const double* xs, const double* ys,
                  double sign, double (*tmp)[48], double (*sq)[2][48], int (*sqlen)[2]) {
  ScaleJob jobs[8];
  for (int r = 0; r < count; ++r) {
    jobs[2 * r] = {elen[r], es[r], xs[r], tmp[r], 0};
    jobs[2 * r + 1] = {elen[r], es[r], ys[r], tmp[r] + 24, 0};
  }
  ScaleExpansionZeroelimMulti(2 * count, jobs);
  for (int r = 0; r < count; ++r) {
    jobs[2 * r] = {jobs[2 * r].len, tmp[r], sign * xs[r], sq[r][0], 0};
    jobs[2 * r + 1] = {jobs[2 * r + 1].len, tmp[r] + 24, sign * ys[r], sq[r][1], 0};
  }
  ScaleExpansionZeroelimMulti(2 * count, jobs);
  for (int r = 0; r < count; ++r) {
    sqlen[r][0] = jobs[2 * r].len;
    sqlen[r][1] = jobs[2 * r + 1].len;
  }
}

// The first-order terms of the tails of point p (with q the next and r the
// previous point in the cycle): the part of the determinant linear in
// p.xt, p.yt, everything else rounded:
//   p.xt (2 p.x qr + q.y rr - r.y qq) + p.yt (2 p.y qr - q.x rr + r.x qq),
// where qr is the exact minor of q, r and qq, rr the exact lifts.  Keeps
// pxt_qr = p.xt qr and pyt_qr = p.yt qr for the higher-order terms.
// One coordinate's share of AddFirstOrder: with t the tail and c the value
// of that coordinate of p, adds t qr 2c + t l1 f1 + t l2 f2 and keeps
// t_qr = t qr.
void AddFirstOrderTerm(ExpansionAccumulator& fin, double t, double c, const double* qr, const double* l1,
                       double f1, const double* l2, double f2, double* t_qr, int& t_qrlen) {
  double t8[8], t16a[16], t16b[16], t16c[16], t32[32], t48[48];
  t_qrlen = ScaleExpansionZeroelim(4, qr, t, t_qr);
  const int alen = ScaleExpansionZeroelim(t_qrlen, t_qr, 2.0 * c, t16a);
  int len = ScaleExpansionZeroelim(4, l1, t, t8);
  const int blen = ScaleExpansionZeroelim(len, t8, f1, t16b);
  len = ScaleExpansionZeroelim(4, l2, t, t8);
  const int clen = ScaleExpansionZeroelim(len, t8, f2, t16c);
  const int l32 = FastExpansionSumZeroelim(alen, t16a, blen, t16b, t32);
  fin.Add(FastExpansionSumZeroelim(clen, t16c, l32, t32, t48), t48);
}

void AddFirstOrder(ExpansionAccumulator& fin, const Row2& p, const Row2& q, const Row2& r, const double* qr,
                   const double* qq, const double* rr, double* pxt_qr, int& pxt_qrlen, double* pyt_qr,
                   int& pyt_qrlen) {
  if (p.xt != 0.0) AddFirstOrderTerm(fin, p.xt, p.x, qr, rr, q.y, qq, -r.y, pxt_qr, pxt_qrlen);
  if (p.yt != 0.0) AddFirstOrderTerm(fin, p.yt, p.y, qr, qq, r.x, rr, -q.x, pyt_qr, pyt_qrlen);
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
  // |a|^2 bc, |b|^2 ca, |c|^2 ab, each as the sum of its two squares' terms.
  double tmp[3][48], sq[3][2][48], adet[32], bdet[32], cdet[32], abdet[64];
  int sqlen[3][2];
  {
    const int lens[3] = {4, 4, 4};
    const double* const minors[3] = {bc, ca, ab};
    const double xs[3] = {adx, bdx, cdx}, ys[3] = {ady, bdy, cdy};
    SquaresTimes(3, lens, minors, xs, ys, 1.0, tmp, sq, sqlen);
  }
  const int alen = FastExpansionSumZeroelim(sqlen[0][0], sq[0][0], sqlen[0][1], sq[0][1], adet);
  const int blen = FastExpansionSumZeroelim(sqlen[1][0], sq[1][0], sqlen[1][1], sq[1][1], bdet);
  const int clen = FastExpansionSumZeroelim(sqlen[2][0], sq[2][0], sqlen[2][1], sq[2][1], cdet);
  const int ablen = FastExpansionSumZeroelim(alen, adet, blen, bdet, abdet);
  // Room: 96 for the stage-B value, 6 x 48 first-order terms, and per point
  // 2 x 48 + 2 x 64 + 2 x 16 higher-order terms (1152 in all).
  double fin1[1152], fin2[1152];
  ExpansionAccumulator fin(fin1, fin2);
  double det;
  fin.Set(FastExpansionSumZeroelimEstimate(ablen, abdet, clen, cdet, fin1, det));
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
// this is the whole predicate out of line, running the same first stage
// compiled with the library's flags: |det| > kIccErrBoundA * permanent.
double ZULExpShewchuk::_InCircle(const double* pa, const double* pb, const double* pc, const double* pd) {
  return _InCircleFirstStage(pa, pb, pc, pd);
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

  double tmp[4][48], sq[4][2][48], adet[96], bdet[96], cdet[96], ddet[96], abdet[192], cddet[192], deter[384];
  int sqlen[4][2];
  {
    // Signs +, -, +, -: the lifts of a and c with a plus, of b and d with a
    // minus, in two calls of two rows each.
    const int lens_ac[2] = {bcdlen, dablen}, lens_bd[2] = {cdalen, abclen};
    const double* const rows_ac[2] = {bcd, dab};
    const double* const rows_bd[2] = {cda, abc};
    const double xs_ac[2] = {pa[0], pc[0]}, ys_ac[2] = {pa[1], pc[1]};
    const double xs_bd[2] = {pb[0], pd[0]}, ys_bd[2] = {pb[1], pd[1]};
    double(*tmp_bd)[48] = tmp + 2;
    double(*sq_bd)[2][48] = sq + 2;
    int(*sqlen_bd)[2] = sqlen + 2;
    SquaresTimes(2, lens_ac, rows_ac, xs_ac, ys_ac, 1.0, tmp, sq, sqlen);
    SquaresTimes(2, lens_bd, rows_bd, xs_bd, ys_bd, -1.0, tmp_bd, sq_bd, sqlen_bd);
  }
  const int alen = FastExpansionSumZeroelim(sqlen[0][0], sq[0][0], sqlen[0][1], sq[0][1], adet);
  const int blen = FastExpansionSumZeroelim(sqlen[2][0], sq[2][0], sqlen[2][1], sq[2][1], bdet);
  const int clen = FastExpansionSumZeroelim(sqlen[1][0], sq[1][0], sqlen[1][1], sq[1][1], cdet);
  const int dlen = FastExpansionSumZeroelim(sqlen[3][0], sq[3][0], sqlen[3][1], sq[3][1], ddet);
  const int ablen = FastExpansionSumZeroelim(alen, adet, blen, bdet, abdet);
  const int cdlen = FastExpansionSumZeroelim(clen, cdet, dlen, ddet, cddet);
  const int len = FastExpansionSumZeroelim(ablen, abdet, cdlen, cddet, deter);
  return deter[len - 1];
}
