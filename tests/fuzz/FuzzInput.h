// Decoding of the fuzzers' bytes into finite doubles, points and curves,
// biased toward the configurations where exact geometry is hard: small
// integers, values repeated exactly (shared points), values moved by a few
// ulps, powers of two and their neighbours, and huge and tiny magnitudes.
// A property violation aborts through FUZZ_CHECK with a message on stderr.
//
// Bytes run out gracefully: every read past the end gives 0, so each input
// decodes to something.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zulexp_fuzz {

// Set by a target to print the input it decoded (hexadecimal floats) when a
// property fails, so that the report is the reproducer.
inline void (*g_describe)() = nullptr;

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
  if (g_describe != nullptr) g_describe();
  std::abort();
}

#define FUZZ_CHECK(cond)                                                \
  do {                                                                  \
    if (!(cond)) ::zulexp_fuzz::Fail(#cond, __FILE__, __LINE__);        \
  } while (0)

// x moved by k ulps toward +infinity (k > 0) or -infinity, staying finite.
inline double MoveUlps(double x, int k) {
  for (; k > 0; --k) x = std::nextafter(x, HUGE_VAL);
  for (; k < 0; ++k) x = std::nextafter(x, -HUGE_VAL);
  return std::isfinite(x) ? x : std::copysign(0x1.fffffffffffffp1023, x);
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool Bit() { return (Byte() & 1) != 0; }
  std::int8_t SignedByte() { return static_cast<std::int8_t>(Byte()); }
  std::uint64_t Word64() {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w |= std::uint64_t{Byte()} << (8 * i);
    return w;
  }
  bool Exhausted() const { return pos_ >= size_; }

  // A finite double.  Each value read is remembered, so that later ones can
  // repeat it exactly or step a few ulps from it.
  double Double() {
    double x = 0.0;
    const std::uint8_t kind = Byte();
    switch (kind % 8) {
      case 0:  // a small integer
        x = SignedByte();
        break;
      case 1:  // a small integer times a power of two
        x = std::ldexp(static_cast<double>(SignedByte()), SignedByte() % 64);
        break;
      case 2:  // any bit pattern; non-finite ones become the largest double
        x = std::bit_cast<double>(Word64());
        if (!std::isfinite(x)) x = std::copysign(0x1.fffffffffffffp1023, x);
        break;
      case 3:  // an earlier value exactly
        x = Earlier();
        break;
      case 4:  // an earlier value moved by -4 .. 4 ulps
        x = MoveUlps(Earlier(), SignedByte() % 5);
        break;
      case 5:  // a power of two (any exponent, subnormals included), or a neighbour
        x = MoveUlps(std::ldexp(Bit() ? -1.0 : 1.0, static_cast<int>(Byte() % 2100) - 1074), SignedByte() % 3);
        break;
      case 6:  // a 16-bit integer scaled to any magnitude
        x = std::ldexp(static_cast<double>(static_cast<std::int16_t>(Byte() | (Byte() << 8))),
                       static_cast<int>(Byte() % 2100) - 1074 - 15);
        if (!std::isfinite(x)) x = std::copysign(0x1.fffffffffffffp1023, x);
        break;
      default:  // a small integer moved by a few ulps
        x = MoveUlps(static_cast<double>(SignedByte() % 16), SignedByte() % 5);
        break;
    }
    history_[count_++ % kHistory] = x;
    return x;
  }

 private:
  static constexpr int kHistory = 16;
  double Earlier() {
    if (count_ == 0) return 0.0;
    const int n = count_ < kHistory ? count_ : kHistory;
    return history_[(count_ - 1 - Byte() % n) % kHistory];
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  double history_[kHistory] = {};
  int count_ = 0;
};

}  // namespace zulexp_fuzz
