// GMP oracle for the exact number types: exact conversions of big integers,
// exact binary floats and (mantissa, exponent) pairs to mpz/mpq, and random
// operands that favour carries, borrows and zero limbs.
#pragma once

#include <gmp.h>
#include <gmpxx.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "numbers/ZULExpBigIntegerTS.h"
#include "numbers/ZULExpExactAccessInternal.h"
#include "numbers/ZULExpFloatRingExtensionTS.h"

namespace oracle {

using Access = zulexp_detail::ExactNumberAccess;
using Limbs = std::vector<unsigned int>;

inline mpz_class MagnitudeOf(const Limbs& l) {
  mpz_class r;
  if (!l.empty()) mpz_import(r.get_mpz_t(), l.size(), -1, sizeof(unsigned int), 0, 0, l.data());
  return r;
}

// The signed value of a defined big integer.
inline mpz_class ToMpz(const ZULExpBigIntegerTS& x) {
  mpz_class r = MagnitudeOf(Access::Limbs(x));
  return x.Sign() < 0 ? mpz_class(-r) : r;
}

// The trimmed limbs of |v|.
inline Limbs LimbsOf(const mpz_class& v) {
  Limbs out((mpz_sizeinbase(v.get_mpz_t(), 2) + 31) / 32 + 1);
  std::size_t count = 0;
  mpz_export(out.data(), &count, -1, sizeof(unsigned int), 0, 0, v.get_mpz_t());
  out.resize(count);
  return out;
}

inline mpq_class Scaled(mpq_class q, long e) {
  if (e > 0) mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  if (e < 0) mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  return q;
}

inline mpq_class ToMpq(const ZULExpFloatRingExtensionTS& x) {
  return Scaled(mpq_class(ToMpz(Access::Mantissa(x))), Access::Exponent(x));
}

// m * 2^e exactly (m finite).
inline mpq_class PairValue(double m, long e) { return Scaled(mpq_class(m), e); }

inline int Sgn(const mpz_class& v) { return sgn(v); }

// A magnitude of n limbs with a nonzero top limb; limbs drawn from patterns
// that stress carries and borrows (all ones, zero, single bits, random).
inline Limbs RandomLimbs(std::mt19937_64& rng, std::size_t n) {
  Limbs l(n);
  for (auto& x : l) {
    switch (rng() % 6) {
      case 0:
        x = 0xFFFFFFFFu;
        break;
      case 1:
        x = 0;
        break;
      case 2:
        x = 1u << (rng() % 32);
        break;
      default:
        x = static_cast<unsigned int>(rng());
        break;
    }
  }
  while (l.back() == 0) l.back() = static_cast<unsigned int>(rng());
  return l;
}

inline ZULExpSign_t RandomSign(std::mt19937_64& rng) { return rng() % 2 ? ZULExpPOSITIVE : ZULExpNEGATIVE; }

// A double with random bits anywhere in the finite range, subnormals and
// zeros included, biased towards small exponent differences from `near` so
// that sums cancel and carry.
inline double RandomDouble(std::mt19937_64& rng, double near = 1.0) {
  for (;;) {
    std::uint64_t bits = rng();
    switch (rng() % 8) {
      case 0:
        bits &= (std::uint64_t{1} << 52) - 1;
        break;   // subnormal or zero
      case 1: {  // close to `near`
        const std::uint64_t nb = std::bit_cast<std::uint64_t>(near);
        bits = (nb & ~(std::uint64_t{0xFF})) ^ (bits & 0xFF) ^ ((rng() % 2) << 63);
        break;
      }
      case 2:
        bits &= 0x800FFFFFFFFFFFFFull;
        bits |= (1023ull + rng() % 64 - 32) << 52;
        break;
      default:
        break;
    }
    const double d = std::bit_cast<double>(bits);
    if (std::isfinite(d)) return d;
  }
}

}  // namespace oracle
