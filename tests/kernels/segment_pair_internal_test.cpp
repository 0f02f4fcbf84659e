// The segment-segment pair entry against an exact rational reference.
//
// Configurations are written on an integer lattice, so that shared points
// are shared bit for bit and T-junctions lie exactly on the other segment;
// each is scaled (powers of two, and an odd factor whose products need more
// than 53 bits), moved far from the origin, and perturbed by one and two
// ulps in each coordinate.  One checker runs every case through the entry
// in both curve orders and under several stage switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "kernels/ZULExpPairCascadeInternal.h"
#include "support/ExactOracle.h"
#include "support/CurvePairFixtures.h"
#include "support/PairCheck.h"
#include "support/PairConfigs.h"
#include "support/PairReference.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::ExpectSwapped;
using zulexp_test::IsEmpty;
using zulexp_test::Outcome;
using zulexp_test::Place;
using zulexp_test::RowSum;
using zulexp_test::Switches;
using zulexp_test::Transform;
using Config = zulexp_test::SegmentPairConfig;
const auto& kConfigs = zulexp_test::kSegmentPairConfigs;
const auto& kTransforms = zulexp_test::kSegmentPairTransforms;

using zulexp_test::Exact;
using zulexp_test::P2;

using namespace zulexp_test::segment_pairs;

// ---- running the entry ----------------------------------------------------------------

Outcome RunPair(const Seg& s1, const Seg& s2, const Switches& w) {
  const ZULExpSegment2D c1(s1.a.c[0], s1.a.c[1], s1.b.c[0], s1.b.c[1]);
  const ZULExpSegment2D c2(s2.a.c[0], s2.a.c[1], s2.b.c[0], s2.b.c[1]);
  return zulexp_test::RunPair(c1, c2, w);
}

// The outcome of a decided call against the reference, slot by slot.
void ExpectMatches(const Outcome& o, const Reference& ref, const double* origin, const std::string& what) {
  // A fatal failure leaves only this function, not its caller; that is why the loops over many
  // cases test HasFailure themselves.
  ASSERT_EQ(o.status, ref.status) << what;
  for (int i = 0; i < 2; ++i) {
    const RefPoint& r = ref.p[i];
    const ZULExpIntersectionPoint& p = o.p[i];
    SCOPED_TRACE(what + " point " + std::to_string(i + 1));
    if (!r.set) {
      EXPECT_TRUE(IsEmpty(p));
      continue;
    }
    ASSERT_TRUE(p.defined);
    EXPECT_EQ(p.position1, r.pos1);
    EXPECT_EQ(p.position2, r.pos2);
    EXPECT_EQ(p.shared_defining_point, r.shared);
    EXPECT_EQ(p.touching, r.touching);
    EXPECT_EQ(p.overlap_end, r.overlap_end);
    // The crossing and both indices must keep their defaults even in a filled point.
    EXPECT_EQ(p.crossing, -2);
    EXPECT_EQ(p.index1, 666u);
    EXPECT_EQ(p.index2, 666u);
    if (r.shared) {
      // Copied bit for bit.
      EXPECT_TRUE(Exact(p.x) == r.x && Exact(p.y) == r.y) << p.x << " " << p.y;
    } else {
      // The origin is extremity1 of whichever curve was passed first, so callers have to choose it
      // to match the argument order.
      EXPECT_TRUE(zulexp_test::WithinUlpsOf(p.x, r.x, origin[0], 4)) << p.x << " vs " << r.x.get_d();
      EXPECT_TRUE(zulexp_test::WithinUlpsOf(p.y, r.y, origin[1], 4)) << p.y << " vs " << r.y.get_d();
    }
  }
}

int g_cases = 0;
int g_filtered_undecided = 0;

// The one checker.
void Check(const Seg& s1, const Seg& s2, const std::string& what) {
  ++g_cases;
  const Reference ref = Expect(s1, s2, false);
  const Reference ref_strict = Expect(s1, s2, true);
  // Computed afresh rather than by exchanging the slots of ref, since the positions and the choice
  // of slot follow the argument order.
  const Reference ref_swapped = Expect(s2, s1, false);
  const double o12[2] = {s1.a.c[0], s1.a.c[1]};
  const double o21[2] = {s2.a.c[0], s2.a.c[1]};

  const Outcome all = RunPair(s1, s2, {});
  ExpectMatches(all, ref, o12, what + " [all stages]");
  // One call counts as one decision, made by one stage, even when it reports two points or none.
  EXPECT_EQ(RowSum(all.control.intersections), 1u) << what;
  EXPECT_EQ(RowSum(all.control.crossings), 0u) << what;
  EXPECT_EQ(RowSum(all.control.comparisons), 0u) << what;

  const Outcome swapped = RunPair(s2, s1, {});
  ExpectMatches(swapped, ref_swapped, o21, what + " [swapped]");
  ExpectSwapped(all, swapped, what);

  Switches exact_only;
  exact_only.dynamic = exact_only.interval = false;
  const Outcome ex = RunPair(s1, s2, exact_only);
  ExpectMatches(ex, ref, o12, what + " [exact only]");
  EXPECT_EQ(ex.control.intersections[0], 0u);
  EXPECT_EQ(ex.control.intersections[1], 0u);
  EXPECT_EQ(ex.control.intersections[2], 1u) << what;
  // Shared points are copies of input coordinates, so they must agree whichever stage decided.
  // Computed points are left out because each is only held to a tolerance.
  for (int i = 0; i < 2; ++i) {
    if (all.p[i].shared_defining_point && ex.p[i].shared_defining_point) {
      EXPECT_TRUE(all.p[i].x == ex.p[i].x && all.p[i].y == ex.p[i].y) << what;
    }
  }

  Switches filters;
  // Without the exact stage the entry may give up with -2, but an answer it does give has to meet
  // the full reference.
  filters.exact = false;
  for (const Seg* order : {&s1, &s2}) {
    const Seg& f = *order;
    // The address tells which segment is first in this round, and the same test picks the matching
    // reference below.
    const Seg& g = order == &s1 ? s2 : s1;
    const Outcome fo = RunPair(f, g, filters);
    EXPECT_EQ(fo.control.intersections[2], 0u);
    if (fo.status == -2) {
      ++g_filtered_undecided;
      // An undecided call must not be counted as a decision of a stage that ran.
      EXPECT_EQ(RowSum(fo.control.intersections), 0u) << what;
      // Only a point the pre-pass found (a copy) may be filled.
      for (const ZULExpIntersectionPoint& p : fo.p) EXPECT_TRUE(IsEmpty(p) || p.shared_defining_point) << what;
    } else {
      const double og[2] = {f.a.c[0], f.a.c[1]};
      ExpectMatches(fo, order == &s1 ? ref : ref_swapped, og, what + " [filters only]");
      EXPECT_EQ(RowSum(fo.control.intersections), 1u) << what;
    }
  }

  Switches none;
  none.dynamic = none.interval = none.exact = false;
  const Outcome no = RunPair(s1, s2, none);
  // With no stage enabled the status is -2 for every input, including degenerate segments and
  // boxes that lie apart.
  EXPECT_EQ(no.status, -2) << what;
  EXPECT_EQ(RowSum(no.control.intersections) + RowSum(no.control.crossings) + RowSum(no.control.comparisons), 0u);
  for (const ZULExpIntersectionPoint& p : no.p) EXPECT_TRUE(IsEmpty(p) || p.shared_defining_point) << what;

  Switches strict;
  strict.strict = true;
  const Outcome st = RunPair(s1, s2, strict);
  ExpectMatches(st, ref_strict, o12, what + " [strict]");

  Switches refined;
  // The refined conversion is held to the same reference and tolerance; only the way the point is
  // converted may differ.
  refined.conversion = true;
  ExpectMatches(RunPair(s1, s2, refined), ref, o12, what + " [refined conversion]");

  Switches sort;
  sort.sort_points = true;
  const Outcome so = RunPair(s1, s2, sort);
  ASSERT_EQ(so.status, ref.status) << what;
  // Ordering costs one counted comparison and is needed only when there are two points.
  EXPECT_EQ(RowSum(so.control.comparisons), ref.status == 2 ? 1u : 0u) << what;
  if (ref.status == 2) {
    // Along the first segment from its extremity1.
    const bool keep = ref.p[0].t_on_first < ref.p[1].t_on_first;
    Reference sorted = ref;
    if (!keep) std::swap(sorted.p[0], sorted.p[1]);
    ExpectMatches(so, sorted, o12, what + " [sorted]");
  } else {
    ExpectMatches(so, ref, o12, what + " [sorted]");
  }
}

// ---- configurations ---------------------------------------------------------------------

void Coordinates(const Config& k, const Transform& t, double* v) {
  // Even indices are x and odd ones y. The result of Place is not looked at here, so callers run
  // Exactly on the same pair beforehand.
  for (int i = 0; i < 8; ++i) Place(k.c[i], t.scale, i % 2 == 0 ? t.offset_x : t.offset_y, v[i]);
}

// A rounded coordinate could move a T-junction off the other segment, and the case would no longer
// be the configuration its name states.
bool Exactly(const Config& k, const Transform& t) {
  double v;
  for (int i = 0; i < 8; ++i) {
    if (!Place(k.c[i], t.scale, i % 2 == 0 ? t.offset_x : t.offset_y, v)) return false;
  }
  return true;
}

void CheckCoordinates(const double* v, const std::string& what) {
  const Seg s1{{{v[0], v[1]}}, {{v[2], v[3]}}};
  const Seg s2{{{v[4], v[5]}}, {{v[6], v[7]}}};
  Check(s1, s2, what);
}

TEST(SegmentPair, LatticeConfigurationsScaledMovedAndPerturbed) {
  int built = 0;
  for (const Transform& t : kTransforms) {
    for (const Config& k : kConfigs) {
      if (!Exactly(k, t)) continue;
      ++built;
      double v[8];
      Coordinates(k, t, v);
      const std::string base = std::string(k.name) + " / " + t.name;
      CheckCoordinates(v, base);
      // Stops at the first failing case, so one defect does not repeat through thousands of
      // perturbed variants.
      if (HasFailure()) return;
      // Every built case runs Check 33 times: once as placed, and once for each of 8 coordinates
      // moved by 4 different amounts.
      for (int i = 0; i < 8; ++i) {
        for (int u : {1, -1, 2, -2}) {
          double w[8];
          // Starts again from the unperturbed values, so only one coordinate is off at a time.
          std::copy(v, v + 8, w);
          w[i] = zulexp_test::Ulps(v[i], u);
          CheckCoordinates(w, base + " / coordinate " + std::to_string(i) + " moved " + std::to_string(u) + " ulps");
          if (HasFailure()) return;
        }
      }
    }
  }
  // Keeps the skip above from quietly emptying the test: 50 configurations times 10 transforms
  // make at most 500 cases.
  EXPECT_GT(built, 400);
  std::printf("cases %d, undecided with the filters only %d\n", g_cases, g_filtered_undecided);
}

// Random crossing pairs and near-parallel pairs, beyond the lattice.
TEST(SegmentPair, RandomAndNearParallelPairs) {
  zulexp_test::Rng rng(1313);
  for (int n = 0; n < 400; ++n) {
    double v[8];
    for (double& x : v) x = rng.Uniform(-100, 100);
    CheckCoordinates(v, "random " + std::to_string(n));
    if (HasFailure()) return;
  }
  for (int n = 0; n < 200; ++n) {
    // Two long segments whose directions differ by a few ulps.
    const double x0 = rng.Uniform(-1, 1), y0 = rng.Uniform(-1, 1);
    const double dx = rng.Uniform(1, 2), dy = rng.Uniform(-2, 2);
    // Both segments aim at the same end point and start within 1e-9 of each other in x. The ulp
    // moves below can be 0, so some pairs keep a common second extremity while others just miss
    // it.
    double v[8] = {x0, y0, x0 + dx, y0 + dy, x0 + rng.Uniform(-1e-9, 1e-9), y0, x0 + dx, y0 + dy};
    v[7] = zulexp_test::Ulps(v[7], rng.Int(-3, 3));
    v[5] = zulexp_test::Ulps(v[5], rng.Int(-3, 3));
    CheckCoordinates(v, "near parallel " + std::to_string(n));
    if (HasFailure()) return;
  }
}

// Products of coordinates near 1e154 overflow at the dynamic level: the
// stage is rolled back, the interval stage skipped, and the exact stage
// decides.
TEST(SegmentPair, OverflowGoesToTheExactStage) {
  // The coordinates are finite and it is their products that overflow: the first segment spans
  // 2e154 in x and the second 2e154 in y, giving 4e308, above the largest double of about 1.8e308.
  const double b = 1e154;
  const Seg s1{{{-b, -b}}, {{b, b * 0.75}}};
  const Seg s2{{{-b, b}}, {{b * 0.5, -b}}};
  const Outcome o = RunPair(s1, s2, {});
  const double origin[2] = {-b, -b};
  ExpectMatches(o, Expect(s1, s2, false), origin, "overflow");
  // A stage that was rolled back must leave no count behind, so the exact stage holds the only
  // one.
  EXPECT_EQ(o.control.intersections[0], 0u);
  EXPECT_EQ(o.control.intersections[1], 0u);
  EXPECT_EQ(o.control.intersections[2], 1u);
  Check(s1, s2, "overflow");
}

// The expected values are written out by hand, which pins this case without relying on Expect.
TEST(SegmentPair, OppositeSegmentsStartingInsideEachOtherReportTheCommonPart) {
  const Seg s1{{{0, 0}}, {{10, 0}}};
  const Seg s2{{{8, 0}}, {{-2, 0}}};
  const Outcome o = RunPair(s1, s2, {});
  ASSERT_EQ(o.status, 2);
  EXPECT_EQ(o.p[0].x, 0.0);
  EXPECT_EQ(o.p[0].position1, 0);
  EXPECT_EQ(o.p[0].position2, 1);
  EXPECT_EQ(o.p[1].x, 8.0);
  EXPECT_EQ(o.p[1].position1, 1);
  EXPECT_EQ(o.p[1].position2, 0);
  for (const ZULExpIntersectionPoint& p : o.p) {
    EXPECT_TRUE(p.overlap_end);
    EXPECT_TRUE(p.shared_defining_point);
    EXPECT_EQ(p.y, 0.0);
  }
  Switches strict;
  strict.strict = true;
  EXPECT_EQ(RunPair(s1, s2, strict).status, -1);
}

// Curves with NaN or infinite coordinates are outside the contract: the
// entry returns, throws nothing, and gives the caller's rounding mode back.
TEST(SegmentPair, NonFiniteInputReturnsAndRestoresTheRoundingMode) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY};
  const double good[8] = {0, 0, 4, 4, 0, 4, 4, 0};
  for (int mode : zulexp_test::kRoundingModes) {
    for (double x : bad) {
      for (int i = 0; i < 8; ++i) {
        double v[8];
        std::copy(good, good + 8, v);
        v[i] = x;
        const Seg s1{{{v[0], v[1]}}, {{v[2], v[3]}}};
        const Seg s2{{{v[4], v[5]}}, {{v[6], v[7]}}};
        // The second set is filled by position, so reordering the fields of Switches would change
        // what runs here without a compile error.
        for (const Switches& w : {Switches{}, Switches{false, false, true, false, true}}) {
          zulexp_test::ScopedRoundingMode m(mode);
          try {
            (void)RunPair(s1, s2, w);
            (void)RunPair(s2, s1, w);
          } catch (const std::bad_alloc&) {
          } catch (...) {
            // std::bad_alloc is the one exception that does not fail the test.
            ADD_FAILURE() << "exception for coordinate " << i << " = " << x;
          }
          // Has to run while the scoped mode object is alive, because its destructor ends the mode
          // under test.
          EXPECT_EQ(std::fegetround(), mode);
        }
      }
    }
  }
}

// In every caller rounding mode the answers and the tolerance hold, and the
// mode comes back.
// The entry decides two segments that lie apart or cross inside both from
// the orientation filter, without building the pair (in round to nearest
// only).  Its answers must be the pair function's: the same status,
// positions, flags and crossing value as the general path (forced by
// switching the dynamic stage off), coordinates within the tolerance, and
// one decision in the dynamic row of intersections (and of crossings).
TEST(SegmentPair, FilteredFirstTryAgreesWithThePairFunction) {
  zulexp_test::Rng rng(2027);
  int crossing = 0, apart = 0;
  for (int n = 0; n < 600; ++n) {
    double v[8];
    for (double& x : v) x = rng.Uniform(-50, 50);
    const Seg s1{{{v[0], v[1]}}, {{v[2], v[3]}}};
    const Seg s2{{{v[4], v[5]}}, {{v[6], v[7]}}};
    const double origin[2] = {v[0], v[1]};
    const Reference ref = Expect(s1, s2, false);
    Switches with_crossings;
    with_crossings.crossings = true;
    Switches general = with_crossings;
    general.dynamic = false;
    const Outcome plain = RunPair(s1, s2, {});
    const Outcome fast = RunPair(s1, s2, with_crossings);
    const Outcome slow = RunPair(s1, s2, general);
    const std::string what = "pair " + std::to_string(n);
    ExpectMatches(plain, ref, origin, what);
    EXPECT_EQ(plain.control.intersections[0], 1u) << what;
    ASSERT_EQ(fast.status, slow.status) << what;
    ASSERT_EQ(fast.status, plain.status) << what;
    EXPECT_EQ(fast.control.intersections[0], 1u) << what;
    EXPECT_EQ(RowSum(fast.control.intersections), 1u) << what;
    if (fast.status == 1) {
      ++crossing;
      EXPECT_EQ(fast.p[0].crossing, slow.p[0].crossing) << what;
      EXPECT_EQ(fast.p[0].position1, 1);
      EXPECT_EQ(fast.p[0].position2, 1);
      EXPECT_FALSE(fast.p[0].shared_defining_point || fast.p[0].touching || fast.p[0].overlap_end);
      EXPECT_EQ(fast.control.crossings[0], 1u) << what;
    } else {
      ++apart;
      EXPECT_TRUE(IsEmpty(fast.p[0]) && IsEmpty(fast.p[1])) << what;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(crossing, 100);
  EXPECT_GT(apart, 100);
}

// In every caller rounding mode the answers and the tolerance hold, and the
// mode comes back.
TEST(SegmentPair, CallerRoundingModes) {
  zulexp_test::Rng rng(77);
  for (int mode : zulexp_test::kRoundingModes) {
    for (int n = 0; n < 60; ++n) {
      double v[8];
      for (double& x : v) x = rng.Uniform(-10, 10);
      const Seg s1{{{v[0], v[1]}}, {{v[2], v[3]}}};
      const Seg s2{{{v[4], v[5]}}, {{v[6], v[7]}}};
      const double origin[2] = {v[0], v[1]};
      // Declared outside the inner block so that it outlives the scoped mode: the entry runs in
      // the tested mode, while the reference and the comparison run after that scope has ended.
      Outcome o;
      {
        zulexp_test::ScopedRoundingMode m(mode);
        o = RunPair(s1, s2, {});
        EXPECT_EQ(std::fegetround(), mode);
      }
      ExpectMatches(o, Expect(s1, s2, false), origin, zulexp_test::RoundingModeName(mode));
    }
  }
}

}  // namespace
