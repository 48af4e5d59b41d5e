#pragma once
// ExpeditionManager (the game's `expeditionManager`): owns `state.expedition` (as an
// ExpeditionState) and the run in progress. Runs start in the hub, descend floor by
// floor through exits that open while the floor's boss is down, visit secret rooms,
// and end with their loot banked. Boss and elite respawn deadlines persist on the wall
// clock; a reload never resumes a run.
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/base/vec2.h"
#include "game/expedition/combat_start_gate.h"
#include "game/expedition/expedition_host.h"
#include "game/expedition/expedition_run.h"
#include "game/expedition/expedition_state.h"
#include "game/expedition/flock_farm.h"
#include "game/expedition/flock_order_reward.h"
#include "game/quests/quest_flock_progress.h"

namespace qwib {

class Random;
struct ParrotState;

// Chest counts per rarity and their sum.
struct ExpeditionChestTally {
  std::array<double, 5> byRarity{};  // in kExpeditionChestRarities order
  double total = 0;
  double of(std::string_view rarity) const;
};

// What a run reports when it ends.
struct ExpeditionRunResult {
  bool success = false;
  double survivalTime = 0;
  double wavesCleared = 0;
  double enemiesDefeated = 0;
  double xpGained = 0;
  ExpeditionResourceTotals resourcesCollected;
  bool isNewBest = false;
  double previousBest = 0;
  double xpFromCombat = 0;
  double xpFromEndRunBonus = 0;
  ExpeditionChestTally chestsByType;  // material chests of the run
};

struct ExpeditionStartOptions {
  ExpeditionLoadout loadout;
  double floor = 1;
  bool nightMode = false;
  std::optional<Vec2> totemSpawn;  // restarting from the totem: no map change
};

// One rewarded kill, as the quest statistics see it.
struct ExpeditionQuestKill {
  std::string type;
  bool isBoss = false;
  bool isMiniFly = false;
};

// A rewarded kill as the flock farm rate sees it.
struct ExpeditionFarmKill {
  int floor = 0;
  bool isBoss = false;
  bool isElite = false;
  bool isMiniFly = false;
  bool isSummon = false;  // an Anubis summon
  bool isShiny = false;
  double baseSkillPoints = 0;  // floor(skillPointReward), before any multiplier
};

struct ExpeditionPortalTrigger {
  double x = 0;
  double y = 0;
  double radius = 0;
};

class ExpeditionManager {
 public:
  static constexpr double SAVE_VERSION = EXPEDITION_SAVE_VERSION;
  static constexpr int MAX_EXPEDITION_FLOOR = EXPEDITION_MAX_FLOOR;
  static constexpr double BOSS_RESPAWN_SECONDS = EXPEDITION_BOSS_RESPAWN_SECONDS;
  static constexpr double ELITE_RESPAWN_SECONDS = EXPEDITION_ELITE_RESPAWN_SECONDS;
  static constexpr double PORTAL_FRAME_SECONDS = 0.1;
  static constexpr int PORTAL_APPEAR_FRAMES = 11;
  static constexpr int PORTAL_IDLE_FRAMES = 12;
  static constexpr double LEVEL_UP_TEXT_SECONDS = 1.2;
  static constexpr int HUB_MAP_ID = 5;
  static constexpr int SACRIFICE_ROOM_MAP_ID = 8;
  static constexpr int NEST_MAP_ID = 4;
  static constexpr int NIGHT_FLOOR_MAP_ID = 32;
  static constexpr int MINE_ROOM_MAP_ID = 25;
  static constexpr int FLOOR_ONE_SECRET_ROOM_MAP_ID = 17;

  // `stored`: the saved `state.expedition` (anything; normalised here).
  ExpeditionManager(ExpeditionHost host, const Json& stored);
  ~ExpeditionManager();
  ExpeditionManager(const ExpeditionManager&) = delete;
  ExpeditionManager& operator=(const ExpeditionManager&) = delete;

  // The collaborators; null restores the neutral ones. Not owned.
  void setRunContent(ExpeditionRunContent* content);
  void setTotemHooks(ExpeditionTotemHooks* totem);

  // --- state ---
  // The record as it is saved: a run's loot folded into the totals, `activeRun` null.
  Json getState() const;
  const ExpeditionState& record() const { return state_; }
  ExpeditionState& record() { return state_; }
  // A new stored record (an import): rebuilt as by the constructor; any run is dropped.
  void setState(const Json& stored, bool notify = true);
  bool isUnlocked() const { return state_.unlocked; }
  void unlock();
  const ExpeditionProgress& getProgress() const { return state_.progress; }
  const ExpeditionResourceTotals& getResources() const { return state_.totalResourcesCollected; }
  // Banked plus the run's loot.
  ExpeditionResourceTotals getDisplayResources() const;
  // 9 once the archivist is defeated, else the deepest floor reached.
  int getHighestFloorReached() const;
  double getUpgradeLevel(std::string_view id) const;
  // Level and XP of the parrot follow the progress (which is clamped to the level rule first).
  void reconcileParrotProgress(ParrotState& parrot);

  // --- runs ---
  static int getMaxFloorForEvolution(double evolutionCount);
  // The run map of a floor: the floor plan's, map 32 for floor 1 at night; 0 for no floor.
  static int getRunMapForFloor(int floor, bool nightMode);
  // The floor of a run map (map 32 is floor 1); 0 for another map.
  static int getFloorForRunMap(int mapId);
  bool isNightModeUnlocked() const;
  // False, changing nothing, when a run exists, the floor is not a number, night mode is
  // locked or asked beyond floor 1, or the floor is beyond the evolution's limit.
  bool startRun(const ExpeditionStartOptions& options);
  // Why the last startRun refused: "run_in_progress", "invalid_floor", "night_mode_locked",
  // "floor_locked"; empty after a start.
  const std::string& lastStartRefusal() const { return startRefusal_; }
  ExpeditionRunResult endRun(bool success = false, int targetMap = HUB_MAP_ID, bool changeMap = true);
  void retreat();
  void returnToHub();
  void goToHub();
  void returnToNest();
  bool isInRun() const { return run_ != nullptr; }
  ExpeditionRun* getActiveRun() { return run_.get(); }
  const ExpeditionRun* getActiveRun() const { return run_.get(); }
  bool advanceToNextFloor();
  bool tryAdvanceToNextFloor();
  void finalizeFloorTransition();
  bool canResetCurrentFloorSeed(int mapId) const;
  bool resetCurrentFloorSeed(int mapId);
  // Opens or closes the exit as the floor's boss lies dead on its timer or not.
  void syncNextFloorPortalWithBossCooldown();

  // --- rooms ---
  bool tryEnterSecretRoom();
  bool enterCurrentFloorSecretRoom();
  bool enterFloorOneSecretMineRoom();
  bool enterFloorOneSecretMineRoomDirect();
  bool exitFloorOneSecretMineRoom();
  bool tryExitSecretRoom();

  // --- hub and portals ---
  void closeInfoPanel() { state_.infoPanel.visible = false; }
  bool isInfoPanelOpen() const { return state_.infoPanel.visible; }
  std::optional<ExpeditionPortalTrigger> getPortalTriggerForMap(int mapId, std::string_view portalType) const;
  // The portal the player appears at on the next map change, then the default again.
  std::string consumePendingMapSpawnPortalType();
  bool isPortalActive() const { return portalActive_; }
  void setPortalActive(bool active) { portalActive_ = active; }
  void startPortalAppearance();
  // "appear" or "idle", and the frame shown.
  std::string_view portalAnimation() const { return portalAppearing_ ? "appear" : "idle"; }
  int portalFrame() const { return portalFrame_; }
  static std::optional<std::string_view> getBackgroundColor(int mapId);
  // Run maps, secret rooms, the hub and the sacrifice room.
  static bool isExpeditionMap(int mapId);
  static int getHubMapId() { return HUB_MAP_ID; }
  static int getSacrificeRoomMapId() { return SACRIFICE_ROOM_MAP_ID; }

  // --- combat control ---
  bool isAutoAttackEnabled() const { return state_.isAutoAttack; }
  void toggleAutoAttack();
  // The player's first combat action on a run map arms the gate; refused while paused.
  bool registerPlayerCombatAction();
  const CombatStartGate& combatStartGate() const { return gate_; }
  // One update step, handed to the totem's hooks; without a totem the player's map is the map of combat.
  void update(double dt, int mapId, double playerX, double playerY);
  // The totem's restart: auto-attack on, and the gate armed whatever map the player is on.
  void enableAutoAttack();
  void armCombatGateAnywhere();
  void updateCurrentMap(double dt, int mapId, double playerX, double playerY);

  // --- progress ---
  void addXp(double amount, bool notify = true);
  void awardProgressFromSkillPoints(double points);
  void trackQuestKill(int floor, const ExpeditionQuestKill& kill);

  // --- flock orders ---
  // Regular non-shiny kills on the floor being sampled feed the flock farm rate; others are ignored.
  void recordFlockFarmKill(const ExpeditionFarmKill& kill);
  // The flock orders' kill counters (questMerchant.flockProgress).
  void recordFlockOrderKill(const FlockOrderKill& kill);
  const FlockFarmSampler& flockFarmSampler() const { return flockFarm_; }
  // What the flock order reward's multipliers come from; null restores the neutral ones. Not owned.
  void setFlockRewardSources(const FlockRewardSources* sources);
  // What a flock order pays for an equipped loadout; tier 3 is the reference reward. `random`
  // draws the health quantiles of the reward per kill. Never throws.
  FlockOrderRewardResult createFlockOrderReward(std::string_view orderId, std::span<const std::string> equippedNames,
                                                Random& random, int tier = FLOCK_REFERENCE_TIER) const;

  // --- chests ---
  ExpeditionChestTally getChestCounts(bool includeRun = true) const;
  double getChestCount(std::string_view rarity, bool includeRun = true) const;
  ExpeditionChestTally getEquipmentChestCounts(bool includeRun = true) const;
  struct OpenableChests {
    ExpeditionChestTally material;
    ExpeditionChestTally equipment;
    double total = 0;
  };
  OpenableChests getAllOpenableChestCounts() const;
  // Takes `count` material chests of a rarity (the run's first); refused when fewer are held.
  bool consumeChest(std::string_view rarity, double count = 1, bool includeRun = false);
  // Takes up to `count`; answers how many were taken.
  double consumeChests(std::string_view rarity, double count, bool includeRun = true);
  // {rarity: count} in, what was taken out.
  ExpeditionChestTally consumeChestCounts(const Json& counts);
  ExpeditionChestTally consumeEquipmentChestCounts(const Json& counts);
  void addChestCounts(const Json& counts);
  // A boss or elite kill's equipment chest, for the run's counts.
  void addRunEquipmentChest(std::string_view rarity, double count = 1);
  void resetForParrotReqwib();

  // --- respawn ---
  // The boss or elite delay in seconds, halved from the second parrot Reqwib on.
  double respawnDelaySeconds(bool isBoss) const;
  // Stores now + seconds under `key`; answers the deadline.
  double setRespawnCooldown(const std::string& key, double seconds);
  void clearRespawnCooldown(const std::string& key);
  // Seconds left on `key`; 0 (and the key dropped) once it ran out.
  double getRespawnTimeRemaining(const std::string& key);
  // The primary boss of a map and floor; without arguments, of the current run floor.
  double getBossRespawnTimeRemaining(int mapId, int floor);
  double getBossRespawnTimeRemaining();
  // A map's boss deadlines collapsed into the primary key of (map, floor), keeping the latest
  // one still running; answers that deadline (0: none runs). The boss reconciliation's start.
  double collapseBossRespawnKeys(int mapId, int floor);
  // Every boss deadline of a map goes.
  void clearBossRespawnKeys(int mapId);
  // The injected wall clock (epoch ms).
  double nowMs() const { return now(); }

 private:
  void rebuild(const Json& stored);
  void notifyStateChange();
  void progressionUpdate();
  double now() const;
  int currentMap() const;
  void changeMap(int mapId);
  void initializeFloor(int floor);
  void dropRun();
  std::string gateKey() const;
  void advancePortalAnimation(double dt);
  ExpeditionChestTally consumeCounts(const Json& counts, bool equipment);

  ExpeditionHost host_;
  ExpeditionState state_;
  std::unique_ptr<ExpeditionRun> run_;
  ExpeditionRunContent* content_;
  ExpeditionTotemHooks* totem_;
  const FlockRewardSources* flockSources_;
  FlockFarmSampler flockFarm_;
  CombatStartGate gate_;
  std::string startRefusal_;
  std::string pendingSpawnPortalType_;
  int lastMap_ = -1;
  int mapChangeTarget_ = -1;  // the map of the last change asked for
  bool portalActive_ = true;
  bool portalAppearing_ = false;
  int portalFrame_ = 0;
  double portalTimer_ = 0;
};

}  // namespace qwib
