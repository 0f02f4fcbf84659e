// The drivers' storage for prepared curves and pair states: elements that
// never move (their records and lists point at them), construction order
// kept, a given-back slot reused, every element destroyed exactly once in
// reverse order, also when a constructor throws.
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "intersect/ZULExpDriversInternal.h"

namespace {

using ZULMathExp::ZULExpStableArena;

// Neither copyable nor movable, like a pair state; large like one, so that
// a block holds few of them and the tests cross many block boundaries.
struct Tracked {
  Tracked(int v, std::vector<int>& log) : value(v), self(this), destroyed(&log) {
    if (v < 0) throw std::runtime_error("refused");
  }
  ~Tracked() { destroyed->push_back(value); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  int value;
  const Tracked* self;
  std::vector<int>* destroyed;
  char payload[3000] = {};
};

TEST(StableArena, ElementsStayInPlaceInOrderAndDieInReverse) {
  std::vector<int> destroyed;
  std::vector<const Tracked*> where;
  {
    ZULExpStableArena<Tracked> arena;
    for (int k = 0; k < 500; ++k) where.push_back(&arena.EmplaceBack(k, destroyed));
    int k = 0;
    arena.ForEach([&](Tracked& t) {
      EXPECT_EQ(t.value, k);
      EXPECT_EQ(&t, where[static_cast<std::size_t>(k)]);
      EXPECT_EQ(t.self, &t);
      ++k;
    });
    EXPECT_EQ(k, 500);
    EXPECT_TRUE(destroyed.empty());
  }
  ASSERT_EQ(destroyed.size(), 500u);
  for (int k = 0; k < 500; ++k) EXPECT_EQ(destroyed[static_cast<std::size_t>(k)], 499 - k);
}

// The drivers' pattern: build a state, keep it or give it back at once.
TEST(StableArena, GivenBackSlotsAreReusedAndKeptOnesStay) {
  std::vector<int> destroyed;
  std::vector<int> kept;
  {
    ZULExpStableArena<Tracked> arena;
    const Tracked* last_given_back = nullptr;
    for (int k = 0; k < 400; ++k) {
      Tracked& t = arena.EmplaceBack(k, destroyed);
      if (last_given_back != nullptr) {
        EXPECT_EQ(&t, last_given_back) << k;
      }
      if (k % 3 == 0) {
        kept.push_back(k);
        last_given_back = nullptr;
      } else {
        last_given_back = &t;
        arena.PopBack();
        EXPECT_EQ(destroyed.back(), k);
      }
    }
    std::vector<int> seen;
    arena.ForEach([&](Tracked& t) { seen.push_back(t.value); });
    EXPECT_EQ(seen, kept);
    // Popping down across block boundaries and filling again.
    for (std::size_t k = 0; k < 100; ++k) arena.PopBack();
    for (int k = 1000; k < 1100; ++k) arena.EmplaceBack(k, destroyed);
    seen.clear();
    arena.ForEach([&](Tracked& t) { seen.push_back(t.value); });
    ASSERT_EQ(seen.size(), kept.size());
    for (std::size_t k = 0; k < seen.size(); ++k)
      EXPECT_EQ(seen[k], k + 100 < kept.size() ? kept[k] : 1000 + static_cast<int>(k + 100 - kept.size()));
    destroyed.clear();
  }
  EXPECT_EQ(destroyed.size(), kept.size());
}

TEST(StableArena, AThrowingConstructorLeavesTheArenaWhole) {
  std::vector<int> destroyed;
  {
    ZULExpStableArena<Tracked> arena;
    for (int k = 0; k < 7; ++k) arena.EmplaceBack(k, destroyed);
    EXPECT_THROW(arena.EmplaceBack(-1, destroyed), std::runtime_error);
    arena.EmplaceBack(7, destroyed);
    std::vector<int> seen;
    arena.ForEach([&](Tracked& t) { seen.push_back(t.value); });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  }
  EXPECT_EQ(destroyed, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
}

}  // namespace
