// The aquarium in the running game: it opens at evolution 5, reads the saved record and the
// weight records, and reads a replaced state afresh.
#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/aquarium_state.h"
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

}  // namespace
}  // namespace qwib
