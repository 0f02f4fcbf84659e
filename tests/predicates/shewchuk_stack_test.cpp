// The in-sphere predicates keep their working expansions on the stack (about
// 100 KB for the exact test): they must run on a thread with a 256 KB stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>

#include "predicates/ZULExpShewchuk.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

struct Work {
  int cases = 0;
  int mismatches = 0;
};

void* RunInSphere(void* arg) {
  auto* w = static_cast<Work*>(arg);
  zulexp_test::Rng r(7);
  for (int n = 0; n < 200; ++n) {
    // Cospherical points from (2, 3, 6, 7), one nudged by an ulp: the
    // adaptive test runs through to its exact fallback.
    zulexp_test::P3 p[5];
    for (auto& q : p) zulexp_test::QuadruplePoint(zulexp_test::kQuadruples[1], r.Int(0, 47), q.c);
    if (n % 2) p[4].c[0] = zulexp_test::Ulps(p[4].c[0] + 0.5, 1);
    const int want = zulexp_test::InSphereSign(p[0], p[1], p[2], p[3], p[4]);
    const double a = ZULExpShewchuk::insphere(p[0].p(), p[1].p(), p[2].p(), p[3].p(), p[4].mut());
    const double e = ZULExpShewchuk::insphereexact(p[0].p(), p[1].p(), p[2].p(), p[3].p(), p[4].mut());
    w->mismatches += zulexp_test::Sign(a) != want || zulexp_test::Sign(e) != want;
    ++w->cases;
  }
  return nullptr;
}

TEST(ShewchukStack, InSphereRunsOnA256KiBStack) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  Work w;
  pthread_t t;
  ASSERT_EQ(pthread_create(&t, &attr, RunInSphere, &w), 0);
  ASSERT_EQ(pthread_join(t, nullptr), 0);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(w.cases, 200);
  EXPECT_EQ(w.mismatches, 0);
}

}  // namespace
