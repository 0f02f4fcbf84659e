// The error bounds and the small fixed-length expansion kernels of the
// adaptive predicates.  Private to the library: every function here relies on
// each operation being rounded once, to nearest, in double precision, which
// only the library's own flags guarantee (see ZULExpErrorFreeInternal.h), so
// nothing here may appear in a public header.
#pragma once

#include "numbers/ZULExpFPConfigInternal.h"
#include "predicates/ZULExpErrorFreeInternal.h"

namespace zulexp_shewchuk {

// The error-free transformations, shared with the expansion numbers.
using zulexp_eft::FastTwoSum;
using zulexp_eft::kSplitter;
using zulexp_eft::Split;
using zulexp_eft::Square;
using zulexp_eft::TwoDiff;
using zulexp_eft::TwoDiffTail;
using zulexp_eft::TwoProduct;
using zulexp_eft::TwoProductPresplit;
using zulexp_eft::TwoProductTailPresplit;
using zulexp_eft::TwoSum;
using zulexp_eft::TwoSumTail;

// Error bounds of the adaptive predicates, with eps = 2^-53.  Each is the
// double that the formula yields in double arithmetic (checked against its
// decimal value by the tests); the derivations are those of the published
// adaptive predicates: stage A bounds the error of the plain floating-point
// determinant relative to its permanent, stage B the error of the estimate of
// the exact determinant of the rounded differences, stage C the error of the
// first-order correction by the difference tails, and kResultErrBound the
// rounding of the corrected value itself.
inline constexpr double kEpsilon = 1.1102230246251565e-16;  // 2^-53
inline constexpr double kResultErrBound = (3.0 + 8.0 * kEpsilon) * kEpsilon;
inline constexpr double kCcwErrBoundA = (3.0 + 16.0 * kEpsilon) * kEpsilon;
inline constexpr double kCcwErrBoundB = (2.0 + 12.0 * kEpsilon) * kEpsilon;
inline constexpr double kCcwErrBoundC = (9.0 + 64.0 * kEpsilon) * kEpsilon * kEpsilon;
inline constexpr double kO3dErrBoundA = (7.0 + 56.0 * kEpsilon) * kEpsilon;
inline constexpr double kO3dErrBoundB = (3.0 + 28.0 * kEpsilon) * kEpsilon;
inline constexpr double kO3dErrBoundC = (26.0 + 288.0 * kEpsilon) * kEpsilon * kEpsilon;
inline constexpr double kIccErrBoundA = (10.0 + 96.0 * kEpsilon) * kEpsilon;
inline constexpr double kIccErrBoundB = (4.0 + 48.0 * kEpsilon) * kEpsilon;
inline constexpr double kIccErrBoundC = (44.0 + 576.0 * kEpsilon) * kEpsilon * kEpsilon;
inline constexpr double kIspErrBoundA = (16.0 + 224.0 * kEpsilon) * kEpsilon;
inline constexpr double kIspErrBoundB = (5.0 + 72.0 * kEpsilon) * kEpsilon;
inline constexpr double kIspErrBoundC = (71.0 + 1408.0 * kEpsilon) * kEpsilon * kEpsilon;

// The constants are written as constexpr formulas; pin them to the decimal
// values the documentation gives, so a change of formula cannot go unnoticed.
static_assert(kEpsilon == 0x1p-53);
static_assert(kResultErrBound == 3.3306690738754706e-16);
static_assert(kCcwErrBoundA == 3.3306690738754716e-16);
static_assert(kCcwErrBoundB == 2.2204460492503146e-16);
static_assert(kCcwErrBoundC == 1.1093356479670487e-31);
static_assert(kO3dErrBoundA == 7.771561172376103e-16);
static_assert(kO3dErrBoundB == 3.330669073875473e-16);
static_assert(kO3dErrBoundC == 3.2047474274603644e-31);
static_assert(kIccErrBoundA == 1.1102230246251577e-15);
static_assert(kIccErrBoundB == 4.440892098500632e-16);
static_assert(kIccErrBoundC == 5.423418723394464e-31);
static_assert(kIspErrBoundA == 1.7763568394002532e-15);
static_assert(kIspErrBoundB == 5.551115123125792e-16);
static_assert(kIspErrBoundC == 8.751425667295619e-31);

// ---- Small fixed-length expansions ------------------------------------------
// (a1 + a0) - b = x2 + x1 + x0, a nonoverlapping expansion when (a1, a0) is.
inline void TwoOneDiff(double a1, double a0, double b, double& x2, double& x1, double& x0) {
  double i;
  TwoDiff(a0, b, i, x0);
  TwoSum(a1, i, x2, x1);
}
inline void TwoOneSum(double a1, double a0, double b, double& x2, double& x1, double& x0) {
  double i;
  TwoSum(a0, b, i, x0);
  TwoSum(a1, i, x2, x1);
}
// (a1 + a0) - (b1 + b0) as the four components x[0] < ... < x[3].
inline void TwoTwoDiff(double a1, double a0, double b1, double b0, double* x) {
  double j, r0;
  TwoOneDiff(a1, a0, b0, j, r0, x[0]);
  TwoOneDiff(j, r0, b1, x[3], x[2], x[1]);
}
inline void TwoTwoSum(double a1, double a0, double b1, double b0, double* x) {
  double j, r0;
  TwoOneSum(a1, a0, b0, j, r0, x[0]);
  TwoOneSum(j, r0, b1, x[3], x[2], x[1]);
}
// The exact 2x2 determinant a * d - b * c as four components (Two-Product of
// each product, then Two-Two-Diff).
inline void ExactCross(double a, double d, double b, double c, double* x) {
  double ad1, ad0, bc1, bc0;
  TwoProduct(a, d, ad1, ad0);
  TwoProduct(b, c, bc1, bc0);
  TwoTwoDiff(ad1, ad0, bc1, bc0, x);
}
// (a1 + a0) * b as four components.
inline void TwoOneProduct(double a1, double a0, double b, double* x) {
  double b_hi, b_lo, i, j, r0, k;
  Split(b, b_hi, b_lo);
  TwoProductPresplit(a0, b, b_hi, b_lo, i, x[0]);
  TwoProductPresplit(a1, b, b_hi, b_lo, j, r0);
  TwoSum(i, r0, k, x[1]);
  FastTwoSum(j, k, x[3], x[2]);
}

// A bit operation (andpd), never a branch: the filters run it on every call.
inline double Abs(double a) { return __builtin_fabs(a); }

// ---- Expansion kernels (ZULExpShewchukExpansions.cpp) -----------------------
// The two routines the predicates are built on, as hidden functions so that
// calls from inside the library are direct.  Same contracts as the exported
// ZULExpShewchuk members of the same names.
int FastExpansionSumZeroelim(int elen, const double* e, int flen, const double* f, double* h);
// The same sum, with Estimate(length, h) of the result stored in estimate,
// formed during the merge (the same value bit for bit).
int FastExpansionSumZeroelimEstimate(int elen, const double* e, int flen, const double* f, double* h,
                                     double& estimate);
int ScaleExpansionZeroelim(int elen, const double* e, double b, double* h);
// One scaling h = e * b of ScaleExpansionZeroelimMulti (same contract as
// ScaleExpansionZeroelim); len receives the length.
struct ScaleJob {
  int elen;
  const double* e;
  double b;
  double* h;
  int len;
};
// count independent scalings, each bit for bit as ScaleExpansionZeroelim
// computes it: jobs 2k and 2k + 1 run together in the two lanes of the SSE2
// registers, in the order given (a caller puts consumers of one call's
// results well after their producers).  Inputs may be shared; no output may
// alias any input of any job.
void ScaleExpansionZeroelimMulti(int count, ScaleJob* jobs);
inline double Estimate(int elen, const double* e) {
  double q = e[0];
  for (int i = 1; i < elen; ++i) q += e[i];
  return q;
}

// Ping-pong accumulator over two caller-provided arrays: Add merges an
// expansion into the running sum, which then lives in the other array.  Both
// arrays need room for the total length of everything added.  Starts empty
// (the first Add copies) unless Set records a sum written into Now().
class ExpansionAccumulator {
 public:
  ExpansionAccumulator(double* a, double* b) : now_(a), other_(b) {}
  void Set(int len) { len_ = len; }
  double* Now() { return now_; }
  int Length() const { return len_; }
  void Add(int elen, const double* e) {
    if (len_ == 0) {
      for (int i = 0; i < elen; ++i) now_[i] = e[i];
      len_ = elen;
      return;
    }
    len_ = FastExpansionSumZeroelim(len_, now_, elen, e, other_);
    double* t = now_;
    now_ = other_;
    other_ = t;
  }
  double Last() const { return now_[len_ - 1]; }

 private:
  double* now_;
  double* other_;
  int len_ = 0;
};

}  // namespace zulexp_shewchuk
