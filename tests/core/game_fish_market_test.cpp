// The fish market in a game loaded from a save: the board at start, the clerk's window and its
// buttons, the claimed buffs reaching the fishing and the parrot, an import's market repaired.
#include <gtest/gtest.h>

#include "game/data/fish_ids.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_market_contracts_window.h"
#include "game/fishing/fish_market_manager.h"
#include "game/fishing/fish_market_penguins.h"
#include "game/parrot/parrot_gear.h"
#include "game/render/fish_market_penguin_renderer.h"
#include "game/ui/hud/pinned_trackers_column.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

constexpr double kMarketRigDay = 24.0 * 60 * 60 * 1000;
// 400 whole days and one hour, so the day number is 400 and the time is clear of the day's edge.
// The day length is a double because 400 of them in milliseconds overflow a 32-bit int.
constexpr double kMarketRigNow = 400 * kMarketRigDay + 3600000;

// Stocks 5000 plain and 50 shiny of every species except the mythic ones, and marks them
// discovered. With that stock a test can accept a contract and claim it straight away without
// knowing which fish the board asks for.
Json marketSave() {
  Json discovered = Json::array();
  Json inventory = Json::array();
  for (const FishSpecies& s : FISH_CATALOGUE) {
    if (s.rarity == FishRarity::mythic) continue;
    discovered.push_back(s.id);
    inventory.push_back(Json{{"fishId", s.id}, {"count", 5000}});
    inventory.push_back(Json{{"fishId", toShinyFishId(s.id)}, {"count", 50}});
  }
  Json save = Json::object();
  save["discoveredFish"] = discovered;
  save["fishInventory"] = inventory;
  // The market is marked as unlocked directly, so these tests need no aquarium milestone in the
  // save.
  save["aquarium"] = Json{{"unlocked", true}, {"market", Json{{"unlockedAt", 1}}}};
  return save;
}

SavedGameRig::Start marketStart() {
  SavedGameRig::Start s;
  s.wallClockMs = kMarketRigNow;
  return s;
}

// Returns null when the window is closed or has no such button. With several offers on the board
// the first match wins. The tests look a button up again after each click and do not keep nodes
// from before it.
FakeDom::Node* marketButton(SavedGameRig& rig, std::string_view action) {
  FakeDom::Node* window = rig.page.dom.find(FishMarketContractsWindow::kWindowId);
  if (!window) return nullptr;
  return FakeDom::findFirst(*window, [&](FakeDom::Node& n) { return n.attribute("data-action") == std::string(action); });
}

TEST(GameFishMarket, TheClerksWindowAcceptsAndClaimsAndTheBuffsAct) {
  SavedGameRig rig(marketSave(), marketStart());
  Game& game = *rig.game;
  ASSERT_NE(game.fishMarketManager(), nullptr);
  EXPECT_TRUE(game.isFishMarketUnlocked());
  // A reference into the live state, so the checks after each click see the change without reading
  // it again. A test that imports a state must take it after the import.
  const Json& market = game.state().aquarium.market;
  EXPECT_EQ(market["dailyCycle"], 400);
  ASSERT_EQ(market["contractOffers"].size(), 3u);

  game.openFishMarketContractsInObjectives();
  ASSERT_TRUE(rig.page.dom.exists(FishMarketContractsWindow::kWindowId));
  FakeDom::Node* accept = marketButton(rig, "fm-accept");
  ASSERT_NE(accept, nullptr);
  // Copied as text before the click, so the later comparison does not depend on the button's node.
  const std::string id = *accept->attribute("data-contract");
  rig.page.dom.dispatch(*accept, DomEvent{.type = "click"});
  ASSERT_EQ(market["acceptedContracts"].size(), 1u);
  EXPECT_EQ(market["acceptedContracts"][0]["id"], id);

  FakeDom::Node* pin = marketButton(rig, "fm-pin");
  ASSERT_NE(pin, nullptr);
  rig.page.dom.dispatch(*pin, DomEvent{.type = "click"});
  EXPECT_EQ(market["pinnedContractIds"], Json::array({id}));
  // Redraws the column at once, with no need to advance the game until its next refresh.
  game.forceUpdateCurrencyHUD();
  EXPECT_TRUE(rig.page.dom.exists(PinnedTrackersColumn::kTrackerIds[1]));

  // The reward is copied before the claim, because claiming removes the contract from the accepted
  // list.
  const std::string type = market["acceptedContracts"][0]["reward"]["buffType"].get<std::string>();
  const double value = market["acceptedContracts"][0]["reward"]["value"].get<double>();
  FakeDom::Node* claim = marketButton(rig, "fm-claim");
  ASSERT_NE(claim, nullptr);
  rig.page.dom.dispatch(*claim, DomEvent{.type = "click"});
  EXPECT_TRUE(market["acceptedContracts"].empty());
  EXPECT_GT(market["contractReputationXp"].get<double>(), 0);

  const FishMarketBuffType* buff = findFishMarketBuffType(type);
  ASSERT_NE(buff, nullptr);
  const ParrotExternalStatBonuses external = game.getQuestMerchantExpeditionBonuses();
  // The offered buff is not fixed, so the test cannot name the stat it raises. One buff raises one
  // of these five and the others stay 0, so the sum equals its value whichever it is.
  const double expeditionSum = external.damageMult + external.hpMult + external.lifeRegenMult +
                               external.moveSpeedMult + external.attackSpeedMult;
  // The skill point and chest reward buffs are expedition buffs too, but they are not among the
  // five stats summed above.
  if (buff->expedition && type != "expedition_skill_point_mult" && type != "expedition_chest_reward_mult")
    EXPECT_DOUBLE_EQ(expeditionSum, value);
  if (!buff->expedition) EXPECT_DOUBLE_EQ(game.getFishMarketContractFishingBuffBonus(type), value);
  // The parrot's loadout must receive the same bonuses that the market reports.
  EXPECT_DOUBLE_EQ(game.parrotLoadoutInputs().external.hpMult, external.hpMult);

  rig.key("Escape", "Escape");
  EXPECT_FALSE(rig.page.dom.exists(FishMarketContractsWindow::kWindowId));
}

// The market opens with the aquarium's "Fish Market" milestone.
TEST(GameFishMarket, TheAquariumsMilestoneOpensIt) {
  SavedGameRig locked(Json::parse(R"({"evolutionCount": 5})"), marketStart());
  locked.game->syncFishMarketState(true);
  EXPECT_FALSE(locked.game->isFishMarketUnlocked());

  // The first six milestones, the market's included, are reached.
  SavedGameRig rig(Json::parse(R"({"evolutionCount": 5, "aquarium": {"legacyResonanceMilestoneCount": 6}})"),
                   marketStart());
  Game& game = *rig.game;
  game.syncFishMarketState(true);
  // Both saves have evolution 5, so the milestone count alone makes the difference.
  EXPECT_TRUE(game.isFishMarketUnlocked());
}

TEST(GameFishMarket, AnImportedMarketIsRepairedAndItsIdsStayText) {
  SavedGameRig rig(marketSave(), marketStart());
  Game& game = *rig.game;
  // The contract names a real species, so the entry is worth repairing: the import must keep it
  // and replace its id, not drop it.
  const std::string fish = FISH_CATALOGUE[0].id;
  Json save = marketSave();
  save["aquarium"]["market"]["acceptedContracts"] = Json::array(
      {Json{{"id", "fc_1_0_0_<script>alert(1)</script>"},
            {"requirements", Json::array({Json{{"fishId", fish}, {"count", 2}}})},
            {"reward", Json{{"rarity", "epic"}}}}});
  // The pin carries the same malformed id as the contract. The repair has to change both alike, or
  // the pin would point at nothing.
  save["aquarium"]["market"]["pinnedContractIds"] = Json::array({"fc_1_0_0_<script>alert(1)</script>"});
  save["aquarium"]["market"]["contractAcceptCooldownUntil"] = kMarketRigNow + 5 * 365 * kMarketRigDay;
  game.applyLoadedState(save, true);
  const Json& market = game.state().aquarium.market;
  ASSERT_EQ(market["acceptedContracts"].size(), 1u);
  const std::string id = market["acceptedContracts"][0]["id"].get<std::string>();
  EXPECT_TRUE(isWellFormedFishContractId(id)) << id;
  EXPECT_EQ(market["pinnedContractIds"], Json::array({id}));
  // The save asks for a five-year wait; the import cuts it to at most three hours from now, with 1
  // ms of tolerance.
  EXPECT_LE(market["contractAcceptCooldownUntil"].get<double>(), kMarketRigNow + 3 * 3600000.0 + 1);
  game.openFishMarketContractsInObjectives();
  // The serialised window includes attributes, so an id written into a data attribute is searched
  // as well as visible text.
  const std::string html = FakeDom::serialize(*rig.page.dom.find(FishMarketContractsWindow::kWindowId));
  EXPECT_EQ(html.find("<script>"), std::string::npos);
}

TEST(GameFishMarket, TheMarketMapHasItsPenguinsAndTheClerkOpensTheBoard) {
  SavedGameRig rig(marketSave(), marketStart());
  Game& game = *rig.game;
  game.currentMap = map_id::kAquarium;
  ASSERT_TRUE(game.enterFishMarketFromAquarium());
  // Entering only starts the move: the call returns true first, and the current map changes once
  // the slide has run.
  rig.slide();
  ASSERT_EQ(game.currentMap, map_id::kFishMarket);
  game.advanceTime(200);
  ASSERT_NE(game.fishMarketPenguins(), nullptr);
  const FishMarketPenguin* clerk = nullptr;
  // The loop takes references, so the pointer leads to the game's own penguin, not a copy, and its
  // position is read afresh at each use below.
  for (const auto& p : game.fishMarketPenguins()->penguins())
    if (p.id == "ledger-runner") clerk = &p;
  ASSERT_NE(clerk, nullptr);
  EXPECT_TRUE(game.isPointInsideFishMarketPenguin(clerk->x, clerk->y - 40));
  ASSERT_TRUE(game.tryInteractFishMarketPenguin(clerk->x, clerk->y - 40));
  EXPECT_TRUE(rig.page.dom.exists(FishMarketContractsWindow::kWindowId));
  ASSERT_TRUE(game.returnToAquariumFromFishMarket());
  // The window closes as soon as the return starts, before the slide ends.
  EXPECT_FALSE(rig.page.dom.exists(FishMarketContractsWindow::kWindowId));
  rig.slide();
  EXPECT_EQ(game.currentMap, map_id::kAquarium);
}

TEST(GameFishMarket, TheCrewIsDrawnOnTheMarketMapUnderTheirStoreBadges) {
  SavedGameRig rig(marketSave(), marketStart());
  Game& game = *rig.game;
  // The sheet is 12 by 7 cells of 32 pixels, the source size that the draw count below looks for.
  rig.page.images.serveImage(kFishMarketPenguinSheetUrl, 384, 224);
  game.currentMap = map_id::kAquarium;
  ASSERT_TRUE(game.enterFishMarketFromAquarium());
  rig.slide();
  game.advanceTime(100);
  rig.page.images.completeAll();  // the sheets no first frame draws
  rig.page.canvasBackend.clearCommands();
  // A zero advance draws one frame without moving time. With the record cleared just before, the
  // calls belong to that frame alone.
  game.advanceTime(0);
  std::vector<std::string> calls = rig.page.canvasBackend.calls(game.canvasId());
  EXPECT_GE(test::findCall(calls, "fillText(\"BAIT MERCHANT\""), 0);
  EXPECT_GE(test::findCall(calls, "fillText(\"FISH CONTRACTS\""), 0);
  // The first count takes draws with a 32 by 32 source; the second removes those that fill a 32 by
  // 32 area at the origin. Other sprites may share the size, so seven is a minimum.
  EXPECT_GE(test::countCalls(calls, ", 32, 32, ") - test::countCalls(calls, ", 32, 32, 0, 0, 32, 32)"), 7) << "the crew of seven";

  ASSERT_TRUE(game.returnToAquariumFromFishMarket());
  rig.slide();
  // Without this the badges drawn on the market map would still be in the record and the check
  // would fail.
  rig.page.canvasBackend.clearCommands();
  game.advanceTime(0);
  calls = rig.page.canvasBackend.calls(game.canvasId());
  EXPECT_EQ(test::findCall(calls, "BAIT MERCHANT"), -1);
}

}  // namespace
}  // namespace qwib
