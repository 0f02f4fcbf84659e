// Sums and differences of big integers, and the shifts that align the
// operands of the binary float's sums.
#include "numbers/ZULExpBigIntegerTS.h"

#include <cstdint>
#include <cstring>

#include <x86intrin.h>

#include "numbers/ZULExpLimbWordsInternal.h"
#include "numbers/ZULExpSignInternal.h"

using Limb = unsigned int;
using zulexp_detail::CutTo;
using zulexp_detail::Limbs;
using zulexp_detail::Load64;
using zulexp_detail::Store64;
using zulexp_detail::U128;
using zulexp_detail::Word;
using zulexp_detail::ZeroedLimbs;

namespace {

void Trim(Limbs& r) noexcept {
  while (!r.empty() && r.back() == 0) r.pop_back();
}

// The length of p[0, n) without its zero limbs at the top.
inline std::size_t TrimmedLength(const Limb* p, std::size_t n) noexcept {
  while (n > 0 && p[n - 1] == 0) --n;
  return n;
}

// A copy of the limbs without their zero limbs at the top: the result of a
// sum with a zero operand, or of a negation, is trimmed like every other.
inline Limbs TrimmedCopy(const Limbs& l) {
  return Limbs(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(TrimmedLength(l.data(), l.size())));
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

}  // namespace

// ---------------------------------------------------------------- sums

int ZULExpBigIntegerTS::CompareMagnitudes(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) noexcept {
  return CompareLimbs(x.limbs_.data(), x.limbs_.size(), y.limbs_.data(), y.limbs_.size());
}

// A sum adds the magnitudes when the signs agree (a difference when they
// differ), else subtracts the smaller magnitude from the larger and takes
// that one's sign (after the negation of y for a difference).  A zero
// operand gives a trimmed copy of the other one (negated for 0 - y).
ZULExpBigIntegerTS ZULExpBigIntegerTS::SignedSum(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y,
                                                 bool subtract) {
  if (y.sign_ == ZULExpZERO) return ZULExpBigIntegerTS(TrimmedCopy(x.limbs_), x.sign_);
  if (x.sign_ == ZULExpZERO) {
    return ZULExpBigIntegerTS(TrimmedCopy(y.limbs_), subtract ? zulexp_detail::Negate(y.sign_) : y.sign_);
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
  return ZULExpBigIntegerTS(TrimmedCopy(x.limbs_), zulexp_detail::Negate(x.sign_));
}

// *this + y, where y's sign is taken as y_sign: operator+ computed into
// this number's own limbs.
void ZULExpBigIntegerTS::AddInPlace(const ZULExpBigIntegerTS& y, ZULExpSign_t y_sign) {
  AddLimbsInPlace(y.limbs_.data(), y.limbs_.size(), y_sign);
}

// The same with the other operand given as limbs (not this number's own).
// A zero operand leaves the other one, trimmed.
void ZULExpBigIntegerTS::AddLimbsInPlace(const unsigned int* y, std::size_t ny, ZULExpSign_t y_sign) {
  if (y_sign == ZULExpZERO) {
    Trim(limbs_);
    return;
  }
  if (sign_ == ZULExpZERO) {
    limbs_.assign(y, y + TrimmedLength(y, ny));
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
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(ShiftLeftInto(out.data(), limbs_.data(), n, k)),
            out.end());
  return ZULExpBigIntegerTS(std::move(out), sign_);
}
