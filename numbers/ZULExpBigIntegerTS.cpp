#include "numbers/ZULExpBigIntegerTS.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <x86intrin.h>

#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpSignInternal.h"
#include "numbers/ZULExpSwitchesInternal.h"

using Limb = unsigned int;
using Limbs = std::vector<Limb>;
static_assert(sizeof(Limb) == 4, "limbs are 32-bit");

namespace {

void Trim(Limbs& r) noexcept {
  while (!r.empty() && r.back() == 0) r.pop_back();
}

// Limb-wise addition and subtraction with the carry (borrow) chain of the
// processor: two limbs at a time as one 64-bit add-with-carry (the carry out
// of a limb pair is the carry out of its upper limb, so the chain is the
// limb-by-limb one), then an odd last limb alone.  Limbs are read and
// written in place through memcpy (little-endian: limbs 2k, 2k+1 form one
// 64-bit word).
inline std::uint64_t Load64(const Limb* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store64(Limb* p, std::uint64_t v) noexcept { std::memcpy(p, &v, sizeof v); }

// a[0, n) += b[0, nb), nb <= n; returns the carry out of a[n - 1].
unsigned char AddLimbs(Limb* a, std::size_t n, const Limb* b, std::size_t nb) noexcept {
  unsigned char c = 0;
  std::size_t i = 0;
  for (; i + 2 <= nb; i += 2) {
    unsigned long long r;
    c = _addcarry_u64(c, Load64(a + i), Load64(b + i), &r);
    Store64(a + i, r);
  }
  for (; i < nb; ++i) {
    unsigned int r;
    c = _addcarry_u32(c, a[i], b[i], &r);
    a[i] = r;
  }
  for (; c != 0 && i < n; ++i) {
    unsigned int r;
    c = _addcarry_u32(c, a[i], 0, &r);
    a[i] = r;
  }
  return c;
}

// a[0, n) -= b[0, nb), nb <= n, |a| >= |b|: no borrow out.
void SubtractLimbs(Limb* a, std::size_t n, const Limb* b, std::size_t nb) noexcept {
  unsigned char c = 0;
  std::size_t i = 0;
  for (; i + 2 <= nb; i += 2) {
    unsigned long long r;
    c = _subborrow_u64(c, Load64(a + i), Load64(b + i), &r);
    Store64(a + i, r);
  }
  for (; i < nb; ++i) {
    unsigned int r;
    c = _subborrow_u32(c, a[i], b[i], &r);
    a[i] = r;
  }
  for (; c != 0 && i < n; ++i) {
    unsigned int r;
    c = _subborrow_u32(c, a[i], 0, &r);
    a[i] = r;
  }
}

// a[0, n) = b[0, nb) - a[0, n), n >= nb's significant length, |b| >= |a|.
void SubtractFromLimbs(Limb* a, std::size_t n, const Limb* b, std::size_t nb) noexcept {
  unsigned char c = 0;
  std::size_t i = 0;
  for (; i + 2 <= n && i + 2 <= nb; i += 2) {
    unsigned long long r;
    c = _subborrow_u64(c, Load64(b + i), Load64(a + i), &r);
    Store64(a + i, r);
  }
  for (; i < n; ++i) {
    unsigned int r;
    c = _subborrow_u32(c, i < nb ? b[i] : 0u, a[i], &r);
    a[i] = r;
  }
}

// Magnitude sum: a copy of the longer operand, plus the shorter one, plus a
// limb for the final carry; high zero limbs trimmed.
Limbs AddMagnitudes(const Limbs& a, const Limbs& b) {
  const Limbs& lo = a.size() < b.size() ? a : b;  // shorter
  const Limbs& hi = a.size() < b.size() ? b : a;  // longer (addition commutes)
  Limbs r;
  r.reserve(hi.size() + 1);
  r.assign(hi.begin(), hi.end());
  if (AddLimbs(r.data(), r.size(), lo.data(), lo.size()) != 0) r.push_back(1);
  Trim(r);
  return r;
}

// Magnitude difference a - b, only called with |a| >= |b| (so it ends without
// a borrow even when b has untrimmed zero limbs beyond a's length, which are
// not read).
Limbs SubtractMagnitudes(const Limbs& a, const Limbs& b) {
  Limbs r;
  r.reserve(a.size() + 1);
  r.assign(a.begin(), a.end());
  SubtractLimbs(r.data(), r.size(), b.data(), b.size() < a.size() ? b.size() : a.size());
  Trim(r);
  return r;
}

// In-place forms for a left operand that is a temporary: the result
// overwrites a's limbs, growing the vector only past its capacity.  Limbs
// beyond a vector's length count as zero.
// b is given as a pointer and a length, and is not a's own storage unless
// a does not grow (b == a).
void AddMagnitudesInPlace(Limbs& a, const Limb* b, std::size_t nb) {
  if (a.size() < nb) a.resize(nb);
  if (AddLimbs(a.data(), a.size(), b, nb) != 0) a.push_back(1);
  Trim(a);
}

// a = |a| - |b| if a_is_larger, else |b| - |a| (the larger one first, so no
// final borrow).
void SubtractMagnitudesInPlace(Limbs& a, const Limb* b, std::size_t nb, bool a_is_larger) {
  if (a_is_larger) {
    SubtractLimbs(a.data(), a.size(), b, nb < a.size() ? nb : a.size());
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

// a times 2^k, k > 0, in a's own limbs (no allocation while they have the
// capacity): the limbs move up by k / 32 and, for k % 32 != 0, by the
// remaining bits with a top limb for the bits carried out (possibly zero),
// as LeftShift lays them out.  Works from the top down, so every limb is read
// before it is overwritten.
void ShiftLeftInPlace(Limbs& a, int k) {
  const std::size_t q = static_cast<std::size_t>(k) / 32;
  const unsigned r = static_cast<unsigned>(k) % 32;
  const std::size_t n = a.size();
  a.resize(q + n + (r != 0 ? 1 : 0));
  Limb* p = a.data();
  if (r == 0) {
    for (std::size_t i = n; i > 0; --i) p[i - 1 + q] = p[i - 1];
  } else {
    p[n + q] = n > 0 ? p[n - 1] >> (32 - r) : 0u;
    for (std::size_t i = n; i > 1; --i) p[i - 1 + q] = (p[i - 1] << r) | (p[i - 2] >> (32 - r));
    if (n > 0) p[q] = p[0] << r;
  }
  for (std::size_t i = 0; i < q; ++i) p[i] = 0;
}

// Schoolbook product, outer loop over a, inner loop over b, both ascending,
// into a zeroed buffer of na + nb limbs.  Row i adds a[i] * b to r[i..] with
// its carry in a register: a[i] b[j] + r[i+j] + carry <= (2^32-1)^2 +
// 2 (2^32-1) = 2^64 - 1 never overflows 64 bits, and the final carry goes
// into r[i+nb], which no earlier row has reached.
//
// Rows are taken two at a time: at step j row i adds a[i] b[j] at column
// i+j, and row i+1 adds a[i+1] b[j-1] to the same column before it is
// stored.  The two carries form independent chains, so the two
// multiply-adds of a step overlap instead of waiting on one another, and
// each column is loaded and stored once per pair of rows.
void MultiplyInto32(const Limb* ap, std::size_t na, const Limb* bp, std::size_t nb, Limb* rp) noexcept {
  std::size_t i = 0;
  for (; i + 1 < na; i += 2) {
    const std::uint64_t a0 = ap[i], a1 = ap[i + 1];
    Limb* row = rp + i;
    std::uint64_t t0 = a0 * bp[0] + row[0];
    row[0] = static_cast<Limb>(t0);
    std::uint64_t c0 = t0 >> 32, c1 = 0;
    for (std::size_t j = 1; j < nb; ++j) {
      t0 = a0 * bp[j] + row[j] + c0;
      c0 = t0 >> 32;
      const std::uint64_t t1 = a1 * bp[j - 1] + static_cast<Limb>(t0) + c1;
      row[j] = static_cast<Limb>(t1);
      c1 = t1 >> 32;
    }
    // Column i+nb: row i's last carry and row i+1's last product; both
    // r[i+nb] and r[i+nb+1] are still zero.
    const std::uint64_t t1 = a1 * bp[nb - 1] + c0 + c1;
    row[nb] = static_cast<Limb>(t1);
    row[nb + 1] = static_cast<Limb>(t1 >> 32);
  }
  if (i < na) {
    const std::uint64_t ai = ap[i];
    Limb* row = rp + i;
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < nb; ++j) {
      const std::uint64_t t = ai * bp[j] + row[j] + carry;
      row[j] = static_cast<Limb>(t);
      carry = t >> 32;
    }
    row[nb] = static_cast<Limb>(carry);
  }
}

// The same schoolbook product on 64-bit digits, for operands of three limbs
// or more: pairs of limbs read and written in place (little-endian, so limbs
// 2k and 2k+1 are digit k), with 64 x 64 -> 128-bit products, a quarter of
// the multiplications of the 32-bit loop for the same result.  An odd
// operand gets a zero top half digit, so the buffer needs one or two limbs
// more than na + nb (ProductRoom); they are zero after the product.  Each
// step is at most (2^64-1)^2 + 2 (2^64-1) = 2^128 - 1.
inline std::uint64_t Digit(const Limb* p, std::size_t k, std::size_t n) noexcept {
  const std::uint64_t lo = p[2 * k];
  return 2 * k + 1 < n ? lo | static_cast<std::uint64_t>(p[2 * k + 1]) << 32 : lo;
}
void MultiplyInto64(const Limb* ap, std::size_t na, const Limb* bp, std::size_t nb, Limb* rp) noexcept {
  __extension__ typedef unsigned __int128 U128;
  const std::size_t da = (na + 1) / 2, db = (nb + 1) / 2;
  for (std::size_t i = 0; i < da; ++i) {
    const U128 ai = Digit(ap, i, na);
    Limb* row = rp + 2 * i;
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < db; ++j) {
      const U128 t = ai * Digit(bp, j, nb) + Load64(row + 2 * j) + carry;
      Store64(row + 2 * j, static_cast<std::uint64_t>(t));
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    Store64(row + 2 * db, carry);
  }
}

inline bool UseWideProduct(std::size_t na, std::size_t nb) noexcept { return na >= 3 && nb >= 3; }

// Limbs of zeroed buffer a product of nonzero magnitudes writes.
inline std::size_t ProductRoom(std::size_t na, std::size_t nb) noexcept {
  return UseWideProduct(na, nb) ? 2 * ((na + 1) / 2 + (nb + 1) / 2) : na + nb;
}

// |a| |b| into rp, ProductRoom(na, nb) zeroed limbs, na and nb nonzero.
void MultiplyInto(const Limb* ap, std::size_t na, const Limb* bp, std::size_t nb, Limb* rp) noexcept {
  if (UseWideProduct(na, nb)) {
    MultiplyInto64(ap, na, bp, nb, rp);
  } else {
    MultiplyInto32(ap, na, bp, nb, rp);
  }
}

Limbs MultiplyMagnitudes(const Limbs& a, const Limbs& b) {
  const std::size_t na = a.size(), nb = b.size();
  if (na == 0 || nb == 0) return Limbs();
  Limbs r(ProductRoom(na, nb));
  MultiplyInto(a.data(), na, b.data(), nb, r.data());
  Trim(r);
  return r;
}

// Index of the highest set bit of a nonzero 32-bit value: smear the highest
// bit into all lower positions, which leaves one of 32 values 2^(i+1) - 1;
// multiplying by the de Bruijn constant 0x07C4ACDD maps each of them to a
// distinct top-5-bit pattern, looked up in a table built from that mapping.
// A zero argument gives 0.
constexpr std::uint32_t kDeBruijn = 0x07C4ACDDu;

constexpr std::array<int, 32> MakeHighestBitTable() {
  std::array<int, 32> t{};
  for (int i = 0; i < 32; ++i) {
    const std::uint32_t smeared = i == 31 ? 0xFFFFFFFFu : (1u << (i + 1)) - 1u;
    t[static_cast<std::uint32_t>(smeared * kDeBruijn) >> 27] = i;
  }
  return t;
}
constexpr std::array<int, 32> kHighestBitTable = MakeHighestBitTable();

constexpr bool TableIsPermutation() {
  bool seen[32] = {};
  for (int v : kHighestBitTable) seen[v] = true;
  for (bool b : seen) {
    if (!b) return false;
  }
  return true;
}
static_assert(TableIsPermutation(), "the de Bruijn constant must map the 32 patterns one to one");

int HighestBit(std::uint32_t v) noexcept {
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return kHighestBitTable[static_cast<std::uint32_t>(v * kDeBruijn) >> 27];
}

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
    // converted double), formed in place by *=.
    limbs_.reserve(4);
    limbs_.push_back(low);
    limbs_.push_back(high);
    sign_ = s;
  }
}

// ---------------------------------------------------------------- arithmetic

int ZULExpBigIntegerTS::CompareMagnitudes(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) noexcept {
  return CompareLimbs(x.limbs_.data(), x.limbs_.size(), y.limbs_.data(), y.limbs_.size());
}

ZULExpBigIntegerTS operator+(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) {
  if (x.sign_ == ZULExpZERO) return y;
  if (y.sign_ == ZULExpZERO) return x;
  if (x.sign_ == y.sign_) return ZULExpBigIntegerTS(AddMagnitudes(x.limbs_, y.limbs_), x.sign_);
  const int c = ZULExpBigIntegerTS::CompareMagnitudes(x, y);
  if (c == 0) return ZULExpBigIntegerTS(0);
  if (c > 0) return ZULExpBigIntegerTS(SubtractMagnitudes(x.limbs_, y.limbs_), x.sign_);
  return ZULExpBigIntegerTS(SubtractMagnitudes(y.limbs_, x.limbs_), y.sign_);
}

ZULExpBigIntegerTS operator-(const ZULExpBigIntegerTS& x, const ZULExpBigIntegerTS& y) {
  if (y.sign_ == ZULExpZERO) return x;
  if (x.sign_ == ZULExpZERO) return ZULExpBigIntegerTS(y.limbs_, zulexp_detail::Negated(y.sign_));
  if (x.sign_ != y.sign_) return ZULExpBigIntegerTS(AddMagnitudes(x.limbs_, y.limbs_), x.sign_);
  const int c = ZULExpBigIntegerTS::CompareMagnitudes(x, y);
  if (c == 0) return ZULExpBigIntegerTS(0);
  if (c > 0) return ZULExpBigIntegerTS(SubtractMagnitudes(x.limbs_, y.limbs_), x.sign_);
  return ZULExpBigIntegerTS(SubtractMagnitudes(y.limbs_, x.limbs_), zulexp_detail::Negated(x.sign_));
}

ZULExpBigIntegerTS operator-(const ZULExpBigIntegerTS& x) {
  if (x.sign_ == ZULExpZERO) return ZULExpBigIntegerTS(0);
  return ZULExpBigIntegerTS(x.limbs_, zulexp_detail::Negated(x.sign_));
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
// one of the shifts 0, into this number's own limbs; false, with nothing
// changed, when they lack the room (the caller then takes the allocating
// path).  The result is the one of LeftShift followed by operator+.
bool ZULExpBigIntegerTS::AddAlignedInPlace(int shift_this, const ZULExpBigIntegerTS& y, int shift_y,
                                           ZULExpSign_t y_sign) {
  constexpr std::size_t kStackLimbs = 16;
  const std::size_t n = limbs_.size(), ny = y.limbs_.size();
  if (shift_this > 0) {
    if (n + static_cast<std::size_t>(shift_this) / 32 + 2 > limbs_.capacity()) return false;
    ShiftLeftInPlace(limbs_, shift_this);
    AddInPlace(y, y_sign);
    return true;
  }
  // y moves into this number's limbs, shifted; this number's own value
  // waits on the stack.
  if (ny + static_cast<std::size_t>(shift_y) / 32 + 2 > limbs_.capacity() || n > kStackLimbs) return false;
  Limb saved[kStackLimbs];
  for (std::size_t i = 0; i < n; ++i) saved[i] = limbs_[i];
  const ZULExpSign_t saved_sign = sign_;
  limbs_.assign(y.limbs_.begin(), y.limbs_.end());
  ShiftLeftInPlace(limbs_, shift_y);
  sign_ = y_sign;
  AddLimbsInPlace(saved, n, saved_sign);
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
  const std::size_t room = ProductRoom(na, nb);
  for (std::size_t k = 0; k < room; ++k) buf[k] = 0;
  MultiplyInto(limbs_.data(), na, y.limbs_.data(), nb, buf);
  std::size_t n = room;
  while (n > 0 && buf[n - 1] == 0) --n;
  limbs_.assign(buf, buf + n);
  sign_ = s;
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
  const std::size_t q = static_cast<std::size_t>(k) / 32;
  const unsigned r = static_cast<unsigned>(k) % 32;
  const std::size_t n = limbs_.size();
  Limbs out;
  // One spare limb: a sum into the shifted copy (AddInPlace) then needs no
  // second allocation.
  out.reserve(q + n + 2);
  out.resize(q + n + (r != 0 ? 1 : 0));
  Limb* op = out.data() + q;
  const Limb* ip = limbs_.data();
  if (r == 0) {
    for (std::size_t i = 0; i < n; ++i) op[i] = ip[i];
  } else {
    Limb carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
      op[i] = (ip[i] << r) | carry;
      carry = ip[i] >> (32 - r);
    }
    op[n] = carry;
  }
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
