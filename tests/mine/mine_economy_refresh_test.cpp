// The mine economy's refresh: at once when due or forced, else pending until 250 ms passed on a
// visible page; a hidden page only marks it pending.
#include "game/mine/mine_economy_refresh.h"

#include <gtest/gtest.h>

namespace qwib {
namespace {

TEST(MineEconomyRefresh, RunsAtMostEvery250MsAndFlushesWhatWaited) {
  MineEconomyRefresh r;
  EXPECT_TRUE(r.request(1000, false)) << "the first runs at once";
  EXPECT_FALSE(r.request(1100, false));
  EXPECT_TRUE(r.pending());
  EXPECT_FALSE(r.flushDue(1200, false)) << "not before 250 ms";
  EXPECT_TRUE(r.flushDue(1250, false));
  EXPECT_FALSE(r.pending());
  EXPECT_FALSE(r.flushDue(2000, false)) << "nothing waits";
  EXPECT_TRUE(r.request(1260, false, true)) << "forced runs at once";
}

TEST(MineEconomyRefresh, AHiddenPageOnlyMarksItPending) {
  MineEconomyRefresh r;
  EXPECT_FALSE(r.request(0, true, true));
  EXPECT_FALSE(r.flushDue(5000, true));
  EXPECT_TRUE(r.pending());
  EXPECT_TRUE(r.flushDue(5000, false)) << "the page shows again";
}

}  // namespace
}  // namespace qwib
