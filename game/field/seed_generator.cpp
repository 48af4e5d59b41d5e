/*
 * Turns elapsed time into whole seed payouts. run fills seedTimer at seedSpeed units a second and
 * pays seedGain for each full unit, so speed sets how often seeds come and gain how many, and the
 * estimate per second is their product. The factors are read from the host on each call; the timer
 * is the only state kept here. sharedGain holds the factors that the payout and the profile figure
 * have in common.
 */
#include "game/field/seed_generator.h"

#include <cmath>

#include "game/base/amounts.h"

namespace qwib {
namespace {

constexpr const char* kDesertSeedDoublings[] = {"d_desert_seed_generation_x2", "d_desert_seed_generation_x5",
                                                "d_desert_seed_generation_x2_plus", "d_desert_bountiful_harvest"};

// A hook's NaN or infinite answer counts as neutral, so that it cannot poison the seeds.
double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// A logarithmic curve starting at 1: 180000 feathers give log10(10) = 1, so 1.8. Negative input
// counts as 0, which keeps the logarithm's argument at 1 or more.
double SeedGenerator::seedFertiliser(double goldenFeathers) {
  return 1 + 0.8 * std::log10(std::max(0.0, finiteOr(goldenFeathers, 0)) / 20000 + 1);
}

// The same curve with a steeper start: 90 fish give log10(10) = 1, so 2.4.
double SeedGenerator::fishSeedsFactor(double totalFishCaught) {
  return 1 + 1.4 * std::log10(std::max(0.0, finiteOr(totalFishCaught, 0)) / 10 + 1);
}

double SeedGenerator::seedSpeed() const {
  double speed = 1;
  if (host_.ownsSunflower("d_faster_seeds")) speed *= 2;
  if (host_.ownsSunflower("d_seed_pipeline")) speed *= 1.25;
  return speed * finiteOr(host_.nestSeedProductionMultiplier(), 1);
}

double SeedGenerator::sharedGain() const {
  double gain = host_.ownsSunflower("d_seed_multiplier") ? seedFertiliser(host_.goldenFeathers()) : 1;
  const double moreSeeds = finiteOr(host_.shopLevel("s_more_seeds"), 0);
  // The level itself is the factor: level 3 triples the gain, while 0 must be skipped or it would
  // wipe out the seeds.
  if (moreSeeds > 0) gain *= moreSeeds;
  if (host_.ownsSunflower("d_golden_harvest")) gain *= 3;
  if (host_.ownsSunflower("d_seed_bag")) gain *= 1.5;
  if (host_.ownsSunflower("d_fish_seeds")) gain *= fishSeedsFactor(host_.totalFishCaught());
  gain *= finiteOr(host_.fishMultiplier("seed_mult"), 1);
  const double evolution = finiteOr(host_.evolutionCount(), 0);
  if (evolution >= 2) gain *= evolution;
  gain *= finiteOr(host_.sparrowDrainMultiplier(), 1);
  gain *= 1 + finiteOr(host_.questBonus("seed_gain_mult"), 0);
  gain *= 1 + finiteOr(host_.communityBonus(), 0);
  // Each owned entry doubles on top of the others, so all four give 16 times.
  for (const char* id : kDesertSeedDoublings)
    if (host_.ownsSunflower(id)) gain *= 2;
  gain *= finiteOr(host_.redPandaNapMultiplier(), 1);
  gain *= finiteOr(host_.nestGrainSiloMultiplier(), 1);
  gain *= finiteOr(host_.expeditionSacrificeSeedMultiplier(), 1);
  return gain;
}

double SeedGenerator::seedGain() const { return sharedGain() * finiteOr(host_.roomMultiplier(), 1); }

// Takes the nest's production factor, which the generator counts as speed, but leaves out the room
// multiplier and the two speed upgrades.
double SeedGenerator::profileSeedsMultiplier() const {
  return sharedGain() * finiteOr(host_.nestSeedProductionMultiplier(), 1);
}

bool SeedGenerator::isActive() const {
  return host_.ownsSunflower("d_sunflower_machine") && (host_.onPlatform() || host_.ownsSunflower("d_auto_gen"));
}

double SeedGenerator::getEstimatedSeedGenPerSecond(bool requireActive) const {
  if (!host_.ownsSunflower("d_sunflower_machine")) return 0;
  if (requireActive && !isActive()) return 0;
  return seedSpeed() * seedGain();
}

std::string SeedGenerator::formatSeedGeneratorFloatAmount(double amount) {
  if (amount < 10000) return formatNumber(std::round(amount * 10) / 10);
  return formatNumber(amount, 1);
}

bool SeedGenerator::run(double dt) {
  if (!isActive() || !std::isfinite(dt) || dt <= 0) return true;
  if (!std::isfinite(seedTimer) || seedTimer < 0) seedTimer = 0;
  seedTimer += dt * seedSpeed();
  const bool onPlatform = host_.onPlatform();
  const PlatformRect p = host_.platform();
  if (onPlatform && host_.roll() < 0.2) host_.platformParticle(p.x + p.width / 2, p.y + p.height / 2, "#f1c40f", 0.8);
  if (seedTimer < 1) return true;
  // Pays whole units and carries the rest: a timer at 2.7 pays 2 and keeps 0.7, so a long frame
  // loses nothing.
  const double n = std::floor(seedTimer);
  seedTimer -= n;
  const double award = n * seedGain();
  // The negated comparison also stops a NaN award.
  if (!(award > 0) || !std::isfinite(award)) return true;
  host_.addSeeds(Decimal(award));
  host_.reportGain("seeds", Decimal(award));
  host_.refreshCurrencyHud();
  if (host_.inFieldBaseView() && award >= 1)
    host_.floatText("+" + formatSeedGeneratorFloatAmount(award), p.x + p.width / 2, p.y + p.height / 2, "#22c55e");
  return true;
}

}  // namespace qwib
