// The interval stages' type ZULExpDownwardInterval (operations under a mode
// set once outside) against the public, self-protecting ZULExpInterval: the
// same end points, bit for bit, on adversarial operands, whatever mode the
// caller was in.  The public operators run in the library; the internal
// type is compiled here, so a difference in operation order or a fold by
// either optimiser shows.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>
#include <xmmintrin.h>

#include "ZULMathExactPredicates.h"
#include "numbers/ZULExpDownwardIntervalInternal.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

std::uint64_t Bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Operands: signed zeros, infinities, ulp-close pairs, both sides of zero,
// huge and tiny magnitudes, subnormals.
std::vector<double> Ends() {
  const double inf = std::numeric_limits<double>::infinity();
  const double base[] = {0.0,
                         1.0,
                         0x1.0000000000001p0,
                         0x1.fffffffffffffp-1,
                         3.0,
                         0x1.5555555555555p-2,  // 1/3 rounded down
                         0x1.999999999999ap-4,  // 0.1
                         DBL_MAX,
                         0x1.fffffffffffffp+1022,
                         1e300,
                         0x1p+600,
                         DBL_MIN,
                         0x1.0000000000001p-1022,
                         0x1p-1074,
                         0x3p-1074,
                         0x1.ffffffffffffep-1023,  // largest subnormal
                         1e-300,
                         0x1p-600,
                         inf};
  std::vector<double> v;
  for (double x : base) {
    v.push_back(x);
    v.push_back(-x);
  }
  return v;
}

// Every interval [a, b] with a <= b from the operands.
std::vector<ZULExpInterval> Intervals() {
  const std::vector<double> e = Ends();
  std::vector<ZULExpInterval> out;
  for (double a : e) {
    for (double b : e) {
      if (a <= b) out.emplace_back(a, b);
    }
  }
  return out;
}

ZULExpInterval ApplyPublic(ZULExpInterval x, char op, const ZULExpInterval& y) {
  switch (op) {
    case '+': return x += y;
    case '-': return x -= y;
    case '*': return x *= y;
    default: return x /= y;
  }
}

// The internal type the way a stage uses it: the mode set once (inside a
// guard), the operation, the ends fenced, the caller's mode back.
ZULExpInterval ApplyInternal(const ZULExpInterval& x, char op, const ZULExpInterval& y) {
  ZULExpRounding guard;
  ZULExpDownwardInterval a(x), b(y);
  zulexp_detail::FPBarrier(a);
  zulexp_detail::FPBarrier(b);
  zulexp_detail::EnterDownward();
  zulexp_detail::FPBarrier(a);
  zulexp_detail::FPBarrier(b);
  switch (op) {
    case '+': a += b; break;
    case '-': a -= b; break;
    case '*': a *= b; break;
    default: a /= b; break;
  }
  a.FenceEnds();
  return a.ToInterval();
}

TEST(DownwardInterval, SameEndPointsAsTheOperatorsInEveryCallerMode) {
  const std::vector<ZULExpInterval> xs = Intervals();
  long compared = 0, mismatches = 0;
  for (int mode : zulexp_test::kRoundingModes) {
    zulexp_test::ScopedRoundingMode rm(mode);
    for (char op : {'+', '-', '*', '/'}) {
      for (const ZULExpInterval& x : xs) {
        for (const ZULExpInterval& y : xs) {
          ZULExpInterval pub;
          {
            ZULExpRounding guard;
            pub = ApplyPublic(x, op, y);
          }
          const ZULExpInterval inl = ApplyInternal(x, op, y);
          ++compared;
          if (Bits(pub.LowerBound()) != Bits(inl.LowerBound()) || Bits(pub.UpperBound()) != Bits(inl.UpperBound())) {
            if (++mismatches <= 10) {
              ADD_FAILURE() << zulexp_test::RoundingModeName(mode) << " [" << x.LowerBound() << ", "
                            << x.UpperBound() << "] " << op << " [" << y.LowerBound() << ", " << y.UpperBound()
                            << "]: operators [" << pub.LowerBound() << ", " << pub.UpperBound()
                            << "], internal [" << inl.LowerBound() << ", " << inl.UpperBound() << "]";
            }
          }
        }
      }
      ASSERT_EQ(std::fegetround(), mode);
      ASSERT_EQ(static_cast<int>((_mm_getcsr() >> 3) & 0xc00), mode);
    }
  }
  EXPECT_EQ(mismatches, 0);
  std::printf("interval end-point pairs compared: %ld\n", compared);
}

// Conversions are plain copies of the two ends, signed zeros and the unset
// marker included.
TEST(DownwardInterval, ConversionsKeepTheEnds) {
  const ZULExpInterval cases[] = {ZULExpInterval(-0.0, 0.0), ZULExpInterval(0.0, -0.0), ZULExpInterval(),
                                  ZULExpInterval(-DBL_MAX, 0x1p-1074)};
  for (const ZULExpInterval& x : cases) {
    const ZULExpDownwardInterval d(x);
    EXPECT_EQ(Bits(d.LowerBound()), Bits(x.LowerBound()));
    EXPECT_EQ(Bits(d.UpperBound()), Bits(x.UpperBound()));
    EXPECT_EQ(d.Sign(), x.Sign());
    const ZULExpInterval back = d.ToInterval();
    EXPECT_EQ(Bits(back.LowerBound()), Bits(x.LowerBound()));
    EXPECT_EQ(Bits(back.UpperBound()), Bits(x.UpperBound()));
  }
  static_assert(sizeof(ZULExpDownwardInterval) == sizeof(ZULExpInterval));
}

}  // namespace
