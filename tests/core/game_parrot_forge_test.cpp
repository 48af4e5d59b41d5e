// The forge in a game loaded from a save: unlocked by milestone I, gold ore spent from
// `state.mine.goldOre`, tempers written into the mine's refinements, the automatic pass after
// aura arrives (and after a sale), and the window reached from the parrot menu's button and the gold-ore badge.
#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/expedition_manager.h"
#include "game/parrot/parrot_forge.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_manager.h"
#include "game/ui/parrot_forge/parrot_forge_ui.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Builds a save with 60 Spirit Aura and the three equipment slots at one rarity and level. The
// sacrificed points decide milestone I: the tests use 0 for locked and 5000 for reached.
Json forgeSave(double sacrificed, double gold, const char* rarity = "legendary", int level = 1) {
  Json save = Json::parse(R"({
    "expedition": {"saveVersion": 3, "unlocked": true,
                   "sacrifice": {"skillPointsSacrificed": 0, "commonMilestoneProgressVersion": 3}},
    "parrot": {"unlocked": true, "artifactInventory": [
      {"instanceId": "aura1", "name": "Spirit Aura", "count": 60}]},
    "mine": {"goldOre": 0, "highestArea": 5}
  })");
  save["expedition"]["sacrifice"]["skillPointsSacrificed"] = sacrificed;
  save["mine"]["goldOre"] = gold;
  Json slot = {{"rarity", rarity}, {"level", level}};
  save["parrot"]["equipmentUpgrades"] = {{"beak", slot}, {"armor", slot}, {"aura", slot}};
  return save;
}

// Gold ore is read from the mine record's extra keys. The pointer is used without a null check, so
// the save must hold goldOre, as those from forgeSave do.
double storedGold(Game& game) { return game.state().mine.keys.extra("goldOre")->get<double>(); }

TEST(GameParrotForge, MilestoneOneUnlocksTheForgeAndItsWindow) {
  // Common level 1 matters as much as the missing points, because a slot past it would keep the
  // forge open without the milestone.
  SavedGameRig locked(forgeSave(0, 0, "common"));
  EXPECT_FALSE(locked.game->isParrotForgeUnlocked());
  EXPECT_FALSE(locked.game->openParrotForge());
  EXPECT_FALSE(locked.page.dom.exists(ParrotForgeUI::kWindowId));

  SavedGameRig rig(forgeSave(5000, 0, "common"));
  Game& game = *rig.game;
  ASSERT_TRUE(game.isParrotForgeUnlocked());
  ASSERT_TRUE(game.openParrotForge("fusion"));
  EXPECT_EQ(game.parrotForgeUI()->activeTab(), "fusion");
  EXPECT_TRUE(game.isParrotForgeOpen());
  game.closeParrotForge();
  EXPECT_FALSE(rig.page.dom.exists(ParrotForgeUI::kWindowId));
}

TEST(GameParrotForge, ALegendaryUpgradeSpendsTheMinesGoldOreAndAShortOneChangesNothing) {
  // 8 ore is exactly what legendary level 1 to 2 costs. The first upgrade leaves 0, so the second
  // one has nothing to pay with.
  SavedGameRig rig(forgeSave(5000, 8));
  Game& game = *rig.game;
  ASSERT_TRUE(game.parrotForge().tryUpgradeEquipment("beak"));
  EXPECT_EQ(game.state().parrot.equipmentUpgrades.beak.level, 2);
  EXPECT_EQ(storedGold(game), 0);

  // The game is saved before and after the refused upgrade, and the parrot and mine records are
  // compared whole, which catches a change in a field that no single check names.
  game.save();
  const Json before = rig.storedSave();
  EXPECT_FALSE(game.parrotForge().tryUpgradeEquipment("armor"));
  EXPECT_EQ(game.state().parrot.equipmentUpgrades.armor.level, 1);
  EXPECT_EQ(storedGold(game), 0);
  game.save();
  EXPECT_EQ(rig.storedSave()["parrot"], before["parrot"]);
  EXPECT_EQ(rig.storedSave()["mine"], before["mine"]);
  // The message is looked for in the whole page body, since this test does not open the forge
  // window.
  EXPECT_NE(FakeDom::serialize(rig.page.dom.body()).find("NOT ENOUGH GOLD ORE"), std::string::npos);
}

TEST(GameParrotForge, ATemperIsWrittenIntoTheMinesRefinements) {
  // At legendary level 5 the same upgrade call writes a temper instead of a further level. It
  // costs 180 ore here: 200 - 180 = 20 remain.
  SavedGameRig rig(forgeSave(5000, 200, "legendary", 5));
  Game& game = *rig.game;
  ASSERT_TRUE(game.parrotForge().tryUpgradeEquipment("aura"));
  const Json* cycle = game.state().mine.keys.extra("expeditionCycle");
  ASSERT_NE(cycle, nullptr);
  EXPECT_EQ((*cycle)["refinements"]["aura"], 1);
  // The helper must read the same level as the raw JSON key checked just above, so writer and
  // reader agree on where a temper is kept.
  EXPECT_EQ(readEquipmentRefinementLevel(game.state().mine, EquipmentSlot::Aura), 1);
  EXPECT_EQ(storedGold(game), 20);
  game.save();
  EXPECT_EQ(rig.storedSave()["mine"]["expeditionCycle"]["refinements"]["aura"], 1);
}

TEST(GameParrotForge, AuraArrivingRunsTheAutomaticPass) {
  Json save = forgeSave(5000, 0, "legendary", 1);
  save["parrot"]["autoAuraConversion"] = {{"spirit_trash", true}};
  save["sunflowerUpgrades"] = {{"d_spirit_scouting", 5}, {"d_spirit_shell", 5}, {"d_spirit_momentum", 5}};
  SavedGameRig rig(save);
  Game& game = *rig.game;
  // The 60 saved and 40 added make 100 spirit_trash. The pass turns each 50 into one uncommon
  // aura, giving 2 and leaving 0.
  ASSERT_TRUE(game.parrotManager()->addAuraById("spirit_trash", 40));
  EXPECT_EQ(parrotAuraCount(&game.state().parrot, "spirit_trash"), 0);
  EXPECT_EQ(parrotAuraCount(&game.state().parrot, "uncommon_spirit_trash"), 2);
}

TEST(GameParrotForge, TheWindowsButtonsReachTheForgeAndEscapeSavedText) {
  Json save = forgeSave(5000, 0, "common", 1);
  // The instance id is itself markup. It must show up as text in the window, yet come back
  // unchanged when the item is clicked.
  save["parrot"]["artifactInventory"].push_back(
      {{"instanceId", "<img src=x onerror=alert(1)>"}, {"name", "Wooden Flute"}});
  SavedGameRig rig(save);
  Game& game = *rig.game;
  ASSERT_TRUE(game.openParrotForge());
  FakeDom::Node* window = rig.page.dom.find(ParrotForgeUI::kWindowId);
  ASSERT_NE(window, nullptr);
  // Finds the window anew for each press, so no node is kept across a click that may redraw it. A
  // failed ASSERT leaves only this lambda, and the test goes on after it.
  auto press = [&](const std::string& action, const std::string& attr = "", const std::string& value = "") {
    FakeDom::Node* top = rig.page.dom.find(ParrotForgeUI::kWindowId);
    FakeDom::Node* b = FakeDom::findFirst(*top, [&](FakeDom::Node& n) {
      return n.attribute("data-action") == action && (attr.empty() || n.attribute(attr) == value);
    });
    ASSERT_NE(b, nullptr) << action;
    DomEvent e;
    e.type = "click";
    rig.page.dom.dispatch(*b, e);
  };
  press("forge-upgrade", "data-slot", "beak");
  EXPECT_EQ(game.state().parrot.equipmentUpgrades.beak.level, 2);
  // Common level 1 to 2 costs 10 aura: 60 - 10 = 50.
  EXPECT_EQ(parrotAuraCount(&game.state().parrot, "spirit_trash"), 50);

  press("forge-tab", "data-tab", "infusion");
  EXPECT_EQ(game.parrotForgeUI()->activeTab(), "infusion");
  const std::string html = FakeDom::serialize(*rig.page.dom.find(ParrotForgeUI::kWindowId));
  // Only the unescaped form is looked for, because the escaped id may well be on the page.
  EXPECT_EQ(html.find("<img src=x"), std::string::npos);
  press("forge-item", "data-item-id", "<img src=x onerror=alert(1)>");
  // The selection must hold the raw id, not its escaped form, or it would no longer match the item
  // in the inventory.
  EXPECT_EQ(game.parrotForge().selectedInfuseArtifactInstanceId, "<img src=x onerror=alert(1)>");

  press("forge-close");
  EXPECT_FALSE(game.isParrotForgeOpen());
}

TEST(GameParrotForge, TheGoldOreBadgeOpensTheForge) {
  SavedGameRig rig(forgeSave(5000, 5, "common"));
  DomEvent click;
  click.type = "click";
  // The click goes to the badge with no window open, so the badge's own handler has to open the
  // forge.
  rig.page.dom.userEvent("badge-goldore", click);
  EXPECT_TRUE(rig.game->isParrotForgeOpen());
}

// Clicks the first forge button with the given action, narrowed to one attribute value if attr is
// given. The window must be open. A failed ASSERT ends only this helper, not the calling test.
void clickInForge(SavedGameRig& rig, const std::string& action, const std::string& attr = "",
                  const std::string& value = "", bool shift = false) {
  FakeDom::Node* top = rig.page.dom.find(ParrotForgeUI::kWindowId);
  ASSERT_NE(top, nullptr);
  FakeDom::Node* b = FakeDom::findFirst(*top, [&](FakeDom::Node& n) {
    return n.attribute("data-action") == action && (attr.empty() || n.attribute(attr) == value);
  });
  ASSERT_NE(b, nullptr) << action << " " << value;
  DomEvent e;
  e.type = "click";
  e.shiftKey = shift;
  rig.page.dom.dispatch(*b, e);
}

TEST(GameParrotForge, ThreeRaresFuseFromTheWindowIntoOneEpic) {
  Json save = forgeSave(5000, 0, "common", 2);
  Json& items = save["parrot"]["artifactInventory"];
  items.push_back({{"instanceId", "r1"}, {"name", "Wooden Flute"}});
  items.push_back({{"instanceId", "r2"}, {"name", "Spirit Vest"}});
  items.push_back({{"instanceId", "r3"}, {"name", "Spirit Feather"}});
  // 200 rare auras are the exact price of the fusion, so the count must be 0 afterwards.
  items.push_back({{"instanceId", "aura2"}, {"name", "Rare Spirit Aura"}, {"count", 200}});
  SavedGameRig rig(save);
  Game& game = *rig.game;
  ASSERT_TRUE(game.openParrotForge("fusion"));
  for (const char* id : {"r1", "r2", "r3"}) clickInForge(rig, "forge-item", "data-item-id", id);
  // The slots keep the order in which the items were clicked.
  EXPECT_EQ(game.parrotForge().fusionSlotIds(), (std::vector<std::string>{"r1", "r2", "r3"}));
  clickInForge(rig, "forge-fuse");
  const ParrotState& parrot = game.state().parrot;
  for (const char* id : {"r1", "r2", "r3"}) EXPECT_EQ(findParrotItem(parrot, id), nullptr);
  EXPECT_EQ(parrotAuraCount(&parrot, "rare_spirit_trash"), 0);
  // The new artifact is the last entry of the inventory. The test does not fix which one it is, so
  // it looks the name up in the catalogue and checks only the rarity.
  const ArtifactDefinition* made = findArtifactByName(parrot.artifactInventory.back().name);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::string(made->rarity), "epic");
  EXPECT_TRUE(game.parrotForge().fusionSlotIds().empty());
}

TEST(GameParrotForge, WithoutMilestoneOneOnlyTheEquipmentTabOpens) {
  // Progress past common I keeps the forge open to a parrot whose milestone was reset.
  SavedGameRig rig(forgeSave(5000, 0, "common", 2));
  Game& game = *rig.game;
  ASSERT_TRUE(game.openParrotForge("auto"));
  // The points are taken away while the window is open, so the tab clicks below must check the
  // milestone themselves and not rely on how the forge was opened.
  game.expeditionManager().record().sacrifice["skillPointsSacrificed"] = 0;
  EXPECT_FALSE(game.isParrotForgeUnlocked());
  clickInForge(rig, "forge-tab", "data-tab", "fusion");
  // The refused click leaves the tab that was open before, and the reason appears on the page.
  EXPECT_EQ(game.parrotForgeUI()->activeTab(), "auto");
  EXPECT_NE(FakeDom::serialize(rig.page.dom.body()).find("MILESTONE I REQUIRED"), std::string::npos);
  clickInForge(rig, "forge-tab", "data-tab", "body");
  EXPECT_EQ(game.parrotForgeUI()->activeTab(), "body");
}

TEST(GameParrotForge, SellingForAuraRunsTheAutomaticPassToo) {
  Json save = forgeSave(5000, 0, "legendary", 1);
  // 49 is one short of a batch of 50. The egg's sale brings the missing aura, and the pass must
  // then turn all 50 into one uncommon aura.
  save["parrot"]["artifactInventory"][0]["count"] = 49;
  save["parrot"]["artifactInventory"].push_back({{"instanceId", "egg"}, {"name", "Forest Egg"}});
  save["parrot"]["autoAuraConversion"] = {{"spirit_trash", true}};
  save["sunflowerUpgrades"] = {{"d_spirit_scouting", 5}, {"d_spirit_shell", 5}, {"d_spirit_momentum", 5}};
  SavedGameRig rig(save);
  ASSERT_TRUE(rig.game->sellArtifact("egg"));
  EXPECT_EQ(parrotAuraCount(&rig.game->state().parrot, "spirit_trash"), 0);
  EXPECT_EQ(parrotAuraCount(&rig.game->state().parrot, "uncommon_spirit_trash"), 1);
}

TEST(GameParrotForge, TheConverterTakesTheSlidersBatchesOnRelease) {
  Json save = forgeSave(5000, 0, "legendary", 1);
  // 149 holds two full batches of 50 and 49 over, so converting two batches must leave 49.
  save["parrot"]["artifactInventory"][0]["count"] = 149;
  SavedGameRig rig(save);
  Game& game = *rig.game;
  ASSERT_TRUE(game.openParrotForge());
  EXPECT_EQ(game.parrotForgeUI()->selectedMaterialId(), "aura1");
  FakeDom& dom = rig.page.dom;
  // Sets the slider's value before sending the event, in the order a browser does it, so the
  // handler finds the new value in place.
  auto slide = [&](const char* type, const char* value) {
    dom.setAttribute(ParrotForgeUI::kBatchSliderId, "value", value);
    DomEvent e;
    e.type = type;
    dom.userEvent(ParrotForgeUI::kBatchSliderId, e);
  };
  // The pointer goes down first, which marks the slider as held until the change event sent
  // further down.
  DomEvent down;
  down.type = "pointerdown";
  dom.userEvent(ParrotForgeUI::kBatchSliderId, down);
  slide("input", "2");
  // Held: an aura gain waits, and the slider is still the one under the pointer.
  FakeDom::Node* held = dom.find(ParrotForgeUI::kBatchSliderId);
  ASSERT_TRUE(game.parrotManager()->addAuraById("rare_spirit_trash", 1));
  // Comparing node pointers shows that the window was not redrawn: a redraw would put a new slider
  // under the pointer and break the drag.
  EXPECT_EQ(dom.find(ParrotForgeUI::kBatchSliderId), held);
  slide("change", "2");
  EXPECT_EQ(game.parrotForgeUI()->batchCount(), 2);
  // Text that is no number must leave the last valid choice of 2 batches in place.
  slide("change", "NaN");
  EXPECT_EQ(game.parrotForgeUI()->batchCount(), 2);
  clickInForge(rig, "forge-aura-action");
  EXPECT_EQ(parrotAuraCount(&game.state().parrot, "spirit_trash"), 49);
  EXPECT_EQ(parrotAuraCount(&game.state().parrot, "uncommon_spirit_trash"), 2);
}

TEST(GameParrotForge, EpicSlotsWaitingOnTheMineShowTheHintInsteadOfTheCards) {
  // All slots stand at epic level 5, the parrot has 2 Reqwib and the mine entrance is still
  // closed. Together these replace the upgrade cards with the hint and its travel button.
  Json save = forgeSave(5000, 0, "epic", 5);
  save["parrot"]["reqwibCount"] = 2;
  save["mine"]["highestArea"] = 0;
  save["floorOneMineEntranceOpened"] = false;
  SavedGameRig rig(save);
  Game& game = *rig.game;
  ASSERT_TRUE(game.openParrotForge());
  std::string html = FakeDom::serialize(*rig.page.dom.find(ParrotForgeUI::kWindowId));
  EXPECT_EQ(html.find("forge-upgrade"), std::string::npos);
  EXPECT_NE(html.find("sealed mine entrance"), std::string::npos);
  EXPECT_NE(html.find("forge-travel"), std::string::npos);
  // One Reqwib fewer: the cards again, the evolution behind its gate.
  game.state().parrot.reqwibCount = 1;
  // The state was changed directly, so the open window has to be told to draw itself again.
  game.refreshParrotForgeIfOpen();
  html = FakeDom::serialize(*rig.page.dom.find(ParrotForgeUI::kWindowId));
  EXPECT_NE(html.find("MINE: DEFEAT THE AREA 1 GIANT ORE"), std::string::npos);
}

}  // namespace
}  // namespace qwib
