/*
 * Loads games from small JSON saves and checks the nest from two sides: the record in the game's
 * state and the manager that works on it. Each test builds its own SavedGameRig, drives the game
 * by a load, a time step, a purchase or an evolution reset, and reads the outcome back. Several
 * checks exist to show that state and manager still agree afterwards.
 */
#include <gtest/gtest.h>

#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/nest/nest_manager.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

TEST(GameNest, AWrongNestRecordLoadsAsAValidNest) {
  // Three values of the wrong type and one object with bad fields. For the object, tier 9 must
  // come down to at most 1 and the text forest must be saved again as an object with a trees
  // array.
  for (const Json& nest : {Json("a nest"), Json(7), Json::array(), Json{{"tier", 9}, {"forest", "x"}}}) {
    SavedGameRig r(Json{{"nest", nest}});
    ASSERT_NE(r.game->nestManager(), nullptr);
    const NestState& n = r.game->state().nest;
    EXPECT_LE(n.tier, 1);  // evolution 0 caps the tier at 1
    // Only a saved record unlocks the nest; a value of another type is no record.
    EXPECT_EQ(n.unlocked, nest.is_object());
    r.game->save(true);
    const Json saved = r.storedSave();
    ASSERT_TRUE(saved["nest"].is_object());
    EXPECT_TRUE(saved["nest"]["forest"]["trees"].is_array());
  }
}

TEST(GameNest, OldSavesTwigsMoveIntoTheNest) {
  // The twigs must be moved, not copied: 750 in the nest and 0 in the old counter, or they would
  // count twice.
  SavedGameRig r(Json{{"resources", {{"twigs", 750}}}, {"nest", {{"resources", {{"twigs", 0}}}}}});
  EXPECT_EQ(r.game->nestManager()->getNestTwigs(), 750);
  EXPECT_EQ(compareAmounts(r.game->state().resources.twigs, 0), 0);
  EXPECT_EQ(r.game->state().nest.resources["twigs"], 750);
}

TEST(GameNest, TheEvolutionRaisesTheTierAndEmptiesTheNest) {
  SavedGameRig r(Json{{"nest", {{"resources", {{"twigs", 500}}}, {"upgrades", {{"n_twig_value", 12}}}}}});
  EXPECT_FALSE(r.game->sparrowNestAllowed());
  // The count is raised by hand before the reset runs, so the reset already sees evolution 1 when
  // it settles the tier.
  r.game->state().evolutionCount = 1;
  r.game->onEvolutionReset();
  const NestState& n = r.game->state().nest;
  EXPECT_EQ(n.tier, 1);
  EXPECT_EQ(n.resources["twigs"], 0);
  EXPECT_TRUE(n.upgrades.empty());
  EXPECT_EQ(r.game->nestManager()->tier(), 1);
  EXPECT_TRUE(r.game->sparrowNestAllowed());
}

TEST(GameNest, TheForestGrowsOnTheNestMapAndTheStateFollows) {
  SavedGameRig r(Json{{"evolutionCount", 3}});
  r.game->currentMap = map_id::kNest;
  r.game->worldWidth = 1600;
  r.game->worldHeight = 2112;
  r.game->advanceTime(1000);
  const NestState& n = r.game->state().nest;
  EXPECT_EQ(n.forest.populationSeedVersion, 1);
  EXPECT_FALSE(n.forest.trees.empty());
  EXPECT_EQ(n.forest.trees.size(), r.game->nestManager()->getState().forest.trees.size());
  // Away from the nest the step still runs, in tenths of a second.
  r.game->currentMap = map_id::kMeadow;
  r.game->advanceTime(500);
  EXPECT_GT(r.game->nestManager()->getState().forest.trees.front().age, 0);
}

TEST(GameNest, ShopReadsAndPurchasesGoThroughTheManager) {
  SavedGameRig r(Json{{"nest", {{"resources", {{"twigs", 100}}}}}});
  EXPECT_EQ(r.game->getNestCultivationShopSnapshot().treeBoxStage, "box");
  // The save holds 100 twigs, exactly this price, so the purchase below can just be paid.
  EXPECT_EQ(r.game->getNestCultivationShopSnapshot().treeBoxCost, 100);
  ASSERT_TRUE(r.game->nestManager()->purchaseTreeBox());
  r.game->finalizeNestShopPurchase(true);
  EXPECT_EQ(r.game->state().nest.cultivation.treeBoxes.size(), 1u);
  EXPECT_FALSE(r.game->getNestRiversideShopSnapshot().visible);
  EXPECT_FALSE(r.game->nestManager()->purchaseRiversideUpgrade("lumberyard"));
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(GameNest, TimeAwayGrowsTheBoxesInTheLoadedRecord) {
  const double now = 1700000000000;
  SavedGameRig::Start start;
  start.wallClockMs = now;
  const Json box = {{"slotIndex", 0}, {"hp", 0}, {"respawnRemaining", 3}, {"collapseTimer", 0.5}};
  // The last activity lies 3600000 ms, or 3600 s, before the rig's clock. The box spends the first
  // 3 s respawning, which leaves 3600 - 3 = 3597 s of age.
  SavedGameRig r(
      Json{{"lastActiveAt", now - 3600000}, {"nest", {{"cultivation", {{"treeBoxes", Json::array({box})}}}}}}, start);
  const NestBoxTree& tree = r.game->state().nest.cultivation.treeBoxes.at(0).first;
  EXPECT_EQ(tree.hp, 12);
  EXPECT_NEAR(tree.age, 3597, 1);
}

}  // namespace
}  // namespace qwib
