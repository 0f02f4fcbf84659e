// What the table-driven pair tests share: the switches of one run of a pair
// entry, its outcome, the run itself, the comparison of the two curve
// orders, and the exact placement of lattice configurations.
#pragma once

#include <gtest/gtest.h>
#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "kernels/ZULExpPairCascadeInternal.h"
#include "support/ExactOracle.h"

namespace zulexp_test {

struct Switches {
  bool dynamic = true, interval = true, exact = true;
  bool strict = false, sort_points = false;
  bool conversion = false;
  bool crossings = false, at_extremities = false;

  // The stage switches into a laziness record, the rest as options.
  void SetStages(ZULExpLazinessControl& control) const {
    control.use_dynamic = dynamic;
    control.use_interval = interval;
    control.use_exact = exact;
  }
  ZULExpIntersectOptions Options() const {
    ZULExpIntersectOptions options;
    options.strict = strict;
    options.sort_points = sort_points;
    options.conversion_flag = conversion;
    options.compute_crossings = crossings;
    options.crossings_at_extremities = at_extremities;
    return options;
  }
};

struct Outcome {
  int status = 0;
  ZULExpIntersectionPoint p[2];
  ZULExpLazinessControl control;
};

// One run of the pair entry of the two curves' types.
inline Outcome RunPair(const ZULExpObject2D& first, const ZULExpObject2D& second, const Switches& w) {
  Outcome out;
  w.SetStages(out.control);
  const ZULExpIntersectOptions options = w.Options();
  const ZULExpEvaluationContext context(options, out.control);
  out.status = ZULExpIntersectPairOfCurves(first, second, context, out.p[0], out.p[1]);
  return out;
}

inline std::uint32_t RowSum(const std::uint32_t* row) { return row[0] + row[1] + row[2]; }

inline bool IsEmpty(const ZULExpIntersectionPoint& p) {
  const ZULExpIntersectionPoint e;
  return !p.defined && p.x == e.x && p.y == e.y && p.position1 == -2 && p.position2 == -2 &&
         p.object1 == nullptr;
}

// (b, a) against (a, b): the same status and the same set of points,
// positions exchanged, shared points bit for bit.
inline void ExpectSwapped(const Outcome& ab, const Outcome& ba, const std::string& what) {
  ASSERT_EQ(ab.status, ba.status) << what;
  for (const ZULExpIntersectionPoint& p : ab.p) {
    if (!p.defined) continue;
    bool found = false;
    for (const ZULExpIntersectionPoint& q : ba.p) {
      if (!q.defined || q.position1 != p.position2 || q.position2 != p.position1) continue;
      if (q.shared_defining_point != p.shared_defining_point || q.touching != p.touching ||
          q.overlap_end != p.overlap_end)
        continue;
      if (p.shared_defining_point && !(q.x == p.x && q.y == p.y)) continue;
      found = true;
    }
    EXPECT_TRUE(found) << what << ": point (" << p.x << ", " << p.y << ") missing in the other order";
  }
}

// A lattice configuration moved to scale and offset.
struct Transform {
  const char* name;
  double scale, offset_x, offset_y;
};

// Lattice value c becomes c scale + offset; false unless that is exact.
inline bool Place(int c, double scale, double offset, double& out) {
  const mpq_class exact = mpq_class(c) * Exact(scale) + Exact(offset);
  out = exact.get_d();
  return std::isfinite(out) && Exact(out) == exact;
}

}  // namespace zulexp_test
