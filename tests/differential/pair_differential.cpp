// A long randomized differential run of the two-curve ZULExpIntersect
// against the exact expectation of the pair tests (support/PairReference.h):
// seeded, bounded in time, not part of the test suite.
//
//   pair_differential [--seed N] [--seconds S] [--whole-range] [--trace]
//
// Pairs are drawn from three families: lattice configurations on circles
// of Pythagorean radii (tangencies, chords through lattice points, shared
// extremities) moved by exact scalings and offsets and perturbed by an ulp
// or two; random doubles over a wide range of magnitudes; and pairs whose
// second curve reuses points of the first.  Each pair runs with all stages
// and with the exact stage alone, in a random caller rounding mode, with
// random strict, sort and conversion switches.  Every mismatch is printed
// with the pair in hexadecimal floats; the exit status is 1 if there was
// one.  Arcs of one circle are left to the pair tests' written-out cases.
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "intersect/ZULExpIntersect.h"
#include "support/ExactOracle.h"
#include "support/PairCheck.h"
#include "support/PairReference.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::curve_pairs::Built;
using zulexp_test::curve_pairs::Curve;
using zulexp_test::curve_pairs::Reference;

struct Options {
  bool strict, sort, refined, exact_only;
  int mode;
};

class Generator {
 public:
  Generator(std::uint64_t seed, bool whole_range) : rng_(seed), whole_range_(whole_range) {}

  void Pair(Curve& a, Curve& b) {
    switch (rng_() % 3) {
      case 0:
        Lattice(a, b);
        break;
      case 1:
        Random(a);
        Random(b);
        break;
      default:
        Random(a);
        Reusing(a, b);
        break;
    }
  }
  Options Switches() {
    const std::uint64_t r = rng_();
    return {(r & 1) != 0, (r & 2) != 0, (r & 4) != 0, (r & 8) != 0, zulexp_test::kRoundingModes[(r >> 4) & 3]};
  }

 private:
  // A lattice point of the circle of center (cx, cy) and a Pythagorean
  // radius: one of the eight points (cx +- p, cy +- q) of a triple.
  void CirclePoint(int cx, int cy, const int* t, int which, double* out) {
    int p = t[0], q = t[1];
    if (which & 4) std::swap(p, q);
    out[0] = cx + ((which & 1) ? -p : p);
    out[1] = cy + ((which & 2) ? -q : q);
  }

  void Lattice(Curve& a, Curve& b) {
    const int* t = zulexp_test::kTriples[rng_() % 4];
    const int r = t[2];
    const int cx1 = Small(), cy1 = Small();
    const int cx2 = cx1 + static_cast<int>(rng_() % (2 * r + 3)) - r - 1, cy2 = cy1 + Small();
    // Arcs through three lattice points of their circles; segments between
    // lattice points of the circles or along a tangent at one of them.
    for (Curve* c : {&a, &b}) {
      const int cx = c == &a ? cx1 : cx2, cy = c == &a ? cy1 : cy2;
      c->arc = rng_() % 2 == 0;
      c->mid = rng_() % 4 != 0;
      if (c->arc) {
        for (int k = 0; k < 3; ++k) CirclePoint(cx, cy, t, static_cast<int>(rng_() % 8), c->v + 2 * k);
      } else {
        double p[2];
        CirclePoint(cx, cy, t, static_cast<int>(rng_() % 8), p);
        if (rng_() % 2 == 0) {
          // Along the tangent at p: perpendicular to p - center.
          const double dx = -(p[1] - cy), dy = p[0] - cx;
          const double s = 1 + static_cast<double>(rng_() % 2), u = static_cast<double>(rng_() % 2);
          c->v[0] = p[0] - s * dx;
          c->v[1] = p[1] - s * dy;
          c->v[2] = p[0] + u * dx;
          c->v[3] = p[1] + u * dy;
        } else {
          c->v[0] = p[0];
          c->v[1] = p[1];
          CirclePoint(cx, cy, t, static_cast<int>(rng_() % 8), c->v + 2);
        }
      }
    }
    // An exact move, then an ulp or two here and there.
    static const double kScales[] = {1.0, 0x1p-30, 0x1p40, 0x1p-600, 0x1p600, 0x1p20 + 1};
    const double scale = kScales[rng_() % 6];
    const double offset = rng_() % 2 ? 0.0 : std::ldexp(static_cast<double>(Small()), static_cast<int>(rng_() % 60));
    for (Curve* c : {&a, &b}) {
      for (double& x : c->v) {
        double placed;
        x = zulexp_test::Place(static_cast<int>(x), scale, offset, placed) ? placed : x * scale;
        if (rng_() % 6 == 0) x = zulexp_test::Ulps(x, static_cast<int>(rng_() % 5) - 2);
      }
    }
  }

  // Random curves: coordinates of magnitudes within 2^[-500, 500] of a
  // random scale, or with `whole_range` any finite double.
  void Random(Curve& c) {
    c.arc = rng_() % 2 == 0;
    c.mid = rng_() % 4 != 0;
    const int e = static_cast<int>(rng_() % 200) - 100;
    for (double& x : c.v) {
      x = whole_range_ ? zulexp_test::RandomDouble(rng_, std::ldexp(1.0, e))
                       : zulexp_test::RandomMagnitude(rng_, e - static_cast<int>(rng_() % 400), e + static_cast<int>(rng_() % 400));
    }
  }

  // b takes one or two of a's defining points, exactly or an ulp away.
  void Reusing(const Curve& a, Curve& b) {
    Random(b);
    const int n = a.arc ? 3 : 2, m = b.arc ? 3 : 2;
    for (int k = 0; k < 1 + static_cast<int>(rng_() % 2); ++k) {
      const int from = static_cast<int>(rng_() % n), to = static_cast<int>(rng_() % m);
      b.v[2 * to] = a.v[2 * from];
      b.v[2 * to + 1] = a.v[2 * from + 1];
      if (rng_() % 4 == 0) b.v[2 * to] = zulexp_test::Ulps(b.v[2 * to], 1);
    }
  }

  int Small() { return static_cast<int>(rng_() % 21) - 10; }

  std::mt19937_64 rng_;
  bool whole_range_;
};

void PrintCurve(const char* name, const Curve& c) {
  std::printf("  %s: %s", name, c.arc ? "arc" : "segment");
  for (int i = 0; i < (c.arc ? 6 : 4); ++i) std::printf(" %a", c.v[i]);
  if (c.arc) std::printf(" is_mid_point=%d", c.mid ? 1 : 0);
  std::printf("\n");
}

// The library's answer against the reference; empty when they agree.
std::string Compare(const Curve& k1, const Options& o, const Reference& ref0, int status,
                    const ZULExpIntersectionPoint* p) {
  if (status != ref0.status) return "status " + std::to_string(status) + ", expected " + std::to_string(ref0.status);
  Reference ref = ref0;
  // The public entry moves a single point to the first record.
  if (!ref.p[0].set && ref.p[1].set) std::swap(ref.p[0], ref.p[1]);
  if (o.sort && ref.status == 2 && !zulexp_test::curve_pairs::FirstBeforeSecond(k1, ref)) {
    std::swap(ref.p[0], ref.p[1]);
  }
  const double origin[2] = {k1.v[0], k1.v[1]};
  for (int i = 0; i < 2; ++i) {
    const auto& r = ref.p[i];
    const ZULExpIntersectionPoint& q = p[i];
    const std::string which = "point " + std::to_string(i + 1) + ": ";
    if (!r.set) {
      if (q.defined && ref.status >= 0) return which + "not expected";
      continue;
    }
    if (!q.defined) return which + "missing";
    if (q.position1 != r.pos1 || q.position2 != r.pos2) return which + "positions";
    if (q.shared_defining_point != r.shared || q.touching != r.touching || q.overlap_end != r.overlap_end)
      return which + "flags";
    if (q.crossing != -2) return which + "crossing";
    if (r.shared) {
      if (!zulexp_test::SamePoint(r.p, zulexp_test::Exact(q.x), zulexp_test::Exact(q.y)))
        return which + "shared point not copied";
    } else if (!zulexp_test::WithinUlpsOf(q.x, r.p.x, origin[0], 4) ||
               !zulexp_test::WithinUlpsOf(q.y, r.p.y, origin[1], 4)) {
      return which + "coordinates beyond the tolerance";
    }
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  double seconds = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::strtod(argv[i + 1], nullptr);
  }
  // --trace: every pair is printed before it runs (to find one that hangs).
  // --whole-range: random coordinates anywhere in the double range (points
  // beyond it can make the exact conversion loop in a directed caller mode,
  // a known fault).
  bool trace = false, whole_range = false;
  for (int i = 1; i < argc; ++i) {
    trace = trace || std::strcmp(argv[i], "--trace") == 0;
    whole_range = whole_range || std::strcmp(argv[i], "--whole-range") == 0;
  }
  Generator gen(seed, whole_range);
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t pairs = 0, checked = 0, mismatches = 0;
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  while (elapsed() < seconds) {
    Curve a{}, b{};
    gen.Pair(a, b);
    const Options o = gen.Switches();
    ++pairs;
    const auto ea = zulexp_test::curve_pairs::MakeExact(a), eb = zulexp_test::curve_pairs::MakeExact(b);
    if (!ea.degenerate && !eb.degenerate && zulexp_test::curve_pairs::CoCircular(ea, eb)) continue;
    if (trace) {
      std::printf("pair %" PRIu64 "\n", pairs);
      PrintCurve("first", a);
      PrintCurve("second", b);
      std::fflush(stdout);
    }
    const auto pair_start = std::chrono::steady_clock::now();
    const Reference ref = zulexp_test::curve_pairs::ExpectAny(a, b, o.strict);
    const Built ba(a), bb(b);
    ZULExpIntersectOptions options;
    options.strict = o.strict;
    options.sort_points = o.sort;
    options.conversion_flag = o.refined;
    ZULExpLazinessControl control;
    if (o.exact_only) control.use_dynamic = control.use_interval = false;
    ZULExpIntersectionPoint p[2];
    int status;
    {
      zulexp_test::ScopedRoundingMode m(o.mode);
      status = ZULExpIntersect(ba.object(), bb.object(), options, control, p[0], p[1]);
    }
    ++checked;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - pair_start).count();
    if (took > 1.0) {
      std::printf("slow pair %" PRIu64 ": %.1f s\n", pairs, took);
      PrintCurve("first", a);
      PrintCurve("second", b);
    }
    const std::string bad = Compare(a, o, ref, status, p);
    if (bad.empty()) continue;
    ++mismatches;
    std::printf("mismatch %" PRIu64 " (pair %" PRIu64 "): %s\n", mismatches, pairs, bad.c_str());
    PrintCurve("first", a);
    PrintCurve("second", b);
    std::printf("  strict=%d sort_points=%d conversion_flag=%d exact stage alone=%d, caller mode %s\n", o.strict,
                o.sort, o.refined, o.exact_only, zulexp_test::RoundingModeName(o.mode));
    for (const ZULExpIntersectionPoint& q : p) {
      if (q.defined) std::printf("  got (%a, %a) positions %d %d\n", q.x, q.y, q.position1, q.position2);
    }
  }
  std::printf("seed %" PRIu64 ": %" PRIu64 " pairs, %" PRIu64 " checked against the exact expectation, %" PRIu64
              " mismatches, %.0f s\n",
              seed, pairs, checked, mismatches, elapsed());
  return mismatches == 0 ? 0 : 1;
}
