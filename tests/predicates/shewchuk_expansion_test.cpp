// Differential tests of the expansion primitives: on random and adversarial
// expansions every output is nonoverlapping, increasing, zero-free where the
// name says so, within its room, leaves the inputs alone and sums exactly
// (GMP) to the sum or product of the inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "predicates/ZULExpShewchuk.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

using zulexp_test::ExpansionValue;
using zulexp_test::Rng;
using zulexp_test::ScaledInteger;
using S = ZULExpShewchuk;

namespace {

// Exponents of the highest and lowest set bit of a nonzero double.
int HighBit(double x) { return std::ilogb(x); }
int LowBit(double x) {
  int e;
  const double m = std::frexp(x, &e);
  auto mant = static_cast<std::int64_t>(std::ldexp(std::fabs(m), 53));
  return e - 53 + __builtin_ctzll(static_cast<unsigned long long>(mant));
}

// Nonoverlapping and increasing: consecutive nonzero components x < y
// satisfy HighBit(x) < LowBit(y).
testing::AssertionResult WellFormed(const double* h, int len, bool zero_free) {
  const double* prev = nullptr;
  for (int i = 0; i < len; ++i) {
    if (h[i] == 0.0) {
      if (zero_free && len > 1) return testing::AssertionFailure() << "zero component at " << i << " of " << len;
      continue;
    }
    if (prev && !(HighBit(*prev) < LowBit(h[i])))
      return testing::AssertionFailure() << std::hexfloat << "components " << *prev << " and " << h[i]
                                         << " overlap or are out of order (index " << i << ")";
    prev = &h[i];
  }
  return testing::AssertionSuccess();
}

// A random strongly nonoverlapping (in fact nonadjacent) expansion of len
// components: each component's lowest bit lies at least two above the
// previous one's highest.  Sparse and single-bit significands are frequent
// so that cancellations and power-of-two boundaries occur.
std::vector<double> RandomExpansion(Rng& r, int len, int start_exp) {
  std::vector<double> e;
  int low = start_exp;
  for (int i = 0; i < len; ++i) {
    const int bits = r.Int(0, 3) == 0 ? 1 : r.Int(1, 53);
    std::uint64_t mant = 1;
    for (int b = 1; b < bits; ++b) mant = (mant << 1) | static_cast<std::uint64_t>(r.Int(0, 3) != 0);
    mant |= 1;  // lowest bit set: LowBit is exactly low
    double x = std::ldexp(static_cast<double>(mant), low);
    if (r.Coin()) x = -x;
    e.push_back(x);
    low = HighBit(x) + r.Int(2, 10);
  }
  return e;
}

// Pairs of inputs for the two-input sums: unrelated, interleaved, exact
// negations (the sum cancels to zero) and negations with one component
// changed.
void RandomPair(Rng& r, std::vector<double>& e, std::vector<double>& f) {
  const int elen = r.Int(1, 10), flen = r.Int(1, 10);
  switch (r.Int(0, 3)) {
    case 0:
      e = RandomExpansion(r, elen, r.Int(-200, 200));
      f = RandomExpansion(r, flen, r.Int(-200, 200));
      break;
    case 1: {
      const int base = r.Int(-100, 100);
      e = RandomExpansion(r, elen, base);
      f = RandomExpansion(r, flen, base + r.Int(-3, 3));
      break;
    }
    case 2:
      e = RandomExpansion(r, elen, r.Int(-200, 200));
      f = e;
      for (double& x : f) x = -x;
      break;
    default:
      e = RandomExpansion(r, elen, r.Int(-200, 200));
      f = e;
      for (double& x : f) x = -x;
      f[r.Int(0, elen - 1)] *= 0.5;
      break;
  }
}

constexpr double kCanary = 12345.678;

// Runs op with an output array of room doubles followed by canaries and
// checks: the length rule, the canaries, the inputs (unchanged), the form and
// the exact value.
struct OutputCheck {
  std::vector<double> buf;
  explicit OutputCheck(int room) : buf(static_cast<size_t>(room) + 4, kCanary) {}
  double* h() { return buf.data(); }
  bool CanariesIntact(int room) const {
    for (size_t i = static_cast<size_t>(room); i < buf.size(); ++i)
      if (buf[i] != kCanary) return false;
    return true;
  }
};

struct SumCase {
  const char* name;
  std::function<int(int, double*, int, double*, double*)> op;
  bool zero_free;
  bool fixed_length;  // returns elen + flen
  bool strong_inputs_only;
};

long g_sum_cases = 0;

TEST(ShewchukExpansions, SumsAreExactAndWellFormed) {
  const SumCase cases[] = {
      {"expansion_sum", S::expansion_sum, false, true, false},
      {"expansion_sum_zeroelim1", S::expansion_sum_zeroelim1, true, false, false},
      {"expansion_sum_zeroelim2", S::expansion_sum_zeroelim2, true, false, false},
      {"fast_expansion_sum", S::fast_expansion_sum, false, true, true},
      {"fast_expansion_sum_zeroelim",
       [](int el, double* e, int fl, double* f, double* h) { return S::fast_expansion_sum_zeroelim(el, e, fl, f, h); },
       true, false, true},
      {"linear_expansion_sum", S::linear_expansion_sum, false, true, false},
      {"linear_expansion_sum_zeroelim", S::linear_expansion_sum_zeroelim, true, false, false},
  };
  Rng r(101);
  for (int n = 0; n < 3000; ++n) {
    std::vector<double> e, f;
    RandomPair(r, e, f);
    const int elen = static_cast<int>(e.size()), flen = static_cast<int>(f.size());
    const mpz_class exact = ExpansionValue(e.data(), elen) + ExpansionValue(f.data(), flen);
    for (const SumCase& c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<double> ein = e, fin = f;  // exactly sized: ASan sees reads past the length
      OutputCheck out(elen + flen);
      const int len = c.op(elen, ein.data(), flen, fin.data(), out.h());
      ASSERT_TRUE(out.CanariesIntact(elen + flen));
      ASSERT_GE(len, 1);
      ASSERT_LE(len, elen + flen);
      if (c.fixed_length) {
        ASSERT_EQ(len, elen + flen);
      }
      ASSERT_EQ(ein, e);
      ASSERT_EQ(fin, f);
      ASSERT_TRUE(WellFormed(out.h(), len, c.zero_free));
      ASSERT_EQ(ExpansionValue(out.h(), len), exact);
      ++g_sum_cases;
    }
    // In-place forms: h may be e for the Two-Sum based sums.
    for (int k = 0; k < 3; ++k) {
      std::vector<double> h(static_cast<size_t>(elen + flen));
      std::copy(e.begin(), e.end(), h.begin());
      std::vector<double> fin = f;
      const int len = cases[k].op(elen, h.data(), flen, fin.data(), h.data());
      ASSERT_EQ(ExpansionValue(h.data(), len), exact) << cases[k].name << " in place";
      ASSERT_TRUE(WellFormed(h.data(), len, cases[k].zero_free));
    }
  }
  std::printf("[ differential ] two-input sums: %ld cases\n", g_sum_cases);
}

TEST(ShewchukExpansions, GrowScaleCompressAreExactAndWellFormed) {
  Rng r(102);
  long cases = 0;
  for (int n = 0; n < 3000; ++n) {
    // Magnitudes stay within [2^-660, 2^740] for every product: no underflow
    // or overflow, outside of which the routines are not exact.
    const int elen = r.Int(1, 10);
    const std::vector<double> e = RandomExpansion(r, elen, r.Int(-400, -100));
    double b;
    switch (r.Int(0, 3)) {
      case 0: b = std::ldexp(r.Uniform(-2, 2), r.Int(-200, 200)); break;
      case 1: b = -e[r.Int(0, elen - 1)]; break;       // cancels one component
      case 2: b = std::ldexp(1.0, r.Int(-200, 200)); break;  // power of two
      default: b = static_cast<double>(r.Int(-3, 3)); break;  // includes 0
    }
    const mpz_class ve = ExpansionValue(e.data(), elen);
    const mpz_class vb = ScaledInteger(b);
    for (bool zeroelim : {false, true}) {
      std::vector<double> ein = e;
      OutputCheck out(elen + 1);
      const int len = zeroelim ? S::grow_expansion_zeroelim(elen, ein.data(), b, out.h())
                               : S::grow_expansion(elen, ein.data(), b, out.h());
      ASSERT_TRUE(out.CanariesIntact(elen + 1));
      if (!zeroelim) {
        ASSERT_EQ(len, elen + 1);
      }
      ASSERT_EQ(ein, e);
      ASSERT_TRUE(WellFormed(out.h(), len, zeroelim));
      ASSERT_EQ(ExpansionValue(out.h(), len), ve + vb);
      // In place.
      std::vector<double> h(static_cast<size_t>(elen + 1));
      std::copy(e.begin(), e.end(), h.begin());
      const int ilen = zeroelim ? S::grow_expansion_zeroelim(elen, h.data(), b, h.data())
                                : S::grow_expansion(elen, h.data(), b, h.data());
      ASSERT_EQ(ExpansionValue(h.data(), ilen), ve + vb);
    }
    for (bool zeroelim : {false, true}) {
      std::vector<double> ein = e;
      OutputCheck out(2 * elen);
      const int len = zeroelim ? S::scale_expansion_zeroelim(elen, ein.data(), b, out.h())
                               : S::scale_expansion(elen, ein.data(), b, out.h());
      ASSERT_TRUE(out.CanariesIntact(2 * elen));
      if (!zeroelim) {
        ASSERT_EQ(len, 2 * elen);
      }
      ASSERT_EQ(ein, e);
      ASSERT_TRUE(WellFormed(out.h(), len, zeroelim));
      // The scaled values carry 2^1100 each: the product carries 2^2200.
      mpz_class prod = ExpansionValue(out.h(), len);
      mpz_mul_2exp(prod.get_mpz_t(), prod.get_mpz_t(), 1100);
      ASSERT_EQ(prod, ve * vb);
    }
    {
      std::vector<double> ein = e;
      OutputCheck out(elen);
      const int len = S::compress(elen, ein.data(), out.h());
      ASSERT_TRUE(out.CanariesIntact(elen));
      ASSERT_GE(len, 1);
      ASSERT_LE(len, elen);
      ASSERT_EQ(ein, e);
      ASSERT_TRUE(WellFormed(out.h(), len, len > 1));
      ASSERT_EQ(ExpansionValue(out.h(), len), ve);
      std::vector<double> h = e;
      const int ilen = S::compress(elen, h.data(), h.data());
      ASSERT_EQ(ilen, len);
      ASSERT_EQ(std::memcmp(h.data(), out.h(), sizeof(double) * static_cast<size_t>(len)), 0);
    }
    cases += 5;
  }
  std::printf("[ differential ] grow/scale/compress: %ld cases\n", cases);
}

TEST(ShewchukExpansions, TwoProductTailIsExactInTheCompiledLibrary) {
  // scale_expansion of a one-component expansion is Dekker's Two-Product of
  // the library's own object code: x = fl(a b) and the tail y with
  // x + y = a b exactly.  A split contracted into fused multiply-adds
  // (hi = a, lo = 0) makes the tail wrong on nearly every operand pair with
  // full 53-bit significands.
  Rng r(103);
  int cases = 0;
  for (int n = 0; n < 20000; ++n) {
    double a = std::ldexp(r.Uniform(1, 2), r.Int(-100, 100));
    double b = std::ldexp(r.Uniform(1, 2), r.Int(-100, 100));
    if (r.Coin()) a = -a;
    double h[2];
    ASSERT_EQ(S::scale_expansion(1, &a, b, h), 2);
    ASSERT_EQ(h[1], a * b);
    mpz_class sum = ScaledInteger(h[0]) + ScaledInteger(h[1]);
    mpz_mul_2exp(sum.get_mpz_t(), sum.get_mpz_t(), 1100);
    ASSERT_EQ(sum, ScaledInteger(a) * ScaledInteger(b)) << std::hexfloat << a << " * " << b;
    ++cases;
  }
  std::printf("[ differential ] two-product tails: %d cases\n", cases);
}

// ---- fixed cases --------------------------------------------------------------------

TEST(ShewchukExpansions, EdgeCases) {
  double one[1] = {1.0}, minus_one[1] = {-1.0}, tiny[1] = {0x1p-60}, h[8];
  EXPECT_EQ(S::fast_expansion_sum_zeroelim(1, one, 1, minus_one, h), 1);
  EXPECT_EQ(h[0], 0.0);
  EXPECT_EQ(S::fast_expansion_sum_zeroelim(1, one, 1, tiny, h), 2);
  EXPECT_EQ(h[0], 0x1p-60);
  EXPECT_EQ(h[1], 1.0);
  EXPECT_EQ(S::fast_expansion_sum(1, one, 1, tiny, h), 2);
  EXPECT_EQ(h[0], 0x1p-60);
  EXPECT_EQ(h[1], 1.0);
  EXPECT_EQ(S::linear_expansion_sum_zeroelim(1, one, 1, minus_one, h), 1);
  EXPECT_EQ(h[0], 0.0);

  for (double b : {0.0, 3.5}) {
    EXPECT_EQ(S::grow_expansion(0, nullptr, b, h), 1);
    EXPECT_EQ(h[0], b);
    EXPECT_EQ(S::grow_expansion_zeroelim(0, nullptr, b, h), 1);
    EXPECT_EQ(h[0], b);
  }

  double e3[3] = {0x1p-80, 0x1p-20, 4.0};
  EXPECT_EQ(S::scale_expansion(3, e3, 0.0, h), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(h[i], 0.0);
  h[0] = 7.0;
  EXPECT_EQ(S::scale_expansion_zeroelim(3, e3, 0.0, h), 1);
  EXPECT_EQ(h[0], 0.0);

  // expansion_sum keeps zeros; with elen == 0 it copies f.
  double z[2] = {0.0, 1.0}, f2[2] = {-1.0, 8.0};
  EXPECT_EQ(S::expansion_sum(2, z, 2, f2, h), 4);
  EXPECT_EQ(S::expansion_sum(0, nullptr, 2, f2, h), 2);
  EXPECT_EQ(h[0], -1.0);
  EXPECT_EQ(h[1], 8.0);
  EXPECT_EQ(S::expansion_sum_zeroelim1(0, nullptr, 2, f2, h), 2);
  EXPECT_EQ(S::expansion_sum_zeroelim2(0, nullptr, 2, f2, h), 1);  // grows 8 into -1 exactly
  EXPECT_EQ(h[0], 7.0);
  double neg[1] = {-1.0};
  EXPECT_EQ(S::expansion_sum_zeroelim1(1, one, 1, neg, h), 1);
  EXPECT_EQ(h[0], 0.0);
  EXPECT_EQ(S::expansion_sum_zeroelim2(1, one, 1, neg, h), 1);
  EXPECT_EQ(h[0], 0.0);

  // A carry that cancels at the top of a pass while smaller error terms
  // remain: the zero-eliminating forms must not keep the zero carry.
  double e2[2] = {0x1p-60, 1.0}, f1[1] = {-1.0};
  const int l2 = S::expansion_sum_zeroelim2(2, e2, 1, f1, h);
  EXPECT_EQ(l2, 1);
  EXPECT_EQ(h[0], 0x1p-60);

  double single[1] = {-2.5};
  EXPECT_EQ(S::compress(1, single, h), 1);
  EXPECT_EQ(h[0], -2.5);
  EXPECT_EQ(S::estimate(1, single), -2.5);
  const double four[4] = {0x1p-70, 0x1p-30, 0.25, 1024.0};
  EXPECT_EQ(S::estimate(4, four), ((0x1p-70 + 0x1p-30) + 0.25) + 1024.0);

  // A NaN component is kept by zero elimination (it compares unequal to 0).
  double nan1[1] = {std::nan("")}, h2[2];
  const int nl = S::fast_expansion_sum_zeroelim(1, nan1, 1, one, h2);
  EXPECT_TRUE(std::isnan(h2[nl - 1]));
}

}  // namespace
