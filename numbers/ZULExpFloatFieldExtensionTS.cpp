#include "numbers/ZULExpFloatFieldExtensionTS.h"

#include <cmath>
#include <utility>

using Float = ZULExpFloatRingExtensionTS;
using Field = ZULExpFloatFieldExtensionTS;

namespace {

int StoredExponent(const Float& x) { return static_cast<int>(x.GetLog2()); }

}  // namespace

Field::ZULExpFloatFieldExtensionTS(double x)
    : numerator_(std::fabs(x)), denominator_(1.0), sign_(x == 0 ? 0 : (x > 0 ? 1 : -1)) {}

Field::ZULExpFloatFieldExtensionTS(Float&& n, Float&& d, int s)
    : numerator_(std::move(n)), denominator_(std::move(d)), sign_(s) {
  Normalize();
}

Field::ZULExpFloatFieldExtensionTS(const Float& n, const Float& d, int s)
    : numerator_(n), denominator_(d), sign_(s) {
  Normalize();
}

void Field::swap(Field& other) noexcept {
  numerator_.swap(other.numerator_);
  denominator_.swap(other.denominator_);
  std::swap(sign_, other.sign_);
}

int Field::GetMaxExponent() const {
  const int n = StoredExponent(numerator_), d = StoredExponent(denominator_);
  return n > d ? n : d;
}

void Field::Normalize() {
  if (numerator_.IsZero()) {
    numerator_ = Float(0.0);
    denominator_ = Float(1.0);
    sign_ = 0;
    return;  // 0 and -52: inside the band
  }
  // A negative part hands its sign to the sign field (an undefined part keeps
  // its -2, as FlipSign leaves it).
  if (numerator_.IsNegative()) {
    numerator_.FlipSign();
    sign_ = -sign_;
  }
  if (denominator_.IsNegative()) {
    denominator_.FlipSign();
    sign_ = -sign_;
  }
  // One rescaling towards the band [-120, 150]: by 2^(150 - m), limited to
  // 2^-850 from far above and to 2^1000 (asked as 2^1150) from far below.  An
  // exponent below -10^6 marks something no single shift can repair.
  const int m = GetMaxExponent();
  if (static_cast<double>(m) < -1e6) return;
  if (m < -1000) {
    ShiftExponents(1150);
  } else if (m > 1000) {
    ShiftExponents(150 - 1000);
  } else if (m < -120 || m > 150) {
    ShiftExponents(150 - m);
  }
}

void Field::ShiftExponents(int k) {
  if (k > 1000) k = 1000;
  if (k < -1000) k = -1000;
  if (k == 0) return;
  // 2^|k| as a double, exactly: powers 2^30 by repeated products, then the
  // remaining 2^(|k| mod 30); 2^-|k| is its exact reciprocal for |k| <= 1000.
  int n = k < 0 ? -k : k;
  double factor = 1.0;
  for (; n >= 30; n -= 30) factor *= 0x1p30;
  factor *= static_cast<double>(1u << n);
  if (k < 0) factor = 1.0 / factor;
  const Float f(factor);
  numerator_ *= f;
  denominator_ *= f;
}

Field::operator double() const {
  // The mantissas' own estimates, the two exponents folded into one ldexp
  // so that the quotient stays finite while the parts lie far outside the
  // double range.
  double m1, m2;
  int e1, e2;
  numerator_.ConvertToDouble(m1, e1);  // e1 includes the stored exponent
  denominator_.ConvertToDouble(m2, e2);
  return std::ldexp(m1 / m2, e1 - e2) * static_cast<double>(sign_);
}

// Both signs nonzero.  With the signs apart, sx nx/dx + sy ny/dy is
// sx (nx dy + ny dx) / (dx dy) for equal signs and sx (nx dy - ny dx) / (dx dy)
// otherwise; the normalisation moves a negative numerator's sign out.  Equal
// denominators (one exact comparison) save the two cross products.
Field Field::Combine(const Field& x, const Field& y, bool subtract) {
  const bool add_magnitudes = (x.sign_ == y.sign_) != subtract;
  if (x.denominator_.compare(y.denominator_) != 0) {
    Float p = x.numerator_ * y.denominator_;
    const Float q = y.numerator_ * x.denominator_;
    if (add_magnitudes) {
      p += q;
    } else {
      p -= q;
    }
    return Field(std::move(p), x.denominator_ * y.denominator_, x.sign_);
  }
  Float n = add_magnitudes ? x.numerator_ + y.numerator_ : x.numerator_ - y.numerator_;
  return Field(std::move(n), Float(x.denominator_), x.sign_);
}

Field operator+(const Field& x, const Field& y) {
  if (x.sign_ == 0) return y;
  if (y.sign_ == 0) return x;
  return Field::Combine(x, y, false);
}

Field operator-(const Field& x, const Field& y) {
  if (x.sign_ == 0) {
    if (y.sign_ == 0) return Field(Float(0.0), Float(1.0), 0);
    return Field(y.numerator_, y.denominator_, -y.sign_);
  }
  if (y.sign_ == 0) return x;
  return Field::Combine(x, y, true);
}

int Field::compare(const Field& y) const {
  if (sign_ != y.sign_) return sign_ > y.sign_ ? 1 : -1;
  if (sign_ == 0) return 0;
  if (denominator_.compare(y.denominator_) != 0) return (*this - y).sign_;
  const int c = numerator_.compare(y.numerator_);
  return sign_ < 0 ? -c : c;
}
