#pragma once
// What the expedition manager is given: the game's callbacks (ExpeditionHost, each
// optional: unset, it does nothing or answers the neutral value named), what fills and
// fights a floor (ExpeditionRunContent) and the totem's say in a run
// (ExpeditionTotemHooks). Both interfaces answer neutrally by default, so the pieces
// that implement them plug in one by one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/vec2.h"
#include "game/expedition/expedition_run.h"

namespace qwib {

struct ExpeditionHost {
  // The wall clock in epoch ms: run time and respawn deadlines. Unset: 0.
  std::function<double()> nowMs;
  // The persistent record changed: the game stores getState() and asks for a save.
  std::function<void()> onStateChange;
  // Switch to a map; the player's spawn portal is consumePendingMapSpawnPortalType().
  std::function<void(int mapId)> onMapChange;
  // The map the player is on. Unset: the map of the last update.
  std::function<int()> currentMap;
  // The descend transition to `floor` on `mapId` starts; it later calls finalizeFloorTransition.
  std::function<void(int floor, int mapId)> onFloorChange;
  // A rewarded kill was counted (floor, enemy type, boss or not).
  std::function<void(int floor, std::string_view type, bool isBoss)> onEnemyDefeated;
  // Floors, runs or kills changed: the achievements' "expedition-progress" check.
  std::function<void()> onProgressionUpdate;
  // `state.evolutionCount`. Unset: 0.
  std::function<double()> getEvolutionCount;
  // The parrot's Reqwib count. Unset: 0.
  std::function<double()> getParrotReqwibCount;
  // The quest merchant's parrot XP multiplier (values below 1 count as 1). Unset: 1.
  std::function<double()> getParrotXpMultiplier;
  // "LEVEL UP!" above the player (text, x, y, colour, seconds shown).
  std::function<void(std::string_view text, double x, double y, std::string_view color, double seconds)> showFloatText;
};

// A portal object of a map ("expedition_portal"): its type, place and trigger size.
struct ExpeditionPortalObject {
  std::string portalType;  // "enter_expedition", "return_hub", "next_floor", "secret_room_enter", ...
  double x = 0;
  double y = 0;
  double portalRadius = 0;  // used when positive
  double sw = 0;            // sprite width; 0: unknown
  double scale = 1;
};

// What lives on a floor: enemies, the run parrot, pickups, numbers and effects.
class ExpeditionRunContent {
 public:
  virtual ~ExpeditionRunContent() = default;
  // A run starts: per-run counters (hits, haste, momentum, storm chains, regeneration penalty).
  virtual void onRunStart(ExpeditionRun&) {}
  // The run is dropped: the run parrot and everything on the floor go with it.
  virtual void onRunEnd() {}
  // Creates the run parrot when there is none and fills the floor (`run.currentFloor`).
  virtual void populateFloor(ExpeditionRun&, int /*mapId*/) {}
  // Empties the floor: enemies, loot, floating numbers, particles, caches.
  virtual void clearFloor(ExpeditionRun&) {}
  // The run parrot drops its targets, stops and idles (unless dead).
  virtual void stopParrot(ExpeditionRun&) {}
  // One step of combat on a run map while the gate is armed: enemies and parrot.
  virtual void updateCombat(ExpeditionRun&, double /*dt*/, int /*mapId*/, Vec2 /*player*/) {}
  // The gate is disarmed: the parrot waits by the player, no enemy acts.
  virtual void parkParrot(ExpeditionRun&, Vec2 /*player*/) {}
  // Pickups, floating numbers and effects (run maps); in secret rooms the parrot too.
  virtual void updateEffects(ExpeditionRun&, double /*dt*/, int /*mapId*/, Vec2 /*player*/) {}
  // The run parrot levelled up: its bonuses are recomputed and it heals to full.
  virtual void onParrotLevelUp(ExpeditionRun&) {}
  // Where a boss of the current floor lies dead on its respawn timer; none while it lives.
  virtual std::optional<Vec2> deadBossOnTimer(const ExpeditionRun&) const { return std::nullopt; }
  // The floor-1 mine entrance sequence stops.
  virtual void cancelMineEntrance() {}
  // The hub's training dummy, without a run.
  virtual void updateTrainingDummy(double /*dt*/, Vec2 /*player*/) {}
  // The portal objects of a map.
  virtual std::vector<ExpeditionPortalObject> portalsOf(int /*mapId*/) const { return {}; }
};

// The parrot totem's say in a run. By default no totem stands anywhere.
class ExpeditionTotemHooks {
 public:
  virtual ~ExpeditionTotemHooks() = default;
  // A decision on the descend that replaces the manager's own; none: the manager decides.
  virtual std::optional<bool> advanceDecision() { return std::nullopt; }
  // The totem guards a map other than `mapId` with the parrot alive.
  virtual bool guardsOtherMap(int /*mapId*/) const { return false; }
  // The totem fights on a map while the player is elsewhere.
  virtual bool isFighting() const { return false; }
  // Whether the player may walk onto `floor` (a totem fight elsewhere may forbid it).
  virtual bool allowsFloor(int /*floor*/) const { return true; }
  // A totem fight goes on while the player visits the mine room; true: it took the visit.
  virtual bool visitMineRoom() { return false; }
  // The run starts: a pending totem recovery is cancelled.
  virtual void cancelPendingRecovery() {}
  // The run ended (or a parrot Reqwib): the totem's placement resets unless on cooldown.
  virtual void resetPlacement(bool evenOnCooldown) { (void)evenOnCooldown; }
  // The manager's step is handed over: true when the totem ran it (it calls updateCurrentMap
  // for the map in combat); false: the manager runs the player's map itself.
  virtual bool drivesUpdate(double /*dt*/, int /*mapId*/, double /*playerX*/, double /*playerY*/) { return false; }
};

}  // namespace qwib
