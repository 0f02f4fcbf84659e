// Making big integers, their storage, and their conversions to double.
#include "numbers/ZULExpBigIntegerTS.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpLimbWordsInternal.h"
#include "numbers/ZULExpSwitchesInternal.h"

using Limb = unsigned int;
using zulexp_detail::Limbs;
using zulexp_detail::Store64;

namespace {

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
