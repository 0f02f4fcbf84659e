#include "numbers/ZULExpFloatRingExtensionTS.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "numbers/ZULExpFPConfigInternal.h"
#include "numbers/ZULExpLimbWordsInternal.h"
#include "numbers/ZULExpSignInternal.h"
#include "numbers/ZULExpSwitchesInternal.h"

using Float = ZULExpFloatRingExtensionTS;
using BigInt = ZULExpBigIntegerTS;
using Limbs = std::vector<unsigned int>;
using zulexp_detail::U128;

namespace {
// Both operands need this many limbs before a product is split.
constexpr std::size_t kKaratsubaThreshold = 400;

// The binary64 fields of a finite nonzero double as |x| = m 2^e: a normal
// number is (2^52 + fraction) * 2^(E - 1075), a subnormal fraction *
// 2^-1074, so m has at most 53 bits.  E = 2047 is not special: the formula
// gives finite numbers for infinities and NaNs.
struct Fields {
  std::uint64_t m;
  int e;
  bool negative;
};
Fields Decompose(double x) noexcept {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7FFu;
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = static_cast<int>(biased) - 1075;
  }
  return {m, e, (bits >> 63) != 0};
}

// Mantissas of at most two limbs (every converted double) take their sums
// and products in 128-bit integers.
inline bool IsSmall(const BigInt& m) noexcept {
  return m.size() <= 2 && (m.Sign() == ZULExpPOSITIVE || m.Sign() == ZULExpNEGATIVE);
}

// x 2^k rounded toward +infinity (up) or toward -infinity (down), for finite
// x and any k, whatever the caller's rounding mode.  With |x| = f 2^j, 0.5
// <= f < 1, the value lies in [2^(e-1), 2^e) for e = j + k:
//  - e > 1024: beyond DBL_MAX, so +-infinity on the side away from zero and
//    +-DBL_MAX on the side toward it;
//  - -1021 <= e <= 1024: f has at most 53 significant bits, the lowest of
//    weight 2^(e-53) >= 2^-1074, and f 2^e <= DBL_MAX: ldexp is exact;
//  - e < -1021: in units u = 2^-1074 the value is F 2^(e+1021) with the
//    integer F = f 2^53; the bound is the floor or the ceiling of that
//    (zero when all of F is shifted out), times u, exact as a double.
double ScaledBound(double x, long long k, bool up) {
  if (x == 0) return x;
  int j = 0;
  const double f = std::frexp(x, &j);
  const long long e = j + k;
  const bool away = (x > 0) == up;  // rounding the magnitude up
  if (e > 1024) return std::copysign(away ? HUGE_VAL : DBL_MAX, x);
  if (e >= -1021) return std::ldexp(f, static_cast<int>(e));
  const std::uint64_t units = static_cast<std::uint64_t>(std::fabs(std::ldexp(f, 53)));  // exact
  const long long shift = -1021 - e;                                                     // >= 1
  std::uint64_t q = 0;
  bool inexact = true;
  if (shift < 64) {
    q = units >> shift;
    inexact = (units & ((std::uint64_t{1} << shift) - 1)) != 0;
  }
  if (inexact && away) ++q;
  return std::copysign(std::ldexp(static_cast<double>(q), -1074), x);  // q <= 2^52: exact
}

// The magnitude of at most two limbs as one 64-bit word.
inline std::uint64_t Word(const Limbs& l) noexcept { return zulexp_detail::Word(l.data(), l.size()); }

}  // namespace

// v = hi 2^64 + lo.
int Float::SetNormalised(BigInt& m, std::uint64_t lo, std::uint64_t hi) {
  U128 v = static_cast<U128>(hi) << 64 | lo;
  const int zeros = (lo != 0 ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(hi)) / 32;
  v >>= 32 * zeros;
  const std::uint64_t top = static_cast<std::uint64_t>(v >> 64);
  const int bits =
      top != 0 ? 128 - __builtin_clzll(top) : 64 - __builtin_clzll(static_cast<std::uint64_t>(v));
  unsigned limbs[4];
  for (int i = 0; i < 4; ++i) limbs[i] = static_cast<unsigned>(v >> (32 * i));
  m.SetLimbs(limbs, static_cast<std::size_t>(bits + 31) / 32);
  return 32 * zeros;
}

// ---------------------------------------------------------------- making

// Exact by the binary64 fields (Decompose): the integer significand is
// stored as two limbs, low 32 bits first.  Zeros are recognised by their
// bits (all but the sign zero).
Float::ZULExpFloatRingExtensionTS(double x) : exponent_(0) {
  if ((std::bit_cast<std::uint64_t>(x) << 1) == 0) {
    mantissa_.sign_ = ZULExpZERO;
    return;
  }
  const Fields f = Decompose(x);
  exponent_ = f.e;
  // The two limbs of BigInt(low, high, sign), built here in one piece, in
  // room for eight: the product of two converted doubles (four limbs) is
  // formed in place, and so is, mostly, the difference of two such products
  // (a 2x2 determinant), whose alignment adds a limb or two.
  Limbs limbs(8, 0u);  // the fill constructor: see ZeroedLimbs
  zulexp_detail::Store64(limbs.data(), f.m);
  limbs.erase(limbs.begin() + 2, limbs.end());
  mantissa_.limbs_.swap(limbs);
  mantissa_.sign_ = f.negative ? ZULExpNEGATIVE : ZULExpPOSITIVE;
}

// A big integer may come with zero limbs on top (LeftShift leaves one per
// call, so a chain of shifts stacks them); the estimate reads the top limbs
// alone, so they are dropped here, and a mantissa left without limbs is zero.
Float::ZULExpFloatRingExtensionTS(BigInt&& m, int e) : mantissa_(std::move(m)), exponent_(e) {
  Limbs& l = mantissa_.limbs_;
  while (!l.empty() && l.back() == 0) l.pop_back();
  if (l.empty() && mantissa_.sign_ != ZULExpSIGNUNKNOWN) mantissa_.sign_ = ZULExpZERO;
  rightClean();
}
Float::ZULExpFloatRingExtensionTS(BigInt& m, int e) : Float(BigInt(m), e) {}
Float::ZULExpFloatRingExtensionTS(const BigInt& m, int e) : Float(BigInt(m), e) {}

void Float::rightClean() {
  const int zeros = mantissa_.NumberOfRightZeros();
  if (zeros > 0) mantissa_.SelfRightBlockShift(zeros, exponent_);
}

Float Float::MantissaPart(const BigInt& m, std::size_t begin, std::size_t end) {
  const unsigned* p = m.limbs_.data();
  while (end > begin && p[end - 1] == 0) --end;  // high zero limbs add nothing
  if (end == begin) return Float(BigInt(0), 0);
  return Float(BigInt(std::vector<unsigned int>(p + begin, p + end), m.sign_), 0);
}

// ---------------------------------------------------------------- arithmetic

// x +- y.  The operand with the larger exponent is shifted left by the
// difference so that both mantissas count units of 2^min(ex, ey); the big
// integer sum is then exact.  Nonzero results are normalised; a zero result
// keeps the aligned exponent.
Float Float::AddOrSubtract(const Float& x, const Float& y, bool subtract) {
  if (x.IsZero()) {
    if (!subtract) return y;
    return Float(-y.mantissa_, y.exponent_);
  }
  if (y.IsZero()) return x;
  const int d = x.exponent_ - y.exponent_;
  Float r;
  // The shifted copy is a temporary: the sum is formed in its limbs.
  if (d > 0) {
    r.mantissa_ = x.mantissa_.LeftShift(d);
    r.mantissa_.AddInPlace(y.mantissa_,
                           subtract ? zulexp_detail::Negate(y.mantissa_.sign_) : y.mantissa_.sign_);
    r.exponent_ = y.exponent_;
  } else if (d < 0) {
    // x - (y << -d) = -(y << -d) + x.
    r.mantissa_ = y.mantissa_.LeftShift(-d);
    if (subtract) r.mantissa_.FlipSign();
    r.mantissa_.AddInPlace(x.mantissa_, x.mantissa_.sign_);
    r.exponent_ = x.exponent_;
  } else {
    r.mantissa_ = subtract ? x.mantissa_ - y.mantissa_ : x.mantissa_ + y.mantissa_;
    r.exponent_ = x.exponent_;
  }
  r.rightClean();
  return r;
}

// x * y.  Below the threshold: the schoolbook product of the mantissas.
// From it on (both operands): one Karatsuba split with k = floor(min(nx,
// ny) / 2) limbs, x = x1 B + x0, y = y1 B + y0, B = 2^(32k):
//   x y = z2 B^2 + z1 B + z0,  z0 = x0 y0,  z2 = x1 y1,
//   z1 = (x1 + x0)(y1 + y0) - z2 - z0 = x1 y0 + x0 y1,
// with three products instead of four, each through this operator again (so
// long parts split again).  The parts carry the operand's sign, which makes
// the identity hold for signed values as well.
Float Float::Multiply(const Float& x, const Float& y) {
  if (x.IsZero() || y.IsZero()) return Float(0.0);
  const int e = x.exponent_ + y.exponent_;
  const std::size_t nx = x.mantissa_.size(), ny = y.mantissa_.size();
  if (nx < kKaratsubaThreshold || ny < kKaratsubaThreshold) return Float(x.mantissa_ * y.mantissa_, e);

  const std::size_t k = (nx < ny ? nx : ny) / 2;
  const Float x0 = MantissaPart(x.mantissa_, 0, k);
  const Float x1 = MantissaPart(x.mantissa_, k, nx);
  const Float y0 = MantissaPart(y.mantissa_, 0, k);
  const Float y1 = MantissaPart(y.mantissa_, k, ny);
  Float z0 = x0 * y0;
  Float z2 = x1 * y1;
  Float z1 = (x1 + x0) * (y1 + y0);
  z1 -= z2;
  z1 -= z0;
  const int block = 32 * static_cast<int>(k);
  z0.exponent_ += e;
  z1.exponent_ += block + e;
  z2.exponent_ += 2 * block + e;
  z0.rightClean();
  z1.rightClean();
  z2.rightClean();
  z1 += z0;
  return z2 + z1;
}

// a - b exactly, without the two conversions and the shifted copy of the
// generic path: when the exponents differ by at most 74, both significands
// aligned to the smaller exponent fit in 127 bits, and their sum or
// difference in 128.  The result is the one the generic path builds (the
// same integer over the same exponent, low zero limbs removed), in one
// allocation.
template <>
Float ZULExpDifference<Float>(double a, double b) {
  return Float::ExactDifference(a, b);
}

Float Float::ExactDifference(double a, double b) {
  // Zeros are recognised by their bits, not by comparison: a caller running
  // with denormals-are-zero would see a subnormal compare equal to 0.
  const auto is_zero = [](double x) { return (std::bit_cast<std::uint64_t>(x) << 1) == 0; };
  if (is_zero(a)) {
    // -b with the mantissa trimmed, as the generic path's negation leaves it
    // (a small subnormal's zero high limb goes).
    Float r(b);
    r.mantissa_.FlipSign();
    if (!r.IsZero() && r.mantissa_.limbs_.back() == 0) r.mantissa_.limbs_.pop_back();
    r.rightClean();
    return r;
  }
  if (is_zero(b)) return Float(a);
  const Fields fa = Decompose(a), fb = Decompose(b);
  const int e = fa.e < fb.e ? fa.e : fb.e;
  const int shift_a = fa.e - e, shift_b = fb.e - e;
  if (shift_a > 74 || shift_b > 74) return Float(a) - Float(b);
  const U128 ma = static_cast<U128>(fa.m) << shift_a, mb = static_cast<U128>(fb.m) << shift_b;
  // a - b = sa (ma - mb) with sa the sign of a, when the signs agree;
  // sa (ma + mb) when they differ.
  U128 mag;
  bool negative = fa.negative;
  if (fa.negative != fb.negative) {
    mag = ma + mb;
  } else if (ma >= mb) {
    mag = ma - mb;
  } else {
    mag = mb - ma;
    negative = !negative;
  }
  Float r;
  r.exponent_ = e;
  if (mag == 0) {
    r.mantissa_ = BigInt(0);
    return r;
  }
  while (static_cast<std::uint32_t>(mag) == 0) {
    mag >>= 32;
    r.exponent_ += 32;
  }
  Limbs limbs;
  // Room for the product of two such differences, formed in place by *=.
  limbs.reserve(8);
  for (; mag != 0; mag >>= 32) limbs.push_back(static_cast<unsigned>(mag));
  r.mantissa_ = BigInt(std::move(limbs), negative ? ZULExpNEGATIVE : ZULExpPOSITIVE);
  return r;
}

Float operator+(const Float& x, const Float& y) { return Float::AddOrSubtract(x, y, false); }
Float operator-(const Float& x, const Float& y) { return Float::AddOrSubtract(x, y, true); }
Float operator*(const Float& x, const Float& y) { return Float::Multiply(x, y); }

// The compound forms give the results of the binary operators; with equal
// exponents (no alignment) the sum is formed in this number's own limbs, and
// a product below the Karatsuba threshold likewise.
Float& Float::operator+=(const Float& y) {
  if (!AddInPlace(y, false)) *this = AddOrSubtract(*this, y, false);
  return *this;
}
Float& Float::operator-=(const Float& y) {
  if (!AddInPlace(y, true)) *this = AddOrSubtract(*this, y, true);
  return *this;
}

// *this +- y formed in this number's own limbs, aligned like AddOrSubtract
// (the operand with the larger exponent shifted left to the smaller one);
// false, with nothing changed, where AddOrSubtract must run instead (a zero
// operand, or limbs without the room).
bool Float::AddInPlace(const Float& y, bool subtract) {
  if (IsZero() || y.IsZero()) return false;
  const ZULExpSign_t y_sign = subtract ? zulexp_detail::Negate(y.mantissa_.sign_) : y.mantissa_.sign_;
  const int d = exponent_ - y.exponent_;
  // Two small mantissas aligned by at most 63 bits: below 2^127 each, so the
  // sum or difference is one 128-bit operation.
  if (IsSmall(mantissa_) && IsSmall(y.mantissa_) && d <= 63 && d >= -63) {
    U128 a = Word(mantissa_.limbs_), b = Word(y.mantissa_.limbs_);
    if (d > 0) {
      a <<= d;
      exponent_ = y.exponent_;
    } else {
      b <<= -d;
    }
    U128 sum;
    if (mantissa_.sign_ == y_sign) {
      sum = a + b;
    } else if (a != b) {
      sum = a > b ? a - b : b - a;
      if (b > a) mantissa_.sign_ = y_sign;
    } else {
      mantissa_ = BigInt(0);
      return true;
    }
    exponent_ +=
        SetNormalised(mantissa_, static_cast<std::uint64_t>(sum), static_cast<std::uint64_t>(sum >> 64));
    return true;
  }
  if (d == 0) {
    mantissa_.AddInPlace(y.mantissa_, y_sign);
  } else if (!mantissa_.AddAlignedInPlace(d > 0 ? d : 0, y.mantissa_, d < 0 ? -d : 0, y_sign)) {
    return false;
  } else if (d > 0) {
    exponent_ = y.exponent_;
  }
  if (!IsZero()) rightClean();
  return true;
}
Float& Float::operator*=(const Float& y) {
  if (IsZero() || y.IsZero()) {
    *this = Float(0.0);
    return *this;
  }
  if (IsSmall(mantissa_) && IsSmall(y.mantissa_)) {
    const U128 p = static_cast<U128>(Word(mantissa_.limbs_)) * Word(y.mantissa_.limbs_);
    if (p != 0) {
      mantissa_.sign_ = mantissa_.sign_ == y.mantissa_.sign_ ? ZULExpPOSITIVE : ZULExpNEGATIVE;
      exponent_ += y.exponent_ + SetNormalised(mantissa_, static_cast<std::uint64_t>(p),
                                               static_cast<std::uint64_t>(p >> 64));
      return *this;
    }
  }
  if (mantissa_.size() < kKaratsubaThreshold || y.mantissa_.size() < kKaratsubaThreshold) {
    mantissa_ *= y.mantissa_;
    exponent_ += y.exponent_;
    rightClean();
    return *this;
  }
  *this = Multiply(*this, y);
  return *this;
}

// ---------------------------------------------------------------- comparison

// Different signs decide at once.  With equal exponents the mantissas are
// compared as signed integers (magnitude order, reversed for negatives).
// Otherwise the representations are not comparable limb by limb (the
// normal form is not unique), and the sign of the exact difference decides.
ZULExpSign_t Float::compare(const Float& y) const {
  const ZULExpSign_t sx = Sign(), sy = y.Sign();
  if (sx != sy) return sx > sy ? ZULExpPOSITIVE : ZULExpNEGATIVE;
  if (exponent_ == y.exponent_) {
    if (sx == ZULExpZERO) return ZULExpZERO;
    const int c = BigInt::CompareMagnitudes(mantissa_, y.mantissa_);
    return static_cast<ZULExpSign_t>(sx < 0 ? -c : c);
  }
  return (*this - y).Sign();
}

// ---------------------------------------------------------------- conversions

double Float::Estimate() const {
  const std::pair<double, int> me = mantissa_.ConvertToDouble();
  return std::ldexp(me.first, me.second + exponent_);
}

void Float::ConvertToDouble(double& m, int& e) const {
  mantissa_.ConvertToDouble(m, e);
  e += exponent_;
}

// Switch off: the estimate m 2^e of the mantissa comes from its top 96 bits,
// of which the top limb is nonzero, so the truncation costs below 2^-64
// relative; the conversion of the top 64 bits and the addition of the third
// limb are two roundings, each below 2^-53 relative in round to nearest and
// 2^-52 in a directed mode; the product by the sign is exact.  So
// |x - value| < 2^-51 |value| for x = f 2^k, 0.5 <= |f| < 1 (frexp of m,
// its exponent added to e and the float's exponent).  The margin 2^-50 in f
// is above 2^-50 relative to x.  The widened f is exact except when
// f + 2^-50 crosses 1 (one rounding of 2^-53, far inside the margin).  With
// the low-accuracy switch on only 64 bits of the mantissa enter, and these
// are estimates rather than bounds.
//
// Either switch: the bound, an exact m' 2^k' (the widened f, or the
// mantissa's bound pair), becomes a double by ScaledBound, rounded outward
// where it is not a double (beyond DBL_MAX, or below the normal range).  A
// mantissa estimate of 0 (an undefined number) keeps k = 0.
double Float::Bound(bool upper) const {
  if (zulexp_detail::NewApproximateEnabled()) {
    const std::pair<double, int> b = upper ? mantissa_.UpperBound() : mantissa_.LowerBound();
    return ScaledBound(b.first, static_cast<long long>(b.second) + exponent_, upper);
  }
  if (IsZero()) return 0.0;
  const std::pair<double, int> me = mantissa_.ConvertToDouble();
  int j = 0;
  const double f = std::frexp(me.first, &j);
  const long long k = f == 0 ? 0 : static_cast<long long>(j) + me.second + exponent_;
  return ScaledBound(upper ? f + 0x1p-50 : f - 0x1p-50, k, upper);
}

double Float::LowerBound() const { return Bound(/*upper=*/false); }
double Float::UpperBound() const { return Bound(/*upper=*/true); }

void Float::Visu() const {
  mantissa_.Visu();
  std::printf("\tExponent: %d\n", exponent_);
}
