// Adaptive-precision floating-point expansion arithmetic and the robust
// geometric predicates built on it (after Shewchuk, "Adaptive Precision
// Floating-Point Arithmetic and Fast Robust Geometric Predicates", 1997).
#pragma once

#include "numbers/ZULExpExport.h"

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

  // ---- Orientation ----
  // (pa - pc) x (pb - pd): the x component of pa - pc times the y component of
  // pb - pd, minus the converse.
  static double orient2d(const double *pa, const double *pb, const double *pc, const double *pd);
  // (pa - pc) x (pb - pc): positive when pa, pb, pc are counterclockwise.
  static double orient2d(const double *pa, const double *pb, const double *pc);
  // The same value as orient2d(pa, pb, pc), always evaluated exactly.
  static double orient2dexact(const double *pa, const double *pb, const double *pc);
  // det(pa - pd, pb - pe, pc - pf) = a . (b x c).
  static double orient3d(const double *pa, const double *pb, const double *pc, const double *pd,
                         const double *pe, const double *pf);
  // det(pa - pd, pb - pd, pc - pd): positive when pd is below the plane
  // through pa, pb, pc (see the convention above).
  static double orient3d(const double *pa, const double *pb, const double *pc, const double *pd);
  // The same value as orient3d(pa, pb, pc, pd), always evaluated exactly.
  static double orient3dexact(const double *pa, const double *pb, const double *pc, const double *pd);

  // ---- In-circle and in-sphere ----
  static double incircle(const double *pa, const double *pb, const double *pc, const double *pd);
  static double incircleexact(const double *pa, const double *pb, const double *pc, const double *pd);
  // pe is read only (declared non-const for compatibility).
  static double insphere(const double *pa, const double *pb, const double *pc, const double *pd, double *pe);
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
};
