// The two-curve ZULExpIntersect on arbitrary finite curves, checked against
// itself:
//  - a re-run with the exact stage alone gives the same status, the same
//    points with the same positions, flags and crossing values, each
//    coordinate within twice the conversion tolerance (both runs are within
//    4 ulps of the one exact coordinate), shared points bit for bit;
//  - the curves swapped give the same status and points, positions
//    exchanged, transversal crossings negated;
//  - a shared defining point is bit for bit a defining point of both
//    curves (an overlap end of one of them); a point at an extremity is within the conversion tolerance of
//    that extremity (its exact coordinates);
//  - a tangent contact inside both curves, when its crossing value was
//    computed, lies on the side that the exact tangent directions give: the
//    side of the second curve near the point, seen along the first curve;
//  - the caller's rounding mode comes back; a default record stays empty.
#include <gmpxx.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzCurves.h"
#include "fuzz/FuzzInput.h"
#include "intersect/ZULExpIntersect.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using zulexp_fuzz::Close;
using zulexp_fuzz::DecodedCurve;
using zulexp_fuzz::PointsInRange;
using zulexp_fuzz::SameBits;
using zulexp_fuzz::UlpAt;
using zulexp_test::Exact;

struct Run {
  int status = 0;
  ZULExpIntersectionPoint p[2];
};

Run Intersect(const DecodedCurve& a, const DecodedCurve& b, const ZULExpIntersectOptions& options, bool exact_only,
              int mode) {
  ZULExpLazinessControl control;
  if (exact_only) control.use_dynamic = control.use_interval = false;
  Run r;
  std::fesetround(mode);
  r.status = ZULExpIntersect(*a.object, *b.object, options, control, r.p[0], r.p[1]);
  FUZZ_CHECK(std::fegetround() == mode);
  std::fesetround(FE_TONEAREST);
  return r;
}

// |r - e| <= k ulps of max(|e|, |o|): the conversion tolerance against an
// exact double e.
bool WithinOf(double r, double e, double o, int k) {
  if (!std::isfinite(r)) return false;
  const double m = std::fmax(std::fabs(e), std::fabs(o));
  return abs(mpq_class(Exact(r) - Exact(e))) <= k * Exact(UlpAt(m));
}

bool IsEmpty(const ZULExpIntersectionPoint& p) {
  const ZULExpIntersectionPoint e;
  return !p.defined && p.object1 == nullptr && p.object2 == nullptr && p.index1 == e.index1 &&
         p.index2 == e.index2 && SameBits(p.x, e.x) && SameBits(p.y, e.y) && p.position1 == -2 &&
         p.position2 == -2 && p.crossing == -2 && !p.shared_defining_point && !p.touching && !p.overlap_end;
}

// (x, y) is a defining point of c: bit for bit (`bits`), or equal.
bool IsDefiningPoint(const DecodedCurve& c, double x, double y, bool bits) {
  for (int i = 0; i < (c.arc ? 3 : 2); ++i) {
    const double px = c.v[2 * i], py = c.v[2 * i + 1];
    if (bits ? SameBits(px, x) && SameBits(py, y) : px == x && py == y) return true;
  }
  return false;
}

// A point at an extremity of a curve: within the tolerance of it.
void CheckAtExtremity(const DecodedCurve& c, int position, double x, double y, const double* origin) {
  if (position != 0 && position != 2) return;
  const double* e = position == 0 ? c.e1() : c.e2();
  FUZZ_CHECK(WithinOf(x, e[0], origin[0], 4));
  FUZZ_CHECK(WithinOf(y, e[1], origin[1], 4));
}

// The public crossing value of a tangent contact inside both curves: 1 when
// the second curve lies on the left of the first near the point.  -2 when
// the rule does not apply (arcs of one circle).
int TangentSide(const DecodedCurve& first, const DecodedCurve& second) {
  if (!first.arc && !second.arc) return -2;
  if (!first.arc) {
    // The arc lies on the side of the segment's line where its center is.
    const zulexp_test::ExactArc a = zulexp_test::MakeExactArc(second.v[0], second.v[1], second.v[2], second.v[3],
                                                              second.v[4], second.v[5], second.mid);
    const mpq_class dx = Exact(first.v[2]) - Exact(first.v[0]), dy = Exact(first.v[3]) - Exact(first.v[1]);
    const mpq_class cross = dx * (a.cy - Exact(first.v[1])) - dy * (a.cx - Exact(first.v[0]));
    return sgn(cross) > 0 ? 1 : 0;
  }
  const zulexp_test::ExactArc a1 =
      zulexp_test::MakeExactArc(first.v[0], first.v[1], first.v[2], first.v[3], first.v[4], first.v[5], first.mid);
  // Near the contact the second curve lies inside the first's disk only when
  // it is an arc of a smaller circle tangent from inside; the disk lies on
  // the left of a counterclockwise arc.
  bool inside = false;
  if (second.arc) {
    const zulexp_test::ExactArc a2 = zulexp_test::MakeExactArc(second.v[0], second.v[1], second.v[2], second.v[3],
                                                               second.v[4], second.v[5], second.mid);
    if (a1.cx == a2.cx && a1.cy == a2.cy && a1.r2 == a2.r2) return -2;
    const mpq_class dx = a2.cx - a1.cx, dy = a2.cy - a1.cy;
    // Tangent circles: |c1 c2|^2 = r1^2 + r2^2 -+ 2 r1 r2, minus inside.
    const bool internal = dx * dx + dy * dy < a1.r2 + a2.r2;
    inside = internal && a2.r2 < a1.r2;
  }
  return a1.orientation * (inside ? 1 : -1) > 0 ? 1 : 0;
}

// Whether q (of run Y) is the point p (of run X): the same positions
// (exchanged when `swapped`), flags and crossing (a transversal one negated
// when `swapped`), coordinates close, shared points bit for bit.
bool SamePoint(const ZULExpIntersectionPoint& p, const ZULExpIntersectionPoint& q, bool swapped, const double* op,
               const double* oq) {
  if (!q.defined) return false;
  if ((swapped ? q.position2 : q.position1) != p.position1) return false;
  if ((swapped ? q.position1 : q.position2) != p.position2) return false;
  if (q.shared_defining_point != p.shared_defining_point || q.touching != p.touching ||
      q.overlap_end != p.overlap_end)
    return false;
  if (!swapped || p.touching) {
    if ((p.crossing == -2) != (q.crossing == -2)) return false;
    if (!swapped && p.crossing != q.crossing) return false;
  } else {
    if ((p.crossing == -2) != (q.crossing == -2)) return false;
    if (p.crossing != -2 && q.crossing != 1 - p.crossing) return false;
  }
  // A shared point is copied from a defining point: bit for bit the same in
  // one curve order; swapped, the copy may come from the other curve, whose
  // equal point may be the other zero.
  if (p.shared_defining_point && !swapped) return SameBits(p.x, q.x) && SameBits(p.y, q.y);
  if (p.shared_defining_point) return p.x == q.x && p.y == q.y;
  return Close(p.x, q.x, op[0], oq[0]) && Close(p.y, q.y, op[1], oq[1]);
}

// The points of X and Y correspond one to one; with `in_order`, record by
// record.
bool SamePoints(const Run& x, const Run& y, bool swapped, bool in_order, const double* ox, const double* oy) {
  const int n = x.status;
  if (n <= 0) return true;
  if (n == 1) return SamePoint(x.p[0], y.p[0], swapped, ox, oy);
  const bool straight = SamePoint(x.p[0], y.p[0], swapped, ox, oy) && SamePoint(x.p[1], y.p[1], swapped, ox, oy);
  if (straight || in_order) return straight;
  return SamePoint(x.p[0], y.p[1], swapped, ox, oy) && SamePoint(x.p[1], y.p[0], swapped, ox, oy);
}

// What holds for one run on its own.
void CheckRun(const Run& r, const DecodedCurve& first, const DecodedCurve& second,
              const ZULExpIntersectOptions& options) {
  FUZZ_CHECK(r.status >= -3 && r.status <= 2 && r.status != -2);
  if (r.status < 0) return;
  const double* origin = first.e1();
  for (int i = 0; i < 2; ++i) {
    const ZULExpIntersectionPoint& p = r.p[i];
    if (i >= r.status) {
      FUZZ_CHECK(IsEmpty(p));
      continue;
    }
    FUZZ_CHECK(p.defined);
    FUZZ_CHECK(p.object1 == first.object.get() && p.object2 == second.object.get());
    if (PointsInRange(first, second)) FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
    FUZZ_CHECK(p.position1 >= 0 && p.position1 <= 2 && p.position2 >= 0 && p.position2 <= 2);
    FUZZ_CHECK(p.crossing == -2 || p.crossing == 0 || p.crossing == 1);
    if (!options.compute_crossings) FUZZ_CHECK(p.crossing == -2);
    // An overlap end is copied from the extremity it is, which need be a
    // defining point of one curve only; the entry flags it shared too.
    // A point shared by equality is a copy of one curve's point, equal to
    // the other's (which may differ in the sign of a zero).
    if (p.shared_defining_point) {
      const bool on1 = IsDefiningPoint(first, p.x, p.y, true), on2 = IsDefiningPoint(second, p.x, p.y, true);
      FUZZ_CHECK(on1 || on2);
      if (!p.overlap_end) {
        FUZZ_CHECK(IsDefiningPoint(first, p.x, p.y, false) && IsDefiningPoint(second, p.x, p.y, false));
      }
    }
    CheckAtExtremity(first, p.position1, p.x, p.y, origin);
    CheckAtExtremity(second, p.position2, p.x, p.y, origin);
    if (p.touching && p.crossing != -2 && p.position1 == 1 && p.position2 == 1) {
      const int side = TangentSide(first, second);
      if (side != -2) FUZZ_CHECK(p.crossing == side);
    }
  }
}

// The input of the current run, for the failure report.
struct Current {
  const DecodedCurve* a = nullptr;
  const DecodedCurve* b = nullptr;
  const ZULExpIntersectOptions* options = nullptr;
  int mode = 0;
  const Run* runs[3] = {};
} g_current;

void Describe() {
  const Current& c = g_current;
  zulexp_fuzz::PrintCurve("first", *c.a);
  zulexp_fuzz::PrintCurve("second", *c.b);
  zulexp_fuzz::PrintOptions(*c.options);
  std::fprintf(stderr, "; caller mode %s\n", zulexp_test::RoundingModeName(c.mode));
  const char* names[3] = {"all stages", "exact only", "swapped"};
  for (int k = 0; k < 3; ++k) {
    if (c.runs[k] == nullptr) continue;
    const Run& r = *c.runs[k];
    std::fprintf(stderr, "%s: status %d\n", names[k], r.status);
    for (const ZULExpIntersectionPoint& p : r.p) {
      if (p.defined) zulexp_fuzz::PrintPoint("", p);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zulexp_fuzz::Reader reader(data, size);
  const std::uint8_t flags = reader.Byte();
  const ZULExpIntersectOptions options = zulexp_fuzz::OptionsOf(flags);
  const int mode = zulexp_test::kRoundingModes[zulexp_fuzz::ModeIndexOf(flags)];
  const int swapped_mode = zulexp_test::kRoundingModes[(zulexp_fuzz::ModeIndexOf(flags) + 1) & 3];

  zulexp_fuzz::CurveReader curves(reader);
  const DecodedCurve a = curves.Curve();
  const DecodedCurve b = curves.Curve();
  if (zulexp_fuzz::SkipRangeEdge() && zulexp_fuzz::NearRangeEdge(a, b)) return 0;

  g_current = Current{&a, &b, &options, mode, {}};
  zulexp_fuzz::g_describe = Describe;

  const Run all = Intersect(a, b, options, false, mode);
  g_current.runs[0] = &all;
  const Run exact = Intersect(a, b, options, true, FE_TONEAREST);
  g_current.runs[1] = &exact;
  const Run swapped = Intersect(b, a, options, false, swapped_mode);
  g_current.runs[2] = &swapped;
  CheckRun(all, a, b, options);
  CheckRun(exact, a, b, options);
  CheckRun(swapped, b, a, options);

  FUZZ_CHECK(exact.status == all.status);
  FUZZ_CHECK(swapped.status == all.status);
  const bool sorted = options.sort_points;
  FUZZ_CHECK(SamePoints(all, exact, false, sorted, a.e1(), a.e1()));
  FUZZ_CHECK(SamePoints(all, swapped, true, false, a.e1(), b.e1()));
  return 0;
}
