// Orientation of three points of the plane, decided exactly by the lazy
// cascade (dynamic filter, then intervals, then exact binary floats).
//
// Sign convention: ZULExpOrientation(p0, p1, p2) is
//   ZULExpPOSITIVE  when p2 lies to the left of the directed line p0 -> p1
//                   (p0, p1, p2 counterclockwise),
//   ZULExpNEGATIVE  when it lies to the right (clockwise),
//   ZULExpZERO      when the points are collinear or two of them coincide,
// that is the sign of (p1.x - p0.x)(p2.y - p0.y) - (p1.y - p0.y)(p2.x - p0.x).
// It is antisymmetric under swapping two points and invariant under cyclic
// permutation.  Exact for all finite coordinates; never ZULExpSIGNUNKNOWN.
// Infinite or NaN coordinates are outside the contract (the call returns,
// with no meaningful sign).
//
// Floating-point environment: the caller's exception flags are cleared and
// the stages' flags left set; the caller's rounding mode is the same on
// return as on entry (any of the four modes; on x86-64 each of the two
// rounding fields, x87 and MXCSR, gets its own mode back, even when the
// caller set them apart).  Allocation happens only when
// the exact stage runs.  Thread-safe: no shared state.
#pragma once

#include "curves/ZULExpPoint2D.h"
#include "numbers/ZULExpExport.h"
#include "numbers/ZULExpSign.h"

class ZULExpDynamic;
class ZULExpInterval;
class ZULExpFloatRingExtensionTS;

// The orientation as a computation object of the cascade.  It keeps
// references to the three points and must not outlive them.  Each stage can
// be run on its own: operator()<ZULExpDynamic>() and
// operator()<ZULExpInterval>() answer the exact sign or ZULExpSIGNUNKNOWN
// (never a wrong sign, provided no underflow or overflow was raised: run
// them with cleared flags and test FE_UNDERFLOW | FE_OVERFLOW afterwards);
// the interval stage sets FE_DOWNWARD, so run it inside a ZULExpRounding
// guard.  operator()<ZULExpFloatRingExtensionTS>() always decides.
class ZULEXP_API ZULExpOrientationComputation {
 public:
  ZULExpOrientationComputation(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1,
                               const ZULExpPoint2D& p2) noexcept
      : p0_(p0), p1_(p1), p2_(p2), overunderflow_(false) {}

  template <class T>
  ZULExpSign_t operator()() const;

  bool Overunderflow() const noexcept { return overunderflow_; }
  bool& overunderflow_status() noexcept { return overunderflow_; }

 private:
  const ZULExpPoint2D& p0_;
  const ZULExpPoint2D& p1_;
  const ZULExpPoint2D& p2_;
  bool overunderflow_;
};

extern template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpDynamic>() const;
extern template ZULEXP_API ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpInterval>() const;
extern template ZULEXP_API ZULExpSign_t
ZULExpOrientationComputation::operator()<ZULExpFloatRingExtensionTS>() const;

ZULEXP_API ZULExpSign_t ZULExpOrientation(const ZULExpPoint2D& p0, const ZULExpPoint2D& p1,
                                          const ZULExpPoint2D& p2);
