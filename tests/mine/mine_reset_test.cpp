// The mine at a pigeon evolution: a well-used mine goes back to the start and keeps
// only the crow's reqwibs.
#include "game/mine/mine_reset.h"

#include <gtest/gtest.h>

#include "game/base/amounts.h"
#include "game/economy/resources_state.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_state.h"
#include "game/parrot/parrot_state.h"
#include "mine_test_levels.h"

namespace qwib {
namespace {

// Fills the mine with progress of many kinds, resets it, then checks three groups: what returns to
// its starting value, what must survive, and what a second reset does.
TEST(MineEvolutionReset, AUsedMineReturnsToDefaultsKeepingTheReqwibs) {
  MineState mine;
  ASSERT_TRUE(readValue(Json::parse(R"({
      "highestArea": 4, "goldOre": 17, "crowLevel": 33, "crowXp": 900, "crowTrainingLevel": 40,
      "crowReqwibCount": 5, "crowReqwibLegacyCount": 3, "crowDamageLevel": 12, "bossRespawnAt": 99,
      "expeditionCycle": {"version": 1, "projects": 2, "refinements": {"beak": 4}},
      "campaign": {"version": 2, "freeTreasureClaimed": true, "areaMilestones": {"2": 3}},
      "someFutureKey": "kept"})"),
                        mine));
  ResourcesState resources;
  readValue(Json::parse(R"({"bruteOre": 123456, "popcorn": 7})"), resources);
  MapMineLevels levels;
  levels.shop["m_mining_power"] = 9;
  ParrotState parrot;
  // The reset works on the caller's objects, so the results are read from the same mine and
  // resources below.
  resetMineForEvolution({mine, resources, levels, &parrot, true});

  EXPECT_EQ(compareAmounts(resources.bruteOre, 0), 0);
  EXPECT_EQ(compareAmounts(resources.popcorn, 7), 0) << "other resources are not the mine's";
  EXPECT_EQ(mine.highestArea, 0);
  EXPECT_EQ(mine.goldOre, 0);
  EXPECT_EQ(mine.crowLevel, 1);
  EXPECT_EQ(mine.crowXp, 0);
  // A field left unset counts as the starting value here, so the reset may either clear it or
  // write 1.
  EXPECT_EQ(mine.crowTrainingLevel.value_or(1), 1);
  EXPECT_EQ(mine.crowDamageLevel, 0);
  EXPECT_EQ(mine.bossRespawnAt.value_or(0), 0);
  // The campaign must still exist after the reset, but with its claims and milestones gone.
  ASSERT_TRUE(mine.campaign);
  EXPECT_FALSE(mine.campaign->freeTreasureClaimed);
  EXPECT_TRUE(mine.campaign->areaMilestones.empty());
  // Having no cycle at all is as good as an empty one.
  if (mine.expeditionCycle) {
    EXPECT_EQ(mine.expeditionCycle->projects, 0);
    EXPECT_EQ(mineRefinementLevel(mine, "beak"), 0);
  }
  EXPECT_EQ(mine.crowReqwibCount, 5);
  EXPECT_EQ(mine.crowReqwibLegacyCount, 3);
  // Keys the mine does not know are carried through the reset, so their data is not lost.
  ASSERT_NE(mine.keys.extra("someFutureKey"), nullptr);
  // A second reset changes nothing more.
  const Json once = toJson(mine);
  resetMineForEvolution({mine, resources, levels, &parrot, true});
  EXPECT_EQ(toJson(mine), once);
}

TEST(MineEvolutionReset, MineLevelIds) {
  for (const char* id : {"m_mining_power", "m_ore_value", "d_mine_work_perch"}) EXPECT_TRUE(isMineLevelId(id)) << id;
  // "d_minecraft" matters most: it begins like a mine node but lacks the underscore after
  // "d_mine".
  for (const char* id : {"p_value", "d_seed_feeder", "d_minecraft", "mine"}) EXPECT_FALSE(isMineLevelId(id)) << id;
}

}  // namespace
}  // namespace qwib
