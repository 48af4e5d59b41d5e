#pragma once
// The parrot totem: once the parrot has three Reqwibs a totem may be planted on the run's floor,
// and the parrot then fights around it, also while the player walks elsewhere.
// ParrotTotem is the model (placement, break, statistics; the break cooldown is the expedition
// record's `parrotTotemCooldownUntil`, on the injected wall clock). TotemRuntime decides which map
// is in combat each step, what a visit, an exit or a death does while the totem guards, and
// restarts a run at the totem once the break is over. It is the expedition manager's totem hooks.
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/expedition/expedition_host.h"
#include "game/expedition/expedition_run.h"
#include "game/world/map_object_collision_resolver.h"

namespace qwib {

struct DungeonEnemy;
struct RunParrot;

struct TotemPosition {
  int mapId = 0;
  double x = 0;
  double y = 0;
  bool operator==(const TotemPosition&) const = default;
};

// Counted only while the totem is active.
struct ParrotTotemStats {
  double seconds = 0;
  double kills = 0;
  double skillPoints = 0;
  double items = 0;
};

// What the model reads of the game; each unset member answers 0 / none.
struct ParrotTotemHost {
  std::function<double()> nowMs;        // the wall clock, epoch ms
  std::function<double()> reqwibCount;  // the parrot's Reqwib count
  // The expedition record's cooldown field (epoch ms); null: no record.
  std::function<std::optional<double>*()> cooldownUntil;
  // The cooldown was written: the record is saved.
  std::function<void()> onCooldownChange;
};

class ParrotTotem {
 public:
  static constexpr double kUnlockReqwibs = 3;
  static constexpr double kBreakCooldownMs = 3600000;  // one hour

  explicit ParrotTotem(ParrotTotemHost host);

  bool isUnlocked() const;
  // Ms of break cooldown left at `now` (0: none).
  double remaining(double now) const;
  double remaining() const { return remaining(now()); }
  // Placed, unlocked and not on cooldown.
  bool isActive() const;
  // Plants the totem; a finished break is forgotten.
  void place(const TotemPosition& at);
  void collect() { position_.reset(); }
  // The parrot fell: one hour of cooldown from `now`, stored in the record.
  void breakAt(double now);
  // Position, break time and statistics go, unless `keepOnCooldown` and a break still runs.
  void resetPlacement(bool keepOnCooldown);
  void clearBreak() { brokenAt_ = 0; }
  // "skillPoints" or "items"; counted only while active.
  void recordReward(std::string_view kind, double amount);
  void recordCombat(double dt, double kills);

  const std::optional<TotemPosition>& position() const { return position_; }
  double brokenAt() const { return brokenAt_; }
  const ParrotTotemStats& stats() const { return stats_; }
  MapObjectCollisionResolver& collisions() { return collisions_; }
  double now() const;

 private:
  ParrotTotemHost host_;
  std::optional<TotemPosition> position_;
  double brokenAt_ = 0;
  ParrotTotemStats stats_;
  MapObjectCollisionResolver collisions_;
};

// A run as the restart at the totem takes it up again.
struct TotemRunSnapshot {
  int currentFloor = 1;
  bool nightMode = false;
};

struct TotemRecovery {
  TotemPosition position;
  TotemRunSnapshot run;
};

// Where a visit from the floor wheel goes.
struct TotemVisitOptions {
  bool nightMode = false;
  bool enterMineRoom = false;
  bool enterSecretRoom = false;
};

// The manager's and the game's side of the runtime; each unset member does nothing or answers
// the neutral value named.
struct TotemRuntimeHost {
  std::function<const ExpeditionRun*()> run;  // the run in progress; null: none
  // The run map of the run's current floor; 0 without a run.
  std::function<int()> runMap;
  std::function<Rect(int mapId)> bounds;  // the run bounds of a map
  // The point is blocked for spawning (collision footprint) / inside a portal keep-out zone. Unset: free.
  std::function<bool(int mapId, double x, double y)> spawnBlocked;
  std::function<bool(int mapId, double x, double y)> portalBlocked;
  std::function<const RunParrot*()> parrot;  // the run parrot; null: none
  std::function<void()> enableAutoAttack;
  std::function<void()> armCombat;  // the combat start gate, whatever map the player is on
  // A map change; the spawn point where given, else the map's usual spawn.
  std::function<void(int mapId, std::optional<Vec2> spawn)> changeMap;
  // The run ends without a map change (the player stays on `mapId`).
  std::function<void(int mapId)> endRunInPlace;
  // A new run from the snapshot's floor and night flag with the current loadout, no map change,
  // the parrot at `spawn`. False: refused.
  std::function<bool(const TotemRunSnapshot& run, Vec2 spawn)> restartRun;
  std::function<void()> onParrotDeath;  // the return transition
  // The manager's combat driver for one map, the leash centre at (x, y).
  std::function<void(double dt, int mapId, double x, double y)> updateMap;
  std::function<void(int mapId)> restoreMap;  // the manager's current map back to the player's
  // The guarded map's enemies (mutable), for the background push-out; empty: none.
  std::function<std::span<DungeonEnemy>()> enemies;
  // The collision objects of a map; null: none.
  std::function<MapObjectListPtr(int mapId)> collisionObjects;
  // The floor-locked text ("Collect the totem before entering another floor.").
  std::function<void()> showFloorLocked;
};

class TotemRuntime final : public ExpeditionTotemHooks {
 public:
  // The placement margins inside the run bounds.
  static constexpr double kSideMargin = 32;
  static constexpr double kTopMargin = 48;
  static constexpr double kBottomMargin = 24;
  static constexpr double kPushRadius = 900;
  static constexpr double kDeathFrameSeconds = 0.1;
  static constexpr int kDeathFrames = 5;

  TotemRuntime(ParrotTotem& totem, TotemRuntimeHost host);

  ParrotTotem& totem() { return totem_; }
  const ParrotTotem& totem() const { return totem_; }
  // The guarded map: the totem's, while a run is on the totem's floor and the totem is active
  // or the parrot is playing its death; else none.
  std::optional<int> getRunMapId() const;
  // The fight goes on on a map the player is not on.
  bool isBackground() const;
  int playerMapId() const { return playerMapId_; }
  bool canPlace(int mapId, double x, double y) const;
  bool place(int mapId, double x, double y);
  // Removes the totem; a fight in the background ends the run where the player stands.
  void collect(int playerMapId);
  // To the guarded map, at the totem, while the totem is active.
  bool returnToTotem();
  bool canVisit(int floor, bool nightMode) const;
  // A start from the floor wheel while guarding; true: taken over (a refused floor is consumed).
  bool visit(int floor, const TotemVisitOptions& options);
  bool canAdvanceFloor() const;
  // None without an active guard; else the exit only walks to the hub from the last floor.
  std::optional<bool> advanceFloor();
  // One step: the recovery, then the combat of the guarded map (or of the player's).
  void update(double dt, int playerMapId, double playerX, double playerY);
  // First in the parrot's step; true when the totem took the step (it plays the death).
  bool updateDeath(RunParrot& parrot, double dt);
  // The totem will take a death happening now (it guards and is active).
  bool takesDeath() const;
  void cancelRecovery() { recovery_.reset(); }
  void recoverWhenReady();
  const std::optional<TotemRecovery>& recovery() const { return recovery_; }
  // Inside the margins, not blocked, outside the portal zones.
  bool isClearGround(int mapId, double x, double y) const;
  // The enemies the background push-out moves: living, not fireballs, bosses or within 900 px of
  // the totem or the parrot.
  static bool pushedInBackground(const DungeonEnemy& enemy, Vec2 totem, std::optional<Vec2> parrot);

  // --- ExpeditionTotemHooks ---
  std::optional<bool> advanceDecision() override { return advanceFloor(); }
  bool guardsOtherMap(int mapId) const override;
  bool isFighting() const override;
  bool allowsFloor(int floor) const override;
  bool visitMineRoom() override;
  void cancelPendingRecovery() override { cancelRecovery(); }
  void resetPlacement(bool evenOnCooldown) override;
  bool drivesUpdate(double dt, int mapId, double playerX, double playerY) override;

 private:
  bool parrotAlive() const;
  bool parrotDying() const;
  void resolveBackgroundCollisions(int mapId);

  ParrotTotem& totem_;
  TotemRuntimeHost host_;
  std::optional<TotemRecovery> recovery_;
  int playerMapId_ = -1;
  bool playingDeath_ = false;
  double deathTimer_ = 0;
};

}  // namespace qwib
