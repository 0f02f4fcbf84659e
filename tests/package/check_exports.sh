#!/bin/sh
# Every dynamic symbol the library defines must be one of its own names:
# the version script and hidden visibility keep everything else local.
set -eu
lib="$1"
syms=$(nm -D --defined-only "$lib" | awk '{print $3}' | c++filt)
bad=$(printf '%s\n' "$syms" | grep -v -E 'ZULExp|ZULMathExp|^VELDAN_TEMBA_INTERNAL_ZULMathExactPredicates$' | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' || true)
if [ -n "$bad" ]; then
  echo "unexpected exported symbols:"; printf '%s\n' "$bad"; exit 1
fi
for want in VELDAN_TEMBA_INTERNAL_ZULMathExactPredicates "ZULExpRounding::ResetOriginalMode()" \
            "ZULExpInterval::operator*=(ZULExpInterval const&)" "ZULExpEnableNewApproximate::~ZULExpEnableNewApproximate()" \
            "ZULExpOrientation(ZULExpPoint2D const&, ZULExpPoint2D const&, ZULExpPoint2D const&)" \
            "ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpDynamic>() const" \
            "ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpInterval>() const" \
            "ZULExpSign_t ZULExpOrientationComputation::operator()<ZULExpFloatRingExtensionTS>() const" \
            "ZULExpArc2D::kType" "ZULExpArc2D::kNbInputPoints" "ZULExpSegment2D::ComputeBoundingBox() const" \
            "ToDouble(bool, double, ZULExpQuadraticNumber<ZULExpFloatRingExtensionTS> const&)" \
            "ZULExpShewchuk::orient2d(double const*, double const*, double const*)" \
            "ZULExpShewchuk::orient2d(double const*, double const*, double const*, double const*)" \
            "ZULExpShewchuk::orient3d(double const*, double const*, double const*, double const*)" \
            "ZULExpShewchuk::incircle(double const*, double const*, double const*, double const*)" \
            "ZULExpShewchuk::insphere(double const*, double const*, double const*, double const*, double*)" \
            "ZULExpShewchuk::orient2dexact(double const*, double const*, double const*)" \
            "ZULExpFPExpansion::SquareRoot(int) const" \
            "ZULExpIntersect(ZULExpObject2D const&, ZULExpObject2D const&, ZULExpIntersectOptions const&, ZULExpLazinessControl&, ZULExpIntersectionPoint&, ZULExpIntersectionPoint&)" \
            "CheckOrder(ZULExpIntersectionPoint const&, ZULExpIntersectionPoint const&, ZULExpObject2D const&)" \
            "CheckOrder(std::deque<ZULExpIntersectionPoint, std::allocator<ZULExpIntersectionPoint> > const&, ZULExpObject2D const&)" \
            "ZULExpIntersect(std::initializer_list<std::pair<ZULExpObject2D const*, ZULExpObject2D const*> > const&, ZULExpIntersectOptions const&, ZULExpLazinessControl&, std::vector<ZULExpIntersectionPoint, std::allocator<ZULExpIntersectionPoint> >&)" \
            "ZULExpIntersect(ZULExpObject2D const&, std::vector<ZULExpObject2D*, std::allocator<ZULExpObject2D*> > const&, ZULExpIntersectOptions const&, ZULExpLazinessControl&, std::deque<ZULExpIntersectionPoint, std::allocator<ZULExpIntersectionPoint> >&)" \
            "ZULExpIntersect(std::vector<ZULExpObject2D*, std::allocator<ZULExpObject2D*> > const&, std::vector<ZULExpObject2D*, std::allocator<ZULExpObject2D*> > const&, ZULExpIntersectOptions const&, ZULExpLazinessControl&, std::vector<std::deque<ZULExpIntersectionPoint, std::allocator<ZULExpIntersectionPoint> >, std::allocator<std::deque<ZULExpIntersectionPoint, std::allocator<ZULExpIntersectionPoint> > > >&, std::vector<std::deque<ZULExpIntersectionPoint, std::allocator<ZULExpIntersectionPoint> >, std::allocator<std::deque<ZULExpIntersectionPoint, std::allocator<ZULExpIntersectionPoint> > > >&)" \
            "ZULExpIntersect(std::vector<ZULExpObject2D*, std::allocator<ZULExpObject2D*> > const&, ZULExpIntersectOptions const&, ZULExpLazinessControl&, std::vector<std::deque<ZULExpIntersectionPoint, std::allocator<ZULExpIntersectionPoint> >, std::allocator<std::deque<ZULExpIntersectionPoint, std::allocator<ZULExpIntersectionPoint> > > >&)"; do
  printf '%s\n' "$syms" | grep -F -x -q "$want" || { echo "missing export: $want"; exit 1; }
done
# Internal helpers of exported classes stay hidden.
for hidden in "ZULExpDynamic::Sign() const" "ZULExpInterval::_EnterDownward" \
              "ZULExpArc2D::Orientation() const" "zulexp_detail::" \
              "ZULMathExp::"; do
  if printf '%s\n' "$syms" | grep -F -q "$hidden"; then echo "internal symbol exported: $hidden"; exit 1; fi
done
echo "exported symbols ok: $(printf '%s\n' "$syms" | wc -l)"
