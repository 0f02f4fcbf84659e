// Heap use of ZULExpFPExpansion, seen through replaced global allocation
// functions: expansions of up to five components never allocate, an
// operation on such operands allocates at most the one block of a longer
// result, and copies and moves of longer expansions own their blocks.
//
// Only allocations made while an AllocationWindow is open are counted, so
// the test framework's own allocations never enter the count; assertions are
// made after the window is closed.
#include <gtest/gtest.h>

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

// Renormalized expansions of 1 to 5 components with leading components of
// comparable size, so that sums and products of two of them come out both
// shorter and longer than five components.
std::vector<E> ShortExpansions() {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(1, 2);
  std::vector<E> out;
  for (int n = 1; n <= 5; ++n) {
    for (int k = 0; k < 6; ++k) {
      E e(unit(rng) * (k % 2 ? -1 : 1));
      double scale = 1;
      while (e.NbComponents() < n) {
        scale = std::ldexp(scale, -(54 + static_cast<int>(rng() % (k < 3 ? 3 : 40))));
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
        // Short operands work in stack scratch: a result of up to five
        // components needs no block, a longer one exactly one.
        EXPECT_EQ(count, n <= 5 ? 0 : 1) << name << " with " << a.NbComponents() << " and " << b.NbComponents()
                                         << " components, result " << n;
        EXPECT_EQ(leaked, 0) << name;
        long_results += n > 5;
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
  std::printf("allocation cases: %ld (%ld with results of more than five components)\n", cases, long_results);
}

TEST(ZULExpFPExpansionAllocationTest, LongExpansionsOwnTheirBlocks) {
  E nine(1.0);
  for (int i = 1; i < 9; ++i) nine += E(std::ldexp(1.0, -60 * i));
  E seven(3.0);
  for (int i = 1; i < 7; ++i) seven += E(std::ldexp(-1.0, -70 * i));
  ASSERT_EQ(nine.NbComponents(), 9);
  ASSERT_EQ(seven.NbComponents(), 7);

  long copy_allocs, move_allocs, reuse_allocs, grow_allocs, live_after;
  int moved_from_size, copy_size, target_size;
  {
    AllocationWindow window;
    {
      E copy(nine);  // one block
      copy_allocs = g_allocations;
      E moved(std::move(copy));  // takes the block over
      move_allocs = g_allocations - copy_allocs;
      moved_from_size = copy.NbComponents();  // NOLINT(bugprone-use-after-move)
      const long before = g_allocations;
      moved = seven;  // 7 <= capacity 9: the block is reused
      reuse_allocs = g_allocations - before;
      target_size = moved.NbComponents();
      E small(1.0);
      small = seven;  // from the object to a block of max(7, 1.5 * 5) = 7
      small = nine;   // grows to max(9, 1.5 * 7) = 10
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
  EXPECT_EQ(target_size, 7);
  EXPECT_EQ(grow_allocs, 2);
  EXPECT_EQ(copy_size, 9);
  EXPECT_EQ(live_after, 0);
  EXPECT_EQ(nine.NbComponents(), 9);  // the sources are intact
  EXPECT_EQ(seven.NbComponents(), 7);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
