// The machine words the limb arithmetic of the exact types works in: 32-bit
// limbs, least significant first, read and written two at a time as 64-bit
// words, and 128-bit words for the products and the short sums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zulexp_detail {

static_assert(sizeof(unsigned int) == 4, "limbs are 32-bit");

__extension__ typedef unsigned __int128 U128;

// Limbs p[0], p[1] as one 64-bit word, p[0] the low half (little-endian, so
// the word is read and written in place through memcpy).
inline std::uint64_t Load64(const unsigned int* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store64(unsigned int* p, std::uint64_t v) noexcept { std::memcpy(p, &v, sizeof v); }

// The magnitude of the limbs p[0, n), n <= 2, as one 64-bit word.
inline std::uint64_t Word(const unsigned int* p, std::size_t n) noexcept {
  if (n == 2) return Load64(p);
  return n == 0 ? 0 : p[0];
}

}  // namespace zulexp_detail
