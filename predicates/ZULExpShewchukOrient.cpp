// Adaptive and exact orientation predicates in two and three dimensions, and
// the precomputed orientation test VectorOrient3d.
//
// Each adaptive predicate is staged.  Stage A evaluates the determinant in
// floating point and accepts its sign when it exceeds an a-priori bound on
// its rounding error (a constant times the permanent: the same expression
// with every term replaced by its absolute value).  Otherwise the adaptive
// tail, kept in a separate function so that the fast path has no stack frame
// to set up, computes the determinant of the rounded differences exactly
// (stage B), then adds a first-order correction for the rounding errors of
// the differences (stage C), and finally, only if still undecided, the exact
// remaining terms.  Every stage's estimate is accepted as soon as it is
// certified by its bound.
#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpShewchuk.h"
#include "predicates/ZULExpShewchukInternal.h"

using namespace zulexp_shewchuk;

namespace {

// ---- orient2d ---------------------------------------------------------------

// Rows a = pa - pc and b = pb - pd; detsum = |a.x b.y| + |a.y b.x| (rounded).
[[gnu::noinline]] double Orient2dAdapt(const double* pa, const double* pb, const double* pc, const double* pd,
                                       double detsum) {
  const double acx = pa[0] - pc[0];
  const double acy = pa[1] - pc[1];
  const double bdx = pb[0] - pd[0];
  const double bdy = pb[1] - pd[1];

  // Stage B: the exact determinant of the rounded differences.
  double b[4];
  ExactCross(acx, bdy, acy, bdx, b);
  double det = Estimate(4, b);
  double errbound = kCcwErrBoundB * detsum;
  if (det >= errbound || -det >= errbound) return det;

  // The differences were exact: B is the exact determinant.
  const double acxtail = TwoDiffTail(pa[0], pc[0], acx);
  const double bdxtail = TwoDiffTail(pb[0], pd[0], bdx);
  const double acytail = TwoDiffTail(pa[1], pc[1], acy);
  const double bdytail = TwoDiffTail(pb[1], pd[1], bdy);
  if (acxtail == 0.0 && acytail == 0.0 && bdxtail == 0.0 && bdytail == 0.0) return det;

  // Stage C: first-order terms of the tails, products of tails neglected.
  errbound = kCcwErrBoundC * detsum + kResultErrBound * Abs(det);
  det += (acx * bdytail + bdy * acxtail) - (acy * bdxtail + bdx * acytail);
  if (det >= errbound || -det >= errbound) return det;

  // Exact: (acx + acxtail)(bdy + bdytail) - (acy + acytail)(bdx + bdxtail)
  // expanded into the four groups of terms, summed from the largest group.
  double u[4], c1[8], c2[12], d[16];
  ExactCross(acxtail, bdy, acytail, bdx, u);
  const int c1len = FastExpansionSumZeroelim(4, b, 4, u, c1);
  ExactCross(acx, bdytail, acy, bdxtail, u);
  const int c2len = FastExpansionSumZeroelim(c1len, c1, 4, u, c2);
  ExactCross(acxtail, bdytail, acytail, bdxtail, u);
  const int dlen = FastExpansionSumZeroelim(c2len, c2, 4, u, d);
  return d[dlen - 1];
}

// ---- orient3d ---------------------------------------------------------------

// x * q - r * s for the tail products of a 2x2 minor, where the tails x and r
// are most often zero: the exact value as 1, 2 or 4 components.
inline int TailCross(double x, double q, double r, double s, double* out) {
  if (x == 0.0) {
    if (r == 0.0) {
      out[0] = 0.0;
      return 1;
    }
    TwoProduct(-r, s, out[1], out[0]);
    return 2;
  }
  if (r == 0.0) {
    TwoProduct(x, q, out[1], out[0]);
    return 2;
  }
  ExactCross(x, q, r, s, out);
  return 4;
}

// Adds (x1 + x0) * z exactly to the sum, as four components.
inline void AddTwoOneProduct(ExpansionAccumulator& fin, double x1, double x0, double z) {
  double u[4];
  TwoOneProduct(x1, x0, z, u);
  fin.Add(4, u);
}

// Rows a = pa - pd, b = pb - pe, c = pc - pf; det = a.z (b x c)_z-minor +
// b.z (c x a) + c.z (a x b) with the xy minors bc, ca, ab.
[[gnu::noinline]] double Orient3dAdapt(const double* pa, const double* pb, const double* pc, const double* pd,
                                       const double* pe, const double* pf, double permanent) {
  const double adx = pa[0] - pd[0], ady = pa[1] - pd[1], adz = pa[2] - pd[2];
  const double bdx = pb[0] - pe[0], bdy = pb[1] - pe[1], bdz = pb[2] - pe[2];
  const double cdx = pc[0] - pf[0], cdy = pc[1] - pf[1], cdz = pc[2] - pf[2];

  // Stage B.
  double bc[4], ca[4], ab[4];
  ExactCross(bdx, cdy, cdx, bdy, bc);
  ExactCross(cdx, ady, adx, cdy, ca);
  ExactCross(adx, bdy, bdx, ady, ab);
  double adet[8], bdet[8], cdet[8], abdet[16];
  ScaleJob scaled[3] = {{4, bc, adz, adet, 0}, {4, ca, bdz, bdet, 0}, {4, ab, cdz, cdet, 0}};
  ScaleExpansionZeroelimMulti(3, scaled);
  const int alen = scaled[0].len, blen = scaled[1].len, clen = scaled[2].len;
  const int ablen = FastExpansionSumZeroelim(alen, adet, blen, bdet, abdet);
  // Room: 24 for the stage-B value, then 3 x 16 linear tail terms of the
  // minors scaled by z, 3 x 8 minors scaled by z tails, 12 x 4 products of
  // two tails with a z or z tail, 3 x 16 linear tail terms scaled by z tails.
  double fin1[192], fin2[192];
  ExpansionAccumulator fin(fin1, fin2);
  double det;
  fin.Set(FastExpansionSumZeroelimEstimate(ablen, abdet, clen, cdet, fin1, det));
  double errbound = kO3dErrBoundB * permanent;
  if (det >= errbound || -det >= errbound) return det;

  const double adxtail = TwoDiffTail(pa[0], pd[0], adx);
  const double bdxtail = TwoDiffTail(pb[0], pe[0], bdx);
  const double cdxtail = TwoDiffTail(pc[0], pf[0], cdx);
  const double adytail = TwoDiffTail(pa[1], pd[1], ady);
  const double bdytail = TwoDiffTail(pb[1], pe[1], bdy);
  const double cdytail = TwoDiffTail(pc[1], pf[1], cdy);
  const double adztail = TwoDiffTail(pa[2], pd[2], adz);
  const double bdztail = TwoDiffTail(pb[2], pe[2], bdz);
  const double cdztail = TwoDiffTail(pc[2], pf[2], cdz);
  if (adxtail == 0.0 && bdxtail == 0.0 && cdxtail == 0.0 && adytail == 0.0 && bdytail == 0.0 &&
      cdytail == 0.0 && adztail == 0.0 && bdztail == 0.0 && cdztail == 0.0)
    return det;

  // Stage C: each z times the first-order tail terms of its minor, plus each
  // z tail times its (rounded) minor.
  errbound = kO3dErrBoundC * permanent + kResultErrBound * Abs(det);
  det += (adz * ((bdx * cdytail + cdy * bdxtail) - (bdy * cdxtail + cdx * bdytail)) +
          adztail * (bdx * cdy - bdy * cdx)) +
         (bdz * ((cdx * adytail + ady * cdxtail) - (cdy * adxtail + adx * cdytail)) +
          bdztail * (cdx * ady - cdy * adx)) +
         (cdz * ((adx * bdytail + bdy * adxtail) - (ady * bdxtail + bdx * adytail)) +
          cdztail * (adx * bdy - ady * bdx));
  if (det >= errbound || -det >= errbound) return det;

  // Exact.  With exact differences X + Xtail, each minor is
  //   rounded minor + linear tail terms + product of two tails;
  // the linear tail terms of minor pq split by the point whose tail occurs:
  //   at_b = adxtail bdy - adytail bdx and bt_a = bdytail adx - bdxtail ady
  // for ab, and cyclically.  Add z * (linear terms), ztail * minor, all
  // products of two tails with z + ztail, and ztail * (linear terms).
  double at_b[4], at_c[4], bt_c[4], bt_a[4], ct_a[4], ct_b[4];
  const int at_blen = TailCross(adxtail, bdy, adytail, bdx, at_b);
  const int at_clen = TailCross(adytail, cdx, adxtail, cdy, at_c);
  const int bt_clen = TailCross(bdxtail, cdy, bdytail, cdx, bt_c);
  const int bt_alen = TailCross(bdytail, adx, bdxtail, ady, bt_a);
  const int ct_alen = TailCross(cdxtail, ady, cdytail, adx, ct_a);
  const int ct_blen = TailCross(cdytail, bdx, cdxtail, bdy, ct_b);

  double bct[8], cat[8], abt[8], w[16];
  const int bctlen = FastExpansionSumZeroelim(bt_clen, bt_c, ct_blen, ct_b, bct);
  fin.Add(ScaleExpansionZeroelim(bctlen, bct, adz, w), w);
  const int catlen = FastExpansionSumZeroelim(ct_alen, ct_a, at_clen, at_c, cat);
  fin.Add(ScaleExpansionZeroelim(catlen, cat, bdz, w), w);
  const int abtlen = FastExpansionSumZeroelim(at_blen, at_b, bt_alen, bt_a, abt);
  fin.Add(ScaleExpansionZeroelim(abtlen, abt, cdz, w), w);

  if (adztail != 0.0) fin.Add(ScaleExpansionZeroelim(4, bc, adztail, w), w);
  if (bdztail != 0.0) fin.Add(ScaleExpansionZeroelim(4, ca, bdztail, w), w);
  if (cdztail != 0.0) fin.Add(ScaleExpansionZeroelim(4, ab, cdztail, w), w);

  // Products of two tails: ab has adxtail bdytail - bdxtail adytail, bc has
  // bdxtail cdytail - cdxtail bdytail, ca has cdxtail adytail - adxtail
  // cdytail; each goes with the z (and z tail) of the third point.
  double p1, p0;
  if (adxtail != 0.0) {
    if (bdytail != 0.0) {
      TwoProduct(adxtail, bdytail, p1, p0);
      AddTwoOneProduct(fin, p1, p0, cdz);
      if (cdztail != 0.0) AddTwoOneProduct(fin, p1, p0, cdztail);
    }
    if (cdytail != 0.0) {
      TwoProduct(-adxtail, cdytail, p1, p0);
      AddTwoOneProduct(fin, p1, p0, bdz);
      if (bdztail != 0.0) AddTwoOneProduct(fin, p1, p0, bdztail);
    }
  }
  if (bdxtail != 0.0) {
    if (cdytail != 0.0) {
      TwoProduct(bdxtail, cdytail, p1, p0);
      AddTwoOneProduct(fin, p1, p0, adz);
      if (adztail != 0.0) AddTwoOneProduct(fin, p1, p0, adztail);
    }
    if (adytail != 0.0) {
      TwoProduct(-bdxtail, adytail, p1, p0);
      AddTwoOneProduct(fin, p1, p0, cdz);
      if (cdztail != 0.0) AddTwoOneProduct(fin, p1, p0, cdztail);
    }
  }
  if (cdxtail != 0.0) {
    if (adytail != 0.0) {
      TwoProduct(cdxtail, adytail, p1, p0);
      AddTwoOneProduct(fin, p1, p0, bdz);
      if (bdztail != 0.0) AddTwoOneProduct(fin, p1, p0, bdztail);
    }
    if (bdytail != 0.0) {
      TwoProduct(-cdxtail, bdytail, p1, p0);
      AddTwoOneProduct(fin, p1, p0, adz);
      if (adztail != 0.0) AddTwoOneProduct(fin, p1, p0, adztail);
    }
  }

  if (adztail != 0.0) fin.Add(ScaleExpansionZeroelim(bctlen, bct, adztail, w), w);
  if (bdztail != 0.0) fin.Add(ScaleExpansionZeroelim(catlen, cat, bdztail, w), w);
  if (cdztail != 0.0) fin.Add(ScaleExpansionZeroelim(abtlen, abt, cdztail, w), w);
  return fin.Last();
}

// ---- exact forms ------------------------------------------------------------

// x_p y_q - x_q y_p exactly, from raw coordinates.
inline void PairMinor(const double* p, const double* q, double* out) {
  ExactCross(p[0], q[1], q[0], p[1], out);
}

inline void Negate(int len, double* e) {
  for (int i = 0; i < len; ++i) e[i] = -e[i];
}

}  // namespace

// The public orient2d and orient3d are defined in the header (their first
// stage in line); these are the out-of-line whole predicates and tails it
// calls.  The whole predicates run the header's first stages, compiled here
// with the library's flags.
static_assert(ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE, "the library's flags admit the first stages of the header");

// Stage A.  The error of det = detleft - detright is at most
// kCcwErrBoundA * detsum with detsum = |detleft| + |detright|.  When the two
// products have opposite signs (or one is zero) det has no cancellation,
// |det| equals detsum and the test passes: the sign is exact, since a
// product of rounded differences is 0 only when a difference is exactly 0
// and rounding keeps signs.  The published form tests those sign cases with
// branches first; on random input those branches are unpredictable, so the
// bound is tested at once with a single, almost always taken, branch.  The
// results are the same: only when the bound fails are the cases told apart
// (a zero or NaN detleft returns det, as there).
double ZULExpShewchuk::_Orient2d(const double* pa, const double* pb, const double* pc, const double* pd) {
  // The header's copies of the first-stage bounds are the library's.
  static_assert(kCcwErrBoundA == zulexp_shewchuk::kCcwErrBoundA);
  static_assert(kO3dErrBoundA == zulexp_shewchuk::kO3dErrBoundA);
  static_assert(kIccErrBoundA == zulexp_shewchuk::kIccErrBoundA);
  static_assert(kIspErrBoundA == zulexp_shewchuk::kIspErrBoundA);
  return _Orient2dFirstStage(pa, pb, pc, pd);
}

double ZULExpShewchuk::_Orient2dTail(const double* pa, const double* pb, const double* pc, const double* pd,
                                     double detsum) {
  return Orient2dAdapt(pa, pb, pc, pd, detsum);
}

double ZULExpShewchuk::orient2dexact(const double* pa, const double* pb, const double* pc) {
  // det [a 1; b 1; c 1] = a.x (b.y - c.y) + b.x (c.y - a.y) + c.x (a.y - b.y),
  // each parenthesis times its x formed exactly from two Two-Products.
  double aterms[4], bterms[4], cterms[4], v[8], w[12];
  ExactCross(pa[0], pb[1], pa[0], pc[1], aterms);
  ExactCross(pb[0], pc[1], pb[0], pa[1], bterms);
  ExactCross(pc[0], pa[1], pc[0], pb[1], cterms);
  const int vlen = FastExpansionSumZeroelim(4, aterms, 4, bterms, v);
  const int wlen = FastExpansionSumZeroelim(vlen, v, 4, cterms, w);
  return w[wlen - 1];
}

// Stage A of orient3d on the rows a = pa - pd, b = pb - pe, c = pc - pf:
// |det| > kO3dErrBoundA * permanent, one branch for det > bound and
// -det > bound (a NaN fails both).
double ZULExpShewchuk::_Orient3d(const double* pa, const double* pb, const double* pc, const double* pd,
                                 const double* pe, const double* pf) {
  return _Orient3dFirstStage(pa, pb, pc, pd, pe, pf);
}

double ZULExpShewchuk::_Orient3dTail(const double* pa, const double* pb, const double* pc, const double* pd,
                                     const double* pe, const double* pf, double permanent) {
  return Orient3dAdapt(pa, pb, pc, pd, pe, pf, permanent);
}

double ZULExpShewchuk::orient3dexact(const double* pa, const double* pb, const double* pc, const double* pd) {
  // det [p 1] over the four points, expanded along the z column:
  //   a.z T(b,c,d) - b.z T(c,d,a) + c.z T(d,a,b) - d.z T(a,b,c),
  // with T(p,q,r) = pq + qr + rp the xy determinant of three points and pq
  // the exact minor x_p y_q - x_q y_p.
  double ab[4], bc[4], cd[4], da[4], ac[4], bd[4];
  PairMinor(pa, pb, ab);
  PairMinor(pb, pc, bc);
  PairMinor(pc, pd, cd);
  PairMinor(pd, pa, da);
  PairMinor(pa, pc, ac);
  PairMinor(pb, pd, bd);
  double temp8[8], abc[12], bcd[12], cda[12], dab[12];
  int templen = FastExpansionSumZeroelim(4, cd, 4, da, temp8);
  const int cdalen = FastExpansionSumZeroelim(templen, temp8, 4, ac, cda);
  templen = FastExpansionSumZeroelim(4, da, 4, ab, temp8);
  const int dablen = FastExpansionSumZeroelim(templen, temp8, 4, bd, dab);
  Negate(4, bd);  // now db
  Negate(4, ac);  // now ca
  templen = FastExpansionSumZeroelim(4, ab, 4, bc, temp8);
  const int abclen = FastExpansionSumZeroelim(templen, temp8, 4, ac, abc);
  templen = FastExpansionSumZeroelim(4, bc, 4, cd, temp8);
  const int bcdlen = FastExpansionSumZeroelim(templen, temp8, 4, bd, bcd);

  double adet[24], bdet[24], cdet[24], ddet[24], abdet[48], cddet[48], deter[96];
  const int alen = ScaleExpansionZeroelim(bcdlen, bcd, pa[2], adet);
  const int blen = ScaleExpansionZeroelim(cdalen, cda, -pb[2], bdet);
  const int clen = ScaleExpansionZeroelim(dablen, dab, pc[2], cdet);
  const int dlen = ScaleExpansionZeroelim(abclen, abc, -pd[2], ddet);
  const int ablen = FastExpansionSumZeroelim(alen, adet, blen, bdet, abdet);
  const int cdlen = FastExpansionSumZeroelim(clen, cdet, dlen, ddet, cddet);
  const int len = FastExpansionSumZeroelim(ablen, abdet, cdlen, cddet, deter);
  return deter[len - 1];
}

// ---- VectorOrient3d ---------------------------------------------------------

ZULExpShewchuk::VectorOrient3d::VectorOrient3d(const double* pa, const double* pb, const double* pd1,
                                               const double* pd2) {
  for (int i = 0; i < 3; ++i) {
    pa_[i] = pa[i];
    pb_[i] = pb[i];
    pd1_[i] = pd1[i];
    pd2_[i] = pd2[i];
  }
  const double ax = pa[0] - pd1[0], ay = pa[1] - pd1[1], az = pa[2] - pd1[2];
  const double bx = pb[0] - pd2[0], by = pb[1] - pd2[1], bz = pb[2] - pd2[2];
  const double aybz = ay * bz, azby = az * by;
  const double azbx = az * bx, axbz = ax * bz;
  const double axby = ax * by, aybx = ay * bx;
  n_[0] = aybz - azby;
  n_[1] = azbx - axbz;
  n_[2] = axby - aybx;
  m_[0] = Abs(aybz) + Abs(azby);
  m_[1] = Abs(azbx) + Abs(axbz);
  m_[2] = Abs(axby) + Abs(aybx);
}

double ZULExpShewchuk::VectorOrient3d::operator()(const double* pc, const double* pe) const {
  // c . (a x b) = det(a, b, c), rounded exactly as orient3d's stage A (three
  // terms, each a coordinate times a difference of two products, summed as
  // (t1 + t2) + t3), so orient3d's bound applies to the same permanent.
  const double cx = pc[0] - pe[0], cy = pc[1] - pe[1], cz = pc[2] - pe[2];
  const double r = -((cx * n_[0] + cy * n_[1]) + cz * n_[2]);
  const double permanent = Abs(cx) * m_[0] + Abs(cy) * m_[1] + Abs(cz) * m_[2];
  if (Abs(r) > kO3dErrBoundA * permanent) [[likely]]
    return r;
  return -Orient3dAdapt(pa_, pb_, pc, pd1_, pd2_, pe, permanent);
}

// The in-line predicates of the header, emitted here as exported functions:
// taking their addresses makes this translation unit compile them, and
// `used` keeps the table through link-time optimisation.
namespace {
using Orient2d4 = double (*)(const double*, const double*, const double*, const double*);
using Orient2d3 = double (*)(const double*, const double*, const double*);
using Orient3d6 = double (*)(const double*, const double*, const double*, const double*, const double*,
                             const double*);
using Orient3d4 = double (*)(const double*, const double*, const double*, const double*);
using InSphere = double (*)(const double*, const double*, const double*, const double*, double*);
struct InlinePredicates {
  Orient2d4 orient2d4;
  Orient2d3 orient2d3;
  Orient3d6 orient3d6;
  Orient3d4 orient3d4;
  Orient3d4 incircle;
  InSphere insphere;
};
__attribute__((used)) const InlinePredicates kExportedInlinePredicates = {
    &ZULExpShewchuk::orient2d, &ZULExpShewchuk::orient2d, &ZULExpShewchuk::orient3d,
    &ZULExpShewchuk::orient3d, &ZULExpShewchuk::incircle, &ZULExpShewchuk::insphere};
}  // namespace
