/*
 * Turns plain numbers into the shiny odds, the weight of a specimen, the auto-fishing gate and the
 * reel and cooldown lengths. The functions keep no state, and randomness comes in through the
 * caller's source. The pity and moonlit multipliers are factors of the kind computeShinyChance
 * takes, and rollFishMass expects a range already put through scaleFishMassRange.
 */
#include "game/fishing/fishing_rules.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/numbers.h"

namespace qwib {

namespace {

constexpr double kShinyCompressionStart = 0.1;
constexpr double kMsPerHour = 3600000;

struct FishMassBand {
  double below, low, high, exponent;
};
// u < below picks the band; the last one takes the rest.
constexpr FishMassBand kFishMassBands[] = {
    {0.7, 0.1, 0.5, 1.6},    {0.9, 0.35, 0.7, 1.2},  {0.97, 0.6, 0.85, 1.05},
    {0.995, 0.8, 0.95, 0.9}, {0.9995, 0.92, 1, 0.8}, {2, 1, 1.2, 0.7},
};

// A missing source or a non-finite draw counts as 0, which lands in the lightest band of
// rollFishMass.
double drawUnit(const RandomSource& random) {
  const double r = random ? random() : 0;
  return std::isfinite(r) ? clampNumber(r, 0, 1) : 0;
}

}  // namespace

double getShinyPityMultiplier(double pityCatches) {
  // 2000 catches give a multiplier of 2, 4000 give 5, and the cap of 50 is reached at 14000 (1 + 7
  // * 7).
  const double steps = floorAtLeastZero(pityCatches) / 2000;
  return std::min(50.0, 1 + steps * steps);
}

double getMoonlitShinyMultiplier(double migrationCount, double lastPlayerShinyAtMs, double nowMs) {
  const double migrations = clampNumber(finiteOr(migrationCount, 0), 0, 100);
  if (migrations < 75) return 1;
  if (!std::isfinite(lastPlayerShinyAtMs) || lastPlayerShinyAtMs <= 0) return 1;
  // A timestamp ahead of nowMs counts as 0 hours, so the result does not drop below 1.
  const double hours = std::max(0.0, finiteOr(nowMs - lastPlayerShinyAtMs, 0)) / kMsPerHour;
  return 1 + 0.4 * hours;
}

double computeShinyChance(double base, double multiplier, double moonlit, double contractBonus) {
  double r = std::max(0.0, base * multiplier);
  // The curve meets the straight line at 0.1, so there is no jump: 0.1 stays 0.1, while 0.4
  // becomes about 0.376.
  if (r > kShinyCompressionStart)
    r = kShinyCompressionStart * (1 + (std::pow(r / kShinyCompressionStart, 0.9) - 1) / 0.9);
  r = r * moonlit * (1 + contractBonus);
  if (std::isnan(r)) return 0;
  return clampNumber(r, 0, 1);
}

double getShinyBaseChance(int rarityOrder) { return rarityOrder >= 4 ? 1e-5 : 2e-5; }

FishMassRange scaleFishMassRange(FishMassRange base, const FishMassModifiers& m) {
  const double maxTier = std::max(0.0, finiteOr(m.maxRodTier, 8));
  const double tier = std::isfinite(m.rodTier) && m.rodTier >= 0 ? std::min(m.rodTier, maxTier) : maxTier;
  // c is 1 for the top tier, which keeps the range as it is; tier 0 of 8 gives about 0.138 and
  // turns 1..10 into about 0.66..2.25.
  const double c = std::pow((tier + 1) / (maxTier + 1), 0.9);
  FishMassRange out;
  out.hi = base.lo + (base.hi - base.lo) * c;
  out.lo = base.lo * (0.6 + 0.4 * c);
  const double factor = finiteOr(m.rangeFactor, 1);
  out.lo *= factor;
  out.hi *= factor;
  if (m.shiny) out.hi = 10 * (out.hi == 0 ? 1 : out.hi);
  return out;
}

double rollFishMass(FishMassRange r, bool shiny, const RandomSource& random) {
  const double u = drawUnit(random);
  const FishMassBand* band = &kFishMassBands[0];
  for (const FishMassBand& b : kFishMassBands) {
    band = &b;
    if (u < b.below) break;
  }
  // The second draw places the fish inside the band: for a range of 1..10, draws of 0.8 and 0.5
  // give g of about 0.502 and 5.52 kg.
  const double g = band->low + (band->high - band->low) * std::pow(drawUnit(random), band->exponent);
  // Above 1 the factor applies to hi itself, which is how the last band goes beyond the range.
  const double mass = g > 1 ? r.hi * g : r.lo + (r.hi - r.lo) * g;
  const double clamped = clampNumber(mass, 0.7 * r.lo, r.hi * (shiny ? 1.35 : 1.2));
  return js::mathRoundTo(clamped, 2);
}

AutoFishingGate getAutoFishingGate(double manualFishingCatches) {
  AutoFishingGate gate;
  gate.caught = static_cast<int>(clampNumber(floorAtLeastZero(manualFishingCatches), 0, kAutoFishingManualCatches));
  gate.remaining = kAutoFishingManualCatches - gate.caught;
  gate.unlocked = gate.remaining == 0;
  return gate;
}

double computeReelingDuration(double reelFactor, bool fastReeling, double reelMultiplier) {
  const double multiplier = std::isfinite(reelMultiplier) && reelMultiplier > 0 ? reelMultiplier : 1;
  const double d = 4 * reelFactor * (fastReeling ? 0.75 : 1) / multiplier;
  return std::isfinite(d) ? std::max(0.2, d) : 0.2;
}

double computeFishingCooldown(double cooldownSeconds, double speed, double level) {
  const double s = std::isfinite(speed) && speed > 0 ? speed : 1;
  const double levels = std::max(0.0, finiteOr(level, 1) - 1);
  // Level 11 cuts 20%, so 3 s becomes 2.4 s at speed 1; the cut stops growing at 90%, from level
  // 46 on.
  const double d = cooldownSeconds / s * (1 - std::min(0.9, levels * 0.02));
  return std::isfinite(d) ? std::max(0.05, d) : 0.05;
}

}  // namespace qwib
