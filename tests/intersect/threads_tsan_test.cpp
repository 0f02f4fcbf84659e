// Many threads at once, each on its own curves and laziness records and in
// its own caller rounding mode, running intersections, orientations, the
// adaptive predicates and the exact number types; each thread's results
// must be bit for bit those of the same work done alone beforehand.  The
// ThreadSanitizer build of CI runs this program to show that the library
// keeps no shared mutable state on these paths.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "ZULMathExactPredicates.h"
#include "support/BitDigest.h"
#include "support/TestInputs.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 3;

// One thread's inputs: its own curves (arcs cache their orientation, so no
// two threads share one), points and numbers.
struct Work {
  std::vector<ZULExpSegment2D> segments;
  std::vector<ZULExpArc2D> arcs;
  std::vector<double> coords;  // points for the predicates, two per point
  int mode;
};

Work MakeWork(unsigned seed) {
  Work w;
  std::mt19937_64 rng(seed);
  w.mode = zulexp_test::kRoundingModes[seed % 4];
  // Circle of radius 5 about a lattice point: chords, tangents and lenses
  // through lattice points (exact contacts), plus random curves.
  const double cx = static_cast<double>(rng() % 7), cy = static_cast<double>(rng() % 7);
  w.arcs.emplace_back(cx + 5, cy, cx, cy + 5, cx - 5, cy, true);
  w.arcs.emplace_back(cx + 3, cy - 4, cx + 8, cy + 1, cx + 3, cy + 6, true);
  w.arcs.emplace_back(cx + 5, cy, cx + 8, cy + 4, cx + 10, cy + 5, false);
  w.segments.emplace_back(ZULExpPoint2D(cx - 6, cy + 5), ZULExpPoint2D(cx + 6, cy + 5));  // tangent
  w.segments.emplace_back(ZULExpPoint2D(cx - 6, cy + 3), ZULExpPoint2D(cx + 6, cy + 3));
  w.segments.emplace_back(ZULExpPoint2D(cx + 5, cy), ZULExpPoint2D(cx - 5, cy));  // through the extremities
  for (int i = 0; i < 6; ++i) {
    double v[6];
    for (double& x : v) x = zulexp_test::RandomDouble(rng, 8.0);
    w.arcs.emplace_back(v[0], v[1], v[2], v[3], v[4], v[5], rng() % 2 == 0);
    w.segments.emplace_back(ZULExpPoint2D(v[0], v[1]), ZULExpPoint2D(v[4], v[5]));
  }
  // Nearly collinear and cocircular point sets.
  for (int i = 0; i < 40; ++i) {
    const double t = zulexp_test::RandomDouble(rng, 1.0);
    w.coords.insert(w.coords.end(), {0.5, 0.5, 12.0, 12.0, zulexp_test::Ulps(24.0 * t, i % 3 - 1), 24.0 * t});
    w.coords.insert(w.coords.end(), {5.0, 0.0, 0.0, 5.0, -5.0, 0.0, 3.0, zulexp_test::Ulps(4.0, i % 3 - 1)});
  }
  return w;
}

// The work itself, in the thread's rounding mode; everything it computes
// goes into the digest.
std::uint64_t RunWork(Work& w) {
  zulexp_test::BitDigest d;
  zulexp_test::ScopedRoundingMode mode(w.mode);
  ZULExpLazinessControl control;  // this thread's own counters
  ZULExpIntersectOptions options;
  std::vector<const ZULExpObject2D*> curves;
  for (const auto& s : w.segments) curves.push_back(&s);
  for (const auto& a : w.arcs) curves.push_back(&a);
  for (const ZULExpObject2D* a : curves) {
    for (const ZULExpObject2D* b : curves) {
      if (a == b) continue;
      ZULExpIntersectionPoint p1, p2;
      options.sort_points = !options.sort_points;
      d.Add(ZULExpIntersect(*a, *b, options, control, p1, p2));
      for (const auto* p : {&p1, &p2}) {
        d.Add(p->x);
        d.Add(p->y);
        d.Add(p->position1);
        d.Add(p->position2);
        d.Add(static_cast<int>(p->shared_defining_point) | p->touching << 1 | p->overlap_end << 2);
      }
    }
  }
  for (const std::uint32_t* row : {control.intersections, control.crossings, control.comparisons}) {
    for (int i = 0; i < 3; ++i) d.AddBits(row[i]);
  }
  // Orientations in the caller's mode, the adaptive predicates (which
  // assume round to nearest) under a nested nearest mode.
  const double* c = w.coords.data();
  for (std::size_t i = 0; i + 14 <= w.coords.size(); i += 14) {
    d.Add(ZULExpOrientation(ZULExpPoint2D(c[i], c[i + 1]), ZULExpPoint2D(c[i + 2], c[i + 3]),
                            ZULExpPoint2D(c[i + 4], c[i + 5])));
    zulexp_test::ScopedRoundingMode nearest(FE_TONEAREST);
    d.Add(ZULExpShewchuk::orient2d(c + i, c + i + 2, c + i + 4));
    d.Add(ZULExpShewchuk::incircle(c + i + 6, c + i + 8, c + i + 10, c + i + 12));
  }
  // Exact numbers: a product of many converted doubles (a mantissa of
  // hundreds of limbs), sums, a big-integer product and a quotient, and the
  // estimates and bounds in the caller's mode.
  ZULExpFloatRingExtensionTS prod(1.0), sum(0.0);
  ZULExpBigIntegerTS big(1);
  for (std::size_t i = 0; i < w.coords.size(); ++i) {
    if (w.coords[i] == 0.0) continue;
    prod *= ZULExpFloatRingExtensionTS(w.coords[i]);
    sum += ZULExpFloatRingExtensionTS(w.coords[i]) * ZULExpFloatRingExtensionTS(w.coords[(i + 1) % w.coords.size()]);
    big *= ZULExpBigIntegerTS(static_cast<unsigned>(i * 2654435761u), ZULExpPOSITIVE);
    big += ZULExpBigIntegerTS(static_cast<int>(i));
  }
  d.Add(prod.Estimate());
  d.Add(prod.LowerBound());
  d.Add(prod.UpperBound());
  d.Add(sum.Estimate());
  d.Add(static_cast<int>(prod.compare(sum)));
  d.Add(big.ConvertToDouble().first);
  d.Add(big.ConvertToDouble().second);
  d.AddBits(big.size());
  const ZULExpFloatFieldExtensionTS q = ZULExpFloatFieldExtensionTS(1.0 / 3.0) - ZULExpFloatFieldExtensionTS(0.1);
  d.Add(static_cast<double>(q));
  d.Add(static_cast<int>(std::fegetround() == w.mode));
  return d.value();
}

TEST(Threads, ManyThreadsMatchTheirSingleThreadedRuns) {
  std::vector<Work> work;
  std::vector<std::uint64_t> reference;
  for (int t = 0; t < kThreads; ++t) {
    work.push_back(MakeWork(static_cast<unsigned>(1000 + t)));
    // Alone, on a copy (the arcs' caches start empty in the threads too).
    Work alone = work.back();
    reference.push_back(RunWork(alone));
  }
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Work> mine = work;  // fresh curves for every round
    std::vector<std::uint64_t> got(kThreads, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // Start together, so that the work overlaps.
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        got[static_cast<std::size_t>(t)] = RunWork(mine[static_cast<std::size_t>(t)]);
      });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(got[static_cast<std::size_t>(t)], reference[static_cast<std::size_t>(t)])
          << "round " << round << ", thread " << t << " in " << zulexp_test::RoundingModeName(work[static_cast<std::size_t>(t)].mode);
    }
  }
}

}  // namespace
