#include "numbers/ZULExpBigIntegerTS.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <x86intrin.h>

#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpLimbWordsInternal.h"
#include "numbers/ZULExpSignInternal.h"
#include "numbers/ZULExpSwitchesInternal.h"

using Limb = unsigned int;
using Limbs = std::vector<Limb>;
using zulexp_detail::Load64;
using zulexp_detail::Store64;
using zulexp_detail::U128;
using zulexp_detail::Word;

namespace {

void Trim(Limbs& r) noexcept {
  while (!r.empty() && r.back() == 0) r.pop_back();
}

// Limb-wise addition and subtraction with the carry (borrow) chain of the
// processor: two limbs at a time as one 64-bit add-with-carry (the carry out
// of a limb pair is the carry out of its upper limb, so the chain is the
// limb-by-limb one), then an odd last limb and the carry through the longer
// operand's remaining limbs in plain 64-bit arithmetic.  Limbs 2k, 2k+1 are
// read and written in place as one 64-bit word (Load64, Store64).

// The 64-bit carry (borrow) chain over whole digits: r_k = x_k + y_k + carry
// (x_k - y_k - borrow) for k < digits; returns the carry (borrow) out.  Four
// digits per step, so that the carry stays in the processor's flag between
// them instead of a round trip through a register on every digit.  r may be
// x or y (each digit is read before it is written).
template <bool kSubtract>
__attribute__((always_inline)) inline unsigned char DigitChain(Limb* r, const Limb* x, const Limb* y,
                                                               std::size_t digits) noexcept {
  unsigned char c = 0;
  const auto digit = [&](std::size_t k) {
    unsigned long long s;
    if constexpr (kSubtract) {
      c = _subborrow_u64(c, Load64(x + 2 * k), Load64(y + 2 * k), &s);
    } else {
      c = _addcarry_u64(c, Load64(x + 2 * k), Load64(y + 2 * k), &s);
    }
    Store64(r + 2 * k, s);
  };
  std::size_t k = 0;
  for (; k + 4 <= digits; k += 4) {
    digit(k);
    digit(k + 1);
    digit(k + 2);
    digit(k + 3);
  }
  for (; k < digits; ++k) digit(k);
  return c;
}

// r[0, n) = a[0, n) + b[0, nb), nb <= n, with r either a (in place) or
// distinct from both; returns the carry out of limb n - 1.  Once the carry
// has died, the remaining limbs of a are copied (nothing to do in place).
// Inlined everywhere: an out-of-line call costs more than the whole sum of
// a few limbs.
__attribute__((always_inline)) inline unsigned char AddLimbs(Limb* r, const Limb* a, std::size_t n,
                                                             const Limb* b, std::size_t nb) noexcept {
  const std::size_t digits = nb / 2;
  const unsigned char c = DigitChain<false>(r, a, b, digits);
  // t: the incoming carry, then a limb's sum with the carry in bit 32.
  std::uint64_t t = c;
  std::size_t i = 2 * digits;
  if (i < nb) {
    t += static_cast<std::uint64_t>(a[i]) + b[i];
    r[i++] = static_cast<Limb>(t);
    t >>= 32;
  }
  // The test on the lengths comes first and alone: for equal lengths no
  // branch then depends on the carry, which is random in a stream of
  // random operands.
  if (nb < n) {
    for (; i < n && t != 0; ++i) {
      t += a[i];
      r[i] = static_cast<Limb>(t);
      t >>= 32;
    }
    if (i < n && r != a) std::memcpy(r + i, a + i, (n - i) * sizeof(Limb));
  }
  return static_cast<unsigned char>(t);
}

// r[0, n) = a[0, n) - b[0, nb), nb <= n, a >= b as values (no borrow out),
// r as for AddLimbs.
__attribute__((always_inline)) inline void SubtractLimbs(Limb* r, const Limb* a, std::size_t n, const Limb* b,
                                                         std::size_t nb) noexcept {
  const std::size_t digits = nb / 2;
  const unsigned char c = DigitChain<true>(r, a, b, digits);
  // A negative limb difference wraps to at least 2^64 - 2^32: bit 32 is the
  // borrow.
  std::uint64_t borrow = c;
  std::size_t i = 2 * digits;
  if (i < nb) {
    const std::uint64_t t = static_cast<std::uint64_t>(a[i]) - b[i] - borrow;
    r[i++] = static_cast<Limb>(t);
    borrow = (t >> 32) & 1;
  }
  if (nb < n) {  // as in AddLimbs
    for (; i < n && borrow != 0; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(a[i]) - borrow;
      r[i] = static_cast<Limb>(t);
      borrow = (t >> 32) & 1;
    }
    if (i < n && r != a) std::memcpy(r + i, a + i, (n - i) * sizeof(Limb));
  }
}

// a[0, n) = b[0, nb) - a[0, n) in place, nb <= n, b >= a as values.
void SubtractFromLimbs(Limb* a, std::size_t n, const Limb* b, std::size_t nb) noexcept {
  const std::size_t digits = nb / 2;
  std::uint64_t borrow = DigitChain<true>(a, b, a, digits);
  for (std::size_t i = 2 * digits; i < n; ++i) {
    const std::uint64_t t = static_cast<std::uint64_t>(i < nb ? b[i] : 0u) - a[i] - borrow;
    a[i] = static_cast<Limb>(t);
    borrow = (t >> 32) & 1;
  }
}

// The magnitude of the limbs p[0, n), n <= 4, as one 128-bit value.
inline U128 Value128(const Limb* p, std::size_t n) noexcept {
  if (n <= 2) return Word(p, n);
  return (static_cast<U128>(Word(p + 2, n - 2)) << 64) | Load64(p);
}

// A vector of at least n zero limbs, its length rounded up to 4, 8, 16 or
// 20 limbs: a constant length lets the compiler clear it with a few aligned
// vector stores instead of a call to memset, which costs about as much as a
// short sum itself.  (From 24 limbs on, the compiler clears constant
// lengths with a string instruction, whose start-up is slower than the
// call.)  The caller cuts it to the result's length.
//
// The fill constructor, not value-initialisation: for the latter the
// library clears the first limb alone and the rest from offset 4, with
// misaligned vector stores that the limbs written next (8-byte digits) then
// overlap; the loads that follow (the trim, the allocator's own reads when
// the vector is freed) were measured to stall on that pattern.
__attribute__((always_inline)) inline Limbs ZeroedLimbs(std::size_t n) {
  if (n <= 4) return Limbs(4, 0u);
  if (n <= 8) return Limbs(8, 0u);
  if (n <= 16) return Limbs(16, 0u);
  if (n <= 20) return Limbs(20, 0u);
  return Limbs(n, 0u);
}

// Fresh results are made at least one limb longer than they can be,
// computed in place, and cut to their length at the end.  The cut is then
// always a shortening, so no branch depends on whether a carry left the top
// limb or a difference cancelled it: in a stream of random operands these
// would be mispredicted half of the time.  The length n given here is the
// result's length for trimmed operands; high zero limbs below it (from
// untrimmed operands) are dropped as well.
__attribute__((always_inline)) inline void CutTo(Limbs& r, std::size_t n) {
  const Limb* p = r.data();
  while (n > 0 && p[n - 1] == 0) --n;
  // erase rather than resize: only the shortening code, inlined.
  r.erase(r.begin() + static_cast<std::ptrdiff_t>(n), r.end());
}

// Magnitude sum into a fresh vector; limb n is the carry out of the longer
// operand's n limbs.  Operands of at most two limbs take one 64-bit
// addition, of at most four one 128-bit addition (with three limbs its
// carry is inside the 128 bits).
inline Limbs AddMagnitudes(const Limbs& a, const Limbs& b) {
  const Limbs& lo = a.size() < b.size() ? a : b;  // shorter
  const Limbs& hi = a.size() < b.size() ? b : a;  // longer (addition commutes)
  const std::size_t n = hi.size();
  if (n <= 2) {
    // One 64-bit addition; the length follows from the sum and its carry
    // in registers (the limbs just stored are not read back).
    const std::uint64_t x = Word(hi.data(), n), s = x + Word(lo.data(), lo.size());
    const bool carry = s < x;
    Limbs r = ZeroedLimbs(4);
    Store64(r.data(), s);
    r[2] = carry ? 1u : 0u;
    // Without a carry, the limbs of s's bit length, 1 or 2 (s | 1 keeps clz
    // defined; only a sum of two empty magnitudes, n = 0, is 0); with one, 3,
    // or-ed in without a branch on the random carry.
    std::size_t length = static_cast<std::size_t>(95 - __builtin_clzll(s | 1)) / 32;
    length |= 3 * static_cast<std::size_t>(carry);
    if (n == 0) length = 0;
    r.erase(r.begin() + static_cast<std::ptrdiff_t>(length), r.end());
    return r;
  }
  Limbs r = ZeroedLimbs(n + 2);
  Limb* rp = r.data();
  if (n <= 4) {
    const U128 x = Value128(hi.data(), n), s = x + Value128(lo.data(), lo.size());
    Store64(rp, static_cast<std::uint64_t>(s));
    Store64(rp + 2, static_cast<std::uint64_t>(s >> 64));
    if (n == 4) rp[4] = s < x ? 1u : 0u;
  } else {
    rp[n] = AddLimbs(rp, hi.data(), n, lo.data(), lo.size());
  }
  CutTo(r, n + rp[n]);
  return r;
}

// Magnitude difference a - b, only called with |a| >= |b| (so it ends without
// a borrow even when b has untrimmed zero limbs beyond a's length, which are
// not read).
inline Limbs SubtractMagnitudes(const Limbs& a, const Limbs& b) {
  const std::size_t n = a.size(), nb = b.size() < n ? b.size() : n;
  Limbs r = ZeroedLimbs(n + 1);
  Limb* rp = r.data();
  if (n <= 4) {
    const U128 d = Value128(a.data(), n) - Value128(b.data(), nb);
    Store64(rp, static_cast<std::uint64_t>(d));
    Store64(rp + 2, static_cast<std::uint64_t>(d >> 64));
  } else {
    SubtractLimbs(rp, a.data(), n, b.data(), nb);
  }
  CutTo(r, n);
  return r;
}

// In-place forms for a left operand that is a temporary: the result
// overwrites a's limbs, growing the vector only past its capacity.  Limbs
// beyond a vector's length count as zero.
// b is given as a pointer and a length, and is not a's own storage unless
// a does not grow (b == a).
void AddMagnitudesInPlace(Limbs& a, const Limb* b, std::size_t nb) {
  if (a.size() < nb) a.resize(nb);
  if (AddLimbs(a.data(), a.data(), a.size(), b, nb) != 0) a.push_back(1);
  Trim(a);
}

// a = |a| - |b| if a_is_larger, else |b| - |a| (the larger one first, so no
// final borrow).
void SubtractMagnitudesInPlace(Limbs& a, const Limb* b, std::size_t nb, bool a_is_larger) {
  if (a_is_larger) {
    SubtractLimbs(a.data(), a.data(), a.size(), b, nb < a.size() ? nb : a.size());
  } else {
    if (a.size() < nb) a.resize(nb);
    SubtractFromLimbs(a.data(), a.size(), b, nb);
  }
  Trim(a);
}

// -1, 0, +1 as |x| <, =, > |y|; limbs beyond a number's length count as 0.
int CompareLimbs(const Limb* x, std::size_t nx, const Limb* y, std::size_t ny) noexcept {
  std::size_t i = nx > ny ? nx : ny;
  while (i > 0) {
    --i;
    const Limb a = i < nx ? x[i] : 0u;
    const Limb b = i < ny ? y[i] : 0u;
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// r = p[0, n) times 2^k, k >= 0, laid out as LeftShift lays it out: k / 32
// zero limbs, then the limbs shifted by the remaining bits and, when there
// are such bits, a top limb for those carried out (possibly zero); returns
// the number of limbs written.  r must not overlap p.
std::size_t ShiftLeftInto(Limb* r, const Limb* p, std::size_t n, int k) noexcept {
  const std::size_t q = static_cast<std::size_t>(k) / 32;
  const unsigned b = static_cast<unsigned>(k) % 32;
  for (std::size_t i = 0; i < q; ++i) r[i] = 0;
  Limb* out = r + q;
  if (b == 0) {
    for (std::size_t i = 0; i < n; ++i) out[i] = p[i];
    return q + n;
  }
  Limb carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = (p[i] << b) | carry;
    carry = p[i] >> (32 - b);
  }
  out[n] = carry;
  return q + n + 1;
}

// Schoolbook product on 64-bit digits: limbs 2k and 2k+1 form digit k
// (little-endian, so a digit is read and written in place through memcpy),
// with 64 x 64 -> 128-bit products, a quarter of the multiplications of a
// 32-bit loop.  Column by column (product scanning): digit k of the product
// is the sum of a_i b_j over i + j = k plus the carry of column k - 1,
// accumulated in a 128-bit word and a third word that counts its
// overflows.  The inner loop keeps the accumulator in registers (one
// multiply and three additions per digit pair), and each digit of the
// result is written once, so the buffer needs no zeroing.
//
// Bound: a column has at most m = min(da, db) products, each below 2^128.
// If its incoming carry is below (m + 1) 2^64 <= 2^128, its total is below
// (m + 1) 2^128 and the carry it passes on (the total over 2^64) below
// (m + 1) 2^64 again; so every total fits the 192 bits of the accumulator.
//
// Both operands are read in whole digits: da and db digits, 2 da and 2 db
// readable limbs.  Writes the 2 (da + db) limbs of r.  Inlined into the
// fixed-size forms below, where the compiler unrolls both loops completely.
__attribute__((always_inline)) inline void MultiplyDigits(const Limb* a, std::size_t da, const Limb* b,
                                                          std::size_t db, Limb* r) noexcept {
  U128 acc = 0;
#pragma GCC unroll 16
  for (std::size_t k = 0; k + 1 < da + db; ++k) {
    const std::size_t first = k < db ? 0 : k - db + 1;  // i of the column's first product
    const std::size_t last = k < da ? k : da - 1;
    std::uint64_t overflow = 0;
#pragma GCC unroll 8
    for (std::size_t i = first; i <= last; ++i) {
      const U128 p = static_cast<U128>(Load64(a + 2 * i)) * Load64(b + 2 * (k - i));
      acc += p;
      overflow += acc < p;  // the carry out of the 128-bit addition
    }
    Store64(r + 2 * k, static_cast<std::uint64_t>(acc));
    acc = (acc >> 64) | (static_cast<U128>(overflow) << 64);
  }
  // The last column's total is below 2^128 (the product has da + db digits):
  // its carry is the top digit.
  Store64(r + 2 * (da + db - 1), static_cast<std::uint64_t>(acc));
}

// Operands of equal digit counts up to kFixedDigits (16 limbs) take a
// completely unrolled form: no loop control, about six instructions per
// digit product.  Each size is a function of its own, reached through a
// table, so that it saves only the registers it uses.
constexpr std::size_t kFixedDigits = 8;
template <std::size_t D>
__attribute__((noinline)) void MultiplySquareDigits(const Limb* a, const Limb* b, Limb* r) noexcept {
  MultiplyDigits(a, D, b, D, r);
}
using SquareKernel = void (*)(const Limb*, const Limb*, Limb*) noexcept;
// By digit count; one and two digits are formed inline by the callers.
constexpr SquareKernel kSquareKernels[kFixedDigits + 1] = {
    nullptr,
    nullptr,
    nullptr,
    &MultiplySquareDigits<3>,
    &MultiplySquareDigits<4>,
    &MultiplySquareDigits<5>,
    &MultiplySquareDigits<6>,
    &MultiplySquareDigits<7>,
    &MultiplySquareDigits<8>};
__attribute__((noinline)) void MultiplyDigitsLoop(const Limb* a, std::size_t da, const Limb* b, std::size_t db,
                                                  Limb* r) noexcept {
  MultiplyDigits(a, da, b, db, r);
}
void MultiplyAnyDigits(const Limb* a, std::size_t da, const Limb* b, std::size_t db, Limb* r) noexcept {
  if (da == db && da >= 3 && da <= kFixedDigits) return kSquareKernels[da](a, b, r);
  MultiplyDigitsLoop(a, da, b, db, r);
}

// Limbs of the buffer a product of nonzero magnitudes writes: both operands
// rounded up to whole digits, or 8 for operands of up to two digits with one
// of them two digits long.  The limbs beyond na + nb are zero after the
// product.
inline std::size_t ProductRoom(std::size_t na, std::size_t nb) noexcept {
  if (na <= 4 && nb <= 4) return na <= 2 && nb <= 2 ? 4 : 8;
  return 2 * ((na + 1) / 2 + (nb + 1) / 2);
}

// |a| |b| for operands of which one has an odd limb count: that one is
// copied with a zero limb on top, so that it reads in whole digits (on the
// stack up to kPadLimbs limbs, else on the heap).  The copy is written digit
// by digit, the top one zero-extended from its limb: the product then reads
// each digit exactly as it was stored (a 64-bit load over two 32-bit stores
// would miss the processor's store-to-load forwarding and stall).
constexpr std::size_t kPadLimbs = 128;
__attribute__((noinline)) void MultiplyPadded(const Limb* ap, std::size_t na, const Limb* bp, std::size_t nb,
                                              Limb* rp) {
  Limb stack_a[kPadLimbs], stack_b[kPadLimbs];
  Limbs heap_a, heap_b;
  const auto whole_digits = [](const Limb* p, std::size_t n, Limb* stack, Limbs& heap) -> const Limb* {
    if (n % 2 == 0) return p;
    Limb* q = stack;
    if (n + 1 > kPadLimbs) {
      heap.resize(n + 1);
      q = heap.data();
    }
    const std::size_t full = n / 2;
    for (std::size_t k = 0; k < full; ++k) Store64(q + 2 * k, Load64(p + 2 * k));
    Store64(q + 2 * full, p[n - 1]);
    return q;
  };
  MultiplyAnyDigits(whole_digits(ap, na, stack_a, heap_a), (na + 1) / 2,
                    whole_digits(bp, nb, stack_b, heap_b), (nb + 1) / 2, rp);
}

// Operands of at most two digits (four limbs): the digits as 64-bit words,
// the top one zero-extended from an odd limb count, so nothing is copied;
// then the column sums of MultiplyDigits, written out.  Writes 8 limbs.
__attribute__((always_inline)) inline void MultiplyTwoDigits(const Limb* ap, std::size_t na, const Limb* bp,
                                                             std::size_t nb, Limb* rp) noexcept {
  const std::uint64_t x0 = Word(ap, na < 2 ? na : 2), x1 = na > 2 ? Word(ap + 2, na - 2) : 0;
  const std::uint64_t y0 = Word(bp, nb < 2 ? nb : 2), y1 = nb > 2 ? Word(bp + 2, nb - 2) : 0;
  U128 acc = static_cast<U128>(x0) * y0;
  Store64(rp, static_cast<std::uint64_t>(acc));
  acc >>= 64;
  U128 p = static_cast<U128>(x0) * y1;
  acc += p;
  std::uint64_t overflow = acc < p;
  p = static_cast<U128>(x1) * y0;
  acc += p;
  overflow += acc < p;
  Store64(rp + 2, static_cast<std::uint64_t>(acc));
  acc = (acc >> 64) | (static_cast<U128>(overflow) << 64);
  acc += static_cast<U128>(x1) * y1;  // the last column: below 2^128
  Store64(rp + 4, static_cast<std::uint64_t>(acc));
  Store64(rp + 6, static_cast<std::uint64_t>(acc >> 64));
}

// |a| |b| into rp[0, ProductRoom(na, nb)), na and nb nonzero.  Operands of
// one digit each take a single 128-bit product.  Inlined into both callers,
// so that products of at most two digits each are formed without a call.
__attribute__((always_inline)) inline void MultiplyInto(const Limb* ap, std::size_t na, const Limb* bp,
                                                        std::size_t nb, Limb* rp) {
  if (na <= 2 && nb <= 2) {
    const U128 p = static_cast<U128>(Word(ap, na)) * Word(bp, nb);
    Store64(rp, static_cast<std::uint64_t>(p));
    Store64(rp + 2, static_cast<std::uint64_t>(p >> 64));
  } else if (na <= 4 && nb <= 4) {
    MultiplyTwoDigits(ap, na, bp, nb, rp);
  } else if (na % 2 == 0 && nb % 2 == 0) {
    MultiplyAnyDigits(ap, na / 2, bp, nb / 2, rp);
  } else {
    MultiplyPadded(ap, na, bp, nb, rp);
  }
}

// |a| |b| into a fresh vector.
Limbs MultiplyMagnitudes(const Limbs& a, const Limbs& b) {
  const std::size_t na = a.size(), nb = b.size();
  if (na == 0 || nb == 0) return Limbs();
  Limbs r = ZeroedLimbs(ProductRoom(na, nb));
  MultiplyInto(a.data(), na, b.data(), nb, r.data());
  CutTo(r, na + nb);
  return r;
}

// Index of the highest set bit of v; a zero v gives 0 (v | 1 keeps the
// count of leading zeros defined).
inline int HighestBit(std::uint32_t v) noexcept { return 31 - __builtin_clz(v | 1u); }

struct MagnitudeBound {
  std::uint64_t m;  // at most 2^53
  int e;
};

// Floor (round_up = false) or ceiling of the magnitude as m * 2^e with m of at
// most 53 significant bits, working on the top bits.  v is the index of the
// highest bit of T, the 64-bit value of the top two limbs.
//  - n <= 2 and v <= 52: T itself, exact both ways.
//  - v > 52 (any n): T >> k with k = v - 52.  With two limbs the ceiling adds
//    one unit only if a shifted-out bit is set; with more it adds one unit
//    unconditionally (the limbs below are not inspected).
//  - n >= 3, v < 52: T << b joined with the top b = 52 - v bits of the third
//    limb from the top.  The ceiling adds one unit if n > 3 or if one of the
//    v - 20 discarded bits of that limb is set.
// Adding one unit to a 53-bit mantissa gives at most 2^53, still exact in a
// double.  With an untrimmed zero top limb, v is reported as 32; the result
// is then a valid but not the tightest bound.
MagnitudeBound BoundMagnitude(const Limbs& limbs, bool round_up) noexcept {
  const std::size_t n = limbs.size();
  if (n == 0) return {0, 0};
  if (n == 1) return {limbs[0], 0};
  const std::uint64_t t = (static_cast<std::uint64_t>(limbs[n - 1]) << 32) | limbs[n - 2];
  const int v = HighestBit(limbs[n - 1]) + 32;
  if (n == 2) {
    if (v <= 52) return {t, 0};
    const int k = v - 52;
    std::uint64_t m = t >> k;
    if (round_up && (t & ((std::uint64_t{1} << k) - 1)) != 0) ++m;
    return {m, k};
  }
  const int base = 32 * static_cast<int>(n - 2);
  if (v < 52) {
    const int b = 52 - v;  // 1..20, since v >= 32
    const Limb third = limbs[n - 3];
    std::uint64_t m = (t << b) | (third >> (32 - b));
    if (round_up && (n > 3 || (third & ((1u << (v - 20)) - 1u)) != 0)) ++m;
    return {m, base - b};
  }
  const int k = v - 52;  // 0..11
  std::uint64_t m = t >> k;
  if (round_up) ++m;
  return {m, base + k};
}

std::pair<double, int> SignedBound(const MagnitudeBound& b, bool negative) {
  const double m = static_cast<double>(b.m);  // exact: b.m <= 2^53
  return {negative ? -m : m, b.e};
}

}  // namespace

// ---------------------------------------------------------------- making

ZULExpBigIntegerTS::ZULExpBigIntegerTS(int v) : sign_(ZULExpZERO) {
  if (v > 0) {
    limbs_.assign(1, static_cast<Limb>(v));
    sign_ = ZULExpPOSITIVE;
  } else if (v < 0) {
    // The magnitude as unsigned: 0 - (unsigned)v is exact modulo 2^32 and
    // gives 2^31 for the most negative int.
    limbs_.assign(1, 0u - static_cast<Limb>(v));
    sign_ = ZULExpNEGATIVE;
  }
}

ZULExpBigIntegerTS::ZULExpBigIntegerTS(unsigned int v, ZULExpSign_t s) : sign_(ZULExpZERO) {
  if (s != ZULExpZERO && v != 0) {
    limbs_.assign(1, v);
    sign_ = s;
  }
}

ZULExpBigIntegerTS::ZULExpBigIntegerTS(unsigned int low, unsigned int high, ZULExpSign_t s)
    : sign_(ZULExpZERO) {
  if (s != ZULExpZERO && (low != 0 || high != 0)) {
    // Room for the product of two such numbers (a converted double times a
    // converted double), formed in place by *=: four limbs, cut to two.
    limbs_ = Limbs(4, 0u);  // the fill constructor, as in ZeroedLimbs
    Store64(limbs_.data(), static_cast<std::uint64_t>(high) << 32 | low);
    limbs_.erase(limbs_.begin() + 2, limbs_.end());
    sign_ = s;
  }
}

// ---------------------------------------------------------------- arithmetic

int ZULExpBigIntegerTS::CompareMagnitudes(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) noexcept {
  return CompareLimbs(x.limbs_.data(), x.limbs_.size(), y.limbs_.data(), y.limbs_.size());
}

// A sum adds the magnitudes when the signs agree (a difference when they
// differ), else subtracts the smaller magnitude from the larger and takes
// that one's sign (after the negation of y for a difference).  A zero
// operand gives a copy of the other one, untrimmed as it is.
ZULExpBigIntegerTS ZULExpBigIntegerTS::SignedSum(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y,
                                                 bool subtract) {
  if (subtract) {
    if (y.sign_ == ZULExpZERO) return x;
    if (x.sign_ == ZULExpZERO) return ZULExpBigIntegerTS(y.limbs_, zulexp_detail::Negate(y.sign_));
  } else {
    if (x.sign_ == ZULExpZERO) return y;
    if (y.sign_ == ZULExpZERO) return x;
  }
  if ((x.sign_ == y.sign_) != subtract) return ZULExpBigIntegerTS(AddMagnitudes(x.limbs_, y.limbs_), x.sign_);
  const int c = CompareMagnitudes(x, y);
  if (c == 0) return ZULExpBigIntegerTS(0);
  if (c > 0) return ZULExpBigIntegerTS(SubtractMagnitudes(x.limbs_, y.limbs_), x.sign_);
  return ZULExpBigIntegerTS(SubtractMagnitudes(y.limbs_, x.limbs_),
                            subtract ? zulexp_detail::Negate(x.sign_) : y.sign_);
}

ZULExpBigIntegerTS operator+(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) {
  return ZULExpBigIntegerTS::SignedSum(x, y, false);
}

ZULExpBigIntegerTS operator-(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) {
  return ZULExpBigIntegerTS::SignedSum(x, y, true);
}

ZULExpBigIntegerTS operator-(const ZULExpBigIntegerTS& x) {
  if (x.sign_ == ZULExpZERO) return ZULExpBigIntegerTS(0);
  return ZULExpBigIntegerTS(x.limbs_, zulexp_detail::Negate(x.sign_));
}

ZULExpBigIntegerTS operator*(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) {
  if (x.sign_ == ZULExpZERO || y.sign_ == ZULExpZERO) return ZULExpBigIntegerTS(0);
  const ZULExpSign_t s = (x.sign_ == ZULExpSIGNUNKNOWN || y.sign_ == ZULExpSIGNUNKNOWN)
                             ? ZULExpSIGNUNKNOWN
                             : static_cast<ZULExpSign_t>(x.sign_ * y.sign_);
  return ZULExpBigIntegerTS(MultiplyMagnitudes(x.limbs_, y.limbs_), s);
}

// *this + y, where y's sign is taken as y_sign: operator+ computed into
// this number's own limbs.
void ZULExpBigIntegerTS::AddInPlace(const ZULExpBigIntegerTS& y, ZULExpSign_t y_sign) {
  AddLimbsInPlace(y.limbs_.data(), y.limbs_.size(), y_sign);
}

// The same with the other operand given as limbs (not this number's own).
void ZULExpBigIntegerTS::AddLimbsInPlace(const unsigned int* y, std::size_t ny, ZULExpSign_t y_sign) {
  if (y_sign == ZULExpZERO) return;
  if (sign_ == ZULExpZERO) {
    limbs_.assign(y, y + ny);
    sign_ = y_sign;
    return;
  }
  if (sign_ == y_sign) {
    AddMagnitudesInPlace(limbs_, y, ny);
    return;
  }
  const int c = CompareLimbs(limbs_.data(), limbs_.size(), y, ny);
  if (c == 0) {
    limbs_.clear();
    sign_ = ZULExpZERO;
    return;
  }
  SubtractMagnitudesInPlace(limbs_, y, ny, c > 0);
  if (c < 0) sign_ = y_sign;
}

// (*this * 2^shift_this) + (y * 2^shift_y) with y's sign taken as y_sign,
// one of the shifts 0: the shifted operand is laid out on the stack with a
// spare limb, the other one added to it or subtracted (the smaller
// magnitude from the larger, whose sign the result takes), and the trimmed
// result goes into this number's own limbs (SetLimbs).  The result is the
// one of LeftShift followed by operator+.  False, with nothing changed,
// beyond kStackLimbs limbs.
bool ZULExpBigIntegerTS::AddAlignedInPlace(int shift_this, const ZULExpBigIntegerTS& y, int shift_y,
                                           ZULExpSign_t y_sign) {
  constexpr std::size_t kStackLimbs = 64;
  const bool this_shifted = shift_this > 0;
  const Limbs& shifted = this_shifted ? limbs_ : y.limbs_;
  const Limbs& other = this_shifted ? y.limbs_ : limbs_;
  const ZULExpSign_t shifted_sign = this_shifted ? sign_ : y_sign, other_sign = this_shifted ? y_sign : sign_;
  const int k = this_shifted ? shift_this : shift_y;
  const std::size_t laid_out = static_cast<std::size_t>(k) / 32 + shifted.size() + 1, no = other.size();
  const std::size_t n = (laid_out > no ? laid_out : no) + 1;
  if (n > kStackLimbs) return false;
  Limb buf[kStackLimbs];
  for (std::size_t i = ShiftLeftInto(buf, shifted.data(), shifted.size(), k); i < n; ++i) buf[i] = 0;
  ZULExpSign_t s = shifted_sign;
  if (shifted_sign == other_sign) {
    AddLimbs(buf, buf, n, other.data(), no);  // no carry out of the spare limb
  } else {
    const int c = CompareLimbs(buf, n, other.data(), no);
    if (c == 0) {
      limbs_.clear();
      sign_ = ZULExpZERO;
      return true;
    }
    if (c > 0) {
      SubtractLimbs(buf, buf, n, other.data(), no);
    } else {
      SubtractFromLimbs(buf, n, other.data(), no);
      s = other_sign;
    }
  }
  std::size_t len = n;
  while (len > 0 && buf[len - 1] == 0) --len;
  SetLimbs(buf, len);
  sign_ = s;
  return true;
}

ZULExpBigIntegerTS& ZULExpBigIntegerTS::operator+=(const ZULExpBigIntegerTS& y) {
  *this = *this + y;
  return *this;
}
ZULExpBigIntegerTS& ZULExpBigIntegerTS::operator-=(const ZULExpBigIntegerTS& y) {
  *this = *this - y;
  return *this;
}
// The product formed on the stack and copied into this number's own limbs:
// no allocation while they have the capacity (an exact float's difference of
// two doubles reserves room for the product of two such differences).
ZULExpBigIntegerTS& ZULExpBigIntegerTS::operator*=(const ZULExpBigIntegerTS& y) {
  constexpr std::size_t kStackLimbs = 64;
  const std::size_t na = limbs_.size(), nb = y.limbs_.size();
  if (sign_ == ZULExpZERO || y.sign_ == ZULExpZERO || na == 0 || nb == 0 || ProductRoom(na, nb) > kStackLimbs) {
    *this = *this * y;
    return *this;
  }
  const ZULExpSign_t s = (sign_ == ZULExpSIGNUNKNOWN || y.sign_ == ZULExpSIGNUNKNOWN)
                             ? ZULExpSIGNUNKNOWN
                             : static_cast<ZULExpSign_t>(sign_ * y.sign_);
  Limb buf[kStackLimbs];
  MultiplyInto(limbs_.data(), na, y.limbs_.data(), nb, buf);
  std::size_t n = na + nb;  // the limbs of the room above are zero
  while (n > 0 && buf[n - 1] == 0) --n;
  SetLimbs(buf, n);
  sign_ = s;
  return *this;
}

// Within the capacity the limbs are appended one by one to the emptied
// vector (assign() would copy in one or two calls to memmove, more than the
// few limbs cost).
void ZULExpBigIntegerTS::SetLimbs(const unsigned int* v, std::size_t n) {
  if (n > limbs_.capacity()) {
    limbs_.assign(v, v + n);
    return;
  }
  limbs_.clear();
  for (std::size_t i = 0; i < n; ++i) limbs_.push_back(v[i]);
}

// ---------------------------------------------------------------- shifts

int ZULExpBigIntegerTS::NumberOfRightZeros() const noexcept {
  const std::size_t n = limbs_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (limbs_[i] != 0) return static_cast<int>(i);
  }
  return -1;
}

void ZULExpBigIntegerTS::SelfRightBlockShift(int n, int& exponent) {
  if (n <= 0) return;
  limbs_.erase(limbs_.begin(), limbs_.begin() + n);
  exponent += 32 * n;
}

ZULExpBigIntegerTS ZULExpBigIntegerTS::LeftShift(int k) const {
  if (k <= 0) return *this;
  const std::size_t q = static_cast<std::size_t>(k) / 32, n = limbs_.size();
  // One spare limb: a sum into the shifted copy (AddInPlace) then needs no
  // second allocation.
  Limbs out = ZeroedLimbs(q + n + 2);
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(ShiftLeftInto(out.data(), limbs_.data(), n, k)), out.end());
  return ZULExpBigIntegerTS(std::move(out), sign_);
}

// ---------------------------------------------------------------- conversions

std::pair<double, int> ZULExpBigIntegerTS::ConvertToDouble() const {
  // Read (and on the first call of the process, initialise) the switch on
  // every call, whatever the size, so the variable is read at the first
  // conversion of the process.
  const bool low_accuracy = zulexp_detail::LowAccuracyConvert();
  const std::size_t n = limbs_.size();
  const double s = static_cast<double>(static_cast<int>(sign_));
  if (n == 0) return {0.0, 0};
  if (n == 1) return {std::ldexp(static_cast<double>(limbs_[0]), -32) * s, 32};
  // One rounding of the 64-bit top value, in the caller's rounding mode.
  const std::uint64_t t = (static_cast<std::uint64_t>(limbs_[n - 1]) << 32) | limbs_[n - 2];
  double m = std::ldexp(static_cast<double>(t), -64);
  if (n == 2) return {m * s, 64};
  if (!low_accuracy) m += std::ldexp(static_cast<double>(limbs_[n - 3]), -96);
  return {m * s, 32 * static_cast<int>(n)};
}

void ZULExpBigIntegerTS::ConvertToDouble(double& m, int& e) const {
  const std::pair<double, int> r = ConvertToDouble();
  m = r.first;
  e = r.second;
}

std::pair<double, int> ZULExpBigIntegerTS::LowerBound() const {
  if (sign_ == ZULExpZERO) return {0.0, 0};
  const bool negative = sign_ < 0;
  return SignedBound(BoundMagnitude(limbs_, /*round_up=*/negative), negative);
}

std::pair<double, int> ZULExpBigIntegerTS::UpperBound() const {
  if (sign_ == ZULExpZERO) return {0.0, 0};
  const bool negative = sign_ < 0;
  return SignedBound(BoundMagnitude(limbs_, /*round_up=*/!negative), negative);
}

void ZULExpBigIntegerTS::Visu() const {
  std::printf(" Val = ");
  for (Limb l : limbs_) std::printf("%x ", l);
  std::printf("[%llu] sign %d\n", static_cast<unsigned long long>(limbs_.size()), static_cast<int>(sign_));
}
