// Heap use of ZULExpFPExpansion, seen through replaced global allocation
// functions: expansions of up to E::kNbInlineComponents components never
// allocate, an operation on operands of up to five components (whose
// scratch fits on the stack) allocates at most the one block of a longer
// result, and copies and moves of longer expansions own their blocks.
//
// Only allocations made while an AllocationWindow is open are counted, so
// the test framework's own allocations never enter the count; assertions are
// made after the window is closed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "predicates/ZULExpFPExpansion.h"

namespace {

bool g_counting = false;
long g_allocations = 0;
long g_live = 0;  // blocks allocated in a window and not yet released

void* CountedAllocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  if (g_counting) {
    ++g_allocations;
    ++g_live;
  }
  return p;
}

void CountedRelease(void* p) {
  if (p == nullptr) return;
  if (g_counting) --g_live;
  std::free(p);
}

class AllocationWindow {
 public:
  AllocationWindow() {
    g_allocations = 0;
    g_live = 0;
    g_counting = true;
  }
  ~AllocationWindow() { g_counting = false; }
  // Closes the window early; returns the allocations made in it.
  long Close() {
    g_counting = false;
    return g_allocations;
  }
};

}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { CountedRelease(p); }
void operator delete[](void* p) noexcept { CountedRelease(p); }
void operator delete(void* p, std::size_t) noexcept { CountedRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedRelease(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }

namespace {

using E = ZULExpFPExpansion;

constexpr int kInline = E::kNbInlineComponents;

// Renormalized expansions of 1 to 5 components with leading components of
// comparable size, so that sums and products of two of them come out both
// shorter and longer than five components, and products of sparse ones
// longer than kInline.
std::vector<E> ShortExpansions() {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(1, 2);
  std::vector<E> out;
  for (int n = 1; n <= 5; ++n) {
    for (int k = 0; k < 6; ++k) {
      E e(unit(rng) * (k % 2 ? -1 : 1));
      double scale = 1;
      while (e.NbComponents() < n) {
        // Gaps of 54 to 56 bits for k < 3, 54 to 93 for k = 3, 4, and 180
        // for k = 5: a product of a k = 5 operand and a dense one has
        // about as many components as partial products.
        const int gap = k < 3 ? 54 + static_cast<int>(rng() % 3) : k < 5 ? 54 + static_cast<int>(rng() % 40) : 180;
        scale = std::ldexp(scale, -gap);
        e += E(unit(rng) * scale);
      }
      if (e.NbComponents() == n) out.push_back(e);
    }
  }
  return out;
}

// Runs op in a window; returns allocations, and checks that every block
// allocated for the result is released with it.
template <class Op>
std::pair<long, int> Allocations(Op op, long* leaked) {
  AllocationWindow window;
  int n;
  {
    const E r = op();
    n = r.NbComponents();
  }
  *leaked = g_live;
  return {window.Close(), n};
}

TEST(ZULExpFPExpansionAllocationTest, ShortOperandsAllocateOnlyLongResults) {
  const std::vector<E> operands = ShortExpansions();
  ASSERT_GE(operands.size(), 25u);
  long cases = 0, long_results = 0;
  // clang-format off
  const std::vector<std::pair<const char*, E (*)(const E&, const E&)>> ops = {
      {"a + b", [](const E& x, const E& y) { return x + y; }},
      {"a - b", [](const E& x, const E& y) { return x - y; }},
      {"a * b", [](const E& x, const E& y) { return x * y; }},
      {"b0 * a", [](const E& x, const E& y) { return y.Component(0) * x; }},
      {"a + b0", [](const E& x, const E& y) { return x + y.Component(0); }},
      {"a += b", [](const E& x, const E& y) { E r(x); r += y; return r; }},
      {"a -= b", [](const E& x, const E& y) { E r(x); r -= y; return r; }},
      {"copy", [](const E& x, const E&) { E r(x); return r; }},
      {"move", [](const E& x, const E&) { E t(x); E r(std::move(t)); return r; }},
      {"assign", [](const E& x, const E& y) { E r(y); r = x; return r; }},
      {"Abs", [](const E& x, const E&) { return x.Abs(); }},
      {"-a", [](const E& x, const E&) { return -x; }},
      {"Mult", [](const E& x, const E& y) { return E::Mult(x.Component(0), y.Component(0)); }},
      {"Sum", [](const E& x, const E& y) { return E::Sum(x.Component(0), y.Component(0)); }},
      {"Sub", [](const E& x, const E& y) { return E::Sub(x.Component(0), y.Component(0)); }},
  };
  // clang-format on
  for (const E& a : operands) {
    for (const E& b : operands) {
      for (const auto& [name, op] : ops) {
        long leaked;
        const auto [count, n] = Allocations([&] { return op(a, b); }, &leaked);
        // Short operands work in stack scratch: a result of up to kInline
        // components needs no block, a longer one exactly one.
        EXPECT_EQ(count, n <= kInline ? 0 : 1) << name << " with " << a.NbComponents() << " and " << b.NbComponents()
                                         << " components, result " << n;
        EXPECT_EQ(leaked, 0) << name;
        long_results += n > kInline;
        ++cases;
      }
    }
    for (int q = 0; q <= 2; ++q) {
      long leaked;
      const auto inv = Allocations([&] { return a.Inverse(q); }, &leaked);
      EXPECT_EQ(inv.first, 0) << "Inverse(" << q << ") of " << a.NbComponents() << " components";
      const auto root = Allocations([&] { return a.Abs().SquareRoot(q); }, &leaked);
      EXPECT_EQ(root.first, 0) << "SquareRoot(" << q << ") of " << a.NbComponents() << " components";
      cases += 2;
    }
  }
  EXPECT_GT(long_results, 0);  // the fixture does reach the heap path
  std::printf("allocation cases: %ld (%ld with results of more than %d components)\n", cases, long_results,
              kInline);
}

// n components lead, lead 2^-gap, lead 2^-2gap, ... (gap > 53: none overlap).
E Spread(double lead, int n, int gap) {
  E e(lead);
  for (int i = 1; i < n; ++i) e += E(std::ldexp(lead, -gap * i));
  return e;
}

TEST(ZULExpFPExpansionAllocationTest, LongExpansionsOwnTheirBlocks) {
  // Lengths above the object's capacity: a block of max(n, 1.5 kInline)
  // is the first one a short expansion takes.
  const int first_block = kInline + kInline / 2;
  const E longer = Spread(0x1p900, kInline + 4, 60);
  const E shorter = Spread(0x3p900, kInline + 2, 61);
  const E longest = Spread(-0x5p900, first_block + 2, 59);
  ASSERT_EQ(longer.NbComponents(), kInline + 4);
  ASSERT_EQ(shorter.NbComponents(), kInline + 2);
  ASSERT_EQ(longest.NbComponents(), first_block + 2);

  long copy_allocs, move_allocs, reuse_allocs, grow_allocs, live_after;
  int moved_from_size, copy_size, target_size;
  {
    AllocationWindow window;
    {
      E copy(longer);  // one block
      copy_allocs = g_allocations;
      E moved(std::move(copy));  // takes the block over
      move_allocs = g_allocations - copy_allocs;
      moved_from_size = copy.NbComponents();  // NOLINT(bugprone-use-after-move)
      const long before = g_allocations;
      moved = shorter;  // fits the block of kInline + 4: reused
      reuse_allocs = g_allocations - before;
      target_size = moved.NbComponents();
      E small(1.0);
      small = shorter;  // from the object to a block of first_block
      small = longer;   // fits that block
      small = longest;  // grows to max(first_block + 2, 1.5 first_block)
      grow_allocs = g_allocations - before - reuse_allocs;
      copy_size = small.NbComponents();
      E assigned(2.0);
      assigned = std::move(small);  // heap block taken over, no allocation
    }
    live_after = g_live;  // everything allocated in the window is released
    window.Close();
  }
  EXPECT_EQ(copy_allocs, 1);
  EXPECT_EQ(move_allocs, 0);
  EXPECT_EQ(moved_from_size, 0);
  EXPECT_EQ(reuse_allocs, 0);
  EXPECT_EQ(target_size, kInline + 2);
  EXPECT_EQ(grow_allocs, 2);
  EXPECT_EQ(copy_size, first_block + 2);
  EXPECT_EQ(live_after, 0);
  EXPECT_EQ(longer.NbComponents(), kInline + 4);  // the sources are intact
  EXPECT_EQ(shorter.NbComponents(), kInline + 2);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
