// What the curve targets share to compare found points: the spacing of
// doubles, the closeness of two roundings of one exact coordinate, bit
// equality, and whether the common points of two curves lie in the double
// range (or in a smaller range, for the switch that passes over inputs next
// to its end).
#pragma once

#include <gmpxx.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzCurves.h"
#include "support/ExactOracle.h"

namespace zulexp_fuzz {

// The spacing of doubles at m (2^-1074 below the normal range).
inline double UlpAt(double m) { return m >= 0x1p-1022 ? std::ldexp(1.0, std::ilogb(m) - 52) : 0x1p-1074; }

// Two roundings of one unknown exact value e, each within 4 ulps of
// max(|e|, |origin|) for its own origin: |a - b| <= 8 ulps of the largest
// magnitude in play, widened by a relative 2^-40 so that an e just above
// max(|a|, |b|) in the next binade is covered.
inline bool Close(double a, double b, double oa, double ob) {
  // A coordinate beyond the double range is an infinity in every run.
  if (!std::isfinite(a) || !std::isfinite(b)) return a == b;
  const double m = std::fmax(std::fmax(std::fabs(a), std::fabs(b)), std::fmax(std::fabs(oa), std::fabs(ob)));
  return abs(mpq_class(zulexp_test::Exact(a) - zulexp_test::Exact(b))) <=
         8 * zulexp_test::Exact(UlpAt(m * (1 + 0x1p-40)));
}

inline bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Whether every point of the arc's circle has coordinates of magnitude at
// most `bound`: |c| + r <= bound in each coordinate, exactly.
inline bool CircleInRange(const DecodedCurve& c, double bound = 0x1.fffffffffffffp1023) {
  const zulexp_test::ExactArc a = zulexp_test::MakeExactArc(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.mid);
  const mpq_class max = zulexp_test::Exact(bound);
  for (const mpq_class* center : {&a.cx, &a.cy}) {
    const mpq_class room = max - abs(*center);
    if (sgn(room) < 0 || a.r2 > room * room) return false;
  }
  return true;
}

// Whether the common points of the curves are certain to lie in the double
// range: those of a segment do; those of two arcs when one circle does.
inline bool PointsInRange(const DecodedCurve& first, const DecodedCurve& second,
                          double bound = 0x1.fffffffffffffp1023) {
  if (!first.arc || !second.arc) return true;
  return CircleInRange(first, bound) || CircleInRange(second, bound);
}

// ZULEXP_FUZZ_SKIP_RANGE_EDGE=1 passes over inputs with a coordinate
// beyond 2^1020 in magnitude, or two arcs whose common points may lie
// beyond it (the region of a mended fault of the exact conversion, see
// tests/intersect/range_edge_test.cpp).
inline bool SkipRangeEdge() {
  static const bool skip = std::getenv("ZULEXP_FUZZ_SKIP_RANGE_EDGE") != nullptr;
  return skip;
}
inline bool NearRangeEdge(const DecodedCurve& c) {
  for (int i = 0; i < (c.arc ? 6 : 4); ++i) {
    if (std::fabs(c.v[i]) > 0x1p1020) return true;
  }
  return false;
}
inline bool NearRangeEdge(const DecodedCurve& a, const DecodedCurve& b) {
  return NearRangeEdge(a) || NearRangeEdge(b) || !PointsInRange(a, b, 0x1p1020);
}

// ZULEXP_FUZZ_SKIP_TINY_TURN=1 passes over arcs whose turn (the cross
// product (m - e1) x (e2 - e1)) is nonzero but below the normal range (the
// region of a mended fault: such an arc, once its box was computed with the
// dynamic stage, was taken for degenerate by its pairs).
inline bool SkipTinyTurn() {
  static const bool skip = std::getenv("ZULEXP_FUZZ_SKIP_TINY_TURN") != nullptr;
  return skip;
}
inline bool TinyTurn(const DecodedCurve& c) {
  if (!c.arc) return false;
  const zulexp_test::ExactArc a = zulexp_test::MakeExactArc(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.mid);
  return a.orientation != 0 && abs(a.d) < 2 * zulexp_test::Exact(0x1p-1022);
}

// ZULEXP_FUZZ_SKIP_SORTED_COCIRCULAR=1 passes over sorted batch runs with
// two arcs of one circle (the region of a mended fault: the overlap end of
// such a pair, on a curve whose points were ordered, came back flagged
// touching as well).
inline bool SkipSortedCoCircular() {
  static const bool skip = std::getenv("ZULEXP_FUZZ_SKIP_SORTED_COCIRCULAR") != nullptr;
  return skip;
}
inline bool CoCircular(const DecodedCurve& c, const DecodedCurve& d) {
  if (!c.arc || !d.arc) return false;
  const zulexp_test::ExactArc a = zulexp_test::MakeExactArc(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.mid);
  const zulexp_test::ExactArc b = zulexp_test::MakeExactArc(d.v[0], d.v[1], d.v[2], d.v[3], d.v[4], d.v[5], d.mid);
  return a.orientation != 0 && b.orientation != 0 && a.cx == b.cx && a.cy == b.cy && a.r2 == b.r2;
}

}  // namespace zulexp_fuzz
