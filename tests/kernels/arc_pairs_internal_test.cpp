// The segment-arc, arc-segment and arc-arc pair entries against an exact
// reference (GMP): the points of a line or a circle with a circle have
// coordinates a + b sqrt(r) with rational a, b, r, compared exactly; the
// positions on an arc come from the exact chord side, tangency from the
// exact discriminant.
//
// Configurations use circles of Pythagorean radii (5, 10, 25) with centers
// on the integer lattice, so that lattice points lie exactly on them:
// tangent lines at lattice points, chords, T-junctions, lenses and tangent
// circles are exact.  Each is scaled and moved (exactly), then perturbed by
// one and two ulps in each coordinate, which moves the answer between 0, 1
// and 2 points.  One checker runs every case in both curve orders and under
// several stage switches.  Arcs of one circle, whose answers come from the
// extremities alone, have their expected points written out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "kernels/ZULExpPairCascadeInternal.h"
#include "support/CurveReference.h"
#include "support/ExactOracle.h"
#include "support/CurvePairFixtures.h"
#include "support/PairCheck.h"
#include "support/PairConfigs.h"
#include "support/PairReference.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::Built;
using zulexp_test::Curve;
using zulexp_test::ExactCurve;
using zulexp_test::ExpectSwapped;
using zulexp_test::IsEmpty;
using zulexp_test::MakeExact;
using zulexp_test::Outcome;
using zulexp_test::Place;
using zulexp_test::PositionOn;
using zulexp_test::RowSum;
using zulexp_test::Switches;
using zulexp_test::Transform;
using zulexp_test::SegmentParameter;
using Config = zulexp_test::ArcPairConfig;
using zulexp_test::A;
const auto& kConfigs = zulexp_test::kArcPairConfigs;
const auto& kTransforms = zulexp_test::kArcPairTransforms;

using zulexp_test::Exact;
using zulexp_test::Surd;
using zulexp_test::SurdPoint;

using namespace zulexp_test::curve_pairs;

// ---- running the entry ----------------------------------------------------------------

Outcome RunPair(const Curve& k1, const Curve& k2, const Switches& w) {
  // The built objects are locals because the runner receives only their object() results; they
  // have to stay alive until the call has returned its Outcome.
  const Built c1(k1), c2(k2);
  return zulexp_test::RunPair(c1.object(), c2.object(), w);
}

// Compares one run with its reference, record by record. The status is asserted first, since the
// records mean little if it differs. `origin` is the first point of whichever curve was passed
// first, so a caller that swaps the curves must swap the origin too. A failed ASSERT leaves only
// this helper, not the test that called it.
void ExpectMatches(const Outcome& o, const Reference& ref, const double* origin, const std::string& what) {
  ASSERT_EQ(o.status, ref.status) << what;
  for (int i = 0; i < 2; ++i) {
    const RefPoint& r = ref.p[i];
    const ZULExpIntersectionPoint& p = o.p[i];
    SCOPED_TRACE(what + " point " + std::to_string(i + 1));
    // A slot the reference leaves unset must be empty in the outcome as well. The slot number
    // matters: a point in the wrong record fails here even when the status is right.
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
    EXPECT_EQ(p.crossing, -2);
    // A shared point is a defining point of an input curve, so its coordinates are already doubles
    // and must come back exactly. Other points are rounded results and get 4 ulps, measured with
    // the origin's coordinate taken into account, because a small coordinate computed far from
    // zero cannot be accurate to its own ulp.
    if (r.shared) {
      EXPECT_TRUE(zulexp_test::SamePoint(r.p, Exact(p.x), Exact(p.y))) << p.x << " " << p.y;
    } else {
      EXPECT_TRUE(zulexp_test::WithinUlpsOf(p.x, r.p.x, origin[0], 4)) << p.x;
      EXPECT_TRUE(zulexp_test::WithinUlpsOf(p.y, r.p.y, origin[1], 4)) << p.y;
    }
  }
}

// Both counters are global and never reset, so the printed figures cover whatever ran earlier in
// the same process. One case can add up to two to the undecided count, one for each curve order.
int g_cases = 0;
int g_filtered_undecided = 0;

// The one checker, against `ref` (no strict) and `ref_strict` for (k1, k2)
// and `ref_swapped` for (k2, k1); without the latter the other order is
// checked against the first one (ExpectSwapped) alone.
void CheckAgainst(const Curve& k1, const Curve& k2, const Reference& ref, const Reference& ref_strict,
                  const Reference* ref_swapped, const std::string& what) {
  ++g_cases;
  // The origin follows the curve passed first: o12 serves every run of (k1, k2), o21 the swapped
  // run.
  const double o12[2] = {k1.v[0], k1.v[1]};
  const double o21[2] = {k2.v[0], k2.v[1]};

  // A degenerate curve is refused while the curves are prepared, before
  // any stage counts.
  const std::uint32_t counted = ref.status == -3 ? 0u : 1u;
  const Outcome all = RunPair(k1, k2, {});
  ExpectMatches(all, ref, o12, what + " [all stages]");
  // One stage takes credit for the whole pair, so the row sums to 1 whichever stage decided, and
  // to 0 for a refused curve. The crossing and comparison rows stay at 0 because this run asks for
  // neither crossings nor sorted points.
  EXPECT_EQ(RowSum(all.control.intersections), counted) << what;
  EXPECT_EQ(RowSum(all.control.crossings), 0u) << what;
  EXPECT_EQ(RowSum(all.control.comparisons), 0u) << what;

  const Outcome swapped = RunPair(k2, k1, {});
  if (ref_swapped != nullptr) ExpectMatches(swapped, *ref_swapped, o21, what + " [swapped]");
  ExpectSwapped(all, swapped, what);

  // With both filters off, the exact stage has to reach the same reference alone, and the count
  // must land in column 2.
  Switches exact_only;
  exact_only.dynamic = exact_only.interval = false;
  const Outcome ex = RunPair(k1, k2, exact_only);
  ExpectMatches(ex, ref, o12, what + " [exact only]");
  EXPECT_EQ(ex.control.intersections[0], 0u);
  EXPECT_EQ(ex.control.intersections[1], 0u);
  EXPECT_EQ(ex.control.intersections[2], counted) << what;
  // Shared points are copies of input coordinates, so the stage that decided must not change a
  // single bit. Computed points may round differently from stage to stage and are held only to the
  // reference's tolerance.
  for (int i = 0; i < 2; ++i) {
    if (all.p[i].shared_defining_point && ex.p[i].shared_defining_point) {
      EXPECT_TRUE(all.p[i].x == ex.p[i].x && all.p[i].y == ex.p[i].y) << what;
    }
  }

  // Without the exact stage the filters may give up with -2, and then nothing may be counted. If
  // they do answer, the answer must be complete and correct, so a wrong filtered verdict cannot
  // pass as a mere lack of precision.
  Switches filters;
  filters.exact = false;
  for (int order = 0; order < 2; ++order) {
    const Curve& f = order == 0 ? k1 : k2;
    const Curve& g = order == 0 ? k2 : k1;
    const Outcome fo = RunPair(f, g, filters);
    EXPECT_EQ(fo.control.intersections[2], 0u);
    if (fo.status == -2) {
      ++g_filtered_undecided;
      EXPECT_EQ(RowSum(fo.control.intersections), 0u) << what;
    } else {
      const double og[2] = {f.v[0], f.v[1]};
      if (order == 0) {
        ExpectMatches(fo, ref, og, what + " [filters only]");
      } else if (ref_swapped != nullptr) {
        // The filtered answer for (k2, k1) is compared with a swapped reference where one exists,
        // and otherwise with the full run of (k1, k2) through ExpectSwapped.
        ExpectMatches(fo, *ref_swapped, og, what + " [filters only, swapped]");
      } else {
        ExpectSwapped(all, fo, what + " [filters only, swapped]");
      }
      EXPECT_EQ(RowSum(fo.control.intersections), counted) << what;
    }
  }

  // With every stage off the status must be -2 even for a degenerate curve, and no row may count
  // anything.
  Switches none;
  none.dynamic = none.interval = none.exact = false;
  const Outcome no = RunPair(k1, k2, none);
  EXPECT_EQ(no.status, -2) << what;
  EXPECT_EQ(RowSum(no.control.intersections) + RowSum(no.control.crossings) + RowSum(no.control.comparisons),
            0u);
  // A shared defining point may still be recorded here, as it can be found without any stage; a
  // computed point may not.
  for (const ZULExpIntersectionPoint& p : no.p) EXPECT_TRUE(IsEmpty(p) || p.shared_defining_point) << what;

  Switches strict;
  strict.strict = true;
  ExpectMatches(RunPair(k1, k2, strict), ref_strict, o12, what + " [strict]");

  // The refined conversion may change the rounding of a point but not the verdicts, so the same
  // reference and tolerance apply.
  Switches refined;
  refined.conversion = true;
  ExpectMatches(RunPair(k1, k2, refined), ref, o12, what + " [refined conversion]");

  Switches sort;
  sort.sort_points = true;
  const Outcome so = RunPair(k1, k2, sort);
  ASSERT_EQ(so.status, ref.status) << what;
  // Ordering takes one comparison, and only when there are two points to order. With 0 or 1
  // points, or a failed status, the comparison row stays at 0.
  EXPECT_EQ(RowSum(so.control.comparisons), ref.status == 2 ? 1u : 0u) << what;
  // The reference is reordered on a copy, because `ref` describes the unsorted order that the
  // other runs are checked against.
  Reference sorted = ref;
  if (ref.status == 2 && !FirstBeforeSecond(k1, ref)) std::swap(sorted.p[0], sorted.p[1]);
  ExpectMatches(so, sorted, o12, what + " [sorted]");
}

// Works out the references for both curve orders independently, so the swapped run is checked
// against exact values and not just against the first run. Only the order (k1, k2) gets a strict
// reference.
void Check(const Curve& k1, const Curve& k2, const std::string& what) {
  SCOPED_TRACE(what);
  const Reference swapped = Expect(k2, k1, false);
  CheckAgainst(k1, k2, Expect(k1, k2, false), Expect(k1, k2, true), &swapped, what);
}

// ---- configurations ---------------------------------------------------------------------

TEST(ArcPairs, LatticeConfigurationsScaledMovedAndPerturbed) {
  int built = 0;
  for (const Transform& t : kTransforms) {
    for (const Config& k : kConfigs) {
      Curve c1, c2;
      // Build reports failure when a configuration cannot be made under a transform; such pairs
      // are skipped, and the count after the loops keeps the test from passing with too few cases.
      if (!Build(k, t, c1, c2)) continue;
      ++built;
      const std::string base = std::string(k.name) + " / " + t.name;
      Check(c1, c2, base);
      // The assertions in the helpers return only from the helpers, so the loop has to stop by
      // itself; otherwise one fault would be repeated over thousands of perturbed cases.
      if (HasFailure()) return;
      for (int which = 0; which < 2; ++which) {
        const Curve& c = which == 0 ? c1 : c2;
        for (int i = 0; i < c.Count(); ++i) {
          // One coordinate moves at a time, so a curve with n coordinates adds 4n cases to the
          // unperturbed one.
          for (int u : {1, -1, 2, -2}) {
            Curve d1 = c1, d2 = c2;
            Curve& d = which == 0 ? d1 : d2;
            // The move starts from the unperturbed c, not from d, so displacements never add up
            // from one case to the next.
            d.v[i] = zulexp_test::Ulps(c.v[i], u);
            Check(d1, d2,
                  base + " / curve " + std::to_string(which + 1) + " coordinate " + std::to_string(i) +
                      " moved " + std::to_string(u) + " ulps");
            if (HasFailure()) return;
          }
        }
      }
    }
  }
  EXPECT_GT(built, 300);
  std::printf("cases %d, undecided with the filters only %d\n", g_cases, g_filtered_undecided);
}

// Random segments and arcs, and segments nearly tangent to an arc.
TEST(ArcPairs, RandomAndNearTangentPairs) {
  // The seed is fixed, so the number in a failure message identifies the same pair on every run.
  zulexp_test::Rng rng(1414);
  for (int n = 0; n < 200; ++n) {
    Curve a, b;
    zulexp_test::RandomPair(rng, n, a, b);
    Check(a, b, "random " + std::to_string(n));
    if (HasFailure()) return;
  }
  for (int n = 0; n < 100; ++n) {
    Curve arc, seg;
    zulexp_test::NearTangentPair(rng, arc, seg);
    Check(arc, seg, "near tangent " + std::to_string(n));
    if (HasFailure()) return;
  }
}

// ---- arcs of one circle ------------------------------------------------------------------

struct Expected {
  // Coordinates are integers on the unscaled circle of radius 5. Positions are 0 for the arc's
  // first extremity, 2 for its second and 1 for anywhere between, the third point included: in
  // "sharing only a third point", (-5, 0) has position 2 on the first arc and 1 on the second.
  int x, y, pos1, pos2;
  bool touching, overlap_end;
};

// An arc is listed as first extremity, third point, second extremity. Arcs overlapping in the same
// direction give one point, where the common part ends; in opposite directions they give two, one
// at each end. In "contained", (4, 3) to (-4, 3) is common and only (-4, 3) is expected. Cases
// with an overlap have strict status -1, while those that merely touch or stay apart keep their
// ordinary status.
struct CoCircularCase {
  const char* name;
  int c1[6];
  bool mid1;
  int c2[6];
  bool mid2;
  int status;
  // slot[i] is the record that must hold e[i], and -1 means no such point. A slot of {1, -1} puts
  // the only point in the second record and requires the first to be empty.
  int slot[2];  // which record holds each expected point
  Expected e[2];
  int strict_status;
};

// The circle 5 about the origin; U = (5, 0) -> (0, 5) -> (-5, 0).
const CoCircularCase kCoCircular[] = {
    {"identical",
     {5, 0, 0, 5, -5, 0},
     true,
     {5, 0, 0, 5, -5, 0},
     true,
     1,
     {0, -1},
     {{-5, 0, 2, 2, false, true}},
     -1},
    {"reversed",
     {5, 0, 0, 5, -5, 0},
     true,
     {-5, 0, 0, 5, 5, 0},
     true,
     2,
     {0, 1},
     {{-5, 0, 2, 0, false, true}, {5, 0, 0, 2, false, true}},
     -1},
    {"complementary",
     {5, 0, 0, 5, -5, 0},
     true,
     {5, 0, 0, -5, -5, 0},
     true,
     2,
     {0, 1},
     {{5, 0, 0, 0, true, false}, {-5, 0, 2, 2, true, false}},
     2},
    {"complementary, is_mid_point false",
     {5, 0, 0, 5, -5, 0},
     true,
     {5, 0, 0, 5, -5, 0},
     false,
     2,
     {0, 1},
     {{5, 0, 0, 0, true, false}, {-5, 0, 2, 2, true, false}},
     2},
    {"complementary, reversed",
     {5, 0, 0, 5, -5, 0},
     true,
     {-5, 0, 0, -5, 5, 0},
     true,
     2,
     {0, 1},
     {{5, 0, 0, 2, true, false}, {-5, 0, 2, 0, true, false}},
     2},
    {"end to end",
     {5, 0, 0, 5, -5, 0},
     true,
     {-5, 0, -4, -3, -3, -4},
     true,
     1,
     {0, -1},
     {{-5, 0, 2, 0, true, false}},
     1},
    {"end to end, second ending where the first starts",
     {5, 0, 0, 5, -5, 0},
     true,
     {3, -4, 4, -3, 5, 0},
     true,
     1,
     {0, -1},
     {{5, 0, 0, 2, true, false}},
     1},
    {"overlapping, same way",
     {5, 0, 0, 5, -5, 0},
     true,
     {4, 3, -3, 4, -4, -3},
     true,
     1,
     {0, -1},
     {{-5, 0, 2, 1, false, true}},
     -1},
    {"overlapping, the other way round",
     {4, 3, -3, 4, -4, -3},
     true,
     {5, 0, 0, 5, -5, 0},
     true,
     1,
     {1, -1},
     {{-5, 0, 1, 2, false, true}},
     -1},
    {"overlapping opposite ways, ends meeting inside",
     {5, 0, 0, 5, -5, 0},
     true,
     {-3, -4, -4, 3, 3, 4},
     true,
     2,
     {0, 1},
     {{-5, 0, 2, 1, false, true}, {3, 4, 1, 2, false, true}},
     -1},
    {"opposite ways, each starting inside the other",
     {5, 0, 0, 5, -5, 0},
     true,
     {-4, 3, 3, 4, 4, -3},
     true,
     2,
     {0, 1},
     {{5, 0, 0, 1, false, true}, {-4, 3, 1, 0, false, true}},
     -1},
    {"contained",
     {5, 0, 0, 5, -5, 0},
     true,
     {4, 3, 0, 5, -4, 3},
     true,
     1,
     {1, -1},
     {{-4, 3, 1, 2, false, true}},
     -1},
    {"common extremity, overlapping",
     {5, 0, 0, 5, -5, 0},
     true,
     {5, 0, 3, 4, -3, 4},
     true,
     1,
     {1, -1},
     {{-3, 4, 1, 2, false, true}},
     -1},
    {"sharing only a third point",
     {5, 0, 0, 5, -5, 0},
     true,
     {-4, -3, -5, 0, -4, 3},
     true,
     2,
     {0, 1},
     {{-5, 0, 2, 1, false, true}, {-4, 3, 1, 2, false, true}},
     -1},
    {"apart on one circle", {5, 0, 4, 3, 3, 4}, true, {-3, -4, 0, -5, 3, -4}, true, 0, {-1, -1}, {}, 0},
    {"apart, boxes meeting", {5, 0, 4, 3, 3, 4}, true, {4, -3, 3, -4, 0, -5}, true, 0, {-1, -1}, {}, 0},
};

// Turns a table row into a reference for one transform. In strict mode an overlap becomes status
// -1 with no points set, so ExpectMatches then requires both records to be empty.
Reference CoCircularReference(const CoCircularCase& k, double scale, double ox, double oy, bool strict) {
  Reference ref;
  if (strict && k.strict_status != k.status) {
    ref.status = k.strict_status;
    if (k.strict_status == -1) return ref;
  }
  ref.status = k.status;
  for (int i = 0; i < 2; ++i) {
    if (k.slot[i] < 0) continue;
    RefPoint& r = ref.p[k.slot[i]];
    r.set = true;
    // The product and sum are rational, so nothing is rounded: x = -5 with scale 2 and offset 3
    // gives exactly -7. The comparison of shared points is exact and relies on this.
    r.p.x = zulexp_test::SurdOf(mpq_class(k.e[i].x) * Exact(scale) + Exact(ox));
    r.p.y = zulexp_test::SurdOf(mpq_class(k.e[i].y) * Exact(scale) + Exact(oy));
    r.pos1 = k.e[i].pos1;
    r.pos2 = k.e[i].pos2;
    // Every expected point is an extremity of at least one of the arcs, hence shared, and is
    // compared without tolerance.
    r.shared = true;
    r.touching = k.e[i].touching;
    r.overlap_end = k.e[i].overlap_end;
  }
  return ref;
}

// Each case in its written order, the other order against it.
TEST(ArcPairs, ArcsOfOneCircle) {
  int built = 0;
  for (const Transform& t : kTransforms) {
    for (const CoCircularCase& k : kCoCircular) {
      Config cc{k.name, A, {}, k.mid1, A, {}, k.mid2};
      // The coordinates are copied in afterwards because an array member cannot be initialized
      // from another array.
      std::copy(k.c1, k.c1 + 6, cc.c1);
      std::copy(k.c2, k.c2 + 6, cc.c2);
      Curve c1, c2;
      if (!Build(cc, t, c1, c2)) continue;
      ++built;
      const std::string what = std::string(k.name) + " / " + t.name;
      CheckAgainst(c1, c2, CoCircularReference(k, t.scale, t.offset_x, t.offset_y, false),
                   CoCircularReference(k, t.scale, t.offset_x, t.offset_y, true), nullptr, what);
      if (HasFailure()) return;
    }
  }
  // The table has 16 cases, so passing 100 takes at least seven transforms' worth of built pairs
  // (6 x 16 = 96).
  EXPECT_GT(built, 100);
}

}  // namespace

namespace {

// Curves with NaN or infinite coordinates are outside the contract: the
// entry returns, throws nothing, and gives the caller's rounding mode back.
TEST(ArcPairs, NonFiniteInputReturnsAndRestoresTheRoundingMode) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY};
  const Curve arc{true, {5, 0, 0, 5, -5, 0}, true};
  const Curve other_arc{true, {3, 0, 8, 5, 13, 0}, true};
  const Curve seg{false, {-6, 3, 6, 3, 0, 0}, true};
  // Covers arc-segment, segment-arc and arc-arc, the three kinds of pair entry. The inner loops
  // put one bad value at a time into one coordinate of one curve.
  const Curve* pairs[][2] = {{&arc, &seg}, {&seg, &arc}, {&arc, &other_arc}};
  for (int mode : zulexp_test::kRoundingModes) {
    for (double x : bad) {
      for (const auto& pair : pairs) {
        for (int which = 0; which < 2; ++which) {
          for (int i = 0; i < pair[which]->Count(); ++i) {
            Curve c[2] = {*pair[0], *pair[1]};
            c[which].v[i] = x;
            for (const Switches& w : {Switches{}, Switches{false, false, true, false, true}}) {
              zulexp_test::ScopedRoundingMode m(mode);
              try {
                (void)RunPair(c[0], c[1], w);
              } catch (const std::bad_alloc&) {
              } catch (...) {
                ADD_FAILURE() << "exception for curve " << which << " coordinate " << i << " = " << x;
              }
              // This runs while the scoped mode is still in force, so it sees what the entry left
              // behind and not what the guard's destructor restores.
              EXPECT_EQ(std::fegetround(), mode);
            }
          }
        }
      }
    }
  }
}

// In every caller rounding mode the answers and the tolerance hold, and the
// mode comes back.
TEST(ArcPairs, CallerRoundingModes) {
  zulexp_test::Rng rng(78);
  for (int mode : zulexp_test::kRoundingModes) {
    for (int n = 0; n < 60; ++n) {
      Curve a{true, {}, true};
      // Even n gives two arcs, odd n an arc and a segment, so each mode sees 30 pairs of either
      // kind.
      Curve b{n % 2 == 0, {}, true};
      for (double& x : a.v) x = rng.Uniform(-10, 10);
      for (double& x : b.v) x = rng.Uniform(-10, 10);
      const double origin[2] = {a.v[0], a.v[1]};
      Outcome o;
      {
        // The scope ends before the comparison, so the reference and the tolerance checks are not
        // evaluated in the mode under test.
        zulexp_test::ScopedRoundingMode m(mode);
        o = RunPair(a, b, {});
        EXPECT_EQ(std::fegetround(), mode);
      }
      ExpectMatches(o, Expect(a, b, false), origin, zulexp_test::RoundingModeName(mode));
    }
  }
}

// A horizontal chord: both abscissas are roots of one equation, each the
// other's twin, so that their order needs no arithmetic; the ordinate is
// one rational number.
TEST(ArcPairs, HorizontalChordRootsAreTwins) {
  // The arc is the upper half of the circle of radius 5 about the origin. On y = 3, x^2 = 25 - 9
  // gives x = -4 and x = 4, both on the arc and inside the segment.
  const ZULExpArc2D arc(5, 0, 0, 5, -5, 0, true);
  const ZULExpSegment2D seg(-6, 3, 6, 3);
  ZULExpPreparedArc c1(arc, 0);
  ZULExpPreparedSegment c2(seg, 1);
  // The origin is the arc's first point, passed by hand because this test calls the pair entry
  // directly to inspect the state it leaves.
  const double origin[2] = {5, 0};
  ZULExpPairState state(c1, c2, origin);
  ZULExpLazinessControl control;
  const ZULExpIntersectOptions options;
  const ZULExpEvaluationContext context(options, control);
  ASSERT_EQ(ZULExpIntersectPair(c1, c2, context, state), 2);
  // These must be references: the twin checks below compare addresses inside the state, and a copy
  // would have other addresses.
  const auto& p1 = state.record1.Point<ZULExpDynamic>();
  const auto& p2 = state.record2.Point<ZULExpDynamic>();
  // The kind is asserted first, since the quadratic member is meaningful only for a quadratic
  // number.
  ASSERT_EQ(p1.x.kind, ZULExpNUMBERQUADRATIC);
  ASSERT_EQ(p2.x.kind, ZULExpNUMBERQUADRATIC);
  EXPECT_EQ(p1.x.quadratic.twin, &p2.x.quadratic);
  EXPECT_EQ(p2.x.quadratic.twin, &p1.x.quadratic);
  // The minus root is the smaller abscissa, so it belongs to the first record, at x = -4.
  EXPECT_TRUE(p1.x.quadratic.is_minus_root);
  EXPECT_FALSE(p2.x.quadratic.is_minus_root);
  EXPECT_EQ(p1.y.kind, ZULExpNUMBERRATIONAL);
  // Translated by the origin (5, 0): within 4 ulps of 5.
  EXPECT_NEAR(state.record1.x, -4.0, 4 * 0x1p-50);
  EXPECT_NEAR(state.record2.x, 4.0, 4 * 0x1p-50);
  // The same tolerance, 2^-48, serves the ordinates, although the origin's ordinate is 0; near 3
  // an ulp is 2^-51, so this allows 8 of them.
  EXPECT_NEAR(state.record1.y, 3.0, 4 * 0x1p-50);
  EXPECT_NEAR(state.record2.y, 3.0, 4 * 0x1p-50);
}

}  // namespace
