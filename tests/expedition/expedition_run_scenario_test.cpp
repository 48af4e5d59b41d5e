#include <gtest/gtest.h>

#include <string>

#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/floor_population.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

constexpr double kScenarioNow = 1700000000000;

// A parrot that fells anything in one blow and shrugs off a floor's worth of blows, so the
// scenario is about the run's course, not the fight's balance.
const char* kStrongParrotSave = R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5,
  "expedition": {"saveVersion": 3, "unlocked": true},
  "parrot": {"skills": {"hp": 1000000, "damage": 10000000, "lifeRegen": 0}}})";

struct RunScenario : SavedGameRig {
  explicit RunScenario(const Json& save, double nowMs = kScenarioNow)
      : SavedGameRig(save, Start{.wallClockMs = nowMs, .randomSeed = 5}) {}

  ExpeditionManager& manager() { return game->expeditionManager(); }
  ExpeditionCombat& combat() { return *game->expeditionCombat(); }
  Json text() { return Json::parse(game->renderGameToText())["expedition"]; }

  const DungeonEnemy* boss() {
    for (const DungeonEnemy& e : combat().floorEnemies()) {
      if (e.isBoss) return &e;
    }
    return nullptr;
  }

  // Game time in steps of `stepMs` until `done` holds or `limitMs` ran out.
  template <typename Done>
  bool runUntil(Done done, double limitMs, double stepMs = 250) {
    for (double t = 0; t < limitMs; t += stepMs) {
      if (done()) return true;
      game->advanceTime(stepMs);
    }
    return done();
  }

  // The pigeon stands beside the boss, so the parrot's leash reaches it.
  void standBesideBoss() {
    const DungeonEnemy* b = boss();
    ASSERT_NE(b, nullptr);
    game->state().player.x = b->originalX + 60;
    game->state().player.y = b->originalY - 60;
  }
};

TEST(ExpeditionRunScenario, AFloorIsFoughtDescendedBankedAndItsBossStaysDownAcrossAReload) {
  RunScenario first(Json::parse(kStrongParrotSave));

  // 1. A run starts on floor 1: the floor fills, and nothing fights until the player's first action.
  ASSERT_TRUE(first.manager().startRun({}));
  EXPECT_EQ(first.game->currentMap, 6);
  first.slide();
  Json view = first.text();
  EXPECT_EQ(view["inRun"], true);
  EXPECT_EQ(view["currentFloor"], 1);
  EXPECT_GT(view["enemyCount"].get<double>(), 10);
  ASSERT_NE(first.boss(), nullptr);
  EXPECT_FALSE(first.manager().combatStartGate().isArmed());
  first.manager().toggleAutoAttack();
  EXPECT_TRUE(first.manager().combatStartGate().isArmed());

  // 2. Beside the boss the parrot fights until it falls; the exit opens while it is down.
  first.standBesideBoss();
  ASSERT_TRUE(first.runUntil([&] { return first.boss() && first.boss()->isDead(); }, 60000));
  const ExpeditionRun* run = first.manager().getActiveRun();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->exitPortal);
  EXPECT_TRUE(run->exitPortal->active);
  EXPECT_GE(first.manager().getEquipmentChestCounts(true).total - first.manager().getEquipmentChestCounts(false).total,
            1);  // the boss's equipment chest, still the run's
  EXPECT_GT(run->enemiesDefeated, 0);
  // The kill's skill points are banked or still flying to the level bar.
  EXPECT_GT(readAmount(first.game->state().parrot.skillPoints).toNumber() +
                first.game->expeditionFlow().flights.pendingPoints(),
            0);
  const std::string bossKey = primaryBossRespawnKey(6, 1);
  const double bossDeadline = first.manager().record().enemyRespawnCooldowns.get(bossKey);
  EXPECT_GT(bossDeadline, kScenarioNow + 400000);

  // 4. A save during the run stores no run, with its loot folded into the totals.
  first.game->save(true);
  const Json written = first.storedSave();
  EXPECT_TRUE(written["expedition"]["activeRun"].is_null());
  EXPECT_GE(written["expedition"]["equipmentChests"].value("common", 0.0) +
                written["expedition"]["equipmentChests"].value("uncommon", 0.0) +
                written["expedition"]["equipmentChests"].value("rare", 0.0) +
                written["expedition"]["equipmentChests"].value("epic", 0.0) +
                written["expedition"]["equipmentChests"].value("legendary", 0.0),
            1);
  EXPECT_EQ(written["expedition"]["enemyRespawnCooldowns"][bossKey], bossDeadline);
  EXPECT_TRUE(first.manager().isInRun());

  // 3. Through the open exit the run descends to floor 2, then ends with its chests banked.
  ASSERT_TRUE(first.manager().tryAdvanceToNextFloor());
  first.page.timers.advance(500);  // the descend's overlay covers the map change
  EXPECT_EQ(first.game->currentMap, 7);
  first.slide();
  ASSERT_FALSE(first.manager().getActiveRun()->isPaused);
  EXPECT_EQ(first.text()["currentFloor"], 2);
  const double bankedBefore = first.manager().getEquipmentChestCounts(false).total;
  const double runChests = first.manager().getEquipmentChestCounts(true).total - bankedBefore;
  const ExpeditionRunResult result = first.manager().endRun(true);
  EXPECT_TRUE(result.success);
  EXPECT_FALSE(first.manager().isInRun());
  EXPECT_EQ(first.manager().getEquipmentChestCounts(false).total, bankedBefore + runChests);
  EXPECT_EQ(first.text()["inRun"], false);

  // 5. 100 s later the save loads again: a new run finds floor 1's boss dead for the rest of its time.
  RunScenario second(written, kScenarioNow + 100000);
  ASSERT_TRUE(second.manager().startRun({}));
  second.slide();
  const DungeonEnemy* boss = second.boss();
  ASSERT_NE(boss, nullptr);
  EXPECT_TRUE(boss->isDead());
  EXPECT_NEAR(boss->respawnTimer, (bossDeadline - kScenarioNow - 100000) / 1000, 5);
  for (const Json& e : second.text()["enemies"]) EXPECT_EQ(e["isBoss"], false);
  ASSERT_TRUE(second.manager().getActiveRun()->exitPortal);
  EXPECT_TRUE(second.manager().getActiveRun()->exitPortal->active);
}

}  // namespace
}  // namespace qwib
