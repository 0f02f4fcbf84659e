/*
 * Implements the state handling of the curve classes: storing defining points, boxing a segment,
 * and working out an arc's turning direction on demand. An arc's orientation is computed on first
 * request and kept until a defining point changes. Each setter therefore stores its point and then
 * calls the virtual Reset, which brings the arc's caches back to their unset values.
 */
#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpObject2D.h"
#include "curves/ZULExpOrientation.h"
#include "curves/ZULExpSegment2D.h"
#include "numbers/ZULExpFPConfigInternal.h"

ZULExpObject2D::ZULExpObject2D(ZULExpPoint2D extremity1, ZULExpPoint2D extremity2)
    : extremity1_(extremity1), extremity2_(extremity2) {}
ZULExpObject2D::ZULExpObject2D(double x1, double y1, double x2, double y2) : extremity1_(x1, y1), extremity2_(x2, y2) {}
ZULExpObject2D::ZULExpObject2D(const ZULExpObject2D& other) = default;
ZULExpObject2D& ZULExpObject2D::operator=(const ZULExpObject2D& other) = default;
ZULExpObject2D::~ZULExpObject2D() = default;

void ZULExpObject2D::set_extremity1(ZULExpPoint2D p) {
  extremity1_ = p;
  // Virtual call: on an arc it drops the orientation derived from the old extremity, which
  // IsDegenerate would otherwise keep answering from.
  Reset();
}
void ZULExpObject2D::set_extremity2(ZULExpPoint2D p) {
  extremity2_ = p;
  Reset();
}
void ZULExpObject2D::ResetCache() const { Reset(); }
void ZULExpObject2D::Reset() const {}

// A segment from (3, 1) to (0, 2) gives {0, 3, 1, 2}.
ZULExpBoundingBox ZULExpSegment2D::ComputeBoundingBox() const {
  return {extr_x_min(), extr_x_max(), extr_y_min(), extr_y_max()};
}

// The constants' definitions, so that they exist (and are exported) as
// objects for callers that bind them to references.
const ZULExpObject2D::ObjectType ZULExpArc2D::kType;
const int ZULExpArc2D::kNbInputPoints;

ZULExpArc2D::ZULExpArc2D(ZULExpPoint2D extremity1, ZULExpPoint2D mid_point, ZULExpPoint2D extremity2,
                         bool is_mid_point)
    : ZULExpObject2D(extremity1, extremity2),
      mid_point_(mid_point),
      is_mid_point_(is_mid_point),
      orientation_cache_(ZULExpSIGNUNKNOWN),
      convexity_cache_(-2) {}
ZULExpArc2D::ZULExpArc2D(double x1, double y1, double xm, double ym, double x2, double y2, bool is_mid_point)
    : ZULExpArc2D(ZULExpPoint2D(x1, y1), ZULExpPoint2D(xm, ym), ZULExpPoint2D(x2, y2), is_mid_point) {}
// The cached answers are copied with the points they derive from, so they stay valid in the copy.
ZULExpArc2D::ZULExpArc2D(const ZULExpArc2D& other) = default;
ZULExpArc2D::ZULExpArc2D(ZULExpArc2D&& other) noexcept = default;
ZULExpArc2D& ZULExpArc2D::operator=(const ZULExpArc2D& other) = default;
ZULExpArc2D& ZULExpArc2D::operator=(ZULExpArc2D&& other) noexcept = default;
ZULExpArc2D::~ZULExpArc2D() = default;

void ZULExpArc2D::set_mid_point(const ZULExpPoint2D& p) {
  mid_point_ = p;
  Reset();
}

ZULExpObject2D::ObjectType ZULExpArc2D::Type() const { return Arc; }
// Negation leaves zero unchanged, so this answer does not depend on is_mid_point_.
bool ZULExpArc2D::IsDegenerate() const { return Orientation() == ZULExpZERO; }
bool ZULExpArc2D::IsCounterclockwise() const { return Orientation() == ZULExpPOSITIVE; }

ZULExpSign_t ZULExpArc2D::Orientation() const {
  if (orientation_cache_ != ZULExpSIGNUNKNOWN) return orientation_cache_;
  // For (1, 0), (0, 1), (-1, 0) the determinant is 2, hence positive; with is_mid_point_ false the
  // cached sign is negative.
  const ZULExpSign_t r = ZULExpOrientation(extremity1(), mid_point_, extremity2());
  // Travelling the other way round the circle reverses the direction.
  orientation_cache_ = is_mid_point_ ? r : static_cast<ZULExpSign_t>(-r);
  return orientation_cache_;
}

// Must restore the same unset values as the constructor.
void ZULExpArc2D::Reset() const {
  orientation_cache_ = ZULExpSIGNUNKNOWN;
  convexity_cache_ = -2;
}
