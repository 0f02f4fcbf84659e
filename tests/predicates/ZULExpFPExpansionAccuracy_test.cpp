// Accuracy of ZULExpFPExpansion::Inverse and SquareRoot against MPFR at 4000
// bits, asserted against the error bound derived below for every iteration
// count q = 0..4 and operands of one to four components.
//
// Derivation.  u = 2^-53.  Every renormalized expansion x0, x1, ... has
// |x(k+1)| <= ulp(xk)/2 <= u |xk| (checked by the exactness tests), so
// dropping all but its first j components changes it by at most
//   rho_j = u^j / (1 - 2u)          relative to its value.
// Products and sums of expansions are exact; the only errors are the first
// division or square root (u) and the truncations.
//
// Inverse, x = (1/a)(1 + d).  Start: x = fl(1/a0), a0 = a(1 + t) with
// |t| <= rho_1 when a has more than one component, so
//   d_0 <= (1 + u) / (1 - rho_1) - 1.
// Iteration i (m = 2^(i+1)) reads a' = a(1 + tau), tau = 0 when a has at most
// 2^i components and |tau| <= rho_(2^i) otherwise; v = x a' truncated to m
// (eta_1 <= rho_m; 0 for i = 0, where x0 a0 has two components), w = 2 - v
// truncated (eta_2), x w truncated (eta_3).  With A = 1 + d and
// B = (1 + tau)(1 + eta_1) = 1 + beta,
//   A (2 - A B) = 1 - d^2 - A^2 beta,
// so d_(i+1) <= P + H + P H with P = d^2 + (1 + d)^2 beta, H = 2 eta + eta^2.
// Newton squares d, but tau enters linearly: the last iteration reads only
// 2^(q-1) components of the operand, so an operand longer than that gives
// about u^(2^(q-1)), not u^(2^q).
//
// SquareRoot, x = sqrt(a)(1 + e).  Start: x = fl(sqrt(a0)) with
// sqrt(a0) = sqrt(a) sqrt(1 + t), |sqrt(1 + t) - 1| <= |t|/2 + t^2/2, so
//   e_0 <= (1 + u)(1 + rho_1/2 + rho_1^2/2) - 1   (t = 0 for one component).
// Iteration i: y = 1/x (1 + d_y), d_y the Inverse bound for i + 1 iterations
// on x, which has at most 2^i components (one for i = 0); a' = a(1 + tau),
// tau <= rho_m when a has more than m components; t = a' y truncated
// (eta_1); s = x + t truncated (eta_2); x = s/2 exactly.  Then with
// 1 + g = (1 + tau)(1 + d_y)(1 + eta_1),
//   x_new / sqrt(a) = (1 + e^2 / (2(1 + e)) + g / (2(1 + e)))(1 + eta_2).
// The reciprocal of iteration i is only as good as u^(2^i) (its operand has
// 2^i components, so the Inverse lag applies), which caps SquareRoot(q) at
// about u^(2^(q-1)) for q >= 2.
#include "predicates/ZULExpFPExpansion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include <mpfr.h>

namespace {

using E = ZULExpFPExpansion;

const double kU = std::ldexp(1.0, -53);

double Rho(int j) { return std::pow(kU, j) / (1 - 2 * kU); }

// The recurrences above, evaluated in double (every quantity stays above
// 2^-1000 for q <= 4; cross terms that underflow are negligible).
double InverseBound(int n, int q) {
  const double t = n > 1 ? Rho(1) : 0.0;
  double d = (kU + t) / (1 - t);
  for (int i = 0; i < q; ++i) {
    const double tau = n > (1 << i) ? Rho(1 << i) : 0.0;
    const double eta = Rho(1 << (i + 1));
    // The first product x0 * a0 has two components: nothing is truncated.
    const double eta_1 = i == 0 ? 0.0 : eta;
    const double beta = tau + eta_1 + tau * eta_1;
    const double p = d * d + (1 + d) * (1 + d) * beta;
    const double h = 2 * eta + eta * eta;
    d = p + h + p * h;
  }
  return d;
}

double SquareRootBound(int n, int q) {
  const double r1 = n > 1 ? Rho(1) : 0.0;
  const double r = r1 / 2 + r1 * r1 / 2;
  double e = kU + r + kU * r;  // (1 + u)(1 + r) - 1
  for (int i = 0; i < q; ++i) {
    const int m = 1 << (i + 1);
    const double dy = InverseBound(i == 0 ? 1 : 1 << i, i + 1);
    const double tau = n > m ? Rho(m) : 0.0;
    const double eta = Rho(m);
    const double g = tau + dy + eta + tau * dy + tau * eta + dy * eta + tau * dy * eta;
    const double x = (e * e + g) / (2 * (1 - e));
    e = x + eta + x * eta;
  }
  return e;
}

double Bits(double relative_error) { return relative_error > 0 ? -std::log2(relative_error) : 4000; }

class MpfrNumber {
 public:
  MpfrNumber() { mpfr_init2(v_, 4000); }
  ~MpfrNumber() { mpfr_clear(v_); }
  MpfrNumber(const MpfrNumber&) = delete;
  MpfrNumber& operator=(const MpfrNumber&) = delete;
  mpfr_ptr get() { return v_; }
  void Set(const E& e) {
    // Exact: 4000 bits hold any sum of these components.
    mpfr_set_zero(v_, 1);
    for (int i = 0; i < e.NbComponents(); ++i) mpfr_add_d(v_, v_, e.Component(i), MPFR_RNDN);
  }

 private:
  mpfr_t v_;
};

// |got - want| / |want| as a double (never below 2^-4000, so log2 works).
double RelativeError(const E& got, mpfr_ptr want) {
  MpfrNumber g, d;
  g.Set(got);
  mpfr_sub(d.get(), g.get(), want, MPFR_RNDN);
  mpfr_div(d.get(), d.get(), want, MPFR_RNDN);
  mpfr_abs(d.get(), d.get(), MPFR_RNDN);
  if (mpfr_zero_p(d.get())) return 0;
  long exp;
  const double m = mpfr_get_d_2exp(&exp, d.get(), MPFR_RNDU);
  return std::ldexp(m, static_cast<int>(exp));  // underflows to 0 only below 2^-1074
}

// A positive expansion of exactly n components, leading component in
// [2^-40, 2^40); each tail component random below half an ulp of the one
// before, or (one case in eight) exactly at half an ulp, the largest tail a
// renormalized expansion can have.
E RandomPositive(std::mt19937_64& rng, int n) {
  std::uniform_real_distribution<double> unit(1, 2);
  std::uniform_int_distribution<int> exponent(-40, 39);
  for (;;) {
    const bool extreme = rng() % 8 == 0;
    E e(extreme ? std::ldexp(1.0, exponent(rng)) : std::ldexp(unit(rng), exponent(rng)));
    while (e.NbComponents() < n) {
      const double last = std::fabs(e.Component(e.NbComponents() - 1));
      int ex;
      std::frexp(last, &ex);  // last in [2^(ex-1), 2^ex)
      const double tail =
          extreme ? std::ldexp(1.0, ex - 54) : std::ldexp(unit(rng), ex - 55 - static_cast<int>(rng() % 4));
      e += E(rng() % 2 ? tail : -tail);
    }
    if (e.NbComponents() == n && e.Component(0) > 0) return e;
  }
}

struct Operation {
  const char* name;
  E (*apply)(const E&, int);
  int (*reference)(mpfr_ptr, mpfr_srcptr);
  double (*bound)(int, int);
};

int ReciprocalReference(mpfr_ptr r, mpfr_srcptr a) { return mpfr_ui_div(r, 1, a, MPFR_RNDN); }
int SquareRootReference(mpfr_ptr r, mpfr_srcptr a) { return mpfr_sqrt(r, a, MPFR_RNDN); }

TEST(ZULExpFPExpansionAccuracyTest, NewtonIterationsReachTheDerivedBound) {
  const Operation operations[] = {
      {"Inverse", [](const E& a, int q) { return a.Inverse(q); }, ReciprocalReference, InverseBound},
      {"SquareRoot", [](const E& a, int q) { return a.SquareRoot(q); }, SquareRootReference, SquareRootBound},
  };
  std::mt19937_64 rng(31415);
  long cases = 0;
  MpfrNumber a, want;
  for (const Operation& op : operations) {
    for (int n = 1; n <= 4; ++n) {
      std::printf("%-10s n=%d  bits (worst measured / bound):", op.name, n);
      for (int q = 0; q <= 4; ++q) {
        const double bound = op.bound(n, q) * (1 + 1e-12);
        double worst = 0;
        for (int it = 0; it < 200; ++it) {
          const E x = RandomPositive(rng, n);
          const E r = op.apply(x, q);
          ASSERT_LE(r.NbComponents(), 1 << q);
          a.Set(x);
          op.reference(want.get(), a.get());
          const double err = RelativeError(r, want.get());
          ASSERT_LE(err, bound) << op.name << " n=" << n << " q=" << q << ": " << Bits(err) << " bits, bound "
                                << Bits(bound);
          if (err > worst) worst = err;
          ++cases;
        }
        std::printf("  q%d %.1f/%.1f", q, Bits(worst), Bits(bound));
      }
      std::printf("\n");
    }
  }
  std::printf("differential cases (Inverse, SquareRoot vs MPFR): %ld\n", cases);
}

// The asserted bounds are not loose: with a one-component operand q
// iterations give 53 * 2^q bits less at most 2^q (the worst-case constants
// square with the error), and with four components one iteration less.
TEST(ZULExpFPExpansionAccuracyTest, DerivedBoundsAreNearTheIdealAccuracy) {
  for (int q = 0; q <= 4; ++q) {
    const double full = 53.0 * (1 << q), lagged = q == 0 ? 52.0 : full / 2;
    EXPECT_GE(Bits(InverseBound(1, q)), full - (1 << q)) << q;
    EXPECT_LE(Bits(InverseBound(1, q)), full + 0.5) << q;
    EXPECT_GE(Bits(InverseBound(4, q)), lagged - (1 << q)) << q;
    EXPECT_LE(Bits(InverseBound(4, q)), lagged + 0.5) << q;
    if (q >= 2) {
      EXPECT_GE(Bits(SquareRootBound(4, q)), lagged - (1 << q)) << q;
      EXPECT_LE(Bits(SquareRootBound(4, q)), lagged + 1.5) << q;
    }
  }
}

}  // namespace

