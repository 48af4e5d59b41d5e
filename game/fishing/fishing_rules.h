#pragma once
// The number rules of a catch that read no catalogue: the shiny chance and its pity, the
// specimen mass bands, the auto-fishing gate and the reel and cooldown durations. The
// manager feeds them the catalogue's numbers; the seagull fleet reuses them with its own.
#include <functional>

namespace qwib {

// A draw in [0, 1), as Math.random() gives.
using RandomSource = std::function<double()>;

// Catches since the last shiny -> min(50, 1 + (floor(catches) / 2000)^2).
double getShinyPityMultiplier(double pityCatches);
// 1 below 75 seagull migrations (clamped to 0..100) or without any player shiny; else
// 1 + 0.4 per hour since the last player shiny.
double getMoonlitShinyMultiplier(double migrationCount, double lastPlayerShinyAtMs, double nowMs);
// r = max(0, base × multiplier), compressed above 0.1 toward 0.1 × (1 + ((r/0.1)^0.9 − 1)/0.9),
// then × moonlit × (1 + contract bonus); NaN gives 0; the result lies in [0, 1].
double computeShinyChance(double base, double multiplier, double moonlit, double contractBonus);
// 1e-5 for legendary and mythic species, 2e-5 for the others.
double getShinyBaseChance(int rarityOrder);

// The specimen range of a species after the rod, the lures and the shiny flag.
struct FishMassRange {
  double lo = 0;
  double hi = 0;
};
struct FishMassModifiers {
  double rodTier = -1;     // < 0: the highest tier (maxRodTier)
  double maxRodTier = 8;   // the highest tier of the rod catalogue
  double rangeFactor = 1;  // the Master Lure's 1.25, a node's 1.5 ...
  bool shiny = false;
};
FishMassRange scaleFishMassRange(FishMassRange base, const FishMassModifiers& modifiers);
// One specimen in kilograms from a scaled range: a band by u, a point inside it, clamped to
// [0.7 × lo, hi × (1.35 shiny, else 1.2)] and rounded to 2 decimals.
double rollFishMass(FishMassRange scaled, bool shiny, const RandomSource& random);

// Manual catches toward auto fishing: caught (0..10), remaining, unlocked at 10.
struct AutoFishingGate {
  int caught = 0;
  int remaining = 10;
  bool unlocked = false;
};
inline constexpr int kAutoFishingManualCatches = 10;
AutoFishingGate getAutoFishingGate(double manualFishingCatches);

// max(0.2, 4 × reelFactor × (0.75 fast reeling) / reelMultiplier).
double computeReelingDuration(double reelFactor, bool fastReeling, double reelMultiplier);
// max(0.05, cooldownSeconds / speed × (1 − min(0.9, (level − 1) × 0.02))).
double computeFishingCooldown(double cooldownSeconds, double speed, double level);

}  // namespace qwib
