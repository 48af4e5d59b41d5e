#pragma once
// How the run parrot picks its fights: the leash around the pigeon it may not fight beyond, the
// strike points beside an enemy it may stand on, which enemies count as targets and which one it
// takes, and how it flies there without hanging on a point it cannot reach. The state machine that
// uses these is ParrotCombat; everything here works on one parrot and the floor's enemies.
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/run_parrot.h"

namespace qwib {

// The leash radius at range multiplier 1.
inline constexpr double kParrotLeashRadius = 450;

// max(1, (1 + skill range + running jackpot range bonus) * the sacrifice profile's radius multiplier).
double getEffectiveParrotRangeMultiplier(double skillRangeMult, double jackpotRangeBonus, double radiusMultiplier);
// How far from the pigeon the parrot may drift before it is put back beside it.
double getParrotSafetySnapDistance(double rangeMultiplier);

// Where the parrot may fight this step: the leash around the player and the run bounds.
struct ParrotReach {
  Vec2 player;
  double rangeMultiplier = 1;
  Rect bounds;

  double leashRadius() const { return kParrotLeashRadius * rangeMultiplier; }
  // Within the leash radius + extra of the player (a negative extra shrinks it).
  bool insideLeash(Vec2 point, double extra = 0) const;
  bool insideBounds(Vec2 point) const;
  // A strike point the parrot may stand on: inside the bounds and the leash.
  bool allowsStrikePoint(Vec2 point) const { return insideBounds(point) && insideLeash(point); }
};

// Whether the parrot may fight this enemy at all, wherever it stands.
bool isValidParrotTarget(const DungeonEnemy& enemy);
// Some strike point beside the enemy's combat anchor is allowed.
bool isParrotTargetReachable(const DungeonEnemy& enemy, const ParrotReach& reach);
// The enemy's combat anchor lies inside the leash shrunk by `inset`.
bool isInsideParrotTargetCircle(const DungeonEnemy& enemy, const ParrotReach& reach, double inset);

// The side of the player the parrot keeps (-1 left, 1 right), kept in preferredFollowSide.
int updateParrotFollowSide(RunParrot& parrot, Vec2 player);
// 40 px beside the player on the follow side, 30 above, inside the bounds.
Vec2 getParrotFollowTarget(RunParrot& parrot, Vec2 player, const Rect& bounds);
// The side of the enemy the parrot strikes from, kept in preferredStrikeSide: the player's side of
// the anchor, or without a player the parrot's own.
int updateParrotStrikeSide(RunParrot& parrot, Vec2 anchor, std::optional<Vec2> player);

// The targeting and movement memory of the run parrot: its last target and the commitment to it,
// how long it has been stuck, the enemies it gave up on for a while, and per strike target the
// direction it last struck from. Cleared on floor changes and re-rolls.
class ParrotTactics {
 public:
  static constexpr double kCommitSeconds = 0.55;
  static constexpr double kStuckSeconds = 1.5;
  static constexpr double kBlockSeconds = 2.5;

  ParrotTactics();

  void reset();
  // Blocked entries and the commitment count down (combat time).
  void tick(double dt);

  bool isBlocked(EnemyId id) const;
  void block(EnemyId id, double seconds);
  // The parrot took `id` as its target by other means (a command): a new target starts the commitment.
  void noteTarget(EnemyId id);
  bool isCommitted(EnemyId id) const { return id != 0 && id == target_ && commit_ > 0; }
  double stuckSeconds() const { return stuck_; }

  // The preference of one candidate: lower is better.
  static double targetScore(const DungeonEnemy& enemy, double distance, bool isCurrent, double parrotDamage);
  // The best candidate among the enemies that pass `filter(enemy, isCurrent)`, measured by
  // `distance(enemy)`; blocked ids are skipped. The current target stays while it passes and its
  // commitment runs or nothing beats it by more than 30. 0 when no candidate passes.
  template <class Filter, class Distance>
  EnemyId choose(std::span<const DungeonEnemy> enemies, EnemyId current, double parrotDamage, Filter&& filter,
                 Distance&& distance);

  // Auto-acquisition: with auto-attack on and the parrot well inside the leash, the best valid,
  // reachable enemy inside the target circle, measured from the parrot.
  EnemyId scanForTarget(const RunParrot& parrot, std::span<const DungeonEnemy> enemies, const ParrotReach& reach,
                        bool autoAttack);
  // The same choice, where the current target only has to stay maintainable.
  EnemyId selectSmarterParrotTarget(RunParrot& parrot, std::span<const DungeonEnemy> enemies, const ParrotReach& reach);
  // The parrot can keep fighting this enemy: its anchor inside the leash, reachable, and the strike
  // point it would take inside the leash.
  bool canParrotMaintainTarget(RunParrot& parrot, const DungeonEnemy& enemy, const ParrotReach& reach);
  // The strike point the parrot takes beside the enemy: the first allowed one searched from the
  // direction it last struck this enemy from (at first its strike side); else the point on its side.
  Vec2 getParrotStrikeAnchor(RunParrot& parrot, const DungeonEnemy& enemy, const ParrotReach& reach);

  // Flies toward `target`, stopping `stop` px short, by at most speed * dt, inside the bounds. True when it moved.
  static bool fly(RunParrot& parrot, Vec2 target, double stop, double speed, double dt, const Rect& bounds);
  static bool follow(RunParrot& parrot, Vec2 target, double speed, double dt, const Rect& bounds) {
    return fly(parrot, target, 0, speed, dt, bounds);
  }
  // Flies toward a strike point, never leaving the leash. A parrot that makes no headway for 1.5 s
  // gives its target up: the target is blocked for 2.5 s, both targets are cleared and it idles.
  // True when it gave up.
  bool move(RunParrot& parrot, Vec2 target, double speed, double dt, const ParrotReach& reach);

 private:
  struct StrikeMemory {
    EnemyId id;
    Vec2 direction;
  };
  struct BlockedEnemy {
    EnemyId id;
    double seconds;
  };

  EnemyId target_ = 0;
  double commit_ = 0;
  double stuck_ = 0;
  std::vector<BlockedEnemy> blocked_;
  std::vector<StrikeMemory> strikeMemory_;
};

template <class Filter, class Distance>
EnemyId ParrotTactics::choose(std::span<const DungeonEnemy> enemies, EnemyId current, double parrotDamage,
                              Filter&& filter, Distance&& distance) {
  EnemyId best = 0;
  double bestScore = 0;
  bool currentPasses = false;
  double currentScore = 0;
  for (const DungeonEnemy& enemy : enemies) {
    if (enemy.id == 0 || isBlocked(enemy.id)) continue;
    const bool isCurrent = current != 0 && enemy.id == current;
    if (!filter(enemy, isCurrent)) continue;
    const double score = targetScore(enemy, distance(enemy), isCurrent, parrotDamage);
    if (!std::isfinite(score)) continue;
    if (isCurrent) {
      currentPasses = true;
      currentScore = score;
    }
    if (best == 0 || score < bestScore) {
      best = enemy.id;
      bestScore = score;
    }
  }
  if (currentPasses && (isCommitted(current) || bestScore + 30 >= currentScore)) best = current;
  noteTarget(best);
  return best;
}

}  // namespace qwib
