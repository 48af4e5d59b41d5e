#pragma once
// Turning chests into rewards: one chest at a time, or a whole stack at once (bulk), where
// large counts are sampled from normal approximations instead of per-chest loops.
#include <string>
#include <vector>

#include "game/parrot/artifact_loot.h"
#include "game/parrot/chest_types.h"

namespace qwib {

class Random;

// What a batch reads once and reuses for every chest in it.
struct ChestResolveContext {
  double sacrificeMultiplier = 1;  // the expedition's; skill points scale by max(1, it)
  double materialChanceBonus = 0;  // added to a material chest's artifact chance
  ArtifactPoolCache* poolCache = nullptr;  // pools are built afresh without one
};

// Above this many trials or draws, a sample is a normal approximation.
inline constexpr double kChestExactSampleLimit = 10000;

ArtifactPoolQuery chestPoolQuery(const ChestTypeConfig& config);
std::vector<const ArtifactDefinition*> chestPool(const ChestTypeConfig& config, ArtifactPoolCache* cache);
// clamp(artifactChance + bonus, 0, 1); the bonus only for material chests.
double chestArtifactChance(const ChestTypeConfig& config, double materialChanceBonus);

ChestReward chestArtifactReward(const ArtifactDefinition& item, const ChestTypeConfig& config, double count);
ChestReward chestSkillPointReward(const ChestTypeConfig& config, double amount, std::string_view rarity,
                                  double chestCount);
// A template's value after scaling: max(1, floor(base x max(1, sacrifice))) x multiplier, floored, at least 1.
double scaledChestSkillPoints(double base, const ChestTypeConfig& config, double sacrificeMultiplier);

// One chest (`resolveReward`).
ChestReward resolveChestReward(const ChestTypeConfig& config, const ChestResolveContext& context, Random& random);

// Binomial(n, p): exact Bernoulli draws up to 10,000 trials, else the rounded normal
// approximation clamped to 0..n. A count that is no whole number >= 0 gives 0.
double sampleChestBinomial(double n, double p, Random& random);
// A standard normal draw (Box-Muller).
double sampleStandardNormal(Random& random);

// Whether equipment chests of this config may be resolved in bulk: their rarity is
// auto-discarded and every pool item has an aura value, stacks, is a consumable or a material.
bool canResolveEquipmentChestsInBulk(const ChestTypeConfig& config, const std::vector<std::string>& discardRarities,
                                     ArtifactPoolCache* cache);
// `resolveRewardsBulk`: n chests of one type as few rewards (material: the misses as one
// skill-point reward, the hits as one aura reward; equipment when allowed: one reward per
// pool item with its count), each standing for its chests; otherwise n single rewards.
std::vector<ChestReward> resolveChestRewardsBulk(const ChestTypeConfig& config, double n,
                                                 const ChestResolveContext& context,
                                                 const std::vector<std::string>& discardRarities, Random& random);

}  // namespace qwib
