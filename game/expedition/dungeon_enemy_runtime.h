#pragma once
// DungeonEnemyRuntime (the manager's `dungeonEnemyRuntime`): one step of the floor's enemies while
// combat runs: separation, leashing bosses, the family behaviours, death with its rewards, respawn
// and the crowd's overlaps. The enemy list belongs to the run content; the runtime reaches it, the
// parrot, the rewards and the persistent respawn deadlines through its host.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/expedition/boss_patterns.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/enemy_behaviours.h"
#include "game/expedition/enemy_crowd.h"
#include "game/expedition/enemy_formation.h"
#include "game/expedition/enemy_pursuit.h"
#include "game/world/quadtree.h"

namespace qwib {

class Random;
struct RunParrot;

class DungeonEnemyRuntimeHost {
 public:
  virtual ~DungeonEnemyRuntimeHost() = default;
  virtual std::vector<DungeonEnemy>& enemyList() = 0;
  virtual RunParrot* parrot() = 0;  // the run parrot, alive or not; null: none
  virtual const Rect& floorBounds() const = 0;
  virtual QuadtreeRange quadtreeBoundary() const = 0;
  // The collision rectangles of the floor and their revision (a new floor changes it).
  virtual std::span<const Rect> obstacles() const = 0;
  virtual uint32_t obstaclesRevision() const = 0;
  virtual Random& random() = 0;
  // Names the run and floor: the formation re-assigns its lanes when it changes.
  virtual const std::string& runKey() const = 0;
  virtual double parrotReqwibCount() const = 0;

  // The manager's boss reconciliation of the floor.
  virtual void reconcileBossState() = 0;
  // The parrot's damage batch.
  virtual void queueParrotDamage(double damage, double stun, double hitCooldown) = 0;
  virtual void applyCobraVenom(double damage) = 0;
  virtual bool advanceParrotDamageBatch(double dt) = 0;  // true: ready
  virtual bool parrotDamageBatchReady() const = 0;
  virtual void flushParrotDamageBatch() = 0;
  virtual double parrotDamageTakenMultiplier() const = 0;
  // The parrot's target is this enemy, and it is attacking.
  virtual bool parrotTargets(EnemyId id) const = 0;
  virtual bool parrotAttacks(EnemyId id) const = 0;
  // A dead or leashing enemy leaves the opening strike set and the focus.
  virtual void forgetParrotTarget(EnemyId id) = 0;

  // Rewards of a kill, in the order the kind pays them.
  virtual void grantBossKillRewards(DungeonEnemy& boss) = 0;
  virtual void grantRegularKillRewards(DungeonEnemy& enemy) = 0;
  // A boss fell (its summons already gone with it, its rewards paid).
  virtual void onBossDied(DungeonEnemy&) {}
  // The archivist fell: final, its book given and the floor-nine aftermath told.
  virtual void finalizeArchivistDefeat(DungeonEnemy&) {}

  // Persistent deadlines under the enemy's respawnKey: stored now + seconds, remaining seconds.
  virtual void setEnemyRespawnCooldown(DungeonEnemy& enemy, double seconds) = 0;
  virtual double enemyRespawnTimeRemaining(DungeonEnemy& enemy) = 0;
  virtual void clearEnemyRespawnCooldown(DungeonEnemy& enemy) = 0;
  // A free spot near the spawn point, or false when none is.
  virtual bool collisionSafeSpawnPoint(double x, double y, Vec2& out) = 0;
  // The world text above an enemy ("BOSS DOWN", "BOSS RESPAWNED").
  virtual void showEnemyText(const DungeonEnemy& enemy, std::string_view key, double rise, std::string_view color,
                             double seconds) = 0;
  virtual void showHealNumber(const DungeonEnemy& ally, double amount) = 0;
  virtual void syncExitPortal() = 0;
  // The shiny roll of a respawning enemy (its health multiplier and name follow).
  virtual void rerollShiny(DungeonEnemy& enemy) = 0;

  // What the boss patterns ask beyond the fight: ids for new enemies (0: the runtime counts its own),
  // a kind made like any spawn, a translated name, and whether a click could send the parrot at it.
  virtual EnemyId allocateEnemyId() { return 0; }
  virtual bool makeSpawnedEnemy(std::string_view type, Vec2 at, DungeonEnemy& out) {
    (void)type, (void)at, (void)out;
    return false;
  }
  virtual std::string enemyDisplayName(std::string_view key, bool shiny) {
    (void)shiny;
    return std::string(key);
  }
  virtual bool reachableByParrotCommand(const DungeonEnemy& enemy) const {
    (void)enemy;
    return false;
  }
};

inline constexpr double kDungeonBossRespawnSeconds = 480;
inline constexpr double kDungeonEliteRespawnSeconds = 300;
inline constexpr double kDungeonRegularRespawnSeconds = 10;

class DungeonEnemyRuntime : private BossPatternHost {
 public:
  explicit DungeonEnemyRuntime(DungeonEnemyRuntimeHost& host);

  void update(double dt, double playerX, double playerY);
  // A living boss heads home: too far from its respawn point, or hurt and left alone.
  bool shouldStartBossLeash(const DungeonEnemy& enemy, const RunParrot* parrot) const;
  // A floor change or a run's end: routes, lanes and the neighbour tree go.
  void clear();
  int separationPhase() const { return separationPhase_; }

  // What a respawn applies beyond the respawn state: full health, the shiny re-rolled.
  void respawn(DungeonEnemy& enemy, Vec2 at);

 private:
  // EnemyBehaviourHost
  RunParrot* livingParrot() override;
  bool parrotTargets(const DungeonEnemy& enemy) const override;
  Vec2 playerPosition() const override { return player_; }
  const Rect& bounds() const override { return host_.floorBounds(); }
  Random& random() override { return host_.random(); }
  double damageTakenMultiplier() const override { return host_.parrotDamageTakenMultiplier(); }
  void queueParrotDamage(double damage, double stun, double hitCooldown) override {
    host_.queueParrotDamage(damage, stun, hitCooldown);
  }
  void applyCobraVenom(double damage) override { host_.applyCobraVenom(damage); }
  bool chaseParrot(DungeonEnemy& enemy, double range, double speed, double dt) override;
  bool moveToward(DungeonEnemy& enemy, Vec2 target, double stop, double speed, double dt) override;
  bool walkHome(DungeonEnemy& enemy, double dt, double defaultSpeed) override;
  std::span<DungeonEnemy> enemies() override { return host_.enemyList(); }
  void showHealNumber(const DungeonEnemy& ally, double amount) override { host_.showHealNumber(ally, amount); }
  BossPatternHost* bossPatterns() override { return this; }
  void throwFireball(DungeonEnemy& imp) override { spawnImpFireball(imp, *this); }
  int releaseMinions(DungeonEnemy& fly) override { return spawnMiniFlies(fly, *this); }
  int livingMinionsOf(const DungeonEnemy& fly) const override;

  // BossPatternHost
  std::optional<Vec2> wallImpact(Vec2 a, Vec2 b, double margin) const override {
    return getProjectileWallImpact(host_.obstacles(), a, b, margin);
  }
  bool isWalkable(Vec2 p) const override;
  bool reachableByParrotCommand(const DungeonEnemy& enemy) const override {
    return host_.reachableByParrotCommand(enemy);
  }
  DungeonEnemy* enemyById(EnemyId id) override;
  EnemyId addEnemy(DungeonEnemy enemy) override;
  std::span<DungeonEnemy> pendingEnemies() override { return pending_; }
  bool makeSpawnedEnemy(std::string_view type, Vec2 at, DungeonEnemy& out) override {
    return host_.makeSpawnedEnemy(type, at, out);
  }
  std::string enemyDisplayName(std::string_view key, bool shiny) override { return host_.enemyDisplayName(key, shiny); }

  bool isActive(const DungeonEnemy& enemy, const RunParrot* parrot) const;
  bool canSeparate(const DungeonEnemy& enemy, const RunParrot* parrot) const;
  void updateBossLeash(DungeonEnemy& boss, double dt);
  void handleDeath(DungeonEnemy& enemy, double dt, bool& prune);
  void tryRespawn(DungeonEnemy& enemy, double retrySeconds, bool announce);
  void pruneTransientEnemies();
  const DungeonEnemy* findEnemy(EnemyId id) const;

  DungeonEnemyRuntimeHost& host_;
  EnemyPursuit pursuit_;
  EnemyFormation formation_;
  EnemySeparation separation_;
  std::unordered_map<EnemyId, size_t> byId_;  // rebuilt each step, buckets kept
  Vec2 player_;
  double clock_ = 0;  // combat seconds, for the routes' re-plan delay
  int separationPhase_ = 0;
  std::vector<DungeonEnemy> pending_;  // added by the patterns during a step
  EnemyId ownIds_ = 0x40000000;        // when the host hands out no ids
};

}  // namespace qwib
