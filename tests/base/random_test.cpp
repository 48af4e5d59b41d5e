/*
 * Random's draws follow from its state alone, so a seed or a saved state replays them, and each
 * kind of draw keeps to its range.
 */
#include "game/base/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qwib {
namespace {

TEST(Random, ASeedOrASavedStateReplaysTheSequence) {
  Random a(123);
  std::vector<double> first;
  for (int i = 0; i < 5; ++i) first.push_back(a.next());
  Random b(123);
  for (double value : first) EXPECT_EQ(b.next(), value);

  // Saved before the draw, so that c, seeded otherwise, must repeat that very draw.
  const uint64_t saved = a.state();
  const uint32_t next = a.nextUint32();
  Random c(999);
  c.setState(saved);
  EXPECT_EQ(c.nextUint32(), next);
  EXPECT_NE(Random(124).next(), first[0]);
}

TEST(Random, DrawsStayInTheirRanges) {
  Random random(7);
  std::set<int64_t> dice;
  for (int i = 0; i < 2000; ++i) {
    const double u = random.next();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    const int64_t d = random.nextInt(-2, 3);
    ASSERT_GE(d, -2);
    ASSERT_LE(d, 3);
    dice.insert(d);
    ASSERT_LT(random.below(36), 36u);
  }
  // Both ends are included: -2 to 3 makes six values.
  EXPECT_EQ(dice.size(), 6u);
  EXPECT_EQ(random.nextInt(5, 5), 5);
  // A reversed range gives its first bound.
  EXPECT_EQ(random.nextInt(5, 1), 5);
  EXPECT_EQ(random.below(0), 0u);
}

}  // namespace
}  // namespace qwib
