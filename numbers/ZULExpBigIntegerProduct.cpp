// Products of big integers: schoolbook on 64-bit digits, completely
// unrolled for equal operand sizes up to 16 limbs.  (The binary float splits
// long products by Karatsuba before they reach this.)
#include "numbers/ZULExpBigIntegerTS.h"

#include <cstdint>

#include "numbers/ZULExpLimbWordsInternal.h"

using Limb = unsigned int;
using zulexp_detail::CutTo;
using zulexp_detail::Limbs;
using zulexp_detail::Load64;
using zulexp_detail::Store64;
using zulexp_detail::U128;
using zulexp_detail::Word;
using zulexp_detail::ZeroedLimbs;

namespace {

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
__attribute__((noinline)) void MultiplyDigitsLoop(const Limb* a, std::size_t da, const Limb* b,
                                                  std::size_t db, Limb* r) noexcept {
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

}  // namespace

// ---------------------------------------------------------------- products

ZULExpBigIntegerTS operator*(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) {
  if (x.sign_ == ZULExpZERO || y.sign_ == ZULExpZERO) return ZULExpBigIntegerTS(0);
  const ZULExpSign_t s = (x.sign_ == ZULExpSIGNUNKNOWN || y.sign_ == ZULExpSIGNUNKNOWN)
                             ? ZULExpSIGNUNKNOWN
                             : static_cast<ZULExpSign_t>(x.sign_ * y.sign_);
  return ZULExpBigIntegerTS(MultiplyMagnitudes(x.limbs_, y.limbs_), s);
}

// The product formed on the stack and copied into this number's own limbs:
// no allocation while they have the capacity (an exact float's difference of
// two doubles reserves room for the product of two such differences).
ZULExpBigIntegerTS& ZULExpBigIntegerTS::operator*=(const ZULExpBigIntegerTS& y) {
  constexpr std::size_t kStackLimbs = 64;
  const std::size_t na = limbs_.size(), nb = y.limbs_.size();
  if (sign_ == ZULExpZERO || y.sign_ == ZULExpZERO || na == 0 || nb == 0 ||
      ProductRoom(na, nb) > kStackLimbs) {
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
