// Fishing in the running game on the fake page: Space casts at the bridge, the reel runs on game
// time, and the fish lands with its moneta, XP and counters; the text dump shows the reel.
#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/data/fish_ids.h"
#include "game/economy/prestige/prestige_manager.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fishing_manager.h"
#include "game/fishing/fishing_timeline.h"
#include "game/ui/hud/pinned_trackers_column.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// One evolution is what opens fishing. The save is shared by several tests and is const, so each
// starts from the same state.
const Json kFishingSave = Json::parse(R"({"evolutionCount": 1})");

TEST(GameFishing, SpaceCastsAtTheBridgeAndAFishLands) {
  SavedGameRig away(kFishingSave);
  away.key("Space", " ");
  EXPECT_FALSE(away.game->fishingTimeline().isCasting);  // the meadow has no water

  SavedGameRig below(Json::object());
  below.game->currentMap = map_id::kBridge;
  below.key("Space", " ");
  EXPECT_FALSE(below.game->fishingTimeline().isCasting);  // fishing opens with the first evolution

  SavedGameRig r(kFishingSave);
  Game& game = *r.game;
  game.currentMap = map_id::kBridge;
  r.key("Space", " ");
  // A reference to the live timeline: the checks below follow the cast, reel and catch without
  // fetching it again.
  const FishingTimeline& t = game.fishingTimeline();
  ASSERT_TRUE(t.isCasting);
  game.advanceTime(600);  // the 0.5 s cast
  EXPECT_TRUE(t.isFishing);
  EXPECT_EQ(t.fishingTotalDuration, 4);  // the simple rod's reel
  EXPECT_EQ(Json::parse(game.renderGameToText())["modes"]["isFishing"], true);
  // Pressed in the middle of the reel. The single catch counted below shows that the press neither
  // restarts the reel nor queues another cast.
  r.key("Space", " ");  // a second cast waits for this one
  // With the 600 ms above this makes 4700 ms, about 282 ticks of 0.016 s or 4.51 s of logic. That
  // is barely past the 0.5 s cast and 4 s reel, so a shorter wait could miss the landing.
  game.advanceTime(4100);
  EXPECT_FALSE(t.isFishing);
  EXPECT_EQ(game.state().totalFishCaught, 1);
  EXPECT_EQ(game.state().manualFishingCatches, 1);
  EXPECT_EQ(game.state().resources.monetariaMoneta, 1);
  EXPECT_GT(game.state().fishing.xp, 0);
  ASSERT_FALSE(t.caughtFish.empty());
  // The catch is in the inventory and the collection.
  EXPECT_EQ(game.fishInventory().getFishSpeciesCount(t.caughtFish), 1);
  // The collection keeps base ids, so a shiny catch is entered as its plain species. The inventory
  // count above takes either form.
  EXPECT_EQ(game.state().discoveredFish, Json::array({std::string(getBaseFishId(t.caughtFish))}));
  EXPECT_TRUE(t.showFishCatchUI);
  // The text dump's catch popup names the fish; the XP is the state's.
  const Json fishing = Json::parse(game.renderGameToText())["fishing"];
  EXPECT_EQ(fishing["catchPopup"]["fishId"], t.caughtFish);
  EXPECT_GT(fishing["catchPopup"]["weightKg"].get<double>(), 0);
  EXPECT_EQ(fishing["isReeling"], false);
  EXPECT_EQ(fishing["xp"], game.state().fishing.xp);
  // The landing leaves one jump event on the bridge; it is gone by the end of the wait below.
  EXPECT_EQ(game.bridgeFishJumpEvents().size(), 1u);
  EXPECT_GT(t.fishingCooldown, 0);
  r.key("Space", " ");
  EXPECT_FALSE(t.isCasting);  // still cooling down
  // 3300 ms give about 198 steps, or 3.17 s of logic, enough for both the popup and the cooldown
  // to end.
  game.advanceTime(3300);     // the logic runs 16 ms steps on 16.7 ms ticks
  EXPECT_FALSE(t.showFishCatchUI);
  EXPECT_EQ(Json::parse(game.renderGameToText())["fishing"]["catchPopup"], nullptr);
  EXPECT_TRUE(game.bridgeFishJumpEvents().empty());
  r.key("Space", " ");
  EXPECT_TRUE(t.isCasting);
}

TEST(GameFishing, AutoFishingWaitsForTenManualCatches) {
  SavedGameRig r(Json::parse(R"({"evolutionCount": 1, "manualFishingCatches": 9, "isAutoFishing": true})"));
  Game& game = *r.game;
  EXPECT_EQ(game.state().isAutoFishing, false);  // switched off on load while locked
  game.currentMap = map_id::kBridge;
  game.toggleAutoFishing();
  // Nine catches are one short, so the toggle is refused and the state stays off.
  EXPECT_FALSE(game.fishingTimeline().isAutoFishing);
  r.key("Space", " ");
  // Long enough for one whole cast and reel, which brings the manual count from 9 to 10.
  game.advanceTime(4700);
  ASSERT_EQ(game.state().manualFishingCatches, 10);
  game.toggleAutoFishing();
  EXPECT_TRUE(game.fishingTimeline().isAutoFishing);
  EXPECT_EQ(game.state().isAutoFishing, true);
  game.advanceTime(3300 + 600 + 4300);  // the cooldown, then a cast of its own
  // The save names no lifetime catches, so the two are the manual one and the automatic one.
  EXPECT_EQ(game.state().totalFishCaught, 2);
  // An automatic catch adds to the lifetime total but not to the manual count that unlocks the
  // feature.
  EXPECT_EQ(game.state().manualFishingCatches, 10);
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(GameFishing, AHostileFishingSaveLoadsValid) {
  // Numbers are negative or replaced by text, lists hold unknown ids or are not lists, and the
  // equipped items name things that do not exist. Loading has to give each field a usable value on
  // its own.
  SavedGameRig r(Json::parse(R"({"evolutionCount": 1, "totalFishCaught": -4, "manualFishingCatches": "many",
      "hasSeenFishingBridgeTutorial": true, "shinyPityCatches": -9, "isAutoFishing": true,
      "fishing": {"level": -3, "xp": "lots", "ownedRods": ["rod_nope", 4, "rod_normal"], "equippedRodId": "rod_nope",
                  "equippedLureId": 7, "unlockedLures": "lure_basic",
                  "baitInventory": [{"baitId": "bait_crab", "count": 1e300}, {"baitId": "bait_nope", "count": 3}],
                  "equippedBaitId": "bait_nope", "unpinnedNextRodId": "rod_nope"}})"));
  const GameState& s = r.game->state();
  EXPECT_EQ(s.fishing.level, 1);
  EXPECT_EQ(s.fishing.xp, 0);
  // The unknown id and the number are dropped, and the simple rod is added in front although the
  // save does not list it. The equipped rod can therefore always fall back to it.
  EXPECT_EQ(s.fishing.ownedRods, (std::vector<std::string>{"rod_simple", "rod_normal"}));
  EXPECT_EQ(s.fishing.equippedRodId, "rod_simple");
  EXPECT_EQ(s.fishing.equippedLureId, "lure_basic");
  // The crab bait stays in spite of its huge count; the unknown bait goes, and with it the
  // equipped bait becomes none.
  EXPECT_EQ(s.fishing.baitInventory.size(), 1u);
  EXPECT_FALSE(s.fishing.equippedBaitId);
  EXPECT_TRUE(s.fishing.unpinnedNextRodId.isNull());
  EXPECT_EQ(s.totalFishCaught, 0);
  // The lifetime total was -4 and became 0, so the unreadable manual count becomes 0 as well.
  EXPECT_EQ(s.manualFishingCatches, 0);  // seeded from the lifetime catches
  EXPECT_EQ(s.shinyPityCatches, 0);
  // With no manual catches auto fishing is locked, so the saved true is switched off.
  EXPECT_EQ(s.isAutoFishing, false);
}

TEST(GameFishing, TheAutoButtonCountsDownThenToggles) {
  SavedGameRig r(Json::parse(R"({"evolutionCount": 1, "manualFishingCatches": 3})"));
  Game& game = *r.game;
  game.currentMap = map_id::kBridge;
  game.updateAutoFishingBtn();
  ASSERT_TRUE(r.page.dom.exists("auto-fishing-btn"));
  // The label shows the catches still needed: 10 - 3 = 7.
  EXPECT_EQ(r.page.dom.find("auto-fishing-btn")->textContent(), "AUTO 7/10");
  EXPECT_TRUE(r.page.dom.find("auto-fishing-btn")->attribute("disabled").has_value());
  r.page.dom.click("auto-fishing-btn");
  EXPECT_FALSE(game.fishingTimeline().isAutoFishing);

  game.state().manualFishingCatches = 10;
  // The count was written straight into the state, so the button has to be refreshed by hand.
  game.updateAutoFishingBtn();
  EXPECT_EQ(r.page.dom.find("auto-fishing-btn")->textContent(), "AUTO: OFF");
  EXPECT_FALSE(r.page.dom.find("auto-fishing-btn")->attribute("disabled").has_value());
  r.page.dom.click("auto-fishing-btn");
  EXPECT_TRUE(game.fishingTimeline().isAutoFishing);
  // The toggle sets the running timeline and the saved state together, so the choice survives a
  // reload.
  EXPECT_EQ(game.state().isAutoFishing, true);
  // No refresh is called here: the toggle updates the label itself.
  EXPECT_EQ(r.page.dom.find("auto-fishing-btn")->textContent(), "AUTO: ON");
}

TEST(GameFishing, TheFishingSettingsAreStoredNormalised) {
  SavedGameRig r(kFishingSave);
  Game& game = *r.game;
  EXPECT_EQ(game.getFishingUiOpacity(), 1);
  game.setFishingUiOpacity(0.05);
  // Values under 0.2 are raised to that floor, so 0.05 is stored as 0.2.
  EXPECT_EQ(game.getFishingUiOpacity(), 0.2);
  EXPECT_FALSE(game.isFishCatchNotificationHidden());
  game.setFishCatchNotificationHidden(true);
  EXPECT_TRUE(game.isFishCatchNotificationHidden());
  // The saved key differs from the method's name, and it is the key that existing saves are read
  // by.
  EXPECT_EQ(game.state().settings["hideFishCaughtNotification"], true);
}

// The first element under `node` whose data-action is `action` (and data-fish `fish`, if given).
FakeDom::Node* findAction(FakeDom::Node& node, std::string_view action, std::string_view fish = {}) {
  // An empty fish matches any row. A node without the attribute never matches, since an absent
  // value equals no text.
  if (node.attribute("data-action") == std::string(action) && (fish.empty() || node.attribute("data-fish") == std::string(fish)))
    return &node;
  // Depth first, with the node before its children, so the hit is the first in document order.
  for (FakeDom::Node* child : node.elementChildren())
    if (FakeDom::Node* hit = findAction(*child, action, fish)) return hit;
  return nullptr;
}

TEST(GameFishing, TheNextRodCardShowsWhatTheRodNeedsAndStaysUnpinned) {
  // Two catches so far, six silver fish and no blue-grey: the sturdy rod needs ten of each.
  SavedGameRig r(Json::parse(R"({"evolutionCount": 1, "totalFishCaught": 2,
      "fishInventory": [{"fishId": "fish_silver", "count": 4}, {"fishId": "fish_silver__shiny", "count": 2}]})"));
  Game& game = *r.game;
  const std::string card(PinnedTrackersColumn::kTrackerIds[0]);
  game.currentMap = map_id::kMeadow;
  // Longer than the HUD's heartbeat, so the column has had its chance to draw and the missing card
  // is a decision, not a delay.
  game.advanceTime(1100);
  EXPECT_FALSE(r.page.dom.exists(card)) << "away from the water, before the seagull";

  game.currentMap = map_id::kBridge;
  r.key("Space", " ");
  game.advanceTime(1100);  // the currency HUD's heartbeat redraws the column
  ASSERT_TRUE(r.page.dom.exists(card));
  FakeDom::Node& node = *r.page.dom.find(card);
  // Shiny fish count towards the need: 4 plain + 2 shiny = 6 of 10. The blue-grey row shows 0 of
  // 10.
  EXPECT_NE(node.textContent().find("6/10"), std::string::npos) << node.textContent();
  EXPECT_NE(node.textContent().find("0/10"), std::string::npos);
  ASSERT_NE(findAction(node, "next-rod-fish", "fish_silver"), nullptr);
  // The closing quote finds a class list that ends in is-ready; with neither need met, no row may
  // have it.
  EXPECT_EQ(FakeDom::serialize(node).find("is-ready\""), std::string::npos);

  FakeDom::Node* unpin = findAction(node, "next-rod-unpin");
  ASSERT_NE(unpin, nullptr);
  DomEvent click;
  click.type = "click";
  // The button is found by its action and has no id here, so the event goes to the node itself.
  r.page.dom.dispatch(*unpin, click);
  game.advanceTime(1100);
  EXPECT_FALSE(r.page.dom.exists(card));
  // The state keeps the id of the hidden rod, not a plain flag, so the choice belongs to that rod.
  EXPECT_TRUE(game.state().fishing.unpinnedNextRodId.is("rod_normal"));
}

TEST(GameFishing, AReqwibDropsTheTackleTheEvolutionDoesNotAllow) {
  SavedGameRig r(Json::parse(R"({"evolutionCount": 2, "resources": {"popcorn": 5400},
      "fishing": {"unlockedHooks": ["hook_wood", "hook_iron"], "equippedHookId": "hook_iron",
                  "unlockedLures": ["lure_basic", "lure_advanced"], "equippedLureId": "lure_advanced"}})"));
  ASSERT_TRUE(r.game->prestige().performRebirth());
  const FishingState& f = r.game->state().fishing;
  EXPECT_EQ(f.unlockedHooks, std::vector<std::string>{"hook_wood"});  // the iron hook asks for evolution 3
  // Losing the equipped hook leaves none equipped; the wooden hook is still unlocked but is not
  // put in its place.
  EXPECT_FALSE(f.equippedHookId);
  EXPECT_EQ(f.unlockedLures, (std::vector<std::string>{"lure_basic", "lure_advanced"}));
  // Evolution 2 is enough for the advanced lure, so it stays both unlocked and equipped.
  EXPECT_EQ(f.equippedLureId, "lure_advanced");
}

TEST(GameFishing, AnEvolutionTakesTheFishTheirBuffsFishingXpAndBaitButKeepsRodsAndCatches) {
  // Every field checked below starts with a value other than its reset one, so a field that was
  // not cleared, or was cleared wrongly, shows.
  SavedGameRig r(Json::parse(R"({"evolutionCount": 1, "totalFishCaught": 40,
      "fishing": {"level": 5, "xp": 60, "ownedRods": ["rod_simple", "rod_normal"], "equippedRodId": "rod_normal",
                  "baitInventory": [{"baitId": "bait_crab", "count": 5}], "equippedBaitId": "bait_crab"},
      "fishInventory": [{"fishId": "fish_silver", "count": 12}], "activeFishIds": ["golden_creature__shiny"],
      "activeFishBuffs": {"golden_creature__shiny": {"activatedAt": 1}}})"));
  // Proves that the active fish works before the reset. Without it the final multiplier of 1 could
  // come from a fish that never counted.
  ASSERT_GT(r.game->getFishMultiplier("popcorn_mult"), 1);
  r.game->onEvolutionReset();
  const GameState& s = r.game->state();
  // The level stays while the XP gathered towards the next one is lost.
  EXPECT_EQ(s.fishing.level, 5);
  EXPECT_EQ(s.fishing.xp, 0);
  EXPECT_TRUE(s.fishing.baitInventory.empty());
  EXPECT_FALSE(s.fishing.equippedBaitId);
  EXPECT_EQ(s.fishing.equippedRodId, "rod_normal");
  EXPECT_EQ(s.totalFishCaught, 40);
  // The cleared fields are an empty list or object, not null, so code that walks them needs no
  // special case.
  EXPECT_EQ(s.fishInventory, Json::array());
  EXPECT_EQ(s.activeFishIds, Json::array());
  EXPECT_EQ(s.activeFishBuffs, Json::object());
  // The same multiplier was read before the reset, so a value remembered from then would fail
  // here.
  EXPECT_EQ(r.game->getFishMultiplier("popcorn_mult"), 1);
}

}  // namespace
}  // namespace qwib
