// The one checker of an arc's bounding box against the exact oracle: no
// side NaN; a degenerate arc gets the whole plane; the box holds both
// extremities, every extreme point of the circle that lies on the arc
// (exactly, through the exact center and squared radius) and every MPFR
// sample of the arc; optionally, each side without an extreme point inside
// the arc is the extremity's coordinate exactly, and each side that reaches
// one lies outside it by at most the radius bound's slack:
//
//   excess <= r (1e-13 + 2^-46 + 2^-39) + 2^-46 |c - e1| + 2^-51 (|c| + |side|)
//
// per axis (c that axis's center coordinate).  The derivation at the exact
// level: D, X, Y, K enter as bounds within 2^-49 relative (the exact type's
// LowerBound/UpperBound margin); s = sqrt(-lower(K)) is grown once by the
// factor 1 + 1e-13 (from s rounded down, one step already gives s*s >= U);
// r <= s / |D| then carries 1e-13 plus a few 2^-50 relative; the center's
// quotient X/D (origin e1) carries about 2^-48 relative of |c - e1|, the
// added origin and the final sum one rounding each.  A filtered stage
// finishes a box only when its enclosures of the radius and of the center
// are within 2^-40 of the radius each (else the next stage decides): the
// 2^-39 r term.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>

#include "ZULMathExactPredicates.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace zulexp_test {

struct BoxCheck {
  bool exact_sides = true;    // sides without an interior extreme equal an extremity's coordinate
  bool assert_tight = true;   // assert the slack bound on the sides that reach the circle
  int samples = 48;
};

// Figures gathered over many boxes.
struct BoxTally {
  long arcs = 0, degenerate = 0, sides_at_extreme = 0, exact_sides = 0, samples = 0;
  double worst_excess_in_r = 0;      // excess / r
  double worst_excess_in_bound = 0;  // excess / the slack bound
  std::string worst;
};

inline std::string Describe(const ArcInput& in) {
  std::ostringstream o;
  o.precision(17);
  o << "arc (" << in.x1 << ", " << in.y1 << ") (" << in.xm << ", " << in.ym << ") (" << in.x2 << ", " << in.y2
    << ") is_mid_point " << in.is_mid_point;
  return o.str();
}

inline std::string Describe(const ZULExpBoundingBox& b) {
  std::ostringstream o;
  o.precision(17);
  o << "box x [" << b.x_min << ", " << b.x_max << "] y [" << b.y_min << ", " << b.y_max << "]";
  return o.str();
}

inline bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

inline bool IsWholePlane(const ZULExpBoundingBox& b) {
  return SameBits(b.x_min, -DBL_MAX) && SameBits(b.x_max, DBL_MAX) && SameBits(b.y_min, -DBL_MAX) &&
         SameBits(b.y_max, DBL_MAX);
}

// Side k of the box in the oracle's extreme order (leftmost, rightmost,
// lowest, highest).
inline double Side(const ZULExpBoundingBox& b, int k) {
  return k == 0 ? b.x_min : k == 1 ? b.x_max : k == 2 ? b.y_min : b.y_max;
}

inline void CheckArcBox(const ArcInput& in, const ZULExpBoundingBox& box, const BoxCheck& opt, BoxTally& tally,
                        const std::string& where) {
  const std::string what = where + ": " + Describe(in) + " " + Describe(box);
  ++tally.arcs;
  for (int k = 0; k < 4; ++k) ASSERT_FALSE(std::isnan(Side(box, k))) << what;
  const ExactArc a = MakeExactArc(in.x1, in.y1, in.xm, in.ym, in.x2, in.y2, in.is_mid_point);
  if (a.orientation == 0) {
    // The whole plane; with infinite sides when no stage switched on could
    // even decide that the arc is degenerate.
    ++tally.degenerate;
    const bool infinite = box.x_min == -INFINITY && box.x_max == INFINITY && box.y_min == -INFINITY &&
                          box.y_max == INFINITY;
    EXPECT_TRUE(IsWholePlane(box) || infinite) << what;
    return;
  }
  EXPECT_LE(box.x_min, std::min(in.x1, in.x2)) << what;
  EXPECT_GE(box.x_max, std::max(in.x1, in.x2)) << what;
  EXPECT_LE(box.y_min, std::min(in.y1, in.y2)) << what;
  EXPECT_GE(box.y_max, std::max(in.y1, in.y2)) << what;
  ArcSampler sampler(a);
  const double ends[4] = {std::min(in.x1, in.x2), std::max(in.x1, in.x2), std::min(in.y1, in.y2),
                          std::max(in.y1, in.y2)};
  for (int k = 0; k < 4; ++k) {
    const double side = Side(box, k);
    const int outward = (k % 2 == 0) ? -1 : 1;  // min sides lie below, max sides above
    const int flag = ExtremeOnArc(a, k);
    if (flag != 1) {
      if (opt.exact_sides) {
        ++tally.exact_sides;
        EXPECT_TRUE(SameBits(side, ends[k])) << what << " side " << k << " should be the extremity's " << ends[k];
      }
      continue;
    }
    ++tally.sides_at_extreme;
    if (std::isinf(side)) {
      EXPECT_EQ(side > 0 ? 1 : -1, outward) << what << " side " << k;
      continue;
    }
    EXPECT_GE(outward * CompareWithExtreme(a, k, Exact(side)), 0)
        << what << " side " << k << " cuts the circle's extreme point off";
    const double excess = sampler.ExcessOver(k, side);
    const double r = sampler.Radius();
    const mpq_class& c = kExtremeDirection[k][0] != 0 ? a.cx : a.cy;
    const double cd = c.get_d();
    const double e1 = kExtremeDirection[k][0] != 0 ? in.x1 : in.y1;
    const double bound = r * (1e-13 + 0x1p-46 + 0x1p-39) + 0x1p-46 * std::fabs(cd - e1) +
                         0x1p-51 * (std::fabs(cd) + std::fabs(side));
    if (r > 0 && excess / r > tally.worst_excess_in_r) tally.worst_excess_in_r = excess / r;
    if (excess / bound > tally.worst_excess_in_bound) {
      tally.worst_excess_in_bound = excess / bound;
      tally.worst = what + " side " + std::to_string(k);
    }
    if (opt.assert_tight) {
      EXPECT_LE(excess, bound) << what << " side " << k << " excess/r " << excess / r;
    }
  }
  for (int j = 1; j < opt.samples; ++j) {
    sampler.Sample(j, opt.samples);
    ++tally.samples;
    const bool inside = mpfr_cmp_d(sampler.x(), box.x_min) >= 0 && mpfr_cmp_d(sampler.x(), box.x_max) <= 0 &&
                        mpfr_cmp_d(sampler.y(), box.y_min) >= 0 && mpfr_cmp_d(sampler.y(), box.y_max) <= 0;
    if (!inside) {
      ADD_FAILURE() << what << " sample " << j << "/" << opt.samples << " (" << mpfr_get_d(sampler.x(), MPFR_RNDN)
                    << ", " << mpfr_get_d(sampler.y(), MPFR_RNDN) << ") outside";
      return;
    }
  }
}

}  // namespace zulexp_test
