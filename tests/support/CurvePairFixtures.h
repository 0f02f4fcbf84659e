// The configurations of the pair tests, shared by the intersection and
// the crossing tests: lattice configurations of two segments, and of a
// segment or an arc with an arc (circles of Pythagorean radii with centers
// on the integer lattice, so that tangent lines at lattice points, chords,
// T-junctions, lenses and tangent circles are exact), with the scalings and
// moves applied to them exactly.
#pragma once

#include <cmath>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpSegment2D.h"
#include "support/CurveReference.h"
#include "support/ExactOracle.h"
#include "support/PairCheck.h"
#include "support/PairConfigs.h"
#include "support/TestInputs.h"

namespace zulexp_test {

// ---- random pairs -------------------------------------------------------------------------

// A random arc (its third point off the arc one time in four) and, for n
// even, a random segment, else a random arc; coordinates in [-10, 10].
inline void RandomPair(Rng& rng, int n, Curve& a, Curve& b) {
  a = Curve{true, {}, rng.Int(0, 3) != 0};
  b = Curve{n % 2 == 0, {}, true};
  for (double& x : a.v) x = rng.Uniform(-10, 10);
  for (double& x : b.v) x = rng.Uniform(-10, 10);
}

// The upper half of the circle 5 about the origin and its tangent at
// (5 cos, 5 sin) of a random angle, one end moved by up to 3 ulps (0, 1 or
// 2 points).
inline void NearTangentPair(Rng& rng, Curve& arc, Curve& seg) {
  const double th = rng.Uniform(0.1, 3.0);
  const double px = 5 * std::cos(th), py = 5 * std::sin(th);
  const double tx = -std::sin(th), ty = std::cos(th);
  arc = Curve{true, {5, 0, 0, 5, -5, 0}, true};
  seg = Curve{false, {px - 3 * tx, py - 3 * ty, px + 3 * tx, Ulps(py + 3 * ty, rng.Int(-3, 3)), 0, 0}};
}

// ---- segments ------------------------------------------------------------------------

// Lattice values c become c scale + offset, exactly (checked).
inline const Transform kSegmentPairTransforms[] = {
    {"unit", 1.0, 0.0, 0.0},
    {"small", 0x1p-30, 0.0, 0.0},
    {"large", 0x1p40, 0.0, 0.0},
    {"far", 1.0, 0x1p40, -0x1p41},
    {"fine far", 0x1p-10, 3 * 0x1p30, 0x1p31},
    {"odd scale, wide products", 0x1p27 + 1, 0.0, 0.0},
    {"odd scale far", 0x1p27 + 1, 0x1p50, -0x1p50},
    {"negative scale", -0x1p20, -0x1p52, 0x1p52},
    {"tiny (products underflow)", 0x1p-1000, 0.0, 0.0},
    {"huge (products overflow)", 0x1p1000, 0.0, 0.0},
};

// ---- a segment or an arc with an arc ------------------------------------------------------

// The configuration table is PairConfigs.h's, shared with the batch tests
// (which link the shared library and so cannot include this header).
using ArcPairConfig = CurvePairConfig;
inline const auto& kArcPairConfigs = kCurvePairConfigs;
using curve_pair_configs::A;
using curve_pair_configs::S;

inline const Transform kArcPairTransforms[] = {
    {"unit", 1.0, 0.0, 0.0},
    {"small", 0x1p-30, 0.0, 0.0},
    {"large", 0x1p40, 0.0, 0.0},
    {"far", 1.0, 0x1p30, -0x1p31},
    {"fine far", 0x1p-10, 3 * 0x1p20, 0x1p21},
    {"odd scale", 0x1p20 + 1, 0.0, 0.0},
    {"negative scale far", -0x1p10, -0x1p40, 0x1p40},
    {"tiny", 0x1p-600, 0.0, 0.0},
    {"huge", 0x1p600, 0.0, 0.0},
};

inline bool Build(const ArcPairConfig& k, const Transform& t, Curve& c1, Curve& c2) {
  c1 = Curve{k.arc1, {}, k.mid1};
  c2 = Curve{k.arc2, {}, k.mid2};
  for (int i = 0; i < 6; ++i) {
    const double off = i % 2 == 0 ? t.offset_x : t.offset_y;
    if (!Place(k.c1[i], t.scale, off, c1.v[i]) || !Place(k.c2[i], t.scale, off, c2.v[i])) return false;
  }
  return true;
}

}  // namespace zulexp_test
