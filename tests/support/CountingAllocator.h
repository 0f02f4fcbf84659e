// Replaces the global allocation functions with counting ones.  Include in
// exactly one translation unit of a test program (an *_ownmain_test), and
// count only inside AllocationsDuring, so that the test framework's own
// allocations do not interfere.  ThrowsWhenFailingAt makes the k-th allocation of a
// counted call fail (operator new throws std::bad_alloc).
#pragma once

#include <cstdlib>
#include <new>

namespace zulexp_test {
inline bool g_counting = false;
inline long g_allocations = 0;
inline long g_fail_at = 0;  // 0: never

inline void* CountedAlloc(std::size_t n) noexcept {
  if (g_counting && ++g_allocations == g_fail_at) return nullptr;
  return std::malloc(n ? n : 1);
}

template <class F>
long AllocationsDuring(F&& f) {
  g_allocations = 0;
  g_counting = true;
  f();
  g_counting = false;
  return g_allocations;
}

// Runs f with its k-th allocation failing; true when f threw
// std::bad_alloc.
template <class F>
bool ThrowsWhenFailingAt(long k, F&& f) {
  g_fail_at = k;
  bool threw = false;
  try {
    AllocationsDuring(f);
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  g_counting = false;
  g_fail_at = 0;
  return threw;
}
}  // namespace zulexp_test

void* operator new(std::size_t n) {
  if (void* p = zulexp_test::CountedAlloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = zulexp_test::CountedAlloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return zulexp_test::CountedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return zulexp_test::CountedAlloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
