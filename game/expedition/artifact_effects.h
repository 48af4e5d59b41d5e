#pragma once
// The artifacts' effects on single strikes, from the powers a loadout gives (artifact_bonuses.h):
// the conditional damage multiplier (redline, opening strike, focused assault), the resonant recovery
// of regeneration, and the storm chain that every 6th hit carries to nearby enemies.
#include <span>
#include <vector>

#include "game/expedition/dungeon_enemy.h"
#include "game/parrot/artifact_bonuses.h"

namespace qwib {

// What one strike is judged on. Health fractions are clamped to 0..1; an unknown maximum (not a
// positive finite number) reads as full health for the redline and as no opening strike.
struct ArtifactStrikeState {
  double parrotHealth = 0, parrotMaxHealth = 0;
  double targetHealth = 0, targetMaxHealth = 0;
  bool firstHitOnTarget = false;  // the target was never struck this run
  int focusHits = 0;              // prior consecutive hits on this target within 2.5 s (at most 7 count)
};
// The product of the redline, opening strike and focused assault factors, at least 1.
double conditionalArtifactDamageMultiplier(const ConditionalArtifactPowers& powers, const ArtifactStrikeState& strike);

// Regeneration x (1 + (0.5 primary + 0.25 secondary) x clamp((0.6 - h) / 0.4, 0, 1)).
double resonantRecoveryFactor(const ArtifactEffectPower& power, double healthFraction);

inline constexpr int STORM_CHAIN_HIT_INTERVAL = 6;
inline constexpr double STORM_CHAIN_RADIUS = 110;
struct StormChainPulse {
  bool active = false;
  double damageRatio = 0;  // 0.9 primary + 0.1 secondary, to 6 decimals
  int maxTargets = 0;      // copies + 1
  double radius = STORM_CHAIN_RADIUS;
};
// The pulse of hit number `hitCounter`: active with copies on every 6th hit.
StormChainPulse stormChainPulse(const ArtifactEffectPower& power, int hitCounter);

// One enemy the pulse struck.
struct StormChainHit {
  DungeonEnemy* enemy = nullptr;
  double damage = 0;  // health actually removed
  bool lethal = false;
};
// Applies an active pulse after a strike on `struck` for `damage`: the valid targets within the radius
// of the struck enemy, nearest first, up to maxTargets, each lose damage x ratio and flash (0.65).
std::vector<StormChainHit> applyStormChainPulseTo(const StormChainPulse& pulse, std::span<DungeonEnemy> enemies,
                                                  const DungeonEnemy& struck, double damage);

}  // namespace qwib
