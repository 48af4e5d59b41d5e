/*
 * Computes an enemy's stats for a floor in two rounded steps, type scaling and then compounding
 * growth, and lays a map's own values over the result. The override reader checks the map's record
 * field by field, so one bad field leaves the others in force. Both steps derive their exponent
 * from the same clamped key, which makes key 1 the floor without growth. All functions are
 * stateless; problems are reported just through the caller's list.
 */
#include "game/expedition/enemy_floor_scaling.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/json.h"

namespace qwib {
namespace floor_scaling_impl {

// The lower limit of 1 keeps the exponent key - 1 from going negative, so keys of 0 or below
// behave like key 1 and never shrink a stat.
int scalingKey(double floorKey) {
  if (!std::isfinite(floorKey)) return 1;
  return static_cast<int>(std::clamp(std::floor(floorKey), 1.0, 1e6));
}

// round, at least `minimum`; a value that is not finite becomes the minimum.
double roundAtLeast(double value, double minimum) {
  const double v = js::mathRound(value);
  return std::isfinite(v) ? std::max(minimum, v) : minimum;
}

void readOverride(const Json& record, const char* name, double minimum, std::optional<double>& out,
                  std::vector<std::string>* problems) {
  const auto it = record.find(name);
  // An explicit null counts as absent and is not reported. A number below the minimum is rejected,
  // not raised to it, and out stays empty.
  if (it == record.end() || it->is_null()) return;
  if (it->is_number()) {
    const double v = it->get<double>();
    if (std::isfinite(v) && v >= minimum) {
      out = v;
      return;
    }
  }
  if (problems) {
    problems->push_back(std::string("enemyStats.") + name + " is not a number of at least " +
                        js::numberToString(minimum) + "; the floor's value is used");
  }
}

}  // namespace floor_scaling_impl

EnemyStatOverrides parseEnemyStatOverrides(const Json* enemyStats, std::vector<std::string>* problems) {
  EnemyStatOverrides o;
  if (!enemyStats || enemyStats->is_null()) return o;
  if (!enemyStats->is_object()) {
    if (problems) problems->push_back("enemyStats is not a record; the floor's values are used");
    return o;
  }
  using floor_scaling_impl::readOverride;
  readOverride(*enemyStats, "health", 1, o.health, problems);
  readOverride(*enemyStats, "attack", 1, o.attack, problems);
  readOverride(*enemyStats, "defense", 0, o.defense, problems);
  readOverride(*enemyStats, "speed", 1, o.speed, problems);
  readOverride(*enemyStats, "xpBase", 0, o.xpBase, problems);
  readOverride(*enemyStats, "skillPointReward", 0, o.skillPointReward, problems);
  const auto boss = enemyStats->find("isBoss");
  if (boss != enemyStats->end() && !boss->is_null()) {
    if (boss->is_boolean()) {
      o.isBoss = boss->get<bool>();
    } else if (problems) {
      problems->push_back("enemyStats.isBoss is not true or false; the spawn is not a boss");
    }
  }
  return o;
}

EnemyFloorStats applyFloorTypeScaling(std::string_view type, const EnemyBaseStats& base, double floorKey,
                                      bool isBoss) {
  using floor_scaling_impl::roundAtLeast;
  const int k = floor_scaling_impl::scalingKey(floorKey);
  const EnemyTypeMultipliers m = getEnemyTypeMultipliers(type);
  const double r = k - 1;
  const bool miniFly = type == kMiniFlyType;
  EnemyFloorStats s;
  s.isBoss = isBoss;
  // Base health 40 with multiplier 1.5 on key 3 gives 60 x 2.4 squared = 345.6, stored as 346.
  // Growth then starts from that whole number, so merging the two steps could change results.
  s.health = roundAtLeast(base.health * m.hp * std::pow(2.4, r) * (isBoss ? 8 : 1), 1);
  s.attack = roundAtLeast(base.attack * m.atk * std::pow(1.35, r) * (isBoss ? 1.28 : 1), 1);
  s.xpBase = miniFly ? 0 : roundAtLeast(base.xpBase * m.xp * std::pow(2.05, r) * (isBoss ? 14 : 1), 0);
  // The floor bonus adds one point per two keys and comes before the boss factor: 3 points on key
  // 5 become 5, and a boss pays 30.
  const double sp = roundAtLeast(base.skillPointReward * m.sp, 0) + std::floor(r / 2);
  s.skillPointReward = miniFly ? 0 : roundAtLeast(sp * (isBoss ? 6 : 1), 0);
  s.defense = roundAtLeast(base.defense, 0);
  s.speed = roundAtLeast(base.speed, 1);
  return s;
}

EnemyFloorStats applyFloorGrowth(const EnemyFloorStats& stats, double floorKey, bool isBoss) {
  using floor_scaling_impl::roundAtLeast;
  const double r = floor_scaling_impl::scalingKey(floorKey) - 1;
  // Starting from a copy carries defense, speed, skill points and the boss flag through unchanged.
  EnemyFloorStats s = stats;
  s.health = roundAtLeast(stats.health * std::pow(1.1483, r) * (isBoss ? 1.1 : 1), 1);
  s.attack = roundAtLeast(stats.attack * std::pow(1.1112, r) * (isBoss ? 1.08 : 1), 1);
  s.xpBase = roundAtLeast(stats.xpBase * std::pow(1.1236, r), 0);
  return s;
}

std::optional<EnemyFloorStats> resolveEnemyStatsForMapSpawn(std::string_view type, double floorKey, bool isBoss,
                                                            const EnemyStatOverrides* overrides) {
  const EnemyBaseStats* base = findEnemyBaseStats(type);
  if (!base) return std::nullopt;
  EnemyFloorStats s = applyFloorGrowth(applyFloorTypeScaling(type, *base, floorKey, isBoss), floorKey, isBoss);
  // Overrides go in last, so a map's number is final and gets neither floor growth nor boss
  // factors. Their isBoss field is not read here; the isBoss argument decides.
  if (overrides) {
    if (overrides->health) s.health = *overrides->health;
    if (overrides->attack) s.attack = *overrides->attack;
    if (overrides->defense) s.defense = *overrides->defense;
    if (overrides->speed) s.speed = *overrides->speed;
    if (overrides->xpBase) s.xpBase = *overrides->xpBase;
    if (overrides->skillPointReward) s.skillPointReward = *overrides->skillPointReward;
  }
  return s;
}

}  // namespace qwib
