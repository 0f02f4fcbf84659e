// Points next to the end of the double range: a common point whose exact
// abscissa or ordinate lies just inside -DBL_MAX comes back as a finite
// double within the conversion tolerance, in every caller rounding mode,
// with all stages and with the exact stage alone.  The cases are the
// fuzzer's reproducers (hexadecimal floats), checked against the exact
// expectation of the pair tests.
//
// The exact conversion's walk from an estimate that is not finite starts
// at 0 and doubles its steps; a step past the end of the range stops at
// the largest double, so such a coordinate stays finite, and a point beyond
// the range comes back infinite in every mode (before, the walk ended with
// an infinity there, or never ended in a mode that rounds the overflow to
// DBL_MAX).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "intersect/ZULExpIntersect.h"
#include "support/ExactOracle.h"
#include "support/PairReference.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::curve_pairs::Built;
using zulexp_test::curve_pairs::Curve;

constexpr double kMax = 0x1.fffffffffffffp+1023;

struct Case {
  const char* name;
  Curve first, second;
};

const Case kCases[] = {
    {"segments, crossing at an abscissa two ulps inside -DBL_MAX",
     {false, {0.0, 0.0, -kMax, -1.0}},
     {false, {-0x1.ffffffffffffdp+1023, -2.0, -0x1.ffffffffffffdp+1023, 2.0}}},
    {"segment and arc",
     {false, {0.0, -2.0, -kMax, -1.0}},
     {true, {-kMax, -1.0, -kMax, 0.0, -0x1.ffffffffffffdp+1023, 0.0}, true}},
    {"arc and segment",
     {true, {-kMax, -1.0, -kMax, 0.0, -0x1.ffffffffffffdp+1023, 0.0}, true},
     {false, {0.0, -2.0, -kMax, -1.0}}},
    {"arcs, the second the long way round",
     {true, {-0x1p+0, 0.0, -kMax, -0x1.0000000000001p+0, 0x1.6cd8p-984, 0x1.6cd8p-984}, true},
     {true, {-0x1.ffffffffffffep+1023, -0x1p+0, -0x1p+0, 0.0, 0x1.05p-1010, 0.0}, false}},
};

TEST(RangeEdge, PointsJustInsideTheRangeStayFinite) {
  for (const Case& k : kCases) {
    const zulexp_test::curve_pairs::Reference ref = zulexp_test::curve_pairs::ExpectAny(k.first, k.second, false);
    const Built a(k.first), b(k.second);
    const double origin[2] = {k.first.v[0], k.first.v[1]};
    for (int mode : zulexp_test::kRoundingModes) {
      for (bool exact_only : {false, true}) {
        const std::string what = std::string(k.name) + ", " + zulexp_test::RoundingModeName(mode) +
                                 (exact_only ? ", exact stage alone" : ", all stages");
        ZULExpLazinessControl control;
        if (exact_only) control.use_dynamic = control.use_interval = false;
        ZULExpIntersectionPoint p[2];
        int status;
        {
          zulexp_test::ScopedRoundingMode m(mode);
          status = ZULExpIntersect(a.object(), b.object(), ZULExpIntersectOptions{}, control, p[0], p[1]);
        }
        ASSERT_EQ(status, ref.status) << what;
        for (int i = 0; i < status; ++i) {
          // The record order may differ from the reference's: match by
          // positions.
          const zulexp_test::curve_pairs::RefPoint* r = nullptr;
          for (const auto& q : ref.p) {
            if (q.set && q.pos1 == p[i].position1 && q.pos2 == p[i].position2) r = &q;
          }
          ASSERT_NE(r, nullptr) << what;
          EXPECT_TRUE(zulexp_test::WithinUlpsOf(p[i].x, r->p.x, origin[0], 4)) << what << ": x " << p[i].x;
          EXPECT_TRUE(zulexp_test::WithinUlpsOf(p[i].y, r->p.y, origin[1], 4)) << what << ": y " << p[i].y;
        }
      }
    }
  }
}

// Two arcs whose common point has an abscissa beyond DBL_MAX: +infinity in
// every caller mode.  In the modes that round an overflow to DBL_MAX
// (downward, toward zero) the conversion's walk stops growing at DBL_MAX
// and never ends: run this test only with the fix.
TEST(RangeEdge, PointBeyondTheRangeIsInfiniteInEveryMode) {
  const Curve first{true,
                    {0x1.72b4e764fe7fep+327, 0x1.e059489b9e753p+792, 0x1.1957ee9d11284p-61, 0x1.85ee738cc84bbp+775,
                     -0x1.a60e075211488p-295, -0x1.17d9363c20375p-456},
                    false};
  const Curve second{true,
                     {-0x1.77bfeb8bcc109p+714, 0x0.81e5ddcde6cf1p-1022, 0x1.f3dc5b87a74adp+746,
                      0x1.155c2a6f97336p-29, -0x1.75de655508af5p-108, 0x1.1597608ebe367p-541},
                     true};
  const Built a(first), b(second);
  for (int mode : zulexp_test::kRoundingModes) {
    ZULExpLazinessControl control;
    ZULExpIntersectionPoint p1, p2;
    int status;
    {
      zulexp_test::ScopedRoundingMode m(mode);
      status = ZULExpIntersect(a.object(), b.object(), ZULExpIntersectOptions{}, control, p1, p2);
    }
    ASSERT_EQ(status, 1) << zulexp_test::RoundingModeName(mode);
    EXPECT_EQ(p1.x, INFINITY) << zulexp_test::RoundingModeName(mode);
    EXPECT_TRUE(std::isfinite(p1.y)) << zulexp_test::RoundingModeName(mode);
  }
}

}  // namespace
