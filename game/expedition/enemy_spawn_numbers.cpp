/*
 * Computes an enemy's combat numbers from its floor stats and the depth of its spawn point, both
 * for a new spawn and for one that already exists. Each path starts from plain depth numbers,
 * multiplies in the shiny health, then the elite factors, and sets current health last, since it
 * depends on the final maximum. Rescaling keeps the stored shiny and elite state instead of
 * rolling again, but still draws from the random source for health.
 */
#include "game/expedition/enemy_spawn_numbers.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/expedition/enemy_depth_balance.h"

namespace qwib {
namespace spawn_numbers_impl {

// A value that is not finite becomes the minimum, so NaN never reaches an enemy's numbers.
double roundedAtLeast(double value, double minimum) {
  const double v = js::mathRound(value);
  return std::isfinite(v) ? std::max(minimum, v) : minimum;
}

// Health, attack and reward at the point; shiny and elite state untouched.
void fillDepthNumbers(const EnemyDepthBalance& balance, std::string_view type, const EnemyFloorStats& stats,
                      const EnemySpawnPoint& at, Random& random, EnemySpawnNumbers& n) {
  const double ratio = balance.getDepthRatioForPosition(at.mapId, at.x, at.y);
  // Comes first because attack and reward are both worked out from this health. Shiny and elite
  // factors are not in it yet, so a shiny's extra health raises neither.
  const double health = balance.resolveDepthScaledHealth(type, stats.health, ratio, at.floorKey, random);
  n.depthRatio = ratio;
  n.maxHealth = health;
  n.attack = EnemyDepthBalance::resolveAttackFromLife(stats.attack, stats.health, health, stats.isBoss);
  n.defense = roundedAtLeast(stats.defense, 0);
  n.speed = roundedAtLeast(stats.speed, 1);
  n.xpReward = roundedAtLeast(stats.xpBase, 0);
  n.skillPointReward = EnemyDepthBalance::applyFloorSkillPointRewardScaling(
      balance.resolveSkillPointReward(type, health, stats.health, stats.skillPointReward, stats.isBoss, at.floorKey,
                                      ratio),
      at.floorKey, ratio);
}

// Multiplies in place, so it may run only once on a given set of depth numbers. Attack 10 becomes
// 14.2 and rounds to 14, and 20 experience becomes 190; a skill point reward of 0 is lifted to 1.
void applyEliteFactors(EnemySpawnNumbers& n) {
  n.maxHealth = EnemyDepthBalance::roundEnemyHealthValue(n.maxHealth * ELITE_HEALTH_MULTIPLIER);
  n.attack = roundedAtLeast(n.attack * ELITE_ATTACK_MULTIPLIER, 1);
  n.speed = roundedAtLeast(n.speed * ELITE_SPEED_MULTIPLIER, 1);
  n.xpReward = roundedAtLeast(n.xpReward * ELITE_XP_MULTIPLIER, 0);
  n.skillPointReward = roundedAtLeast(n.skillPointReward * ELITE_SKILL_POINT_MULTIPLIER, 1);
}

}  // namespace spawn_numbers_impl

EnemySpawnNumbers buildEnemySpawnNumbers(const EnemyDepthBalance& balance, std::string_view type,
                                         const EnemyFloorStats& stats, const EnemySpawnPoint& at, Random& random) {
  EnemySpawnNumbers n;
  spawn_numbers_impl::fillDepthNumbers(balance, type, stats, at, random, n);
  const double chance = std::isfinite(at.shinyChance) ? std::clamp(at.shinyChance, 0.0, 1.0) : 0;
  // The order of the conditions matters: the roll is drawn only when the others hold, so a kind
  // that cannot be shiny uses up no random number.
  if (type != kMiniFlyType && n.skillPointReward > 0 && chance > 0 && random.next() < chance) {
    n.isShiny = true;
    // A draw of 0.5 gives 1.35. The factor is stored so that later rescales can apply it again or
    // divide it out.
    n.shinyHealthMultiplier = 1.2 + 0.3 * random.next();
    n.maxHealth = EnemyDepthBalance::roundEnemyHealthValue(n.maxHealth * n.shinyHealthMultiplier);
  }
  n.health = n.maxHealth;
  return n;
}

void rescaleEnemySpawnNumbers(const EnemyDepthBalance& balance, std::string_view type, const EnemyFloorStats& stats,
                              const EnemySpawnPoint& at, Random& random, EnemySpawnNumbers& numbers) {
  spawn_numbers_impl::fillDepthNumbers(balance, type, stats, at, random, numbers);
  // Shiny before elite, because each stage rounds the health and another order could end on a
  // different value.
  if (numbers.isShiny) {
    numbers.maxHealth = EnemyDepthBalance::roundEnemyHealthValue(numbers.maxHealth * numbers.shinyHealthMultiplier);
  }
  if (numbers.isElite) spawn_numbers_impl::applyEliteFactors(numbers);
  numbers.health = numbers.maxHealth;
}

void rescaleEnemyForDepthBalance(const EnemyDepthBalance& balance, std::string_view type,
                                 const EnemyFloorStats& stats, const EnemySpawnPoint& spawnPoint, bool alive,
                                 Random& random, EnemySpawnNumbers& numbers) {
  // Read before the rescale overwrites both values. A maximum of zero or a ratio that is not
  // finite counts as full health.
  const double fraction = numbers.maxHealth > 0 && std::isfinite(numbers.health / numbers.maxHealth)
                              ? std::clamp(numbers.health / numbers.maxHealth, 0.0, 1.0)
                              : 1;
  rescaleEnemySpawnNumbers(balance, type, stats, spawnPoint, random, numbers);
  // An enemy at 50 of 200 keeps a quarter, so a new maximum of 300 gives 75. The floor of 1 keeps
  // rounding from killing a living one.
  numbers.health = alive ? std::max(1.0, js::mathRound(numbers.maxHealth * fraction)) : 0;
}

double rescaleEnemySkillPointReward(const EnemyDepthBalance& balance, std::string_view type,
                                    const EnemyFloorStats& stats, const EnemySpawnPoint& spawnPoint,
                                    const EnemySpawnNumbers& numbers) {
  double health = numbers.maxHealth;
  // Undoes the factors to get back to the depth health: 660 with a shiny factor of 1.2 gives 550,
  // and dividing by the elite 5.5 gives 100. Earlier rounding makes this approximate in general.
  if (numbers.isShiny && numbers.shinyHealthMultiplier > 0) health /= numbers.shinyHealthMultiplier;
  if (numbers.isElite) health /= ELITE_HEALTH_MULTIPLIER;
  if (!std::isfinite(health) || health < 1) health = 1;
  const double ratio = balance.getDepthRatioForPosition(spawnPoint.mapId, spawnPoint.x, spawnPoint.y);
  double reward = EnemyDepthBalance::applyFloorSkillPointRewardScaling(
      balance.resolveSkillPointReward(type, health, stats.health, stats.skillPointReward, stats.isBoss,
                                      spawnPoint.floorKey, ratio),
      spawnPoint.floorKey, ratio);
  // Elite is the only bonus put back, since shiny does not change the reward.
  if (numbers.isElite) reward = spawn_numbers_impl::roundedAtLeast(reward * ELITE_SKILL_POINT_MULTIPLIER, 1);
  return reward;
}

std::string enemyBalanceStamp(int mapId, int floor, int version) {
  return std::to_string(mapId) + ":" + std::to_string(floor) + ":" + std::to_string(version);
}

void applyEliteHalfBossBonus(EnemySpawnNumbers& numbers) {
  // Without this guard a second call would multiply again, taking 550 health to 3025.
  if (numbers.isElite) return;
  numbers.isElite = true;
  spawn_numbers_impl::applyEliteFactors(numbers);
  numbers.health = numbers.maxHealth;
}

}  // namespace qwib
