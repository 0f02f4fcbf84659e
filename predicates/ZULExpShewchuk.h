// Adaptive-precision floating-point expansion arithmetic and the robust
// geometric predicates built on it (after Shewchuk, "Adaptive Precision
// Floating-Point Arithmetic and Fast Robust Geometric Predicates", 1997).
#pragma once

// Default visibility for an inline member, which the library build would
// otherwise hide (inline functions are hidden there by default).
#define ZULEXP_INLINE_API __attribute__((visibility("default")))

#include "numbers/ZULExpExport.h"

// 1 where the first stages below are compiled in line (see "First stage in
// line"): g++ or clang on x86-64 with SSE2 double arithmetic and none of the
// value-changing floating-point options.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2_MATH__) && defined(__FLT_EVAL_METHOD__) && \
    __FLT_EVAL_METHOD__ == 0 && !defined(__FAST_MATH__) && !defined(__ASSOCIATIVE_MATH__) &&              \
    !defined(__NO_SIGNED_ZEROS__) && !__FINITE_MATH_ONLY__
#define ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE 1
#include <emmintrin.h>
#else
#define ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE 0
#endif

// ---------------------------------------------------------------------------
// Expansions
//
// An expansion is a caller-owned array of doubles with an int length whose
// value is the exact sum of its components.  Components are ordered by
// increasing magnitude (index 0 is the smallest) and pairwise nonoverlapping:
// for any two nonzero components, the lowest set bit of the larger lies above
// the highest set bit of the smaller.  The last component is then the best
// single-double approximation of the value.  Routines whose name ends in
// _zeroelim (or _zeroelim1, _zeroelim2) write no zero component, except that a
// value of exactly zero is written as the single component 0 (length 1).
//
// No routine allocates or keeps a pointer.  The caller sizes each output h by
// the room given with the routine; a routine never reads an input element at
// or beyond its given length and never writes an input, except where h may
// alias e as stated.  Fast-Two-Sum based merges (fast_expansion_sum*) need
// strongly nonoverlapping inputs, as every output of these routines is.
//
// ---------------------------------------------------------------------------
// Predicates
//
// Points are pointers to two (x, y) or three (x, y, z) doubles, read only.
// Every predicate returns a double whose sign is the exact sign of its
// determinant (positive, negative, or exactly zero); the magnitude only
// approximates the determinant.  Sign conventions:
//   orient2d(a, b, c) > 0  when a, b, c are in counterclockwise order
//                          (y axis up), < 0 clockwise, 0 collinear;
//   orient3d(a, b, c, d) > 0  when d lies below the plane through a, b, c,
//                          "below" being the side from which a, b, c appear
//                          clockwise; 0 when coplanar;
//   incircle(a, b, c, d) > 0  when d is inside the circle through a, b, c
//                          and a, b, c are counterclockwise (reversed for
//                          clockwise a, b, c), 0 when cocircular;
//   insphere(a, b, c, d, e) > 0  when e is inside the sphere through a, b, c,
//                          d and orient3d(a, b, c, d) > 0 (reversed for the
//                          opposite orientation), 0 when cospherical.
// Both orientation predicates are antisymmetric under the exchange of two
// points; orient2d is invariant under cyclic permutation.
//
// Range of validity.  The results are exact only while no intermediate value
// overflows or underflows; nothing detects either.  With k the degree of the
// predicate (2 for orient2d, 3 for orient3d and VectorOrient3d, 4 for
// incircle, 5 for insphere), the sign is exact whenever every coordinate
//   - has magnitude at most 2^U:  U = 500, 330, 250, 200 for k = 2, 3, 4, 5,
//     so that no value of degree k (at most about 2^11 * (2 * 2^U)^k) and no
//     split of a lower-degree value (times 2^27) overflows; and
//   - is an integer multiple of 2^-G:  G = 456, 304, 228, 182 for k = 2..5,
//     which holds for zero and for every double of magnitude at least
//     2^(52-G) (2^-404, 2^-252, 2^-176, 2^-130).
// Under the second condition every quantity the predicates form is an
// integer multiple of 2^(-k*G) >= 2^-912: a product that falls into the
// subnormal range is still exact, and the error bounds (about 2^-103 times
// such a quantity) stay normal numbers.
// Outside this range, in particular for subnormal or very small coordinates,
// products may underflow and the sign may be wrong: orient2d of three
// non-collinear points with coordinates near 1e-200 can return 0.  Infinite
// or NaN coordinates, or magnitudes that overflow, give a meaningless value
// (NaN or infinite, typically); the functions still return, since no loop
// runs longer than its fixed input lengths.
//
// Floating-point environment.  The routines assume round-to-nearest and never
// read or change the rounding mode or the exception flags; do not call them
// under directed rounding.  They use no global state: any number of threads
// may call them at once.
//
// First stage in line.  The first stage of orient2d, orient3d, incircle and
// insphere (the floating-point determinant and its a-priori error bound,
// which decides almost every call) is defined in this header, so that it
// costs the caller no call; only when it cannot decide does it call the
// adaptive tail in the library.  It computes bit for bit what the library
// would: on targets with FMA instructions every product is passed through an
// empty asm before it is added, so a caller compiling with contraction
// (-ffp-contract=fast, the g++ default in GNU modes) cannot fuse it, and the values, the stage decisions and
// the results stay those of one rounding per operation.  (The sign would survive fusion anyway: a fused a*b -
// c*d only drops the rounding of a*b, so its error is at most the bound's share for that product; but the
// magnitude and the hand-over to the tail would differ from the library's.)  Flags that let the compiler
// reassociate or ignore NaNs and signed zeros
// (-ffast-math and its parts), x87 arithmetic and compilers other than
// g++/clang on x86-64 get the out-of-line predicate instead.
//
// Stack.  The working expansions are fixed-size local arrays.  The exact
// in-sphere test (insphereexact, which the adaptive insphere falls back to)
// needs about 100 KB of stack, the other predicates far less (the in-circle
// tests about 25 KB); run them on threads with at least 256 KB of stack.
class ZULEXP_API ZULExpShewchuk {
 public:
  // ---- Expansion primitives ----
  // compress: h = e with fewer, nonadjacent components; room elen, h may be e;
  // returns m with 1 <= m <= elen.  elen >= 1.
  static int compress(int elen, double *e, double *h);
  // estimate: e[0] + e[1] + ... added left to right in double.  elen >= 1.
  static double estimate(int elen, const double *e);
  // expansion_sum*: h = e + f; room elen + flen; h may be e, not f.
  // elen >= 0 (elen == 0 copies f), flen >= 1.
  static int expansion_sum(int elen, double *e, int flen, double *f, double *h);
  static int expansion_sum_zeroelim1(int elen, double *e, int flen, double *f, double *h);
  static int expansion_sum_zeroelim2(int elen, double *e, int flen, double *f, double *h);
  // fast_expansion_sum*, linear_expansion_sum*: h = e + f by merging;
  // room elen + flen; h aliases neither input.  elen >= 1, flen >= 1.
  static int fast_expansion_sum(int elen, double *e, int flen, double *f, double *h);
  static int fast_expansion_sum_zeroelim(int elen, const double *e, int flen, const double *f, double *h);
  static int linear_expansion_sum(int elen, double *e, int flen, double *f, double *h);
  static int linear_expansion_sum_zeroelim(int elen, double *e, int flen, double *f, double *h);
  // grow_expansion*: h = e + b; room elen + 1; h may be e.  elen >= 0.
  static int grow_expansion(int elen, double *e, double b, double *h);
  static int grow_expansion_zeroelim(int elen, double *e, double b, double *h);
  // scale_expansion*: h = e * b; room 2 * elen; h aliases no input.  elen >= 1.
  static int scale_expansion(int elen, double *e, double b, double *h);
  static int scale_expansion_zeroelim(int elen, const double *e, double b, double *h);

  // ---- Orientation (first stages in line, see the top of this file) ----
  // The predicates defined in line below are also compiled into the library
  // and exported (ZULEXP_INLINE_API), so that code linking to their symbols
  // finds them.
  // (pa - pc) x (pb - pd): the x component of pa - pc times the y component of
  // pb - pd, minus the converse.
  ZULEXP_INLINE_API static double orient2d(const double *pa, const double *pb, const double *pc, const double *pd);
  // (pa - pc) x (pb - pc): positive when pa, pb, pc are counterclockwise.
  ZULEXP_INLINE_API static double orient2d(const double *pa, const double *pb, const double *pc);
  // The same value as orient2d(pa, pb, pc), always evaluated exactly.
  static double orient2dexact(const double *pa, const double *pb, const double *pc);
  // det(pa - pd, pb - pe, pc - pf) = a . (b x c).
  ZULEXP_INLINE_API static double orient3d(const double *pa, const double *pb, const double *pc, const double *pd,
                         const double *pe, const double *pf);
  // det(pa - pd, pb - pd, pc - pd): positive when pd is below the plane
  // through pa, pb, pc (see the convention above).
  ZULEXP_INLINE_API static double orient3d(const double *pa, const double *pb, const double *pc, const double *pd);
  // The same value as orient3d(pa, pb, pc, pd), always evaluated exactly.
  static double orient3dexact(const double *pa, const double *pb, const double *pc, const double *pd);

  // ---- In-circle and in-sphere ----
  ZULEXP_INLINE_API static double incircle(const double *pa, const double *pb, const double *pc, const double *pd);
  static double incircleexact(const double *pa, const double *pb, const double *pc, const double *pd);
  // pe is read only (declared non-const for compatibility).
  ZULEXP_INLINE_API static double insphere(const double *pa, const double *pb, const double *pc, const double *pd, double *pe);
  static double insphereexact(const double *pa, const double *pb, const double *pc, const double *pd,
                              double *pe);

  // Many orientation tests against one fixed pair of vectors
  // a = pa - pd1 and b = pb - pd2: the cross product n = a x b and the
  // magnitudes of its terms are computed once, so that each test costs a
  // dot product and one error-bound comparison.  Holds 18 doubles, in order:
  // pa, pb, pd1, pd2 (copies), n, and m = (|a_y b_z| + |a_z b_y|,
  // |a_z b_x| + |a_x b_z|, |a_x b_y| + |a_y b_x|).  n and m are fixed at
  // construction; the exact fallback reads the stored points as they are at
  // the time of the call.  operator() does not modify the object, so several
  // threads may use one object at once.
  class ZULEXP_API VectorOrient3d {
   public:
    VectorOrient3d(const double *pa, const double *pb, const double *pd1, const double *pd2);
    // -orient3d(pa, pb, pc, pd1, pd2, pe) = -((pc - pe) . n), exact sign.
    double operator()(const double *pc, const double *pe) const;
    // The stored copy of a point (three doubles).  Writing through it changes
    // the point used by the exact fallback, not n or m.
    double *Get_pa() { return pa_; }
    double *Get_pb() { return pb_; }
    double *Get_pd1() { return pd1_; }
    double *Get_pd2() { return pd2_; }

   private:
    double pa_[3];
    double pb_[3];
    double pd1_[3];
    double pd2_[3];
    double n_[3];
    double m_[3];
  };

 private:
  // First-stage bounds (eps = 2^-53): the same doubles as the library's
  // constants of the same role, (3 + 16 eps) eps, (7 + 56 eps) eps,
  // (10 + 96 eps) eps and (16 + 224 eps) eps.
  static constexpr double kCcwErrBoundA = 3.3306690738754716e-16;
  static constexpr double kO3dErrBoundA = 7.771561172376103e-16;
  static constexpr double kIccErrBoundA = 1.1102230246251577e-15;
  static constexpr double kIccCheap = 6.0 * kIccErrBoundA * (1.0 + 0x1p-40);
  static constexpr double kIspErrBoundA = 1.7763568394002532e-15;

  // The whole predicate out of line (for callers whose flags exclude the
  // inline first stage), and the adaptive tail that runs when the first
  // stage cannot decide, given the first stage's detsum or permanent.
  static double _Orient2d(const double *pa, const double *pb, const double *pc, const double *pd);
  static double _Orient2dTail(const double *pa, const double *pb, const double *pc, const double *pd,
                              double detsum);
  static double _Orient3d(const double *pa, const double *pb, const double *pc, const double *pd,
                          const double *pe, const double *pf);
  static double _Orient3dTail(const double *pa, const double *pb, const double *pc, const double *pd,
                              const double *pe, const double *pf, double permanent);
  static double _InCircle(const double *pa, const double *pb, const double *pc, const double *pd);
  static double _InCircleTail(const double *pa, const double *pb, const double *pc, const double *pd,
                              double permanent);
  static double _InSphere(const double *pa, const double *pb, const double *pc, const double *pd,
                          const double *pe);
  static double _InSphereTail(const double *pa, const double *pb, const double *pc, const double *pd,
                              const double *pe, double permanent);

#if ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE
  // x as the rounded double it is: opaque to the optimiser, so that no
  // caller flag can fuse the product it holds with a later sum.
  // Only needed where the target has fused multiply-add (__FP_FAST_FMA):
  // elsewhere nothing can be fused, and the empty asm would cost the caller
  // vectorisation and registers.  (A caller that turns FMA on for a single
  // function with a target attribute and inlines these predicates there is
  // not covered; it gets the right sign, see above, but may see another
  // magnitude.)
  static double _Rounded(double x) {
#ifdef __FP_FAST_FMA
    asm("" : "+x"(x));
#endif
    return x;
  }
  static double _Abs(double x) { return __builtin_fabs(x); }
  // The larger of two doubles (the second when either is NaN, as maxsd).
  static double _Max(double a, double b) { return a > b ? a : b; }
  // The same for both lanes of a pair.
  static __m128d _RoundedPd(__m128d x) {
#ifdef __FP_FAST_FMA
    asm("" : "+x"(x));
#endif
    return x;
  }
  static __m128d _AbsPd(__m128d x) { return _mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff))); }

  // The first stages, defined once below: the public predicates run them in
  // line, and the library's out-of-line _Orient2d etc. (compiled with the
  // library's flags, under which this block is always compiled) call them
  // too.  Each returns the determinant when its bound decides and otherwise
  // the value of the adaptive tail.
  __attribute__((always_inline)) static double _Orient2dFirstStage(const double *pa, const double *pb,
                                                                   const double *pc, const double *pd);
  __attribute__((always_inline)) static double _Orient3dFirstStage(const double *pa, const double *pb,
                                                                   const double *pc, const double *pd,
                                                                   const double *pe, const double *pf);
  __attribute__((always_inline)) static double _InCircleFirstStage(const double *pa, const double *pb,
                                                                   const double *pc, const double *pd);
  __attribute__((always_inline)) static double _InSphereFirstStage(const double *pa, const double *pb,
                                                                   const double *pc, const double *pd,
                                                                   const double *pe);
#endif
};

// ---- First stages -----------------------------------------------------------
// Each is the published first stage, written once here; the comments of the
// library's implementation (ZULExpShewchukOrient.cpp etc.) give the bounds.
// The public predicates below run them in line when the caller's flags allow
// it and call the library's _Orient2d etc. otherwise, which run the same
// functions compiled with the library's flags.  Inline definitions of the
// public predicates differ between translation units compiled with and
// without the inline first stage, and the linker keeps one of them; both
// compute the same results, so whichever it keeps is correct for every
// caller.

#if ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE

inline double ZULExpShewchuk::_Orient2dFirstStage(const double *pa, const double *pb, const double *pc,
                                                  const double *pd) {
  const double detleft = _Rounded((pa[0] - pc[0]) * (pb[1] - pd[1]));
  const double detright = _Rounded((pa[1] - pc[1]) * (pb[0] - pd[0]));
  const double det = detleft - detright;
  const double detsum = _Abs(detleft) + _Abs(detright);
  // One almost always taken branch; products of opposite signs (no
  // cancellation) pass it too.  A zero or NaN detleft returns det.
  if (__builtin_expect(_Abs(det) >= kCcwErrBoundA * detsum, 1)) return det;
  if (!(detleft > 0.0) && !(detleft < 0.0)) return det;
  return _Orient2dTail(pa, pb, pc, pd, detsum);
}

inline double ZULExpShewchuk::_Orient3dFirstStage(const double *pa, const double *pb, const double *pc,
                                                  const double *pd, const double *pe, const double *pf) {
  // The published stage on pairs of doubles: each lane of a packed operation
  // is the same IEEE operation on the same operands as the scalar stage
  //   det = adz (bdx cdy - cdx bdy) + bdz (cdx ady - adx cdy) + cdz (adx bdy - bdx ady)
  // and its permanent, so the values are bit for bit the scalar ones; the
  // pairs only halve the number of instructions.
  const __m128d ad = _mm_sub_pd(_mm_loadu_pd(pa), _mm_loadu_pd(pd));  // (adx, ady)
  const __m128d bd = _mm_sub_pd(_mm_loadu_pd(pb), _mm_loadu_pd(pe));  // (bdx, bdy)
  const __m128d cd = _mm_sub_pd(_mm_loadu_pd(pc), _mm_loadu_pd(pf));  // (cdx, cdy)
  const double adz = pa[2] - pd[2], bdz = pb[2] - pe[2], cdz = pc[2] - pf[2];
  // (bdxcdy, cdxady), (cdxbdy, adxcdy) and (adxbdy, bdxady).
  const __m128d lo = _RoundedPd(_mm_mul_pd(_mm_unpacklo_pd(bd, cd), _mm_unpackhi_pd(cd, ad)));
  const __m128d hi = _RoundedPd(_mm_mul_pd(_mm_unpacklo_pd(cd, ad), _mm_unpackhi_pd(bd, cd)));
  const __m128d ab = _RoundedPd(_mm_mul_pd(_mm_unpacklo_pd(ad, bd), _mm_unpackhi_pd(bd, ad)));
  const __m128d z01 = _mm_set_pd(bdz, adz);
  const __m128d t01 = _RoundedPd(_mm_mul_pd(z01, _mm_sub_pd(lo, hi)));
  const double adxbdy = _mm_cvtsd_f64(ab), bdxady = _mm_cvtsd_f64(_mm_unpackhi_pd(ab, ab));
  const double det = (_mm_cvtsd_f64(t01) + _mm_cvtsd_f64(_mm_unpackhi_pd(t01, t01))) +
                     _Rounded(cdz * (adxbdy - bdxady));
  const __m128d p01 = _RoundedPd(_mm_mul_pd(_mm_add_pd(_AbsPd(lo), _AbsPd(hi)), _AbsPd(z01)));
  const double permanent = (_mm_cvtsd_f64(p01) + _mm_cvtsd_f64(_mm_unpackhi_pd(p01, p01))) +
                           _Rounded((_Abs(adxbdy) + _Abs(bdxady)) * _Abs(cdz));
  if (__builtin_expect(_Abs(det) > kO3dErrBoundA * permanent, 1)) return det;
  return _Orient3dTail(pa, pb, pc, pd, pe, pf, permanent);
}

inline double ZULExpShewchuk::_InCircleFirstStage(const double *pa, const double *pb, const double *pc,
                                                  const double *pd) {
  // On pairs of doubles as orient3d's stage: the lanes compute
  //   det = alift (bdx cdy - cdx bdy) + blift (cdx ady - adx cdy) + clift (adx bdy - bdx ady),
  // with alift = adx adx + ady ady etc., and its permanent, operation for
  // operation as the scalar stage.
  const __m128d d = _mm_loadu_pd(pd);
  const __m128d ad = _mm_sub_pd(_mm_loadu_pd(pa), d);  // (adx, ady)
  const __m128d bd = _mm_sub_pd(_mm_loadu_pd(pb), d);  // (bdx, bdy)
  const __m128d cd = _mm_sub_pd(_mm_loadu_pd(pc), d);  // (cdx, cdy)
  const __m128d asq = _RoundedPd(_mm_mul_pd(ad, ad)), bsq = _RoundedPd(_mm_mul_pd(bd, bd));
  const __m128d csq = _RoundedPd(_mm_mul_pd(cd, cd));
  const __m128d lift01 = _mm_add_pd(_mm_unpacklo_pd(asq, bsq), _mm_unpackhi_pd(asq, bsq));  // (alift, blift)
  const double clift = _mm_cvtsd_f64(csq) + _mm_cvtsd_f64(_mm_unpackhi_pd(csq, csq));
  // (bdxcdy, cdxady), (cdxbdy, adxcdy) and (adxbdy, bdxady).
  const __m128d lo = _RoundedPd(_mm_mul_pd(_mm_unpacklo_pd(bd, cd), _mm_unpackhi_pd(cd, ad)));
  const __m128d hi = _RoundedPd(_mm_mul_pd(_mm_unpacklo_pd(cd, ad), _mm_unpackhi_pd(bd, cd)));
  const __m128d ab = _RoundedPd(_mm_mul_pd(_mm_unpacklo_pd(ad, bd), _mm_unpackhi_pd(bd, ad)));
  const __m128d t01 = _RoundedPd(_mm_mul_pd(lift01, _mm_sub_pd(lo, hi)));
  const double adxbdy = _mm_cvtsd_f64(ab), bdxady = _mm_cvtsd_f64(_mm_unpackhi_pd(ab, ab));
  const double det = (_mm_cvtsd_f64(t01) + _mm_cvtsd_f64(_mm_unpackhi_pd(t01, t01))) +
                     _Rounded(clift * (adxbdy - bdxady));
  // A cheaper test first, which implies the published one, so that every
  // answer is the same: each of the six products is a product of
  // differences of two points p, q, at most sqrt(lift_p lift_q) <= L, the
  // largest lift, so each of the three terms of the permanent is at most
  // 2 L^2 and the computed permanent at most 6 L^2 (1 + 7u) (the lifts,
  // products and sums each rounded once or twice).  With L^2 in
  // [2^-900, 2^1020] (no product's rounding is then absolute, and neither
  // the permanent nor det overflows) and kIccCheap = 6 kIccErrBoundA
  // (1 + 2^-40), whose slack covers those 7u and the three roundings of the
  // two tests, |det| > L^2 kIccCheap gives |det| > kIccErrBoundA permanent.
  // A NaN L or det fails it.  It almost always passes on inputs not close
  // to cocircular, and the permanent is then not formed.
  const double lmax = _Max(_Max(_mm_cvtsd_f64(lift01), _mm_cvtsd_f64(_mm_unpackhi_pd(lift01, lift01))), clift);
  const double lsq = _Rounded(lmax * lmax);
  if (__builtin_expect((lsq >= 0x1p-900) & (lsq <= 0x1p1020) & (_Abs(det) > _Rounded(lsq * kIccCheap)), 1))
    return det;
  const __m128d p01 = _RoundedPd(_mm_mul_pd(_mm_add_pd(_AbsPd(lo), _AbsPd(hi)), lift01));
  const double permanent = (_mm_cvtsd_f64(p01) + _mm_cvtsd_f64(_mm_unpackhi_pd(p01, p01))) +
                           _Rounded((_Abs(adxbdy) + _Abs(bdxady)) * clift);
  if (_Abs(det) > kIccErrBoundA * permanent) return det;
  return _InCircleTail(pa, pb, pc, pd, permanent);
}

inline double ZULExpShewchuk::_InSphereFirstStage(const double *pa, const double *pb, const double *pc,
                                                  const double *pd, const double *pe) {
  const double aex = pa[0] - pe[0], bex = pb[0] - pe[0], cex = pc[0] - pe[0], dex = pd[0] - pe[0];
  const double aey = pa[1] - pe[1], bey = pb[1] - pe[1], cey = pc[1] - pe[1], dey = pd[1] - pe[1];
  const double aez = pa[2] - pe[2], bez = pb[2] - pe[2], cez = pc[2] - pe[2], dez = pd[2] - pe[2];
  const double aexbey = _Rounded(aex * bey), bexaey = _Rounded(bex * aey);
  const double bexcey = _Rounded(bex * cey), cexbey = _Rounded(cex * bey);
  const double cexdey = _Rounded(cex * dey), dexcey = _Rounded(dex * cey);
  const double dexaey = _Rounded(dex * aey), aexdey = _Rounded(aex * dey);
  const double aexcey = _Rounded(aex * cey), cexaey = _Rounded(cex * aey);
  const double bexdey = _Rounded(bex * dey), dexbey = _Rounded(dex * bey);
  const double ab = aexbey - bexaey, bc = bexcey - cexbey, cd = cexdey - dexcey;
  const double da = dexaey - aexdey, ac = aexcey - cexaey, bd = bexdey - dexbey;
  const double abc = _Rounded(aez * bc) - _Rounded(bez * ac) + _Rounded(cez * ab);
  const double bcd = _Rounded(bez * cd) - _Rounded(cez * bd) + _Rounded(dez * bc);
  const double cda = _Rounded(cez * da) + _Rounded(dez * ac) + _Rounded(aez * cd);
  const double dab = _Rounded(dez * ab) + _Rounded(aez * bd) + _Rounded(bez * da);
  const double alift = _Rounded(aex * aex) + _Rounded(aey * aey) + _Rounded(aez * aez);
  const double blift = _Rounded(bex * bex) + _Rounded(bey * bey) + _Rounded(bez * bez);
  const double clift = _Rounded(cex * cex) + _Rounded(cey * cey) + _Rounded(cez * cez);
  const double dlift = _Rounded(dex * dex) + _Rounded(dey * dey) + _Rounded(dez * dez);
  const double det =
      (_Rounded(dlift * abc) - _Rounded(clift * dab)) + (_Rounded(blift * cda) - _Rounded(alift * bcd));
  // A cheaper test first, sufficient for the one below: with L the largest
  // lift, every |x y| product is at most L and every |z| at most sqrt(L)
  // (up to the few roundings of the lifts), so the permanent is at most
  // 6 L sqrt(L) (alift + blift + clift + dlift); the factor 6.001 covers the
  // roundings of both sides (a relative 1e-14 at most) with room to spare.
  // It accepts only where the permanent test accepts (fl(A x) is monotonic
  // in x), so it changes no result, and it needs a tenth of the work.
  // L >= 2^-300 keeps every quantity of the bound a normal number; an
  // infinite or NaN bound fails it and leaves the decision to the full test.
  const double lab = alift > blift ? alift : blift, lcd = clift > dlift ? clift : dlift;
  const double lmax = lab > lcd ? lab : lcd;
  if (__builtin_expect(lmax >= 0x1p-300, 1)) {
    const double bound =
        _Rounded(6.001 * (((alift + blift) + clift) + dlift)) * _Rounded(lmax * __builtin_sqrt(lmax));
    if (__builtin_expect(_Abs(det) > kIspErrBoundA * bound, 1)) return det;
  }
  const double aezp = _Abs(aez), bezp = _Abs(bez), cezp = _Abs(cez), dezp = _Abs(dez);
  const double abp = _Abs(aexbey) + _Abs(bexaey), bcp = _Abs(bexcey) + _Abs(cexbey);
  const double cdp = _Abs(cexdey) + _Abs(dexcey), dap = _Abs(dexaey) + _Abs(aexdey);
  const double acp = _Abs(aexcey) + _Abs(cexaey), bdp = _Abs(bexdey) + _Abs(dexbey);
  const double permanent =
      _Rounded((_Rounded(cdp * bezp) + _Rounded(bdp * cezp) + _Rounded(bcp * dezp)) * alift) +
      _Rounded((_Rounded(dap * cezp) + _Rounded(acp * dezp) + _Rounded(cdp * aezp)) * blift) +
      _Rounded((_Rounded(abp * dezp) + _Rounded(bdp * aezp) + _Rounded(dap * bezp)) * clift) +
      _Rounded((_Rounded(bcp * aezp) + _Rounded(acp * bezp) + _Rounded(abp * cezp)) * dlift);
  if (__builtin_expect(_Abs(det) > kIspErrBoundA * permanent, 1)) return det;
  return _InSphereTail(pa, pb, pc, pd, pe, permanent);
}

#endif  // ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE

inline double ZULExpShewchuk::orient2d(const double *pa, const double *pb, const double *pc,
                                       const double *pd) {
#if ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE
  return _Orient2dFirstStage(pa, pb, pc, pd);
#else
  return _Orient2d(pa, pb, pc, pd);
#endif
}

inline double ZULExpShewchuk::orient2d(const double *pa, const double *pb, const double *pc) {
  return orient2d(pa, pb, pc, pc);
}

inline double ZULExpShewchuk::orient3d(const double *pa, const double *pb, const double *pc, const double *pd,
                                       const double *pe, const double *pf) {
#if ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE
  return _Orient3dFirstStage(pa, pb, pc, pd, pe, pf);
#else
  return _Orient3d(pa, pb, pc, pd, pe, pf);
#endif
}

inline double ZULExpShewchuk::orient3d(const double *pa, const double *pb, const double *pc,
                                       const double *pd) {
  return orient3d(pa, pb, pc, pd, pd, pd);
}

inline double ZULExpShewchuk::incircle(const double *pa, const double *pb, const double *pc,
                                       const double *pd) {
#if ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE
  return _InCircleFirstStage(pa, pb, pc, pd);
#else
  return _InCircle(pa, pb, pc, pd);
#endif
}

inline double ZULExpShewchuk::insphere(const double *pa, const double *pb, const double *pc, const double *pd,
                                       double *pe) {
#if ZULEXP_SHEWCHUK_INLINE_FIRST_STAGE
  return _InSphereFirstStage(pa, pb, pc, pd, pe);
#else
  return _InSphere(pa, pb, pc, pd, pe);
#endif
}
