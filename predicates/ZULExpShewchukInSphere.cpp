// Adaptive and exact in-sphere predicates.
//
// With a, b, c, d the differences of pa, pb, pc, pd and pe, the determinant
// is the 4x4 determinant of the rows (p.x, p.y, p.z, |p|^2), expanded along
// the lift column:
//   (|d|^2 abc - |c|^2 dab) + (|b|^2 cda - |a|^2 bcd),
// where abc = a.z bc - b.z ac + c.z ab is the 3x3 determinant of a, b, c
// and pq = p.x q.y - q.x p.y.  The adaptive tail stops after the first-order
// correction and otherwise hands over to the exact test, which the adaptive
// stages keep off their own stack frame: the exact test's arrays (about
// 100 KB) and stage B's (about 50 KB) are never live together.
#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpShewchuk.h"
#include "predicates/ZULExpShewchukInternal.h"

using namespace zulexp_shewchuk;

namespace {

// Lift scaling: sign * |p|^2 * e as the sum of sign * x (x e), y (y e) and
// z (z e) scaled in turn and added to acc.  tmp needs 2 * elen, part 4 * elen.
void AddLiftTimes(ExpansionAccumulator& acc, int elen, const double* e, const double* p, double sign,
                  double* tmp, double* part) {
  for (int k = 0; k < 3; ++k) {
    const int len = ScaleExpansionZeroelim(elen, e, p[k], tmp);
    acc.Add(ScaleExpansionZeroelim(len, tmp, sign * p[k], part), part);
  }
}

struct Row3 {
  double x, y, z;
};

// Stage B: the estimate of the exact determinant of the rounded differences,
// given their exact xy minors:
//   (-|a|^2 bcd + |b|^2 cda) + (-|c|^2 dab + |d|^2 abc),
// each 3x3 determinant the sum z1 m1 + z2 m2 + z3 m3 of three scaled minors
// (bcd = b.z cd - c.z bd + d.z bc and so on), each lift term the sum of
// x (x t), y (y t) and z (z t).  The four rows' work runs level by level (the
// twelve scalings of the minors, the sums, the twelve first and the twelve
// second scalings of the lifts, the sums), the scalings two at a time, so
// that nothing waits on a result computed just before it.
[[gnu::noinline]] double InSphereStageB(const Row3& a, const Row3& b, const Row3& c, const Row3& d,
                                        const double* ab, const double* bc, const double* cd,
                                        const double* da, const double* ac, const double* bd) {
  // Rows in the order of the sum: a (bcd), b (cda), c (dab), d (abc).
  const Row3* const rows[4] = {&a, &b, &c, &d};
  const double sign[4] = {-1.0, 1.0, -1.0, 1.0};
  const double* const m[4][3] = {{cd, bd, bc}, {da, ac, cd}, {ab, bd, da}, {bc, ac, ab}};
  const double z[4][3] = {{b.z, -c.z, d.z}, {c.z, d.z, a.z}, {d.z, a.z, b.z}, {a.z, -b.z, c.z}};
  double t8[4][3][8], t16[4][16], tri[4][24];
  ScaleJob jobs[12];
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) jobs[3 * r + k] = {4, m[r][k], z[r][k], t8[r][k], 0};
  ScaleExpansionZeroelimMulti(12, jobs);
  int trilen[4];
  for (int r = 0; r < 4; ++r) {
    const int l16 =
        FastExpansionSumZeroelim(jobs[3 * r].len, t8[r][0], jobs[3 * r + 1].len, t8[r][1], t16[r]);
    trilen[r] = FastExpansionSumZeroelim(jobs[3 * r + 2].len, t8[r][2], l16, t16[r], tri[r]);
  }
  double t48[4][3][48], sq[4][3][96];
  for (int r = 0; r < 4; ++r) {
    const double p[3] = {rows[r]->x, rows[r]->y, rows[r]->z};
    for (int k = 0; k < 3; ++k) jobs[3 * r + k] = {trilen[r], tri[r], p[k], t48[r][k], 0};
  }
  ScaleExpansionZeroelimMulti(12, jobs);
  for (int r = 0; r < 4; ++r) {
    const double p[3] = {rows[r]->x, rows[r]->y, rows[r]->z};
    for (int k = 0; k < 3; ++k)
      jobs[3 * r + k] = {jobs[3 * r + k].len, t48[r][k], sign[r] * p[k], sq[r][k], 0};
  }
  ScaleExpansionZeroelimMulti(12, jobs);
  double xy[4][192], det[4][288];
  int detlen[4];
  for (int r = 0; r < 4; ++r) {
    const int xylen =
        FastExpansionSumZeroelim(jobs[3 * r].len, sq[r][0], jobs[3 * r + 1].len, sq[r][1], xy[r]);
    detlen[r] = FastExpansionSumZeroelim(xylen, xy[r], jobs[3 * r + 2].len, sq[r][2], det[r]);
  }
  double abdet[576], cddet[576], fin[1152];
  const int ablen = FastExpansionSumZeroelim(detlen[0], det[0], detlen[1], det[1], abdet);
  const int cdlen = FastExpansionSumZeroelim(detlen[2], det[2], detlen[3], det[3], cddet);
  double estimate;
  FastExpansionSumZeroelimEstimate(ablen, abdet, cdlen, cddet, fin, estimate);
  return estimate;
}

[[gnu::noinline]] double InSphereExactImpl(const double* pa, const double* pb, const double* pc,
                                           const double* pd, const double* pe) {
  // det [p, |p|^2, 1] over the five points, expanded along the lift column:
  //   sum over i of (-1)^(i+1) |p_i|^2 O(the other four, in order),
  // where O(p, q, r, s) = det [p 1; q 1; r 1; s 1] (columns x, y, z, 1),
  // expanded along z:  p.z T(q,r,s) - q.z T(p,r,s) + r.z T(p,q,s) - s.z T(p,q,r)
  // with T(u,v,w) = uv - uw + vw the xy determinant of three points.
  const double* pts[5] = {pa, pb, pc, pd, pe};
  double minor[5][5][4];  // minor[i][j] = x_i y_j - x_j y_i, i < j
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) ExactCross(pts[i][0], pts[j][1], pts[j][0], pts[i][1], minor[i][j]);
  double tri[10][12];  // tri[index[i][j][k]] = T(p_i, p_j, p_k), i < j < k
  int trilen[10];
  int index[5][5][5];
  int n_tri = 0;
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j)
      for (int k = j + 1; k < 5; ++k) {
        double t8[8], neg[4];
        const int l8 = FastExpansionSumZeroelim(4, minor[i][j], 4, minor[j][k], t8);
        for (int m = 0; m < 4; ++m) neg[m] = -minor[i][k][m];
        index[i][j][k] = n_tri;
        trilen[n_tri] = FastExpansionSumZeroelim(l8, t8, 4, neg, tri[n_tri]);
        ++n_tri;
      }
  auto scaled_tri = [&](int i, int j, int k, double z, double* out) {
    const int t = index[i][j][k];
    return ScaleExpansionZeroelim(trilen[t], tri[t], z, out);
  };
  // Room: 5 points x 3 coordinates x 384 components.
  double acc1[5760], acc2[5760];
  ExpansionAccumulator acc(acc1, acc2);
  for (int skip = 0; skip < 5; ++skip) {
    int q[4];
    for (int i = 0, n = 0; i < 5; ++i)
      if (i != skip) q[n++] = i;
    // O over the four points q[0] < q[1] < q[2] < q[3].
    double t24a[24], t24b[24], t48a[48], t48b[48], o[96];
    const int la = scaled_tri(q[1], q[2], q[3], pts[q[0]][2], t24a);
    const int lb = scaled_tri(q[0], q[2], q[3], -pts[q[1]][2], t24b);
    const int l48a = FastExpansionSumZeroelim(la, t24a, lb, t24b, t48a);
    const int lc = scaled_tri(q[0], q[1], q[3], pts[q[2]][2], t24a);
    const int ld = scaled_tri(q[0], q[1], q[2], -pts[q[3]][2], t24b);
    const int l48b = FastExpansionSumZeroelim(lc, t24a, ld, t24b, t48b);
    const int olen = FastExpansionSumZeroelim(l48a, t48a, l48b, t48b, o);
    // Cofactor sign of the lift column entry of row skip (0-based): (-1)^(skip+1+4).
    const double sign = (skip % 2 == 0) ? -1.0 : 1.0;
    double tmp[192], part[384];
    AddLiftTimes(acc, olen, o, pts[skip], sign, tmp, part);
  }
  return acc.Last();
}

[[gnu::noinline]] double InSphereAdapt(const double* pa, const double* pb, const double* pc, const double* pd,
                                       const double* pe, double permanent) {
  const Row3 a{pa[0] - pe[0], pa[1] - pe[1], pa[2] - pe[2]};
  const Row3 b{pb[0] - pe[0], pb[1] - pe[1], pb[2] - pe[2]};
  const Row3 c{pc[0] - pe[0], pc[1] - pe[1], pc[2] - pe[2]};
  const Row3 d{pd[0] - pe[0], pd[1] - pe[1], pd[2] - pe[2]};
  double ab[4], bc[4], cd[4], da[4], ac[4], bd[4];
  ExactCross(a.x, b.y, b.x, a.y, ab);
  ExactCross(b.x, c.y, c.x, b.y, bc);
  ExactCross(c.x, d.y, d.x, c.y, cd);
  ExactCross(d.x, a.y, a.x, d.y, da);
  ExactCross(a.x, c.y, c.x, a.y, ac);
  ExactCross(b.x, d.y, d.x, b.y, bd);

  double det = InSphereStageB(a, b, c, d, ab, bc, cd, da, ac, bd);
  double errbound = kIspErrBoundB * permanent;
  if (det >= errbound || -det >= errbound) return det;

  const Row3 at{TwoDiffTail(pa[0], pe[0], a.x), TwoDiffTail(pa[1], pe[1], a.y),
                TwoDiffTail(pa[2], pe[2], a.z)};
  const Row3 bt{TwoDiffTail(pb[0], pe[0], b.x), TwoDiffTail(pb[1], pe[1], b.y),
                TwoDiffTail(pb[2], pe[2], b.z)};
  const Row3 ct{TwoDiffTail(pc[0], pe[0], c.x), TwoDiffTail(pc[1], pe[1], c.y),
                TwoDiffTail(pc[2], pe[2], c.z)};
  const Row3 dt{TwoDiffTail(pd[0], pe[0], d.x), TwoDiffTail(pd[1], pe[1], d.y),
                TwoDiffTail(pd[2], pe[2], d.z)};
  if (at.x == 0.0 && at.y == 0.0 && at.z == 0.0 && bt.x == 0.0 && bt.y == 0.0 && bt.z == 0.0 && ct.x == 0.0 &&
      ct.y == 0.0 && ct.z == 0.0 && dt.x == 0.0 && dt.y == 0.0 && dt.z == 0.0)
    return det;

  // Stage C: first-order terms of the twelve tails.  pq_eps is the tail part
  // of minor pq, pq[3] its rounded value.
  errbound = kIspErrBoundC * permanent + kResultErrBound * Abs(det);
  const double abeps = (a.x * bt.y + b.y * at.x) - (a.y * bt.x + b.x * at.y);
  const double bceps = (b.x * ct.y + c.y * bt.x) - (b.y * ct.x + c.x * bt.y);
  const double cdeps = (c.x * dt.y + d.y * ct.x) - (c.y * dt.x + d.x * ct.y);
  const double daeps = (d.x * at.y + a.y * dt.x) - (d.y * at.x + a.x * dt.y);
  const double aceps = (a.x * ct.y + c.y * at.x) - (a.y * ct.x + c.x * at.y);
  const double bdeps = (b.x * dt.y + d.y * bt.x) - (b.y * dt.x + d.x * bt.y);
  const double ab3 = ab[3], bc3 = bc[3], cd3 = cd[3], da3 = da[3], ac3 = ac[3], bd3 = bd[3];
  det += (((b.x * b.x + b.y * b.y + b.z * b.z) *
               ((c.z * daeps + d.z * aceps + a.z * cdeps) + (ct.z * da3 + dt.z * ac3 + at.z * cd3)) +
           (d.x * d.x + d.y * d.y + d.z * d.z) *
               ((a.z * bceps - b.z * aceps + c.z * abeps) + (at.z * bc3 - bt.z * ac3 + ct.z * ab3))) -
          ((a.x * a.x + a.y * a.y + a.z * a.z) *
               ((b.z * cdeps - c.z * bdeps + d.z * bceps) + (bt.z * cd3 - ct.z * bd3 + dt.z * bc3)) +
           (c.x * c.x + c.y * c.y + c.z * c.z) *
               ((d.z * abeps + a.z * bdeps + b.z * daeps) + (dt.z * ab3 + at.z * bd3 + bt.z * da3)))) +
         2.0 * (((b.x * bt.x + b.y * bt.y + b.z * bt.z) * (c.z * da3 + d.z * ac3 + a.z * cd3) +
                 (d.x * dt.x + d.y * dt.y + d.z * dt.z) * (a.z * bc3 - b.z * ac3 + c.z * ab3)) -
                ((a.x * at.x + a.y * at.y + a.z * at.z) * (b.z * cd3 - c.z * bd3 + d.z * bc3) +
                 (c.x * ct.x + c.y * ct.y + c.z * ct.z) * (d.z * ab3 + a.z * bd3 + b.z * da3)));
  if (det >= errbound || -det >= errbound) return det;
  return InSphereExactImpl(pa, pb, pc, pd, pe);
}

}  // namespace

// The public insphere is defined in the header (its first stage in line);
// this is the whole predicate out of line, running the same first stage
// (with its cheaper pre-test) compiled with the library's flags:
// |det| > kIspErrBoundA * permanent.
double ZULExpShewchuk::_InSphere(const double* pa, const double* pb, const double* pc, const double* pd,
                                 const double* pe) {
  return _InSphereFirstStage(pa, pb, pc, pd, pe);
}

double ZULExpShewchuk::_InSphereTail(const double* pa, const double* pb, const double* pc, const double* pd,
                                     const double* pe, double permanent) {
  return InSphereAdapt(pa, pb, pc, pd, pe, permanent);
}

double ZULExpShewchuk::insphereexact(const double* pa, const double* pb, const double* pc, const double* pd,
                                     double* pe) {
  return InSphereExactImpl(pa, pb, pc, pd, pe);
}
