#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/game.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/flock_order_reward.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

constexpr double kGearNow = 1700000000000;

// A run on floor 1 with the given parrot record and mine record laid over an unlocked expedition.
struct GearRun : SavedGameRig {
  explicit GearRun(const std::string& parrot, const std::string& mine = "{}")
      : SavedGameRig(Json::parse(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "expedition": {"saveVersion": 3, "unlocked": true},
                                    "parrot": )" + parrot + R"(, "mine": )" + mine + "}"),
                     Start{.wallClockMs = kGearNow, .randomSeed = 5}) {}

  ExpeditionCombat& combat() { return *game->expeditionCombat(); }

  const DungeonEnemy* boss() {
    for (const DungeonEnemy& e : combat().floorEnemies()) {
      if (e.isBoss) return &e;
    }
    return nullptr;
  }

  // Starts the run, stands beside the boss with auto-attack on and answers the health the
  // parrot's first blows took from it.
  double firstBlowsOnTheBoss() {
    EXPECT_TRUE(game->expeditionManager().startRun({}));
    slide();
    const DungeonEnemy* b = boss();
    if (!b) return 0;
    game->state().player.x = b->originalX + 60;
    game->state().player.y = b->originalY - 60;
    game->expeditionManager().toggleAutoAttack();
    const double full = b->health;
    for (int i = 0; i < 600 && boss() && boss()->health == full; ++i) game->advanceTime(50);
    return boss() ? full - boss()->health : 0;
  }
};

TEST(ParrotGearRun, BetterGearMakesTheRunParrotHitHarderAndLiveLonger) {
  // Both parrots take a floor's worth of blows, so the first strikes land on both.
  GearRun starter(R"({"skills": {"hp": 1000000}})");
  GearRun forged(R"({"equipmentUpgrades": {"beak": {"rarity": "rare", "level": 5},
                                           "armor": {"rarity": "legendary", "level": 5},
                                           "aura": {"rarity": "epic", "level": 1}},
                     "skills": {"hp": 1000000, "lifeRegen": 2}})",
                 R"({"expeditionCycle": {"version": 1, "refinements": {"armor": 3, "beak": 7}}})");
  const double starterBlow = starter.firstBlowsOnTheBoss();
  const double forgedBlow = forged.firstBlowsOnTheBoss();

  const RunParrot* weak = starter.combat().runParrot();
  const RunParrot* strong = forged.combat().runParrot();
  ASSERT_NE(weak, nullptr);
  ASSERT_NE(strong, nullptr);
  EXPECT_DOUBLE_EQ(weak->damage, 10);  // the common I beak: x0.1
  EXPECT_DOUBLE_EQ(weak->maxHealth, 1000100);
  EXPECT_DOUBLE_EQ(strong->damage, 2500);  // rare V: x25, the refinement only counts on legendary
  EXPECT_DOUBLE_EQ(strong->maxHealth, 1000100 * 2578.125);
  EXPECT_DOUBLE_EQ(strong->lifeRegen, 2 * 12.5);
  EXPECT_DOUBLE_EQ(starterBlow, 10);
  EXPECT_DOUBLE_EQ(forgedBlow, 2500);

  // The menu's totals are the same numbers.
  const ParrotTotalStats totals = forged.game->getParrotTotalStats();
  EXPECT_DOUBLE_EQ(totals.damage, 2500);
  EXPECT_DOUBLE_EQ(totals.hp, 1000100 * 2578.125);
  EXPECT_EQ(forged.game->getEquipmentUpgradeHoverPreviewText(EquipmentSlot::Armor), "x2578 >> x2604");
  const StarterEquipmentDisplayState aura = forged.game->getStarterEquipmentDisplayState(EquipmentSlot::Aura);
  EXPECT_EQ(aura.name, "Parrot Aura");
  EXPECT_EQ(aura.levelLabel, "I");
  EXPECT_FALSE(forged.game->areStarterEquipmentUpgradesMaxed());
}

TEST(ParrotGearRun, AnOpeningStrikeArtifactRaisesTheFirstBlowOnAFullTarget) {
  GearRun hunter(R"({"skills": {"hp": 1000000},
                    "artifactInventory": [{"instanceId": "p", "name": "Predator Instinct"}],
                    "equippedArtifacts": ["p", null, null]})");
  const double blow = hunter.firstBlowsOnTheBoss();
  const RunParrot* parrot = hunter.combat().runParrot();
  ASSERT_NE(parrot, nullptr);
  EXPECT_NEAR(parrot->damage, 10 * 1.06, 1e-9);  // its own +6% damage
  EXPECT_NEAR(blow, 10 * 1.06 * 1.45, 1e-9);
}

TEST(ParrotGearRun, EquippedArtifactsAndForgeChangesReachTheRunParrot) {
  // A skull (+32% damage) and a legendary book; the relic slot holds the veil's heart.
  GearRun run(R"({"artifactInventory": [{"instanceId": "s", "name": "Skull of Reckoning"},
                                        {"instanceId": "v", "name": "Heart of the Veil"}],
                  "equippedArtifacts": ["s", null, null], "relicSlot": "v",
                  "equipmentUpgrades": {"beak": {"rarity": "uncommon", "level": 1}}})");
  ASSERT_TRUE(run.game->expeditionManager().startRun({}));
  run.slide();
  const RunParrot* parrot = run.combat().runParrot();
  ASSERT_NE(parrot, nullptr);
  EXPECT_NEAR(parrot->damage, 100 * 1.32 * 1.75, 1e-9);
  EXPECT_EQ(run.combat().parrotFightBonuses().powers.stormChain.copies, 1);

  // A forge step in the run: the parrot follows at once, keeping its health fraction.
  run.game->setEquipmentUpgradeState(EquipmentSlot::Beak, "uncommon", 3);
  EXPECT_NEAR(parrot->damage, 300 * 1.32 * 1.75, 1e-9);
  EXPECT_EQ(run.game->getEquipmentUpgradeState(EquipmentSlot::Beak).level, 3);
  run.game->setEquipmentUpgradeState(EquipmentSlot::Aura, "mythic", 42);  // normalised on write
  EXPECT_EQ(run.game->state().parrot.equipmentUpgrades.aura.rarity, "common");
  EXPECT_EQ(run.game->state().parrot.equipmentUpgrades.aura.level, 5);
}

TEST(ParrotGearRun, FlockRewardsReadTheEquippedArtifactsSkillPointBonuses) {
  // One parrot Reqwib: the skills' skill point bonus is x2.
  GearRun game(R"({"reqwibCount": 1})");
  const FlockRewardSources& sources = *game.game->expeditionCombat();
  const std::vector<std::string> names = {"Simple Book", "Simple Book", "Simple Book", "Point Hoard"};
  const FlockRewardCoefficients c = flockRewardCoefficients(sources, names);
  EXPECT_NEAR(c.passiveSkillPointMultiplier, 1.2 * 2, 1e-12);  // the third book is refused
  EXPECT_NEAR(c.pointHoardExpectedFactor, 1.2, 1e-12);
}

TEST(ParrotGearRun, FieldNotesCountTheEquippedSkillPointArtifacts) {
  const Json save = Json::parse(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "sunflowerUpgrades": {"d_desert_field_notes": 1},
    "expedition": {"saveVersion": 3, "unlocked": true},
    "parrot": {"reqwibCount": 1, "artifactInventory": [{"instanceId": "b", "name": "Simple Book"},
                                                      {"instanceId": "h", "name": "Tempest Harp"}],
               "equippedArtifacts": ["b", "h", null]}})");
  SavedGameRig page(save, SavedGameRig::Start{.wallClockMs = kGearNow, .randomSeed = 5});
  EXPECT_NEAR(page.game->fieldNotesRate(), 1.25 * 2, 1e-12);
}

}  // namespace
}  // namespace qwib
