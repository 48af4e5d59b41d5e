/*
 * Decides by chance what chests contain and builds the reward records for it. A single chest first
 * rolls for an artifact, picks one from its pool through a chain of fallbacks, and otherwise
 * yields skill points from the weighted currency table. A stack is either split by sampled counts
 * into a few rewards that each stand for many chests, or run through the single-chest path n
 * times. All chance comes from the `Random` passed in, so the number and order of draws are part
 * of the result.
 */
#include "game/parrot/chest_resolution.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_texts.h"

namespace qwib {
namespace {

// Tests for finite and non-negative only: 2.5 passes, and the callers floor it to 2.
bool chestResolveIsWhole(double n) { return std::isfinite(n) && n >= 0; }

// With weights 70 and 30 a roll of 80 drops to 10 and then to -20, so the second entry wins. The
// first entry is the answer if rounding leaves the roll above 0. The table must not be empty, and
// the result refers into it.
const ChestCurrencyTemplate& pickChestTemplate(std::span<const ChestCurrencyTemplate> table, Random& random) {
  double total = 0;
  for (const ChestCurrencyTemplate& entry : table) total += entry.weight;
  double roll = random.next() * total;
  for (const ChestCurrencyTemplate& entry : table) {
    roll -= entry.weight;
    if (roll <= 0) return entry;
  }
  return table.front();
}

ChestReward chestCurrencyReward(const ChestTypeConfig& config, const ChestResolveContext& context, Random& random) {
  const ChestCurrencyTemplate& entry = pickChestTemplate(config.currencyTable, random);
  // The + 1 makes the maximum reachable: 3 to 5 gives floor(next * 3), which is 0, 1 or 2 on top
  // of 3.
  const double base = entry.min + std::floor(random.next() * (entry.max - entry.min + 1));
  return chestSkillPointReward(config, scaledChestSkillPoints(base, config, context.sacrificeMultiplier), entry.rarity,
                               1);
}

// The n chests spread uniformly over k items.
std::vector<double> spreadChestsOverItems(double n, size_t k, Random& random) {
  std::vector<double> counts(k, 0);
  if (k == 0) return counts;
  if (n <= kChestExactSampleLimit) {
    // One draw per chest while n is small enough, so the counts add up to n by construction.
    for (double i = 0; i < n; ++i) counts[random.below(k)] += 1;
    return counts;
  }
  double left = n;
  for (size_t i = 0; i < k; ++i) {
    // Each item gets a binomial share of what is left, with chance 1 over the items still to
    // serve, and the last takes the remainder. For 30000 chests and 3 items the chances are 1/3,
    // then 1/2, then the rest, so the total stays exactly n.
    const double share = i + 1 == k ? left : sampleChestBinomial(left, 1.0 / double(k - i), random);
    counts[i] = share;
    left -= share;
  }
  return counts;
}

// The sum of `draws` values picked uniformly from `values`.
double sumChestDraws(const std::vector<double>& values, double draws, Random& random) {
  if (draws <= 0 || values.empty()) return 0;
  const double smallest = *std::min_element(values.begin(), values.end());
  const double largest = *std::max_element(values.begin(), values.end());
  if (draws <= kChestExactSampleLimit) {
    double sum = 0;
    for (double i = 0; i < draws; ++i) sum += values[random.below(values.size())];
    return sum;
  }
  double mean = 0;
  for (double v : values) mean += v;
  mean /= double(values.size());
  double variance = 0;
  for (double v : values) variance += (v - mean) * (v - mean);
  variance /= double(values.size());
  // A sum of many independent draws is close to normal, with mean and variance growing by the
  // number of draws. For values 2 and 4 and 20000 draws that is 60000 with a deviation of about
  // 141.
  const double sum = std::round(draws * mean + sampleStandardNormal(random) * std::sqrt(draws * variance));
  // The normal curve has endless tails; the clamp keeps the sum within what the draws could really
  // add up to.
  return std::clamp(sum, draws * smallest, draws * largest);
}

}  // namespace

ArtifactPoolQuery chestPoolQuery(const ChestTypeConfig& config) {
  ArtifactPoolQuery query;
  query.excludeSpecials = true;
  query.excludeConsumables = true;
  // Aura tiers remain eligible in material pools and are left out of equipment pools.
  query.excludeAuraTiers = config.group == ChestGroup::Equipment;
  query.allowedRarities = {std::string(config.rarity)};
  if (config.artifactPoolId) query.poolIds = std::vector<std::string>{std::string(*config.artifactPoolId)};
  return query;
}

// Returns a copy even on a cache hit, so the result stays valid when the cache is emptied later.
std::vector<const ArtifactDefinition*> chestPool(const ChestTypeConfig& config, ArtifactPoolCache* cache) {
  const ArtifactPoolQuery query = chestPoolQuery(config);
  return cache ? cache->pool(query) : artifactPool(query);
}

double chestArtifactChance(const ChestTypeConfig& config, double materialChanceBonus) {
  // A bonus that is not finite counts as 0. The clamp matters for large ones: 0.9 + 0.3 gives a
  // chance of 1.
  const double bonus =
      config.group == ChestGroup::Material && std::isfinite(materialChanceBonus) ? materialChanceBonus : 0;
  return std::clamp(config.artifactChance + bonus, 0.0, 1.0);
}

ChestReward chestArtifactReward(const ArtifactDefinition& item, const ChestTypeConfig& config, double count) {
  ChestReward reward;
  reward.type = kChestArtifactType;
  reward.amount = count;
  reward.label = parrotItemDisplayName(item);
  reward.description = parrotItemDescription(item);
  reward.rarity = item.rarity;
  reward.artifactName = item.name;
  reward.sourceChestType = config.type;
  // A missing count means one chest, so it is set only for other counts.
  if (count != 1) reward.sourceChestCount = count;
  return reward;
}

ChestReward chestSkillPointReward(const ChestTypeConfig& config, double amount, std::string_view rarity,
                                  double chestCount) {
  ChestReward reward;
  reward.type = kChestSkillPointsType;
  reward.amount = amount;
  reward.label = translateText("chestUI.skillPointsLabel");
  reward.description = translateText("chestUI.skillPointsDescription");
  reward.rarity = rarity;
  reward.sourceChestType = config.type;
  if (chestCount != 1) reward.sourceChestCount = chestCount;
  return reward;
}

double scaledChestSkillPoints(double base, const ChestTypeConfig& config, double sacrificeMultiplier) {
  const double sacrifice = std::isfinite(sacrificeMultiplier) ? std::max(1.0, sacrificeMultiplier) : 1;
  // Floors after each factor, so the order matters: base 3 with sacrifice 1.5 is 4.5, floored to
  // 4, and a multiplier of 2 then gives 8, not 9.
  const double scaled = std::max(1.0, std::floor(base * sacrifice));
  return std::max(1.0, std::floor(scaled * config.currencyMultiplier));
}

ChestReward resolveChestReward(const ChestTypeConfig& config, const ChestResolveContext& context, Random& random) {
  if (random.next() < chestArtifactChance(config, context.materialChanceBonus)) {
    const std::vector<const ArtifactDefinition*> pool = chestPool(config, context.poolCache);
    const ArtifactDefinition* item = pickArtifactFromPool(pool, random);
    // An empty pool falls back to the chest's own aura tier. If that is unknown too, a chest with
    // `forceArtifactOnly` draws from its whole rarity without the pool's exclusions. With still no
    // item, the chest pays skill points.
    if (!item) item = findArtifactById(config.auraId);
    if (!item && config.forceArtifactOnly) {
      ArtifactPoolQuery plain;
      plain.allowedRarities = {std::string(config.rarity)};
      item = pickArtifactFromPool(artifactPool(plain), random);
    }
    if (item) return chestArtifactReward(*item, config, 1);
  }
  return chestCurrencyReward(config, context, random);
}

// Consumes two uniform numbers per call and uses only the cosine half of the pair.
double sampleStandardNormal(Random& random) {
  const double u1 = 1 - random.next();  // (0, 1]: the log stays finite
  const double u2 = random.next();
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

double sampleChestBinomial(double n, double p, Random& random) {
  // Written as `!(p > 0)` so that a NaN chance also gives 0.
  if (!chestResolveIsWhole(n) || !(p > 0)) return 0;
  n = std::floor(n);
  if (p >= 1) return n;
  if (n <= kChestExactSampleLimit) {
    double hits = 0;
    for (double i = 0; i < n; ++i)
      if (random.next() < p) hits += 1;
    return hits;
  }
  // Mean n * p and deviation sqrt(n * p * (1 - p)): 40000 trials at 0.5 give 20000 with a
  // deviation of 100. The clamp below cuts off tails outside 0..n.
  const double hits = std::round(n * p + sampleStandardNormal(random) * std::sqrt(n * p * (1 - p)));
  return std::clamp(hits, 0.0, n);
}

bool canResolveEquipmentChestsInBulk(const ChestTypeConfig& config, const std::vector<std::string>& discardRarities,
                                     ArtifactPoolCache* cache) {
  if (config.group != ChestGroup::Equipment) return false;
  if (std::find(discardRarities.begin(), discardRarities.end(), config.rarity) == discardRarities.end()) return false;
  const std::vector<const ArtifactDefinition*> pool = chestPool(config, cache);
  if (pool.empty()) return false;
  // One item that has no aura value, does not stack and is no material rules out bulk for the
  // whole pool, as it would have to be kept record by record.
  for (const ArtifactDefinition* item : pool)
    if (!artifactAuraValue(*item) && !isStackingArtifact(*item) && !item->material) return false;
  return true;
}

std::vector<ChestReward> resolveChestRewardsBulk(const ChestTypeConfig& config, double n,
                                                 const ChestResolveContext& context,
                                                 const std::vector<std::string>& discardRarities, Random& random) {
  std::vector<ChestReward> rewards;
  n = chestResolveIsWhole(n) ? std::floor(n) : 0;
  if (n <= 0) return rewards;
  if (config.group == ChestGroup::Material) {
    const double hits = sampleChestBinomial(n, chestArtifactChance(config, context.materialChanceBonus), random);
    const double misses = n - hits;
    if (misses > 0) {
      const ChestCurrencyTemplate& entry = config.currencyTable.front();
      std::vector<double> values;
      // Lists the scaled result of each base, both ends included, so flooring happens per chest
      // and not on the sum. Bases 2 to 4 with sacrifice 1.5 and multiplier 1 give 3, 4 and 6.
      for (double base = entry.min; base <= entry.max; ++base)
        values.push_back(scaledChestSkillPoints(base, config, context.sacrificeMultiplier));
      rewards.push_back(chestSkillPointReward(config, sumChestDraws(values, misses, random), entry.rarity, misses));
    }
    const ArtifactDefinition* aura = findArtifactById(config.auraId);
    if (hits > 0 && aura) rewards.push_back(chestArtifactReward(*aura, config, hits));
    return rewards;
  }
  if (canResolveEquipmentChestsInBulk(config, discardRarities, context.poolCache)) {
    const std::vector<const ArtifactDefinition*> pool = chestPool(config, context.poolCache);
    // `counts` runs parallel to `pool`; items that drew no chest are skipped below.
    const std::vector<double> counts = spreadChestsOverItems(n, pool.size(), random);
    for (size_t i = 0; i < pool.size(); ++i) {
      if (counts[i] <= 0) continue;
      ChestReward reward = chestArtifactReward(*pool[i], config, counts[i]);
      // Sets the count even when it is 1, which `chestArtifactReward` leaves out.
      reward.sourceChestCount = counts[i];
      rewards.push_back(std::move(reward));
    }
    return rewards;
  }
  // Each pass draws afresh and asks for the pool again when it rolls an artifact, which is where
  // the context's cache saves work.
  for (double i = 0; i < n; ++i) rewards.push_back(resolveChestReward(config, context, random));
  return rewards;
}

}  // namespace qwib
