/*
 * Prices a flock order in skill points and, for tiers other than the reference one, spirit auras.
 * `flockRewardCoefficients` condenses the player's bonuses into multipliers, and
 * `createFlockOrderReward` applies them to a base taken from the deepest cleared floor that pays.
 * Two random streams stay apart: the passed `Random` serves the enemy health used in the per-kill
 * average, while aura rolls use a generator seeded from the order id. Health draws therefore never
 * shift the aura draws. Failures come back as a message without a reward.
 */
#include "game/expedition/flock_order_reward.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "game/base/random.h"
#include "game/base/stable_order.h"
#include "game/base/utf8.h"
#include "game/expedition/drop_tables.h"
#include "game/expedition/enemy_depth_balance.h"
#include "game/expedition/enemy_floor_scaling.h"
#include "game/expedition/expedition_state.h"
#include "game/expedition/floor_plans.h"

namespace qwib {
namespace {

constexpr uint32_t kFlockFnvOffset = 2166136261u;
constexpr uint32_t kFlockFnvPrime = 16777619u;
constexpr double kFlockAuraRewardSoftCap = 0.25;

// Sorts the caller's vector in place and needs at least one value, since an empty one would index
// out of bounds. An even count averages the middle two: 40, 60, 80, 100 gives 70.
double flockMedian(std::vector<double>& values) {
  stableSortBy(values, std::less<>());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Above the cap a value v counts as 2·sqrt(cap·v) − cap, as a kill's aura quantity does.
double flockSoftCap(double value, double cap) {
  // Both branches meet at the cap, so there is no jump: with cap 0.25, a value of 0.25 stays 0.25
  // and a value of 1 becomes 0.75.
  return value > cap ? 2 * std::sqrt(cap) * std::sqrt(value) - cap : value;
}

double flockFinite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// The weighted walk of the drop tables, on the order's own draws.
DropRarity flockPickRarity(const RarityWeights& weights, FlockOrderRandom& draws) {
  // Negative and non-finite weights count as 0 in both the sum and the walk, which keeps the roll
  // within the weights walked.
  auto usable = [](double w) { return std::isfinite(w) && w > 0 ? w : 0.0; };
  double sum = 0;
  for (double w : weights) sum += usable(w);
  // Returns without taking a draw, so the next use of `draws` gets the number this roll would have
  // used.
  if (!(sum > 0) || !std::isfinite(sum)) return DropRarity::Common;
  double roll = draws.next() * sum;
  int last = 0;
  for (int i = 0; i < kDropRarityCount; ++i) {
    const double w = usable(weights[static_cast<size_t>(i)]);
    if (w <= 0) continue;
    // Remembers the last kind with a weight, the answer if rounding leaves the roll unspent at the
    // end. Normally the walk stops earlier: for weights 70, 20, 10 and a draw of 0.85, the roll 85
    // passes 70, and the remaining 15 falls under 20, giving index 1.
    last = i;
    if (roll < w) return static_cast<DropRarity>(i);
    roll -= w;
  }
  return static_cast<DropRarity>(last);
}

bool flockValidMultiplier(double m) { return std::isfinite(m) && m >= 1; }

FlockOrderRewardResult flockRewardError(std::string_view message) { return {std::nullopt, message}; }

}  // namespace

FlockRewardCoefficients flockRewardCoefficients(const FlockRewardSources& sources,
                                                std::span<const std::string> equippedNames) {
  const ParrotRewardModifiers m = sources.rewardModifiers();
  const double plain = sources.artifactSkillPointMultiplier(equippedNames);
  FlockRewardCoefficients c;
  c.passiveSkillPointMultiplier = plain * m.sacrificeSkillPointMultiplier * (1 + sources.skillPointMult()) *
                                  (1 + m.externalSkillPointMult) * m.flockCommunityBonus;
  // Dividing by `plain` cancels the artifact multiplier already inside the passive one, so the
  // product of the two coefficients carries the expected multiplier once.
  c.pointHoardExpectedFactor = sources.expectedArtifactSkillPointMultiplier(equippedNames) / plain;
  c.sacrificeAuraQuantityMultiplier = m.sacrificeAuraQuantityMultiplier;
  c.sacrificeAuraRarityPromotionChance = m.sacrificeAuraRarityPromotionChance;
  // The contract's share escapes the soft cap. With a chest bonus of 1.25 of which 0.25 is the
  // contract's, the other 1.0 is softened to 0.75 and the result is 1 + 0.75 + 0.25 = 2.
  const double shared = std::min(m.chestRewardMult, m.contractChestRewardBonus);
  c.auraRewardMultiplier = 1 + flockSoftCap(m.chestRewardMult - shared, kFlockAuraRewardSoftCap) + shared;
  return c;
}

Json flockOrderRewardJson(const FlockOrderReward& reward) {
  Json out = Json::object();
  out["skillPoints"] = reward.skillPoints;
  out["floor"] = reward.floor;
  Json auras = Json::array();
  for (const FlockOrderAura& aura : reward.auras) {
    Json entry = Json::object();
    entry["id"] = std::string(aura.id);
    entry["amount"] = aura.amount;
    auras.push_back(std::move(entry));
  }
  out["auras"] = std::move(auras);
  if (reward.isReference) {
    out["referenceMinutes"] = reward.referenceMinutes;
    out["referenceKillsPerMinute"] = reward.referenceKillsPerMinute;
    out["referenceSource"] = std::string(reward.referenceSource);
  }
  return out;
}

FlockReferencePace flockReferencePace(int floor, std::span<const FlockFarmSample> samples) {
  FlockReferencePace pace;
  if (samples.size() >= FLOCK_OBSERVED_MIN_SAMPLES) {
    std::vector<double> kills, points;
    for (const FlockFarmSample& s : samples) {
      kills.push_back(s.killsPerMinute);
      // Samples without points are left out, as their 0 would drag the median down.
      if (std::isfinite(s.baseSkillPointsPerMinute) && s.baseSkillPointsPerMinute > 0)
        points.push_back(s.baseSkillPointsPerMinute);
    }
    pace.observed = true;
    pace.killsPerMinute = flockMedian(kills);
    // With too few such samples the points stay 0, which tells `createFlockOrderReward` to price
    // the observed kills instead.
    if (points.size() >= FLOCK_OBSERVED_MIN_SAMPLES) pace.baseSkillPointsPerMinute = flockMedian(points);
    return pace;
  }
  pace.killsPerMinute = FLOCK_STAGE_KILLS_PER_MINUTE[std::clamp(floor, 1, EXPEDITION_MAX_FLOOR) - 1];
  return pace;
}

double flockRewardPerKill(int floor, const EnemyDepthBalance& balance, Random& random) {
  const double key = floor;
  const double ratio = FLOCK_REFERENCE_DEPTH_RATIO;
  double sum = 0;
  int kinds = 0;
  for (std::string_view type : getDepthCoverageTypePoolForFloor(key, false)) {
    const std::optional<EnemyFloorStats> stats = resolveEnemyStatsForMapSpawn(type, key, false);
    // A kind without stats is left out of the count as well as the sum, so it does not lower the
    // average.
    if (!stats) continue;
    const double health = balance.resolveDepthScaledHealth(type, stats->health, ratio, key, random);
    const double reward =
        balance.resolveSkillPointReward(type, health, stats->health, stats->skillPointReward, false, key, ratio);
    sum += EnemyDepthBalance::applyFloorSkillPointRewardScaling(reward, key, ratio);
    ++kinds;
  }
  const double average = kinds ? sum / kinds : 0;
  return std::isfinite(average) && average > 0 ? average : 0;
}

uint32_t FlockOrderRandom::seed(std::string_view orderId) {
  uint32_t hash = kFlockFnvOffset;
  auto mix = [&hash](uint32_t unit) {
    hash ^= unit;
    hash *= kFlockFnvPrime;
  };
  for (size_t i = 0; i < orderId.size();) {
    uint32_t c = 0;
    i += decodeUtf8Scalar(orderId, i, c);
    // Scalars beyond 16 bits are mixed as their two surrogates: U+1F600 goes in as 0xD83D, then
    // 0xDE00. Hashing bytes or whole scalars would change the seed, and with it the auras of such
    // ids.
    if (c >= 0x10000) {
      c -= 0x10000;
      mix(0xD800 + (c >> 10));
      mix(0xDC00 + (c & 0x3FF));
    } else {
      mix(c);
    }
  }
  return hash;
}

uint32_t FlockOrderRandom::nextUint32() {
  // Each shift step is invertible, so a nonzero state never turns into zero. The order of the
  // shifts fixes the sequence, and changing it would alter the auras an order id yields.
  uint32_t x = state_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state_ = x;
  return x;
}

FlockOrderRewardResult createFlockOrderReward(std::string_view orderId, int tier,
                                              const ExpeditionQuestStats& questStats, const Json& questMerchant,
                                              double nowMs, const FlockRewardCoefficients& coefficients,
                                              const EnemyDepthBalance& balance, Random& random) {
  if (!flockValidMultiplier(coefficients.passiveSkillPointMultiplier) ||
      !flockValidMultiplier(coefficients.pointHoardExpectedFactor))
    return flockRewardError(FLOCK_REWARD_INVALID_COEFFICIENTS);

  FlockOrderReward reward;
  double perKill = 0;
  // Goes down from the deepest floor, skipping floors without a boss clear, and moves on when a
  // cleared floor's average is 0. Every cleared floor tried uses draws from `random`.
  for (int floor = EXPEDITION_MAX_FLOOR; floor >= 1 && perKill <= 0; --floor) {
    if (!(questStats.bossClearsByFloor.get(std::to_string(floor)) > 0)) continue;
    perKill = flockRewardPerKill(floor, balance, random);
    reward.floor = floor;
  }
  // Floor 1 needs no boss clear. If it pays nothing either, only observed skill points can still
  // give a reference reward; otherwise the points check below returns an error.
  if (perKill <= 0) {
    reward.floor = 1;
    perKill = flockRewardPerKill(1, balance, random);
  }

  const bool reference = tier == FLOCK_REFERENCE_TIER;
  double base = FLOCK_PLAIN_ORDER_KILLS * perKill;
  if (reference) {
    const std::vector<FlockFarmSample> samples = readFlockFarmSamples(questMerchant, reward.floor, nowMs);
    const FlockReferencePace pace = flockReferencePace(reward.floor, samples);
    // Observed base points replace the per-kill estimate altogether. Without them, a stage pace of
    // 60 kills at 2 points each gives 10 × 60 × 2 = 1200.
    base = pace.baseSkillPointsPerMinute > 0 ? FLOCK_REFERENCE_MINUTES * pace.baseSkillPointsPerMinute
                                             : FLOCK_REFERENCE_MINUTES * pace.killsPerMinute * perKill;
    reward.isReference = true;
    reward.referenceMinutes = FLOCK_REFERENCE_MINUTES;
    reward.referenceKillsPerMinute = pace.killsPerMinute;
    reward.referenceSource = pace.observed ? "observed" : "stage";
  }
  const double points =
      std::floor(base * coefficients.passiveSkillPointMultiplier * coefficients.pointHoardExpectedFactor);
  // Rejects after flooring, so a reward that is returned holds at least one whole point.
  if (!std::isfinite(points) || points < 1) return flockRewardError(FLOCK_REWARD_INVALID_COEFFICIENTS);
  reward.skillPoints = points;
  if (reference) return {std::move(reward), {}};

  const double quantity = coefficients.sacrificeAuraQuantityMultiplier * coefficients.auraRewardMultiplier;
  if (!std::isfinite(quantity)) return flockRewardError(FLOCK_REWARD_AURA_OVERFLOW);
  const double key = reward.floor;
  const RarityWeights weights = getAuraDropRarityWeights(key);
  const int cap = static_cast<int>(getAuraDropMaxRarity(key));
  const double promotion = std::clamp(flockFinite(coefficients.sacrificeAuraRarityPromotionChance, 0), 0.0, 1.0);
  FlockOrderRandom draws(orderId);
  double carry = 0;
  for (int roll = 0; roll < FLOCK_PLAIN_ORDER_AURA_ROLLS; ++roll) {
    int rarity = static_cast<int>(flockPickRarity(weights, draws));
    // The promotion draw is taken only when there is a chance, so having one also shifts the
    // numbers the second roll gets. A promotion moves up one step at most, and the floor's cap
    // applies after it.
    if (promotion > 0 && draws.next() < promotion) rarity = std::min(rarity + 1, kDropRarityCount - 1);
    rarity = std::min(rarity, cap);
    // The fraction lost to flooring carries into the next roll: a quantity of 1.6 pays 1, then 1.6
    // + 0.6 = 2.2 pays 2. The minimum of 1 means no roll comes out empty.
    const double total = std::max(1.0, quantity) + carry;
    const double amount = std::floor(total);
    if (!std::isfinite(amount)) return flockRewardError(FLOCK_REWARD_AURA_OVERFLOW);
    carry = total - amount;
    reward.auras.push_back({auraItemIdForRarity(static_cast<DropRarity>(rarity)), amount});
  }
  return {std::move(reward), {}};
}

}  // namespace qwib
