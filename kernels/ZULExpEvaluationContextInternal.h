// The evaluation context that every intersection entry point builds on its
// stack from the caller's options and laziness record, and hands to the
// drivers and kernels, which read it and never the options.  The flag bytes
// are in the order the kernels read them, which is not the options' order.
#pragma once

#include "curves/ZULExpLazinessControl.h"
#include "kernels/ZULExpIntersectOptions.h"

struct ZULExpEvaluationContext {
  ZULExpEvaluationContext(const ZULExpIntersectOptions& options, ZULExpLazinessControl& control) noexcept
      : laziness(&control),
        compute_crossings(options.compute_crossings),
        crossings_at_extremities(options.crossings_at_extremities),
        sort_points(options.sort_points),
        strict(options.strict),
        conversion_flag(options.conversion_flag) {}

  ZULExpLazinessControl* laziness;
  bool compute_crossings;
  bool crossings_at_extremities;
  bool sort_points;
  bool strict;
  bool conversion_flag;
  // Reserved for the batch drivers.
  bool driver_flag1 = false;
  bool driver_flag2 = false;
};
