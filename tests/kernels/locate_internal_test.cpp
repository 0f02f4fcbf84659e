// Locating a point of an arc's circle on the arc, at the three levels,
// against an exact angular reference on integer points of a circle.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kernels/ZULExpLocateInternal.h"
#include "numbers/ZULExpRounding.h"
#include "support/TestInputs.h"

namespace {

struct IP {
  long long x, y;
};

// ---- the exact angular reference (integer vectors from the center) ----

int Half(const IP& v) { return (v.y > 0 || (v.y == 0 && v.x > 0)) ? 0 : 1; }
long long Cross(const IP& u, const IP& v) { return u.x * v.y - u.y * v.x; }
// angle(u) < angle(v) in [0, 2 pi).
bool AngleLess(const IP& u, const IP& v) {
  if (Half(u) != Half(v)) return Half(u) < Half(v);
  return Cross(u, v) > 0;
}
bool Same(const IP& u, const IP& v) { return u.x == v.x && u.y == v.y; }

// Position of p on the arc from a to b turning counterclockwise when ccw,
// clockwise otherwise (all three on one circle about the origin).
int ReferencePosition(IP p, IP a, IP b, bool ccw) {
  if (Same(p, a)) return 0;
  if (Same(p, b)) return 2;
  if (!ccw) {
    p.y = -p.y;
    a.y = -a.y;
    b.y = -b.y;
  }
  // Counterclockwise angle from a, compared as (wrapped, angle).
  auto key_less = [&](const IP& u, const IP& v) {
    const bool wu = AngleLess(u, a), wv = AngleLess(v, a);
    if (wu != wv) return !wu;
    return AngleLess(u, v);
  };
  return key_less(p, b) ? 1 : -1;
}

int ReferenceOrientation(const IP& e1, const IP& m, const IP& e2, bool is_mid_point) {
  const long long c = (m.x - e1.x) * (e2.y - e1.y) - (m.y - e1.y) * (e2.x - e1.x);
  const int o = c > 0 ? 1 : (c < 0 ? -1 : 0);  // (m - e1) x (e2 - e1) > 0: counterclockwise
  return is_mid_point ? o : -o;
}

// ---- the library at one level ----

struct Frame {
  double cx, cy, scale;
  double X(const IP& p) const { return cx + static_cast<double>(p.x) * scale; }
  double Y(const IP& p) const { return cy + static_cast<double>(p.y) * scale; }
};

template <class T>
int LocateUnguarded(const Frame& f, const IP& e1, const IP& m, const IP& e2, bool is_mid_point, const IP& p,
                  const IP* b_inside) {
  using N = ZULExpStageNumber<T>;
  const ZULExpArc2D arc(f.X(e1), f.Y(e1), f.X(m), f.Y(m), f.X(e2), f.Y(e2), is_mid_point);
  ZULExpPreparedArc prepared(arc, 666);
  const double origin[2] = {f.X(e1), f.Y(e1)};
  ZULExpRounding guard;
  if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_INTERVAL) zulexp_detail::EnterDownward();
  const int prep = prepared.PrepareLevel<T>(origin);
  if (prep == -2) return -2;
  if (prep < 0) return -9;
  const ZULExpArcData<N>& data = prepared.Data<T>();
  const ZULExpTranslatedPoint<N> q = MakePoint<N>(f.X(p), f.Y(p), origin);
  if (b_inside == nullptr) {
    using zulexp_detail::DoubleDirection;
    return LocateOnArc(q, data, data.start, data.end, DoubleDirection(f.X(e1), f.X(e2)),
                       DoubleDirection(f.Y(e1), f.Y(e2)), true);
  }
  const ZULExpTranslatedPoint<N> b = MakePoint<N>(f.X(*b_inside), f.Y(*b_inside), origin);
  const int sx = ZULExpCompareNumbers(data.start.x, b.x);
  const int sy = ZULExpCompareNumbers(data.start.y, b.y);
  return LocateOnArc(q, data, data.start, b, sx, sy, false);
}

// As the cascade reads a filtered level: its answer holds only if it raised
// neither underflow nor overflow.
template <class T>
int LocateAtLevel(const Frame& f, const IP& e1, const IP& m, const IP& e2, bool is_mid_point, const IP& p,
                  const IP* b_inside) {
  std::feclearexcept(FE_ALL_EXCEPT);
  int r = LocateUnguarded<T>(f, e1, m, e2, is_mid_point, p, b_inside);
  zulexp_detail::FPBarrier(r);
  if (ZULExpLevelOf<T> != ZULExpLEVEL_EXACT && std::fetestexcept(FE_UNDERFLOW | FE_OVERFLOW)) return -2;
  return r;
}

int g_checked = 0;

// Every level answers -2 or the reference; the exact level the reference.
void CheckLocate(const Frame& f, const IP& e1, const IP& m, const IP& e2, bool is_mid_point, const IP& p,
                 const IP* b_inside, int expected, const std::string& what) {
  ++g_checked;
  const int d = LocateAtLevel<ZULExpDynamic>(f, e1, m, e2, is_mid_point, p, b_inside);
  const int i = LocateAtLevel<ZULExpInterval>(f, e1, m, e2, is_mid_point, p, b_inside);
  const int e = LocateAtLevel<ZULExpFloatRingExtensionTS>(f, e1, m, e2, is_mid_point, p, b_inside);
  EXPECT_EQ(e, expected) << what;
  EXPECT_TRUE(d == -2 || d == expected) << what << " dynamic " << d;
  EXPECT_TRUE(i == -2 || i == expected) << what << " interval " << i;
}

const Frame kUnitFrame{0.0, 0.0, 1.0};

// The cases of a circle of radius 5 about the origin (3-4-5 points).
struct ArcCase {
  const char* name;
  IP e1, m, e2;
  bool is_mid_point;
  IP p;
  int expected;
};

const ArcCase kArcCases[] = {
    // Counterclockwise quarter arc from (5, 0) to (0, 5).
    {"quarter inside", {5, 0}, {3, 4}, {0, 5}, true, {3, 4}, 1},
    {"quarter other inside", {5, 0}, {3, 4}, {0, 5}, true, {4, 3}, 1},
    {"quarter left", {5, 0}, {3, 4}, {0, 5}, true, {-3, 4}, -1},
    {"quarter below", {5, 0}, {3, 4}, {0, 5}, true, {3, -4}, -1},
    {"quarter opposite", {5, 0}, {3, 4}, {0, 5}, true, {-3, -4}, -1},
    {"quarter at extremity1", {5, 0}, {3, 4}, {0, 5}, true, {5, 0}, 0},
    {"quarter at extremity2", {5, 0}, {3, 4}, {0, 5}, true, {0, 5}, 2},
    // The complementary three-quarter arc, clockwise from (5, 0) to (0, 5).
    {"three quarters off", {5, 0}, {3, 4}, {0, 5}, false, {3, 4}, -1},
    {"three quarters opposite", {5, 0}, {3, 4}, {0, 5}, false, {-3, -4}, 1},
    {"three quarters second quadrant", {5, 0}, {3, 4}, {0, 5}, false, {-4, 3}, 1},
    {"three quarters fourth quadrant", {5, 0}, {3, 4}, {0, 5}, false, {4, -3}, 1},
    {"three quarters at extremity1", {5, 0}, {3, 4}, {0, 5}, false, {5, 0}, 0},
    {"three quarters at extremity2", {5, 0}, {3, 4}, {0, 5}, false, {0, 5}, 2},
    {"three quarters through its own point", {5, 0}, {-3, -4}, {0, 5}, true, {-5, 0}, 1},
    // Chord on one vertical line: a half circle from top to bottom.
    {"vertical chord right side", {0, 5}, {5, 0}, {0, -5}, true, {3, 4}, 1},
    {"vertical chord left side", {0, 5}, {5, 0}, {0, -5}, true, {-3, 4}, -1},
    {"vertical chord top", {0, 5}, {5, 0}, {0, -5}, true, {0, 5}, 0},
    {"vertical chord bottom", {0, 5}, {5, 0}, {0, -5}, true, {0, -5}, 2},
    {"vertical chord other half", {0, 5}, {-4, 3}, {0, -5}, true, {-3, -4}, 1},
    {"vertical chord short", {3, 4}, {5, 0}, {3, -4}, true, {4, -3}, 1},
    {"vertical chord short outside", {3, 4}, {5, 0}, {3, -4}, true, {-3, 4}, -1},
    {"vertical chord long", {3, 4}, {5, 0}, {3, -4}, false, {-5, 0}, 1},
    // Chord on one horizontal line.
    {"horizontal chord upper", {5, 0}, {0, 5}, {-5, 0}, true, {3, 4}, 1},
    {"horizontal chord lower", {5, 0}, {0, 5}, {-5, 0}, true, {3, -4}, -1},
    {"horizontal chord start", {5, 0}, {0, 5}, {-5, 0}, true, {5, 0}, 0},
    {"horizontal chord end", {5, 0}, {0, 5}, {-5, 0}, true, {-5, 0}, 2},
    {"horizontal chord clockwise", {-4, 3}, {0, -5}, {4, 3}, true, {3, -4}, 1},
    {"horizontal chord clockwise top", {-4, 3}, {0, -5}, {4, 3}, true, {0, 5}, -1},
};

TEST(LocateOnArc, CasesOfTheFiveCircle) {
  const Frame frames[] = {kUnitFrame, {1024.0, -4096.0, 0.125}, {0x1p40, 0x1p41, 1.0}, {0.0, 0.0, 0x1p-600}};
  for (const Frame& f : frames) {
    for (const ArcCase& c : kArcCases) {
      const int o = ReferenceOrientation(c.e1, c.m, c.e2, c.is_mid_point);
      ASSERT_EQ(ReferencePosition(c.p, c.e1, c.e2, o == 1), c.expected) << c.name << ": the reference itself";
      CheckLocate(f, c.e1, c.m, c.e2, c.is_mid_point, c.p, nullptr, c.expected, c.name);
    }
  }
}

// Integer points of the circle of radius 5525 = 5^2 13 17 (many
// representations as a sum of two squares).
std::vector<IP> CirclePoints(long long r) {
  std::vector<IP> pts;
  for (long long x = -r; x <= r; ++x) {
    const long long yy = r * r - x * x;
    long long y = static_cast<long long>(std::sqrt(static_cast<double>(yy)));
    while (y * y > yy) --y;
    while ((y + 1) * (y + 1) <= yy) ++y;
    if (y * y != yy) continue;
    pts.push_back({x, y});
    if (y != 0) pts.push_back({x, -y});
  }
  return pts;
}

TEST(LocateOnArc, RandomPythagoreanPointsAgainstExactAngles) {
  const std::vector<IP> pts = CirclePoints(5525);
  ASSERT_GT(pts.size(), 50u);
  zulexp_test::Rng rng(2027);
  const Frame frames[] = {kUnitFrame, {7.0, -3.0, 0.5}, {0x1p30, -0x1p30, 1.0}};
  auto pick = [&]() { return pts[static_cast<std::size_t>(rng.Int(0, static_cast<int>(pts.size()) - 1))]; };
  for (const Frame& f : frames) {
    for (int n = 0; n < 150; ++n) {
      const IP e1 = pick(), m = pick(), e2 = pick();
      if (Same(e1, m) || Same(m, e2) || Same(e1, e2)) continue;
      const bool is_mid_point = rng.Coin();
      const int o = ReferenceOrientation(e1, m, e2, is_mid_point);
      for (int k = 0; k < 12; ++k) {
        const IP p = k == 0 ? e1 : (k == 1 ? e2 : (k == 2 ? m : pick()));
        CheckLocate(f, e1, m, e2, is_mid_point, p, nullptr, ReferencePosition(p, e1, e2, o == 1), "whole arc");
        if (HasFailure()) return;
      }
      // A piece of the arc: from extremity1 to a point B inside the arc
      // (the convexity of the piece comes from the level data).
      IP b = pick();
      for (int tries = 0; tries < 20 && ReferencePosition(b, e1, e2, o == 1) != 1; ++tries) b = pick();
      if (ReferencePosition(b, e1, e2, o == 1) != 1) continue;
      for (int k = 0; k < 8; ++k) {
        const IP p = k == 0 ? e1 : (k == 1 ? b : pick());
        CheckLocate(f, e1, m, e2, is_mid_point, p, &b, ReferencePosition(p, e1, b, o == 1), "piece");
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(g_checked, 3000);
}

}  // namespace
