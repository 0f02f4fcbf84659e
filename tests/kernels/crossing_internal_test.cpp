// Crossing values of every type pair against an exact reference (GMP) of
// the tangent directions: a segment's direction, an arc's orientation times
// the perpendicular of P - center, their cross product at each exact common
// point; at a tangent contact, the side on which the second curve lies near
// P seen along the first curve's tangent (an arc lies on the side of its
// center; a line tangent to a circle lies outside it; of two tangent circles
// the smaller lies inside the larger when their centers are on one side of
// P).
//
// One checker runs a configuration in both curve orders, with the crossing
// step's extremity switch off and on, against the reference and against the
// same call without crossings (the crossing step changes nothing but the
// values), with all stages, the exact stage alone (identical values) and the
// filters alone (identical values or undecided), counting the Crossings row.
// The configurations are the pair tests' lattice fixtures, the tangent
// contacts of segments with minor and major arcs of both orientations, and
// tangent circles in both nestings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernels/ZULExpPairCascadeInternal.h"
#include "support/CurvePairFixtures.h"
#include "support/ExactOracle.h"
#include "support/PairCheck.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::Built;
using zulexp_test::Curve;
using zulexp_test::Exact;
using zulexp_test::ExactCurve;
using zulexp_test::Outcome;
using zulexp_test::RowSum;
using zulexp_test::Surd;
using zulexp_test::SurdOf;
using zulexp_test::SurdPoint;
using zulexp_test::Switches;

// ---- the reference ------------------------------------------------------------------

struct SurdVector {
  Surd x, y;
};

Surd Cross(const SurdVector& u, const SurdVector& v) { return u.x * v.y - u.y * v.x; }
int SignOf(const Surd& s) { return zulexp_test::Compare(s, mpq_class(0)); }

// The tangent direction at P (a point of the curve): a segment's
// extremity2 - extremity1, an arc's o perp(P - C) with perp(w) = (-w.y, w.x).
SurdVector Tangent(const ExactCurve& c, const SurdPoint& p) {
  if (!c.arc) return {SurdOf(mpq_class(c.x2 - c.x1)), SurdOf(mpq_class(c.y2 - c.y1))};
  const Surd o = SurdOf(mpq_class(c.a.orientation));
  return {o * (SurdOf(c.a.cy) - p.y), o * (p.x - SurdOf(c.a.cx))};
}

SurdVector Towards(const zulexp_test::ExactArc& a, const SurdPoint& p) {
  return {SurdOf(a.cx) - p.x, SurdOf(a.cy) - p.y};
}

// The crossing value at a common point P that is not an end-to-end contact.
int Value(const ExactCurve& c1, const ExactCurve& c2, const SurdPoint& p) {
  const SurdVector t1 = Tangent(c1, p);
  const int s = SignOf(Cross(t1, Tangent(c2, p)));
  if (s != 0) return s;
  // A segment first: the arc lies on the side of its center.
  if (!c1.arc) return SignOf(Cross(t1, Towards(c2.a, p)));
  // An arc first: its center's side is its left for a counterclockwise arc.
  // The second curve lies there only when it is a circle inside the first.
  const int center_side = SignOf(Cross(t1, Towards(c1.a, p)));
  bool inside = false;
  if (c2.arc) {
    const SurdVector u = Towards(c1.a, p), v = Towards(c2.a, p);
    inside = SignOf(u.x * v.x + u.y * v.y) > 0 && c2.a.r2 < c1.a.r2;
  }
  return inside ? center_side : -center_side;
}

int Public(int value) { return value == 1 ? 1 : (value == -1 ? 0 : -2); }

bool OneCarrier(const ExactCurve& c1, const ExactCurve& c2) {
  if (c1.arc != c2.arc) return false;
  if (c1.arc) return c1.a.cx == c2.a.cx && c1.a.cy == c2.a.cy && c1.a.r2 == c2.a.r2;
  const mpq_class dx = c1.x2 - c1.x1, dy = c1.y2 - c1.y1;
  return dx * (c2.y1 - c1.y1) - dy * (c2.x1 - c1.x1) == 0 && dx * (c2.y2 - c1.y1) - dy * (c2.x2 - c1.x1) == 0;
}

// The exact common points of the two carriers (none on one carrier: those
// pairs report defining points only).
std::vector<SurdPoint> Candidates(const ExactCurve& c1, const ExactCurve& c2) {
  std::vector<SurdPoint> out;
  if (OneCarrier(c1, c2)) return out;
  if (!c1.arc && !c2.arc) {
    const mpq_class dx1 = c1.x2 - c1.x1, dy1 = c1.y2 - c1.y1, dx2 = c2.x2 - c2.x1, dy2 = c2.y2 - c2.y1;
    const mpq_class d = zulexp_test::Cross(dx1, dy1, dx2, dy2);
    if (d == 0) return out;
    const mpq_class t = zulexp_test::Cross(mpq_class(c2.x1 - c1.x1), mpq_class(c2.y1 - c1.y1), dx2, dy2) / d;
    out.push_back({SurdOf(mpq_class(c1.x1 + t * dx1)), SurdOf(mpq_class(c1.y1 + t * dy1))});
    return out;
  }
  const zulexp_test::LineCircleMeeting m = zulexp_test::MeetCarriers(c1, c2);
  for (int i = 0; i < m.count; ++i) out.push_back(m.p[i]);
  return out;
}

// ---- the checker ------------------------------------------------------------------------

int g_cases = 0;
int g_values = 0;                 // values checked (public 1 or 0)
int g_tangent_values = 0;         // of them at tangent contacts
std::uint32_t g_decided[3] = {};  // crossing steps decided at each stage (all stages on)
int g_filtered_undecided = 0;

Outcome RunCurves(const Curve& k1, const Curve& k2, Switches w) {
  const Built c1(k1), c2(k2);
  return zulexp_test::RunPair(c1.object(), c2.object(), w);
}

// The expected public crossing of each reported point of `o` (computed for
// (k1, k2) with the given extremity switch), or false when a reported point
// matches no exact common point.  Two reported points that both match both
// candidates (a near double root) are assigned so that the values agree, if
// any assignment does.
void ExpectValues(const Curve& k1, const Curve& k2, const Outcome& o, bool at_extremities,
                  const std::string& what) {
  const ExactCurve c1 = zulexp_test::MakeExact(k1), c2 = zulexp_test::MakeExact(k2);
  const double origin[2] = {k1.v[0], k1.v[1]};
  const bool step_runs_never = o.p[0].overlap_end || o.p[1].overlap_end;
  const std::vector<SurdPoint> cands = Candidates(c1, c2);
  // expected[i][j]: the public value of reported point i if it is candidate j
  // (j = cands.size(): its own doubles, for a shared point); -3 no match.
  std::vector<int> expected[2];
  for (int i = 0; i < 2; ++i) {
    const ZULExpIntersectionPoint& p = o.p[i];
    expected[i].assign(cands.size() + 1, -3);
    if (!p.defined) continue;
    auto value_at = [&](const SurdPoint& q) {
      if (step_runs_never || (p.touching && OneCarrier(c1, c2))) return -2;
      if (!at_extremities && (p.position1 != 1 || p.position2 != 1)) return -2;
      return Public(Value(c1, c2, q));
    };
    if (p.shared_defining_point) {
      expected[i][cands.size()] = value_at({SurdOf(Exact(p.x)), SurdOf(Exact(p.y))});
      continue;
    }
    for (std::size_t j = 0; j < cands.size(); ++j) {
      const SurdPoint& q = cands[j];
      if (zulexp_test::PositionOn(c1, q) != p.position1 || zulexp_test::PositionOn(c2, q) != p.position2)
        continue;
      if (!zulexp_test::WithinUlpsOf(p.x, q.x, origin[0], 4) ||
          !zulexp_test::WithinUlpsOf(p.y, q.y, origin[1], 4))
        continue;
      expected[i][j] = value_at(q);
    }
  }
  const int n = static_cast<int>(cands.size());
  bool ok = false;
  for (int j0 = 0; j0 <= n && !ok; ++j0) {
    for (int j1 = 0; j1 <= n && !ok; ++j1) {
      if (j0 == j1 && j0 < n) continue;
      const bool m0 = !o.p[0].defined || expected[0][j0] == o.p[0].crossing;
      const bool m1 = !o.p[1].defined || expected[1][j1] == o.p[1].crossing;
      ok = m0 && m1;
    }
  }
  EXPECT_TRUE(ok) << what << ": crossings " << o.p[0].crossing << ", " << o.p[1].crossing;
  for (const ZULExpIntersectionPoint& p : o.p) {
    if (!p.defined || p.crossing == -2) continue;
    ++g_values;
    if (p.touching) ++g_tangent_values;
  }
}

// Whether the crossing step runs after a call that found `base`'s points:
// some point found, no overlap, and a point other than an end-to-end
// contact (whose value the kernel set).
bool StepRuns(const Outcome& base, const ExactCurve& c1, const ExactCurve& c2) {
  if (base.status < 1) return false;
  bool lacking = false;
  for (const ZULExpIntersectionPoint& p : base.p) {
    if (p.overlap_end) return false;
    if (p.defined && !(p.touching && OneCarrier(c1, c2))) lacking = true;
  }
  return lacking;
}

// The same points as a call without crossings under the same switches.
void ExpectSamePoints(const Outcome& a, const Outcome& b, const std::string& what) {
  ASSERT_EQ(a.status, b.status) << what;
  for (int i = 0; i < 2; ++i) {
    const ZULExpIntersectionPoint& p = a.p[i];
    const ZULExpIntersectionPoint& q = b.p[i];
    EXPECT_EQ(p.defined, q.defined) << what;
    EXPECT_TRUE(p.x == q.x && p.y == q.y) << what;
    EXPECT_EQ(p.position1, q.position1) << what;
    EXPECT_EQ(p.position2, q.position2) << what;
    EXPECT_EQ(p.touching, q.touching) << what;
    EXPECT_EQ(p.shared_defining_point, q.shared_defining_point) << what;
    EXPECT_EQ(p.overlap_end, q.overlap_end) << what;
  }
}

void CheckOrder(const Curve& k1, const Curve& k2, const std::string& what) {
  const Outcome base = RunCurves(k1, k2, {});
  if (base.status == -3) return;
  Switches exact_base, filters_base;
  exact_base.dynamic = exact_base.interval = false;
  filters_base.exact = false;
  const Outcome base_exact = RunCurves(k1, k2, exact_base), base_filters = RunCurves(k1, k2, filters_base);
  for (bool at_ext : {false, true}) {
    const std::string w = what + (at_ext ? " [at extremities]" : " [inside only]");
    Switches all;
    all.crossings = true;
    all.at_extremities = at_ext;
    const Outcome o = RunCurves(k1, k2, all);
    ExpectSamePoints(o, base, w);
    ExpectValues(k1, k2, o, at_ext, w);
    const bool runs = StepRuns(base, zulexp_test::MakeExact(k1), zulexp_test::MakeExact(k2));
    EXPECT_EQ(RowSum(o.control.crossings), runs ? 1u : 0u) << w;
    EXPECT_EQ(o.control.intersections[0] + o.control.intersections[1] + o.control.intersections[2], 1u) << w;
    for (int s = 0; s < 3; ++s) g_decided[s] += o.control.crossings[s];

    Switches exact_only = all;
    exact_only.dynamic = exact_only.interval = false;
    const Outcome e = RunCurves(k1, k2, exact_only);
    ExpectSamePoints(e, base_exact, w + " [exact only]");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(e.p[i].crossing, o.p[i].crossing) << w << " [exact only]";
    EXPECT_EQ(e.control.crossings[2], runs ? 1u : 0u) << w;
    EXPECT_EQ(e.control.crossings[0] + e.control.crossings[1], 0u) << w;

    Switches filters = all;
    filters.exact = false;
    const Outcome f = RunCurves(k1, k2, filters);
    EXPECT_EQ(f.control.crossings[2], 0u) << w;
    if (f.status == -2 && base_filters.status != -2) {
      // The intersection decided, the crossing step did not.
      ++g_filtered_undecided;
      EXPECT_EQ(RowSum(f.control.crossings), 0u) << w;
    } else if (f.status != -2) {
      ExpectSamePoints(f, base_filters, w + " [filters only]");
      for (int i = 0; i < 2; ++i) EXPECT_EQ(f.p[i].crossing, o.p[i].crossing) << w << " [filters only]";
      EXPECT_EQ(RowSum(f.control.crossings), runs ? 1u : 0u) << w;
    }
  }
}

// At a transversal crossing the value negates with the order of the curves.
void ExpectAntisymmetric(const Curve& k1, const Curve& k2, const std::string& what) {
  Switches w;
  w.crossings = w.at_extremities = true;
  const Outcome ab = RunCurves(k1, k2, w), ba = RunCurves(k2, k1, w);
  for (const ZULExpIntersectionPoint& p : ab.p) {
    if (!p.defined || p.touching || p.crossing == -2) continue;
    // The same point in the other order, when the swapped positions tell
    // (two points inside both curves are told apart by the reference).
    const ZULExpIntersectionPoint* same = nullptr;
    int matches = 0;
    for (const ZULExpIntersectionPoint& q : ba.p) {
      if (!q.defined || q.position1 != p.position2 || q.position2 != p.position1) continue;
      same = &q;
      ++matches;
    }
    ASSERT_GE(matches, 1) << what;
    if (matches == 1) {
      EXPECT_EQ(same->crossing, 1 - p.crossing) << what << " at (" << p.x << ", " << p.y << ")";
    }
  }
}

void Check(const Curve& k1, const Curve& k2, const std::string& what) {
  ++g_cases;
  CheckOrder(k1, k2, what);
  CheckOrder(k2, k1, what + " [swapped]");
  ExpectAntisymmetric(k1, k2, what);
}

// ---- the lattice fixtures ---------------------------------------------------------------------

TEST(Crossings, SegmentPairFixtures) {
  for (const zulexp_test::Transform& t : zulexp_test::kSegmentPairTransforms) {
    for (const zulexp_test::SegmentPairConfig& k : zulexp_test::kSegmentPairConfigs) {
      Curve c1{false, {}}, c2{false, {}};
      bool exact = true;
      for (int i = 0; i < 4; ++i) {
        const double off = i % 2 == 0 ? t.offset_x : t.offset_y;
        exact = exact && zulexp_test::Place(k.c[i], t.scale, off, c1.v[i]) &&
                zulexp_test::Place(k.c[i + 4], t.scale, off, c2.v[i]);
      }
      if (!exact) continue;
      const std::string base = std::string(k.name) + " / " + t.name;
      Check(c1, c2, base);
      if (HasFailure()) return;
      if (t.scale != 1.0) continue;
      for (int i = 0; i < 8; ++i) {
        Curve d1 = c1, d2 = c2;
        double& v = i < 4 ? d1.v[i] : d2.v[i - 4];
        v = zulexp_test::Ulps(v, i % 3 == 0 ? -1 : 1);
        Check(d1, d2, base + " / coordinate " + std::to_string(i) + " moved");
        if (HasFailure()) return;
      }
    }
  }
}

TEST(Crossings, ArcPairFixtures) {
  for (const zulexp_test::Transform& t : zulexp_test::kArcPairTransforms) {
    for (const zulexp_test::ArcPairConfig& k : zulexp_test::kArcPairConfigs) {
      Curve c1, c2;
      if (!Build(k, t, c1, c2)) continue;
      const std::string base = std::string(k.name) + " / " + t.name;
      Check(c1, c2, base);
      if (HasFailure()) return;
      if (t.scale != 1.0) continue;
      for (int which = 0; which < 2; ++which) {
        const Curve& c = which == 0 ? c1 : c2;
        for (int i = 0; i < c.Count(); ++i) {
          Curve d1 = c1, d2 = c2;
          Curve& d = which == 0 ? d1 : d2;
          d.v[i] = zulexp_test::Ulps(c.v[i], i % 3 == 0 ? -1 : 1);
          Check(
              d1, d2,
              base + " / curve " + std::to_string(which + 1) + " coordinate " + std::to_string(i) + " moved");
          if (HasFailure()) return;
        }
      }
    }
  }
  std::printf(
      "cases %d, values %d (%d tangent), crossing steps decided %u / %u / %u, undecided by filters %d\n",
      g_cases, g_values, g_tangent_values, g_decided[0], g_decided[1], g_decided[2], g_filtered_undecided);
}

// Near-tangent pairs (the tangent of the circle 5 at a random point, one
// end moved by a few ulps) and random pairs: crossing values the filters
// cannot decide go to the interval or the exact stage, and each step counts
// exactly one decision (the checker's Crossings row).
TEST(Crossings, NearTangentAndRandomPairsDecidedAtEveryStage) {
  const std::uint32_t before[3] = {g_decided[0], g_decided[1], g_decided[2]};
  zulexp_test::Rng rng(1515);
  for (int n = 0; n < 150; ++n) {
    Curve arc, seg;
    zulexp_test::NearTangentPair(rng, arc, seg);
    Check(arc, seg, "near tangent " + std::to_string(n));
    if (HasFailure()) return;
  }
  for (int n = 0; n < 150; ++n) {
    Curve a, b;
    zulexp_test::RandomPair(rng, n, a, b);
    Check(a, b, "random " + std::to_string(n));
    if (HasFailure()) return;
  }
  std::printf("crossing steps decided %u / %u / %u\n", g_decided[0] - before[0], g_decided[1] - before[1],
              g_decided[2] - before[2]);
  EXPECT_GT(g_decided[1], before[1]);
  EXPECT_GT(g_decided[2], before[2]);
}

// Scaled by 2^57 from its origin, a segment across an arc is intersected by
// the filters without overflow (its points are stored at the dynamic
// level), but the crossing values' products of the line-circle quantities
// overflow there: the crossing step rolls its dynamic stage back (the
// values it wrote go back to -2; the interval stage is skipped) and the
// exact stage decides.  The pair's own flag stays clear.
TEST(Crossings, OverflowInTheCrossingStepRollsBackToTheExactStage) {
  const double k = 0x1p57;
  const ZULExpArc2D arc(5 * k, 0, 0, 5 * k, -5 * k, 0, true);
  const ZULExpSegment2D seg(-7 * k, 1 * k, 7 * k, 2 * k);
  ZULExpPreparedArc c1(arc, 666);
  ZULExpPreparedSegment c2(seg, 666);
  const double origin[2] = {5 * k, 0};
  ZULExpPairState state(c1, c2, origin);
  ZULExpLazinessControl control;
  ZULExpIntersectOptions options;
  const ZULExpEvaluationContext context(options, control);
  ASSERT_EQ(ZULExpIntersectPair(c1, c2, context, state), 2);
  ASSERT_EQ(control.intersections[2], 0u);
  ASSERT_FALSE(state.overunderflow);
  ASSERT_NE(state.record1.certain & ZULExpLEVEL_DYNAMIC, 0u);
  // The filters alone: the dynamic stage overflows, nothing decides.
  ZULExpCrossingComputation<ZULExpPreparedArc, ZULExpPreparedSegment> filtered(c1, c2, state, false, false,
                                                                               false);
  ZULExpLazinessControl filters_only;
  filters_only.use_exact = false;
  EXPECT_EQ(RunCrossingStep(filtered, filters_only), -2);
  EXPECT_TRUE(filtered.overunderflow);
  EXPECT_FALSE(filtered.recomputed);
  EXPECT_FALSE(state.overunderflow);
  EXPECT_EQ(RowSum(filters_only.crossings), 0u);
  for (const ZULExpIntersectionRecord* r : {&state.record1, &state.record2}) {
    EXPECT_EQ(r->status, 1);
    EXPECT_EQ(r->crossing, -2);
  }
  // All stages: the exact stage gives the values.
  ZULExpCrossingComputation<ZULExpPreparedArc, ZULExpPreparedSegment> all(c1, c2, state, false, false, false);
  EXPECT_EQ(RunCrossingStep(all, control), 0);
  EXPECT_EQ(control.crossings[0] + control.crossings[1], 0u);
  EXPECT_EQ(control.crossings[2], 1u);
  // At the point of smaller abscissa (record 1) the counterclockwise arc
  // runs downwards and the segment passes from its right to its left: +1;
  // at the other point the arc runs upwards: -1.
  EXPECT_EQ(state.record1.crossing, 1);
  EXPECT_EQ(state.record2.crossing, -1);
  const Curve ka{true, {5 * k, 0, 0, 5 * k, -5 * k, 0}}, ks{false, {-7 * k, 1 * k, 7 * k, 2 * k}};
  Check(ka, ks, "scaled by 2^57");
}

// Points found by the exact stage alone are made again at the dynamic level
// by the crossing step (the pair-recomputed byte).  At ordinary coordinates
// the dynamic level then decides; scaled by 2^57 it overflows, and the
// rollback marks the filtered levels unsafe (the records keep what the
// exact stage found) before the exact stage decides.
TEST(Crossings, PointsFoundExactlyAreMadeAgainAtTheDynamicLevel) {
  for (const double k : {1.0, 0x1p57}) {
    const ZULExpArc2D arc(5 * k, 0, 0, 5 * k, -5 * k, 0, true);
    const ZULExpSegment2D seg(-7 * k, 1 * k, 7 * k, 2 * k);
    ZULExpPreparedArc c1(arc, 666);
    ZULExpPreparedSegment c2(seg, 666);
    const double origin[2] = {5 * k, 0};
    ZULExpPairState state(c1, c2, origin);
    ZULExpLazinessControl exact_only;
    exact_only.use_dynamic = exact_only.use_interval = false;
    const ZULExpIntersectOptions options;
    const ZULExpEvaluationContext context(options, exact_only);
    ASSERT_EQ(ZULExpIntersectPair(c1, c2, context, state), 2);
    const double x1 = state.record1.x, x2 = state.record2.x;
    ZULExpCrossingComputation<ZULExpPreparedArc, ZULExpPreparedSegment> c(c1, c2, state, false, false, false);
    ZULExpLazinessControl all;
    EXPECT_EQ(RunCrossingStep(c, all), 0);
    EXPECT_TRUE(c.recomputed);
    EXPECT_EQ(c.overunderflow, k != 1.0);
    EXPECT_EQ(all.crossings[0], k == 1.0 ? 1u : 0u);
    EXPECT_EQ(all.crossings[2], k == 1.0 ? 0u : 1u);
    EXPECT_EQ(state.record1.status, 1);
    EXPECT_EQ(state.record2.status, 1);
    EXPECT_EQ(state.record1.x, x1);
    EXPECT_EQ(state.record2.x, x2);
    EXPECT_EQ(state.record1.crossing, 1);
    EXPECT_EQ(state.record2.crossing, -1);
  }
}

// ---- tangent contacts ------------------------------------------------------------------------

// The lattice points of the circle 5 about the origin, counterclockwise.
const int kCircle5[12][2] = {{5, 0},  {4, 3},   {3, 4},   {0, 5},  {-3, 4}, {-4, 3},
                             {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};

const zulexp_test::Transform kContactTransforms[] = {
    {"unit", 1.0, 0.0, 0.0},
    {"far", 1.0, 0x1p30, -0x1p31},
    {"odd scale", 0x1p20 + 1, 0.0, 0.0},
    {"small far", 0x1p-20, 0x1p10, 0x1p11},
};

// Lattice coordinates c placed by t (exactly, checked).
bool Placed(const int* c, int n, const zulexp_test::Transform& t, double* out) {
  for (int i = 0; i < n; ++i) {
    if (!zulexp_test::Place(c[i], t.scale, i % 2 == 0 ? t.offset_x : t.offset_y, out[i])) return false;
  }
  return true;
}

// +1 when extremity2 lies right of extremity1 (above it on a vertical
// chord), else -1: the direction of a curve's chord.
int ChordDirection(const Curve& c) {
  const double x1 = c.v[0], y1 = c.v[1];
  const double x2 = c.arc ? c.v[4] : c.v[2], y2 = c.arc ? c.v[5] : c.v[3];
  if (x2 != x1) return x2 > x1 ? 1 : -1;
  return y2 > y1 ? 1 : -1;
}

// A segment tangent to minor and major arcs of both orientations at each
// lattice point T of the circle (inside the arc, in its middle or near an
// end), running either way along the tangent, in
// both orders, against the side the tangent directions give.  The counts
// show how often comparing the chords' directions instead of the arc's
// tangent at T would have given the other side (arc first).
TEST(Crossings, SegmentsTangentToMinorAndMajorArcs) {
  int contacts = 0, chord_rule_differs = 0;
  for (const zulexp_test::Transform& t : kContactTransforms) {
    for (int k = 0; k < 12; ++k) {
      const int* T = kCircle5[k];
      auto at = [](int i) { return kCircle5[((i % 12) + 12) % 12]; };
      const int du = -T[1], dv = T[0];  // the tangent direction at T
      // Index offsets (extremity1, third point, extremity2) of
      // counterclockwise arcs through T: minor and major ones, T in the
      // middle and near an end; each also reversed (clockwise).
      const int offsets[4][3] = {{-1, 0, 1}, {-1, 1, 2}, {-5, 3, 5}, {-1, 4, -3}};
      int arcs[8][6];
      for (int a = 0; a < 8; ++a) {
        const int* o = offsets[a / 2];
        const int order[3] = {a % 2 == 0 ? o[0] : o[2], o[1], a % 2 == 0 ? o[2] : o[0]};
        for (int i = 0; i < 3; ++i) {
          arcs[a][2 * i] = at(k + order[i])[0];
          arcs[a][2 * i + 1] = at(k + order[i])[1];
        }
      }
      const int segments[2][4] = {{T[0] - 2 * du, T[1] - 2 * dv, T[0] + du, T[1] + dv},
                                  {T[0] + du, T[1] + dv, T[0] - 2 * du, T[1] - 2 * dv}};
      for (const auto& a : arcs) {
        for (const auto& g : segments) {
          Curve arc{true, {}}, seg{false, {}};
          if (!Placed(a, 6, t, arc.v) || !Placed(g, 4, t, seg.v)) continue;
          const std::string what =
              std::string("tangent at lattice point ") + std::to_string(k) + " / " + t.name;
          Check(seg, arc, what);
          if (HasFailure()) return;
          Switches w;
          w.crossings = true;
          const Outcome sa = RunCurves(seg, arc, w), as = RunCurves(arc, seg, w);
          ASSERT_EQ(as.status, 1) << what;
          ASSERT_TRUE(as.p[0].touching) << what;
          const int v = sa.p[0].crossing == 1 ? 1 : -1;
          const int chord = ChordDirection(arc) != ChordDirection(seg) ? v : -v;
          ++contacts;
          if (Public(chord) != as.p[0].crossing) ++chord_rule_differs;
        }
      }
    }
  }
  EXPECT_EQ(contacts, 4 * 12 * 8 * 2);
  EXPECT_GT(chord_rule_differs, 0);
  std::printf("tangent contacts %d, of them %d where the chords' directions give the other side\n", contacts,
              chord_rule_differs);
}

// Tangent circles: internally (a circle 5 inside a circle 10) and
// externally (equal radii, and 5 against 10), each arc either way round; in
// both orders, so that each nesting is seen from both circles.
TEST(Crossings, TangentCirclesInBothNestingsAndOrientations) {
  struct Pair {
    const char* name;
    int a[6], b[6];
  };
  const Pair pairs[] = {
      {"internal, tangent at (6, 8)", {8, 6, 6, 8, 0, 10}, {7, 7, 6, 8, 3, 9}},
      {"internal, contact not a defining point", {10, 0, 8, 6, -6, 8}, {7, 1, 7, 7, 3, 9}},
      {"external, equal radii", {4, 3, 3, 4, 0, 5}, {2, 5, 3, 4, 6, 3}},
      {"external, radii 5 and 10", {4, 3, 3, 4, 0, 5}, {1, 6, 3, 4, 9, 2}},
  };
  for (const zulexp_test::Transform& t : kContactTransforms) {
    for (const Pair& p : pairs) {
      for (int turn = 0; turn < 4; ++turn) {
        int a[6], b[6];
        for (int i = 0; i < 6; ++i) {
          // Reversing an arc: extremities exchanged, the third point kept.
          const int j = (turn & 1) ? (i < 2 ? i + 4 : (i >= 4 ? i - 4 : i)) : i;
          const int m = (turn & 2) ? (i < 2 ? i + 4 : (i >= 4 ? i - 4 : i)) : i;
          a[i] = p.a[j];
          b[i] = p.b[m];
        }
        Curve c1{true, {}}, c2{true, {}};
        if (!Placed(a, 6, t, c1.v) || !Placed(b, 6, t, c2.v)) continue;
        const std::string what = std::string(p.name) + " / turn " + std::to_string(turn) + " / " + t.name;
        Check(c1, c2, what);
        if (HasFailure()) return;
        Switches w;
        w.crossings = true;
        const Outcome o = RunCurves(c1, c2, w);
        ASSERT_EQ(o.status, 1) << what;
        EXPECT_TRUE(o.p[0].touching) << what;
        EXPECT_NE(o.p[0].crossing, -2) << what;
      }
    }
  }
}

// Contacts the kernels mark themselves: arcs of one circle meeting end to
// end, complementary arcs, collinear segments end to end (public -2, no
// crossing step); and overlaps, whose ends get no crossing step either.
TEST(Crossings, EndToEndContactsAndOverlapEnds) {
  struct Case {
    const char* name;
    Curve a, b;
  };
  const Case cases[] = {
      {"arcs end to end", {true, {5, 0, 0, 5, -5, 0}}, {true, {-5, 0, -4, -3, -3, -4}}},
      {"complementary arcs", {true, {5, 0, 0, 5, -5, 0}}, {true, {5, 0, 0, -5, -5, 0}}},
      {"segments end to end", {false, {0, 0, 2, 1}}, {false, {2, 1, 4, 2}}},
      {"overlapping arcs", {true, {5, 0, 0, 5, -5, 0}}, {true, {4, 3, -3, 4, -4, -3}}},
      {"overlapping segments", {false, {0, 0, 4, 2}}, {false, {2, 1, 6, 3}}},
  };
  for (const Case& c : cases) {
    Check(c.a, c.b, c.name);
    Switches w;
    w.crossings = w.at_extremities = true;
    const Outcome o = RunCurves(c.a, c.b, w);
    ASSERT_GE(o.status, 1) << c.name;
    EXPECT_EQ(RowSum(o.control.crossings), 0u) << c.name;
    for (const ZULExpIntersectionPoint& p : o.p) EXPECT_EQ(p.crossing, -2) << c.name;
  }
}

}  // namespace
