#include "curves/ZULExpLazinessControl.h"

#include <cstdio>

#include "numbers/ZULExpFPConfigInternal.h"

// Each row as percentages of its own total, 0.00 for a row without
// decisions; the totals are formed in double precision, so rows whose
// counters sum past 2^32 still print the right shares.
void ZULExpLazinessControl::PrintStatistics() const {
  std::printf("Statistics (%%):   Dynamic \t\t Interval \t\t Exact\n");
  const char* const labels[3] = {"  Intersections:   ", "  Crossings:       ", "  Comparisons:     "};
  const std::uint32_t* const rows[3] = {intersections, crossings, comparisons};
  for (int i = 0; i < 3; ++i) {
    std::printf("%s", labels[i]);
    const std::uint32_t* row = rows[i];
    const double sum = static_cast<double>(row[0]) + static_cast<double>(row[1]) + static_cast<double>(row[2]);
    for (int j = 0; j < 3; ++j) std::printf("%6.2f \t\t\t", sum == 0.0 ? 0.0 : 100.0 * row[j] / sum);
    std::printf("\n");
  }
}
