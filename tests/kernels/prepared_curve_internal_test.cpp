// Prepared curves and intersection records.
//
//  - The evaluation context's flag bytes, in the kernels' order.
//  - Prepared arcs and segments: level preparation (an undecided level is
//    kept, not recomputed; degenerate curves at every level), discarding a
//    level, boxes before and after their computation, the box overlap test.
//  - AcceptPoint, differentially against MPFR: coordinates of every kind
//    (plain, p/q, both roots of a quadratic) at every level, built from
//    exact data whose exact coordinate the oracle knows; an accepted point
//    is within 4 ulps (the ulp at the larger of the exact coordinate and the
//    origin's), a refusing filtered level writes nothing, and a filtered
//    level whose own numbers admit two exact values too far apart to be
//    rounded by one double must refuse.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpCurveAccessInternal.h"
#include "curves/ZULExpSegment2D.h"
#include "kernels/ZULExpEvaluationContextInternal.h"
#include "kernels/ZULExpIntersectionRecord.h"
#include "kernels/ZULExpPreparedCurve.h"
#include "numbers/ZULExpFenvInternal.h"
#include "numbers/ZULExpRounding.h"
#include "tests/support/ExactOracle.h"
#include "tests/support/TestInputs.h"

namespace {

using zulexp_detail::CurveAccess;
using zulexp_test::Exact;
using Exact_t = ZULExpFloatRingExtensionTS;

// ---- the evaluation context --------------------------------------------------------------

TEST(EvaluationContext, FlagBytesFollowTheKernelsOrder) {
  using C = ZULExpEvaluationContext;
  static_assert(std::is_standard_layout_v<C>);
  const std::size_t order[7] = {offsetof(C, compute_crossings), offsetof(C, crossings_at_extremities),
                                offsetof(C, sort_points),       offsetof(C, strict),
                                offsetof(C, conversion_flag),   offsetof(C, driver_flag1),
                                offsetof(C, driver_flag2)};
  EXPECT_EQ(order[0], offsetof(C, laziness) + sizeof(void*));
  for (int i = 1; i < 7; ++i) EXPECT_EQ(order[i], order[i - 1] + 1) << "byte " << i;
}

TEST(EvaluationContext, EachFlagComesFromItsOption) {
  // Options set one at a time: exactly the matching context byte is set.
  bool ZULExpIntersectOptions::*const options[5] = {
      &ZULExpIntersectOptions::compute_crossings, &ZULExpIntersectOptions::crossings_at_extremities,
      &ZULExpIntersectOptions::sort_points, &ZULExpIntersectOptions::strict,
      &ZULExpIntersectOptions::conversion_flag};
  bool ZULExpEvaluationContext::*const flags[5] = {
      &ZULExpEvaluationContext::compute_crossings, &ZULExpEvaluationContext::crossings_at_extremities,
      &ZULExpEvaluationContext::sort_points, &ZULExpEvaluationContext::strict,
      &ZULExpEvaluationContext::conversion_flag};
  for (int set = -1; set < 5; ++set) {
    ZULExpIntersectOptions o;
    if (set >= 0) o.*options[set] = true;
    ZULExpLazinessControl control;
    const ZULExpEvaluationContext c(o, control);
    EXPECT_EQ(c.laziness, &control);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.*flags[i], i == set) << "option " << set << " flag " << i;
    EXPECT_FALSE(c.driver_flag1);
    EXPECT_FALSE(c.driver_flag2);
  }
}

// ---- prepared curves ----------------------------------------------------------------------

bool SameBox(const ZULExpBoundingBox& a, const ZULExpBoundingBox& b) {
  return a.x_min == b.x_min && a.x_max == b.x_max && a.y_min == b.y_min && a.y_max == b.y_max;
}
bool IsWholePlane(const ZULExpBoundingBox& b) { return SameBox(b, kZULExpWholePlane); }

// The orientation of this arc is decided only by exact arithmetic (its
// defining determinant is 2^-48 against terms near 2^8): the dynamic level
// answers -2.
const ZULExpArc2D kNearlyCollinearArc({0.5, 0.5}, {12, 12}, {24, 24 + 0x1p-48}, true);

TEST(PreparedArc, UndecidedLevelIsKeptNotRecomputed) {
  const ZULExpArc2D arc = kNearlyCollinearArc;
  ZULExpPreparedArc prepared(arc, 3);
  EXPECT_EQ(prepared.index(), 3u);
  const double origin[2] = {0.5, 0.5};
  ASSERT_EQ(prepared.PrepareLevel<ZULExpDynamic>(origin), -2);
  EXPECT_EQ(prepared.computed_levels(), static_cast<std::uint32_t>(ZULExpLEVEL_DYNAMIC));
  EXPECT_EQ(prepared.certain_levels(), 0u);
  EXPECT_EQ(CurveAccess::OrientationCache(arc), ZULExpSIGNUNKNOWN) << "nothing decided, nothing cached";
  const double d = prepared.Data<ZULExpDynamic>().D.Value();
  const double start_x = prepared.Data<ZULExpDynamic>().start.x.plain.Value();

  // A second call with another origin: the kept level answers -2 again, and
  // its data (translated by the first origin) is untouched.
  const double other[2] = {100.0, -7.0};
  EXPECT_EQ(prepared.PrepareLevel<ZULExpDynamic>(other), -2);
  EXPECT_EQ(prepared.levels().origin()[0], origin[0]);
  EXPECT_EQ(prepared.levels().origin()[1], origin[1]);
  EXPECT_EQ(prepared.Data<ZULExpDynamic>().start.x.plain.Value(), start_x);
  EXPECT_EQ(prepared.Data<ZULExpDynamic>().D.Value(), d);
  EXPECT_EQ(prepared.computed_levels(), static_cast<std::uint32_t>(ZULExpLEVEL_DYNAMIC));

  // The exact level decides (counterclockwise) and stores the orientation.
  EXPECT_EQ(prepared.PrepareLevel<Exact_t>(origin), 1);
  EXPECT_EQ(prepared.PrepareLevel<Exact_t>(origin), 0);
  EXPECT_EQ(prepared.certain_levels(), static_cast<std::uint32_t>(ZULExpLEVEL_EXACT));
  EXPECT_EQ(CurveAccess::OrientationCache(arc), ZULExpPOSITIVE);
}

struct DegenerateArcCase {
  const char* name;
  ZULExpPoint2D e1, mid, e2;
  bool is_mid_point;
  bool dynamic_decides;  // the dynamic filter proves the zero (error bound 0)
};

// Collinear defining points.  Along an axis every product in D has a zero
// factor, so even the dynamic filter's bound is 0; along a diagonal only
// the interval (exact differences) and exact levels see the zero.
const DegenerateArcCase kDegenerateArcs[] = {
    {"horizontal", {0, 0}, {1, 0}, {3, 0}, true, true},
    {"horizontal, mid point outside", {0, 0}, {5, 0}, {3, 0}, false, true},
    {"vertical", {2, -1}, {2, 4}, {2, 9}, true, true},
    {"diagonal", {0, 0}, {1, 1}, {3, 3}, true, false},
    {"diagonal, mid point outside", {1, 2}, {-3, -6}, {3, 6}, false, false},
};

template <class T>
void ExpectDegenerateLevel(const DegenerateArcCase& c, bool decides) {
  SCOPED_TRACE(ZULExpLevelOf<T>);
  const ZULExpArc2D arc(c.e1, c.mid, c.e2, c.is_mid_point);
  ZULExpPreparedArc prepared(arc, 666);
  const double origin[2] = {c.e1.x, c.e1.y};
  const int first = prepared.PrepareLevel<T>(origin);
  if (!decides) {
    EXPECT_EQ(first, -2);
    EXPECT_EQ(CurveAccess::OrientationCache(arc), ZULExpSIGNUNKNOWN);
    return;
  }
  EXPECT_EQ(first, -3);
  EXPECT_EQ(prepared.PrepareLevel<T>(origin), -3) << "a degenerate level stays degenerate";
  EXPECT_EQ(CurveAccess::OrientationCache(arc), ZULExpZERO);
  EXPECT_EQ(prepared.certain_levels(), ZULExpLevelOf<T>);
}

TEST(PreparedArc, CollinearArcIsDegenerateAtEveryLevelThatSeesIt) {
  for (const DegenerateArcCase& c : kDegenerateArcs) {
    SCOPED_TRACE(c.name);
    ExpectDegenerateLevel<ZULExpDynamic>(c, c.dynamic_decides);
    {
      ZULExpRounding guard;
      zulexp_detail::EnterDownward();
      ExpectDegenerateLevel<ZULExpInterval>(c, true);
    }
    ExpectDegenerateLevel<Exact_t>(c, true);
  }
}

template <class T>
void ExpectPointSegmentLevel(const ZULExpSegment2D& s) {
  SCOPED_TRACE(ZULExpLevelOf<T>);
  ZULExpPreparedSegment prepared(s, 1);
  const double origin[2] = {-3.0, 0.25};
  EXPECT_EQ(prepared.PrepareLevel<T>(origin), -3);
  EXPECT_EQ(prepared.computed_levels(), ZULExpLevelOf<T>) << "the data is computed all the same";
  EXPECT_EQ(prepared.PrepareLevel<T>(origin), -3);
  const auto& d = prepared.Data<T>();
  EXPECT_EQ(d.curve, &s);
  if constexpr (std::is_same_v<T, ZULExpDynamic>) {
    EXPECT_EQ(d.a.Value(), 0.0);
    EXPECT_EQ(d.b.Value(), 0.0);
    EXPECT_EQ(d.c.Value(), 0.0);
  } else if constexpr (std::is_same_v<T, ZULExpInterval>) {
    for (const auto* v : {&d.a, &d.b, &d.c}) EXPECT_EQ(v->Sign(), ZULExpZERO);
  } else {
    EXPECT_EQ(d.a.Sign(), ZULExpZERO);
    EXPECT_EQ(d.b.Sign(), ZULExpZERO);
    EXPECT_EQ(d.c.Sign(), ZULExpZERO);
  }
}

TEST(PreparedSegment, EqualExtremitiesAreDegenerateOnceComputed) {
  const ZULExpSegment2D point(1.5, -2.0, 1.5, -2.0);
  ExpectPointSegmentLevel<ZULExpDynamic>(point);
  {
    ZULExpRounding guard;
    zulexp_detail::EnterDownward();
    ExpectPointSegmentLevel<ZULExpInterval>(point);
  }
  ExpectPointSegmentLevel<Exact_t>(point);

  const ZULExpSegment2D s(1.5, -2.0, 4.0, 1.0);
  ZULExpPreparedSegment prepared(s, 0);
  const double origin[2] = {0, 0};
  EXPECT_EQ(prepared.PrepareLevel<Exact_t>(origin), 1);
  EXPECT_EQ(prepared.PrepareLevel<Exact_t>(origin), 0);
}

TEST(PreparedCurves, BoxIsTheWholePlaneUntilComputed) {
  const ZULExpArc2D arc({0, 0}, {1, -1}, {2, 0}, true);
  const ZULExpSegment2D seg(3.0, 1.0, -2.0, 4.0);
  ZULExpPreparedArc pa(arc, 0);
  ZULExpPreparedSegment ps(seg, 1);
  EXPECT_TRUE(IsWholePlane(*pa.GetBox()));
  EXPECT_TRUE(IsWholePlane(*ps.GetBox()));
  const double origin[2] = {0, 0};
  EXPECT_EQ(pa.PrepareLevel<ZULExpDynamic>(origin), 1);
  EXPECT_TRUE(IsWholePlane(*pa.GetBox())) << "preparing a level computes no box";

  const ZULExpLazinessControl control;
  EXPECT_EQ(pa.ComputeBox(origin, control), 0);
  // The lower half circle of center (1, 0), radius 1, from (0, 0) to (2, 0).
  const ZULExpBoundingBox& b = *pa.GetBox();
  EXPECT_LE(b.x_min, 0.0);
  EXPECT_GE(b.x_max, 2.0);
  EXPECT_LE(b.y_min, -1.0);
  EXPECT_GE(b.y_max, 0.0);
  EXPECT_GT(b.x_min, -1e-9);
  EXPECT_LT(b.y_max, 1e-9);
  EXPECT_GT(b.y_min, -1.0 - 1e-9);

  EXPECT_EQ(ps.ComputeBox(origin, control), 0);
  EXPECT_TRUE(SameBox(*ps.GetBox(), {-2.0, 3.0, 1.0, 4.0}));
}

TEST(PreparedSegment, BoxOfAPointIsDegenerate) {
  const ZULExpSegment2D point(7.0, -1.0, 7.0, -1.0);
  ZULExpPreparedSegment ps(point, 0);
  const ZULExpLazinessControl control;
  EXPECT_EQ(ps.ComputeBox(nullptr, control), -3);
  EXPECT_TRUE(SameBox(*ps.GetBox(), {7.0, 7.0, -1.0, -1.0}));
  EXPECT_EQ(ps.ComputeBox(nullptr, control), -3) << "again, from the stored box";
  // A segment flat in one coordinate only is not degenerate.
  const ZULExpSegment2D flat(7.0, -1.0, 8.0, -1.0);
  ZULExpPreparedSegment pf(flat, 0);
  EXPECT_EQ(pf.ComputeBox(nullptr, control), 0);
}

TEST(PreparedCurves, DiscardLevelForgetsTheLevelAndTheBox) {
  const ZULExpArc2D arc({0, 0}, {1, -1}, {2, 0}, true);
  ZULExpPreparedArc pa(arc, 0);
  const double origin[2] = {0, 0};
  const ZULExpLazinessControl control;
  ASSERT_EQ(pa.PrepareLevel<ZULExpDynamic>(origin), 1);
  ASSERT_EQ(pa.PrepareLevel<Exact_t>(origin), 1);
  ASSERT_EQ(pa.ComputeBox(origin, control), 0);
  const ZULExpBoundingBox box = *pa.GetBox();
  ASSERT_FALSE(IsWholePlane(box));
  ASSERT_TRUE(pa.levels().box_state().done);
  ASSERT_NE(CurveAccess::OrientationCache(arc), ZULExpSIGNUNKNOWN);

  const std::uint32_t attempted = pa.levels().box_state().attempted;
  ASSERT_NE(attempted, 0u);
  pa.DiscardLevel(ZULExpLEVEL_DYNAMIC);
  EXPECT_EQ(pa.levels().box_state().attempted, attempted) << "box stages once run stay marked";
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pa.levels().box_state().sides[i], ZULExpSIGNUNKNOWN) << i;
    EXPECT_EQ(pa.levels().box_state().extremes[i], -2) << i;
  }
  EXPECT_EQ(pa.computed_levels() & ZULExpLEVEL_DYNAMIC, 0u);
  EXPECT_NE(pa.computed_levels() & ZULExpLEVEL_EXACT, 0u) << "other levels stay";
  EXPECT_TRUE(IsWholePlane(*pa.GetBox()));
  EXPECT_FALSE(pa.levels().box_state().done);
  EXPECT_EQ(CurveAccess::OrientationCache(arc), ZULExpSIGNUNKNOWN) << "the arc's caches are cleared";
  EXPECT_EQ(pa.PrepareLevel<ZULExpDynamic>(origin), 1) << "recomputed";
  // The stages already run are not run again on this prepared arc: the box
  // stays the whole plane, which contains the arc all the same.
  EXPECT_EQ(pa.ComputeBox(origin, control), 0);
  EXPECT_TRUE(IsWholePlane(*pa.GetBox()));
  ZULExpPreparedArc fresh(arc, 0);
  EXPECT_EQ(fresh.ComputeBox(origin, control), 0);
  EXPECT_TRUE(SameBox(*fresh.GetBox(), box)) << "a new prepared arc computes the same box again";

  const ZULExpSegment2D seg(3.0, 1.0, -2.0, 4.0);
  ZULExpPreparedSegment ps(seg, 0);
  ASSERT_EQ(ps.PrepareLevel<ZULExpDynamic>(origin), 1);
  ASSERT_EQ(ps.PrepareLevel<Exact_t>(origin), 1);
  ASSERT_EQ(ps.ComputeBox(origin, control), 0);
  ps.DiscardLevel(ZULExpLEVEL_EXACT);
  EXPECT_EQ(ps.computed_levels(), static_cast<std::uint32_t>(ZULExpLEVEL_DYNAMIC));
  EXPECT_TRUE(IsWholePlane(*ps.GetBox()));
  EXPECT_EQ(ps.PrepareLevel<Exact_t>(origin), 1);
  EXPECT_EQ(ps.ComputeBox(origin, control), 0);
  EXPECT_TRUE(SameBox(*ps.GetBox(), {-2.0, 3.0, 1.0, 4.0}));
}

TEST(PreparedArc, ComputeBoxWithoutOriginUsesTheLevelsPresent) {
  const ZULExpArc2D arcs[] = {
      ZULExpArc2D({0, 0}, {1, -1}, {2, 0}, true),
      ZULExpArc2D({3.25, 1.0}, {-0.5, 2.75}, {1.0, -4.0}, true),
      ZULExpArc2D({3.25, 1.0}, {-0.5, 2.75}, {1.0, -4.0}, false),
      kNearlyCollinearArc,
  };
  const ZULExpLazinessControl control;
  for (const ZULExpArc2D& arc : arcs) {
    const double origin[2] = {arc.extr1_x(), arc.extr1_y()};
    ZULExpPreparedArc reference(arc, 0);
    ASSERT_EQ(reference.ComputeBox(origin, control), 0);
    arc.ResetCache();

    ZULExpPreparedArc prepared(arc, 0);
    prepared.PrepareLevel<ZULExpDynamic>(origin);
    {
      ZULExpRounding guard;
      zulexp_detail::EnterDownward();
      prepared.PrepareLevel<ZULExpInterval>(origin);
    }
    prepared.PrepareLevel<Exact_t>(origin);
    const std::uint32_t computed = prepared.computed_levels();
    EXPECT_EQ(prepared.ComputeBox(nullptr, control), 0);
    EXPECT_EQ(prepared.computed_levels(), computed);
    EXPECT_TRUE(SameBox(*prepared.GetBox(), *reference.GetBox()));
    EXPECT_FALSE(IsWholePlane(*prepared.GetBox()));
  }
}

struct OverlapCase {
  const char* name;
  ZULExpBoundingBox a, b;
  bool overlap;
};

const OverlapCase kOverlaps[] = {
    {"shared edge", {0, 1, 0, 1}, {1, 2, 0, 1}, true},
    {"shared horizontal edge", {0, 1, 0, 1}, {0.25, 0.5, 1, 3}, true},
    {"shared corner", {0, 1, 0, 1}, {1, 2, 1, 2}, true},
    {"contained", {0, 1, 0, 1}, {0.25, 0.5, 0.25, 0.5}, true},
    {"crossing", {0, 4, 1, 2}, {1, 2, 0, 4}, true},
    {"equal points", {5, 5, 5, 5}, {5, 5, 5, 5}, true},
    {"disjoint in x", {0, 1, 0, 1}, {1.5, 2, 0, 1}, false},
    {"one ulp apart in x", {0, 1, 0, 1}, {0x1.0000000000001p0, 2, 0, 1}, false},
    {"one ulp apart in y", {0, 1, 0, 1}, {0, 1, -2, -0x1p-1074}, false},
    {"x overlaps, y disjoint", {0, 1, 0, 1}, {0.5, 3, 2, 3}, false},
    {"diagonal neighbours", {0, 1, 0, 1}, {2, 3, 2, 3}, false},
    {"whole plane and a box", kZULExpWholePlane, {1e300, DBL_MAX, -DBL_MAX, -1e300}, true},
    {"whole plane twice", kZULExpWholePlane, kZULExpWholePlane, true},
    {"infinite plane and a box", {-INFINITY, INFINITY, -INFINITY, INFINITY}, {DBL_MAX, DBL_MAX, 0, 0}, true},
    {"infinite quadrants touching", {-INFINITY, 1, -INFINITY, 1}, {1, INFINITY, 1, INFINITY}, true},
    {"infinite quadrants apart", {-INFINITY, 0, -INFINITY, 0}, {1, INFINITY, -INFINITY, INFINITY}, false},
    {"infinite strip beyond the whole plane", kZULExpWholePlane, {INFINITY, INFINITY, 0, 1}, false},
};

TEST(BoxesOverlap, TouchingOverlapsDisjointDoesNot) {
  for (const OverlapCase& c : kOverlaps) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoxesOverlap(c.a, c.b), c.overlap);
    EXPECT_EQ(BoxesOverlap(c.b, c.a), c.overlap) << "symmetric";
  }
}

// ---- exact data for coordinates -----------------------------------------------------------

// An expression over doubles, evaluated over each cascade number type and
// over mpq_class (its exact value): leaves are doubles and differences of
// two doubles (ZULExpDifference), nodes +, - and *.
struct Node;
using E = std::shared_ptr<const Node>;
struct Node {
  char op;  // 'n' double, 'd' difference, '+', '-', '*'
  double a = 0, b = 0;
  E l, r;
};
E Num(double x) { return std::make_shared<const Node>(Node{'n', x, 0, nullptr, nullptr}); }
E Dif(double a, double b) { return std::make_shared<const Node>(Node{'d', a, b, nullptr, nullptr}); }
E operator+(E x, E y) { return std::make_shared<const Node>(Node{'+', 0, 0, std::move(x), std::move(y)}); }
E operator-(E x, E y) { return std::make_shared<const Node>(Node{'-', 0, 0, std::move(x), std::move(y)}); }
E operator*(E x, E y) { return std::make_shared<const Node>(Node{'*', 0, 0, std::move(x), std::move(y)}); }

template <class N>
N Eval(const Node& e) {
  switch (e.op) {
    case 'n':
      return zulexp_test::FromDouble<N>(e.a);
    case 'd':
      if constexpr (std::is_same_v<N, mpq_class>) {
        return mpq_class(Exact(e.a) - Exact(e.b));
      } else {
        return ZULExpDifference<N>(e.a, e.b);
      }
    default:
      break;
  }
  const N x = Eval<N>(*e.l);
  const N y = Eval<N>(*e.r);
  N out = e.op == '+' ? N(x + y) : e.op == '-' ? N(x - y) : N(x * y);
  return out;
}

// A coordinate in translated form: plain e[0], rational e[0]/e[1], or the
// root of e[0] t^2 - 2 e[1] t + e[2] = 0 chosen by `minus`.
struct Coord {
  ZULExpNumberKind kind = ZULExpNUMBERPLAIN;
  E e[3];
  bool minus = false;
};

template <class N>
ZULExpAlgebraicNumber<N> Build(const Coord& c) {
  switch (c.kind) {
    case ZULExpNUMBERUNDEF:
      return ZULExpAlgebraicNumber<N>();
    case ZULExpNUMBERPLAIN:
      return ZULExpAlgebraicNumber<N>(Eval<N>(*c.e[0]));
    case ZULExpNUMBERRATIONAL:
      return ZULExpAlgebraicNumber<N>(ZULExpRationalNumber<N>(Eval<N>(*c.e[0]), Eval<N>(*c.e[1])));
    default:
      return ZULExpAlgebraicNumber<N>(
          ZULExpQuadraticNumber<N>(Eval<N>(*c.e[0]), Eval<N>(*c.e[1]), Eval<N>(*c.e[2]), c.minus));
  }
}

// ---- the MPFR side -------------------------------------------------------------------------

// Wide enough for exact sums of doubles across the whole exponent range.
constexpr mpfr_prec_t kPrecision = 4400;

struct Big {
  mpfr_t v;
  Big() { mpfr_init2(v, kPrecision); }
  ~Big() { mpfr_clear(v); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
};

// The value offset + (plain k[0] | k[0]/k[1] | root of k[0] t^2 - 2 k[1] t
// + k[2]) with exact coefficients k; false when that value does not exist.
bool ValueOf(ZULExpNumberKind kind, bool minus, const mpq_class* k, double offset, mpfr_t out) {
  const mpq_class oc = Exact(offset);
  if (kind == ZULExpNUMBERPLAIN) {
    const mpq_class v = k[0] + oc;
    mpfr_set_q(out, v.get_mpq_t(), MPFR_RNDN);
    return true;
  }
  if (kind == ZULExpNUMBERRATIONAL) {
    if (sgn(k[1]) == 0) return false;
    const mpq_class v = k[0] / k[1] + oc;
    mpfr_set_q(out, v.get_mpq_t(), MPFR_RNDN);
    return true;
  }
  if (sgn(k[0]) <= 0) return false;
  const mpq_class delta = k[1] * k[1] - k[0] * k[2];
  if (sgn(delta) < 0) return false;
  const mpq_class centre = k[1] / k[0] + oc;
  Big s, a;
  mpfr_set_q(s.v, delta.get_mpq_t(), MPFR_RNDN);
  mpfr_sqrt(s.v, s.v, MPFR_RNDN);
  mpfr_set_q(a.v, k[0].get_mpq_t(), MPFR_RNDN);
  mpfr_div(s.v, s.v, a.v, MPFR_RNDN);
  if (minus) mpfr_neg(s.v, s.v, MPFR_RNDN);
  mpfr_set_q(out, centre.get_mpq_t(), MPFR_RNDN);
  mpfr_add(out, out, s.v, MPFR_RNDN);
  return true;
}

int CoefficientCount(ZULExpNumberKind kind) {
  return kind == ZULExpNUMBERPLAIN ? 1 : kind == ZULExpNUMBERRATIONAL ? 2 : 3;
}

// The exact coordinate C = offset + the exact value of c.
bool ExactValue(const Coord& c, double offset, mpfr_t out) {
  mpq_class k[3];
  for (int i = 0; i < CoefficientCount(c.kind); ++i) k[i] = Eval<mpq_class>(*c.e[i]);
  return ValueOf(c.kind, c.minus, k, offset, out);
}

// A value the level's own numbers cannot tell from the exact one: the same
// formula with coefficients equal to the dynamic values (exact with error
// 0), or to the interval midpoints.
mpq_class Central(const ZULExpDynamic& x) { return Exact(x.Value()); }
mpq_class Central(const ZULExpDownwardInterval& x) {
  return mpq_class((Exact(x.LowerBound()) + Exact(x.UpperBound())) / 2);
}
// -1 when the central denominator of a quotient is 0 (the level's numbers
// then admit unbounded values), 0 when the formula has no value, 1 when out
// holds it.
template <class N>
int CentralValue(const ZULExpAlgebraicNumber<N>& v, double offset, mpfr_t out) {
  mpq_class k[3];
  if (v.kind == ZULExpNUMBERPLAIN) {
    k[0] = Central(v.plain);
  } else if (v.kind == ZULExpNUMBERRATIONAL) {
    k[0] = Central(v.rational.numerator);
    k[1] = Central(v.rational.denominator);
  } else {
    k[0] = Central(v.quadratic.a);
    k[1] = Central(v.quadratic.b);
    k[2] = Central(v.quadratic.c);
  }
  for (int i = 0; i < CoefficientCount(v.kind); ++i) {
    if (v.kind != ZULExpNUMBERPLAIN && !std::isfinite(mpq_get_d(k[i].get_mpq_t()))) return 0;
  }
  if (v.kind == ZULExpNUMBERRATIONAL && sgn(k[1]) == 0) return -1;
  const bool minus = v.kind == ZULExpNUMBERQUADRATIC && v.quadratic.is_minus_root;
  return ValueOf(v.kind, minus, k, offset, out) ? 1 : 0;
}

// The spacing of the doubles at max(|c|, |oc|): 2^(e - 52) for a normal
// magnitude in [2^e, 2^(e+1)), 2^-1074 below 2^-1022.
void UlpAt(const mpfr_t c, double oc, mpfr_t ulp) {
  Big m;
  mpfr_abs(m.v, c, MPFR_RNDN);
  if (mpfr_cmp_d(m.v, std::fabs(oc)) < 0) mpfr_set_d(m.v, std::fabs(oc), MPFR_RNDN);
  mpfr_set_ui_2exp(ulp, 1, -1074, MPFR_RNDN);
  if (mpfr_cmp_d(m.v, 0x1p-1022) >= 0) mpfr_set_ui_2exp(ulp, 1, mpfr_get_exp(m.v) - 1 - 52, MPFR_RNDN);
}

// |r - c| in ulps at max(|c|, |oc|); infinite for a non-finite r.
double UlpsOff(double r, const mpfr_t c, double oc) {
  if (!std::isfinite(r)) return INFINITY;
  Big d, ulp;
  mpfr_set_d(d.v, r, MPFR_RNDN);
  mpfr_sub(d.v, d.v, c, MPFR_RNDN);
  mpfr_abs(d.v, d.v, MPFR_RNDN);
  UlpAt(c, oc, ulp.v);
  mpfr_div(d.v, d.v, ulp.v, MPFR_RNDN);
  return mpfr_get_d(d.v, MPFR_RNDU);
}

// True when no double is within 4 ulps of both c1 and c2 (each at its own
// ulp): a level that cannot tell them apart must refuse.
bool TooFarApart(const mpfr_t c1, const mpfr_t c2, double oc) {
  Big d, u1, u2;
  mpfr_sub(d.v, c1, c2, MPFR_RNDN);
  mpfr_abs(d.v, d.v, MPFR_RNDN);
  UlpAt(c1, oc, u1.v);
  UlpAt(c2, oc, u2.v);
  mpfr_add(u1.v, u1.v, u2.v, MPFR_RNDN);
  mpfr_mul_ui(u1.v, u1.v, 4, MPFR_RNDN);
  mpfr_mul_ui(u1.v, u1.v, 2, MPFR_RNDN);  // a factor 2 of margin
  return mpfr_cmp(d.v, u1.v) > 0;
}

// ---- running AcceptPoint ---------------------------------------------------------------------

struct PointCase {
  std::string name;
  Coord x, y;
  double origin[2];
};

enum Level { kDynamic = 0, kIntervalLevel = 1, kExactLevel = 2 };
const char* const kLevelNames[3] = {"dynamic", "interval", "exact"};

constexpr double kSentinelX = -777.25, kSentinelY = 555.5;
constexpr std::int32_t kPosition1 = 2, kPosition2 = 1;

struct Outcome {
  int result = 0;
  double x = 0, y = 0;
  std::int32_t position1 = 0, position2 = 0, status = 0;
  bool threw = false;
  std::string what;
  // The level's own stored coordinates, for the refusal rule.
  bool x_too_far = false, y_too_far = false;
};

// Prepared curves only to make a pair state; AcceptPoint reads the state's
// origin alone.
struct Pair {
  ZULExpSegment2D s1{0.0, 0.0, 1.0, 1.0};
  ZULExpSegment2D s2{0.0, 1.0, 1.0, 0.0};
  ZULExpPreparedSegment p1{s1, 0};
  ZULExpPreparedSegment p2{s2, 1};
};

template <class N>
void MarkTooFar(const PointCase& c, const ZULExpTranslatedPoint<N>& p, Outcome& run) {
  auto too_far = [](const Coord& coord, const ZULExpAlgebraicNumber<N>& v, double oc) {
    Big exact, central;
    if (coord.kind == ZULExpNUMBERUNDEF || !ExactValue(coord, oc, exact.v)) return false;
    const int s = CentralValue(v, oc, central.v);
    return s < 0 || (s > 0 && TooFarApart(exact.v, central.v, oc));
  };
  run.x_too_far = too_far(c.x, p.x, c.origin[0]);
  run.y_too_far = too_far(c.y, p.y, c.origin[1]);
}

// Runs the record's conversion at one level.  The dynamic data is computed
// in the caller's mode, as the dynamic stage does; the interval data under
// rounding toward minus infinity, and with in_stage its conversion too, as
// inside the interval stage (otherwise the conversion runs in the caller's
// mode).  new_approximate is the exact level's switch.
template <class T>
Outcome Accept(const PointCase& c, bool refined, bool in_stage = true, bool new_approximate = false) {
  Pair pair;
  ZULExpPairState state(pair.p1, pair.p2, c.origin);
  ZULExpIntersectionRecord& rec = state.record1;
  rec.x = kSentinelX;
  rec.y = kSentinelY;
  Outcome run;
  using N = ZULExpStageNumber<T>;
  ZULExpTranslatedPoint<N> p;
  auto convert = [&] {
    try {
      run.result = AcceptPoint<T>(rec, kPosition1, kPosition2, refined);
    } catch (const char* what) {
      run.threw = true;
      run.what = what;
    }
  };
  if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_INTERVAL) {
    {
      ZULExpRounding guard;
      zulexp_detail::EnterDownward();
      p.x = Build<N>(c.x);
      p.y = Build<N>(c.y);
      StorePoint<T>(rec, p);
      if (in_stage) convert();
    }
    if (!in_stage) convert();
  } else {
    const ZULExpEnableNewApproximate approximate(new_approximate);
    p.x = Build<N>(c.x);
    p.y = Build<N>(c.y);
    StorePoint<T>(rec, p);
    convert();
  }
  if constexpr (ZULExpLevelOf<T> != ZULExpLEVEL_EXACT) MarkTooFar(c, p, run);
  EXPECT_EQ(rec.attempted, ZULExpLevelOf<T>);
  EXPECT_EQ(rec.certain, ZULExpLevelOf<T>);
  run.x = rec.x;
  run.y = rec.y;
  run.position1 = rec.position1;
  run.position2 = rec.position2;
  run.status = rec.status;
  return run;
}

// Acceptances per level, and the largest error of an accepted coordinate.
struct Tally {
  int tried[3] = {}, accepted[3] = {}, must_refuse[3] = {};
  double worst[3] = {};
  void Print(const char* set) const {
    for (int l = 0; l < 3; ++l)
      std::printf("[ acceptance ] %-24s %-8s accepted %5d of %5d (%6.2f%%), %4d had to refuse, worst %.3f ulps\n",
                  set, kLevelNames[l], accepted[l], tried[l], tried[l] ? 100.0 * accepted[l] / tried[l] : 0.0,
                  must_refuse[l], worst[l]);
  }
};

// The contract of one run: accepted within 4 ulps with positions and
// status written, or, at a filtered level, -2 with nothing written; and a
// level whose numbers cannot tell the exact coordinate from one more than
// 8 ulps away must refuse.
void CheckRun(const PointCase& c, Level level, const Outcome& run, Tally* tally) {
  SCOPED_TRACE(c.name + " at the " + kLevelNames[level] + " level");
  ASSERT_FALSE(run.threw) << run.what;
  Big cx, cy;
  ASSERT_TRUE(ExactValue(c.x, c.origin[0], cx.v));
  ASSERT_TRUE(ExactValue(c.y, c.origin[1], cy.v));
  if (tally != nullptr) ++tally->tried[level];
  const bool must_refuse = run.x_too_far || run.y_too_far;
  if (tally != nullptr && must_refuse) ++tally->must_refuse[level];
  if (run.result == 1) {
    EXPECT_FALSE(must_refuse) << "accepted although the level's numbers admit values "
                              << (run.x_too_far ? "x" : "y") << " more than 8 ulps apart";
    const double ex = UlpsOff(run.x, cx.v, c.origin[0]);
    const double ey = UlpsOff(run.y, cy.v, c.origin[1]);
    EXPECT_LE(ex, 4.0) << "x " << run.x << " exact " << mpfr_get_d(cx.v, MPFR_RNDN);
    EXPECT_LE(ey, 4.0) << "y " << run.y << " exact " << mpfr_get_d(cy.v, MPFR_RNDN);
    EXPECT_EQ(run.position1, kPosition1);
    EXPECT_EQ(run.position2, kPosition2);
    EXPECT_EQ(run.status, 1);
    if (tally != nullptr) {
      ++tally->accepted[level];
      tally->worst[level] = std::fmax(tally->worst[level], std::fmax(ex, ey));
    }
  } else {
    EXPECT_NE(level, kExactLevel) << "the exact level always converts";
    EXPECT_EQ(run.result, -2);
    EXPECT_EQ(run.x, kSentinelX) << "nothing written";
    EXPECT_EQ(run.y, kSentinelY);
    EXPECT_EQ(run.position1, -2);
    EXPECT_EQ(run.position2, -2);
    EXPECT_EQ(run.status, -2);
  }
}

// Every level, the exact one with both conversion switches and refined
// false and true.
void CheckAllLevels(const PointCase& c, Tally* tally) {
  for (bool refined : {false, true}) {
    CheckRun(c, kDynamic, Accept<ZULExpDynamic>(c, refined), refined ? nullptr : tally);
    CheckRun(c, kIntervalLevel, Accept<ZULExpInterval>(c, refined), refined ? nullptr : tally);
    for (bool approximate : {false, true}) {
      const bool counted = !refined && !approximate;
      CheckRun(c, kExactLevel, Accept<Exact_t>(c, refined, true, approximate), counted ? tally : nullptr);
    }
  }
}

// ---- the cases -------------------------------------------------------------------------------

struct Pt {
  double x, y;
};

// The crossing of the lines p1 p2 and p3 p4, translated by o: both
// coordinates p/q over the line coefficients a = y2 - y1, b = x1 - x2,
// c = -a (x1 - o.x) - b (y1 - o.y), as the segment data holds them.
void LineCrossing(Pt p1, Pt p2, Pt p3, Pt p4, const double* o, Coord& x, Coord& y) {
  auto line = [&](Pt s, Pt t, E& a, E& b, E& c) {
    a = Dif(t.y, s.y);
    b = Dif(s.x, t.x);
    c = Num(0.0) - a * Dif(s.x, o[0]) - b * Dif(s.y, o[1]);
  };
  E a1, b1, c1, a2, b2, c2;
  line(p1, p2, a1, b1, c1);
  line(p3, p4, a2, b2, c2);
  const E q = a1 * b2 - a2 * b1;
  x = Coord{ZULExpNUMBERRATIONAL, {b1 * c2 - b2 * c1, q, nullptr}, false};
  y = Coord{ZULExpNUMBERRATIONAL, {c1 * a2 - c2 * a1, q, nullptr}, false};
}

// A root of k (t^2 - 2 (centre - o) t + (centre - o)^2 + h^2 - r^2) = 0:
// where the line at signed distance h from the centre meets the circle of
// radius r, translated by o.
Coord CircleRoot(double centre, double o, double h_from, double h_to, double r, double k, bool minus) {
  const E cu = Dif(centre, o);
  const E h = Dif(h_from, h_to);
  return Coord{ZULExpNUMBERQUADRATIC,
               {Num(k), Num(k) * cu, Num(k) * (cu * cu + h * h - Num(r) * Num(r))},
               minus};
}

// The root v of k (t - v)(t - w) = 0 (the minus root when v < w).
Coord RootsAt(double v, double w, double k) {
  return Coord{ZULExpNUMBERQUADRATIC, {Num(k), Num(k) * (Num(v) + Num(w)) * Num(0.5), Num(k) * Num(v) * Num(w)},
               v < w};
}

Coord Plain(E e) { return Coord{ZULExpNUMBERPLAIN, {std::move(e), nullptr, nullptr}, false}; }

// Random points of every kind, magnitudes from 2^-30 to 2^30, origins at a
// defining point, near the points, or at 0.  With far, the points lie in a
// square of side 2 s about a centre 2^10 s to 2^30 s from 0 and the origin
// is a defining point, as when a pair is translated by one of its points.
std::vector<PointCase> RandomCases(std::uint64_t seed, int count, bool far = false) {
  zulexp_test::Rng rng(seed);
  std::vector<PointCase> out;
  for (int i = 0; i < count; ++i) {
    const double s = std::ldexp(1.0, rng.Int(-30, 30));
    const double away = far ? std::ldexp(s, rng.Int(10, 30)) : 0.0;
    const Pt centre{away * rng.Uniform(-1, 1), away * rng.Uniform(-1, 1)};
    auto pt = [&] { return Pt{centre.x + s * rng.Uniform(-1, 1), centre.y + s * rng.Uniform(-1, 1)}; };
    const Pt p1 = pt(), p2 = pt(), p3 = pt(), p4 = pt();
    PointCase c;
    const int where = far ? 0 : rng.Int(0, 2);
    c.origin[0] = where == 0 ? p1.x : where == 1 ? s * rng.Uniform(-2, 2) : 0.0;
    c.origin[1] = where == 0 ? p1.y : where == 1 ? s * rng.Uniform(-2, 2) : 0.0;
    const int kind = i % 4;
    if (kind == 0) {
      c.name = "random plain " + std::to_string(i);
      c.x = Plain(Dif(p1.x, c.origin[0]) * Dif(p2.y, p3.y) - Dif(p2.x, p3.x) * Dif(p1.y, c.origin[1]));
      c.y = Plain(Dif(p4.y, c.origin[1]));
    } else if (kind == 1) {
      c.name = "random crossing " + std::to_string(i);
      LineCrossing(p1, p2, p3, p4, c.origin, c.x, c.y);
    } else {
      c.name = "random circle " + std::to_string(i);
      const double r = s * rng.Uniform(0.1, 1.0);
      const double k = std::ldexp(rng.Uniform(0.5, 4.0), rng.Int(-5, 5));
      const double hx = p2.y + r * rng.Uniform(-0.99, 0.99);
      const double hy = p2.x + r * rng.Uniform(-0.99, 0.99);
      c.x = CircleRoot(p2.x, c.origin[0], hx, p2.y, r, k, kind == 2);
      c.y = CircleRoot(p2.y, c.origin[1], hy, p2.x, r, 1.0, kind == 3);
    }
    Big bx, by;
    if (ExactValue(c.x, c.origin[0], bx.v) && ExactValue(c.y, c.origin[1], by.v)) out.push_back(std::move(c));
  }
  return out;
}

// Cases made to defeat the filters: nearly parallel lines, lines through
// nearly the same two points, nearly tangent lines and circles,
// determinants that nearly cancel, and coordinates close to an origin at 0.
std::vector<PointCase> NearDegenerateCases(std::uint64_t seed, int count) {
  zulexp_test::Rng rng(seed);
  std::vector<PointCase> out;
  for (int i = 0; i < count; ++i) {
    const double s = std::ldexp(1.0, rng.Int(-20, 20));
    const Pt p{s * rng.Uniform(-1, 1), s * rng.Uniform(-1, 1)};
    const Pt d{s * rng.Uniform(-1, 1), s * rng.Uniform(-1, 1)};
    const Pt q{p.x + d.x, p.y + d.y};
    PointCase c;
    c.origin[0] = rng.Coin() ? p.x : 0.0;
    c.origin[1] = rng.Coin() ? p.y : 0.0;
    const int kind = i % 5;
    if (kind == 0) {
      // Parallel up to a few ulps of direction, offset sideways.
      c.name = "nearly parallel " + std::to_string(i);
      const double w = s * std::ldexp(1.0, -rng.Int(2, 20));
      const Pt p3{p.x - d.y * w / s, p.y + d.x * w / s};
      const Pt p4{p3.x + d.x, zulexp_test::Ulps(p3.y + d.y, rng.Int(1, 8))};
      LineCrossing(p, q, p3, p4, c.origin, c.x, c.y);
    } else if (kind == 1) {
      // Through the same two points, each moved by a few ulps.
      c.name = "nearly coincident " + std::to_string(i);
      const Pt p3{zulexp_test::Ulps(p.x, rng.Int(-4, 4)), zulexp_test::Ulps(p.y, rng.Int(1, 4))};
      const Pt p4{zulexp_test::Ulps(q.x, rng.Int(-4, 4)), zulexp_test::Ulps(q.y, rng.Int(-4, -1))};
      LineCrossing(p, q, p3, p4, c.origin, c.x, c.y);
    } else if (kind == 2) {
      // A line at 1 - 2^-k of the radius from the centre: the discriminant
      // nearly vanishes.
      c.name = "nearly tangent " + std::to_string(i);
      const double r = std::fabs(d.x) + s * 0x1p-10;
      const double h = r * (1.0 - std::ldexp(1.0, -rng.Int(20, 50)));
      c.x = CircleRoot(p.x, c.origin[0], p.y + h, p.y, r, 1.0, rng.Coin());
      c.y = CircleRoot(p.y, c.origin[1], p.x - h, p.x, r, 0.75, rng.Coin());
    } else if (kind == 3) {
      // The orientation determinant of three nearly collinear points, and a
      // quotient of two such.
      c.name = "nearly cancelling " + std::to_string(i);
      const Pt m{zulexp_test::Ulps(p.x + d.x * 0.5, rng.Int(-3, 3)), p.y + d.y * 0.5};
      const E det = Dif(q.x, p.x) * Dif(m.y, p.y) - Dif(m.x, p.x) * Dif(q.y, p.y);
      c.x = Plain(det);
      c.y = Coord{ZULExpNUMBERRATIONAL, {det, Dif(q.x, p.x) * Dif(q.x, m.x), nullptr}, false};
    } else {
      // Near an origin at 0: the small root of equations whose other root
      // is near 1, and a tiny plain difference.
      c.name = "near the origin " + std::to_string(i);
      c.origin[0] = c.origin[1] = 0.0;
      const double v = std::ldexp(rng.Uniform(1, 2), -rng.Int(20, 900));
      c.x = RootsAt(v, rng.Uniform(0.5, 2.0), std::ldexp(1.0, rng.Int(-3, 3)));
      const double t = rng.Uniform(1, 2);
      c.y = Plain(Dif(zulexp_test::Ulps(t, rng.Int(1, 3)), t) * Num(std::ldexp(1.0, -rng.Int(0, 600))));
    }
    Big bx, by;
    if (ExactValue(c.x, c.origin[0], bx.v) && ExactValue(c.y, c.origin[1], by.v)) out.push_back(std::move(c));
  }
  return out;
}

// ---- AcceptPoint tests -------------------------------------------------------------------

TEST(AcceptPoint, EveryKindAtEveryLevelOnRandomPoints) {
  Tally tally;
  for (const PointCase& c : RandomCases(20261224, 400)) CheckAllLevels(c, &tally);
  tally.Print("random");
  EXPECT_EQ(tally.accepted[kExactLevel], tally.tried[kExactLevel]);
}

TEST(AcceptPoint, EveryKindAtEveryLevelOnRandomPointsFarFromZero) {
  Tally tally;
  for (const PointCase& c : RandomCases(1207, 400, true)) CheckAllLevels(c, &tally);
  tally.Print("random, far from 0");
  EXPECT_EQ(tally.accepted[kExactLevel], tally.tried[kExactLevel]);
}

// A coordinate refused after the other was converted: the first one's
// value must not stay behind in the record.
TEST(AcceptPoint, RefusingOneCoordinateWritesNeitherCoordinate) {
  const double o[2] = {1024.0, 0.0};
  PointCase cases[2];
  Coord exact_x = Plain(Dif(1027.0, 1024.0));
  Coord parallel_x, parallel_y;
  LineCrossing({0, 0}, {1, 1}, {0, 0.1}, {1, 1.1 + 0x1p-40}, o, parallel_x, parallel_y);
  cases[0] = PointCase{"y refused", exact_x, parallel_y, {o[0], o[1]}};
  cases[1] = PointCase{"x refused", parallel_x, Plain(Dif(3.0, 1.0)), {o[1], 1024.0}};
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome dynamic = Accept<ZULExpDynamic>(c, false);
    EXPECT_EQ(dynamic.result, -2);
    CheckRun(c, kDynamic, dynamic, nullptr);
    const Outcome interval = Accept<ZULExpInterval>(c, false);
    EXPECT_EQ(interval.result, -2);
    CheckRun(c, kIntervalLevel, interval, nullptr);
    CheckAllLevels(c, nullptr);
  }
}

TEST(AcceptPoint, NearDegeneratePointsRefuseOrHoldTheTolerance) {
  Tally tally;
  for (const PointCase& c : NearDegenerateCases(77, 500)) CheckAllLevels(c, &tally);
  tally.Print("near-degenerate");
  // The inputs do defeat the filters: many cases had to be refused.
  EXPECT_GT(tally.must_refuse[kDynamic], 100);
}

// Two lines of nearly equal direction, crossing far from their points: the
// dynamic denominator a1 b2 - a2 b1 is a difference of nearly equal
// products, so its relative error bound is large, and the plain quotient of
// the dynamic values is many ulps off.  The dynamic level must refuse and
// write nothing.
TEST(AcceptPoint, NearlyParallelLinesAreRefusedByTheDynamicLevel) {
  const double o[2] = {0.0, 0.0};
  struct Lines {
    const char* name;
    Pt p1, p2, p3, p4;
  };
  const Lines cases[] = {
      {"slopes 1 and 1 + 2^-40", {0, 0}, {1, 1}, {0, 0.1}, {1, 1.1 + 0x1p-40}},
      {"slopes 1/3 and 1/3 - 2^-20/3", {0.1, 0.2}, {3.1, 1.2}, {0.1, 0.2 + 0x1p-20}, {3.1, 0x1.3333333333334p0}},
      {"offset lattice", {-1, -1}, {1, 1 + 0x1p-52}, {-1, -1 + 0x1p-40}, {1, 1 + 0x1p-40}},
  };
  for (const Lines& l : cases) {
    PointCase c;
    c.name = l.name;
    c.origin[0] = o[0];
    c.origin[1] = o[1];
    LineCrossing(l.p1, l.p2, l.p3, l.p4, o, c.x, c.y);
    Big cx;
    ASSERT_TRUE(ExactValue(c.x, o[0], cx.v));
    // The plain formula on the dynamic values is far off.
    const auto px = Build<ZULExpDynamic>(c.x);
    const double plain = px.rational.numerator.Value() / px.rational.denominator.Value();
    EXPECT_GT(UlpsOff(plain, cx.v, o[0]), 1000.0) << l.name << ": the case is not adversarial";
    const Outcome run = Accept<ZULExpDynamic>(c, false);
    EXPECT_TRUE(run.x_too_far) << l.name;
    EXPECT_EQ(run.result, -2) << l.name;
    CheckRun(c, kDynamic, run, nullptr);
    CheckAllLevels(c, nullptr);
  }
}

// Near an origin at 0 the tolerance is relative to the tiny coordinate
// itself; the conversion of the exact numbers is checked to be the
// starting point only.
TEST(AcceptPoint, ExactLevelConvertsTinyCoordinatesNearTheOrigin) {
  int default_far = 0, total = 0;
  for (int e : {30, 60, 200, 520, 1000}) {
    for (double w : {1.0, 0.75, 3.0}) {
      PointCase c;
      c.name = "root 2^-" + std::to_string(e) + " beside " + std::to_string(w);
      c.origin[0] = c.origin[1] = 0.0;
      const double v = std::ldexp(1.375, -e);
      c.x = RootsAt(v, w, 1.0);
      c.y = Plain(Dif(0x1.0000000000001p0, 1.0) * Num(std::ldexp(1.0, -(e < 900 ? e : 900))));
      for (bool refined : {false, true}) {
        for (bool approximate : {false, true}) {
          const ZULExpEnableNewApproximate sw(approximate);
          const auto x = Build<Exact_t>(c.x);
          Big cx;
          ASSERT_TRUE(ExactValue(c.x, 0.0, cx.v));
          ++total;
          if (UlpsOff(ToDouble(refined, 0.0, x), cx.v, 0.0) > 4.0) ++default_far;
        }
      }
      CheckAllLevels(c, nullptr);
    }
  }
  EXPECT_GT(default_far, 0) << "the cases no longer need the bracketing";
  std::printf("[ acceptance ] near the origin: the exact numbers' own conversion was more than 4 ulps off in "
              "%d of %d conversions\n",
              default_far, total);
}

// Coordinates made to defeat a double-double evaluation of the exact
// numbers or its error bound: roots of nearly tangent lines and circles
// (the closest to tangency that doubles allow), two roots down to 2^-120
// of their magnitude apart,
// coefficients and roots from 2^-1000 to 2^1000 (beyond the range the
// evaluation works in, so that the exact search must take over), origins
// far from a coordinate near 0 (the sum with the origin cancels), and
// quotients and plain values down to the subnormal range.
std::vector<PointCase> AdversarialExactCases(std::uint64_t seed, int count) {
  zulexp_test::Rng rng(seed);
  auto pow2 = [&](int lo, int hi) { return std::ldexp(1.0, rng.Int(lo, hi)); };
  auto sign = [&] { return rng.Coin() ? 1.0 : -1.0; };
  std::vector<PointCase> out;
  for (int i = 0; i < count; ++i) {
    PointCase c;
    c.origin[0] = c.origin[1] = 0.0;
    const int kind = i % 6;
    if (kind == 0) {
      // A line at the largest double distance below the radius: b^2 - a c
      // is about 2^-52 r^2 of the squares it is formed from.
      c.name = "tangent to an ulp " + std::to_string(i);
      const double s = pow2(-1000, 1000);
      const Pt p{s * rng.Uniform(-1, 1), s * rng.Uniform(-1, 1)};
      const double r = s * rng.Uniform(0.25, 1.0);
      const int where = rng.Int(0, 2);
      c.origin[0] = where == 0 ? p.x : where == 1 ? 0.0 : p.x + s * 0x1p30;
      c.origin[1] = where == 0 ? p.y : 0.0;
      const double k = pow2(-20, 20);
      c.x = CircleRoot(p.x, c.origin[0], zulexp_test::Ulps(r, -rng.Int(1, 4)), 0.0, r, k, rng.Coin());
      c.y = CircleRoot(p.y, c.origin[1], zulexp_test::Ulps(r, -rng.Int(1, 4)), 0.0, r, 1.0, rng.Coin());
    } else if (kind == 1) {
      // The two roots of k (t - v)(t - w), w = v + d, from a few ulps to
      // 2^-120 of v apart: b^2 - a c = k^2 d^2 / 4 is down to 2^-240 of b^2.
      c.name = "close roots " + std::to_string(i);
      const double v = sign() * std::ldexp(rng.Uniform(1, 2), rng.Int(-900, 1000));
      const double k = pow2(-600, 600);
      c.origin[0] = rng.Coin() ? 0.0 : zulexp_test::Ulps(v, -rng.Int(0, 5));
      if (rng.Coin()) {
        const double w = zulexp_test::Ulps(v, rng.Int(1, 3));
        c.x = RootsAt(v, w, k);
        c.y = RootsAt(w, v, k);
      } else {
        const E w = Num(v) + Num(std::ldexp(v * rng.Uniform(0.5, 1), -rng.Int(50, 120)));
        const bool minus = v > 0;  // the root v
        const E half_sum = Num(k) * (Num(v) + w) * Num(0.5), product = Num(k) * Num(v) * w;
        c.x = Coord{ZULExpNUMBERQUADRATIC, {Num(k), half_sum, product}, minus};
        c.y = Coord{ZULExpNUMBERQUADRATIC, {Num(k), half_sum, product}, !minus};
      }
    } else if (kind == 2) {
      // Roots of magnitudes far apart, coefficients up to 2^2600.
      c.name = "huge and tiny " + std::to_string(i);
      const double v = sign() * std::ldexp(rng.Uniform(1, 2), rng.Int(-1020, 1020));
      const double w = sign() * std::ldexp(rng.Uniform(1, 2), rng.Int(-1020, 1020));
      const double k = pow2(-600, 600);
      c.x = RootsAt(v, w, k);
      c.y = RootsAt(w, v, k);
    } else if (kind == 3) {
      // A circle near 0, translated by an origin 2^20 to 2^60 away: the
      // coordinate is nearly minus the origin's.
      c.name = "far origin " + std::to_string(i);
      const double s = pow2(-30, 10);
      const Pt p{s * rng.Uniform(-1, 1), s * rng.Uniform(-1, 1)};
      const double r = s * rng.Uniform(0.25, 1.0);
      c.origin[0] = sign() * std::ldexp(rng.Uniform(1, 2), rng.Int(20, 60));
      c.origin[1] = sign() * std::ldexp(rng.Uniform(1, 2), rng.Int(20, 60));
      const double h = r * rng.Uniform(-0.999, 0.999);
      c.x = CircleRoot(p.x, c.origin[0], h, 0.0, r, pow2(-4, 4), rng.Coin());
      c.y = CircleRoot(p.y, c.origin[1], zulexp_test::Ulps(r, -1), 0.0, r, 1.0, rng.Coin());
    } else if (kind == 4) {
      // Quotients from 2^-1070 to 2^1020, of numerators and denominators
      // far outside the double range.
      c.name = "wide quotient " + std::to_string(i);
      const int eq = rng.Int(-1500, 1500);
      const int ev = rng.Int(-1070, 1020);
      const double t = rng.Uniform(1, 2);
      const E num = Dif(zulexp_test::Ulps(t, rng.Int(1, 9)), t * rng.Uniform(0.5, 1.0)) *
                    Num(std::ldexp(1.0, (eq + ev) / 2)) * Num(std::ldexp(1.0, eq + ev - (eq + ev) / 2));
      const E den =
          Num(sign() * rng.Uniform(1, 3)) * Num(std::ldexp(1.0, eq / 2)) * Num(std::ldexp(1.0, eq - eq / 2));
      c.x = Coord{ZULExpNUMBERRATIONAL, {num, den, nullptr}, false};
      c.origin[1] = rng.Coin() ? 0.0 : std::ldexp(1.0, rng.Int(-1074, -1000));
      c.y = Plain(Dif(zulexp_test::Ulps(t, rng.Int(1, 3)), t) * Num(std::ldexp(1.0, -rng.Int(0, 1000))));
    } else {
      // Discriminants whose magnitudes straddle the double range: a
      // unit circle at 2^-700 seen from 2^300 away.
      c.name = "scaled circle " + std::to_string(i);
      const double s = pow2(-700, 300);
      const double r = s * rng.Uniform(0.5, 1.0);
      c.origin[0] = rng.Coin() ? 0.0 : s * 0x1p40;
      c.x = CircleRoot(s * rng.Uniform(-1, 1), c.origin[0], r * rng.Uniform(-0.9, 0.9), 0.0, r,
                       pow2(-300, 300), rng.Coin());
      c.y = CircleRoot(0.0, 0.0, r * rng.Uniform(-0.9, 0.9), 0.0, r, 1.0, rng.Coin());
    }
    Big bx, by;
    if (ExactValue(c.x, c.origin[0], bx.v) && ExactValue(c.y, c.origin[1], by.v) &&
        std::fabs(mpfr_get_d(bx.v, MPFR_RNDN)) < 0x1p1023 &&
        std::fabs(mpfr_get_d(by.v, MPFR_RNDN)) < 0x1p1023)
      out.push_back(std::move(c));
  }
  return out;
}

// The exact level in every caller mode, with both values of `refined` and
// both conversion switches: within two ulps (the target of its search),
// the caller's mode restored; and, but for the cases beyond the range of
// the double-double evaluation, the double nearest the exact coordinate.
TEST(AcceptPoint, ExactLevelOnAdversarialNumbersInEveryMode) {
  const std::vector<PointCase> cases = AdversarialExactCases(424242, 600);
  ASSERT_GT(cases.size(), 550u);
  int nearest = 0, total = 0;
  double worst = 0;
  for (int mode : zulexp_test::kRoundingModes) {
    SCOPED_TRACE(zulexp_test::RoundingModeName(mode));
    const zulexp_test::ScopedRoundingMode scoped(mode);
    for (const PointCase& c : cases) {
      Big cx, cy;
      ASSERT_TRUE(ExactValue(c.x, c.origin[0], cx.v));
      ASSERT_TRUE(ExactValue(c.y, c.origin[1], cy.v));
      for (bool refined : {false, true}) {
        for (bool approximate : {false, true}) {
          const Outcome run = Accept<Exact_t>(c, refined, true, approximate);
          CheckRun(c, kExactLevel, run, nullptr);
          EXPECT_EQ(std::fegetround(), mode);
          EXPECT_EQ(zulexp_detail::GetSseRound(), mode);
          const double ex = UlpsOff(run.x, cx.v, c.origin[0]);
          const double ey = UlpsOff(run.y, cy.v, c.origin[1]);
          EXPECT_LE(ex, 2.0) << c.name << " x " << run.x;
          EXPECT_LE(ey, 2.0) << c.name << " y " << run.y;
          worst = std::fmax(worst, std::fmax(ex, ey));
          nearest += (run.x == mpfr_get_d(cx.v, MPFR_RNDN)) + (run.y == mpfr_get_d(cy.v, MPFR_RNDN));
          total += 2;
        }
      }
    }
  }
  std::printf("[ acceptance ] adversarial exact: %d of %d coordinates the nearest double, worst %.3f ulps\n",
              nearest, total, worst);
  EXPECT_GT(nearest, total * 7 / 8);
}

// Within the interval stage the plain coordinate converts to the midpoint
// of its interval plus the origin's coordinate.
TEST(AcceptPoint, IntervalPlainCoordinateIsTheMidpoint) {
  // Origins large against the coordinates, so that the intervals' widths
  // are far below the ulp of the origin and the level converts.
  const double o[2] = {1024.0, -512.375};
  const E xs[] = {Dif(3.0, 0.1) * Dif(1.7, 0.3), Dif(0.1, 1024.0), Dif(1e-3, 7.0) * Dif(2.2, 0.1) * Dif(1.0, 1e-9)};
  for (const E& xe : xs) {
    PointCase c;
    c.name = "midpoint";
    c.origin[0] = o[0];
    c.origin[1] = o[1];
    c.x = Plain(xe);
    c.y = Plain(Dif(5.0, 1e-7) * Dif(0.3, 0.7));
    Pair pair;
    ZULExpPairState state(pair.p1, pair.p2, c.origin);
    ZULExpIntersectionRecord& rec = state.record1;
    {
      ZULExpRounding guard;
      zulexp_detail::EnterDownward();
      ZULExpTranslatedPoint<ZULExpDownwardInterval> p{Build<ZULExpDownwardInterval>(c.x),
                                                      Build<ZULExpDownwardInterval>(c.y)};
      StorePoint<ZULExpInterval>(rec, p);
      ASSERT_EQ(AcceptPoint<ZULExpInterval>(rec, 0, 2, false), 1);
      volatile double lo = p.x.plain.LowerBound(), hi = p.x.plain.UpperBound(), oc = o[0];
      volatile double ylo = p.y.plain.LowerBound(), yhi = p.y.plain.UpperBound(), ocy = o[1];
      const double mx = (lo + hi) * 0.5 + oc;
      const double my = (ylo + yhi) * 0.5 + ocy;
      EXPECT_EQ(rec.x, mx);
      EXPECT_EQ(rec.y, my);
      EXPECT_LT(lo, hi) << "an interval of nonzero width";
    }
    CheckAllLevels(c, nullptr);
  }
}

template <class T>
void ExpectUndefinedThrows() {
  SCOPED_TRACE(ZULExpLevelOf<T>);
  PointCase c;
  c.name = "undefined";
  // x = 1027 - 1024 + 1024: exact at every level, and far below the
  // origin's ulp, so that the filtered levels convert it too.
  c.origin[0] = 1024.0;
  c.origin[1] = -1.0;
  c.x = Plain(Dif(1027.0, 1024.0));
  c.y = Coord{ZULExpNUMBERUNDEF, {}, false};
  const int mode = std::fegetround();
  Outcome run = Accept<T>(c, false);
  EXPECT_TRUE(run.threw);
  EXPECT_EQ(run.what, "ToDouble ZULExpNUMBERUNDEF");
  EXPECT_EQ(run.x, 1027.0) << "x was written before y threw";
  EXPECT_EQ(run.y, kSentinelY);
  EXPECT_EQ(run.status, -2);
  EXPECT_EQ(run.position1, -2);
  EXPECT_EQ(std::fegetround(), mode);

  std::swap(c.x, c.y);
  run = Accept<T>(c, true);
  EXPECT_TRUE(run.threw);
  EXPECT_EQ(run.what, "ToDouble ZULExpNUMBERUNDEF");
  EXPECT_EQ(run.x, kSentinelX);
  EXPECT_EQ(run.y, kSentinelY);
  EXPECT_EQ(run.status, -2);
  EXPECT_EQ(std::fegetround(), mode);
}

TEST(AcceptPoint, UndefinedCoordinateThrows) {
  ExpectUndefinedThrows<ZULExpDynamic>();
  ExpectUndefinedThrows<ZULExpInterval>();
  ExpectUndefinedThrows<Exact_t>();
}

// In each caller rounding mode: the dynamic data computed in that mode,
// the interval data under rounding downward and converted both inside the
// stage and in the caller's mode, the exact data converted in that mode.
TEST(AcceptPoint, EveryCallerRoundingModeHoldsTheToleranceAndIsRestored) {
  std::vector<PointCase> cases = RandomCases(5, 120);
  for (PointCase& c : NearDegenerateCases(6, 120)) cases.push_back(std::move(c));
  for (int mode : zulexp_test::kRoundingModes) {
    SCOPED_TRACE(zulexp_test::RoundingModeName(mode));
    Tally tally;
    const zulexp_test::ScopedRoundingMode scoped(mode);
    for (const PointCase& c : cases) {
      for (bool refined : {false, true}) {
        CheckRun(c, kDynamic, Accept<ZULExpDynamic>(c, refined), &tally);
        EXPECT_EQ(std::fegetround(), mode);
        EXPECT_EQ(zulexp_detail::GetSseRound(), mode);
        CheckRun(c, kIntervalLevel, Accept<ZULExpInterval>(c, refined, true), &tally);
        CheckRun(c, kIntervalLevel, Accept<ZULExpInterval>(c, refined, false), &tally);
        EXPECT_EQ(std::fegetround(), mode);
        EXPECT_EQ(zulexp_detail::GetSseRound(), mode);
        for (bool approximate : {false, true}) {
          CheckRun(c, kExactLevel, Accept<Exact_t>(c, refined, true, approximate), &tally);
          EXPECT_EQ(std::fegetround(), mode);
          EXPECT_EQ(zulexp_detail::GetSseRound(), mode);
        }
      }
    }
    tally.Print(zulexp_test::RoundingModeName(mode));
  }
}

}  // namespace
