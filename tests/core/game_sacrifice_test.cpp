// The sacrifice altar in the running game on the fake page: Enter on map 8 holds the offering
// until it is released, milestone I unlocks and a reload keeps it; leaving the room ends a hold;
// hostile records load normalised, their dropped mythic points back in the parrot's wallet; the
// milestone factors reach the popcorn and the parrot.
#include <gtest/gtest.h>

#include "game/base/js_text.h"
#include "game/core/game.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/parrot/sacrifice_altar.h"
#include "game/parrot/sacrifice_milestones.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

const Json kAltarSave = Json::parse(R"({"evolutionCount": 3, "nest": {"tier": 2},
  "parrot": {"unlocked": true, "skillPoints": 600},
  "expedition": {"unlocked": true}})");

// Takes the offered total from a saved game rather than from the running altar, so it proves what
// was written. The save must already contain the sacrifice record, since reading a const Json does
// not add missing keys.
double sacrificed(const Json& save) {
  return save["expedition"]["sacrifice"]["skillPointsSacrificed"].get<double>();
}

// Sends the release on its own, because the hold outlasts the rig's key call. It goes to the body,
// like a key event with no field focused.
void keyUp(SavedGameRig& r, std::string_view code, std::string_view name) {
  DomEvent e;
  e.type = "keyup";
  e.code = std::string(code);
  e.key = std::string(name);
  r.page.dom.dispatch(r.page.dom.body(), e);
}

TEST(GameSacrifice, AnEnterHoldUnlocksMilestoneIAndAReloadKeepsIt) {
  Json stored;
  {
    // The inner scope destroys the first game before the second is built, so the stored save is
    // the only thing that carries progress across.
    SavedGameRig r(kAltarSave, {true, 500});
    Game& game = *r.game;
    game.currentMap = map_id::kSacrificeRoom;
    game.advanceTime(100);
    r.key("Enter", "Enter");
    ASSERT_TRUE(game.sacrificeAltar()->isHolding());
    // Three seconds are enough to offer the full 450. The offering stops there although the key is
    // still down and 150 points remain in the wallet.
    game.advanceTime(3000);
    keyUp(r, "Enter", "Enter");
    EXPECT_FALSE(game.sacrificeAltar()->isHolding());
    EXPECT_EQ(game.sacrificeAltar()->getCommonSacrificeMilestoneLevel(), 1);
    EXPECT_EQ(js::stringify(game.state().parrot.skillPoints), "150");
    game.save(true);  // as the page does when it is hidden or closed
    stored = r.storedSave();
    EXPECT_EQ(sacrificed(stored), 450);
  }
  SavedGameRig again(stored, {true, 100});
  EXPECT_EQ(again.game->sacrificeAltar()->getCommonSacrificeMilestoneLevel(), 1);
  EXPECT_NEAR(again.game->sacrificeBonusesNow().auraQuantity, 1.1, 1e-12);
}

TEST(GameSacrifice, LeavingTheRoomEndsTheHold) {
  SavedGameRig r(kAltarSave, {true, 500});
  Game& game = *r.game;
  game.currentMap = map_id::kSacrificeRoom;
  game.advanceTime(100);
  r.key("Space", " ");
  ASSERT_TRUE(game.sacrificeAltar()->isHolding());
  // Half a second begins the offering without completing it. The hold must still be unfinished
  // when the room changes, or its end would prove nothing about leaving.
  game.advanceTime(500);
  game.currentMap = map_id::kExpeditionHub;
  game.advanceTime(100);
  EXPECT_FALSE(game.sacrificeAltar()->isHolding());
  const double count = game.sacrificeAltar()->getCommonSacrificeCount();
  EXPECT_GT(count, 0);
  // A count strictly between 0 and 450 shows that the partial offering is kept and that the
  // milestone's cost did not end the hold.
  EXPECT_LT(count, 450);
  game.advanceTime(1000);
  EXPECT_EQ(game.sacrificeAltar()->getCommonSacrificeCount(), count);
  // Space elsewhere is not the altar's.
  r.key("Space", " ");
  EXPECT_FALSE(game.sacrificeAltar()->isHolding());
}

TEST(GameSacrifice, TheReadyButtonShowsInARunAndReadsReadyAtTheCost) {
  Json save = kAltarSave;
  save["evolutionCount"] = 5;
  save["expedition"]["saveVersion"] = 3;
  save["parrot"]["skillPoints"] = 200;
  SavedGameRig r(save, {true, 100});
  Game& game = *r.game;
  // Looks the button up again on every call, so the text stays right even if the page rebuilds the
  // element. A missing button gives "(none)", which makes a failed comparison readable.
  const auto text = [&] {
    const auto* button = r.page.dom.find("sacrifice-ready-btn");
    return button ? button->textContent() : std::string("(none)");
  };
  EXPECT_TRUE(game.sacrificeReadinessSignature().empty());  // not in a run
  ASSERT_TRUE(game.expeditionManager().startRun({}));
  r.slide();
  game.advanceTime(500);
  EXPECT_EQ(game.sacrificeReadinessSignature(), "progress");
  EXPECT_EQ(text(), "200/450");
  const auto* button = r.page.dom.find("sacrifice-ready-btn");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->attribute("data-game-tooltip-title").value_or(""), "MILESTONE I");
  // The wallet is changed behind the interface, so the game needs more time before the button is
  // read. With 900 against a cost of 450, the text changes from a count to the ready label.
  game.state().parrot.skillPoints = 900;
  game.advanceTime(500);
  EXPECT_EQ(game.sacrificeReadinessSignature(), "ready");
  EXPECT_EQ(text(), translateText("misc.sacrificeReadyButton"));
}

TEST(GameSacrifice, HostileRecordsLoadNormalised) {
  Json save = kAltarSave;
  // Halfway through milestone II of the older scale, with text and negative counts beside it.
  save["expedition"]["sacrifice"] = Json::parse(R"({"skillPointsSacrificed": 6000, "commonMilestoneProgressVersion": 2,
                                                   "spiritTrashSacrificed": "lots", "trashSacrificed": -3,
                                                   "multiplierBonus": null})");
  save["expedition"]["mythicSacrifice"] = Json::parse(R"({"level": 9, "eliteKills": 1e308,
      "contributions": [{"skillPoints": 40, "aura": 2}, {"skillPoints": 60, "aura": "x"}], "claimedRelicId": "crown"})");
  SavedGameRig r(save, {true, 100});
  Game& game = *r.game;
  const Json& s = game.expeditionManager().record().sacrifice;
  // The share of the milestone is carried over, not the raw amount: 450 for the completed first
  // milestone plus 5000, half of a 10000-point second step.
  EXPECT_EQ(s["skillPointsSacrificed"].get<double>(), 450 + 5000);
  EXPECT_EQ(s["commonMilestoneProgressVersion"].get<double>(), 3);
  EXPECT_EQ(game.sacrificeAltar()->getCommonSacrificeMilestoneLevel(), 1);
  const MythicSacrificeRecord m = game.sacrificeAltar()->mythic();
  EXPECT_EQ(m.level, 0);
  EXPECT_EQ(m.eliteKills, 0);
  EXPECT_TRUE(m.claimedRelicId.empty());
  EXPECT_EQ(m.contributions[1].skillPoints, 0);
  // The second record's 60 points went back to the wallet.
  EXPECT_EQ(js::stringify(game.state().parrot.skillPoints), "660");
}

TEST(GameSacrifice, MilestoneFactorsReachThePopcornAndTheParrot) {
  Json save = kAltarSave;
  save["expedition"]["sacrifice"] =
      Json{{"skillPointsSacrificed", 1e16}, {"commonMilestoneProgressVersion", 3}, {"commonMilestoneExpansionUnlocked", true}};
  save["parrot"]["reqwibCount"] = 1;
  SavedGameRig r(save, {true, 100});
  const SacrificeBonuses b = r.game->sacrificeBonusesNow();
  EXPECT_EQ(b.popcorn, 16);
  EXPECT_EQ(b.radius, 1.3);
  ParrotExternalStatBonuses external;
  r.game->applySacrificeStatBonuses(external);
  EXPECT_EQ(external.milestoneAttackSpeedMultiplier, 1.2);
  // The save has no mythic sacrifice, so this multiplier stays at the neutral 1 while the common
  // milestones raise attack speed.
  EXPECT_EQ(external.mythicFinalMultiplier, 1);
}

}  // namespace
}  // namespace qwib
