// Bit-for-bit regression of ZULExpFPExpansion: every component of every
// result (count, bit patterns, signs of zero) of sums, differences, products
// by a double and by an expansion, reciprocals and square roots, in all four
// rounding modes, over operands that are renormalized, raw (Mult/Sum/Sub
// pairs with zero or overlapping parts), cancelling, tied in magnitude,
// subnormal or infinite.  The digests were recorded from the reference
// implementation of the three renormalization passes run in full, with the
// repair of results next to ties in round-to-nearest and the reciprocal
// stopping at a non-finite value; a faster path must reproduce them
// exactly.  Inputs come from the raw output of a
// fixed-seed std::mt19937_64 and IEEE operations only, so they are the same
// on every conforming platform.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "predicates/ZULExpFPExpansion.h"
#include "support/BitDigest.h"

namespace {

using E = ZULExpFPExpansion;

// The count and the components of each result.
class Digest {
 public:
  void Add(const E& e) {
    d_.Add(e.NbComponents());
    for (int i = 0; i < e.NbComponents(); ++i) {
      // Which NaN comes out of two NaN operands depends on the operand order
      // the compiler picked, so every NaN counts as one.
      const double x = e.Component(i);
      d_.Add(std::isnan(x) ? NAN : x);
    }
  }
  std::uint64_t value() const { return d_.value(); }

 private:
  zulexp_test::BitDigest d_;
};

class Gen {
 public:
  explicit Gen(std::uint64_t seed) : g_(seed) {}
  int Int(int n) { return static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }
  // A signed double with a random 53-bit (or, one time in four, 6-bit)
  // significand and exponent in [lo, hi].
  double Next(int lo, int hi) {
    const bool short_mantissa = Int(4) == 0;
    const std::uint64_t bits = short_mantissa ? (g_() >> 58) | 0x40 : (g_() >> 11) | (std::uint64_t{1} << 52);
    const double m = std::ldexp(static_cast<double>(bits), short_mantissa ? -7 : -53);
    return (g_() & 1 ? -1.0 : 1.0) * std::ldexp(m, lo + Int(hi - lo + 1));
  }
  // A renormalized expansion of n components near 2^top (an exact sum of
  // doubles of decreasing magnitude, gaps of 40 to 70 bits).
  E Renormalized(int n, int top) {
    E e(Next(top, top));
    int ex = top;
    for (int k = 1; k < n; ++k) {
      ex -= 40 + Int(31);
      e += E(Next(ex, ex));
    }
    return e;
  }
  // An operand of one of several kinds.
  E Operand() {
    switch (Int(8)) {
      case 0:
        return E(Next(-30, 30));
      case 1:
        return E::Mult(Next(-30, 30), Next(-30, 30));
      case 2:
        return E::Sum(Next(-30, 30), Next(-30, 30));
      case 3:
        return E::Sub(Next(-3, 3), Next(-3, 3));
      case 4:
        return Renormalized(1 + Int(4), Int(61) - 30);
      case 5:  // subnormal range
        return Renormalized(1 + Int(2), -1000 - Int(60));
      case 6:  // near overflow
        return Renormalized(1 + Int(3), 1000 + Int(23));
      default:
        return Renormalized(2 + Int(3), 0);
    }
  }

 private:
  std::mt19937_64 g_;
};

std::uint64_t RunAll(int mode) {
  const int saved = std::fegetround();
  std::fesetround(mode);
  Gen g(0x5eed0000u + static_cast<unsigned>(mode));
  Digest d;
  for (int trial = 0; trial < 3000; ++trial) {
    const E a = g.Operand();
    E b = g.Operand();
    switch (g.Int(4)) {
      case 0:  // cancellation: b = -a with its last component moved
        b = -a;
        if (b.NbComponents() > 0) b = b + E(std::ldexp(a.Component(a.NbComponents() - 1), -g.Int(60)));
        break;
      case 1:  // equal magnitudes
        b = g.Int(2) ? a : -a;
        break;
      default:
        break;
    }
    const double s = g.Next(-40, 40);
    d.Add(a + b);
    d.Add(a - b);
    d.Add(a + s);
    d.Add(s + a);
    d.Add(s * a);
    d.Add(a * b);
    E c = a;
    c += b;
    d.Add(c);
    c -= a;
    d.Add(c);
    if (trial % 4 == 0) {
      d.Add(a.Inverse(g.Int(3)));
      d.Add(a.Abs().SquareRoot(g.Int(3)));
    }
  }
  // Infinities and a NaN go through every operation as well.
  const E special[] = {E(INFINITY), E(-INFINITY), E::Sum(1e308, 1e308), E(NAN), E(0.0), E(-0.0)};
  for (const E& x : special)
    for (const E& y : special) {
      d.Add(x + y);
      d.Add(x * y);
      d.Add(2.5 * x);
    }
  std::fesetround(saved);
  return d.value();
}

TEST(ZULExpFPExpansionBitwise, ResultsAreTheReferenceBits) {
  const struct {
    int mode;
    const char* name;
    std::uint64_t digest;
  } cases[] = {
      {FE_TONEAREST, "to nearest", 0x65d579f8ce75a2f6ull},
      {FE_UPWARD, "upward", 0xf98d7820b35a570eull},
      {FE_DOWNWARD, "downward", 0x0e8bab1eee55fa11ull},
      {FE_TOWARDZERO, "toward zero", 0x4a78ccb5463248bcull},
  };
  for (const auto& c : cases) {
    const std::uint64_t got = RunAll(c.mode);
    EXPECT_EQ(got, c.digest) << c.name << ": 0x" << std::hex << got;
  }
}

}  // namespace
