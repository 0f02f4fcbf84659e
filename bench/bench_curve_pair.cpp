// The exported two-curve ZULExpIntersect on pairs with an arc, against a
// naive double computation (circumcircles, the line-circle or circle-circle
// quadratic with a square root, on-arc tests by the sign of a cross
// product, no epsilon), and against CGAL's circle-segment traits over
// exact constructions (both curves built, made x-monotone, intersected, the
// points converted to doubles), on the same pre-generated pairs:
//   segment_arc   a segment through a random arc's circle;
//   arc_arc       two random arcs of circles that cross;
//   near_tangent  a segment along the tangent of an arc at a point of it,
//                 moved by a few ulps (0, 1 or 2 points);
//   segment_arc_hits, arc_arc_hits  the pairs of the first two families
//                 that have at least one point.
// Names are curve_pair/<implementation>/<input>; the ratios divide by
// curve_pair/naive/<input> of the same run.  zulexp_crossings is the same
// call with compute_crossings on (and crossings_at_extremities), divided
// also by zulexp: the cost of the crossing values.
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchRatios.h"
#include "ZULMathExactPredicates.h"

#if ZULEXP_HAVE_CGAL
#include <CGAL/Arr_circle_segment_traits_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#endif

namespace {

// Curve 1 is an arc (c[0..5]); curve 2 an arc (c[6..11]) or a segment
// (c[6..9]).
struct Pair {
  // A segment leaves c[10] and c[11] at the zero that Make gives them, so they are read only when
  // second_is_arc is set.
  double c[12];
  bool second_is_arc;
};

constexpr size_t kCount = 4096;  // a power of two

// Writes six doubles: the points at angles a0, a0 + span / 2 and a0 + span. The span lies between
// 0.5 and 4.5 radians, less than a full turn, so the points run counterclockwise and the ends stay
// apart.
void ArcOn(std::mt19937_64& rng, double cx, double cy, double r, double* out) {
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  double a0 = angle(rng), span = 0.5 + 4.0 * std::uniform_real_distribution<double>(0, 1)(rng);
  for (int i = 0; i < 3; ++i) {
    const double t = a0 + span * i / 2;
    out[2 * i] = cx + r * std::cos(t);
    out[2 * i + 1] = cy + r * std::sin(t);
  }
}

// The seed depends on the family alone, so every implementation is measured on the same pairs.
std::vector<Pair> Make(int family) {
  std::mt19937_64 rng(1400 + family);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Pair> v;
  v.reserve(kCount);
  while (v.size() < kCount) {
    Pair p{};
    const double cx = 100 * u(rng), cy = 100 * u(rng), r = 5 + 5 * u(rng);
    ArcOn(rng, cx, cy, r, p.c);
    if (family == 0) {
      p.second_is_arc = false;
      // (px, py) is the segment's midpoint. Each offset is below 0.7 r, so its distance from the
      // centre is below 0.99 r and it lies inside the circle; the segment may still end before
      // reaching the circle, or cross it off the arc.
      const double px = cx + r * 0.7 * u(rng), py = cy + r * 0.7 * u(rng);
      const double dx = 2 * r * u(rng), dy = 2 * r * u(rng);
      p.c[6] = px - dx;
      p.c[7] = py - dy;
      p.c[8] = px + dx;
      p.c[9] = py + dy;
    } else if (family == 1) {
      p.second_is_arc = true;
      const double d = r * (0.5 + 0.4 * u(rng));
      const double t = 3.14159 * u(rng);
      ArcOn(rng, cx + d * std::cos(t), cy + d * std::sin(t), r * (0.8 + 0.3 * u(rng)), p.c + 6);
    } else {
      p.second_is_arc = false;
      // The tangent at the arc's third point.
      const double mx = p.c[2], my = p.c[3];
      // (tx, ty) is the unit radius direction given a quarter turn. The segment runs r each way
      // from (mx, my), the middle of the three points written by ArcOn, so the contact stays away
      // from the ends of both curves.
      const double nx = mx - cx, ny = my - cy, n = std::hypot(nx, ny);
      const double tx = -ny / n, ty = nx / n;
      p.c[6] = mx - r * tx;
      p.c[7] = my - r * ty;
      p.c[8] = mx + r * tx;
      p.c[9] = my + r * ty;
      // Only one end moves, by zero to four representable steps upward in y, which tilts the
      // segment by a tiny angle about its other end. The draw is made once, in the loop's
      // initializer.
      for (int i = 0, k = static_cast<int>(rng() % 5); i < k; ++i) p.c[9] = std::nextafter(p.c[9], 1e300);
    }
    v.push_back(p);
  }
  return v;
}

int PointsOf(const Pair& p);

// The pairs of family 0 or 1 with at least one point, kCount of them.
std::vector<Pair> Hits(int family) {
  std::vector<Pair> v;
  v.reserve(kCount);
  for (int round = 0; v.size() < kCount; ++round) {
    for (const Pair& p : Make(family)) {
      if (v.size() < kCount && PointsOf(p) > 0) v.push_back(p);
    }
    // Make is deterministic: further rounds repeat it, which never happens
    // with the families' share of hits (over a third).
    if (round > 3) break;
  }
  while (v.size() < kCount) v.push_back(v[v.size() % 64]);
  return v;
}

const std::vector<Pair>& Inputs(int family) {
  static const std::vector<Pair> sets[] = {Make(0), Make(1), Make(2), Hits(0), Hits(1)};
  return sets[family];
}

// ---- naive doubles ----

struct Circle {
  double cx, cy, r2;
  double e1x, e1y, e2x, e2y;
  double orient;  // +1 counterclockwise
};

// Works relative to the first point: the centre offset u satisfies 2 b.u = |b|^2 and 2 e.u =
// |e|^2, solved by Cramer's rule. For (1,0), (0,1), (-1,0): b = (-1,1), e = (-2,0), d = 4, u =
// (-1,0), so the centre is (0,0), r2 is 1 and orient is +1. The points must not be collinear,
// since d is then zero.
Circle CircleOf(const double* c) {
  const double bx = c[2] - c[0], by = c[3] - c[1], ex = c[4] - c[0], ey = c[5] - c[1];
  const double d = 2 * (bx * ey - ex * by);
  const double lb = bx * bx + by * by, le = ex * ex + ey * ey;
  const double ux = (ey * lb - by * le) / d, uy = (bx * le - ex * lb) / d;
  return {c[0] + ux, c[1] + uy, ux * ux + uy * uy, c[0], c[1], c[4], c[5], d > 0 ? 1.0 : -1.0};
}

// Expects a point already on the circle and tests only its side of the chord; a counterclockwise
// arc lies to the right of the chord from e1 to e2. With ends (1,0) and (-1,0), (0,1) gives cross
// = -2 and is kept, while (0,-1) gives +2 and is not. The ends give 0 and count as on the arc.
bool OnArc(const Circle& a, double x, double y) {
  const double cross = (a.e2x - a.e1x) * (y - a.e1y) - (a.e2y - a.e1y) * (x - a.e1x);
  return a.orient * cross <= 0;
}

struct Naive {
  // Both kinds of pair are reduced to a line against circle a. The returned sum exists so that the
  // computed points are used.
  __attribute__((noinline)) static double Run(const Pair& p) {
    const Circle a = CircleOf(p.c);
    double px, py, dx, dy;  // the line p + t d
    bool segment = !p.second_is_arc;
    Circle b{};
    if (segment) {
      px = p.c[6];
      py = p.c[7];
      dx = p.c[8] - px;
      dy = p.c[9] - py;
    } else {
      b = CircleOf(p.c + 6);
      // Subtracting the two circle equations leaves the line nx x + ny y = k through their common
      // points. Its point nearest the origin is n k / |n|^2 and its direction is n turned by 90
      // degrees. Unit circles centred at (0,0) and (1,0) give n = (2,0), k = 1, the point (0.5,0)
      // and the direction (0,2).
      const double nx = 2 * (b.cx - a.cx), ny = 2 * (b.cy - a.cy);
      const double k = (b.cx * b.cx + b.cy * b.cy - b.r2) - (a.cx * a.cx + a.cy * a.cy - a.r2);
      const double f = k / (nx * nx + ny * ny);
      px = nx * f;
      py = ny * f;
      dx = -ny;
      dy = nx;
    }
    const double wx = px - a.cx, wy = py - a.cy;
    // Coefficients of al t^2 + 2 be t + ga = 0; with be as half the linear term, the discriminant
    // needs no factor 4. In the unit circle example al = 4, be = 0, ga = -0.75 and disc = 3, so t
    // is about +-0.433 and y about +-0.866.
    const double al = dx * dx + dy * dy, be = dx * wx + dy * wy, ga = wx * wx + wy * wy - a.r2;
    const double disc = be * be - al * ga;
    if (disc < 0) return 0;
    const double s = std::sqrt(disc);
    double sum = 0;
    for (double t : {(-be - s) / al, (-be + s) / al}) {
      // t runs from 0 to 1 along a segment. The line of two circles has no such limits, so there
      // the second arc's own test replaces this one.
      if (segment && (t < 0 || t > 1)) continue;
      const double x = px + t * dx, y = py + t * dy;
      if (!OnArc(a, x, y) || (!segment && !OnArc(b, x, y))) continue;
      sum += x + y;
    }
    return sum;
  }
};

template <bool kCrossings>
struct ZulexpCall {
  static double Run(const Pair& p) {
    const ZULExpArc2D a(p.c[0], p.c[1], p.c[2], p.c[3], p.c[4], p.c[5], true);
    ZULExpLazinessControl control;
    ZULExpIntersectOptions options;
    options.compute_crossings = kCrossings;
    options.crossings_at_extremities = kCrossings;
    ZULExpIntersectionPoint p1, p2;
    int r;
    if (p.second_is_arc) {
      const ZULExpArc2D b(p.c[6], p.c[7], p.c[8], p.c[9], p.c[10], p.c[11], true);
      r = ZULExpIntersect(a, b, options, control, p1, p2);
    } else {
      const ZULExpSegment2D b(p.c[6], p.c[7], p.c[8], p.c[9]);
      r = ZULExpIntersect(a, b, options, control, p1, p2);
    }
    return r + p1.x + p1.y + p2.x + p1.crossing + p2.crossing;
  }
};
using Zulexp = ZulexpCall<false>;
using ZulexpCrossings = ZulexpCall<true>;

int PointsOf(const Pair& p) {
  const ZULExpArc2D a(p.c[0], p.c[1], p.c[2], p.c[3], p.c[4], p.c[5], true);
  ZULExpLazinessControl control;
  const ZULExpIntersectOptions options;
  ZULExpIntersectionPoint p1, p2;
  if (p.second_is_arc) {
    const ZULExpArc2D b(p.c[6], p.c[7], p.c[8], p.c[9], p.c[10], p.c[11], true);
    return ZULExpIntersect(a, b, options, control, p1, p2);
  }
  const ZULExpSegment2D b(p.c[6], p.c[7], p.c[8], p.c[9]);
  return ZULExpIntersect(a, b, options, control, p1, p2);
}

#if ZULEXP_HAVE_CGAL
struct Cgal {
  using K = CGAL::Exact_predicates_exact_constructions_kernel;
  using Traits = CGAL::Arr_circle_segment_traits_2<K>;
  using XCurve = Traits::X_monotone_curve_2;
  using Point = Traits::Point_2;

  static void Split(const Traits& tr, const Traits::Curve_2& c, std::vector<XCurve>& out) {
    std::vector<boost::variant<Point, XCurve>> parts;
    tr.make_x_monotone_2_object()(c, std::back_inserter(parts));
    for (const auto& v : parts) {
      if (const XCurve* x = boost::get<XCurve>(&v)) out.push_back(*x);
    }
  }
  static double Run(const Pair& p) {
    Traits tr;
    const Traits::Curve_2 a(K::Point_2(p.c[0], p.c[1]), K::Point_2(p.c[2], p.c[3]),
                            K::Point_2(p.c[4], p.c[5]));
    const Traits::Curve_2 b =
        p.second_is_arc
            ? Traits::Curve_2(K::Point_2(p.c[6], p.c[7]), K::Point_2(p.c[8], p.c[9]),
                              K::Point_2(p.c[10], p.c[11]))
            : Traits::Curve_2(K::Segment_2(K::Point_2(p.c[6], p.c[7]), K::Point_2(p.c[8], p.c[9])));
    std::vector<XCurve> xa, xb;
    Split(tr, a, xa);
    Split(tr, b, xb);
    double sum = 0;
    std::vector<boost::variant<std::pair<Point, Traits::Multiplicity>, XCurve>> found;
    for (const XCurve& x : xa) {
      for (const XCurve& y : xb) {
        found.clear();
        tr.intersect_2_object()(x, y, std::back_inserter(found));
        for (const auto& f : found) {
          if (const auto* q = boost::get<std::pair<Point, Traits::Multiplicity>>(&f))
            sum += CGAL::to_double(q->first.x()) + CGAL::to_double(q->first.y());
        }
      }
    }
    return sum;
  }
};
#endif

template <class Impl, int Family>
void BM(benchmark::State& state) {
  const auto& in = Inputs(Family);
  size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Impl::Run(in[k++ & (kCount - 1)]));
}

const char* const kFamilies[] = {"segment_arc", "arc_arc", "near_tangent", "segment_arc_hits", "arc_arc_hits"};

template <class Impl, int... F>
void RegisterAll(const char* impl, std::integer_sequence<int, F...>) {
  (benchmark::RegisterBenchmark((std::string("curve_pair/") + impl + "/" + kFamilies[F]).c_str(),
                                BM<Impl, F>),
   ...);
}

}  // namespace

int main(int argc, char** argv) {
  const auto families = std::make_integer_sequence<int, 5>();
  RegisterAll<Naive>("naive", families);
  RegisterAll<Zulexp>("zulexp", families);
  RegisterAll<ZulexpCrossings>("zulexp_crossings", families);
#if ZULEXP_HAVE_CGAL
  RegisterAll<Cgal>("cgal_epeck", families);
#endif
  return zulexp_bench::RunWithRatios(argc, argv, [](zulexp_bench::RatioReporter& r) {
    r.AddRatio("curve_pair/zulexp", "curve_pair/naive");
    r.AddRatio("curve_pair/zulexp_crossings", "curve_pair/zulexp");
    r.AddRatio("curve_pair/cgal_epeck", "curve_pair/naive");
    r.AddRatio("curve_pair/zulexp", "curve_pair/cgal_epeck");
  });
}
