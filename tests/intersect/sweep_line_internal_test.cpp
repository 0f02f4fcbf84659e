// The sweep line's candidate lists against the per-axis algorithm written
// out (tests/support/SweepLineReference.h) and against all pairs, on random
// and adversarial box sets, in the one-set and the two-set form; the
// documented results for infinite, NaN and empty boxes; the line written on
// an empty one-set list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "intersect/ZULExpSweepLineBoxRejectionInternal.h"
#include "support/SweepLineReference.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::CandidateLists;
using Boxes = std::vector<ZULExpBoundingBox>;
using Indices = std::vector<std::size_t>;
using Sweep = ZULExpSweepLineBoxRejection;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

auto BoxesOf(const Boxes& boxes) {
  return [&boxes](std::size_t i) -> const ZULExpBoundingBox& { return boxes[i]; };
}

ZULExpBoundingBox Box(double x0, double x1, double y0, double y1) { return {x0, x1, y0, y1}; }

// Result vectors sized for every index of `boxes`; a few elements hold a
// value beforehand, since candidates are appended.
CandidateLists Fresh(std::size_t n) {
  CandidateLists r(n);
  for (std::size_t i = 0; i < n; i += 7) r[i].push_back(1000000 + i);
  return r;
}

// The first differing element, for a readable failure.
::testing::AssertionResult SameLists(const CandidateLists& got, const CandidateLists& want) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes " << got.size() << " " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    std::ostringstream s;
    s << "element " << i << ": got";
    for (const std::size_t j : got[i]) s << ' ' << j;
    s << "; want";
    for (const std::size_t j : want[i]) s << ' ' << j;
    return ::testing::AssertionFailure() << s.str();
  }
  return ::testing::AssertionSuccess();
}

// std::cout captured for the life of the object.
class CapturedOutput {
 public:
  CapturedOutput() : saved_(std::cout.rdbuf(text_.rdbuf())) {}
  ~CapturedOutput() { std::cout.rdbuf(saved_); }
  std::string str() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

const std::string kEmptyLine = "ZULExpSweepLineBoxRejection::ComputeCandidatesAlongOneCoordinate empty input vectors \n";

bool Ordered(double v) { return !std::isnan(v); }
bool AllOrdered(const Boxes& boxes) {
  return std::all_of(boxes.begin(), boxes.end(), [](const ZULExpBoundingBox& b) {
    return Ordered(b.x_min) && Ordered(b.x_max) && Ordered(b.y_min) && Ordered(b.y_max) &&
           b.x_min <= b.x_max && b.y_min <= b.y_max;
  });
}
// The per-axis two-set loop stalls on a start at +inf.
bool NoStartAtInfinity(const Boxes& boxes) {
  return std::none_of(boxes.begin(), boxes.end(), [](const ZULExpBoundingBox& b) {
    return b.x_min == kInf || b.y_min == kInf;
  });
}

// The flat pair list that reading per-index lists element by element
// gives: ascending i, its partners ascending (with `upper_only`, those
// above i only).
Sweep::PairList FlatFrom(const CandidateLists& lists, const Indices& indices, bool upper_only) {
  Indices sorted(indices);
  std::sort(sorted.begin(), sorted.end());
  Sweep::PairList flat;
  for (const std::size_t i : sorted)
    for (const std::size_t j : lists[i])
      if (!upper_only || j > i) flat.emplace_back(i, j);
  return flat;
}

// One set: the sweep against all pairs, and against the per-axis algorithm
// where it runs (ordered, non-empty boxes); the flat form against all pairs.
void CheckOneSet(const Boxes& boxes, const Indices& indices) {
  {
    CandidateLists all(boxes.size());
    zulexp_test::AllPairsCandidates(indices, BoxesOf(boxes), all);
    Sweep::PairList flat = {{7, 7}};  // replaced, not appended to
    CapturedOutput out;
    Sweep::ComputeCandidatePairs(indices, BoxesOf(boxes), flat);
    EXPECT_EQ(out.str(), indices.empty() ? kEmptyLine + kEmptyLine : "");
    EXPECT_EQ(flat, FlatFrom(all, indices, true)) << "flat, " << indices.size() << " boxes";
  }
  CandidateLists got = Fresh(boxes.size()), all = Fresh(boxes.size());
  {
    CapturedOutput out;
    Sweep::ComputeCandidates(indices, BoxesOf(boxes), got);
    EXPECT_EQ(out.str(), indices.empty() ? kEmptyLine + kEmptyLine : "");
  }
  zulexp_test::AllPairsCandidates(indices, BoxesOf(boxes), all);
  EXPECT_TRUE(SameLists(got, all)) << "all pairs, " << indices.size() << " boxes";
  if (AllOrdered(boxes) && !indices.empty()) {
    CandidateLists literal = Fresh(boxes.size());
    zulexp_test::ReferenceCandidates(indices, BoxesOf(boxes), literal);
    EXPECT_TRUE(SameLists(got, literal)) << "per-axis, " << indices.size() << " boxes";
  }
}

void CheckTwoSets(const Boxes& a, const Indices& ia, const Boxes& b, const Indices& ib) {
  {
    CandidateLists all_a(a.size()), all_b(b.size());
    zulexp_test::AllPairsCandidatesBetween(ia, BoxesOf(a), ib, BoxesOf(b), all_a, all_b);
    Sweep::PairList flat = {{7, 7}};
    CapturedOutput out;
    Sweep::ComputeCandidatePairsBetween(ia, BoxesOf(a), ib, BoxesOf(b), flat);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(flat, FlatFrom(all_a, ia, false)) << "flat, two sets";
  }
  CandidateLists got_a = Fresh(a.size()), got_b = Fresh(b.size());
  CandidateLists all_a = Fresh(a.size()), all_b = Fresh(b.size());
  {
    CapturedOutput out;
    Sweep::ComputeCandidatesBetween(ia, BoxesOf(a), ib, BoxesOf(b), got_a, got_b);
    EXPECT_EQ(out.str(), "");
  }
  zulexp_test::AllPairsCandidatesBetween(ia, BoxesOf(a), ib, BoxesOf(b), all_a, all_b);
  EXPECT_TRUE(SameLists(got_a, all_a)) << "all pairs, A";
  EXPECT_TRUE(SameLists(got_b, all_b)) << "all pairs, B";
  if (AllOrdered(a) && AllOrdered(b) && NoStartAtInfinity(a) && NoStartAtInfinity(b)) {
    CandidateLists lit_a = Fresh(a.size()), lit_b = Fresh(b.size());
    ASSERT_TRUE(zulexp_test::ReferenceCandidatesBetween(ia, BoxesOf(a), ib, BoxesOf(b), lit_a, lit_b));
    EXPECT_TRUE(SameLists(got_a, lit_a)) << "per-axis, A";
    EXPECT_TRUE(SameLists(got_b, lit_b)) << "per-axis, B";
  }
}

// ---- box sets ----------------------------------------------------------------------

enum Family {
  kGrid,         // sides on a coarse lattice: ties, touching edges and corners
  kSmall,        // small boxes of random size in the unit square
  kIdentical,    // one box, many times
  kSharedX,      // one x-interval for all, random y
  kSharedY,      // one y-interval for all, random x
  kWholePlane,   // small boxes and boxes of sides -DBL_MAX..DBL_MAX
  kLattice,      // unit squares of a lattice: each touches its 8 neighbours
  kDegenerate,   // points and zero-width boxes, +0.0 and -0.0, repeated values
  kMagnitudes,   // any finite doubles: huge, tiny and subnormal sides
  kUlps,         // boxes a few ulps apart, touching or not
  kThin,         // long thin horizontal and vertical strips
  kInfinite,     // sides at -inf and +inf mixed with finite sides
  kNaNSides,     // some sides NaN
  kEmpty,        // some boxes with x_min > x_max or y_min > y_max
  kFamilies
};

const char* Name(int f) {
  static const char* names[] = {"grid",     "small",      "identical", "shared_x", "shared_y",
                                "whole",    "lattice",    "degenerate", "magnitudes", "ulps",
                                "thin",     "infinite",   "nan",        "empty"};
  return names[f];
}

Boxes Make(int family, std::size_t n, zulexp_test::Rng& rng) {
  Boxes v;
  auto sorted2 = [](double a, double b) { return a <= b ? std::pair(a, b) : std::pair(b, a); };
  auto grid = [&rng] { return rng.Int(0, 16) / 4.0; };
  for (std::size_t k = 0; k < n; ++k) {
    switch (family) {
      case kGrid: {
        const auto [x0, x1] = sorted2(grid(), grid());
        const auto [y0, y1] = sorted2(grid(), grid());
        v.push_back(Box(x0, x1, y0, y1));
        break;
      }
      case kSmall:
      case kWholePlane: {
        if (family == kWholePlane && rng.Int(0, 9) == 0) {
          v.push_back(Box(-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX));
          break;
        }
        const double x = rng.Uniform(0, 1), y = rng.Uniform(0, 1);
        v.push_back(Box(x, x + rng.Uniform(0, 0.2), y, y + rng.Uniform(0, 0.2)));
        break;
      }
      case kIdentical:
        v.push_back(Box(-1.5, 2.0, 3.0, 3.25));
        break;
      case kSharedX:
      case kSharedY: {
        const double y = rng.Uniform(-1, 1);
        const ZULExpBoundingBox b = Box(-1, 1, y, y + rng.Uniform(0, 0.1));
        v.push_back(family == kSharedX ? b : Box(b.y_min, b.y_max, b.x_min, b.x_max));
        break;
      }
      case kLattice: {
        const double i = static_cast<double>(k % 8), j = static_cast<double>(k / 8);
        v.push_back(Box(i, i + 1, j, j + 1));
        break;
      }
      case kDegenerate: {
        const double values[] = {-0.0, 0.0, 1.0, -1.0, 0.5};
        auto pick = [&] { return values[rng.Int(0, 4)]; };
        const auto [x0, x1] = sorted2(pick(), pick());
        const double y = pick();
        v.push_back(rng.Coin() ? Box(x0, x1, y, y) : Box(x0, x0, y, y));
        break;
      }
      case kMagnitudes: {
        auto& g = rng.engine();
        const auto [x0, x1] = sorted2(zulexp_test::RandomDouble(g, 1e-300), zulexp_test::RandomDouble(g, 1e300));
        const auto [y0, y1] = sorted2(zulexp_test::RandomDouble(g, 1e-310), zulexp_test::RandomDouble(g));
        v.push_back(Box(x0, x1, y0, y1));
        break;
      }
      case kUlps: {
        const double x = zulexp_test::Ulps(1.0, rng.Int(-4, 4)), y = zulexp_test::Ulps(-2.0, rng.Int(-4, 4));
        v.push_back(Box(x, zulexp_test::Ulps(x, rng.Int(0, 3)), y, zulexp_test::Ulps(y, rng.Int(0, 3))));
        break;
      }
      case kThin: {
        const double c = rng.Uniform(0, 1), w = 1e-3 * rng.Uniform(0, 1);
        v.push_back(rng.Coin() ? Box(0, 1, c, c + w) : Box(c, c + w, 0, 1));
        break;
      }
      case kInfinite: {
        const double sides[] = {-kInf, -1.0, 0.0, 1.0, kInf};
        auto pick = [&] { return sides[rng.Int(0, 4)]; };
        const auto [x0, x1] = sorted2(pick(), pick());
        const auto [y0, y1] = sorted2(pick(), pick());
        v.push_back(Box(x0, x1, y0, y1));
        break;
      }
      case kNaNSides:
      case kEmpty: {
        const double x = rng.Uniform(0, 1), y = rng.Uniform(0, 1);
        ZULExpBoundingBox b = Box(x, x + 0.3, y, y + 0.3);
        if (rng.Int(0, 3) == 0) {
          double* sides[] = {&b.x_min, &b.x_max, &b.y_min, &b.y_max};
          double& s = *sides[rng.Int(0, 3)];
          // An empty box: a side moved past the opposite one.
          s = family == kNaNSides ? kNaN : (&s == &b.x_min || &s == &b.y_min ? s + 0.5 : s - 0.5);
        }
        v.push_back(b);
        break;
      }
    }
  }
  return v;
}

// All indices in a random order, or a random part of them.
Indices SomeIndices(std::size_t n, zulexp_test::Rng& rng) {
  Indices idx(n);
  std::iota(idx.begin(), idx.end(), std::size_t{0});
  std::shuffle(idx.begin(), idx.end(), rng.engine());
  if (rng.Coin()) idx.resize(static_cast<std::size_t>(rng.Int(0, static_cast<int>(n))));
  return idx;
}

// ---- tests -------------------------------------------------------------------------

TEST(SweepLine, EveryFamilyAgainstBothReferences) {
  zulexp_test::Rng rng(4242);
  for (int family = 0; family < kFamilies; ++family) {
    SCOPED_TRACE(Name(family));
    for (int round = 0; round < 40; ++round) {
      const std::size_t n = static_cast<std::size_t>(round < 35 ? rng.Int(1, 40) : rng.Int(100, 300));
      const Boxes boxes = Make(family, n, rng);
      CheckOneSet(boxes, SomeIndices(n, rng));
      // Two sets: a split of one set, or two sets of one family.
      if (rng.Coin()) {
        Indices all(n), ia, ib;
        std::iota(all.begin(), all.end(), std::size_t{0});
        for (const std::size_t i : all) (rng.Coin() ? ia : ib).push_back(i);
        CheckTwoSets(boxes, ia, boxes, ib);
      } else {
        const std::size_t m = static_cast<std::size_t>(rng.Int(1, 40));
        const Boxes other = Make(family, m, rng);
        CheckTwoSets(boxes, SomeIndices(n, rng), other, SomeIndices(m, rng));
      }
    }
  }
}

// The same list as both sets: every box is a candidate of its own copy.
TEST(SweepLine, ASetAgainstItselfListsEachBoxsOwnCopy) {
  zulexp_test::Rng rng(77);
  for (int family : {kGrid, kLattice, kDegenerate}) {
    const Boxes boxes = Make(family, 50, rng);
    const Indices idx = SomeIndices(50, rng);
    CheckTwoSets(boxes, idx, boxes, idx);
    CandidateLists a(50), b(50);
    Sweep::ComputeCandidatesBetween(idx, BoxesOf(boxes), idx, BoxesOf(boxes), a, b);
    for (const std::size_t i : idx) {
      EXPECT_TRUE(std::binary_search(a[i].begin(), a[i].end(), i));
      EXPECT_EQ(a[i], b[i]);
    }
  }
}

struct EdgeCase {
  const char* name;
  Boxes boxes;
  Indices indices;
  CandidateLists want;  // one-set result, element i for index i
};

TEST(SweepLine, EdgeCases) {
  const ZULExpBoundingBox unit = Box(0, 1, 0, 1), plane = Box(-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX);
  const EdgeCase cases[] = {
      {"corners touch", {unit, Box(1, 2, 1, 2)}, {0, 1}, {{1}, {0}}},
      {"edges touch", {unit, Box(1, 2, 0.25, 0.5)}, {1, 0}, {{1}, {0}}},
      {"x overlaps, y apart", {Box(0, 2, 0, 1), Box(1, 3, 2, 3)}, {0, 1}, {{}, {}}},
      {"y overlaps, x apart", {Box(0, 1, 0, 2), Box(2, 3, 1, 3)}, {0, 1}, {{}, {}}},
      {"identical 3 and 5", {unit, unit, unit, Box(4, 5, 4, 5), unit, Box(4, 5, 4, 5)}, {5, 3}, {{}, {}, {}, {5}, {}, {3}}},
      {"whole plane", {Box(0, 1, 5, 6), plane, Box(-3e300, -2e300, 7, 8), Box(9, 9, -9, -9)}, {0, 1, 2, 3},
       {{1}, {0, 2, 3}, {1}, {1}}},
      {"-0.0 touches +0.0", {Box(-1, -0.0, -1, 0.0), Box(0.0, 1, -0.0, 1)}, {0, 1}, {{1}, {0}}},
      {"a point on a corner", {unit, Box(1, 1, 0, 0), Box(1, 1, -1e-300, -1e-300)}, {0, 1, 2}, {{1}, {0}, {}}},
      {"one index", {unit}, {0}, {{}}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CandidateLists got(c.boxes.size());
    Sweep::ComputeCandidates(c.indices, BoxesOf(c.boxes), got);
    EXPECT_TRUE(SameLists(got, c.want));
    CheckOneSet(c.boxes, c.indices);
    // The two-set form on a split in two halves gives the cross pairs.
    const Indices ia(c.indices.begin(), c.indices.begin() + static_cast<std::ptrdiff_t>(c.indices.size() / 2));
    const Indices ib(c.indices.begin() + static_cast<std::ptrdiff_t>(c.indices.size() / 2), c.indices.end());
    CheckTwoSets(c.boxes, ia, c.boxes, ib);
  }
}

// Infinite sides order as usual; boxes with a NaN side or an empty interval
// take part in no pair, and the others keep their pairs.
TEST(SweepLine, NonFiniteAndEmptyBoxes) {
  const ZULExpBoundingBox unit = Box(0, 1, 0, 1);
  const Boxes boxes = {
      Box(-kInf, kInf, -kInf, kInf),  // 0: every ordered box
      Box(1, kInf, 0.5, 0.5),         // 1: a ray from the unit box's edge
      Box(kInf, kInf, kInf, kInf),    // 2: the point at (+inf, +inf)
      Box(5, kInf, 5, kInf),          // 3: a quadrant
      unit,                           // 4
      Box(kNaN, 1, 0, 1),             // 5: NaN side
      Box(0, 1, 0, kNaN),             // 6: NaN side
      Box(1, 0, 0, 1),                // 7: empty in x
      Box(0, 1, 0.5, 0.25),           // 8: empty in y
      Box(kNaN, kNaN, kNaN, kNaN),    // 9
      Box(-kInf, -kInf, 0, 1),        // 10: a point at -inf touches nothing finite
  };
  const CandidateLists want = {{1, 2, 3, 4, 10}, {0, 4}, {0, 3}, {0, 2}, {0, 1}, {}, {}, {}, {}, {}, {0}};
  Indices idx(boxes.size());
  std::iota(idx.begin(), idx.end(), std::size_t{0});
  CandidateLists got(boxes.size());
  Sweep::ComputeCandidates(idx, BoxesOf(boxes), got);
  EXPECT_TRUE(SameLists(got, want));
  CheckOneSet(boxes, idx);

  // The per-axis two-set loop never moves past a start at +inf; the sweep
  // ends with the pairs of all pairs.
  {
    const Indices point_at_infinity = {2}, rest = {0, 1, 3, 4};
    CandidateLists ra(boxes.size()), rb(boxes.size());
    EXPECT_FALSE(zulexp_test::ReferenceCandidatesBetween(point_at_infinity, BoxesOf(boxes), rest, BoxesOf(boxes), ra, rb));
    CheckTwoSets(boxes, point_at_infinity, boxes, rest);
  }

  // Two sets, each with every kind of box: the loop ends and the pairs are
  // those of all pairs.
  zulexp_test::Rng rng(9);
  for (int round = 0; round < 30; ++round) {
    const Boxes a = Make(rng.Coin() ? kInfinite : kNaNSides, 30, rng), b = Make(rng.Coin() ? kEmpty : kInfinite, 30, rng);
    CheckTwoSets(a, SomeIndices(30, rng), b, SomeIndices(30, rng));
    CheckTwoSets(boxes, idx, a, SomeIndices(30, rng));
  }
}

// Many boxes overlapping on one axis only, and many overlapping on both.
TEST(SweepLine, LargeThinAndCrowdedSets) {
  zulexp_test::Rng rng(31);
  for (int family : {kThin, kSharedX, kSmall, kIdentical}) {
    SCOPED_TRACE(Name(family));
    const std::size_t n = family == kIdentical ? 400 : 3000;
    const Boxes boxes = Make(family, n, rng);
    Indices idx(n);
    std::iota(idx.begin(), idx.end(), std::size_t{0});
    CandidateLists got(n), all(n);
    Sweep::ComputeCandidates(idx, BoxesOf(boxes), got);
    zulexp_test::AllPairsCandidates(idx, BoxesOf(boxes), all);
    EXPECT_TRUE(SameLists(got, all));
    const Indices ia(idx.begin(), idx.begin() + static_cast<std::ptrdiff_t>(n / 3));
    const Indices ib(idx.begin() + static_cast<std::ptrdiff_t>(n / 3), idx.end());
    CandidateLists ga(n), gb(n), wa(n), wb(n);
    Sweep::ComputeCandidatesBetween(ia, BoxesOf(boxes), ib, BoxesOf(boxes), ga, gb);
    zulexp_test::AllPairsCandidatesBetween(ia, BoxesOf(boxes), ib, BoxesOf(boxes), wa, wb);
    EXPECT_TRUE(SameLists(ga, wa));
    EXPECT_TRUE(SameLists(gb, wb));
  }
}

TEST(SweepLine, EmptyListsAndTheirLine) {
  const std::string& line = kEmptyLine;
  const Boxes boxes = {Box(0, 1, 0, 1), Box(kNaN, 0, 0, 0)};
  const Indices none, both = {0, 1}, nan_only = {1};
  struct Case {
    const char* name;
    Indices a, b;
    bool two_sets;
    std::string want;
  };
  const Case cases[] = {
      {"one set, empty", none, none, false, line + line},
      {"one set, one NaN box", nan_only, none, false, ""},
      {"one set, two boxes", both, none, false, ""},
      {"two sets, A empty", none, both, true, ""},
      {"two sets, B empty", both, none, true, ""},
      {"two sets, both empty", none, none, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CandidateLists ra(2), rb(2), ref(2);
    std::string got, reference;
    {
      CapturedOutput out;
      if (c.two_sets)
        Sweep::ComputeCandidatesBetween(c.a, BoxesOf(boxes), c.b, BoxesOf(boxes), ra, rb);
      else
        Sweep::ComputeCandidates(c.a, BoxesOf(boxes), ra);
      got = out.str();
    }
    EXPECT_EQ(got, c.want);
    if (c.two_sets) {
      EXPECT_TRUE(SameLists(ra, CandidateLists(2)));
      EXPECT_TRUE(SameLists(rb, CandidateLists(2)));
    } else if (c.a.empty()) {
      // The per-axis algorithm writes the same lines.
      CapturedOutput out;
      zulexp_test::ReferenceCandidates(c.a, BoxesOf(boxes), ref);
      reference = out.str();
      EXPECT_EQ(got, reference);
      EXPECT_TRUE(SameLists(ra, ref));
    } else {
      EXPECT_TRUE(SameLists(ra, CandidateLists(2)));
    }
  }
}

}  // namespace
