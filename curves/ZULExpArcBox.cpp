// Convexity and certified bounding box of an arc, stage by stage over the
// dynamic filter, intervals and exact floats.
#include <cfenv>
#include <cmath>

#include "curves/ZULExpArc2D.h"
#include "curves/ZULExpArcLevelsInternal.h"
#include "curves/ZULExpCurveAccessInternal.h"
#include "curves/ZULExpLazyEvaluationInternal.h"
#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpIntervalEndsInternal.h"

namespace {

using zulexp_detail::MulDown;
using zulexp_detail::MulUp;

// s * o for a decided orientation o; an undecided s stays undecided.
ZULExpSign_t SignTimes(ZULExpSign_t s, ZULExpSign_t o) {
  if (s == ZULExpSIGNUNKNOWN) return s;
  return static_cast<ZULExpSign_t>(static_cast<int>(s) * static_cast<int>(o));
}

int SignOfDouble(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The extreme points in the roles of one pass.  Pass 1 works against the
// vertical line through the center (whose circle points are the highest and
// lowest); pass 2 is pass 1 in the frame turned a quarter turn clockwise,
// (x, y) -> (y, -x), where the highest point is the leftmost one, the lowest
// the rightmost, the leftmost the lowest and the rightmost the highest.
struct PassRoles {
  int highest, lowest, leftmost, rightmost;
};
constexpr PassRoles kPass1 = {ZULExpHIGHEST, ZULExpLOWEST, ZULExpLEFTMOST, ZULExpRIGHTMOST};
constexpr PassRoles kPass2 = {ZULExpLEFTMOST, ZULExpRIGHTMOST, ZULExpLOWEST, ZULExpHIGHEST};

// Classifies the pass's two circle points on the line (highest, lowest) and,
// where the case allows, the far-side point and the convexity, always as the
// closed arc really is.  a, b: sides of extremity1 and extremity2 (-1 left
// of the line in the pass's frame, +1 right, 0 on it); c1: sign of
// e1.y - e2.y in the pass's frame; o: orientation (+1 counterclockwise).
//
// Moving counterclockwise, the arc goes left from the highest point and
// right from the lowest one (clockwise the other way round).  Arcs are less
// than the full circle, so an arc from one side to the other crosses the
// line once; an arc with both ends on one side either stays on it or goes
// round through the lowest, far-side and highest points.
void ClassifyPass(int a, int b, int c1, int o, const PassRoles& r, std::int32_t* flags, int& convexity) {
  auto set = [flags](int index, int value) {
    if (flags[index] == -2) flags[index] = value;
  };
  if (a != 0 && b != 0 && a != b) {
    // Counterclockwise from the left side, or clockwise from the right one,
    // the crossing is through the lowest point.
    const bool through_lowest = a * o == -1;
    set(r.lowest, through_lowest ? 1 : -1);
    set(r.highest, through_lowest ? -1 : 1);
    return;
  }
  // Two distinct points of the circle on one side of the line (or on it)
  // never have equal ordinates, so c1 is 0 only for a degenerate arc.
  if (c1 == 0) return;
  if (a == b && a != 0) {
    const int far = a < 0 ? r.rightmost : r.leftmost;
    // On the left side the arc stays there when it runs down (o = +1 and
    // extremity1 higher, or o = -1 and extremity1 lower); on the right side
    // the other way round.
    const bool stays = o * c1 * a == -1;
    const int v = stays ? -1 : 1;
    set(r.highest, v);
    set(r.lowest, v);
    set(far, v);
    convexity = stays ? 1 : -1;
    return;
  }
  if (a == 0 && b == 0) {
    // A half circle from one of the two line points to the other.
    set(r.highest, 0);
    set(r.lowest, 0);
    const int d = c1 > 0 ? -o : o;  // the side the arc enters from extremity1
    set(r.leftmost, d < 0 ? 1 : -1);
    set(r.rightmost, d > 0 ? 1 : -1);
    convexity = 0;
    return;
  }
  // One extremity P is the highest or the lowest point; the arc leaves (or
  // reaches) P on side d and goes directly to the other extremity, on side
  // `other`, exactly when d == other.
  const bool p_is_e1 = a == 0;
  const int other = p_is_e1 ? b : a;
  const bool p_high = p_is_e1 ? c1 > 0 : c1 < 0;
  // Leaving extremity1 forward (orientation o), or extremity2 backward
  // (orientation -o).
  const int dir = p_is_e1 ? o : -o;
  const int d = p_high ? -dir : dir;
  const bool direct = d == other;
  set(p_high ? r.highest : r.lowest, 0);
  set(p_high ? r.lowest : r.highest, direct ? -1 : 1);
  set(other < 0 ? r.rightmost : r.leftmost, direct ? -1 : 1);
  convexity = direct ? 1 : -1;
}

// An enclosure of one level value, widened by `radius` when the box is
// formed: [lo - radius, hi + radius], rounded outward.
struct Enclosure {
  double lo, hi, radius;
};

template <class T>
Enclosure EncloseAtLevel(const T& v) {
  if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_DYNAMIC) {
    // The filter's bound holds in round to nearest; a directed caller mode
    // may cost twice as much per rounding, and the doubling also covers
    // the rounding of the bound itself.
    return {v.Value(), v.Value(), 2.0 * v.ErrorBound()};
  } else {
    return {v.LowerBound(), v.UpperBound(), 0.0};
  }
}

// [n.lo, n.hi] / [d.lo, d.hi], rounded outward, for a divisor of known
// sign o; a divisor interval that reaches zero gives the whole line.  Runs
// under rounding toward minus infinity.
void Quotient(double nlo, double nhi, double dlo, double dhi, int o, double& lo, double& hi) {
  if (o < 0) {
    const double t = nlo;
    nlo = -nhi;
    nhi = -t;
    const double u = dlo;
    dlo = -dhi;
    dhi = -u;
  }
  if (!(dlo > 0)) {
    lo = -INFINITY;
    hi = INFINITY;
    return;
  }
  lo = nlo >= 0 ? nlo / dhi : nlo / dlo;
  hi = nhi >= 0 ? -((-nhi) / dlo) : -((-nhi) / dhi);
}

// The sides of the box that reach an extreme point of the circle, from
// enclosures of D, X, Y (for the center), D and K (for the radius: the two
// D may be scaled differently), under rounding toward minus infinity
// (upper ends by negation).
//
// Radius bound: U = -lower(K) bounds (D r)^2 from above; s = sqrt(U), made
// an upper bound of sqrt(U) by growing it by a factor 1 + 1e-13 (about 450
// ulps) until s * s rounded down is at least U, usually once.  Then
// r <= s / |D| rounded up.  A side is the center's bound plus or minus that
// radius bound, so it lies outside the true extreme by at most about 450
// ulps of the radius, plus the width of the enclosures of the center and
// the radius, plus the roundings of the origin's and the final sum.
//
// Returns whether the enclosures were tight: the radius known to within
// 2^-40 of it and each center coordinate used to within 2^-40 of the radius
// (before the origin is added).  A filtered stage whose data have lost that
// much (near-collinear defining points) leaves its box as a valid but loose
// one and lets the next stage decide.
bool CircleSides(const Enclosure (&e)[5], int o, const double* origin, const std::int32_t* flags,
                 ZULExpBoundingBox& box) {
  // MXCSR alone: the code below is SSE arithmetic.
  const zulexp_detail::IntervalStageRounding downward(zulexp_detail::ReadStageStatus());
  double v[5][2];
  for (int i = 0; i < 5; ++i) {
    double lo = e[i].lo, hi = e[i].hi, rad = e[i].radius;
    zulexp_detail::FPBarrier(lo);
    zulexp_detail::FPBarrier(hi);
    zulexp_detail::FPBarrier(rad);
    v[i][0] = lo - rad;
    v[i][1] = -((-hi) - rad);
  }
  const double* d = v[0];
  const double* x = v[1];
  const double* y = v[2];
  const double* dr = v[3];
  const double* k = v[4];
  const double u = -k[0];
  double s = std::sqrt(u);
  for (int i = 0; i < 4 && MulDown(s, s) < u; ++i) s = s * 1.0000000000001;
  // Past a few steps (s subnormal, where the factor does not move it) fall
  // back on sqrt(u) <= max(1, u).
  if (!(MulDown(s, s) >= u)) s = u > 1.0 ? u : 1.0;
  const double abs_d_lo = o > 0 ? dr[0] : -dr[1];
  const double abs_d_hi = o > 0 ? dr[1] : -dr[0];
  const double r = abs_d_lo > 0 ? -((-s) / abs_d_lo) : INFINITY;
  // A lower bound of the radius, for the tightness test only.
  const double r_lo = std::sqrt(-k[1]) / abs_d_hi;
  const double slack = 0x1p-40 * r;
  bool tight = r - r_lo <= slack;
  const bool want_y = flags[ZULExpHIGHEST] == 1 || flags[ZULExpHIGHEST] == -2 || flags[ZULExpLOWEST] == 1 ||
                      flags[ZULExpLOWEST] == -2;
  const bool want_x = flags[ZULExpLEFTMOST] == 1 || flags[ZULExpLEFTMOST] == -2 ||
                      flags[ZULExpRIGHTMOST] == 1 || flags[ZULExpRIGHTMOST] == -2;
  // A NaN side (an infinite center and radius of opposite signs, or
  // non-finite input) is replaced by the infinity on its outer side.
  auto upper = [r](double c_hi) {
    const double t = -((-c_hi) - r);
    return t == t ? t : INFINITY;
  };
  auto lower = [r](double c_lo) {
    const double t = c_lo - r;
    return t == t ? t : -INFINITY;
  };
  // The center coordinate's bounds, origin added.
  auto center = [&](const double* n, double offset, double& clo, double& chi) {
    Quotient(n[0], n[1], d[0], d[1], o, clo, chi);
    tight = tight && -(clo - chi) <= slack;
    clo = clo + offset;
    chi = -((-chi) - offset);
  };
  if (want_y) {
    double clo, chi;
    center(y, origin[1], clo, chi);
    if (flags[ZULExpHIGHEST] == 1 || flags[ZULExpHIGHEST] == -2) box.y_max = upper(chi);
    if (flags[ZULExpLOWEST] == 1 || flags[ZULExpLOWEST] == -2) box.y_min = lower(clo);
  }
  if (want_x) {
    double clo, chi;
    center(x, origin[0], clo, chi);
    if (flags[ZULExpRIGHTMOST] == 1 || flags[ZULExpRIGHTMOST] == -2) box.x_max = upper(chi);
    if (flags[ZULExpLEFTMOST] == 1 || flags[ZULExpLEFTMOST] == -2) box.x_min = lower(clo);
  }
  zulexp_detail::FPBarrier(box.x_min);
  zulexp_detail::FPBarrier(box.x_max);
  zulexp_detail::FPBarrier(box.y_min);
  zulexp_detail::FPBarrier(box.y_max);
  zulexp_detail::FPBarrier(tight);
  return tight;
}

// Enclosures of the circle data at the exact level.  Two scalings by powers
// of two, each leaving its quotient unchanged, keep the double bounds away
// from overflow and from flushing to zero for every circle whose center
// and radius are themselves in the double range: D, X and Y times 2^t1 with
// D about 1 for the center X/D, Y/D; D times 2^t2 and K times 2^2t2 for the
// radius r = sqrt(-K)/|D|, with t2 chosen so that sqrt(-K) becomes about
// sqrt(r) and |D| about 1/sqrt(r): both stay normal doubles for every r in
// the double range (scaling -K to about 1 would leave |D| about 1/r, which
// is subnormal, and so loses its relative accuracy, for r above 2^1022).
int Log2Of(const ZULExpFloatRingExtensionTS& v) {
  if (v.IsZero()) return 0;
  double m;
  int exponent;
  v.ConvertToDouble(m, exponent);
  return std::ilogb(m) + exponent;
}

void ExactEnclosures(const ZULExpArcData<ZULExpFloatRingExtensionTS>& data, Enclosure (&e)[5]) {
  const int t1 = -Log2Of(data.D);
  const int t2 = -(Log2Of(data.D) / 2) - (Log2Of(data.K) / 4);
  ZULExpFloatRingExtensionTS v[5] = {data.D, data.X, data.Y, data.D, data.K};
  for (int i = 0; i < 3; ++i) v[i].Ldexp(t1);
  v[3].Ldexp(t2);
  v[4].Ldexp(2 * t2);
  for (int i = 0; i < 5; ++i) e[i] = {v[i].LowerBound(), v[i].UpperBound(), 0.0};
}

// One box stage at level T.  0: the stage has decided (the box is done);
// -1: degenerate arc; -2: undecided (the orientation is not known here, or
// some extreme point could not be placed; the box contains the arc all the
// same).
template <class T>
int BoxStage(ZULExpArcLevels& levels) {
  constexpr std::uint32_t bit = ZULExpLevelOf<T>;
  ZULExpArcBoxState& st = levels.box_state();
  if (st.done || (st.attempted & bit) != 0) return 0;
  st.attempted |= bit;
  const ZULExpArc2D& arc = levels.arc();
  if ((levels.computed_levels() & bit) == 0) return -2;
  const auto& data = levels.template Level<T>();
  using N = ZULExpStageNumber<T>;
  const ZULExpSign_t o = data.orientation;
  // An undecided stage leaves the box as it was (the whole plane): the box
  // of the extremities alone would not contain the arc.
  if (o == ZULExpSIGNUNKNOWN) return -2;
  if (o == ZULExpZERO) {
    st.box = kZULExpWholePlane;
    st.done = true;
    return -1;
  }
  st.box = {arc.extr_x_min(), arc.extr_x_max(), arc.extr_y_min(), arc.extr_y_max()};
  int convexity = -2;
  std::int32_t* flags = st.extremes;
  // Sides as o * sign(e D - X) = sign(e - c): no division.
  auto side = [&](int index, const N& coordinate, const N& scaled_center) {
    if (st.sides[index] == ZULExpSIGNUNKNOWN) {
      N v = coordinate * data.D;
      v -= scaled_center;
      st.sides[index] = SignTimes(v.Sign(), o);
    }
    return st.sides[index];
  };
  if (flags[ZULExpHIGHEST] == -2 || flags[ZULExpLOWEST] == -2) {
    const ZULExpSign_t a = side(0, data.start.x.plain, data.X);
    const ZULExpSign_t b = side(1, data.end.x.plain, data.X);
    const int c1 = SignOfDouble(arc.extr1_y() - arc.extr2_y());
    if (a != ZULExpSIGNUNKNOWN && b != ZULExpSIGNUNKNOWN) ClassifyPass(a, b, c1, o, kPass1, flags, convexity);
  }
  if (flags[ZULExpLEFTMOST] == -2 || flags[ZULExpRIGHTMOST] == -2) {
    const ZULExpSign_t a = side(2, data.start.y.plain, data.Y);
    const ZULExpSign_t b = side(3, data.end.y.plain, data.Y);
    const int c1 = SignOfDouble(arc.extr2_x() - arc.extr1_x());
    if (a != ZULExpSIGNUNKNOWN && b != ZULExpSIGNUNKNOWN) ClassifyPass(a, b, c1, o, kPass2, flags, convexity);
  }
  if (convexity != -2) zulexp_detail::CurveAccess::SetConvexityCache(arc, convexity);
  bool undecided = false, open = false;
  for (int i = 0; i < 4; ++i) {
    undecided = undecided || flags[i] == -2;
    open = open || flags[i] == 1 || flags[i] == -2;
  }
  // A side reaches the circle's extreme point where the point lies inside
  // the arc, and, while its flag is unknown, where it might: the box then
  // still contains the arc, but a later stage decides the flags left
  // unknown, so that a side without an extreme inside the arc is the
  // extremity's coordinate exactly.
  if (open) {
    Enclosure e[5];
    if constexpr (ZULExpLevelOf<T> == ZULExpLEVEL_EXACT) {
      ExactEnclosures(data, e);
    } else {
      e[0] = EncloseAtLevel(data.D);
      e[1] = EncloseAtLevel(data.X);
      e[2] = EncloseAtLevel(data.Y);
      e[3] = e[0];
      e[4] = EncloseAtLevel(data.K);
    }
    const bool tight = CircleSides(e, o, levels.origin(), flags, st.box);
    if (!tight && ZULExpLevelOf<T> != ZULExpLEVEL_EXACT) undecided = true;
  }
  if (undecided) return -2;
  st.done = true;
  return 0;
}

// The preparation and rollback of the arc's own steps: each level prepared
// with the step's origin (none: the data present are used), the levels
// computed in this call remembered, and a rollback that blocks the filtered
// stages and discards those levels (and with them the box and the caches).
class ArcStep {
 public:
  ArcStep(ZULExpArcLevels& levels, const double* origin) noexcept : levels_(levels), origin_(origin) {}

  template <class T>
  int Prepare() {
    if (origin_ == nullptr) return 0;
    // Computed now also when the verdict is negative: a degenerate verdict
    // of an underflowed stage is rolled back with the level's data.
    const std::uint32_t before = levels_.computed_levels();
    const int s = levels_.PrepareLevel<T>(origin_);
    if ((before & ZULExpLevelOf<T>) == 0 && (levels_.computed_levels() & ZULExpLevelOf<T>) != 0)
      prepared_now_ |= ZULExpLevelOf<T>;
    return s;
  }
  bool FilteredBlocked() const noexcept { return blocked_; }
  // A filtered stage that underflowed or overflowed: whatever it found is
  // dropped (box, flags, caches), and its level data too when it was
  // computed in this call.
  template <class T>
  void Rollback() noexcept {
    blocked_ = true;
    if ((prepared_now_ & ZULExpLevelOf<T>) != 0) {
      levels_.DiscardLevel(ZULExpLevelOf<T>);
    } else {
      levels_.arc().ResetCache();
      levels_.box_state().Clear();
    }
  }

 protected:
  ZULExpArcLevels& levels_;

 private:
  const double* origin_;
  std::uint32_t prepared_now_ = 0;
  bool blocked_ = false;
};

// The box cascade as a step of the controlled cascade.
class BoxStep : public ArcStep {
 public:
  using ArcStep::ArcStep;
  template <class T>
  int operator()() {
    return BoxStage<T>(levels_);
  }
};

// Convexity at one level: the sign of
//   (Y - D e1.y)(e2.x - e1.x) - (X - D e1.x)(e2.y - e1.y),
// D times the cross product (e2 - e1) x (c - e1), whose sign times o is the
// convexity; as sign(D) = o, the convexity is the sign of this expression.
class ConvexityStep : public ArcStep {
 public:
  using ArcStep::ArcStep;

  template <class T>
  int operator()() {
    using N = ZULExpStageNumber<T>;
    const ZULExpArcData<N>& data = levels_.template Level<T>();
    const ZULExpArc2D& arc = levels_.arc();
    N cy = data.Y - data.D * data.start.y.plain;
    cy *= ZULExpDifference<N>(arc.extr2_x(), arc.extr1_x());
    N cx = data.X - data.D * data.start.x.plain;
    cx *= ZULExpDifference<N>(arc.extr2_y(), arc.extr1_y());
    cy -= cx;
    const ZULExpSign_t s = cy.Sign();
    zulexp_detail::CurveAccess::SetConvexityCache(arc, s);
    return s;
  }
};

}  // namespace

// Non-finite defining points are outside the contract: no convexity and the
// whole plane with infinite sides, which no caller can take for a certified
// finite box.
bool ZULExpArcHasFiniteDefiningPoints(const ZULExpArc2D& arc) {
  return std::isfinite(arc.extr1_x()) && std::isfinite(arc.extr1_y()) && std::isfinite(arc.mid_x()) &&
         std::isfinite(arc.mid_y()) && std::isfinite(arc.extr2_x()) && std::isfinite(arc.extr2_y());
}

template <class T>
int ZULExpArcBoxStage(ZULExpArcLevels& levels) {
  if (!ZULExpArcHasFiniteDefiningPoints(levels.arc())) {
    levels.box_state().box = {-INFINITY, INFINITY, -INFINITY, INFINITY};
    levels.box_state().done = true;
    return 0;
  }
  return BoxStage<T>(levels) == -2 ? -2 : 0;
}
template int ZULExpArcBoxStage<ZULExpDynamic>(ZULExpArcLevels&);
template int ZULExpArcBoxStage<ZULExpInterval>(ZULExpArcLevels&);
template int ZULExpArcBoxStage<ZULExpFloatRingExtensionTS>(ZULExpArcLevels&);

int ZULExpArcBoxCascade(ZULExpArcLevels& levels, const double* origin, const ZULExpLazinessControl& control) {
  if (!ZULExpArcHasFiniteDefiningPoints(levels.arc())) {
    levels.box_state().box = {-INFINITY, INFINITY, -INFINITY, INFINITY};
    levels.box_state().done = true;
    return 0;
  }
  BoxStep step(levels, origin);
  // Undecided at every stage switched on (possible only with the exact stage
  // off): the box holds, only less tight.
  // When no stage could even bound the circle (every filtered stage rolled
  // back, the exact one off), the box is the whole plane with infinite
  // sides: a finite arc of a circle beyond the double range reaches past
  // DBL_MAX.
  const int r = ZULExpControlledLazyEvaluation(step, control, nullptr);
  if (r == ZULExpSIGNUNKNOWN) {
    ZULExpBoundingBox& box = levels.box_state().box;
    if (box.x_min == -DBL_MAX && box.x_max == DBL_MAX && box.y_min == -DBL_MAX && box.y_max == DBL_MAX)
      box = {-INFINITY, INFINITY, -INFINITY, INFINITY};
  }
  return r < 0 && r != ZULExpSIGNUNKNOWN ? -3 : 0;
}

bool ZULExpArc2D::IsConvex() const {
  if (!ZULExpArcHasFiniteDefiningPoints(*this)) return false;
  if (convexity_cache_ == -2 && orientation_cache_ != ZULExpZERO) {
    ZULExpArcLevels levels(*this);
    const double origin[2] = {extr1_x(), extr1_y()};
    ConvexityStep step(levels, origin);
    ZULExpControlledLazyEvaluation(step, ZULExpLazinessControl(), nullptr);
  }
  return convexity_cache_ == 1;
}

ZULExpBoundingBox ZULExpArc2D::ComputeBoundingBox() const {
  if (!ZULExpArcHasFiniteDefiningPoints(*this)) return {-INFINITY, INFINITY, -INFINITY, INFINITY};
  ZULExpArcLevels levels(*this);
  const double origin[2] = {extr1_x(), extr1_y()};
  if (ZULExpArcBoxCascade(levels, origin, ZULExpLazinessControl()) < 0) return kZULExpWholePlane;
  return levels.box_state().box;
}
