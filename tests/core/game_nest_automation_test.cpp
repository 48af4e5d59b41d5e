// The nest's automation controls in the running game on the fake page: the shop tree's auto-buy
// toggle from the second tier on the popcorn and seed trees, and the AUTO floating button per map.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/browser/fake/fake_dom.h"
#include "game/core/game.h"
#include "game/economy/upgrades/shop_tree_model.h"
#include "game/economy/upgrades/shop_tree_panel.h"
#include "game/nest/nest_manager.h"
#include "game/nest/nest_rules.h"
#include "game/nest/nest_state.h"
#include "game/ui/hud/floating_button_layout.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/shop_panel_frame.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Starts from the default nest record, so a case differs from it just by the tier, the unlock and
// the seen intro. The nest is copied into the save at the end; a caller that wants more changes
// edits save["nest"] on the result.
Json automationSave(double tier, double evolution) {
  Json save = Json::object();
  save["evolutionCount"] = evolution;
  Json nest = toJson(createDefaultNestState());
  nest["unlocked"] = true;
  nest["tier"] = tier;
  nest["forest"]["hasSeenIntro"] = true;
  save["nest"] = nest;
  return save;
}

// A missing element gives a readable text instead of a null dereference, so a failed comparison
// says what went wrong.
std::string textOf(SavedGameRig& rig, std::string_view id) {
  FakeDom::Node* node = rig.page.dom.find(id);
  return node ? node->textContent() : "<missing>";
}

// The click starts the panel's slide, and the tab's content is checked after both halves of it.
// The timers therefore run through the slide out and the slide in before the forced update draws
// the tree. Tab names are lower case here, as in the button ids, while the game's own calls take
// "P" and "S".
void openTab(SavedGameRig& rig, std::string_view tab) {
  rig.page.dom.click("tab-btn-" + std::string(tab));
  rig.page.timers.advance(ShopPanelFrame::kSlideOutMs + ShopPanelFrame::kSlideInMs);
  rig.game->updateUpgradeTree(true);
}

TEST(GameNestAutomation, TheShopTreesAutoBuyToggleShowsFromTheSecondTierOnThePopcornAndSeedTrees) {
  struct Case {
    double tier;
    const char* tab;
    bool shown;
  };
  // Tiers 1 and 2 sit on either side of the threshold for both trees. The "pr" row keeps tier 2
  // and changes the tab, which shows that the tier alone does not bring the toggle.
  for (const Case& c : {Case{1, "p", false}, Case{1, "s", false}, Case{2, "p", true}, Case{2, "s", true},
                        Case{2, "pr", false}, Case{3, "p", true}}) {
    SavedGameRig rig(automationSave(c.tier, 6));
    openTab(rig, c.tab);
    // Without a drawn tree the rows that expect no toggle would pass for the wrong reason.
    ASSERT_TRUE(rig.page.dom.exists("upgrade-tree")) << c.tab;
    EXPECT_EQ(rig.page.dom.exists("shop-upgrade-automation"), c.shown) << "tier " << c.tier << " tab " << c.tab;
  }
}

TEST(GameNestAutomation, TheToggleFlipsTheNestsSwitchAndRebuildsTheTree) {
  for (const char* tab : {"p", "s"}) {
    SavedGameRig rig(automationSave(2, 6));
    Game& game = *rig.game;
    openTab(rig, tab);
    const bool seeds = std::string(tab) == "s";
    // Asks the manager again at each call, so the same lambda serves before and after the clicks.
    const auto enabled = [&] {
      return seeds ? game.nestManager()->isAutoSeedsEnabled() : game.nestManager()->isAutoPopcornEnabled();
    };
    ASSERT_FALSE(enabled());
    const std::string id(ShopTreePanel::kAutomationButtonId);
    EXPECT_EQ(textOf(rig, id), "OFF");
    // The count is compared with its value before the click, since opening the tab may already
    // have rebuilt the tree. One click must add exactly one rebuild.
    const int before = game.shopTree().rebuilds();
    rig.page.dom.click(id);
    EXPECT_TRUE(enabled()) << tab;
    EXPECT_EQ(game.shopTree().rebuilds(), before + 1);
    EXPECT_EQ(textOf(rig, id), "ON");
    EXPECT_TRUE(rig.page.dom.hasClass(id, "is-on"));
    // Read with no copy or save call in between: the click itself has to carry the manager's
    // switch into the game's state.
    EXPECT_EQ(seeds ? game.state().nest.autoSeedsEnabled : game.state().nest.autoPopcornEnabled, true)
        << "the record reaches the state";
    rig.page.dom.click(id);
    EXPECT_FALSE(enabled());
  }
}

// Checks the rule twice: first on bare views passed to the model, then in a running game by
// counting rebuilds. Adding or removing the button changes the tree's structure, while a change
// between on and off can be written into the existing button.
TEST(GameNestAutomation, TheToggleAppearingRebuildsTheTreeASwitchElsewherePatchesIt) {
  ShopTreeView shown;
  shown.tab = "P";
  ShopTreeView next = shown;
  // The field has three states: unset means no toggle, false a toggle that is off, true one that
  // is on. Going from unset to false is therefore a rebuild, and from false to true a patch.
  next.automation = false;
  EXPECT_TRUE(ShopTreeModel::needsRebuild(shown, next)) << "appeared";
  EXPECT_TRUE(ShopTreeModel::needsRebuild(next, shown)) << "vanished";
  ShopTreeView on = next;
  on.automation = true;
  EXPECT_FALSE(ShopTreeModel::needsRebuild(next, on)) << "switched";

  SavedGameRig rig(automationSave(2, 6));
  Game& game = *rig.game;
  openTab(rig, "p");
  const int before = game.shopTree().rebuilds();
  // Switches through the manager, not the button, because a click on the button rebuilds the tree.
  // The update that follows is not forced, so it is free to patch.
  game.nestManager()->toggleAutoPopcorn();
  game.updateUpgradeTree();
  EXPECT_EQ(game.shopTree().rebuilds(), before);
  EXPECT_EQ(textOf(rig, ShopTreePanel::kAutomationButtonId), "ON");
  EXPECT_TRUE(rig.page.dom.hasClass(ShopTreePanel::kAutomationButtonId, "is-on"));
  EXPECT_FALSE(rig.page.dom.hasClass(ShopTreePanel::kAutomationButtonId, "is-off"));
}

TEST(GameNestAutomation, GoldenPopcornsToggleNeedsItsAutomation) {
  // Tier 2 offers popcorn and seeds; golden popcorn waits for the third tier.
  SavedGameRig second(automationSave(2, 6));
  // The result is an optional bool. An empty optional does not equal false, so this passes just
  // when the toggle is offered and off; the has_value checks below cover toggles that are not
  // offered.
  EXPECT_EQ(second.game->nestUpgradeAutomation("P", "popcorn"), false);
  EXPECT_EQ(second.game->nestUpgradeAutomation("S", ""), false);
  EXPECT_FALSE(second.game->nestUpgradeAutomation("P", "goldenPopcorn").has_value());
  EXPECT_FALSE(second.game->nestUpgradeAutomation("P", "echoPopcorn").has_value());
  EXPECT_FALSE(second.game->nestUpgradeAutomation("PR", "").has_value());

  SavedGameRig third(automationSave(3, 6));
  ASSERT_EQ(third.game->nestUpgradeAutomation("P", "goldenPopcorn"), false);
  // Golden popcorn and popcorn share the "P" tab, so the upgrade's id has to pick the switch. The
  // popcorn switch staying off proves that the call did not fall back to the tab's main one.
  third.game->switchNestUpgradeAutomation("P", "goldenPopcorn");
  EXPECT_TRUE(third.game->nestManager()->isAutoGoldenPopcornEnabled());
  EXPECT_FALSE(third.game->nestManager()->isAutoPopcornEnabled());
}

TEST(GameNestAutomation, TheAutoButtonPerMap) {
  // Names the one switch a click must turn on. The others must stay off, and None means that the
  // click changes nothing.
  enum class Switch { None, AutoCollecting, SunflowerUpgrades, ForestAutoCollect };
  struct Case {
    const char* name;
    int map;
    double tier;
    bool tutorialDone;
    bool forestAutoCollect;
    const char* treeView;
    bool shown;
    const char* label;
    Switch flips;
  };
  // Each shown row has a neighbour that removes its condition. On the sunflower field, tier 3
  // gives "AUTOBUY: OFF" and flips the upgrade switch, the desert view at the same tier gives
  // "AUTO: OFF" and flips auto-collecting, and tier 2 hides the button.
  const Case cases[] = {
      {"meadow, tutorial done", map_id::kMeadow, 1, true, false, "base", true, "AUTO: OFF", Switch::AutoCollecting},
      {"meadow before the tutorial", map_id::kMeadow, 1, false, false, "base", false, "", Switch::None},
      {"desert meadow", map_id::kDesertMeadow, 1, true, false, "base", true, "AUTO: OFF", Switch::AutoCollecting},
      {"sunflower field, automation", map_id::kSunflowerField, 3, false, false, "base", true, "AUTOBUY: OFF",
       Switch::SunflowerUpgrades},
      {"sunflower field's desert view", map_id::kSunflowerField, 3, false, false, "desert", true, "AUTO: OFF",
       Switch::AutoCollecting},
      {"sunflower field, no automation", map_id::kSunflowerField, 2, true, false, "base", false, "", Switch::None},
      {"nest, forest auto-collect", map_id::kNest, 1, false, true, "base", true, "AUTO: OFF",
       Switch::ForestAutoCollect},
      {"nest without it", map_id::kNest, 1, true, false, "base", false, "", Switch::None},
      {"mine room", map_id::kMineRoom, 3, true, true, "base", false, "", Switch::None},
  };
  for (const Case& c : cases) {
    Json save = automationSave(c.tier, 6);
    save["hasCompletedIntroTutorial"] = c.tutorialDone;
    save["nest"]["forest"]["autoCollectUnlocked"] = c.forestAutoCollect;
    save["sunflowerTreeView"] = c.treeView;
    SavedGameRig rig(save);
    Game& game = *rig.game;
    // The map is assigned without travelling, so the button and the layout are refreshed by hand,
    // and the timers then run a second to let the layout settle before its style is read.
    game.currentMap = c.map;
    game.updateAutoCollectBtn();
    game.refreshFloatingButtonLayout();
    rig.page.timers.advance(1000);
    const std::string id(FloatingButtonLayout::kAutoCollectId);
    EXPECT_EQ(rig.page.dom.inlineStyle(id, "display") == "flex", c.shown) << c.name;
    if (c.shown) EXPECT_EQ(textOf(rig, id), c.label) << c.name;

    // Clicked even when hidden, so the rows with None also prove that a stray click flips nothing.
    rig.page.dom.click(id);
    const NestManager& nest = *game.nestManager();
    EXPECT_EQ(game.state().isAutoCollecting.value_or(false), c.flips == Switch::AutoCollecting) << c.name;
    EXPECT_EQ(nest.isAutoSunflowerUpgradesEnabled(), c.flips == Switch::SunflowerUpgrades) << c.name;
    EXPECT_EQ(nest.isForestAutoCollectEnabled(), c.flips == Switch::ForestAutoCollect) << c.name;
    if (c.shown) {
      EXPECT_TRUE(rig.page.dom.hasClass(id, "is-on")) << c.name;
      // Matches the ending shared by "AUTO: ON" and "AUTOBUY: ON".
      EXPECT_NE(textOf(rig, id).find(": ON"), std::string::npos) << c.name;
      // No time passes between the click and this read, so the click has to store the save at
      // once. The false defaults below make a missing key fail the check.
      const Json saved = rig.storedSave();
      if (c.flips == Switch::AutoCollecting) EXPECT_EQ(saved.value("isAutoCollecting", false), true) << c.name;
      if (c.flips == Switch::ForestAutoCollect)
        EXPECT_EQ(saved["nest"]["forest"].value("autoCollectEnabled", false), true) << c.name;
    }
  }
}

}  // namespace
}  // namespace qwib
