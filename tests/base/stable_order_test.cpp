/*
 * Sorts small lists by key through stableSortBy, which reorders the vector in place, and through
 * stableOrder, which only returns the indices in sorted order. The tags show where equal keys
 * ended up.
 */
#include "game/base/stable_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qwib {
namespace {

struct Keyed {
  int key;
  std::string tag;
};

// Equal keys keep their first order; what only moves (a string, a unique pointer) survives the move.
TEST(StableOrder, SortsByTheKeyAndKeepsEqualOnesInOrder) {
  struct Case {
    std::vector<Keyed> in;
    std::string expected;
  };
  // In the mixed case key 1 holds b and e, key 2 holds d, and key 3 holds a, c and f, hence
  // "bedacf".
  const Case cases[] = {
      {{}, ""},
      {{{1, "a"}}, "a"},
      {{{3, "a"}, {1, "b"}, {3, "c"}, {2, "d"}, {1, "e"}, {3, "f"}}, "bedacf"},
      {{{5, "a"}, {4, "b"}, {3, "c"}, {2, "d"}, {1, "e"}}, "edcba"},
      {{{1, "a"}, {1, "b"}, {1, "c"}}, "abc"},
  };
  for (const Case& c : cases) {
    std::vector<Keyed> v = c.in;
    stableSortBy(v, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::string got;
    for (const Keyed& k : v) got += k.tag;
    EXPECT_EQ(got, c.expected);
  }

  // A unique_ptr can't be copied, so this compiles only while the sort moves its elements.
  std::vector<std::unique_ptr<int>> owned;
  for (int x : {2, 0, 1}) owned.push_back(std::make_unique<int>(x));
  stableSortBy(owned, [](const auto& a, const auto& b) { return *a < *b; });
  ASSERT_EQ(owned.size(), 3u);
  EXPECT_EQ(*owned[0], 0);
  EXPECT_EQ(*owned[2], 2);

  const std::vector<double> by = {0.5, -1, 0.5, -1};
  // The -1s at 1 and 3 come first, then the 0.5s at 0 and 2.
  EXPECT_EQ(stableOrder(by.size(), [&](uint32_t a, uint32_t b) { return by[a] < by[b]; }),
            (std::vector<uint32_t>{1, 3, 0, 2}));
}

}  // namespace
}  // namespace qwib
