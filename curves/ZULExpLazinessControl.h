// ZULExpLazinessControl: the caller's record of a controlled lazy cascade,
// its stage switches and its decision counters.
//
// A default-made record has every stage switched on and every counter at 0.
// The library only reads the switches and increments counters; it never
// resets or allocates anything here, so one record may gather the
// statistics of many calls (of one thread at a time: the counters are plain
// integers).
//
// Stages, in order: the dynamic filter, intervals under directed rounding,
// the exact type.  A stage switched off is skipped; with the exact stage off
// a cascade whose filtered stages cannot decide answers ZULExpSIGNUNKNOWN.
// Each counter row holds the number of decisions made by each stage (index
// 0 dynamic, 1 interval, 2 exact), for one kind of step.
#pragma once

#include <cstdint>

#include "numbers/ZULExpExport.h"

class ZULExpLazinessControl {
 public:
  bool use_dynamic = true, use_interval = true, use_exact = true;  // stage switches
  std::uint32_t intersections[3] = {};  // decisions by stage: dynamic, interval, exact
  std::uint32_t crossings[3] = {};
  std::uint32_t comparisons[3] = {};

  // Writes the three rows to standard output as percentages of each row's
  // total (0.00 throughout for a row without decisions):
  //   "Statistics (%):   Dynamic \t\t Interval \t\t Exact\n", then per row
  //   its 19-character label and each share as "%6.2f \t\t\t", then "\n".
  ZULEXP_API void PrintStatistics() const;
};
