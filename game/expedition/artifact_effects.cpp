/*
 * Turns artifact powers into numbers for one strike: a damage multiplier, a recovery factor and a
 * chain hit on enemies near the one struck. The factors and the pulse are computed without side
 * effects; applyStormChainPulseTo then takes a pulse and lowers enemy health in place. Powers and
 * health fractions are bounded before use.
 */
#include "game/expedition/artifact_effects.h"

#include <algorithm>
#include <cmath>

#include "game/base/numbers.h"
#include "game/base/stable_order.h"
#include "game/expedition/parrot_tactics.h"

namespace qwib {
namespace {

// An unknown maximum answers nullopt.
std::optional<double> strikeHealthFraction(double health, double maxHealth) {
  if (!std::isfinite(maxHealth) || !(maxHealth > 0)) return std::nullopt;
  return clampNumber(finiteOr(health, 0) / maxHealth, 0, 1);
}

// A negative or non-finite power counts as zero, so it cannot push a factor below 1.
double effectPowerOf(double power) { return std::isfinite(power) ? std::max(0.0, power) : 0; }

}  // namespace

double conditionalArtifactDamageMultiplier(const ConditionalArtifactPowers& powers, const ArtifactStrikeState& strike) {
  double multiplier = 1;
  if (powers.redline.copies > 0) {
    const double h = strikeHealthFraction(strike.parrotHealth, strike.parrotMaxHealth).value_or(1);
    const double weight = effectPowerOf(powers.redline.primaryPower) * 0.24 +
                          effectPowerOf(powers.redline.secondaryPower) * 0.12;
    // The bonus starts below 70% health and is full at 20%. At 50% the ramp is (0.7 - 0.5) / 0.5 =
    // 0.4, so a primary power of 1 gives 1 + 0.24 x 0.4 = 1.096.
    multiplier *= 1 + weight * clampNumber((0.7 - h) / 0.5, 0, 1);
  }
  if (powers.openingStrike.copies > 0 && strike.firstHitOnTarget) {
    const auto target = strikeHealthFraction(strike.targetHealth, strike.targetMaxHealth);
    if (target && *target >= 0.85) {
      multiplier *= 1 + 0.45 * effectPowerOf(powers.openingStrike.primaryPower) +
                    0.225 * effectPowerOf(powers.openingStrike.secondaryPower);
    }
  }
  if (powers.focusedAssault.copies > 0 && strike.focusHits > 0) {
    const int n = std::min(7, strike.focusHits);
    multiplier *= 1 + 0.04 * n *
                          (effectPowerOf(powers.focusedAssault.primaryPower) +
                           0.5 * effectPowerOf(powers.focusedAssault.secondaryPower));
  }
  // A product that overflows falls back to no bonus.
  return std::isfinite(multiplier) ? std::max(1.0, multiplier) : 1;
}

double resonantRecoveryFactor(const ArtifactEffectPower& power, double healthFraction) {
  if (power.copies <= 0) return 1;
  const double h = std::isfinite(healthFraction) ? clampNumber(healthFraction, 0, 1) : 1;
  const double weight = 0.5 * effectPowerOf(power.primaryPower) + 0.25 * effectPowerOf(power.secondaryPower);
  return 1 + weight * clampNumber((0.6 - h) / 0.4, 0, 1);
}

StormChainPulse stormChainPulse(const ArtifactEffectPower& power, int hitCounter) {
  StormChainPulse pulse;
  pulse.active = power.copies > 0 && hitCounter > 0 && hitCounter % STORM_CHAIN_HIT_INTERVAL == 0;
  if (!pulse.active) return pulse;
  const double ratio = 0.9 * effectPowerOf(power.primaryPower) + 0.1 * effectPowerOf(power.secondaryPower);
  pulse.damageRatio = std::round(ratio * 1e6) / 1e6;
  pulse.maxTargets = power.copies + 1;
  return pulse;
}

std::vector<StormChainHit> applyStormChainPulseTo(const StormChainPulse& pulse, std::span<DungeonEnemy> enemies,
                                                  const DungeonEnemy& struck, double damage) {
  std::vector<StormChainHit> hits;
  const double chained = atLeastZero(damage * pulse.damageRatio);
  if (!pulse.active || pulse.maxTargets <= 0 || !(chained > 0)) return hits;
  struct Candidate {
    DungeonEnemy* enemy;
    double distance;
  };
  std::vector<Candidate> candidates;
  for (DungeonEnemy& e : enemies) {
    // The struck enemy is skipped because the strike itself already dealt with it.
    if (e.id == struck.id || !isValidParrotTarget(e)) continue;
    const double d = std::hypot(e.x - struck.x, e.y - struck.y);
    if (d <= pulse.radius) candidates.push_back({&e, d});
  }
  stableSortBy(candidates, [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  // Cutting after the sort keeps the nearest; equal distances keep their list order.
  if (candidates.size() > static_cast<size_t>(pulse.maxTargets)) candidates.resize(pulse.maxTargets);
  for (const Candidate& c : candidates) {
    DungeonEnemy& e = *c.enemy;
    const double before = e.health;
    e.health = std::max(0.0, e.health - chained);
    e.hitFlash = 0.65;
    // Overkill is not counted: 50 chained damage on 30 health records 30. The pointer refers into
    // the caller's span, so it is valid only while that storage stays put.
    hits.push_back({&e, before - e.health, e.isDead()});
  }
  return hits;
}

}  // namespace qwib
