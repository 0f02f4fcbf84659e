// What the batch tests share: sets of curves (random, and CAD-like clusters
// of the pair configurations among random curves, with null elements,
// degenerate curves and non-finite coordinates), the switches of one run,
// the reference of one ordered pair through the two-curve overload, the
// point as seen from a pair's second curve, and the comparison of point
// lists.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ZULMathExactPredicates.h"
#include "support/PairConfigs.h"
#include "support/TestInputs.h"

namespace zulexp_test {

using Points = std::deque<ZULExpIntersectionPoint>;
using PerCurve = std::vector<Points>;

// ---- sets of curves -------------------------------------------------------------------

struct CurveSet {
  std::string name;
  std::vector<std::unique_ptr<ZULExpObject2D>> owned;
  std::vector<ZULExpObject2D*> curves;  // may hold nulls

  ZULExpObject2D* Segment(double x1, double y1, double x2, double y2) {
    owned.push_back(std::make_unique<ZULExpSegment2D>(x1, y1, x2, y2));
    curves.push_back(owned.back().get());
    return curves.back();
  }
  ZULExpObject2D* Arc(double x1, double y1, double xm, double ym, double x2, double y2, bool is_mid_point) {
    owned.push_back(std::make_unique<ZULExpArc2D>(x1, y1, xm, ym, x2, y2, is_mid_point));
    curves.push_back(owned.back().get());
    return curves.back();
  }
};

inline bool FiniteCurve(const ZULExpObject2D& c) {
  bool finite = std::isfinite(c.extr1_x()) && std::isfinite(c.extr1_y()) && std::isfinite(c.extr2_x()) &&
                std::isfinite(c.extr2_y());
  if (c.Type() == ZULExpObject2D::Arc) {
    const auto& a = static_cast<const ZULExpArc2D&>(c);
    finite = finite && std::isfinite(a.mid_x()) && std::isfinite(a.mid_y());
  }
  return finite;
}
// Takes part in pairs: not null, finite defining points.
inline bool Usable(const ZULExpObject2D* c) { return c != nullptr && FiniteCurve(*c); }

// Random segments and arcs spread over a square of side sqrt(n), each about
// `size` across, so that a curve has a few neighbours whatever n.
inline void AddRandomCurves(CurveSet& set, Rng& rng, int count, double side, double size, double arc_share) {
  for (int k = 0; k < count; ++k) {
    const double cx = rng.Uniform(0, side), cy = rng.Uniform(0, side);
    if (rng.Uniform(0, 1) < arc_share) {
      const ArcInput a = ArcOnCircle(cx, cy, size * rng.Uniform(0.3, 0.7), rng.Uniform(-3.14, 3.14),
                                     rng.Uniform(-3.14, 3.14), rng.Uniform(-3.14, 3.14), rng.Coin());
      set.Arc(a.x1, a.y1, a.xm, a.ym, a.x2, a.y2, a.is_mid_point);
    } else {
      const double dx = rng.Uniform(-size, size) / 2, dy = rng.Uniform(-size, size) / 2;
      set.Segment(cx - dx, cy - dy, cx + dx, cy + dy);
    }
  }
}

inline CurveSet RandomSet(const char* name, unsigned seed, int n, double arc_share) {
  CurveSet set{name, {}, {}};
  Rng rng(seed);
  const double side = std::sqrt(static_cast<double>(n));
  AddRandomCurves(set, rng, n, side, 2.0, arc_share);
  return set;
}

// What a CAD-like set mixes in besides clusters and random curves.
struct CadMix {
  bool null_element = false;
  bool degenerate_curves = true;  // keep the configurations with a degenerate curve
  bool non_finite = false;        // curves with a NaN or infinite coordinate
  bool perturb = true;            // move one coordinate of some clusters by an ulp
};

// Clusters of the pair configurations (lattice values times 2^-4 plus an
// integer offset, so exactly placed) among random curves.  Offsets come
// from a coarse grid, so that clusters stack: several curves through one
// point, chains of shared extremities, tangencies on one circle.
inline CurveSet CadSet(const char* name, unsigned seed, int n, const CadMix& mix) {
  CurveSet set{name, {}, {}};
  Rng rng(seed);
  const double side = std::sqrt(static_cast<double>(n)) * 1.5;
  const int grid = static_cast<int>(side / 2) + 1;
  const double s = 0x1p-4;
  constexpr int kSegmentConfigs = static_cast<int>(std::size(kSegmentPairConfigs));
  constexpr int kCurveConfigs = static_cast<int>(std::size(kCurvePairConfigs));
  auto degenerate_name = [](const char* text) { return std::string(text).find("degenerate") != std::string::npos; };
  while (static_cast<int>(set.curves.size()) < n * 2 / 3) {
    const double ox = 2.0 * rng.Int(0, grid), oy = 2.0 * rng.Int(0, grid);
    const std::size_t first = set.curves.size();
    if (rng.Coin()) {
      const SegmentPairConfig& k = kSegmentPairConfigs[rng.Int(0, kSegmentConfigs - 1)];
      if (!mix.degenerate_curves && degenerate_name(k.name)) continue;
      const int* c = k.c;
      set.Segment(ox + c[0] * s, oy + c[1] * s, ox + c[2] * s, oy + c[3] * s);
      set.Segment(ox + c[4] * s, oy + c[5] * s, ox + c[6] * s, oy + c[7] * s);
    } else {
      const CurvePairConfig& k = kCurvePairConfigs[rng.Int(0, kCurveConfigs - 1)];
      if (!mix.degenerate_curves && degenerate_name(k.name)) continue;
      for (int side_k = 0; side_k < 2; ++side_k) {
        const int* c = side_k == 0 ? k.c1 : k.c2;
        const bool arc = side_k == 0 ? k.arc1 : k.arc2;
        const bool mid = side_k == 0 ? k.mid1 : k.mid2;
        if (arc) {
          set.Arc(ox + c[0] * s, oy + c[1] * s, ox + c[2] * s, oy + c[3] * s, ox + c[4] * s, oy + c[5] * s, mid);
        } else {
          set.Segment(ox + c[0] * s, oy + c[1] * s, ox + c[2] * s, oy + c[3] * s);
        }
      }
    }
    if (mix.perturb && rng.Int(0, 5) == 0) {
      // One ulp on the second curve's extremity2: the configuration is
      // near, not at, its degenerate place.
      ZULExpObject2D* c = set.curves[first + 1];
      const ZULExpPoint2D e = c->extremity2();
      c->set_extremity2(ZULExpPoint2D(rng.Coin() ? Up(e.x) : Down(e.x), e.y));
    }
  }
  AddRandomCurves(set, rng, n - static_cast<int>(set.curves.size()), side, 2.0, 0.4);
  // Shuffle, so that clusters are spread over the positions.
  for (std::size_t k = set.curves.size(); k > 1; --k) {
    std::swap(set.curves[k - 1], set.curves[static_cast<std::size_t>(rng.Int(0, static_cast<int>(k) - 1))]);
  }
  if (mix.null_element) {
    set.curves[set.curves.size() / 3] = nullptr;
    set.curves.back() = nullptr;
  }
  if (mix.non_finite) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    set.Segment(nan, 1, 2, 3);
    set.Segment(1, 1, inf, 2);
    set.Arc(1, 1, 2, -inf, 3, 1, true);
    set.Arc(0, 0, 1, 1, nan, 0, false);
    // One of them among the first positions too.
    std::swap(set.curves[1], set.curves[set.curves.size() - 4]);
  }
  return set;
}

// ---- runs -------------------------------------------------------------------------------

struct BatchRun {
  const char* name;
  bool dynamic = true, interval = true, exact = true;
  ZULExpIntersectOptions options;
  bool FiltersOnly() const { return !exact; }
};

inline ZULExpIntersectOptions Options(bool crossings, bool at_extremities, bool sort, bool strict, bool conversion) {
  ZULExpIntersectOptions o;
  o.compute_crossings = crossings;
  o.crossings_at_extremities = at_extremities;
  o.sort_points = sort;
  o.strict = strict;
  o.conversion_flag = conversion;
  return o;
}

inline ZULExpLazinessControl Control(const BatchRun& run) {
  ZULExpLazinessControl c;
  c.use_dynamic = run.dynamic;
  c.use_interval = run.interval;
  c.use_exact = run.exact;
  return c;
}

// ---- the reference of one ordered pair ------------------------------------------------

struct PairReference {
  int status = 0;
  std::vector<ZULExpIntersectionPoint> points;  // first record's point, then the second's
};

// The two-curve overload with every stage on and the run's options but
// `sort_points` (the drivers order through their order phase).  `i1`, `i2`
// are the positions the batch reports.
inline PairReference ReferenceOf(const ZULExpObject2D& a, const ZULExpObject2D& b, const ZULExpIntersectOptions& o,
                                 std::size_t i1, std::size_t i2) {
  PairReference r;
  ZULExpIntersectOptions options = o;
  options.sort_points = false;
  ZULExpLazinessControl control;
  ZULExpIntersectionPoint p1, p2;
  r.status = ZULExpIntersect(a, b, options, control, p1, p2);
  if (r.status < 1) return r;
  for (ZULExpIntersectionPoint* p : {&p1, &p2}) {
    if (!p->defined) continue;
    p->index1 = i1;
    p->index2 = i2;
    r.points.push_back(*p);
  }
  return r;
}

// The boxes of two curves overlap (closed boxes): pairs whose certified
// boxes are apart have no point (the box tests show it), so the reference
// skips them.
inline bool BoxesMeet(const ZULExpObject2D& a, const ZULExpObject2D& b) {
  auto box = [](const ZULExpObject2D& c) {
    return c.Type() == ZULExpObject2D::Arc ? static_cast<const ZULExpArc2D&>(c).ComputeBoundingBox()
                                           : static_cast<const ZULExpSegment2D&>(c).ComputeBoundingBox();
  };
  const ZULExpBoundingBox p = box(a), q = box(b);
  return !(p.x_min > q.x_max || q.x_min > p.x_max || p.y_min > q.y_max || q.y_min > p.y_max);
}

// The point of a pair as stored under its second curve: curves, indices
// and positions exchanged, the crossing negated (public 1 and 0 exchanged).
inline ZULExpIntersectionPoint SeenFromSecond(ZULExpIntersectionPoint p) {
  std::swap(p.object1, p.object2);
  std::swap(p.index1, p.index2);
  std::swap(p.position1, p.position2);
  if (p.crossing == 1) {
    p.crossing = 0;
  } else if (p.crossing == 0) {
    p.crossing = 1;
  }
  return p;
}

// ---- comparing points --------------------------------------------------------------------

// Each coordinate of a found point is within 4 ulps of the exact one, the
// ulp taken at the larger of the coordinate and the pair's origin; two
// computations with different origins agree within the sum.
inline bool CloseCoordinate(double a, double b, double origin_scale) {
  if (a == b) return true;
  const double m = std::fmax(std::fmax(std::fabs(a), std::fabs(b)), origin_scale);
  const double ulp = std::nextafter(m, INFINITY) - m;
  return std::fabs(a - b) <= 8 * ulp;
}

inline bool SameDiscrete(const ZULExpIntersectionPoint& p, const ZULExpIntersectionPoint& q) {
  return p.object1 == q.object1 && p.object2 == q.object2 && p.index1 == q.index1 && p.index2 == q.index2 &&
         p.position1 == q.position1 && p.position2 == q.position2 && p.crossing == q.crossing &&
         p.defined == q.defined && p.shared_defining_point == q.shared_defining_point && p.touching == q.touching &&
         p.overlap_end == q.overlap_end;
}

inline bool SamePoint(const ZULExpIntersectionPoint& p, const ZULExpIntersectionPoint& q, double origin_scale) {
  if (!SameDiscrete(p, q)) return false;
  if (p.shared_defining_point) return p.x == q.x && p.y == q.y;  // copied bit for bit
  return CloseCoordinate(p.x, q.x, origin_scale) && CloseCoordinate(p.y, q.y, origin_scale);
}

inline std::string Describe(const ZULExpIntersectionPoint& p) {
  std::ostringstream o;
  o.precision(17);
  o << "(" << p.x << ", " << p.y << ") indices " << p.index1 << "/" << p.index2 << " positions " << p.position1
    << "/" << p.position2 << " crossing " << p.crossing << (p.shared_defining_point ? " shared" : "")
    << (p.touching ? " touching" : "") << (p.overlap_end ? " overlap_end" : "");
  return o.str();
}

// `actual` holds the points of `expected`, in any order.  With
// `pairs_may_drop` (filters only) the points of a pair may all be missing
// (the pair was undecided and dropped), never some of them.  Returns the
// number of expected points missing.
template <class Actual>
std::size_t ExpectSamePoints(const std::vector<ZULExpIntersectionPoint>& expected, const Actual& actual,
                             double origin_scale, bool pairs_may_drop, const std::string& what) {
  std::vector<bool> used(actual.size(), false);
  std::vector<bool> found(expected.size(), false);
  for (std::size_t e = 0; e < expected.size(); ++e) {
    for (std::size_t a = 0; a < actual.size(); ++a) {
      if (used[a] || !SamePoint(expected[e], actual[a], origin_scale)) continue;
      used[a] = found[e] = true;
      break;
    }
  }
  for (std::size_t a = 0; a < actual.size(); ++a) {
    EXPECT_TRUE(used[a]) << what << ": unexpected point " << Describe(actual[a]);
  }
  std::size_t missing = 0;
  for (std::size_t e = 0; e < expected.size(); ++e) {
    if (found[e]) continue;
    ++missing;
    bool pair_present = false;
    for (std::size_t a = 0; a < actual.size(); ++a) {
      pair_present = pair_present || (actual[a].object2 == expected[e].object2 && actual[a].index2 == expected[e].index2);
    }
    EXPECT_TRUE(pairs_may_drop && !pair_present) << what << ": missing point " << Describe(expected[e]);
  }
  return missing;
}

// A point the library never writes, to see what a call left alone.
inline ZULExpIntersectionPoint Marker() {
  ZULExpIntersectionPoint p;
  p.x = -1.5;
  p.y = 7.25;
  p.position1 = 3;
  p.index1 = 12345;
  return p;
}
inline bool IsMarker(const ZULExpIntersectionPoint& p) {
  return !p.defined && p.x == -1.5 && p.y == 7.25 && p.position1 == 3 && p.index1 == 12345;
}
// `count` deques holding one marker each.
inline PerCurve MarkedOutput(std::size_t count) { return PerCurve(count, Points{Marker()}); }

}  // namespace zulexp_test
