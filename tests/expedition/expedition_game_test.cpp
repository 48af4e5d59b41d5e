/*
 * Checks how the expedition manager and the rest of the game act on each other: saves, the
 * parrot's level and skill points, the combat gate and the rescued monster's progress. Each test
 * writes a small JSON save, loads it at a fixed wall-clock time and reads the results from the
 * game's state or the written save. Loading comes first because it already changes things: it
 * banks the loot of a stored run and recomputes levels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/base/amounts.h"
#include "game/companions/monster_manager.h"
#include "game/core/game.h"
#include "game/expedition/expedition_manager.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// A page whose game loads `save` (laid over a new state) at the wall-clock time `nowMs`.
struct ExpeditionGamePage : SavedGameRig {
  ExpeditionGamePage(const Json& save, double nowMs) : SavedGameRig(save, Start{.wallClockMs = nowMs, .randomSeed = 11}) {}
};

constexpr double kGameNow = 1700000000000;

TEST(ExpeditionGame, ASaveDuringARunFoldsItsLootAndAReloadKeepsTheBossDown) {
  // The banked chests stand under `commonChests` and the run's under `chests`; loading merges them
  // to 4 + 2 = 6, and writing uses `chests` alone.
  const Json save = Json::parse(R"({"evolutionCount": 5, "expedition": {"saveVersion": 3, "unlocked": true,
    "totalResourcesCollected": {"commonChests": 4},
    "activeRun": {"currentFloor": 2, "collectedResources": {"chests": 2}}}})");
  ExpeditionGamePage first(save, kGameNow);
  ExpeditionManager& manager = first.game->expeditionManager();
  // Loaded: the stored run's loot folded in (the banked chests under their older name), no run.
  EXPECT_FALSE(manager.isInRun());
  EXPECT_EQ(manager.getChestCount("common"), 6);
  ASSERT_TRUE(first.game->state().expedition);
  EXPECT_TRUE((*first.game->state().expedition)["activeRun"].is_null());

  ASSERT_TRUE(manager.startRun({}));
  manager.getActiveRun()->collectedResources.rareChests = 2;
  manager.addRunEquipmentChest("epic");
  const std::string boss = expeditionRespawnKey("boss", 6, 1, "primary");
  // A boss takes 480 s to return. The deadline is stored as a wall-clock time in milliseconds,
  // kGameNow + 480000, so it keeps running down while the game is closed.
  manager.setRespawnCooldown(boss, manager.respawnDelaySeconds(true));
  first.game->save(true);

  const Json written = first.storedSave();
  const Json& expedition = written["expedition"];
  EXPECT_TRUE(expedition["activeRun"].is_null());
  EXPECT_EQ(expedition["totalResourcesCollected"]["chests"], 6);
  EXPECT_EQ(expedition["totalResourcesCollected"]["rareChests"], 2);
  EXPECT_EQ(expedition["equipmentChests"]["epic"], 1);
  EXPECT_EQ(expedition["totalRuns"], 1);
  EXPECT_EQ(expedition["enemyRespawnCooldowns"][boss], kGameNow + 480000);
  EXPECT_TRUE(manager.isInRun());  // saving does not end the run

  // 100 s later the save loads again: the loot is banked, the boss has 380 s to go.
  ExpeditionGamePage second(written, kGameNow + 100000);
  ExpeditionManager& reloaded = second.game->expeditionManager();
  EXPECT_FALSE(reloaded.isInRun());
  EXPECT_EQ(reloaded.getChestCount("common"), 6);
  EXPECT_EQ(reloaded.getChestCount("rare"), 2);
  EXPECT_EQ(reloaded.getEquipmentChestCounts().of("epic"), 1);
  EXPECT_DOUBLE_EQ(reloaded.getBossRespawnTimeRemaining(6, 1), 380);
}

TEST(ExpeditionGame, TheParrotsLevelFollowsTheExpeditionsTotal) {
  const Json save = Json::parse(R"({"parrot": {"level": 40, "xp": 7},
    "expedition": {"saveVersion": 3, "progress": {"level": 9, "totalXpEarned": 230}}})");
  ExpeditionGamePage page(save, kGameNow);
  // The stored levels, 9 for the expedition and 40 for the parrot, are both overruled: 230 XP in
  // total is exactly where level 3 begins, so the parrot's own 7 XP become 0.
  EXPECT_EQ(page.game->expeditionManager().getProgress().level, 3);
  EXPECT_EQ(page.game->state().parrot.level, 3);
  EXPECT_EQ(page.game->state().parrot.xp, 0);
  // 230 + 217 = 447 reaches level 4, and the parrot follows within the call, without a game step.
  page.game->expeditionManager().addXp(217);
  EXPECT_EQ(page.game->state().parrot.level, 4);
  EXPECT_EQ((*page.game->state().expedition)["progress"]["totalXpEarned"], 447);
}

TEST(ExpeditionGame, FieldNotesPayTheParrotInARunAndNothingOutsideIt) {
  // One parrot Reqwib doubles the node's 1 SP a second.
  const Json save = Json::parse(R"({"evolutionCount": 5, "sunflowerUpgrades": {"d_desert_field_notes": 1},
    "parrot": {"reqwibCount": 1}, "expedition": {"saveVersion": 3, "unlocked": true}})");
  ExpeditionGamePage page(save, kGameNow);
  Game& game = *page.game;
  const auto points = [&] { return readAmount(game.state().parrot.skillPoints).toNumber(); };
  EXPECT_DOUBLE_EQ(game.fieldNotesRate(), 2);
  game.advanceTime(5000);
  EXPECT_EQ(points(), 0);  // no run

  ASSERT_TRUE(game.expeditionManager().startRun({}));
  page.slide();
  // Read after the map change, so that only the ten seconds on the floor are measured.
  const double before = points();
  game.advanceTime(10000);
  // The gate stays disarmed, so nothing but the notes pays: 2 a second of game time.
  EXPECT_NEAR(points() - before, 2 * 9.6, 2.1);
  // Skill points earned in a run also count as expedition XP, so the total is at least as large as
  // the gain.
  EXPECT_GE(game.expeditionManager().getProgress().totalXpEarned, points() - before);
}

TEST(ExpeditionGame, MovingOnARunFloorStartsItsFight) {
  ExpeditionGamePage page(Json::parse(R"({"expedition": {"saveVersion": 3, "unlocked": true}})"), kGameNow);
  Game& game = *page.game;
  ASSERT_TRUE(game.expeditionManager().startRun({}));
  page.slide();
  // Half a second on the floor without input must leave the gate disarmed; otherwise the key press
  // below would prove nothing.
  game.advanceTime(500);
  EXPECT_FALSE(game.expeditionManager().combatStartGate().isArmed());
  DomEvent key;
  key.type = "keydown";
  key.code = "KeyD";
  key.key = "d";
  page.page.dom.userEvent(Dom::kBody, key);
  game.advanceTime(100);
  EXPECT_TRUE(game.expeditionManager().combatStartGate().isArmed());
}

TEST(ExpeditionGame, TheRescuedCastleMonsterCanReachItsLastStage) {
  for (const bool rescued : {false, true}) {
    Json save = Json::parse(R"({"evolutionCount": 5, "expedition": {"saveVersion": 3, "archivistEncounterVersion": 1}})");
    // The two saves differ in this flag alone, so it decides between 0 and 100.
    save["expedition"]["hasRescuedCastleMonster"] = rescued;
    ExpeditionGamePage page(save, kGameNow);
    EXPECT_EQ(page.game->monsterManager().getEvolutionProgress(), rescued ? 100 : 0) << rescued;
  }
}

}  // namespace
}  // namespace qwib
