// ZULExpFPExpansion next to ties, against exact GMP rationals: every
// renormalized sum, difference and product (by a double, by an expansion,
// +=, -=) is exact and meets the invariant of the header (each component at
// most half an ulp of the one before, x0 the double nearest to the value,
// ties to even, zeros only at the end), on a table of operands whose sum or
// product lies next to a midpoint between two doubles, one, two or three
// components deep, and on a random generator of such operands.  The
// settling pass alone breaks the invariant there (it breaks the tie of
// x(k) + x(k+1) to even without looking below).
//
// Also: Inverse and SquareRoot of non-finite values return one component at
// once for every iteration count, and how often the repair of the settling
// pass runs on random and on tie operands (printed; it links the library's
// internals to compare with the three passes alone).
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "predicates/ZULExpFPExpansion.h"
#include "predicates/ZULExpFPExpansionKernelsInternal.h"

namespace {

using E = ZULExpFPExpansion;

mpq_class Value(const E& e) {
  mpq_class s = 0;
  for (int i = 0; i < e.NbComponents(); ++i) s += mpq_class(e.Component(i));
  return s;
}

std::string Show(const E& e) {
  std::string s = "[";
  char buf[64];
  for (int i = 0; i < e.NbComponents(); ++i) {
    std::snprintf(buf, sizeof buf, "%s%a", i ? ", " : "", e.Component(i));
    s += buf;
  }
  return s + "]";
}

// Half the gap above |x|.
mpq_class HalfUlp(double x) {
  const double a = std::fabs(x);
  return (mpq_class(std::nextafter(a, INFINITY)) - mpq_class(a)) / 2;
}

bool EvenSignificand(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits & 1) == 0;
}

// x0 is the double nearest to v, ties to even: |v - x0| is below half the
// gap to the neighbour of x0 on v's side, or equal to it with x0 even.
bool IsNearest(double x0, const mpq_class& v) {
  const mpq_class d = v - mpq_class(x0);
  if (d == 0) return true;
  const double neighbour = std::nextafter(x0, d > 0 ? INFINITY : -INFINITY);
  const mpq_class half_gap = abs(mpq_class(neighbour) - mpq_class(x0)) / 2;
  const int c = cmp(abs(d), half_gap);
  return c < 0 || (c == 0 && EvenSignificand(x0));
}

::testing::AssertionResult ExactAndRenormalized(const E& r, const mpq_class& want) {
  if (Value(r) != want) return ::testing::AssertionFailure() << "inexact: " << Show(r);
  const int n = r.NbComponents();
  if (want == 0) {
    if (n != 0) return ::testing::AssertionFailure() << "zero value with components " << Show(r);
    return ::testing::AssertionSuccess();
  }
  int nonzero = n;
  while (nonzero > 0 && r.Component(nonzero - 1) == 0) --nonzero;
  for (int i = 0; i < nonzero; ++i)
    if (r.Component(i) == 0) return ::testing::AssertionFailure() << "zero before a nonzero: " << Show(r);
  for (int i = 0; i + 1 < nonzero; ++i)
    if (abs(mpq_class(r.Component(i + 1))) > HalfUlp(r.Component(i)))
      return ::testing::AssertionFailure() << "components " << i << ", " << i + 1 << " overlap: " << Show(r);
  if (!IsNearest(r.Component(0), want)) return ::testing::AssertionFailure() << "x0 not nearest: " << Show(r);
  return ::testing::AssertionSuccess();
}

// Every operation of two operands and a double, each result checked.
void CheckAllOperations(const E& a, const E& b, double s, const std::string& name) {
  const mpq_class va = Value(a), vb = Value(b), vs(s);
  EXPECT_TRUE(ExactAndRenormalized(a + b, va + vb)) << name << ": a + b";
  EXPECT_TRUE(ExactAndRenormalized(a - b, va - vb)) << name << ": a - b";
  EXPECT_TRUE(ExactAndRenormalized(b - a, vb - va)) << name << ": b - a";
  EXPECT_TRUE(ExactAndRenormalized(a + s, va + vs)) << name << ": a + s";
  EXPECT_TRUE(ExactAndRenormalized(s * a, vs * va)) << name << ": s * a";
  EXPECT_TRUE(ExactAndRenormalized(a * b, va * vb)) << name << ": a * b";
  EXPECT_TRUE(ExactAndRenormalized(a * a, va * va)) << name << ": a * a";
  E c = a;
  c += b;
  EXPECT_TRUE(ExactAndRenormalized(c, va + vb)) << name << ": a += b";
  c = a;
  c -= b;
  EXPECT_TRUE(ExactAndRenormalized(c, va - vb)) << name << ": a -= b";
}

// ---- a table of tie cases ----

// Operands given by their components (summed exactly with +).
E Make(std::initializer_list<double> c) {
  E e(0.0);
  bool first = true;
  for (double x : c) {
    e = first ? E(x) : e + E(x);
    first = false;
  }
  return e;
}

struct TieCase {
  const char* name;
  E a, b;
  double s;  // the double for a + s and s * a
};

std::vector<TieCase> TieTable() {
  const double h53 = 0x1p-53;  // half an ulp of 1
  return {
      // 2^54 - 3 + 9 2^-56: the sum rounds x0 + 1/2 ulp to even and loses
      // the remainder below.
      {"midpoint with a remainder above it", Make({0x1.ffffffffffffep+53, 0x1.ffffffffffffep-2}),
       Make({0x1.0000000000002p-1, 0x1p-56}), 3.0},
      {"the same, negated", Make({-0x1.ffffffffffffep+53, -0x1.ffffffffffffep-2}),
       Make({-0x1.0000000000002p-1, -0x1p-56}), -3.0},
      // (-2^50 + 3/32)^2 = 2^100 - 3 2^46 + 9/1024: the midpoint below 2^100.
      {"square next to a midpoint below a power of two", Make({-0x1p50, 0x1.8p-4}), Make({-0x1p50, 0x1.8p-4}),
       -1.0},
      {"product by a double next to a midpoint", Make({0x1p50, -0x1.8p-4}), Make({0x1p50, 0x1.8p-4}), 0x1.8p0},
      // x0 odd + half an ulp + a remainder of either sign.
      {"odd x0, remainder beyond the midpoint", Make({0x1.0000000000001p0, h53}), Make({0x1p-80}), 0x1.0000000000001p0},
      {"odd x0, remainder before the midpoint", Make({0x1.0000000000001p0, h53}), Make({-0x1p-80}), 0.5},
      {"even x0, remainder beyond the midpoint", Make({0x1.0000000000002p0, h53}), Make({0x1p-80}), -0.5},
      {"even x0, exact midpoint", Make({0x1.0000000000002p0}), Make({h53}), 2.0},
      {"odd x0, exact midpoint", Make({0x1.0000000000003p0}), Make({-h53}), 2.0},
      // Power of two: the gap below is half the gap above.
      {"power of two, midpoint below it, remainder beyond", Make({0x1p0, -0x1p-54}), Make({-0x1p-90}), 3.0},
      {"power of two, midpoint below it, remainder before", Make({0x1p0, -0x1p-54}), Make({0x1p-90}), 3.0},
      {"power of two, midpoint above it", Make({-0x1p0, -h53}), Make({-0x1p-70}), 5.0},
      // The midpoint split between the operands, the remainder in either.
      {"midpoint split across operands", Make({0x1.123456789abcdp10, 0x1p-43}), Make({0x1p-43, 0x1p-100}), 7.0},
      {"midpoint split, remainder first", Make({0x1.123456789abcdp10, 0x1p-43, 0x1p-100}), Make({0x1p-43}), 7.0},
      // Two components deep: x1 + x2 at a midpoint of x1 with x3 beyond it.
      {"midpoint two components deep", Make({0x1p60, 0x1.0000000000001p0}), Make({h53, 0x1p-120}), 0x1.8p0},
      {"midpoint two deep, negative", Make({-0x1p60, -0x1.0000000000001p0}), Make({-h53, -0x1p-120}), 0x1.8p0},
      // Three components deep.
      {"midpoint three components deep", Make({0x1p120, 0x1p60, 0x1.0000000000001p0}), Make({h53, 0x1p-100}), 3.0},
      {"midpoint at two levels at once", Make({0x1.0000000000001p0, h53, 0x1.0000000000001p-60}),
       Make({0x1p-114, 0x1p-170}), 3.0},
  };
}

TEST(ZULExpFPExpansionTies, TableOfTieCases) {
  for (const TieCase& c : TieTable()) CheckAllOperations(c.a, c.b, c.s, c.name);
}

TEST(ZULExpFPExpansionTies, KnownRepairedResults) {
  // The two results quoted in the comments of the table, in full.
  const E s = Make({0x1.ffffffffffffep+53, 0x1.ffffffffffffep-2}) + Make({0x1.0000000000002p-1, 0x1p-56});
  ASSERT_GE(s.NbComponents(), 1);
  EXPECT_EQ(s.Component(0), 0x1.fffffffffffffp+53) << Show(s);
  const E e = Make({-0x1p50, 0x1.8p-4});
  const E p = e * e;
  ASSERT_GE(p.NbComponents(), 1);
  EXPECT_EQ(p.Component(0), 0x1.fffffffffffffp+99) << Show(p);
}

// ---- random tie operands ----

class TieGen {
 public:
  explicit TieGen(std::uint64_t seed) : g_(seed) {}
  int Int(int n) { return static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }
  double Sign() { return g_() & 1 ? -1.0 : 1.0; }
  // A random double near 2^e: full 53-bit significand, or one time in four
  // a power of two.
  double Double(int e) {
    const std::uint64_t bits = Int(4) == 0 ? std::uint64_t{1} << 52 : (g_() >> 11) | (std::uint64_t{1} << 52);
    return Sign() * std::ldexp(static_cast<double>(bits), e - 52);
  }
  // The terms of a value x0 + m + r1 + r2: m the midpoint offset of x0 (half
  // the gap on its side, either side), r1 a remainder 1 to 60 bits below m
  // of either sign (or none), r2 a further remainder at a midpoint of r1
  // one time in three.
  std::vector<double> TieTerms() {
    const int e = Int(200) - 100;
    const double x0 = Double(e);
    const double dir = Sign();
    const double neighbour = std::nextafter(x0, dir * INFINITY);
    const double m = (neighbour - x0) / 2;
    std::vector<double> t = {x0, m};
    if (Int(4) != 0) {
      const double r1 = Sign() * std::ldexp(std::fabs(m), -1 - Int(60)) * (Int(2) ? 1.0 : 1.5);
      t.push_back(r1);
      if (Int(3) == 0) {
        const double n1 = std::nextafter(r1, Sign() * INFINITY);
        t.push_back((n1 - r1) / 2);
        t.push_back(Sign() * std::ldexp(std::fabs(r1), -60 - Int(30)));
      }
    }
    return t;
  }
  // Splits the terms between two expansions: each term goes to a or b, and
  // a random shift d moves between them (a + d, b - d), so that the sum
  // a + b is the tie value.
  void Split(const std::vector<double>& t, E& a, E& b) {
    a = E(0.0) - E(0.0);
    b = a;
    for (double x : t) (Int(2) ? a : b) += E(x);
    if (Int(2)) {
      const double d = Double(Int(120) - 60);
      a += E(d);
      b -= E(d);
    }
  }
  // Factors of a product next to a midpoint: (p + q)(p' + q') with p, p'
  // powers of two (or short significands) and q, q' placed so that the
  // cross terms land near half an ulp of p p'.
  void ProductFactors(E& a, E& b) {
    const int k1 = Int(100) - 50, k2 = Int(100) - 50;
    const double p1 = Sign() * std::ldexp(Int(2) ? 1.0 : 1.0 + Int(8) / 8.0, k1);
    const double p2 = Sign() * std::ldexp(Int(2) ? 1.0 : 1.0 + Int(8) / 8.0, k2);
    const double q1 = Sign() * std::ldexp(1.0 + Int(4) / 2.0, k1 - 54 - Int(3));
    const double q2 = Sign() * std::ldexp(1.0 + Int(4) / 2.0, k2 - 54 - Int(3));
    a = E(p1) + E(q1);
    b = Int(3) == 0 ? a : E(p2) + E(q2);
  }
  // A random renormalized expansion of 1 to 4 components with full random
  // significands (gaps of 53 to 70 bits), for comparison.
  E Random() {
    int e = Int(120) - 60;
    E r(FullDouble(e));
    const int n = 1 + Int(4);
    for (int k = 1; k < n; ++k) {
      e -= 53 + Int(18);
      r += E(FullDouble(e));
    }
    return r;
  }
  double FullDouble(int e) {
    return Sign() * std::ldexp(static_cast<double>((g_() >> 11) | (std::uint64_t{1} << 52)), e - 52);
  }

 private:
  std::mt19937_64 g_;
};

TEST(ZULExpFPExpansionTies, RandomTieOperands) {
  TieGen g(0x71e5u);
  for (int trial = 0; trial < 4000; ++trial) {
    E a(0.0), b(0.0);
    if (trial % 4 == 3) {
      g.ProductFactors(a, b);
    } else {
      g.Split(g.TieTerms(), a, b);
    }
    CheckAllOperations(a, b, g.Double(g.Int(40) - 20), "trial " + std::to_string(trial));
    if (::testing::Test::HasFailure()) break;
  }
}

// ---- non-finite operands of Inverse and SquareRoot ----

TEST(ZULExpFPExpansionTies, InverseAndSquareRootStopAtNonFiniteValues) {
  const E empty = E(1.0) - E(1.0);
  const struct {
    const char* name;
    E value;
    double x0;  // the leading component the results are computed from
  } cases[] = {
      {"+0", E(0.0), 0.0},
      {"-0", E(-0.0), -0.0},
      {"empty", empty, 0.0},
      {"+inf", E(INFINITY), INFINITY},
      {"-inf", E(-INFINITY), -INFINITY},
      {"NaN", E(NAN), NAN},
      {"overflowing pair", E::Sum(DBL_MAX, DBL_MAX), INFINITY},
      {"subnormal, reciprocal overflows", E(0x1p-1030), 0x1p-1030},
      {"negative subnormal, reciprocal overflows", E(-0x1p-1060) + E(-0x1p-1074), -0x1.0004p-1060},
      {"negative", E(-2.0) + E(0x1p-60), -2.0},
      {"negative, two components", E(-0x1p-900) + E(0x1p-990), -0x1p-900},
  };
  for (const auto& c : cases) {
    if (!std::isnan(c.x0)) {
      ASSERT_EQ(c.value.ConvertToDouble(), c.x0) << c.name;
    }
    for (int q = 0; q <= 64; ++q) {
      const E inv = c.value.Inverse(q);
      const double want_inv = 1.0 / c.x0;
      if (!std::isfinite(c.x0) || !std::isfinite(want_inv)) {
        ASSERT_EQ(inv.NbComponents(), 1) << c.name << " q = " << q;
        const double got = inv.Component(0);
        EXPECT_TRUE(std::isnan(want_inv) ? std::isnan(got) : got == want_inv && std::signbit(got) == std::signbit(want_inv))
            << c.name << " q = " << q << ": " << got;
      }
      const E root = c.value.SquareRoot(q);
      const double want_root = std::sqrt(c.x0);
      if (!std::isfinite(want_root) || c.x0 == 0) {
        ASSERT_EQ(root.NbComponents(), 1) << c.name << " q = " << q;
        const double got = root.Component(0);
        EXPECT_TRUE(std::isnan(want_root) ? std::isnan(got)
                                          : got == want_root && std::signbit(got) == std::signbit(want_root))
            << c.name << " q = " << q << ": " << got;
      }
      EXPECT_LE(inv.NbComponents(), q >= 30 ? 1 << 30 : 1 << q);
      EXPECT_LE(root.NbComponents(), q >= 30 ? 1 << 30 : 1 << q);
    }
  }
}

// ---- how often the repair runs ----

std::vector<double> Components(const E& e) {
  std::vector<double> c;
  for (int i = 0; i < e.NbComponents(); ++i) c.push_back(e.Component(i));
  return c;
}

// Over operand pairs from one source: the results of the three passes alone
// (the library's kernels without the repair), those whose cheap test fails
// (the repair is entered) and those the repair changes.  Printed for
// information; the invariant itself is asserted above.
struct RepairCount {
  long results = 0, entered = 0, changed = 0;
  void Add(const std::vector<double>& raw, int n, const E& final_result) {
    ++results;
    if (n >= 3 && !zulexp_detail::LooksRenormalized(raw.data(), n)) ++entered;
    bool same = final_result.NbComponents() == n;
    for (int i = 0; same && i < n; ++i) {
      const double x = final_result.Component(i);
      same = std::memcmp(&raw[static_cast<size_t>(i)], &x, sizeof x) == 0;
    }
    if (!same) ++changed;
  }
  void Print(const char* source, const char* op) const {
    std::printf("  %-14s %-18s %8ld results, repair entered %6ld (%.4f %%), changed %6ld (%.4f %%)\n", source, op,
                results, entered, 100.0 * static_cast<double>(entered) / static_cast<double>(results), changed,
                100.0 * static_cast<double>(changed) / static_cast<double>(results));
  }
};

struct RepairCounts {
  RepairCount sum, scale, product;
  void Add(const E& a, const E& b, double s) {
    const std::vector<double> ea = Components(a), eb = Components(b);
    const int na = a.NbComponents(), nb = b.NbComponents();
    if (na > 0 && nb > 0) {
      std::vector<double> raw(static_cast<size_t>(na + nb));
      const int n = zulexp_detail::SumInto(ea.data(), na, eb.data(), nb, raw.data());
      sum.Add(raw, n, a + b);
      std::vector<double> rawp(static_cast<size_t>(2 * na * nb));
      const int np = zulexp_detail::MulInto(ea.data(), na, eb.data(), nb, rawp.data());
      product.Add(rawp, np, a * b);
    }
    if (na > 0) {
      std::vector<double> raws(static_cast<size_t>(2 * na));
      const int ns = zulexp_detail::ScaleInto(ea.data(), na, s, raws.data());
      scale.Add(raws, ns, s * a);
    }
  }
  void Print(const char* source) const {
    sum.Print(source, "e + f");
    scale.Print(source, "b * e");
    product.Print(source, "e * f");
  }
};

TEST(ZULExpFPExpansionTies, RepairFrequency) {
  TieGen g(0xf9e0u);
  RepairCounts random, ties, product_ties;
  for (int trial = 0; trial < 200000; ++trial) {
    random.Add(g.Random(), g.Random(), g.FullDouble(g.Int(40) - 20));
    E a(0.0), b(0.0);
    g.Split(g.TieTerms(), a, b);
    ties.Add(a, b, g.Double(g.Int(40) - 20));
    g.ProductFactors(a, b);
    product_ties.Add(a, b, g.Double(g.Int(40) - 20));
  }
  std::printf("how often the repair of the three passes runs:\n");
  random.Print("random");
  ties.Print("sum ties");
  product_ties.Print("product ties");
  // The repair never runs on an exact result that already meets the
  // invariant, so on random operands it must be rare.
  EXPECT_LT(random.sum.changed, random.sum.results / 1000);
}

}  // namespace
