// The machine words the limb arithmetic of the exact types works in: 32-bit
// limbs, least significant first, read and written two at a time as 64-bit
// words, and 128-bit words for the products and the short sums; and the
// making and cutting of the limb vectors of fresh results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zulexp_detail {

static_assert(sizeof(unsigned int) == 4, "limbs are 32-bit");
using Limbs = std::vector<unsigned int>;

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

// ---------------------------------------------------------------- fresh results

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
  const unsigned int* p = r.data();
  while (n > 0 && p[n - 1] == 0) --n;
  // erase rather than resize: only the shortening code, inlined.
  r.erase(r.begin() + static_cast<std::ptrdiff_t>(n), r.end());
}

}  // namespace zulexp_detail
