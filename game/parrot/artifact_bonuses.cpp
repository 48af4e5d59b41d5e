/*
 * Turns a loadout into numbers for the fight and its rewards. limitEquippedArtifactCopies comes
 * first, because the other functions take its result and do not check copy limits again. From
 * there the entries are read in two ways: as a plain count of those with an effect, or as the two
 * strongest powers, where infusion matters. The stat sums add up artifact stats and scaling
 * effects, and the relic multiplies the total last. No state is kept between calls, and the random
 * roll draws from a function the caller supplies.
 */
#include "game/parrot/artifact_bonuses.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "game/base/numbers.h"
#include "game/base/stable_order.h"
#include "game/data/artifact_catalogue.h"

namespace qwib {
namespace {

// The highest infusion level any rarity reaches.
constexpr double kLoadoutMaxInfusionLevel = 15;

struct EffectAliases {
  std::string_view effect;
  std::string_view alias;
};
// Aliases work in one direction: asking for "sp_gain_10" also finds an artifact with "xp_gain_2",
// but asking for "xp_gain_2" does not find "sp_gain_10".
constexpr EffectAliases kLoadoutEffectAliases[] = {
    {"splitter_haste_5th_3s", "crit_5th_hit"},
    {"hunter_momentum_3s", "kill_cooldown_reset"},
    {"sp_gain_10", "xp_gain_2"},
};

struct SkillPointBonus {
  std::string_view effectId;
  double bonus;
};
// Looked up by exact id, so "xp_gain_2" needs its own row although it is also an alias of
// "sp_gain_10".
constexpr SkillPointBonus kLoadoutSkillPointBonuses[] = {
    {"sp_gain_10", 0.1}, {"xp_gain_2", 0.1}, {"sp_gain_15", 0.15}, {"sp_gain_20", 0.2},
    {"sp_gain_25", 0.25}, {"sp_gain_30", 0.3},
};

const ArtifactDefinition* loadoutRecord(std::string_view name) {
  return findArtifactByName(canonicalArtifactName(name));
}

bool loadoutHasEffect(const ArtifactDefinition* record, std::string_view effect) {
  return record && artifactEffectMatches(effect, record->effectId);
}

// Visits the equipped entries first, with their slot index and name, then the run artifacts with
// slot 0, an empty name and the run flag set. Refused slots are skipped but still advance the
// index. The record is null for an equipped name the catalogue does not know, so visitors must
// check it.
template <typename Visit>
void forEachAcceptedRecord(const AcceptedArtifactLoadout& loadout, Visit&& visit) {
  for (size_t i = 0; i < loadout.persistentEquipped.size(); ++i) {
    const auto& name = loadout.persistentEquipped[i];
    if (name) visit(loadoutRecord(*name), i, *name, false);
  }
  for (const ArtifactDefinition* record : loadout.runArtifacts) visit(record, 0, std::string_view(), true);
}

// One slot key is enough to make the whole object count as keyed by slot; name keys beside it are
// then ignored.
bool hasSlotInfusionKey(const Json& levels) {
  if (!levels.is_object()) return false;
  for (auto it = levels.begin(); it != levels.end(); ++it) {
    if (std::string_view(it.key()).starts_with("slot:")) return true;
  }
  return false;
}

double loadoutScaleStep(int copies) { return copies >= 2 ? 0.12 : 0.08; }

// Adds to the sums rather than setting them, so artifacts stack linearly; a stat that is not
// finite counts as 0 and cannot spoil the total.
void addLoadoutStats(ParrotArtifactStatSums& sums, const ArtifactDefinition& record, double scale) {
  const ArtifactStats& s = record.stats;
  sums.damageMult += finiteOr(s.damage, 0) * scale;
  sums.hpMult += finiteOr(s.maxHealth, 0) * scale;
  sums.lifeRegenMult += finiteOr(s.lifeRegenMult, 0) * scale;
  sums.attackSpeedMult += finiteOr(s.attackSpeed, 0) * scale;
  sums.moveSpeedMult += finiteOr(s.moveSpeed, 0) * scale;
}

}  // namespace

bool artifactEffectMatches(std::string_view effect, std::string_view effectId) {
  if (effect.empty() || effectId.empty()) return false;
  if (effect == effectId) return true;
  for (const EffectAliases& a : kLoadoutEffectAliases) {
    if (a.effect == effect && a.alias == effectId) return true;
  }
  return false;
}

AcceptedArtifactLoadout limitEquippedArtifactCopies(std::span<const ArtifactDefinition* const> runArtifacts,
                                                    const EquippedArtifactNames& equippedNames) {
  AcceptedArtifactLoadout out;
  // The keys are views, so the names they point at must outlive this map.
  std::unordered_map<std::string_view, int> accepted;
  bool relicAccepted = false;
  const auto accept = [&](std::string_view name) {
    if (name.empty()) return false;
    const bool relic = isRelicName(name);
    // A second relic is turned away before the count is touched, whatever its name.
    if (relic && relicAccepted) return false;
    int& count = accepted[name];
    if (count >= 2) return false;
    ++count;
    relicAccepted = relicAccepted || relic;
    return true;
  };
  out.persistentEquipped.reserve(equippedNames.size());
  // Equipped names go before run artifacts and so have first claim on the two copies: with two of
  // a name equipped, a third from the run is refused.
  for (const auto& name : equippedNames) {
    const std::string_view current = name ? canonicalArtifactName(*name) : std::string_view();
    // A refused entry leaves a null instead of being removed, because infusion levels are looked
    // up by slot index and later entries must not shift.
    out.persistentEquipped.push_back(accept(current) ? std::optional<std::string>(std::string(current)) : std::nullopt);
  }
  for (const ArtifactDefinition* record : runArtifacts) {
    if (!record || isRelicName(record->name)) continue;
    if (accept(record->name)) out.runArtifacts.push_back(record);
  }
  return out;
}

// The limit of two is per name, so different artifacts sharing an effect or its alias can bring
// this count above 2.
int countArtifactEffect(std::string_view effect, const AcceptedArtifactLoadout& loadout) {
  int count = 0;
  forEachAcceptedRecord(loadout, [&](const ArtifactDefinition* record, size_t, std::string_view, bool) {
    if (loadoutHasEffect(record, effect)) ++count;
  });
  return count;
}

ArtifactEffectPower artifactEffectPowerFromCopies(double copies) {
  ArtifactEffectPower power;
  // Fractions round down and the rest is clamped: 1.9 gives 1 copy, 5 gives 2, and NaN or infinity
  // gives 0.
  power.copies = std::isfinite(copies) ? static_cast<int>(clampNumber(std::floor(copies), 0, 2)) : 0;
  power.primaryPower = power.copies >= 1 ? 1 : 0;
  power.secondaryPower = power.copies >= 2 ? 1 : 0;
  return power;
}

ArtifactEffectPower artifactEffectPower(std::string_view effect, const AcceptedArtifactLoadout& loadout,
                                        const Json& infusionLevels) {
  std::vector<double> contributions;
  forEachAcceptedRecord(loadout, [&](const ArtifactDefinition* record, size_t slot, std::string_view name, bool run) {
    if (!loadoutHasEffect(record, effect)) return;
    contributions.push_back(run ? 1 : 1 + 0.04 * equippedArtifactInfusionLevel(infusionLevels, slot, name));
  });
  // Sorted from strongest down, so slot order does not matter. An equipped copy at level 10 (1.4)
  // and a run copy (1) give primary 1.4 and secondary 1; a third contribution would be dropped.
  stableSortBy(contributions, std::greater<>());
  ArtifactEffectPower power;
  power.copies = static_cast<int>(std::min<size_t>(2, contributions.size()));
  power.primaryPower = contributions.size() > 0 ? contributions[0] : 0;
  power.secondaryPower = contributions.size() > 1 ? contributions[1] : 0;
  return power;
}

double equippedArtifactInfusionLevel(const Json& infusionLevels, size_t slotIndex, std::string_view name) {
  if (!infusionLevels.is_object()) return 0;
  // With {"slot:0": 5} slot 1 answers 0, even if its name is also a key: there is no fallback from
  // slot to name.
  const std::string key = hasSlotInfusionKey(infusionLevels) ? "slot:" + std::to_string(slotIndex) : std::string(name);
  const auto it = infusionLevels.find(key);
  if (it == infusionLevels.end() || !it->is_number()) return 0;
  const double level = it->get<double>();
  return std::isfinite(level) ? clampNumber(level, 0, kLoadoutMaxInfusionLevel) : 0;
}

double artifactInfusionStatMultiplier(double level) {
  // Ranges from 1 at level 0 to 2.8 at level 15; higher levels are clamped to 15.
  return 1 + 0.12 * (std::isfinite(level) ? clampNumber(level, 0, kLoadoutMaxInfusionLevel) : 0);
}

RelicBonuses relicBonuses(std::string_view relicName, double infusionLevel, bool doubled) {
  const std::string_view name = canonicalArtifactName(relicName);
  // Infusion and doubling multiply each other: level 5 doubled gives 1.6 x 2 = 3.2, so the first
  // relic's damage bonus is 0.75 x 3.2 = 2.4. A name that is neither of the two relics leaves the
  // bonuses at 0.
  const double r = artifactInfusionStatMultiplier(infusionLevel) * (doubled ? 2 : 1);
  RelicBonuses out;
  if (name == RELIC_NAMES[0]) {
    out.damage = 0.75 * r;
    out.attackSpeed = 0.15 * r;
  } else if (name == RELIC_NAMES[1]) {
    out.maxHealth = r;
    out.lifeRegen = r;
  }
  return out;
}

// Floor keys of 1 and below give exactly 1, which also keeps the power's base from going negative.
// Key 33 gives 1 + 0.08 x 8 = 1.64.
double artifactRunFactor(int floorKey) { return 1 + 0.08 * std::pow(std::max(0, floorKey - 1), 0.6); }

ArtifactParrotBonuses calculateArtifactParrotBonuses(const AcceptedArtifactLoadout& loadout, const Json& infusionLevels,
                                                     const std::optional<ArtifactRunContext>& run,
                                                     bool relicsDoubled) {
  ArtifactParrotBonuses out;
  ParrotArtifactStatSums& sums = out.sums;
  std::optional<RelicBonuses> relic;
  int acceptedEquipped = 0;
  for (size_t i = 0; i < loadout.persistentEquipped.size(); ++i) {
    if (!loadout.persistentEquipped[i]) continue;
    // Counts relics and unknown names too, since "scale_per_artifact" below counts accepted
    // entries, not records.
    ++acceptedEquipped;
    const std::string& name = *loadout.persistentEquipped[i];
    const double level = equippedArtifactInfusionLevel(infusionLevels, i, name);
    if (isRelicName(name)) {
      // Held back instead of added to the sums, because the relic has to multiply the finished
      // totals.
      if (!relic) relic = relicBonuses(name, level, relicsDoubled);
      continue;
    }
    if (const ArtifactDefinition* record = loadoutRecord(name)) {
      addLoadoutStats(sums, *record, artifactInfusionStatMultiplier(level));
    }
  }
  if (run) {
    const int k = std::max(1, run->floorKey);
    const double f = artifactRunFactor(k);
    for (const ArtifactDefinition* record : loadout.runArtifacts) addLoadoutStats(sums, *record, f);
    if (const int n = countArtifactEffect("scale_per_floor", loadout); n > 0) {
      // Grows with the floors past the first: two copies at floor key 5 add 0.12 x 4 = 0.48 to
      // damage and health.
      const double add = loadoutScaleStep(n) * (k - 1);
      sums.damageMult += add;
      sums.hpMult += add;
    }
    if (const int n = countArtifactEffect("scale_per_kill", loadout); n > 0) {
      // Pays per full hundred kills: 250 kills with one copy add 0.006 x 2 = 0.012.
      sums.damageMult += 0.006 * std::floor(atLeastZero(run->kills) / 100) * n;
    }
  }
  if (const int m = countArtifactEffect("scale_per_artifact", loadout); m > 0) {
    // Entries with the effect do not count themselves. Three equipped and two run artifacts, one
    // of them with the effect, leave 4 others and add 0.08 x 4 = 0.32. This applies outside a run
    // as well.
    const int others = static_cast<int>(loadout.runArtifacts.size()) + acceptedEquipped - m;
    sums.damageMult += loadoutScaleStep(m) * std::max(0, others);
  }
  // Must stay after the additions above so that the relic multiplies them. Damage sums of 0.5 with
  // a relic's 0.75 become 1.5 x 1.75 - 1 = 1.625, where adding would give 1.25.
  if (relic) {
    sums.damageMult = (1 + sums.damageMult) * (1 + relic->damage) - 1;
    sums.hpMult = (1 + sums.hpMult) * (1 + relic->maxHealth) - 1;
    sums.lifeRegenMult = (1 + sums.lifeRegenMult) * (1 + relic->lifeRegen) - 1;
    sums.attackSpeedMult = (1 + sums.attackSpeedMult) * (1 + relic->attackSpeed) - 1;
  }
  const ArtifactEffectPower relief = artifactEffectPower("combat_regen_relief_10", loadout, infusionLevels);
  out.combatRegenPenaltyReduction = clampNumber(0.2 * (relief.primaryPower + relief.secondaryPower), 0, 1);
  return out;
}

double artifactDamageTakenMultiplier(const AcceptedArtifactLoadout& loadout) {
  // Copies multiply, so two give 0.9025 and more copies approach 0 without reaching it.
  return std::pow(0.95, countArtifactEffect("dmg_reduce_5", loadout));
}

double artifactSkillPointBonusForEffect(std::string_view effectId) {
  for (const SkillPointBonus& b : kLoadoutSkillPointBonuses) {
    if (b.effectId == effectId) return b.bonus;
  }
  return 0;
}

double artifactSkillPointMultiplier(const AcceptedArtifactLoadout& loadout) {
  double multiplier = 1;
  forEachAcceptedRecord(loadout, [&](const ArtifactDefinition* record, size_t, std::string_view, bool) {
    // Bonuses add up before they multiply anything: 0.1 and 0.3 give 1.4, not 1.43.
    if (record) multiplier += artifactSkillPointBonusForEffect(record->effectId);
  });
  return multiplier;
}

int pointHoardCopyCount(const AcceptedArtifactLoadout& loadout) {
  return countArtifactEffect("sp_triple_jackpot", loadout);
}

double pointHoardJackpotChance(int copies) { return copies >= 2 ? 0.15 : copies == 1 ? 0.1 : 0; }

double expectedArtifactSkillPointMultiplier(const AcceptedArtifactLoadout& loadout) {
  // A triple is worth two extra shares, hence the factor 2: a chance of 0.15 averages 1.3 times
  // the multiplier.
  return artifactSkillPointMultiplier(loadout) * (1 + 2 * pointHoardJackpotChance(pointHoardCopyCount(loadout)));
}

ArtifactSkillPointRoll rollArtifactSkillPointMultiplier(const AcceptedArtifactLoadout& loadout,
                                                        const std::function<double()>& uniform) {
  ArtifactSkillPointRoll roll;
  roll.multiplier = artifactSkillPointMultiplier(loadout);
  roll.pointHoardCopies = pointHoardCopyCount(loadout);
  roll.pointHoardChance = pointHoardJackpotChance(roll.pointHoardCopies);
  // The order of the tests matters: without a hoard no number is drawn, so the caller's random
  // sequence does not advance, and an empty function is never called.
  if (roll.pointHoardChance > 0 && uniform && uniform() < roll.pointHoardChance) {
    roll.pointHoardTriggered = true;
    roll.multiplier *= 3;
  }
  return roll;
}

double artifactLootAuraChanceBonus(const AcceptedArtifactLoadout& loadout, const Json& infusionLevels) {
  const ArtifactEffectPower p = artifactEffectPower("loot_aura_chance_5", loadout, infusionLevels);
  // Infusion raises this: one equipped copy at level 15 has power 1.6 and gives 0.08.
  return 0.05 * (p.primaryPower + p.secondaryPower);
}

ConditionalArtifactPowers conditionalArtifactPowers(const AcceptedArtifactLoadout& loadout, const Json& infusionLevels) {
  ConditionalArtifactPowers p;
  p.resonantRecovery = artifactEffectPower("resonant_recovery", loadout, infusionLevels);
  p.redline = artifactEffectPower("redline_fury", loadout, infusionLevels);
  p.openingStrike = artifactEffectPower("opening_strike", loadout, infusionLevels);
  p.focusedAssault = artifactEffectPower("focused_assault", loadout, infusionLevels);
  p.stormChain = artifactEffectPower("storm_chain", loadout, infusionLevels);
  return p;
}

}  // namespace qwib
