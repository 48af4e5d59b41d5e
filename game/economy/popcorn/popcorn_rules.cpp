/*
 * Turns upgrade effects, owned nodes and host hooks into the numbers that drive popcorn income,
 * spawning and pickup. Factors are read from the host at the time of the call and mostly
 * multiplied, so a neutral hook leaves the result alone. Two results, the reward multiplier and
 * the golden gain per drop, are kept with the game time they were computed at; the collection
 * multipliers are applied on top of them and are not cached.
 */
#include "game/economy/popcorn/popcorn_rules.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/economy/amount_math.h"
#include "game/economy/popcorn/popcorn_host.h"
#include "game/economy/upgrades/upgrade_manager.h"

namespace qwib {
namespace {

double plain(const Decimal& amount) { return toClampedNumber(amount); }

}  // namespace

bool PopcornRules::has(const char* node) { return host_.upgrades().hasSunflowerUpgrade(node); }
double PopcornRules::effect(const char* row) { return host_.upgrades().getUpgradeEffect(row); }

// Needed when an input changes and the new value must show before the clock moves. Only the times
// are dropped: an empty time marks its value as stale.
void PopcornRules::invalidate() {
  rewardCacheTime_.reset();
  goldenCacheTime_.reset();
}

double PopcornRules::calculateMultiplier(std::optional<double> pValueEffect) {
  double m = pValueEffect ? *pValueEffect : effect("p_value");
  m *= effect("pr_popcorn_mult");
  m *= effect("s_more_popcorn");
  if (has("d_butter_hose")) m *= 1.5;
  if (has("d_kernel_polish")) m *= 2;
  if (has("d_prism_shine")) m *= 1.25;
  m *= host_.fishMultiplier("popcorn_mult");
  const double evolution = host_.evolutionCount();
  if (evolution >= 2) m *= evolution;
  // Grows by decades: 450000 seeds give log10(10) = 1, so a factor of 2.3, and no seeds give 1.
  if (has("d_seed_synergy")) m *= 1 + 1.3 * std::log10(1 + plain(host_.currency("sunflowerSeeds")) / 50000);
  m *= std::max(1.0, host_.nestGrainSiloMultiplier());
  if (has("d_trophy_bonus")) m *= 1 + 3 * std::log10(1 + std::max(0.0, host_.heaviestFishKg()));
  m *= host_.sparrowDrainMultiplier();
  if (has("d_golden_butter")) m *= 1 + 0.5 * std::log10(plain(host_.currency("goldenFeathers")) + 1);
  m *= host_.expeditionSacrificePopcornMultiplier();
  m *= 1 + host_.questBonus("popcorn_gain_mult");
  return m;
}

double PopcornRules::getTotalMultiplier(std::optional<double> pValueEffect) {
  return calculateMultiplier(pValueEffect) * host_.redPandaNapMultiplier() * host_.nestWateringWellMultiplier() *
         (1 + host_.communityBonus());
}

// The first call at a clock value computes, later ones at that value reuse it, even if an upgrade
// was bought in between. The room and map factors stay out, since they are applied per call by
// getPopcornCollectionMultiplier.
double PopcornRules::getPopcornRewardBaseMultiplier() {
  const double now = host_.gameTime();
  if (cacheEnabled && rewardCacheTime_ && *rewardCacheTime_ == now) return rewardCache_;
  rewardCache_ = getTotalMultiplier();
  rewardCacheTime_ = now;
  return rewardCache_;
}

double PopcornRules::getPopcornCollectionMultiplier(int map, std::optional<double> base) {
  double m = (base ? *base : getPopcornRewardBaseMultiplier()) * host_.roomMultiplier();
  if (map == kDesertMeadowMap && has("d_desert_fever")) m *= 5;
  if (has("d_desert_popcorn_gain_x2")) m *= 2;
  return m;
}

double PopcornRules::getMaxPopcorn(int map) {
  if (map == kEchoFieldMap) return has("d_archivist_popcorn_echo") ? effect("p_echo_capacity") : 0;
  double cap = effect("p_capacity");
  if (has("d_desert_auric_blueprints")) cap += effect("p_auric_silo");
  // The silo is added before the factors, so it is scaled too: 10 + 5 becomes 30, then 33 with the
  // last node.
  if (has("d_popcorn_cap")) cap *= 2;
  if (has("d_void_silo")) cap *= 1.1;
  return std::floor(cap);
}

double PopcornRules::getDesertSpawnRateMultiplier() { return has("d_desert_bloom_netting") ? 1.15 : 1; }

double PopcornRules::getSpawnInterval(int map) {
  const double speed = effect("p_speed");
  double interval = (speed > 0 ? speed : 2.6) / effect("pr_respawn_mult");
  if (has("d_quantum_corn")) interval /= 1.2;
  const double sparrow = std::min(10.0, 1 + 1.5 * std::sqrt(std::max(0.0, host_.sparrowReqwibCount())));
  const double dove = map == kDesertMeadowMap
                          ? std::min(10.0, 1 + std::sqrt(std::clamp(host_.doveReqwibCount(), 0.0, 100.0)) * 0.9)
                          : 1;
  // The birds don't stack, the stronger one counts. Sparrow count 4 gives 4 and dove count 25
  // gives 5.5, so the desert divides by 5.5 and other maps by 4. Both reach their cap of 10, at
  // counts 36 and 100.
  interval /= std::max(sparrow, dove);
  interval /= host_.nestPopcornRespawnMultiplier();
  return interval;
}

double PopcornRules::getPickupRadius() {
  double r = 70 * effect("pr_radius_mult");
  if (has("d_pickup_range")) r *= 1.25;
  return r * (1 + host_.questBonus("pickup_radius_mult"));
}

// The radius the pickup profile is built from; unlike getPickupRadius it also takes
// d_focus_training.
double PopcornRules::getPickupBaseRadius() {
  double r = 40 * effect("pr_radius_mult");
  if (has("d_pickup_range")) r *= 1.25;
  if (has("d_focus_training")) r *= 1.3;
  return r * (1 + host_.questBonus("pickup_radius_mult"));
}

PickupProfile PopcornRules::getPickupProfile() {
  return PopcornSystem::getPickupProfile(getPickupBaseRadius(), host_.fishMultiplier("pickup_mult"));
}

double PopcornRules::getDesertGoldenPopcornChance() {
  // The storm comes before the node check, so it makes each desert roll golden even without
  // d_desert_core_mockup. Otherwise the chance runs from 0.05 to 0.175 with five nodes.
  if (host_.sandstormActive()) return 1;
  if (!has("d_desert_core_mockup")) return 0;
  double chance = 0.05;
  for (const char* node :
       {"d_desert_golden_popcorn_chance", "d_desert_golden_popcorn_chance_2", "d_desert_golden_popcorn_chance_3",
        "d_desert_golden_popcorn_chance_4", "d_desert_golden_popcorn_chance_5"})
    if (has(node)) chance += 0.025;
  return chance;
}

double PopcornRules::getDuneBloomGoldenPopcornMultiplier() {
  const Decimal seeds = host_.currency("sunflowerSeeds");
  if (!has("d_desert_popcorn_spawn_rate") || !(seeds > Decimal(0))) return 1;
  // Scaled so that 4e14 seeds give exactly 1 + 2 = 3; more seeds go on raising it slowly.
  return 1 + (seeds + Decimal(1)).log10() * 2 / std::log10(400000000000001.0);
}

double PopcornRules::getHarvestMultiplier() {
  double m = has("d_desert_bountiful_harvest") ? 3 : 1;
  if (has("d_desert_feathered_harvest")) {
    const double h = 1 + (11.0 / 17) * (host_.currency("goldenFeathers") / Decimal::pow10(10) + Decimal(1)).log10();
    // Above 12 only the logarithm of the excess counts: h = 23 gives 12 + ln(12), about 14.5. At
    // 12 both branches agree, so there is no jump.
    m *= h <= 12 ? h : 12 + std::log(1 + h - 12);
  }
  return m;
}

Decimal PopcornRules::calculateGoldenPopcornGainPerDrop(double goldenValueEffect) {
  Decimal v = Decimal::max(Decimal(1), Decimal(goldenValueEffect).floor());
  // The running value is held at 1 or more after each factor and not just at the end, so the order
  // of the steps can change the result. Keep it when adding one.
  auto step = [&v](double factor) { v = Decimal::max(Decimal(1), flooredProduct(v, factor)); };
  step(effect("pr_golden_popcorn_mult"));
  step(host_.fishMultiplier("golden_popcorn_mult"));
  if (has("d_desert_golden_popcorn_x2")) step(2);
  if (has("d_desert_golden_popcorn_gain_2")) step(1.5);
  if (has("d_desert_signal_smoke")) step(1.5);
  step(1 + host_.upgrades().getSunflowerLevel("d_desert_field_notes_plus") / 3);
  step(getDuneBloomGoldenPopcornMultiplier());
  if (has("d_desert_bloom_reservoir")) step(1.35);
  if (has("d_desert_collared_dove")) step(host_.doveGoldenMultiplier());
  step(getHarvestMultiplier());
  if (host_.evolutionCount() >= 6) step(2);
  return v;
}

Decimal PopcornRules::getGoldenPopcornGainPerDrop() {
  const double now = host_.gameTime();
  if (cacheEnabled && goldenCacheTime_ && *goldenCacheTime_ == now) return goldenCache_;
  goldenCache_ = calculateGoldenPopcornGainPerDrop(effect("p_golden_popcorn_value"));
  goldenCacheTime_ = now;
  return goldenCache_;
}

double PopcornRules::getGoldenPopcornCollectionMultiplier(bool caramelized) {
  double m = caramelized ? 2 : 1;
  m *= host_.echoGoldenMemoryMultiplier();
  if (host_.sandstormActive() && has("d_desert_golden_sand")) m *= 3;
  return m;
}

double PopcornRules::getUpgradeSpeedFactor() { return effect("p_move_speed"); }

}  // namespace qwib
