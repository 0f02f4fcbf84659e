// Ordering the points of a batch against the exact reference: the records
// of many pairs sorted along their common curve (segments and arcs, both
// directions, ties, ulp-close points, the filters alone), and pair-list
// records sorted lexicographically with their location numbers.  Pair
// states are built the way a driver builds them: prepared curves with
// indices, one origin, the pair function of the curves' types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "intersect/ZULExpOrderingInternal.h"
#include "kernels/ZULExpPairCascadeInternal.h"
#include "support/CurveReference.h"
#include "support/ExactOracle.h"
#include "support/PairCheck.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::Curve;
using zulexp_test::ExactCurve;
using zulexp_test::Surd;
using zulexp_test::SurdPoint;

using Records = std::vector<ZULExpIntersectionRecord*>;

Curve Seg(double x1, double y1, double x2, double y2) { return Curve{false, {x1, y1, x2, y2, 0, 0}, true}; }
Curve Arc(double x1, double y1, double xm, double ym, double x2, double y2, bool mid = true) {
  return Curve{true, {x1, y1, xm, ym, x2, y2}, mid};
}

// The pair function of the prepared curves' types.
int RunPairFunction(ZULExpPreparedCurve& a, ZULExpPreparedCurve& b, const ZULExpEvaluationContext& context,
                    ZULExpPairState& state) {
  using PA = ZULExpPreparedArc;
  using PS = ZULExpPreparedSegment;
  const bool arc_a = a.curve().Type() == ZULExpObject2D::Arc, arc_b = b.curve().Type() == ZULExpObject2D::Arc;
  if (arc_a && arc_b) return ZULExpIntersectPair(static_cast<PA&>(a), static_cast<PA&>(b), context, state);
  if (arc_a) return ZULExpIntersectPair(static_cast<PA&>(a), static_cast<PS&>(b), context, state);
  if (arc_b) return ZULExpIntersectPair(static_cast<PS&>(a), static_cast<PA&>(b), context, state);
  return ZULExpIntersectPair(static_cast<PS&>(a), static_cast<PS&>(b), context, state);
}

std::unique_ptr<ZULExpPreparedCurve> Prepare(const zulexp_test::Built& b, std::size_t index) {
  if (b.is_arc) return std::make_unique<ZULExpPreparedArc>(b.arc, index);
  return std::make_unique<ZULExpPreparedSegment>(b.segment, index);
}

// ---- the reference ------------------------------------------------------------------

double Approx(const Surd& s) { return zulexp_test::Compare(s, mpq_class(0)) * zulexp_test::SurdMagnitude(s); }

bool SameSurdPoint(const SurdPoint& p, const SurdPoint& q) {
  return zulexp_test::Compare(p.x, q.x) == 0 && zulexp_test::Compare(p.y, q.y) == 0;
}

// The exact common points of two curves (not on one line or circle).
std::vector<SurdPoint> CommonPoints(const Curve& k1, const Curve& k2) {
  const ExactCurve c1 = zulexp_test::MakeExact(k1), c2 = zulexp_test::MakeExact(k2);
  std::vector<SurdPoint> out;
  if (!c1.arc && !c2.arc) {
    const zulexp_test::SegmentMeeting m = zulexp_test::MeetSegments(
        {{k1.v[0], k1.v[1]}}, {{k1.v[2], k1.v[3]}}, {{k2.v[0], k2.v[1]}}, {{k2.v[2], k2.v[3]}});
    EXPECT_FALSE(m.parallel);
    if (!m.parallel && m.t1 >= 0 && m.t1 <= 1 && m.t2 >= 0 && m.t2 <= 1) {
      out.push_back({zulexp_test::SurdOf(m.x), zulexp_test::SurdOf(m.y)});
    }
    return out;
  }
  const zulexp_test::LineCircleMeeting m = zulexp_test::MeetCarriers(c1, c2);
  for (int i = 0; i < m.count; ++i) {
    if (zulexp_test::PositionOn(c1, m.p[i]) >= 0 && zulexp_test::PositionOn(c2, m.p[i]) >= 0) {
      out.push_back(m.p[i]);
    }
  }
  return out;
}

// The exact point a record stands for: the common point of its pair
// nearest to its doubles (the record is within a few ulps of it).
SurdPoint ExactPointOf(const ZULExpIntersectionRecord& r, const std::vector<SurdPoint>& candidates) {
  EXPECT_FALSE(candidates.empty());
  std::size_t best = 0;
  double best_d = INFINITY;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const double dx = Approx(candidates[i].x) - r.x, dy = Approx(candidates[i].y) - r.y;
    const double d = dx * dx + dy * dy;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return candidates[best];
}

// ---- a curve with the curves that meet it --------------------------------------------

struct Other {
  Curve curve;
  std::size_t index;
  bool own_second;  // the pair is (other, own)
};

// The prepared own curve and others, their pair states (own's extremity1
// as the one origin), the records found on own, and each record's exact
// point and other index.
class Star {
 public:
  Star(const Curve& own, const std::vector<Other>& others) : own_(own), own_built_(own) {
    origin_[0] = own.v[0];
    origin_[1] = own.v[1];
    own_prepared_ = Prepare(own_built_, 0);
    ZULExpIntersectOptions options;
    ZULExpLazinessControl control;
    const ZULExpEvaluationContext context(options, control);
    for (const Other& o : others) {
      built_.push_back(std::make_unique<zulexp_test::Built>(o.curve));
      prepared_.push_back(Prepare(*built_.back(), o.index));
      ZULExpPreparedCurve& a = o.own_second ? *prepared_.back() : *own_prepared_;
      ZULExpPreparedCurve& b = o.own_second ? *own_prepared_ : *prepared_.back();
      states_.push_back(std::make_unique<ZULExpPairState>(a, b, origin_));
      const int status = RunPairFunction(a, b, context, *states_.back());
      EXPECT_GE(status, 0);
      const std::vector<SurdPoint> exact = CommonPoints(own, o.curve);
      for (ZULExpIntersectionRecord* r : {&states_.back()->record1, &states_.back()->record2}) {
        if (r->status != 1) continue;
        list_.push_back(r);
        point_[r] = ExactPointOf(*r, exact);
        index_[r] = o.index;
      }
    }
  }

  ZULExpPreparedCurve& own() { return *own_prepared_; }
  const Records& found() const { return list_; }

  // The exact order along own: by place, ties by the other curve's index.
  Records Expected() const {
    const ExactCurve c = zulexp_test::MakeExact(own_);
    Records sorted = list_;
    std::sort(sorted.begin(), sorted.end(), [&](ZULExpIntersectionRecord* a, ZULExpIntersectionRecord* b) {
      const SurdPoint& pa = point_.at(a);
      const SurdPoint& pb = point_.at(b);
      if (SameSurdPoint(pa, pb)) return index_.at(a) < index_.at(b);
      return zulexp_test::BeforeAlong(c, pa, pb);
    });
    return sorted;
  }
  // Whether two records of the list are at one place.
  bool HasTie() const {
    for (std::size_t i = 0; i < list_.size(); ++i)
      for (std::size_t j = i + 1; j < list_.size(); ++j)
        if (SameSurdPoint(point_.at(list_[i]), point_.at(list_[j]))) return true;
    return false;
  }

 private:
  Curve own_;
  zulexp_test::Built own_built_;
  double origin_[2];
  std::unique_ptr<ZULExpPreparedCurve> own_prepared_;
  std::vector<std::unique_ptr<zulexp_test::Built>> built_;
  std::vector<std::unique_ptr<ZULExpPreparedCurve>> prepared_;
  std::vector<std::unique_ptr<ZULExpPairState>> states_;
  Records list_;
  std::map<const ZULExpIntersectionRecord*, SurdPoint> point_;
  std::map<const ZULExpIntersectionRecord*, std::size_t> index_;
};

struct SortRun {
  int status;
  Records list;
  bool equal_flag, undecided_flag;
  ZULExpLazinessControl control;
};

SortRun SortAlong(Star& star, Records list, const zulexp_test::Switches& w) {
  SortRun run;
  w.SetStages(run.control);
  const ZULExpIntersectOptions options = w.Options();
  ZULExpEvaluationContext context(options, run.control);
  run.status = ZULExpSortAlongCurve(list, star.own(), context);
  run.list = list;
  run.equal_flag = context.driver_flag1;
  run.undecided_flag = context.driver_flag2;
  return run;
}

Records Shuffled(Records list, std::mt19937_64& g) {
  std::shuffle(list.begin(), list.end(), g);
  return list;
}

bool SamePermutation(Records a, Records b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// Sorts shuffled copies of the star's list under all stages and under the
// exact stage alone (every comparison re-runs the pair kernels there):
// the exact order, and an already sorted list stays as it is after n - 1
// comparisons.  With the filters alone: -2 with the undecided byte set, or
// the exact order.
void CheckStar(Star& star, std::mt19937_64& g, const std::string& what, bool expect_undecided = false) {
  const Records expected = star.Expected();
  const std::size_t n = expected.size();
  zulexp_test::Switches all, exact_only, filters_only;
  exact_only.dynamic = exact_only.interval = false;
  filters_only.exact = false;
  for (const zulexp_test::Switches& w : {all, exact_only}) {
    const SortRun run = SortAlong(star, Shuffled(star.found(), g), w);
    ASSERT_EQ(run.status, 0) << what;
    EXPECT_EQ(run.list, expected) << what;
    EXPECT_FALSE(run.equal_flag || run.undecided_flag) << what;
    const SortRun again = SortAlong(star, expected, w);
    EXPECT_EQ(again.list, expected) << what;
    EXPECT_EQ(zulexp_test::RowSum(again.control.comparisons), n > 0 ? n - 1 : 0) << what;
    EXPECT_EQ(zulexp_test::RowSum(again.control.intersections), 0u) << what;
  }
  const SortRun filtered = SortAlong(star, Shuffled(star.found(), g), filters_only);
  EXPECT_EQ(filtered.control.comparisons[2], 0u) << what;
  if (filtered.status == -2) {
    EXPECT_TRUE(filtered.undecided_flag) << what;
    EXPECT_TRUE(SamePermutation(filtered.list, expected)) << what;
  } else {
    EXPECT_FALSE(expect_undecided) << what;
    ASSERT_EQ(filtered.status, 0) << what;
    EXPECT_FALSE(filtered.undecided_flag) << what;
    EXPECT_EQ(filtered.list, expected) << what;
  }
  if (star.HasTie()) {
    zulexp_test::Switches strict;
    strict.strict = true;
    const SortRun refused = SortAlong(star, Shuffled(star.found(), g), strict);
    EXPECT_EQ(refused.status, -1) << what;
    EXPECT_TRUE(refused.equal_flag) << what;
    EXPECT_TRUE(SamePermutation(refused.list, expected)) << what;
  }
}

// Random curves about points of own: segments through a point of own, and
// arcs through three points around one (they meet own 0, 1 or 2 times).
std::vector<Other> RandomOthers(const Curve& own, zulexp_test::Rng& rng, int count, bool arcs) {
  std::vector<Other> others;
  for (int i = 0; i < count; ++i) {
    double px, py;
    if (!own.arc) {
      const double t = rng.Uniform(0.02, 0.98);
      px = own.v[0] + t * (own.v[2] - own.v[0]);
      py = own.v[1] + t * (own.v[3] - own.v[1]);
    } else {
      // A point near the arc: between an extremity and the third point.
      const int k = rng.Coin() ? 0 : 4;
      const double t = rng.Uniform(0.05, 0.95);
      px = own.v[k] + t * (own.v[2] - own.v[k]);
      py = own.v[k + 1] + t * (own.v[3] - own.v[k + 1]);
    }
    const double r = rng.Uniform(0.5, 3);
    Curve c;
    if (arcs && rng.Coin()) {
      const double a = rng.Uniform(0, 6.283), b = a + rng.Uniform(0.5, 2.5), d = b + rng.Uniform(0.5, 2.5);
      c = Arc(px + r * std::cos(a), py + r * std::sin(a), px + r * std::cos(b), py + r * std::sin(b),
              px + r * std::cos(d), py + r * std::sin(d), rng.Coin());
    } else {
      const double a = rng.Uniform(0, 6.283);
      c = Seg(px - r * std::cos(a), py - r * std::sin(a), px + r * std::cos(a), py + r * std::sin(a));
    }
    // Indices in an order other than the vector's.
    others.push_back({c, static_cast<std::size_t>(100 + ((i * 7) % count)), rng.Coin()});
  }
  return others;
}

// Every coordinate times s (exact for the small integers of the tables):
// with s = kInexact the filters' products round, so that they cannot tell
// equal computed points apart.
constexpr double kInexact = 1 + 0x1p-30 + 0x1p-45;
Curve Scaled(Curve c, double s) {
  for (int i = 0; i < c.Count(); ++i) c.v[i] *= s;
  return c;
}

Curve Reversed(const Curve& c) {
  if (!c.arc) return Seg(c.v[2], c.v[3], c.v[0], c.v[1]);
  return Arc(c.v[4], c.v[5], c.v[2], c.v[3], c.v[0], c.v[1], c.mid);
}

// ---- along a curve -------------------------------------------------------------------

TEST(SortAlongCurve, ManyCurvesAcrossASegmentOrAnArcInBothDirections) {
  zulexp_test::Rng rng(4242);
  std::mt19937_64 g(7);
  const Curve owns[] = {
      Seg(-4, -1, 5, 3),
      Seg(2, -5, 2, 6),                   // vertical: ordered by ordinates
      Seg(-5, 1, 6, 1),                   // horizontal: by abscissas
      Arc(5, 0, 0, 5, -5, 0),             // counterclockwise half circle
      Arc(5, 0, 0, -5, -5, 0),            // clockwise half circle
      Arc(5, 0, 3, 4, 0, 5, false),       // three quarters, clockwise
      Arc(4, 3, -3, 4, -5, 0),            // minor, counterclockwise
  };
  int points = 0;
  for (const Curve& base : owns) {
    for (const Curve& own : {base, Reversed(base)}) {
      for (int round = 0; round < 6; ++round) {
        Star star(own, RandomOthers(own, rng, 12, true));
        points += static_cast<int>(star.found().size());
        CheckStar(star, g, "own " + std::to_string(own.v[0]) + "," + std::to_string(own.v[1]) + " round " +
                               std::to_string(round));
      }
    }
  }
  EXPECT_GT(points, 600);
}

// Several curves through one point of own, inside and at each extremity:
// the point found with the smaller index comes first (whatever the pair
// order and the curve types), and `strict` refuses with -1.  The filters
// alone cannot tell equal points apart: -2.
TEST(SortAlongCurve, TiesGoToTheSmallerIndexOrFailUnderStrict) {
  std::mt19937_64 g(11);
  const Curve own_segment = Seg(0, 0, 8, 4);
  const Curve own_arc = Arc(5, 0, 0, 5, -5, 0);  // through (3, 4), (-4, 3)
  struct Case {
    const char* name;
    Curve own;
    std::vector<Other> others;
  };
  const std::vector<Case> cases = {
      {"inside a segment",
       own_segment,
       {{Seg(4, 0, 4, 5), 9, false},
        {Seg(2, 4, 6, 0), 3, true},
        {Arc(3, 5, 4, 2, 6, 4), 5, false},
        {Seg(1, 3, 7, 3), 1, true}}},
      {"at a segment's extremities",
       own_segment,
       {{Seg(0, 0, 1, 5), 6, false},
        {Seg(-3, 2, 0, 0), 2, true},
        {Seg(8, 4, 9, -1), 4, false},
        {Arc(8, 4, 10, 6, 12, 4), 1, true}}},
      {"inside an arc",
       own_arc,
       {{Seg(3, 0, 3, 6), 8, true},
        {Seg(0, 1, 6, 7), 2, false},
        {Arc(3, 4, 6, 5, 7, 2), 5, false},
        {Seg(-4, 0, -4, 6), 7, true},
        {Seg(-6, 3, -2, 3), 3, false}}},
  };
  for (const Case& c : cases) {
    for (double scale : {1.0, kInexact}) {
      std::vector<Other> others = c.others;
      for (Other& o : others) o.curve = Scaled(o.curve, scale);
      Star star(Scaled(c.own, scale), others);
      ASSERT_TRUE(star.HasTie()) << c.name;
      // Shared extremities are equal by their positions; computed points
      // at one place only when the filters are exact.
      const bool computed = std::string(c.name) != "at a segment's extremities";
      CheckStar(star, g, c.name + std::string(scale == 1.0 ? "" : " scaled"), computed && scale != 1.0);
    }
  }
}

// Crossings a few ulps apart along a segment, with a far point and a point
// at an extremity: exact order with the exact stage; the filters alone
// decide some and give -2 for the rest.
TEST(SortAlongCurve, PointsUlpsApart) {
  std::mt19937_64 g(13);
  const Curve own = Seg(0, 0.1, 1, 0.9);
  std::vector<Other> others;
  double x = 0.5;
  for (int k = 0; k < 8; ++k) {
    others.push_back({Seg(x, 0, x, 1), static_cast<std::size_t>(20 - k), k % 2 == 0});
    x = std::nextafter(x, 1.0);
  }
  // Two crossings on lines through one ulp-close pair of abscissas, with
  // slopes that interleave them.
  others.push_back({Seg(0.25, 0, std::nextafter(0.25, 1.0), 1), 30, false});
  others.push_back({Seg(std::nextafter(0.25, 1.0), 0, 0.25, 1), 31, true});
  others.push_back({Seg(0, 0.1, -1, 3), 40, false});
  Star star(own, others);
  ASSERT_EQ(star.found().size(), others.size());
  CheckStar(star, g, "ulps apart", /*expect_undecided=*/true);
}

// A list holding one point, or none, is sorted as it is, without a
// comparison; a byte set by an earlier list fails the sort.
TEST(SortAlongCurve, ShortListsAndAnEarlierFailure) {
  Star star(Seg(0, 0, 8, 4), {{Seg(4, 0, 4, 5), 1, false}});
  ASSERT_EQ(star.found().size(), 1u);
  const SortRun one = SortAlong(star, star.found(), {});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.list, star.found());
  EXPECT_EQ(zulexp_test::RowSum(one.control.comparisons), 0u);
  ZULExpLazinessControl control;
  ZULExpIntersectOptions options;
  ZULExpEvaluationContext context(options, control);
  Records empty;
  EXPECT_EQ(ZULExpSortAlongCurve(empty, star.own(), context), 0);
  context.driver_flag2 = true;
  Records list = star.found();
  EXPECT_EQ(ZULExpSortAlongCurve(list, star.own(), context), -2);
}

// ---- the merge sort ------------------------------------------------------------------

// Any comparator gives a permutation, never a crash (under ASan too); a
// strict weak order gives the stable sorted list.
TEST(MergeSort, PermutationForAnyComparatorAndStableForAStrictWeakOrder) {
  std::mt19937_64 g(3);
  for (std::size_t n : {0u, 1u, 2u, 3u, 7u, 16u, 33u, 100u, 257u}) {
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    std::shuffle(v.begin(), v.end(), g);
    std::deque<int> d(v.begin(), v.end());
    // Random answers, and "undecided" (false both ways) for a third of the
    // pairs.
    ZULExpMergeSort(d, [&](int a, int b) { return (a + b) % 3 == 0 ? false : (g() & 1) != 0; });
    std::vector<int> back(d.begin(), d.end());
    std::sort(back.begin(), back.end());
    std::vector<int> ids(n);
    std::iota(ids.begin(), ids.end(), 0);
    EXPECT_EQ(back, ids) << n;
    // Keys with many equal values: stable.
    std::vector<std::pair<int, int>> keyed;
    for (std::size_t i = 0; i < n; ++i) keyed.push_back({v[i] % 5, static_cast<int>(i)});
    std::vector<std::pair<int, int>> sorted = keyed;
    auto by_key = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; };
    ZULExpMergeSort(sorted, by_key);
    std::vector<std::pair<int, int>> reference = keyed;
    std::stable_sort(reference.begin(), reference.end(), by_key);
    EXPECT_EQ(sorted, reference) << n;
    // Sorted input: untouched, n - 1 comparisons.
    std::size_t calls = 0;
    std::vector<std::pair<int, int>> again = reference;
    ZULExpMergeSort(again, [&](const std::pair<int, int>& a, const std::pair<int, int>& b) {
      ++calls;
      return by_key(a, b);
    });
    EXPECT_EQ(again, reference);
    EXPECT_EQ(calls, n > 0 ? n - 1 : 0) << n;
  }
}

// ---- the pair list -------------------------------------------------------------------

// Pairs each with its own prepared curves (index 666) and state, one
// origin for all; the flat list of their records in storage order.
class PairList {
 public:
  explicit PairList(const std::vector<std::pair<Curve, Curve>>& pairs) {
    origin_[0] = pairs.front().first.v[0];
    origin_[1] = pairs.front().first.v[1];
    ZULExpIntersectOptions options;
    ZULExpLazinessControl control;
    const ZULExpEvaluationContext context(options, control);
    for (const auto& p : pairs) {
      built_.push_back(std::make_unique<zulexp_test::Built>(p.first));
      built_.push_back(std::make_unique<zulexp_test::Built>(p.second));
      prepared_.push_back(Prepare(*built_[built_.size() - 2], 666));
      prepared_.push_back(Prepare(*built_.back(), 666));
      ZULExpPreparedCurve& a = *prepared_[prepared_.size() - 2];
      ZULExpPreparedCurve& b = *prepared_.back();
      states_.push_back(std::make_unique<ZULExpPairState>(a, b, origin_));
      EXPECT_GE(RunPairFunction(a, b, context, *states_.back()), 0);
      const std::vector<SurdPoint> exact = CommonPoints(p.first, p.second);
      for (ZULExpIntersectionRecord* r : {&states_.back()->record1, &states_.back()->record2}) {
        if (r->status != 1) continue;
        r->driver_sequence = 77;  // a mark the sort overwrites
        list_.push_back(r);
        point_[r] = ExactPointOf(*r, exact);
      }
    }
  }
  const std::vector<ZULExpIntersectionRecord*>& list() const { return list_; }
  // Whether a pair's own computation underflowed or overflowed.
  bool AnyOverunderflow() const {
    for (const auto& s : states_)
      if (s->overunderflow) return true;
    return false;
  }
  const SurdPoint& point(const ZULExpIntersectionRecord* r) const { return point_.at(r); }

 private:
  double origin_[2];
  std::vector<std::unique_ptr<zulexp_test::Built>> built_;
  std::vector<std::unique_ptr<ZULExpPreparedCurve>> prepared_;
  std::vector<std::unique_ptr<ZULExpPairState>> states_;
  std::vector<ZULExpIntersectionRecord*> list_;
  std::map<const ZULExpIntersectionRecord*, SurdPoint> point_;
};

struct LexRun {
  int status;
  std::vector<ZULExpIntersectionRecord*> list;
  bool undecided_flag;
  ZULExpLazinessControl control;
};

LexRun SortPairList(std::vector<ZULExpIntersectionRecord*> list, const zulexp_test::Switches& w) {
  LexRun run;
  w.SetStages(run.control);
  const ZULExpIntersectOptions options = w.Options();
  ZULExpEvaluationContext context(options, run.control);
  run.status = ZULExpSortLexicographically(list, context);
  run.list = list;
  run.undecided_flag = context.driver_flag2;
  return run;
}

bool SamePermutationOf(std::vector<ZULExpIntersectionRecord*> a, std::vector<ZULExpIntersectionRecord*> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// The sorted list in exact lexicographic order, location numbers counting
// distinct exact points.
void ExpectLexicographic(const PairList& pairs, const LexRun& run, const std::string& what) {
  ASSERT_EQ(run.status, 0) << what;
  EXPECT_FALSE(run.undecided_flag) << what;
  ASSERT_TRUE(SamePermutationOf(run.list, pairs.list())) << what;
  for (std::size_t i = 0; i < run.list.size(); ++i) {
    if (i == 0) {
      EXPECT_EQ(run.list[0]->driver_sequence, 0u) << what;
      continue;
    }
    const SurdPoint& p = pairs.point(run.list[i - 1]);
    const SurdPoint& q = pairs.point(run.list[i]);
    const int cx = zulexp_test::Compare(p.x, q.x), cy = zulexp_test::Compare(p.y, q.y);
    EXPECT_TRUE(cx < 0 || (cx == 0 && cy <= 0)) << what << " at " << i;
    const std::uint64_t step = (cx == 0 && cy == 0) ? 0 : 1;
    EXPECT_EQ(run.list[i]->driver_sequence, run.list[i - 1]->driver_sequence + step) << what << " at " << i;
  }
}

// Two pairs meeting at one point and a third elsewhere: 0, 0, 1 or 0, 1, 1
// by coordinates; the points of one place are computed by different
// kernels, so only their exact values are equal.
TEST(SortLexicographically, LocationNumbersOfTwoPairsAtOnePointAndOneElsewhere) {
  struct Case {
    const char* name;
    std::vector<std::pair<Curve, Curve>> pairs;
    std::vector<std::uint64_t> locations;
  };
  const std::vector<Case> cases = {
      {"shared point first",
       {{Seg(0, 0, 4, 4), Seg(0, 4, 4, 0)}, {Seg(5, 1, 7, 3), Seg(5, 3, 7, 1)}, {Seg(2, 0, 2, 5), Seg(0, 1, 4, 3)}},
       {0, 0, 1}},
      {"shared point last",
       {{Seg(0, 0, 4, 4), Seg(0, 4, 4, 0)}, {Seg(-3, 1, -1, 3), Seg(-3, 3, -1, 1)}, {Seg(2, 0, 2, 5), Seg(0, 1, 4, 3)}},
       {0, 1, 1}},
      {"an arc and a segment at one point",
       {{Arc(5, 0, 0, 5, -5, 0), Seg(3, 0, 3, 6)}, {Seg(0, 1, 6, 7), Seg(3, 6, 3, 0)}, {Seg(0, 0, 1, 1), Seg(0, 1, 1, 0)}},
       {0, 1, 1}},
  };
  zulexp_test::Switches all, exact_only;
  exact_only.dynamic = exact_only.interval = false;
  // At 2^270 the points are found by the filters, but comparing two of
  // their coordinates (cross products of quotients) overflows: every
  // filtered comparison is rolled back and the exact stage decides.
  for (const Case& c : cases) {
    for (double scale : {1.0, 0x1p270}) {
      std::vector<std::pair<Curve, Curve>> scaled = c.pairs;
      for (auto& p : scaled) p = {Scaled(p.first, scale), Scaled(p.second, scale)};
      const PairList pairs(scaled);
      const std::string what = c.name + std::string(scale == 1.0 ? "" : " at 2^270");
      ASSERT_EQ(pairs.list().size(), 3u) << what;
      // Segment pairs are computed by the filters even at 2^270 (the arcs'
      // circle data overflow there), so the rollback is the comparison's.
      const bool segments_only = std::none_of(scaled.begin(), scaled.end(), [](const auto& p) {
        return p.first.arc || p.second.arc;
      });
      if (segments_only) {
        EXPECT_FALSE(pairs.AnyOverunderflow()) << what;
      }
      for (const zulexp_test::Switches& w : {all, exact_only}) {
        std::vector<ZULExpIntersectionRecord*> reversed(pairs.list().rbegin(), pairs.list().rend());
        const LexRun run = SortPairList(reversed, w);
        ExpectLexicographic(pairs, run, what);
        std::vector<std::uint64_t> locations;
        for (const ZULExpIntersectionRecord* r : run.list) locations.push_back(r->driver_sequence);
        EXPECT_EQ(locations, c.locations) << what;
        if (!w.dynamic || scale != 1.0) {
          EXPECT_EQ(run.control.comparisons[0] + run.control.comparisons[1], 0u) << what;
          EXPECT_GT(run.control.comparisons[2], 0u) << what;
        }
      }
    }
  }
}

// Random pairs of segments and arcs, many meeting on one vertical line
// (equal abscissas, ordered by ordinates) and some at shared extremities.
TEST(SortLexicographically, RandomPairsInExactOrder) {
  zulexp_test::Rng rng(99);
  std::mt19937_64 g(5);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::pair<Curve, Curve>> pairs;
    for (int i = 0; i < 20; ++i) {
      const double px = rng.Coin() ? 1.0 : rng.Uniform(-4, 4), py = rng.Uniform(-4, 4);
      const double a = rng.Uniform(0, 3.14), r = rng.Uniform(0.5, 2);
      const Curve s = Seg(px - r * std::cos(a), py - r * std::sin(a), px + r * std::cos(a), py + r * std::sin(a));
      Curve t;
      switch (rng.Int(0, 2)) {
        case 0:
          t = Seg(px - r * std::sin(a), py + r * std::cos(a), px + r * std::sin(a), py - r * std::cos(a));
          break;
        case 1:
          t = Arc(px + 2 * r, py, px, py + 2 * r, px - 2 * r, py, rng.Coin());
          break;
        default:
          t = Seg(s.v[2], s.v[3], s.v[2] + 1, s.v[3] - 2);  // a shared extremity
      }
      if (rng.Coin()) {
        pairs.push_back({s, t});
      } else {
        pairs.push_back({t, s});
      }
    }
    const PairList list(pairs);
    std::vector<ZULExpIntersectionRecord*> shuffled = list.list();
    std::shuffle(shuffled.begin(), shuffled.end(), g);
    ExpectLexicographic(list, SortPairList(shuffled, {}), "round " + std::to_string(round));
  }
}

// With the filters alone, two pairs meeting at one computed point (whose
// filtered values carry rounding errors) cannot be told apart or numbered: -2 with the undecided byte, the records all
// still in the list, the location numbers not written.
TEST(SortLexicographically, UndecidedComparisonsFailTheSort) {
  // (1/3, 1/3) on both first pairs.
  const double k = kInexact;
  const PairList pairs({{Scaled(Seg(0, 0, 1, 1), k), Scaled(Seg(0, 1, 1, -1), k)},
                        {Scaled(Seg(0, 0.5, 1, 0), k), Scaled(Seg(0, -1, 1, 3), k)},
                        {Seg(5, 1, 7, 3), Seg(5, 3, 7, 1)}});
  zulexp_test::Switches filters_only;
  filters_only.exact = false;
  for (bool reversed : {false, true}) {
    std::vector<ZULExpIntersectionRecord*> list = pairs.list();
    if (reversed) std::reverse(list.begin(), list.end());
    const LexRun run = SortPairList(list, filters_only);
    EXPECT_EQ(run.status, -2);
    EXPECT_TRUE(run.undecided_flag);
    EXPECT_TRUE(SamePermutationOf(run.list, pairs.list()));
    for (const ZULExpIntersectionRecord* r : run.list) EXPECT_EQ(r->driver_sequence, 77u);
    EXPECT_EQ(run.control.comparisons[2], 0u);
  }
  // Points apart are decided by the filters alone.
  const PairList apart({{Seg(0, 0, 4, 4), Seg(0, 4, 4, 0)}, {Seg(5, 1, 7, 3), Seg(5, 3, 7, 1)}});
  std::vector<ZULExpIntersectionRecord*> list(apart.list().rbegin(), apart.list().rend());
  ExpectLexicographic(apart, SortPairList(list, filters_only), "apart");
}

}  // namespace
