// The caller-visible records of the intersection functions: the laziness
// record's statistics line by line, byte for byte, and the defaults of the
// options, the laziness record and the intersection point.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "curves/ZULExpLazinessControl.h"
#include "kernels/ZULExpIntersectOptions.h"
#include "kernels/ZULExpIntersectionPoint.h"

namespace {

// Compares the text PrintStatistics writes to standard output with literal strings, then checks
// the values that freshly constructed records hold. Printed brackets one call with gtest's stdout
// capture and flushes stdio before it fetches the text, which the statistics tests compare whole
// or slice by slice. The default tests read the fields directly and need no capture. Each test
// builds its own records, so counts do not carry over from one to the next.
std::string Printed(const ZULExpLazinessControl& control) {
  testing::internal::CaptureStdout();
  control.PrintStatistics();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Kept as an array, not a pointer, so that sizeof gives its length at compile time; the users
// subtract 1 for the terminating null.
const char kHeader[] = "Statistics (%):   Dynamic \t\t Interval \t\t Exact\n";
const char kZeros[] = "  0.00 \t\t\t  0.00 \t\t\t  0.00 \t\t\t\n";

// Index 0, 1 and 2 of each counter array is the dynamic, interval and exact stage, in the order of
// the printed columns.
struct StatisticsCase {
  const char* name;
  std::uint32_t intersections[3], crossings[3], comparisons[3];
  const char* expected;  // the whole output
};

// The shares are of each row's own total; a row without decisions prints
// 0.00 (no division by zero); rows whose counters sum past 2^32 still give
// the right shares (the total is not a 32-bit sum).
const StatisticsCase kStatistics[] = {
    {"fresh record",
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     "Statistics (%):   Dynamic \t\t Interval \t\t Exact\n"
     "  Intersections:     0.00 \t\t\t  0.00 \t\t\t  0.00 \t\t\t\n"
     "  Crossings:         0.00 \t\t\t  0.00 \t\t\t  0.00 \t\t\t\n"
     "  Comparisons:       0.00 \t\t\t  0.00 \t\t\t  0.00 \t\t\t\n"},
    {"intersections 3 1 0",
     {3, 1, 0},
     {0, 0, 0},
     {0, 0, 0},
     "Statistics (%):   Dynamic \t\t Interval \t\t Exact\n"
     "  Intersections:    75.00 \t\t\t 25.00 \t\t\t  0.00 \t\t\t\n"
     "  Crossings:         0.00 \t\t\t  0.00 \t\t\t  0.00 \t\t\t\n"
     "  Comparisons:       0.00 \t\t\t  0.00 \t\t\t  0.00 \t\t\t\n"},
    {"one row each, thirds and all-exact",
     {0, 0, 7},
     {1, 2, 0},
     {1, 1, 1},
     "Statistics (%):   Dynamic \t\t Interval \t\t Exact\n"
     "  Intersections:     0.00 \t\t\t  0.00 \t\t\t100.00 \t\t\t\n"
     "  Crossings:        33.33 \t\t\t 66.67 \t\t\t  0.00 \t\t\t\n"
     "  Comparisons:      33.33 \t\t\t 33.33 \t\t\t 33.33 \t\t\t\n"},
    {"counters summing past 2^32",
     {0xFFFFFFFFu, 0xFFFFFFFFu, 2},
     {0, 0, 0},
     {0x80000000u, 0x80000000u, 0},
     "Statistics (%):   Dynamic \t\t Interval \t\t Exact\n"
     "  Intersections:    50.00 \t\t\t 50.00 \t\t\t  0.00 \t\t\t\n"
     "  Crossings:         0.00 \t\t\t  0.00 \t\t\t  0.00 \t\t\t\n"
     "  Comparisons:      50.00 \t\t\t 50.00 \t\t\t  0.00 \t\t\t\n"},
};

TEST(LazinessStatistics, PrintsEachRowAsSharesByteForByte) {
  for (const StatisticsCase& c : kStatistics) {
    SCOPED_TRACE(c.name);
    ZULExpLazinessControl control;
    for (int i = 0; i < 3; ++i) {
      control.intersections[i] = c.intersections[i];
      control.crossings[i] = c.crossings[i];
      control.comparisons[i] = c.comparisons[i];
    }
    // The large row 0xFFFFFFFF + 0xFFFFFFFF + 2 is exactly 2^33, which is 0 in 32 bits: a wrapped
    // total would look like a row without decisions instead of 50.00, 50.00 and 0.00.
    EXPECT_EQ(Printed(control), c.expected);
  }
}

TEST(LazinessStatistics, HeaderLabelsAndLayout) {
  const std::string out = Printed(ZULExpLazinessControl());
  // Fatal, because the offsets below are counted from the end of this header.
  ASSERT_EQ(out.compare(0, sizeof(kHeader) - 1, kHeader), 0) << out;
  // Three rows after the header: a 19-character label, then the shares.
  const char* const labels[3] = {"  Intersections:   ", "  Crossings:       ", "  Comparisons:     "};
  std::size_t at = sizeof(kHeader) - 1;
  for (const char* label : labels) {
    // Guards the test's own table: the slices below step by 19 characters, so a label of another
    // length would shift the later rows.
    ASSERT_EQ(std::string(label).size(), 19u);
    EXPECT_EQ(out.substr(at, 19), label);
    EXPECT_EQ(out.substr(at + 19, sizeof(kZeros) - 1), kZeros);
    at += 19 + sizeof(kZeros) - 1;
  }
  EXPECT_EQ(at, out.size()) << "nothing after the third row";
}

TEST(LazinessStatistics, PrintingChangesNothing) {
  ZULExpLazinessControl control;
  // One switch and one counter are moved off their defaults, so a print that reset the record
  // would show up as well as one that altered it.
  control.use_interval = false;
  control.crossings[1] = 5;
  (void)Printed(control);
  EXPECT_TRUE(control.use_dynamic);
  EXPECT_FALSE(control.use_interval);
  EXPECT_TRUE(control.use_exact);
  EXPECT_EQ(control.crossings[1], 5u);
  EXPECT_EQ(control.intersections[0] + control.intersections[1] + control.intersections[2], 0u);
}

TEST(RecordDefaults, OptionsAreAllOff) {
  // A const object without an initializer compiles only if the class supplies a constructor or
  // member initializers, so the values checked come from the type and not from the test.
  const ZULExpIntersectOptions o;
  EXPECT_FALSE(o.compute_crossings);
  EXPECT_FALSE(o.sort_points);
  EXPECT_FALSE(o.strict);
  EXPECT_FALSE(o.crossings_at_extremities);
  EXPECT_FALSE(o.conversion_flag);
}

TEST(RecordDefaults, LazinessHasEveryStageOnAndNoCounts) {
  const ZULExpLazinessControl c;
  EXPECT_TRUE(c.use_dynamic);
  EXPECT_TRUE(c.use_interval);
  EXPECT_TRUE(c.use_exact);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.intersections[i], 0u) << i;
    EXPECT_EQ(c.crossings[i], 0u) << i;
    EXPECT_EQ(c.comparisons[i], 0u) << i;
  }
}

TEST(RecordDefaults, IntersectionPointIsTheEmptyPoint) {
  const ZULExpIntersectionPoint p;
  EXPECT_EQ(p.object1, nullptr);
  EXPECT_EQ(p.object2, nullptr);
  // ExpectMatches in the segment pair test expects the same 666 indices, and the same crossing of
  // -2, in points that were filled.
  EXPECT_EQ(p.index1, 666u);
  EXPECT_EQ(p.index2, 666u);
  EXPECT_EQ(p.location_id, 0u);
  EXPECT_EQ(p.x, 666.0);
  EXPECT_EQ(p.y, 666.0);
  // -2 lies outside the positions 0, 1 and 2 used for points on a segment, so an unset position
  // cannot be mistaken for an extremity.
  EXPECT_EQ(p.position1, -2);
  EXPECT_EQ(p.position2, -2);
  EXPECT_EQ(p.crossing, -2);
  EXPECT_FALSE(p.defined);
  EXPECT_FALSE(p.shared_defining_point);
  EXPECT_FALSE(p.touching);
  EXPECT_FALSE(p.overlap_end);
}

}  // namespace
