// The aquarium in the running game: it opens at evolution 5, reads the saved record and the
// weight records, and reads a replaced state afresh.
#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/aquarium_state.h"
#include "game/fishing/fish_buffs.h"
#include "game/fishing/fish_inventory.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

TEST(GameAquarium, OpensByFlagOrEvolution) {
  SavedGameRig none(Json::object());
  EXPECT_FALSE(none.game->isAquariumUnlocked());
  SavedGameRig evolved(Json::parse(R"({"evolutionCount": 5})"));
  EXPECT_TRUE(evolved.game->isAquariumUnlocked());
  SavedGameRig flagged(Json::parse(R"({"aquarium": {"unlocked": true}})"));
  EXPECT_TRUE(flagged.game->isAquariumUnlocked());
}

TEST(GameAquarium, ReadsTheSaveAndALoadedStateAfresh) {
  SavedGameRig r(Json::parse(R"({
    "aquarium": {"housedFish": {"bobbit_worm": true}, "releasedShinyFishes": {"bobbit_worm": true}},
    "fishWeightRecords": [{"fishId": "bobbit_worm", "weightKg": 12.5, "caughtAt": 1},
                          {"fishId": "bobbit_worm", "weightKg": 30, "caughtAt": 2},
                          {"fishId": "fish_silver", "weightKg": 99, "caughtAt": 3}]
  })"));
  AquariumManager& aquarium = r.game->aquariumManager();
  EXPECT_DOUBLE_EQ(aquarium.getResonancePoints(), 10);
  EXPECT_DOUBLE_EQ(aquarium.getReferenceWeightKg("bobbit_worm"), 30);
  EXPECT_NEAR(aquarium.getShinyChanceMultiplier(), 1 + 0.04 + 0.003, 1e-12);

  Json next = Json::object();
  next["aquarium"] = Json::parse(R"({"housedFish": {"fish_silver": true}})");
  r.game->applyLoadedState(next, true);
  EXPECT_DOUBLE_EQ(r.game->aquariumManager().getResonancePoints(), 1);
}

// The aquarium, the inventory and the fish buffs meet in the game: a donation takes the copy
// from the inventory, houses it, and the milestones reach the buffs and the catch.
TEST(GameAquarium, ADonationTakesTheFishAndItsMilestonesReachTheBuffs) {
  SavedGameRig r(Json::parse(R"({"evolutionCount": 5,
    "fishInventory": [{"fishId": "fish_silver", "count": 11}, {"fishId": "perch_gold", "count": 1}],
    "lockedFish": ["perch_gold"]})"));
  Game& game = *r.game;
  game.currentMap = map_id::kAquarium;
  AquariumManager& aquarium = game.aquariumManager();
  // Ten silver fish are kept for the next rod: the eleventh may go, then none.
  ASSERT_TRUE(aquarium.donateFish("fish_silver", false));
  EXPECT_EQ(game.fishInventory().getFishSpeciesCount("fish_silver"), 10);
  EXPECT_TRUE(aquarium.isHoused("fish_silver"));
  EXPECT_FALSE(aquarium.donateFish("perch_gold", false)) << "a locked copy stays";
  EXPECT_EQ(game.fishInventory().getFishSpeciesCount("perch_gold"), 1);

  // The buff slots follow the aquarium's "third_buff_slot" milestone (10 points).
  EXPECT_EQ(game.fishBuffs().getMaxActiveFishBuffs(), 1);
  SavedGameRig rich(Json::parse(R"({"evolutionCount": 5, "aquarium": {"legacyResonanceMilestoneCount": 1}})"));
  EXPECT_EQ(rich.game->fishBuffs().getMaxActiveFishBuffs(), 2);
}

}  // namespace
}  // namespace qwib
