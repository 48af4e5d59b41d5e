/*
 * Turns a roll setup into a weighted list of species and draws one entry from it.
 * buildFishingRollPool filters the species by place and tackle, narrows them to the bait's type if
 * that leaves any, weighs each survivor as a product of recorded factors and divides by the sum.
 * pickFromRollPool then walks those entries with one random number. Entries point into the setup's
 * species rows, so the rows must outlive the pool.
 */
#include "game/fishing/fish_roll_pool.h"

#include <algorithm>
#include <cmath>

namespace qwib {

namespace {

// Lower bound for weights, so that a candidate with weight 0 still adds something and the total
// stays above zero.
constexpr double kRollMinWeight = 1e-12;
constexpr double kLureObjectiveFactor = 3;
constexpr double kRodChanceFactor = 1.15;

bool isRollCandidate(const FishRollSpecies& s, const FishRollSetup& setup) {
  if (setup.minRarity && s.rarity < *setup.minRarity) return false;
  if (setup.expedition)
    return s.expeditionCatchChance > 0 && s.expeditionFloor == setup.floor && setup.rodTier >= s.expeditionRodTier;
  // The bridge admits species one tier above the rod: with rod tier 2, minTier 3 passes and 4 does
  // not. weighCandidate then cuts the tier 3 species by the rod-access factor.
  return s.expeditionFloor == 0 && s.minTier <= setup.rodTier + 1;
}

bool inList(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A missing isDiscovered or isHoused callback counts as "not yet", so the lure then favours every
// species.
bool lureFavours(const FishRollSetup& setup, const FishRollSpecies& s, bool inProgression) {
  switch (setup.lure) {
    case LureObjective::Progression:
      return inProgression;
    case LureObjective::Collection:
      return !(setup.isDiscovered && setup.isDiscovered(s.id));
    case LureObjective::Aquarium:
      return !(setup.isHoused && setup.isHoused(s.id));
    case LureObjective::None:
      break;
  }
  return false;
}

FishRollEntry weighCandidate(const FishRollSpecies& s, const FishRollSetup& setup, bool baitFiltered) {
  FishRollEntry e;
  e.fish = &s;
  e.contributions.reserve(4);  // the pool, and a bait, lure or rod factor as a rule
  auto apply = [&e](const char* kind, double multiplier, std::string source) {
    e.weight *= multiplier;
    e.contributions.push_back({kind, multiplier, std::move(source)});
  };
  // The entry starts with weight 0, which would turn every product into 0.
  e.weight = 1;
  if (setup.expedition) {
    apply("location-pool", std::max(kRollMinWeight, s.expeditionCatchChance), "floor-" + std::to_string(setup.floor));
  } else {
    apply("location-pool", std::max(kRollMinWeight, s.weight), "bridge");
  }
  // Leaves the weight alone; it only records that the bait narrowed the pool.
  if (baitFiltered) apply("bait-type", 1, setup.baitId);
  if (!setup.expedition && s.minTier > setup.rodTier) apply("rod-access", kBridgeOneTierAboveFactor, "rod");
  if (setup.hookMultiplier) {
    const double hook = setup.hookMultiplier(s.rarity);
    if (hook != 1) apply("hook-profile", hook, setup.hookId);
  }
  const bool inProgression = inList(setup.progressionFishIds, s.id);
  if (lureFavours(setup, s, inProgression)) apply("lure-objective", kLureObjectiveFactor, setup.lureId);
  // Comes on top of the lure factor: 3 × 1.15 = 3.45 for a progression species.
  if (setup.lure == LureObjective::Progression && setup.rodChanceNode && inProgression)
    apply("permanent-modifier", kRodChanceFactor, "d_rod_chance");
  if (setup.deepDiveNode && s.rarity == kRarityRare) apply("permanent-modifier", kDeepDiveRareFactor, "d_deep_dive");
  if (s.rarity != kRarityCommon) {
    const double luck = std::max(1.0, 1 + (std::isfinite(setup.fishingLuckBonus) ? setup.fishingLuckBonus : 0));
    if (luck != 1) apply("permanent-modifier", luck, "fishing_luck_mult");
  }
  // Boosts multiply: two items of value 2 naming the same species give × 4.
  for (const SpecificFishBoost& boost : setup.specificFish)
    if (inList(boost.targets, s.id))
      apply("specific-fish", std::max(kRollMinWeight, std::isfinite(boost.value) ? boost.value : 1), boost.sourceId);
  e.weight = std::max(kRollMinWeight, std::isfinite(e.weight) ? e.weight : kRollMinWeight);
  return e;
}

}  // namespace

FishingRollPool buildFishingRollPool(const FishRollSetup& setup) {
  FishingRollPool pool;
  pool.progressionFishIds = setup.progressionFishIds;
  std::vector<const FishRollSpecies*> candidates;
  for (const FishRollSpecies& s : setup.species)
    if (isRollCandidate(s, setup)) candidates.push_back(&s);

  bool filtered = false;
  if (setup.baitTargetType) {
    std::vector<const FishRollSpecies*> ofType;
    for (const FishRollSpecies* s : candidates)
      if (s->type == *setup.baitTargetType) ofType.push_back(s);
    // A bait that matches no candidate leaves the whole list in place instead of emptying the
    // pool.
    if (ofType.empty()) {
      pool.baitApplied = false;
    } else {
      candidates = std::move(ofType);
      filtered = true;
    }
  }

  for (const FishRollSpecies* s : candidates) {
    pool.entries.push_back(weighCandidate(*s, setup, filtered));
    pool.totalWeight += pool.entries.back().weight;
  }
  for (FishRollEntry& e : pool.entries) e.probability = pool.totalWeight > 0 ? e.weight / pool.totalWeight : 0;
  return pool;
}

const FishRollEntry* pickFromRollPool(const FishingRollPool& pool, double random) {
  if (pool.entries.empty() || !(pool.totalWeight > 0) || !std::isfinite(pool.totalWeight)) return nullptr;
  const double u = std::isfinite(random) ? std::clamp(random, 0.0, 0.999999999999) : 0;
  // Weights 1 and 3 with a draw of 0.5 start at 2; the first entry leaves 1, the second goes below
  // zero and is picked.
  double r = u * pool.totalWeight;
  for (const FishRollEntry& e : pool.entries) {
    r -= e.weight;
    if (r <= 0) return &e;
  }
  // Rounding in the subtractions can leave a tiny rest after the last entry.
  return &pool.entries.back();
}

}  // namespace qwib
