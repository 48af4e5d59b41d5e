/*
 * Turns a floor key and a depth ratio into an enemy's health, an attack derived from that health,
 * and a skill point reward. Both tables come from one definition list and are checked at compile
 * time, so lookups can index by key - 1. Health is picked inside a band by quantile, then
 * multiplied by the floor's multiplier and the kind's ratio factor, then rounded. The reward
 * follows from that health, raised to a minimum that is chained through the shallower bands and
 * earlier keys. An object holds just its two lookup functions, so calls leave no state behind.
 */
#include "game/expedition/enemy_depth_balance.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/expedition/enemy_catalog.h"
#include "game/expedition/floor_plans.h"

namespace qwib {
namespace depth_balance_impl {

// The key sits beside the bands so that the checks below can compare it with the row's position;
// lookups go by position alone.
struct DepthBandsRow {
  int key;
  DepthHealthBand bands[kDepthBandCount];
};
struct DepthMultiplierRow {
  int key;
  double multiplier;
};

// The definition list is included three times under different macro bodies. Here band entries
// become rows and multiplier entries expand to nothing; both macros must be defined at each
// include.
constexpr DepthBandsRow kDepthBandRows[] = {
#define DEPTH_BANDS(key, a0, a1, b0, b1, c0, c1, d0, d1, e0, e1) {key, {{a0, a1}, {b0, b1}, {c0, c1}, {d0, d1}, {e0, e1}}},
#define DEPTH_MULTIPLIER(key, m)
#include "assets/expedition/depth.def"
#undef DEPTH_BANDS
#undef DEPTH_MULTIPLIER
};

constexpr DepthMultiplierRow kDepthMultiplierRows[] = {
#define DEPTH_BANDS(...)
#define DEPTH_MULTIPLIER(key, m) {key, m},
#include "assets/expedition/depth.def"
#undef DEPTH_BANDS
#undef DEPTH_MULTIPLIER
};

constexpr int depthBandRowIndex(int key) {
  int i = 0;
  for (const DepthBandsRow& r : kDepthBandRows) {
    if (r.key == key) return i;
    ++i;
  }
  return -1;
}

constexpr int depthMultiplierRowIndex(int key) {
  int i = 0;
  for (const DepthMultiplierRow& r : kDepthMultiplierRows) {
    if (r.key == key) return i;
    ++i;
  }
  return -1;
}

// Rows in order from key 1 (so a key's row is found by position), ranges ascending.
constexpr bool depthBandsRowSound(int key, double a0, double a1, double b0, double b1, double c0, double c1, double d0,
                                  double d1, double e0, double e1) {
  // A gap shows as a shifted row: with keys 1, 2, 4 the last sits at position 2 while key - 1 is
  // 3, so the build stops. A range may be a single value, its top equal to its bottom.
  return key >= 1 && depthBandRowIndex(key) == key - 1 && a0 > 0 && a1 >= a0 && b0 > 0 && b1 >= b0 && c0 > 0 &&
         c1 >= c0 && d0 > 0 && d1 >= d0 && e0 > 0 && e1 >= e0;
}
constexpr bool depthMultiplierRowSound(int key, double m) {
  return key >= 1 && depthMultiplierRowIndex(key) == key - 1 && m > 0;
}

#define DEPTH_BANDS(key, a0, a1, b0, b1, c0, c1, d0, d1, e0, e1)                                     \
  static_assert(depthBandsRowSound(key, a0, a1, b0, b1, c0, c1, d0, d1, e0, e1),                       \
                "assets/expedition/depth.def: a bad DEPTH_BANDS row (keys in order from 1, ranges positive " \
                "and ascending)");
#define DEPTH_MULTIPLIER(key, m)                                                \
  static_assert(depthMultiplierRowSound(key, m),                                \
                "assets/expedition/depth.def: a bad DEPTH_MULTIPLIER row (keys in order from 1, multiplier above 0)");
#include "assets/expedition/depth.def"
#undef DEPTH_BANDS
#undef DEPTH_MULTIPLIER

constexpr int kDepthBandRowCount = static_cast<int>(std::size(kDepthBandRows));
constexpr int kDepthMultiplierRowCount = static_cast<int>(std::size(kDepthMultiplierRows));
// Position 6 (key 7) anchors the growth past the table in getFloorDepthHealthMultiplier, so a
// shorter table would be read out of bounds there.
static_assert(kDepthMultiplierRowCount >= 7, "assets/expedition/depth.def: the multipliers continue from key 7");

// A missing or non-finite key counts as 1; keys are floored.
int floorKeyOf(double floorKey) { return std::isfinite(floorKey) ? static_cast<int>(std::clamp(std::floor(floorKey), -1e6, 1e6)) : 1; }

// Infinity becomes the minimum too, just like NaN, so an overflow gives the smallest value and not
// the largest.
double finiteAtLeast(double value, double minimum) { return std::isfinite(value) ? std::max(minimum, value) : minimum; }

}  // namespace depth_balance_impl

EnemyDepthBalance::EnemyDepthBalance() : EnemyDepthBalance(&findEnemyBaseStats, &getRunBoundsForMap) {}

// A null baseStats makes each kind count as unknown; runBounds is called without a check, so it
// must be a real function.
EnemyDepthBalance::EnemyDepthBalance(BaseStatsLookup baseStats, RunBoundsLookup runBounds)
    : baseStats_(baseStats), runBounds_(runBounds) {}

double EnemyDepthBalance::getDepthRatioForPosition(int mapId, double /*x*/, double y) const {
  return getDepthRatio(mapId, y, runBounds_(mapId));
}

DepthHealthBand EnemyDepthBalance::getDepthHealthBand(double ratio, double floorKey) {
  return getDepthHealthBandByIndex(getDepthBandIndex(ratio), floorKey);
}

// The qwib:: qualifier picks the free function; without it this member would call itself without
// end.
int EnemyDepthBalance::getDepthBandIndex(double ratio) { return qwib::getDepthBandIndex(ratio); }

double EnemyDepthBalance::getDepthBandCenterRatio(int band) { return qwib::getDepthBandCenterRatio(band); }

// Keys past the last row reuse that row's bands, so on those floors health grows through the
// multiplier alone.
DepthHealthBand EnemyDepthBalance::getDepthHealthBandByIndex(int band, double floorKey) {
  using namespace depth_balance_impl;
  const int key = std::clamp(floorKeyOf(floorKey), 1, kDepthBandRowCount);
  return kDepthBandRows[key - 1].bands[std::clamp(band, 0, kDepthBandCount - 1)];
}

double EnemyDepthBalance::roundEnemyHealthValue(double value) {
  if (!std::isfinite(value)) return 1;
  double v = std::max(1.0, js::mathRound(value));
  if (v < 100) return v;
  // p leaves two digits before the decimal point: for 2678 it is 100, 26.78 rounds to 27, and the
  // result is 2700.
  const double p = std::pow(10.0, std::max(0.0, std::floor(std::log10(v)) - 1));
  return std::max(1.0, js::mathRound(v / p) * p);
}

double EnemyDepthBalance::getFloorDepthHealthMultiplier(double floorKey) {
  using namespace depth_balance_impl;
  const int key = floorKeyOf(floorKey);
  if (key <= 1) return kDepthMultiplierRows[0].multiplier;
  if (key <= kDepthMultiplierRowCount) return kDepthMultiplierRows[key - 1].multiplier;
  // Past the table: from key 7 on at 1200 per key.
  return kDepthMultiplierRows[6].multiplier * std::pow(1200.0, key - 7);
}

double EnemyDepthBalance::healthRatioFactor(std::string_view type, double health) const {
  const EnemyBaseStats* base = baseStats_ ? baseStats_(type) : nullptr;
  // An unknown kind is measured against its own health, which gives a factor of 1 for a positive
  // finite health. For a known one, 90 against a table value of 60 gives 1.5, while 6 against 60
  // gives 0.1 and is lifted to 0.2.
  double baseHealth = base && std::isfinite(base->health) && base->health > 0 ? base->health : health;
  if (!std::isfinite(baseHealth) || baseHealth <= 0) baseHealth = 1;
  const double h = health / baseHealth;
  return std::isfinite(h) ? std::max(0.2, h) : 0.2;
}

double EnemyDepthBalance::resolveDepthScaledHealth(std::string_view type, double health, double ratio, double floorKey,
                                                   Random& random) const {
  // Takes exactly one draw per call, which keeps a seeded sequence in step.
  return resolveDepthScaledHealthAtQuantile(type, health, ratio, floorKey, random.next());
}

double EnemyDepthBalance::resolveDepthScaledHealthAtQuantile(std::string_view type, double health, double ratio,
                                                             double floorKey, double quantile) const {
  const DepthHealthBand band = getDepthHealthBand(ratio, floorKey);
  const double q = std::isfinite(quantile) ? std::clamp(quantile, 0.0, 1.0) : 0.5;
  // With a band of 40 to 60 and quantile 0.3 the pick is 46; a multiplier of 10 and a ratio factor
  // of 1.2 make 552, rounded to 550. A quantile that is not finite falls back to the middle of the
  // band.
  const double raw = (band.min + q * (band.max - band.min)) * getFloorDepthHealthMultiplier(floorKey);
  return depth_balance_impl::finiteAtLeast(roundEnemyHealthValue(raw * healthRatioFactor(type, health)), 1);
}

DepthHealthRange EnemyDepthBalance::resolveDepthScaledHealthRange(std::string_view type, double health, double ratio,
                                                                  double floorKey) const {
  return {resolveDepthScaledHealthAtQuantile(type, health, ratio, floorKey, 0),
          resolveDepthScaledHealthAtQuantile(type, health, ratio, floorKey, 0.5),
          resolveDepthScaledHealthAtQuantile(type, health, ratio, floorKey, 1)};
}

double EnemyDepthBalance::resolveAttackFromLife(double attack, double health, double depthHealth, bool isBoss) {
  using depth_balance_impl::finiteAtLeast;
  const double a = finiteAtLeast(attack, 1);
  const double h = finiteAtLeast(health / 5, 1);
  // The kind's own attack can shift the result by 5% at most. Attack 12 with health 50 gives 12 /
  // 10, cut to 1.05; depth health 1000 then yields 40 x 1.05 = 42, or 47 for a boss.
  const double nudge = std::clamp(a / h, 0.95, 1.05);
  const double value = js::mathRound((finiteAtLeast(depthHealth, 1) / 25) * nudge * (isBoss ? 1.12 : 1));
  return finiteAtLeast(value, 1);
}

double EnemyDepthBalance::calculateSkillPointRewardFromHealth(double health, double baseReward, bool isBoss) {
  const double h = depth_balance_impl::finiteAtLeast(health, 1);
  // Health 1000 gives 27 here, the power step below lifts it to 36, and a boss gets 90. The base
  // reward is a lower limit applied last, so the boss factor does not multiply it.
  double r = h <= 60 ? 3 : std::max(3.0, js::mathRound(16.61 * std::log10(h) - 23.23));
  if (h > 120) r = std::max(3.0, js::mathRound(r * std::pow(h / 120, 0.14)));
  if (isBoss) r = std::max(r, js::mathRound(2.5 * r));
  const double base = std::isfinite(baseReward) ? std::floor(baseReward) : 0;
  return std::isfinite(r) ? std::max(r, base) : std::max(3.0, base);
}

// Walks the bands from the top down to the wanted one, since each minimum depends on the one
// before. The chain across floors is recursive: each call asks for the last band of the key below
// and stops at key 3, so the work grows with the key.
double EnemyDepthBalance::getMinimumSkillPointRewardForDepthBand(std::string_view type, double health,
                                                                 double baseReward, bool isBoss, double floorKey,
                                                                 int band) const {
  const int key = std::max(1, depth_balance_impl::floorKeyOf(floorKey));
  const int last = std::clamp(band, 0, kDepthBandCount - 1);
  const double m = getFloorDepthHealthMultiplier(key);
  const double h = healthRatioFactor(type, health);
  // From key 4 on the first band starts where the key before ended (four times that on key 8).
  double carry = 0;
  if (key >= 4) {
    carry = std::ceil(getMinimumSkillPointRewardForDepthBand(type, health, baseReward, isBoss, key - 1,
                                                             kDepthBandCount - 1) *
                      (key == 8 ? 4 : 1));
  }
  double previous = 0;
  double value = 0;
  for (int b = 0; b <= last; ++b) {
    const DepthHealthBand range = getDepthHealthBandByIndex(b, key);
    // Uses the bottom of the band, so the minimum is what the weakest enemy of that band would
    // earn by the health rule.
    const double bandHealth = roundEnemyHealthValue(range.min * m * h);
    const double reward = calculateSkillPointRewardFromHealth(bandHealth, baseReward, isBoss);
    // If the health rule stays lower, a first band of 10 grows to 25, 63, 158 and 395. Should key
    // 3 end at 395, key 4 starts at no less than 395.
    const double floorValue = b == 0 ? carry : std::ceil(2.5 * previous);
    value = std::max(reward, floorValue);
    previous = value;
  }
  return std::isfinite(value) ? value : 0;
}

double EnemyDepthBalance::resolveSkillPointReward(std::string_view type, double depthHealth, double health,
                                                  double baseReward, bool isBoss, double floorKey,
                                                  double ratio) const {
  if (type == kMiniFlyType) return 0;
  // The two healths are not interchangeable: depthHealth is the final value for the health rule,
  // while health is the one before depth, from which the band minimum derives the kind's ratio
  // factor.
  const double byHealth = calculateSkillPointRewardFromHealth(depthHealth, baseReward, isBoss);
  const double byBand =
      getMinimumSkillPointRewardForDepthBand(type, health, baseReward, isBoss, floorKey, getDepthBandIndex(ratio));
  return std::max(byHealth, byBand);
}

double EnemyDepthBalance::applyFloorSkillPointRewardScaling(double reward, double floorKey, double ratio) {
  const double i = std::isfinite(reward) ? std::floor(reward) : 0;
  if (i <= 0) return 0;
  const int key = depth_balance_impl::floorKeyOf(floorKey);
  const double r = std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0;
  // Key 1 keeps a factor of 1. In the sloped cases the factor falls linearly with depth: on key 4
  // it runs from 6.2 at the top to 2.4 at the bottom, so a reward of 100 at ratio 0.5 becomes 430.
  double factor = 1;
  if (key >= 9) {
    factor = 2.4;
  } else if (key >= 7) {
    factor = 2;
  } else if (key == 6) {
    factor = 2 + 0.8 * (1 - r);
  } else if (key == 5) {
    factor = 2.8 + 1.6 * (1 - r);
  } else if (key == 4) {
    factor = 2.4 + 3.8 * (1 - r);
  } else if (key == 3) {
    factor = 2.2 + 10.7 * (1 - r);
  } else if (key == 2) {
    factor = r < 0.2 ? 3 : r < 0.4 ? 1.5 : 1;
  }
  const double value = js::mathRound(i * factor);
  return std::isfinite(value) ? std::max(0.0, value) : 0;
}

}  // namespace qwib
