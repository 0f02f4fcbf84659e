// ZULExpAlgebraicNumber<T>: a coordinate of a computed point over a cascade
// number type T: undefined, a plain T, a rational number p/q or a quadratic
// number (a root of a t^2 - 2 b t + c = 0).  The pair kernels hold one per
// coordinate of a candidate point and per number type; the type and its
// operations are internal to the library.
//
// The three members share one storage: only the one that `kind` selects is
// alive (none for an undefined number), so that making, copying and
// destroying a number costs its own kind only.  Every operation dispatches
// on `kind`: 0 undefined, 1 plain, 2 rational, and any other value
// quadratic; reading a member of another kind is an error.  A number goes
// from undefined to a defined kind once, when a computed coordinate is
// stored into it.  `kind` may be read freely; writing it is for tests that
// try kind values beyond the enumeration on a quadratic number (they still
// select the quadratic member).
//
// Over the filtered types every member is trivially copyable, and so is
// the number: a copy is a copy of its bytes.  Over the exact type a copy or
// an assignment constructs the source's member (an assignment between
// numbers of one kind assigns it); an assignment that throws leaves the
// target undefined.
//
// Each operation on an undefined number throws a constant string naming the
// operation; nothing in the library catches it.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "numbers/ZULExpFloatRingExtensionTS.h"
#include "numbers/ZULExpNumberOpsInternal.h"
#include "numbers/ZULExpQuadraticNumber.h"
#include "numbers/ZULExpQuadraticNumberImplInternal.h"
#include "numbers/ZULExpRationalNumber.h"

enum ZULExpNumberKind : std::int32_t {
  ZULExpNUMBERUNDEF = 0,
  ZULExpNUMBERPLAIN = 1,
  ZULExpNUMBERRATIONAL = 2,
  ZULExpNUMBERQUADRATIC = 3,
};

#if defined(__clang__) && __clang_major__ < 16
#define ZULEXP_CONDITIONALLY_TRIVIAL 0
#else
#define ZULEXP_CONDITIONALLY_TRIVIAL 1
#endif

template <class T>
class ZULExpAlgebraicNumber {
  // Trivial special members over the filtered types, chosen by constraints
  // on them.  clang before 16 cannot choose between constrained
  // destructors, so there (the fuzzing build) every T takes the general
  // members.
  static constexpr bool kTrivial = ZULEXP_CONDITIONALLY_TRIVIAL && std::is_trivially_copyable_v<T> &&
                                   std::is_trivially_copyable_v<ZULExpRationalNumber<T>> &&
                                   std::is_trivially_copyable_v<ZULExpQuadraticNumber<T>> &&
                                   std::is_trivially_destructible_v<T>;

 public:
  ZULExpAlgebraicNumber() noexcept : kind(ZULExpNUMBERUNDEF) {}  // undefined
  explicit ZULExpAlgebraicNumber(const T& x) : kind(ZULExpNUMBERPLAIN), plain(x) {}
  explicit ZULExpAlgebraicNumber(T&& x) : kind(ZULExpNUMBERPLAIN), plain(std::move(x)) {}
  explicit ZULExpAlgebraicNumber(const ZULExpRationalNumber<T>& r) : kind(ZULExpNUMBERRATIONAL), rational(r) {}
  explicit ZULExpAlgebraicNumber(ZULExpRationalNumber<T>&& r)
      : kind(ZULExpNUMBERRATIONAL), rational(std::move(r)) {}
  explicit ZULExpAlgebraicNumber(const ZULExpQuadraticNumber<T>& q) : kind(ZULExpNUMBERQUADRATIC), quadratic(q) {}
  explicit ZULExpAlgebraicNumber(ZULExpQuadraticNumber<T>&& q)
      : kind(ZULExpNUMBERQUADRATIC), quadratic(std::move(q)) {}

#if ZULEXP_CONDITIONALLY_TRIVIAL
  ZULExpAlgebraicNumber(const ZULExpAlgebraicNumber&) requires kTrivial = default;
  ZULExpAlgebraicNumber(ZULExpAlgebraicNumber&&) noexcept requires kTrivial = default;
  ZULExpAlgebraicNumber& operator=(const ZULExpAlgebraicNumber&) requires kTrivial = default;
  ZULExpAlgebraicNumber& operator=(ZULExpAlgebraicNumber&&) noexcept requires kTrivial = default;
  ~ZULExpAlgebraicNumber() requires kTrivial = default;
#define ZULEXP_GENERAL_MEMBER requires(!kTrivial)
#else
#define ZULEXP_GENERAL_MEMBER
#endif

  ZULExpAlgebraicNumber(const ZULExpAlgebraicNumber& other) ZULEXP_GENERAL_MEMBER : kind(ZULExpNUMBERUNDEF) {
    ConstructFrom(other);
  }
  ZULExpAlgebraicNumber(ZULExpAlgebraicNumber&& other) noexcept ZULEXP_GENERAL_MEMBER : kind(ZULExpNUMBERUNDEF) {
    ConstructFrom(std::move(other));
  }
  ZULExpAlgebraicNumber& operator=(const ZULExpAlgebraicNumber& other) ZULEXP_GENERAL_MEMBER {
    if (this != &other) AssignFrom(other);
    return *this;
  }
  ZULExpAlgebraicNumber& operator=(ZULExpAlgebraicNumber&& other) noexcept ZULEXP_GENERAL_MEMBER {
    if (this != &other) AssignFrom(std::move(other));
    return *this;
  }
  ~ZULExpAlgebraicNumber() ZULEXP_GENERAL_MEMBER { Destroy(); }
#undef ZULEXP_GENERAL_MEMBER

  ZULExpNumberKind kind;
  union {
    T plain;
    ZULExpRationalNumber<T> rational;
    ZULExpQuadraticNumber<T> quadratic;
  };

 private:
  static int Slot(ZULExpNumberKind k) noexcept {
    return k == ZULExpNUMBERUNDEF ? 0 : k == ZULExpNUMBERPLAIN ? 1 : k == ZULExpNUMBERRATIONAL ? 2 : 3;
  }
  void Destroy() noexcept {
    switch (Slot(kind)) {
      case 1:
        plain.~T();
        break;
      case 2:
        rational.~ZULExpRationalNumber<T>();
        break;
      case 3:
        quadratic.~ZULExpQuadraticNumber<T>();
        break;
      default:
        break;
    }
    kind = ZULExpNUMBERUNDEF;
  }
  // *this is undefined; constructs other's member (copied or moved as
  // Other is), then takes other's kind.
  template <class Other>
  void ConstructFrom(Other&& other) {
    switch (Slot(other.kind)) {
      case 1:
        ::new (static_cast<void*>(&plain)) T(std::forward<Other>(other).plain);
        break;
      case 2:
        ::new (static_cast<void*>(&rational)) ZULExpRationalNumber<T>(std::forward<Other>(other).rational);
        break;
      case 3:
        ::new (static_cast<void*>(&quadratic)) ZULExpQuadraticNumber<T>(std::forward<Other>(other).quadratic);
        break;
      default:
        return;
    }
    kind = other.kind;
  }
  template <class Other>
  void AssignFrom(Other&& other) {
    const int slot = Slot(kind);
    if (slot != 0 && slot == Slot(other.kind)) {
      if (slot == 1) {
        plain = std::forward<Other>(other).plain;
      } else if (slot == 2) {
        rational = std::forward<Other>(other).rational;
      } else {
        quadratic = std::forward<Other>(other).quadratic;
      }
      kind = other.kind;
      return;
    }
    Destroy();
    ConstructFrom(std::forward<Other>(other));
  }
};

// x - y, of the same kind as x:
//   plain: x - y;  rational: (p - y q) / q;
//   quadratic: the root of the shifted equation a t^2 - 2 (b - y a) t
//   + ((y y) a - (2 y) b + c) = 0, same flag, no twin.
// Throws "Operator - on ZULExpNUMBERUNDEF".
template <class T>
ZULExpAlgebraicNumber<T> operator-(const ZULExpAlgebraicNumber<T>& x, const T& y) {
  switch (x.kind) {
    case ZULExpNUMBERUNDEF:
      throw "Operator - on ZULExpNUMBERUNDEF";
    case ZULExpNUMBERPLAIN:
      return ZULExpAlgebraicNumber<T>(x.plain - y);
    case ZULExpNUMBERRATIONAL: {
      T p = y * x.rational.denominator;
      p = x.rational.numerator - p;
      return ZULExpAlgebraicNumber<T>(ZULExpRationalNumber<T>(std::move(p), T(x.rational.denominator)));
    }
    default: {
      const ZULExpQuadraticNumber<T>& q = x.quadratic;
      T b = q.b - y * q.a;
      T c = y * y;
      c *= q.a;
      c -= zulexp_detail::TimesPowerOfTwo(y, 1) * q.b;
      c += q.c;
      return ZULExpAlgebraicNumber<T>(
          ZULExpQuadraticNumber<T>(T(q.a), std::move(b), std::move(c), q.is_minus_root));
    }
  }
}

// s x, of the same kind as x: plain x s; rational (p s) / q; quadratic
// MultiplyByScalar(q, s, sign_of_s).  The sign is used by the quadratic kind
// only.  Throws "MultiplyByScalar ZULExpNUMBERUNDEF".
template <class T>
ZULExpAlgebraicNumber<T> MultiplyByScalar(const ZULExpAlgebraicNumber<T>& x, const T& s,
                                          ZULExpSign_t sign_of_s) {
  switch (x.kind) {
    case ZULExpNUMBERUNDEF:
      throw "MultiplyByScalar ZULExpNUMBERUNDEF";
    case ZULExpNUMBERPLAIN:
      return ZULExpAlgebraicNumber<T>(x.plain * s);
    case ZULExpNUMBERRATIONAL:
      return ZULExpAlgebraicNumber<T>(
          ZULExpRationalNumber<T>(x.rational.numerator * s, T(x.rational.denominator)));
    default:
      return ZULExpAlgebraicNumber<T>(MultiplyByScalar(x.quadratic, s, sign_of_s));
  }
}

namespace zulexp_detail {

// ZULExpCompareNumbers below, every pair of kinds.
template <class T>
ZULExpSign_t CompareAnyKinds(const ZULExpAlgebraicNumber<T>& x, const ZULExpAlgebraicNumber<T>& y) {
  if (x.kind == ZULExpNUMBERUNDEF || y.kind == ZULExpNUMBERUNDEF) throw "Compare ZULExpNUMBERUNDEF";
  switch (x.kind) {
    case ZULExpNUMBERPLAIN:
      switch (y.kind) {
        case ZULExpNUMBERPLAIN:
          return zulexp_detail::CompareSign(x.plain, y.plain);
        case ZULExpNUMBERRATIONAL:
          return Negate(ZULExpCompareNumbers(y.rational, x.plain));
        default:
          return Negate(ZULExpCompareNumbers(y.quadratic, x.plain));
      }
    case ZULExpNUMBERRATIONAL:
      switch (y.kind) {
        case ZULExpNUMBERPLAIN:
          return ZULExpCompareNumbers(x.rational, y.plain);
        case ZULExpNUMBERRATIONAL:
          return ZULExpCompareNumbers(x.rational, y.rational);
        default:
          return Negate(ZULExpCompareNumbers(y.quadratic, x.rational));
      }
    default:
      switch (y.kind) {
        case ZULExpNUMBERPLAIN:
          return ZULExpCompareNumbers(x.quadratic, y.plain);
        case ZULExpNUMBERRATIONAL:
          return ZULExpCompareNumbers(x.quadratic, y.rational);
        default:
          return ZULExpCompareNumbers(x.quadratic, y.quadratic);
      }
  }
}

}  // namespace zulexp_detail

// sgn(x - y), -2 when a filtered type cannot decide.  Throws
// "Compare ZULExpNUMBERUNDEF" if either is undefined (x examined first).
// The comparison of a computed crossing (rational) with a curve's defining
// coordinate (plain), the placement's own, is written here to be inlined
// into the kernels; every other pair of kinds goes through CompareAnyKinds.
template <class T>
inline ZULExpSign_t ZULExpCompareNumbers(const ZULExpAlgebraicNumber<T>& x, const ZULExpAlgebraicNumber<T>& y) {
  if (x.kind == ZULExpNUMBERRATIONAL && y.kind == ZULExpNUMBERPLAIN) return ZULExpCompareNumbers(x.rational, y.plain);
  return zulexp_detail::CompareAnyKinds(x, y);
}

// offset + an approximation of x.  Throws "ToDouble ZULExpNUMBERUNDEF".
//   ZULExpDynamic:  plain value + offset; rational p.value / q.value + offset;
//                   quadratic ToDouble(refined, offset, q).
//   ZULExpInterval: the same on midpoints (lower + upper) * 0.5, quadratic
//                   ToDouble(false, offset, q).
//   exact:          the exact conversions below and the exact quadratic one.
// Defined out of line (the double arithmetic is compiled with the library's
// floating-point options); instantiated for the three types.
template <class T>
double ToDouble(bool refined, double offset, const ZULExpAlgebraicNumber<T>& x);

// Exact plain and rational conversions (switch = the calling thread's
// new-approximation switch):
//   plain x:  switch off: Estimate(x) + offset; on: the largest double not
//             above the exact offset + x (its LowerBound), whatever `refined`.
//   p/q:      unless refined and the switch are both on:
//             Estimate(p) / Estimate(q) + offset; otherwise the largest double
//             not above the exact offset + p/q, by bisection of an interval
//             enclosure (formed under its own ZULExpRounding guard) with exact
//             signs.  A zero denominator gives the IEEE quotient of the
//             estimates (an infinity or NaN) in both forms.
double ToDouble(bool refined, double offset, const ZULExpFloatRingExtensionTS& x);
double ToDouble(bool refined, double offset, const ZULExpRationalNumber<ZULExpFloatRingExtensionTS>& r);
