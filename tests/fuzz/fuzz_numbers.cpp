// The big integer, the exact binary float and the exact quotient against
// GMP: a small register machine whose program is the fuzz input.  Every
// register has a GMP mirror; after each operation the register's exact value
// must equal its mirror's, arithmetic results must be in their normal form,
// and conversions and bounds must hold in every caller rounding mode.
// Operands may be one register (x += x, x *= x), so aliasing is covered.
#include <gmpxx.h>

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "numbers/ZULExpBigIntegerTS.h"
#include "numbers/ZULExpDifference.h"
#include "numbers/ZULExpExactAccessInternal.h"
#include "numbers/ZULExpFloatFieldExtensionTS.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "support/ExactOracle.h"
#include "support/TestInputs.h"

namespace {

using zulexp_test::Access;
using zulexp_test::Exact;
using zulexp_test::ToMpq;
using zulexp_test::ToMpz;
using FieldAccess = zulexp_detail::FloatFieldAccess;

// Step cuts register numbers out of two-bit fields, so i, j and k run from 0 to 3. With fewer than
// four registers they would index past the arrays.
constexpr int kRegisters = 4;
// Sizes beyond which an operation is skipped, to keep each input fast:
// products up to about 1200 limbs reach the Karatsuba split (400 limbs).
constexpr std::size_t kMaxBits = 40000;

// Between steps a register and its mirror hold the same exact value, so whatever writes one must
// write the other in the same step. Ring and field mirrors are rationals because negative binary
// exponents give fractions.
struct Machine {
  ZULExpBigIntegerTS big[kRegisters];
  mpz_class big_mirror[kRegisters];
  ZULExpFloatRingExtensionTS ring[kRegisters];
  mpq_class ring_mirror[kRegisters];
  ZULExpFloatFieldExtensionTS field[2];
  mpq_class field_mirror[2];
  Machine() {
    // GMP's classes start at zero, so setting the registers to zero makes the invariant hold
    // before the first step.
    for (int i = 0; i < kRegisters; ++i) {
      big[i] = ZULExpBigIntegerTS(0);
      ring[i] = ZULExpFloatRingExtensionTS(0.0);
    }
    for (auto& f : field) f = ZULExpFloatFieldExtensionTS(0.0);
  }
};

// GMP ignores the sign and counts zero as one bit. A rational zero, 0/1, therefore measures 2
// bits, and an integer held as a rational measures one bit more than the integer itself.
std::size_t Bits(const mpz_class& z) { return mpz_sizeinbase(z.get_mpz_t(), 2); }
std::size_t Bits(const mpq_class& q) { return Bits(q.get_num()) + Bits(q.get_den()); }

// The normal form of an arithmetic result: top limb nonzero, zero without
// limbs and with sign 0, otherwise the sign of the value.
void CheckTrimmed(const ZULExpBigIntegerTS& x) {
  const auto& limbs = Access::Limbs(x);
  if (limbs.empty()) {
    FUZZ_CHECK(x.Sign() == ZULExpZERO);
  } else {
    FUZZ_CHECK(limbs.back() != 0);
    FUZZ_CHECK(x.Sign() == ZULExpPOSITIVE || x.Sign() == ZULExpNEGATIVE);
  }
}

// |m 2^e - v| <= 2^-50 |v| (about 53 correct bits, any rounding mode).
bool Accurate(double m, long e, const mpq_class& v) {
  // Both sides are exact rationals, so the test itself adds no rounding. For v = 0 the right side
  // is 0 and only an exact zero passes.
  const mpq_class approx = zulexp_test::Exact(m, e);
  return abs(mpq_class(approx - v)) * (mpz_class(1) << 50) <= abs(v);
}

// A double bound that is infinite is above (+inf) or below (-inf) every value.
int CompareBound(double b, const mpq_class& v) {
  // Infinity has no rational value, so it must be answered before Exact is called.
  if (std::isinf(b)) return b > 0 ? 1 : -1;
  return sgn(mpq_class(Exact(b) - v));
}

void CheckBig(const ZULExpBigIntegerTS& x, const mpz_class& v) { FUZZ_CHECK(ToMpz(x) == v); }

// Runs in whatever rounding mode the caller has set. Each result is a pair (m, e) standing for m
// times 2^e.
void CheckBigConversions(const ZULExpBigIntegerTS& x, const mpz_class& v) {
  const auto lo = x.LowerBound(), hi = x.UpperBound();
  FUZZ_CHECK(Exact(lo.first, lo.second) <= v);
  FUZZ_CHECK(Exact(hi.first, hi.second) >= v);
  // 2^53 itself is allowed: rounding a magnitude just above 2^53 - 1 away from zero to 53 bits
  // gives 2^53.
  FUZZ_CHECK(std::fabs(lo.first) <= 0x1p53 && std::fabs(hi.first) <= 0x1p53);
  FUZZ_CHECK(lo.first == std::trunc(lo.first) && hi.first == std::trunc(hi.first));
  const auto& limbs = Access::Limbs(x);
  const auto est = x.ConvertToDouble();
  // Accuracy is asked only when the top limb is nonzero. Step can build registers from two raw
  // words whose high word is 0, and these are not held to the trimmed form.
  if (!limbs.empty() && limbs.back() != 0) FUZZ_CHECK(Accurate(est.first, est.second, mpq_class(v)));
  if (v == 0) FUZZ_CHECK(est.first == 0.0);
}

// The binary float's normal form: the lowest limb of a nonzero mantissa is
// nonzero; an arithmetic result's top limb is nonzero too (its mantissa is
// a big-integer result).
void CheckRingNormal(const ZULExpFloatRingExtensionTS& x, bool arithmetic) {
  const auto& limbs = Access::Limbs(Access::Mantissa(x));
  if (x.IsZero()) return;
  FUZZ_CHECK(x.Sign() == ZULExpPOSITIVE || x.Sign() == ZULExpNEGATIVE);
  FUZZ_CHECK(!limbs.empty() && limbs.front() != 0);
  if (arithmetic) FUZZ_CHECK(limbs.back() != 0);
}

// The last conversion checked, for the failure report.
struct Conversion {
  double lo, hi, est;
  mpq_class value;
  int mode;
} g_conversion;

void CheckRingConversions(const ZULExpFloatRingExtensionTS& x, const mpq_class& v) {
  const double lo = x.LowerBound(), hi = x.UpperBound();
  // Recorded before the checks below, so that a failing one is reported with its own numbers and
  // mode.
  g_conversion = {lo, hi, x.Estimate(), v, std::fegetround()};
  // NaN is ruled out first, since CompareBound needs a number or an infinity.
  FUZZ_CHECK(!std::isnan(lo) && !std::isnan(hi));
  FUZZ_CHECK(CompareBound(lo, v) <= 0);
  FUZZ_CHECK(CompareBound(hi, v) >= 0);
  const double est = x.Estimate();
  // Inside the normal range the estimate has about 53 correct bits.
  if (std::isfinite(est) && std::fabs(est) >= 0x1p-1000 && std::fabs(est) <= 0x1p1000 && v != 0) {
    FUZZ_CHECK(Accurate(est, 0, v));
  }
  if (v == 0) FUZZ_CHECK(est == 0.0);
}

mpq_class FieldValue(const ZULExpFloatFieldExtensionTS& x) {
  if (x.Sign() == 0) return 0;
  // The sign comes from Sign() alone and the magnitude from the quotient, so it does not matter
  // which part carries the minus. A zero sign returns early, before any division.
  return x.Sign() * abs(mpq_class(ToMpq(FieldAccess::Numerator(x)) / ToMpq(FieldAccess::Denominator(x))));
}

// The program, for the failure report.
const std::uint8_t* g_data = nullptr;
std::size_t g_size = 0;
void Describe() {
  std::fprintf(stderr, "program bytes:");
  for (std::size_t i = 0; i < g_size; ++i) std::fprintf(stderr, " %02x", g_data[i]);
  std::fprintf(stderr, "\n");
  const Conversion& c = g_conversion;
  // Zero is also the initial value, so nothing is printed when no conversion has been recorded or
  // the last value was zero.
  if (c.value != 0) {
    // The difference of the bit lengths estimates the binary exponent: 3/8 has 2 and 4 bits,
    // giving 2^-2. A ring value's denominator is a power of two, so 8, with 4 bits, is printed as
    // 2^3.
    const long num = static_cast<long>(mpz_sizeinbase(c.value.get_num_mpz_t(), 2));
    const long den = static_cast<long>(mpz_sizeinbase(c.value.get_den_mpz_t(), 2));
    std::fprintf(stderr, "last conversion (mode %s): value about 2^%ld (%ld-bit numerator), LowerBound %a, "
                 "UpperBound %a, Estimate %a\n", zulexp_test::RoundingModeName(c.mode), num - den, num, c.lo,
                 c.hi, c.est);
    std::fprintf(stderr, "value numerator %s / denominator 2^%ld\n", c.value.get_num().get_str(16).c_str(),
                 den - 1);
  }
}

// Little-endian: the bytes 01 02 00 00 give 513. Each byte is widened to 32 unsigned bits first,
// as shifting a large one by 24 would overflow int.
std::uint32_t Word32(zulexp_fuzz::Reader& in) {
  std::uint32_t w = 0;
  for (int i = 0; i < 4; ++i) w |= std::uint32_t{in.Byte()} << (8 * i);
  return w;
}

ZULExpSign_t SignFrom(std::uint8_t b) {
  const ZULExpSign_t s[3] = {ZULExpNEGATIVE, ZULExpZERO, ZULExpPOSITIVE};
  return s[b % 3];
}

// Runs one instruction: an opcode byte, a register byte, then the operands that the case reads.
// The register byte 0xE4 gives i = 0, j = 1, k = 2 and rounding mode index 3. Every case writes at
// most register i of a kind, which is what the checks at the end rely on.
void Step(Machine& m, zulexp_fuzz::Reader& in) {
  const std::uint8_t op = in.Byte() % 32;
  const std::uint8_t regs = in.Byte();
  const int i = regs & 3, j = (regs >> 2) & 3, k = (regs >> 4) & 3;
  const int mode = zulexp_test::kRoundingModes[(regs >> 6) & 3];
  // ZULEXP_FUZZ_TRACE=1 lists the operations of a program as they run.
  static const bool trace = std::getenv("ZULEXP_FUZZ_TRACE") != nullptr;
  // Printed before the operation runs, so the last line names the one that failed.
  if (trace) std::fprintf(stderr, "op %d  i %d j %d k %d  %s\n", op, i, j, k, zulexp_test::RoundingModeName(mode));
  ZULExpBigIntegerTS* big = m.big;
  mpz_class* bm = m.big_mirror;
  ZULExpFloatRingExtensionTS* ring = m.ring;
  mpq_class* rm = m.ring_mirror;
  switch (op) {
    case 0: {
      const auto v = static_cast<std::int32_t>(Word32(in));
      big[i] = ZULExpBigIntegerTS(static_cast<int>(v));
      bm[i] = static_cast<long>(v);
      CheckTrimmed(big[i]);
      break;
    }
    case 1: {
      const std::uint32_t lo = Word32(in), hi = Word32(in);
      const ZULExpSign_t s = SignFrom(in.Byte());
      big[i] = ZULExpBigIntegerTS(lo, hi, s);
      // With lo = 5, hi = 1 and a negative sign the mirror is -4294967301. The factor s must be
      // -1, 0 or 1, and a zero sign makes the value zero whatever the words are.
      bm[i] = (mpz_class(static_cast<unsigned long>(hi)) << 32) + static_cast<unsigned long>(lo);
      bm[i] *= static_cast<int>(s);
      break;
    }
    case 2: {
      const std::uint32_t v = Word32(in);
      const ZULExpSign_t s = SignFrom(in.Byte());
      big[i] = ZULExpBigIntegerTS(v, s);
      bm[i] = mpz_class(static_cast<unsigned long>(v)) * static_cast<int>(s);
      break;
    }
    case 3:
      big[i] = big[j] + big[k];
      bm[i] = bm[j] + bm[k];
      CheckTrimmed(big[i]);
      break;
    case 4:
      big[i] = big[j] - big[k];
      bm[i] = bm[j] - bm[k];
      CheckTrimmed(big[i]);
      break;
    case 5:
      // The skip comes before either side changes, so register and mirror stay equal. The product
      // is never longer than the two lengths added.
      if (Bits(bm[j]) + Bits(bm[k]) > kMaxBits) break;
      big[i] = big[j] * big[k];
      bm[i] = bm[j] * bm[k];
      CheckTrimmed(big[i]);
      break;
    case 6:
      big[i] += big[j];
      bm[i] += bm[j];
      CheckTrimmed(big[i]);
      break;
    case 7:
      big[i] -= big[j];
      bm[i] -= bm[j];
      CheckTrimmed(big[i]);
      break;
    case 8:
      if (Bits(bm[i]) + Bits(bm[j]) > kMaxBits) break;
      big[i] *= big[j];
      bm[i] *= bm[j];
      CheckTrimmed(big[i]);
      break;
    case 9:
      big[i] = -big[j];
      bm[i] = -bm[j];
      break;
    case 10: {
      // Shifts of 0 to 199 bits cover whole limbs and parts of limbs: 199 is six 32-bit limbs and
      // 7 bits.
      const int shift = in.Byte() % 200;
      if (Bits(bm[j]) + static_cast<std::size_t>(shift) > kMaxBits) break;
      big[i] = big[j].LeftShift(shift);
      bm[i] = bm[j] << shift;
      break;
    }
    case 11: {
      // Removes n low limbs and reports the removed bits in exponent. For 3 * 2^64, n = 2 leaves 3
      // in the register and 64 in exponent.
      const int n = big[i].NumberOfRightZeros();
      int exponent = 0;
      big[i].SelfRightBlockShift(n, exponent);
      FUZZ_CHECK(exponent == (n > 0 ? 32 * n : 0));
      mpz_class back = ToMpz(big[i]);
      mpz_mul_2exp(back.get_mpz_t(), back.get_mpz_t(), static_cast<mp_bitcnt_t>(exponent));
      FUZZ_CHECK(back == bm[i]);
      // The register now holds a different number. Once multiplying back has matched the old
      // mirror, the mirror is reloaded, or the check after the switch would fail.
      bm[i] = ToMpz(big[i]);
      break;
    }
    case 12: {
      std::fesetround(mode);
      CheckBigConversions(big[i], bm[i]);
      // The mode must be read before it is reset to nearest, which is the mode the other
      // operations run in.
      FUZZ_CHECK(std::fegetround() == mode);
      std::fesetround(FE_TONEAREST);
      break;
    }
    case 13: {
      const double x = in.Double();
      ring[i] = ZULExpFloatRingExtensionTS(x);
      rm[i] = Exact(x);
      break;
    }
    case 14: {
      const int e = in.SignedByte();
      ring[i] = ZULExpFloatRingExtensionTS(big[j], e);
      // Exact(1.0, e) is 2^e as a rational, so a negative e stays exact: 5 with e = -3 gives 5/8.
      rm[i] = Exact(1.0, e) * mpq_class(bm[j]);
      // The mantissa comes from a big register that may have a zero top limb, so only the low limb
      // is checked.
      CheckRingNormal(ring[i], false);
      break;
    }
    case 15:
    case 16:
    case 17: {
      if (op == 17 && Bits(rm[j]) + Bits(rm[k]) > kMaxBits) break;
      // A sum can be far longer than its operands' significant bits: 2^1000 + 2^-1000 needs a
      // 2001-bit mantissa. Sums and differences therefore get half the limit of products.
      if (op != 17 && Bits(rm[j]) + Bits(rm[k]) > kMaxBits / 2) break;
      // A sum with a zero operand is a copy of the other operand (documented).
      const bool copy = op != 17 && (rm[j] == 0 || rm[k] == 0);
      if (op == 15) ring[i] = ring[j] + ring[k], rm[i] = rm[j] + rm[k];
      if (op == 16) ring[i] = ring[j] - ring[k], rm[i] = rm[j] - rm[k];
      if (op == 17) ring[i] = ring[j] * ring[k], rm[i] = rm[j] * rm[k];
      if (!copy) CheckRingNormal(ring[i], true);
      break;
    }
    case 18:
    case 19:
    case 20: {
      if (op == 20 && Bits(rm[i]) + Bits(rm[j]) > kMaxBits) break;
      if (op != 20 && Bits(rm[i]) + Bits(rm[j]) > kMaxBits / 2) break;
      // Must be worked out before the operation, which overwrites rm[i]. A copy may bring along a
      // zero top limb from case 14, so the arithmetic normal form is not asked of it.
      const bool copy = op != 20 && (rm[i] == 0 || rm[j] == 0);
      if (op == 18) ring[i] += ring[j], rm[i] += rm[j];
      if (op == 19) ring[i] -= ring[j], rm[i] -= rm[j];
      if (op == 20) ring[i] *= ring[j], rm[i] *= rm[j];
      if (!copy) CheckRingNormal(ring[i], true);
      break;
    }
    case 21: {
      // compare must return exactly -1, 0 or 1, not just a number of the right sign, and the five
      // operators must agree with it.
      const int c = sgn(mpq_class(rm[i] - rm[j]));
      FUZZ_CHECK(ring[i].compare(ring[j]) == c);
      FUZZ_CHECK((ring[i] == ring[j]) == (c == 0) && (ring[i] < ring[j]) == (c < 0) &&
                 (ring[i] <= ring[j]) == (c <= 0) && (ring[i] > ring[j]) == (c > 0) &&
                 (ring[i] >= ring[j]) == (c >= 0));
      FUZZ_CHECK(ring[i].Sign() == sgn(rm[i]));
      break;
    }
    case 22: {
      const int e = in.SignedByte();
      ring[i].Ldexp(e);
      rm[i] = rm[i] * Exact(1.0, e);
      break;
    }
    case 23: {
      std::fesetround(mode);
      CheckRingConversions(ring[i], rm[i]);
      FUZZ_CHECK(std::fegetround() == mode);
      std::fesetround(FE_TONEAREST);
      break;
    }
    case 24: {
      const double a = in.Double(), b = in.Double();
      ring[i] = ZULExpDifference<ZULExpFloatRingExtensionTS>(a, b);
      // Each double is converted before subtracting. With a = 1 and b = 2^-60, a double
      // subtraction would round to 1 and hide the difference being tested.
      rm[i] = Exact(a) - Exact(b);
      break;
    }
    case 25: {
      const double x = in.Double();
      // There are two field registers, so only the low bit of the index counts: i = 2 selects
      // register 0.
      m.field[i & 1] = ZULExpFloatFieldExtensionTS(x);
      m.field_mirror[i & 1] = Exact(x);
      break;
    }
    case 26:
    case 27: {
      const int a = i & 1, b = j & 1;
      // Adding quotients multiplies numerators by the other denominator, so lengths add up. The
      // limit here is 10000 bits.
      if (Bits(m.field_mirror[a]) + Bits(m.field_mirror[b]) > kMaxBits / 4) break;
      if (op == 26) {
        m.field[a] = m.field[a] + m.field[b];
        m.field_mirror[a] += m.field_mirror[b];
      } else {
        m.field[a] = m.field[a] - m.field[b];
        m.field_mirror[a] -= m.field_mirror[b];
      }
      break;
    }
    case 28: {
      const int a = i & 1, b = j & 1;
      FUZZ_CHECK(m.field[a].compare(m.field[b]) == sgn(mpq_class(m.field_mirror[a] - m.field_mirror[b])));
      FUZZ_CHECK(m.field[a].Sign() == sgn(m.field_mirror[a]));
      std::fesetround(mode);
      const double d = static_cast<double>(m.field[a]);
      std::fesetround(FE_TONEAREST);
      // Overflowed, tiny and zero results are left out, as a relative error bound does not hold
      // there.
      if (std::isfinite(d) && std::fabs(d) >= 0x1p-1000 && std::fabs(d) <= 0x1p1000) {
        FUZZ_CHECK(Accurate(d, 0, m.field_mirror[a]));
      }
      break;
    }
    // Opcodes 29 to 31 do nothing but still reach the checks below.
    default:
      break;
  }
  // Every register stays its mirror.
  CheckBig(big[i], bm[i]);
  FUZZ_CHECK(ToMpq(ring[i]) == rm[i]);
  FUZZ_CHECK(FieldValue(m.field[i & 1]) == m.field_mirror[i & 1]);
}

}  // namespace

// Each input gets a new Machine, so no register value carries over from one input to the next. The
// globals are set before the first step because Describe reads them when a check fails.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_data = data;
  g_size = size;
  zulexp_fuzz::g_describe = Describe;
  zulexp_fuzz::Reader in(data, size);
  Machine m;
  // Stops at the end of the input or after 64 instructions, which bounds how far repeated
  // operations can grow the registers.
  for (int step = 0; step < 64 && !in.Exhausted(); ++step) Step(m, in);
  return 0;
}
