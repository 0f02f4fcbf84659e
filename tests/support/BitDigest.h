// FNV-1a over the bit patterns of doubles and integers: a short fingerprint
// of everything a computation returned, signs of zero included, for the
// bit-for-bit regression tests.
#pragma once

#include <bit>
#include <cstdint>

namespace zulexp_test {

class BitDigest {
 public:
  void Add(double x) { AddBits(std::bit_cast<std::uint64_t>(x)); }
  void Add(int n) { AddBits(static_cast<std::uint64_t>(static_cast<std::uint32_t>(n))); }
  void AddBits(std::uint64_t b) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= (b >> (8 * i)) & 0xff;
      h_ *= 0x100000001b3ull;
    }
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace zulexp_test
