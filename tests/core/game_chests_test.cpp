// The chests' glue in a game loaded from a save: the window opens on the expedition's artifact
// chests, a batch takes its chests from the expedition's counters, selling pays aura.
#include <gtest/gtest.h>

#include "game/data/artifact_catalogue.h"
#include "game/expedition/expedition_manager.h"
#include "game/parrot/chest_apply.h"
#include "game/parrot/chest_resolution.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_manager.h"
#include "game/ui/chest_window/chest_opening_ui.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Every test here starts from these seven chests, five common and two rare. The rare count is the
// limit that the batch test runs into.
const Json kChestSave = Json::parse(R"({
  "expedition": {"equipmentChests": {"common": 5, "rare": 2}}
})");

TEST(GameChests, TheWindowOpensOnTheExpeditionsArtifactChests) {
  SavedGameRig rig(kChestSave);
  Game& game = *rig.game;
  EXPECT_EQ(game.getTotalOpenableChestCount(), 7);
  ASSERT_TRUE(game.openChestWindow("rare"));
  EXPECT_TRUE(rig.page.dom.exists(ChestOpeningUI::kWindowId));
  game.closeChestWindow();
  EXPECT_FALSE(game.isChestWindowOpen());
}

// Three rewards from rare chests meet only two such chests. The third is dropped: it neither
// drives the counter below zero nor draws on the five common chests, and the parrot gets two
// harps, not three.
TEST(GameChests, ABatchTakesItsChestsFromTheExpedition) {
  SavedGameRig rig(kChestSave);
  Game& game = *rig.game;
  const ChestTypeConfig& rare = *findChestTypeConfig("equipment_rare");
  const ChestReward harp = chestArtifactReward(*findArtifactById("harp"), rare, 1);
  const auto applied = game.applyChestRewardsBatch({harp, harp, harp});
  EXPECT_EQ(applied.size(), 2u) << "two rare chests were held";
  EXPECT_EQ(game.expeditionManager().getEquipmentChestCounts(true).of("rare"), 0);
  EXPECT_EQ(game.expeditionManager().getEquipmentChestCounts(true).of("common"), 5);
  EXPECT_EQ(countParrotItemsNamed(&game.state().parrot, "Tempest Harp"), 2);
  // Common chests remain, so the window may or may not open when asked for rare. The check fails
  // only if it opens and still counts a rare chest.
  EXPECT_FALSE(game.openChestWindow("rare") && game.getChestOpeningCounts().of("equipment_rare") > 0);
}

// The flute is added directly, without opening a chest, so the aura paid can come only from the
// sale.
TEST(GameChests, SellingPaysTheAuraValue) {
  SavedGameRig rig(kChestSave);
  Game& game = *rig.game;
  ASSERT_TRUE(game.parrotManager()->addArtifactToParrotInventory(*findArtifactById("flute")));
  // Instance ids are not known beforehand, so the id is read from the newest entry. It is copied
  // because the sale removes that entry.
  const std::string id = game.state().parrot.artifactInventory.back().instanceId;
  EXPECT_FALSE(game.sellArtifact("<script>x</script>"));
  ASSERT_TRUE(game.sellArtifact(id));
  EXPECT_EQ(findParrotItem(game.state().parrot, id), nullptr);
  EXPECT_EQ(parrotAuraCount(&game.state().parrot, "rare_spirit_trash"), 1);
}

TEST(GameChests, RewardFloatsMergeAndShowAfterEightyMilliseconds) {
  SavedGameRig rig(kChestSave);
  Game& game = *rig.game;
  auto shown = [&rig] { return FakeDom::serialize(rig.page.dom.body()); };
  game.queueChestRewardFloat("Forest Egg", 1, "#b0b0b0");
  // Same label and colour as the float before, so the amounts merge: 1 + 2.4 = 3.4, shown as the
  // whole number 3. The zero and NaN amounts below must produce no text at all.
  game.queueChestRewardFloat("Forest Egg", 2.4, "#b0b0b0");
  game.queueChestRewardFloat("Nothing", 0, "#b0b0b0");
  game.queueChestRewardFloat("Nothing", NAN, "#b0b0b0");
  // One millisecond short of the 80 ms delay, so nothing may be in the page yet. The next advance
  // brings the total to 179 ms, past the delay.
  rig.page.timers.advance(79);
  EXPECT_EQ(shown().find("Forest Egg"), std::string::npos);
  rig.page.timers.advance(100);
  EXPECT_NE(shown().find("+3 Forest Egg"), std::string::npos);
  EXPECT_EQ(shown().find("Nothing"), std::string::npos);
}

}  // namespace
}  // namespace qwib
