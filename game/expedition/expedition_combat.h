#pragma once
// ExpeditionCombat: what fills and fights a floor (the manager's run content). It plans the floor
// and makes its live enemies, owns the run parrot, the enemy runtime, the parrot's fight, the damage
// batch, the kill rewards, pickups, floating numbers and hit effects, the hub's training dummy and
// the floor-1 mine entrance. The game reads it to draw and to answer the text view.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/expedition/combat_number.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/dungeon_enemy_runtime.h"
#include "game/expedition/expedition_host.h"
#include "game/expedition/flock_order_reward.h"
#include "game/expedition/floor_population.h"
#include "game/expedition/mine_entrance_break.h"
#include "game/expedition/parrot_combat.h"
#include "game/expedition/parrot_damage_batcher.h"
#include "game/expedition/parrot_hit_effects.h"
#include "game/expedition/parrot_rewards.h"
#include "game/expedition/run_parrot.h"
#include "game/expedition/spawn_geometry.h"
#include "game/expedition/training_dummy.h"
#include "game/parrot/parrot_gear.h"
#include "game/world/map_object.h"

namespace qwib {

class ExpeditionManager;
class ParrotManager;
class Random;
struct ParrotState;

// The game's side of the fight; each unset member does nothing or answers the neutral value.
struct ExpeditionCombatHost {
  // A map's objects (walls, portals, spawns); null: not loaded (an open map).
  std::function<const MapObjectList*(int mapId)> mapObjects;
  std::function<std::string(std::string_view key)> translate;
  // The saved parrot record: its invested skills make the run parrot's stats. Null: none.
  std::function<ParrotState*()> parrotRecord;
  // The parrot's equipment, equipped artifacts and outside bonuses. Null: nothing equipped.
  std::function<ParrotLoadoutInputs()> parrotLoadout;
  // The outside reward bonuses (skill points, chest rewards) as added fractions. Unset: none.
  std::function<double()> externalSkillPointMult;
  std::function<double()> externalChestRewardMult;
  // The quest merchant's other reward terms (chest chance, loot auras, contracts, mythic copies).
  std::function<void(ParrotRewardModifiers&)> questRewardModifiers;
  // The sacrifice milestones' reward bonuses (filled into the modifiers) and leash factor.
  std::function<void(ParrotRewardModifiers&)> sacrificeRewards;
  std::function<double()> sacrificeRadiusMultiplier;
  // A rewarded elite or boss kill of a night run (the mythic sacrifice's relic count).
  std::function<void(bool isBoss)> onNightEliteKill;
  // The map the player is on.
  std::function<int()> currentMap;
  // The parrot's items, for what kills drop. Null: every offer is refused.
  std::function<ParrotManager*()> parrotManager;
  std::function<bool(std::string_view id)> ownsSunflower;
  std::function<double()> shinyChance;
  std::function<void(double x, double y)> onParrotHit;
  // A storm chain pulse struck an enemy standing there.
  std::function<void(double x, double y)> onStormChainHit;
  std::function<void()> onParrotHurt;
  std::function<void()> onParrotHealthUpdate;
  std::function<void()> onParrotDeath;
  std::function<void(double points, double x, double y)> onParrotSkillPointsAwarded;
  std::function<void()> onChestAwarded;
  // The strange key held, or the desert unlocked: the floor-2 witch drops no key.
  std::function<bool()> hasLegendaryKeyOrDesertUnlock;
  // The desert mine's count of regular kills since the last shiny, and its setter.
  std::function<double()> commonKillsWithoutShiny;
  std::function<void(double)> setCommonKillsWithoutShiny;
  // A world text (already translated) rising from a point.
  std::function<void(std::string_view text, double x, double y, std::string_view color, double seconds)> showWorldText;
  // The archivist fell for good (its book already given): the floor-nine aftermath story.
  std::function<void()> onArchivistDefeated;
  // The parrot totem: its death handling (true: it took the parrot's step), whether it fights
  // on a map the player is not on, and its record of the winnings ("skillPoints", "items").
  std::function<bool(RunParrot& parrot, double dt)> totemDeath;
  std::function<bool()> totemFightsInBackground;
  std::function<void(std::string_view kind, double amount)> recordTotemReward;
};

class ExpeditionCombat final : public ExpeditionRunContent,
                               public FlockRewardSources,
                               private FloorPopulationHost,
                               private DungeonEnemyRuntimeHost,
                               private ParrotCombatHost,
                               private ParrotRewardHost {
 public:
  ExpeditionCombat(ExpeditionManager& manager, ExpeditionCombatHost host, Random& random);
  ~ExpeditionCombat() override;

  // --- what the game draws and shows ---
  const std::vector<DungeonEnemy>& floorEnemies() const { return enemies_; }
  const RunParrot* runParrot() const { return parrot_ ? &*parrot_ : nullptr; }
  const std::vector<CombatNumber>& damageNumbers() const { return numbers_; }
  const ParrotRewards& rewards() const { return *rewards_; }
  const TrainingDummy& trainingDummy() const { return *dummy_; }
  // --- the player's clicks ---
  bool handleParrotCommand(double x, double y, Vec2 player);
  bool hasParrotCommandTarget(double x, double y) const;
  bool startFloorOneMineEntranceBreakSequence(std::function<void()> onHit, std::function<void()> onComplete);
  bool isFloorOneMineEntranceBreakActive() const;
  void resetFloorOneMineEntranceBreakSequence();
  bool useExpeditionPotion(std::string_view effectId);
  const ParrotCombatStats& parrotStats() const { return stats_; }
  // What the loadout gives the run parrot, as of the last refresh.
  const ParrotFightBonuses& parrotFightBonuses() const { return bonuses_; }
  // The parrot's bonuses changed (skills invested, a level-up): the run parrot follows.
  void refreshParrotBonuses();
  // The totem's background push-out moves the floor's enemies; its restart places the parrot.
  std::vector<DungeonEnemy>& floorEnemiesForTotem() { return enemies_; }
  void placeRunParrot(Vec2 at);

  // --- FlockRewardSources (registered with the manager on construction) ---
  double artifactSkillPointMultiplier(std::span<const std::string> equippedNames) const override;
  double expectedArtifactSkillPointMultiplier(std::span<const std::string> equippedNames) const override;

  // --- ExpeditionRunContent ---
  void onRunStart(ExpeditionRun& run) override;
  void onRunEnd() override;
  void populateFloor(ExpeditionRun& run, int mapId) override;
  void clearFloor(ExpeditionRun& run) override;
  void stopParrot(ExpeditionRun& run) override;
  void updateCombat(ExpeditionRun& run, double dt, int mapId, Vec2 player) override;
  void parkParrot(ExpeditionRun& run, Vec2 player) override;
  void updateEffects(ExpeditionRun& run, double dt, int mapId, Vec2 player) override;
  void onParrotLevelUp(ExpeditionRun& run) override;
  std::optional<Vec2> deadBossOnTimer(const ExpeditionRun& run) const override;
  void cancelMineEntrance() override;
  void updateTrainingDummy(double dt, Vec2 player) override;
  std::vector<ExpeditionPortalObject> portalsOf(int mapId) const override;

 private:
  // FloorPopulationHost
  double respawnSecondsLeft(std::string_view respawnKey) const override;
  void reconcileBosses(std::vector<PlannedEnemy>& enemies) override;

  // DungeonEnemyRuntimeHost
  std::vector<DungeonEnemy>& enemyList() override { return enemies_; }
  RunParrot* parrot() override { return parrot_ ? &*parrot_ : nullptr; }
  const Rect& floorBounds() const override { return bounds_; }
  QuadtreeRange quadtreeBoundary() const override;
  std::span<const Rect> obstacles() const override;
  uint32_t obstaclesRevision() const override { return floorRevision_; }
  Random& random() override { return random_; }
  const std::string& runKey() const override { return runKey_; }
  double parrotReqwibCount() const override;
  void reconcileBossState() override;
  void queueParrotDamage(double damage, double stun, double hitCooldown) override;
  void applyCobraVenom(double damage) override;
  bool advanceParrotDamageBatch(double dt) override { return batcher_.advance(dt); }
  bool parrotDamageBatchReady() const override { return batcher_.isReady(); }
  void flushParrotDamageBatch() override;
  double parrotDamageTakenMultiplier() const override;
  bool parrotTargets(EnemyId id) const override;
  bool parrotAttacks(EnemyId id) const override;
  void forgetParrotTarget(EnemyId id) override;
  void grantBossKillRewards(DungeonEnemy& boss) override;
  void grantRegularKillRewards(DungeonEnemy& enemy) override;
  void setEnemyRespawnCooldown(DungeonEnemy& enemy, double seconds) override;
  double enemyRespawnTimeRemaining(DungeonEnemy& enemy) override;
  void clearEnemyRespawnCooldown(DungeonEnemy& enemy) override;
  bool collisionSafeSpawnPoint(double x, double y, Vec2& out) override;
  void showEnemyText(const DungeonEnemy& enemy, std::string_view key, double rise, std::string_view color,
                     double seconds) override;
  void showHealNumber(const DungeonEnemy& ally, double amount) override;
  void syncExitPortal() override;
  void rerollShiny(DungeonEnemy& enemy) override;
  // The boss patterns' side (expedition_combat_bosses.cpp).
  EnemyId allocateEnemyId() override { return nextEnemyId_++; }
  bool makeSpawnedEnemy(std::string_view type, Vec2 at, DungeonEnemy& out) override;
  std::string enemyDisplayName(std::string_view key, bool shiny) override;
  bool reachableByParrotCommand(const DungeonEnemy& enemy) const override;
  void finalizeArchivistDefeat(DungeonEnemy& archivist) override;
  void placeArchivistRitual();

  // ParrotCombatHost
  std::span<DungeonEnemy> enemies() override { return enemies_; }
  DungeonEnemy* findEnemy(EnemyId id) override;
  Rect runBounds() const override { return bounds_; }
  bool isAutoAttackEnabled() const override;
  bool isInSecretRoom() const override;
  bool isOnRunMap() const override;
  void armCombatGate() override;
  void pushCombatNumber(const CombatNumber& number) override;
  bool acceptHitEffect(double x, double y, bool lethal, int direction, EnemyId enemy) override;
  void onEnemyKilledByParrot(DungeonEnemy& enemy) override;
  void onParrotHit(double x, double y) override;
  void onParrotHealthChanged() override;
  void updatePoison(RunParrot& parrot, double dt) override;
  void applyContactDamage(RunParrot& parrot, double dt) override;
  bool isMineEntranceActive() const override { return mineEntrance_->isActive(); }
  void updateMineEntrance(RunParrot& parrot, double dt, Vec2 player) override;
  bool handleTrainingDummyCommand(double x, double y) override;
  int applyStormChainPulse(RunParrot& parrot, ParrotCombatRun& run, DungeonEnemy& struck, double damage) override;
  double conditionalDamageMultiplier(const ParrotStrikeConditions& conditions) override;
  double resonantRecoveryFactor(double healthFraction) override;
  bool handleTotemDeath(RunParrot& parrot, double dt) override;
  bool isTotemFightingInBackground() const override;

  // ParrotRewardHost
  void showFloatText(std::string_view text, double x, double y, std::string_view color, double seconds) override;
  Vec2 parrotPosition() const override;
  bool offerAura(std::string_view auraId, double amount) override;
  bool offerArtifact(std::string_view artifactId, double amount) override;
  void addRunEquipmentChest(std::string_view rarity) override;
  void onChestAwarded() override;
  void onParrotSkillPointsAwarded(double points, double x, double y) override;
  bool ownsDesertUpgrade(std::string_view id) const override;
  double skillPointMult() const override;
  bool hasLegendaryKeyOrDesertUnlock() const override;
  ExpeditionResourceTotals* collectedResources() override;
  ExpeditionLootCarry& lootQuantityCarry() override;
  double commonKillsWithoutShiny() const override;
  void setCommonKillsWithoutShiny(double count) override;
  ParrotRewardModifiers rewardModifiers() const override;
  ParrotSkillPointRoll rollSkillPointArtifacts() override;
  void startPointHoardJackpotBuff(double attackSpeedBonus, double rangeBonus, double seconds) override;
  void recordTotemSkillPoints(double points) override;
  void recordTotemItem(TotemLootKind kind, std::string_view id, double amount) override;

  DungeonEnemy makeEnemy(const PlannedEnemy& planned, const std::vector<EnemyId>& idsBySerial);
  void ensureParrot(ExpeditionRun& run, int mapId);
  void loadFloorGeometry(int mapId);
  void payKill(DungeonEnemy& enemy, bool boss);
  int runFloorKey() const;

  ExpeditionManager& manager_;
  ExpeditionCombatHost host_;
  Random& random_;
  std::unique_ptr<FloorPopulationPlanner> planner_;
  std::unique_ptr<DungeonEnemyRuntime> runtime_;
  std::unique_ptr<ParrotCombat> combat_;
  std::unique_ptr<ParrotRewards> rewards_;
  std::unique_ptr<TrainingDummy> dummy_;
  std::unique_ptr<FloorOneMineEntranceBreak> mineEntrance_;
  ParrotDamageBatcher batcher_;
  ParrotHitEffects hitEffects_;

  std::vector<DungeonEnemy> enemies_;
  std::optional<RunParrot> parrot_;
  ParrotCombatRun combatRun_;
  ParrotCombatStats stats_;
  ParrotFightBonuses bonuses_;
  bool bonusesComposed_ = false;
  std::vector<CombatNumber> numbers_;
  ExpeditionRun* run_ = nullptr;  // while a run lives
  int mapId_ = 0;
  int floor_ = 0;
  bool night_ = false;
  Rect bounds_;
  std::unique_ptr<SpawnGeometry> geometry_;
  uint32_t floorRevision_ = 0;
  std::string runKey_;
  std::string primaryBossKey_;  // the floor's boss deadline key
  EnemyId nextEnemyId_ = 1;
  double combatClockMs_ = 0;  // the hit effects' clock
  Vec2 lastPlayer_;           // where the pigeon stood at the last combat step
};

}  // namespace qwib
