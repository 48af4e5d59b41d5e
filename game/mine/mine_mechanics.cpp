/*
 * Turns stored upgrade levels into the numbers a mining step uses: mechanics, damage, ore value
 * and gold chance. Tree effects mostly go through mineNodeOwned, which checks the whole ancestry,
 * while shop rows feed mineLevelFactor. The functions keep no state and read levels through
 * MineLevels, so results must be rebuilt after a level changes. Growing products are mostly capped
 * at the largest double, so that extreme levels do not yield infinity.
 */
#include "game/mine/mine_mechanics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/mine/mine_formulas.h"

namespace qwib {
namespace {

constexpr double kLargestMech = std::numeric_limits<double>::max();

std::string fullNodeId(std::string_view id) {
  return id.starts_with("d_mine_") ? std::string(id) : "d_mine_" + std::string(id);
}

// NaN, negative and infinite levels all count as 0, so an infinite level gives no bonus rather
// than the largest one.
double finiteLevel(double level) { return std::isfinite(level) && level > 0 ? std::floor(level) : 0; }

// Levels past this add nothing a double can tell apart.
double boundedLevel(double level) { return std::min(finiteLevel(level), 100000.0); }

struct LegacyValue {
  const char* id;
  double bonus;
};
// These bonuses multiply: all six together give about 2.51. Each needs only its own level above 0,
// without the ancestor check.
constexpr LegacyValue kLegacyValueIds[] = {
    {"d_mine_crow_contract", 0.1},      {"d_mine_anvil_perch", 0.12},         {"d_mine_core_mark", 0.15},
    {"d_mine_bellowed_refinery", 0.18}, {"d_mine_load_bearing_rivets", 0.2}, {"d_mine_core_set_armor", 0.25},
};

}  // namespace

// Follows single parents in a loop and calls itself for each parent of a node that has several. An
// id without a catalogue row counts as a root. The limit of 64 steps ends a parent chain that
// loops, and the node then counts as not owned.
bool mineNodeOwned(const MineLevels& levels, std::string_view id) {
  std::string current = fullNodeId(id);
  // Walks up the parent chain; a node with several parents needs every one of them.
  for (int depth = 0; depth < 64; ++depth) {
    // Written as a negation so that a NaN level also counts as not owned.
    if (!(levels.nodeLevel(current) > 0)) return false;
    const SunflowerUpgradeRow* row = findSunflowerUpgrade(current);
    if (!row || !row->parent) return true;
    if (row->allParents[0]) {
      for (const char* parent : row->allParents)
        if (parent && !mineNodeOwned(levels, parent)) return false;
      return true;
    }
    current = row->parent;
  }
  return false;
}

// `progress` is stored as a plain pointer and not copied, so the campaign must outlive the result.
// Intervals stay 0 when the node behind them is not owned.
MineMechanics buildMineMechanics(const MineLevels& levels, double crowReqwibs, MineCampaign* progress) {
  auto owns = [&](const char* id) { return mineNodeOwned(levels, id); };
  const double n = finiteLevel(crowReqwibs);
  MineMechanics m;
  m.progress = progress;
  m.breakBonus = owns("clean_extraction") ? 0.35 : 0.25;
  m.chargeInterval = owns("precise_peck") ? 4 : 0;
  const double charged = levels.shopLevel("m_charged_strike");
  // The seismic bonus is added after the shop multiplier, so it does not grow with the shop level.
  m.chargeMultiplier = mineChargedMultiplier(charged) + (owns("seismic_strike") ? 3 : 0);
  m.retainedImpact = owns("impact_transfer");
  m.coreBreaker = owns("royal_mastery");
  const bool deepSurvey = owns("deep_survey");
  const bool richVein = owns("rich_vein");
  // `deep_survey` takes precedence over `rich_vein` for the interval, but the 1.5 multiplier below
  // still needs `rich_vein`.
  m.richInterval = deepSurvey ? 3 : (richVein ? 5 : 0);
  m.richMultiplier = (richVein ? 1.5 : 1) * (owns("fine_cut") ? 1.08 : 1);
  m.epicInterval = deepSurvey ? 12 : 0;
  m.legendaryInterval = owns("crown_survey") ? 20 : 0;
  m.breakSeconds = owns("unbroken_rhythm") ? 0.25 : 0.5;
  m.rarityDiscoveryMultiplier = 1 + 0.1 * n;
  // With 5 reqwibs the factor is 1.75, or 2.1 with the beacon.
  m.goldDiscoveryMultiplier = (1 + 0.15 * n) * (owns("gold_beacon") ? 1.2 : 1);
  const bool coffers = owns("mineral_coffers");
  m.cofferBonus = coffers ? (owns("royal_cut") ? 1 : 0.5) : 0;
  m.echoMultiplier = owns("seismic_echo") ? 0.5 : 0;
  return m;
}

// The doubling makes every tenth level a jump: level 9 gives about 5.16, level 10 about 12.38.
double mineAbyssalForgeFactor(double level) {
  const double l = boundedLevel(level);
  return std::min(kLargestMech, std::pow(1.2, l) * std::pow(2, std::floor(l / 10)));
}

double mineAbyssalTreasureFactor(double level) {
  const double l = boundedLevel(level);
  return std::min(kLargestMech, std::pow(1.15, l) * std::pow(2, std::floor(l / 10)));
}

// Levels 0 and 1 both give 1, so an absent row is neutral and the result can serve as a divisor.
// Level 11 gives about 2.59.
double mineLevelFactor(double level) {
  const double l = boundedLevel(level);
  return std::min(kLargestMech, std::pow(1.1, std::max(0.0, l - 1)));
}

double mineOreDamageBonus(const MineLevels& levels, const MineDamageInputs& in) {
  auto owns = [&](const char* id) { return mineNodeOwned(levels, id); };
  // Each full 10 track levels add 1, up to 8: level 37 gives 3 and so a factor of 4.
  const double d = in.damageTrackUnlocked ? std::min(8.0, std::floor(finiteLevel(in.damageTrackLevel) / 10)) : 0;
  double tree = (owns("impact_transfer") ? 1.25 : 1) * (owns("mineral_temper") ? 1.08 : 1) *
                (owns("royal_impact") ? 2 : 1);
  if (owns("abyssal_forge")) tree *= mineAbyssalForgeFactor(levels.nodeLevel("d_mine_abyssal_forge"));
  // An unusable outside factor becomes 1, so it cannot zero or poison the product.
  auto factor = [](double v) { return std::isfinite(v) && v > 0 ? v : 1.0; };
  const double v = (1 + d) * mineLevelFactor(levels.shopLevel("m_mining_power")) *
                   (1 + 0.04 * std::clamp(finiteLevel(in.areaMilestones), 0.0, 4.0)) * tree *
                   factor(in.reqwibDamage) * factor(in.crowTimingDamage);
  // The cap comes before the subtraction, so an overflow still gives a finite bonus; without
  // upgrades the result is 0.
  return std::min(kLargestMech, v) - 1;
}

// Shorter crow intervals raise the strike. The 0.18 floor prevents division by zero; without a
// bonus, an interval of 0.28 gives 0.3.
double minePlayerMiningDamage(double damageBonus, double crowInterval) {
  const double interval = std::isfinite(crowInterval) ? std::max(0.18, crowInterval) : 0.55;
  const double bonus = std::isfinite(damageBonus) ? std::max(0.0, damageBonus) : 0;
  return 0.3 * (1 + bonus) * 0.28 / interval;
}

double mineOreValue(const MineLevels& levels, const MineValueInputs& in) {
  double legacy = 1;
  for (const LegacyValue& row : kLegacyValueIds)
    if (levels.nodeLevel(row.id) > 0) legacy *= 1 + row.bonus;
  double v = mineLevelFactor(levels.shopLevel("m_ore_value")) * legacy *
             std::pow(1.12, boundedLevel(in.legacyReqwibs)) *
             std::pow(1.05, boundedLevel(levels.nodeLevel("d_mine_royal_core_cache"))) * (in.evolution >= 6 ? 2 : 1);
  if (mineNodeOwned(levels, "abyssal_treasure"))
    v *= mineAbyssalTreasureFactor(levels.nodeLevel("d_mine_abyssal_treasure"));
  return std::isfinite(v) ? v : kLargestMech;
}

// Dividing by the current level's factor removes it from the damage before the asked level's
// factor is applied. Damage 5 at level 3 shows 5.5 for level 4.
double mineShopPowerEffect(const MineShopStats& s, double level) {
  return s.crowDamage * mineLevelFactor(level) / mineLevelFactor(s.powerLevel);
}

double mineShopValueEffect(const MineShopStats& s, double level) {
  // Value and area reward are each raised to at least 1 before the damage is applied.
  const double value = std::max(1.0, s.oreValue * mineLevelFactor(level) / mineLevelFactor(s.valueLevel));
  return std::min(kLargestMech, value * std::max(1.0, mineAreaRewardMult(s.area)) * s.crowDamage);
}

double mineShopChargedEffect(const MineShopStats& s, double level) {
  return mineChargedMultiplier(level) + s.seismicBonus;
}

// Each whole area adds 1%, up to 6%, and each reqwib 0.5%, with 10% as the total limit: area 3
// with 4 reqwibs gives 5%.
double mineGoldenOreChance(double area, double legacyReqwibs) {
  const double a = area > 0 ? std::floor(std::min(area, 6.0)) : 0;
  return std::clamp(std::min(0.06, 0.01 * a) + 0.005 * finiteLevel(legacyReqwibs), 0.0, 0.1);
}

}  // namespace qwib
