/*
 * Turns saved equipment, refinement, skill and bonus values into the multipliers and totals of the
 * parrot. The slot functions work on a normalised EquipmentStep, look up its cell in
 * EQUIPMENT_SLOT_STATS and apply the mine refinement to legendary slots; the forge preview and the
 * menu display build on that same lookup. Stats are made in stages: parrotSkillAdditions and
 * equipmentMultipliers produce inputs for parrotStatComposition, composeParrotStats multiplies its
 * result out, and parrotTotalStats picks the totals from that.
 */
#include "game/parrot/equipment_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/js_text.h"
#include "game/base/numbers.h"
#include "game/data/artifact_catalogue.h"
#include "game/mine/mine_state.h"
#include "game/parrot/parrot_state.h"
#include "game/parrot/parrot_texts.h"

namespace qwib {
namespace {

constexpr double kLargestFinite = std::numeric_limits<double>::max();
constexpr std::string_view kParrotAuraNameKey = "misc.parrotAura";

// Aura leaves the switch and shares the final return, so the function has a result on every path.
const EquipmentUpgrade& equipmentUpgradeOf(const EquipmentUpgrades& upgrades, EquipmentSlot slot) {
  switch (slot) {
    case EquipmentSlot::Beak:
      return upgrades.beak;
    case EquipmentSlot::Armor:
      return upgrades.armor;
    case EquipmentSlot::Aura:
      break;
  }
  return upgrades.aura;
}

// Saved upgrades pass through here before use, so the table lookups get a rarity and level that
// are in range.
EquipmentStep stepOf(const EquipmentUpgrade& upgrade) { return normalizeEquipmentStep(upgrade.rarity, upgrade.level); }

// Additions: non-finite 0, negative 0.
double compositionAddition(double value) { return std::isfinite(value) ? std::max(0.0, value) : 0; }
// Plain factors: non-finite 1, negative 0.
double compositionFactor(double value) { return std::isfinite(value) ? std::max(0.0, value) : 1; }
// Bonuses: non-finite 0, entering as max(0, 1 + bonus).
double compositionBonus(double value) { return std::max(0.0, 1 + (std::isfinite(value) ? value : 0)); }
// Overflow to infinity becomes the largest finite number. NaN arises when an overflowed part meets
// a zero factor (infinity times 0), and there the zero wins.
double cappedProduct(double value) { return std::isfinite(value) ? value : (std::isnan(value) ? 0 : kLargestFinite); }

// A broken level counts as no level and a broken factor as the neutral 1, so neither spoils the
// product it enters.
double progressionLevel(double level) { return std::isfinite(level) ? std::max(0.0, level) : 0; }
double progressionFactor(double factor) { return std::isfinite(factor) ? std::max(0.0, factor) : 1; }

// Scales the value so that the wanted digits stand before the point, rounds, and scales back. With
// 3 digits, 1.96078 has magnitude 0 and scale 100, giving 1.96. Zero returns early because its
// logarithm is not finite.
double roundToSignificant(double value, int digits) {
  if (value == 0 || !std::isfinite(value)) return value;
  const double magnitude = std::floor(std::log10(std::fabs(value)));
  const double scale = std::pow(10.0, digits - 1 - magnitude);
  return std::round(value * scale) / scale;
}

}  // namespace

std::string_view equipmentSlotName(EquipmentSlot slot) {
  switch (slot) {
    case EquipmentSlot::Beak:
      return "beak";
    case EquipmentSlot::Armor:
      return "armor";
    case EquipmentSlot::Aura:
      break;
  }
  return "aura";
}

// Searches through equipmentSlotName, so the spellings live in one place. The match is exact, case
// included.
std::optional<EquipmentSlot> parseEquipmentSlot(std::string_view name) {
  for (EquipmentSlot slot : EQUIPMENT_SLOTS) {
    if (equipmentSlotName(slot) == name) return slot;
  }
  return std::nullopt;
}

std::optional<int> equipmentRarityIndex(std::string_view rarity) {
  for (int i = 0; i < EQUIPMENT_RARITY_COUNT; ++i) {
    if (EQUIPMENT_RARITIES[i] == rarity) return i;
  }
  return std::nullopt;
}

EquipmentStep normalizeEquipmentStep(std::string_view rarity, double level) {
  EquipmentStep step;
  step.rarityIndex = equipmentRarityIndex(rarity).value_or(0);
  // The clamp must come before the cast, since converting a double outside the range of int is
  // undefined. 7.9 floors to 7 and clamps to 5; 0.4 floors to 0 and clamps to 1.
  step.level = std::isfinite(level) ? static_cast<int>(clampNumber(std::floor(level), 1, EQUIPMENT_MAX_LEVEL)) : 1;
  return step;
}

double equipmentRefinementMultiplier(double level) {
  const double r = std::isfinite(level) && level >= 0 && level == std::floor(level) ? level : 0;
  if (r <= 3) return std::pow(1.25, r);
  // 1.953125 is 1.25 cubed, so the two branches meet at level 3. From there growth is linear, with
  // an extra 0.01 at every third level: level 6 has t = 3 and gives 1.953125 x 1.04 = 2.03125.
  const double t = r - 3;
  return 1.953125 * (1 + 0.01 * (t + std::floor(t / 3)));
}

double equipmentRefinementStepPercent(double level) {
  // Written as a negation so that NaN is caught too. It also keeps level - 1 from going below 0.
  if (!(level >= 1)) return 0;
  // The percentage is relative to the level before, not to the unrefined value. Level 6 compares
  // 1.04 with 1.02, which gives 1.96.
  const double ratio = equipmentRefinementMultiplier(level) / equipmentRefinementMultiplier(level - 1);
  return roundToSignificant(100 * (ratio - 1), 3);
}

double readEquipmentRefinementLevel(const MineState& mine, EquipmentSlot slot) {
  const double level = mineRefinementLevel(mine, equipmentSlotName(slot));
  // Past the forge's cap the record cannot have been written by the forge: no refinement.
  if (!std::isfinite(level) || level < 0 || level > EQUIPMENT_MAX_REFINEMENT_LEVEL) return 0;
  return std::floor(level);
}

double equipmentSlotMultiplier(EquipmentSlot slot, const EquipmentStep& step, double refinementLevel) {
  const int rarity = std::clamp(step.rarityIndex, 0, EQUIPMENT_RARITY_COUNT - 1);
  // An out-of-range level reads the first column rather than indexing past the row.
  const int column = step.level >= 1 && step.level <= EQUIPMENT_MAX_LEVEL ? step.level - 1 : 0;
  // The enum order of the slots is the first index of the table, so the two must change together.
  double value = EQUIPMENT_SLOT_STATS[static_cast<int>(slot)][rarity][column];
  // Only the top rarity is refined. A beak at legendary V with refinement 3 gives 430 x 1.953125 =
  // 839.84375.
  if (rarity == EQUIPMENT_RARITY_COUNT - 1) value *= equipmentRefinementMultiplier(refinementLevel);
  return std::min(value, kLargestFinite);
}

EquipmentMultipliers equipmentMultipliers(const EquipmentUpgrades& upgrades, const MineState& mine) {
  const auto of = [&](EquipmentSlot slot) {
    return equipmentSlotMultiplier(slot, stepOf(equipmentUpgradeOf(upgrades, slot)),
                                   readEquipmentRefinementLevel(mine, slot));
  };
  // Filled by position, so the order must follow the fields of EquipmentMultipliers.
  return {of(EquipmentSlot::Beak), of(EquipmentSlot::Armor), of(EquipmentSlot::Aura)};
}

std::string_view equipmentUpgradeLevelLabel(double level) {
  static constexpr std::string_view kLabels[] = {"I", "II", "III", "IV", "V"};
  // The range test is negated so that NaN fails it, and it runs before the cast below. A fraction
  // such as 2.5 also reads "I".
  if (!(level >= 1 && level <= 5) || level != std::floor(level)) return kLabels[0];
  return kLabels[static_cast<int>(level) - 1];
}

std::string formatEquipmentMultiplier(double value) {
  // The limit is tested before rounding: 99.996 takes the first branch and still shows as "x100",
  // while 127.5 takes the second and shows as "x128".
  const double shown = value < 100 ? std::round(value * 100) / 100 : std::round(value);
  return "x" + js::numberToString(shown);
}

// Levels come first, then rarity, then refinement. A legendary slot at level III is therefore
// still upgraded, and refinement starts at level V.
EquipmentForgeAction nextEquipmentForgeAction(const EquipmentStep& step, double refinementLevel) {
  if (step.level < EQUIPMENT_MAX_LEVEL) return EquipmentForgeAction::Upgrade;
  if (!step.isLegendary()) return EquipmentForgeAction::Evolve;
  const double r = std::isfinite(refinementLevel) && refinementLevel >= 0 ? std::floor(refinementLevel) : 0;
  return r + 1 <= EQUIPMENT_MAX_REFINEMENT_LEVEL ? EquipmentForgeAction::Refine : EquipmentForgeAction::Max;
}

std::optional<std::string> equipmentUpgradeHoverPreviewText(EquipmentSlot slot, const EquipmentStep& step,
                                                            double refinementLevel) {
  const double current = equipmentSlotMultiplier(slot, step, refinementLevel);
  double next = current;
  switch (nextEquipmentForgeAction(step, refinementLevel)) {
    case EquipmentForgeAction::Max:
      return std::nullopt;
    case EquipmentForgeAction::Refine:
      // The current value already contains its refinement, so only the ratio of the two refinement
      // multipliers is applied. An unrefined legendary V beak goes from 430 to 537.5 and reads
      // "x430 >> x538".
      next = std::min(kLargestFinite, current * (equipmentRefinementMultiplier(refinementLevel + 1) /
                                                 equipmentRefinementMultiplier(refinementLevel)));
      break;
    case EquipmentForgeAction::Evolve:
      next = equipmentSlotMultiplier(slot, {step.rarityIndex + 1, 1}, 0);
      break;
    case EquipmentForgeAction::Upgrade:
      next = equipmentSlotMultiplier(slot, {step.rarityIndex, std::min(EQUIPMENT_MAX_LEVEL, step.level + 1)},
                                     refinementLevel);
      break;
  }
  return formatEquipmentMultiplier(current) + " >> " + formatEquipmentMultiplier(next);
}

StarterEquipmentDisplayState starterEquipmentDisplayState(EquipmentSlot slot, const EquipmentUpgrades& upgrades,
                                                          const MineState& mine) {
  StarterEquipmentDisplayState state;
  // The aura takes its id and name from here; the other two slots read theirs from
  // STARTER_EQUIPMENT, beak at index 0 and armor at index 1.
  if (slot == EquipmentSlot::Aura) {
    state.id = "parrot_aura";
    state.name = parrotText(kParrotAuraNameKey, "Parrot Aura");
  } else {
    const StarterEquipment& starter = STARTER_EQUIPMENT[slot == EquipmentSlot::Beak ? 0 : 1];
    state.id = starter.id;
    state.name = starterEquipmentDisplayName(starter.id, starter.name);
  }
  // Rarity, label and multiplier all come from the normalised step, so what is shown agrees with
  // what is computed even if the saved values are out of range.
  const EquipmentStep step = stepOf(equipmentUpgradeOf(upgrades, slot));
  state.rarity = std::string(step.rarity());
  state.level = step.level;
  state.levelLabel = std::string(equipmentUpgradeLevelLabel(step.level));
  state.multiplier = equipmentSlotMultiplier(slot, step, readEquipmentRefinementLevel(mine, slot));
  return state;
}

bool areStarterEquipmentUpgradesMaxed(const EquipmentUpgrades& upgrades) {
  for (EquipmentSlot slot : EQUIPMENT_SLOTS) {
    const EquipmentStep step = stepOf(equipmentUpgradeOf(upgrades, slot));
    // COUNT - 2 is epic, the rarity just below the top. A legendary slot passes at any level, and
    // refinement plays no part.
    const bool epicTop = step.rarityIndex == EQUIPMENT_RARITY_COUNT - 2 && step.level == EQUIPMENT_MAX_LEVEL;
    if (!step.isLegendary() && !epicTop) return false;
  }
  return true;
}

// Additions are summed first, then multiplied by equipment, the three bonus groups and the final
// factor. The groups multiply each other: two bonuses of 0.5 give 1.5 x 1.5 = 2.25, not 2. A bonus
// of -1 or less brings the whole stat to 0.
ParrotComposedStats composeParrotStats(const ParrotStatComposition& in) {
  const ParrotStatBonuses& a = in.artifactMultipliers;
  const ParrotStatBonuses& p = in.progressionMultipliers;
  const ParrotStatBonuses& e = in.externalMultipliers;
  ParrotComposedStats out;
  out.maxHealth = cappedProduct(
      (compositionAddition(in.base.maxHealth) + compositionAddition(in.skillAdditions.maxHealth) +
       compositionAddition(in.artifactAdditions.maxHealth)) *
      compositionFactor(in.equipmentMultipliers.armorMult) * compositionBonus(a.maxHealthMult) *
      compositionBonus(p.maxHealthMult) * compositionBonus(e.maxHealthMult) *
      compositionFactor(in.finalMultipliers.maxHealth));
  out.damage = cappedProduct((compositionAddition(in.base.damage) + compositionAddition(in.skillAdditions.damage)) *
                             compositionFactor(in.equipmentMultipliers.beakMult) * compositionBonus(a.damageMult) *
                             compositionBonus(p.damageMult) * compositionBonus(e.damageMult) *
                             compositionFactor(in.finalMultipliers.damage));
  out.lifeRegen = cappedProduct(
      (compositionAddition(in.base.lifeRegen) + compositionAddition(in.skillAdditions.lifeRegen) +
       compositionAddition(in.artifactAdditions.lifeRegen)) *
      compositionFactor(in.equipmentMultipliers.auraMult) * compositionBonus(a.lifeRegenMult) *
      compositionBonus(p.lifeRegenMult) * compositionBonus(e.lifeRegenMult) *
      compositionFactor(in.finalMultipliers.lifeRegen));
  // The speeds are pure multipliers, with no base value, equipment or final factor. Without
  // bonuses they come out as 1.
  out.attackSpeedMultiplier = cappedProduct(compositionBonus(a.attackSpeedMult) * compositionBonus(p.attackSpeedMult) *
                                            compositionBonus(e.attackSpeedMult));
  out.moveSpeedMultiplier = cappedProduct(compositionBonus(a.moveSpeedMult) * compositionBonus(p.moveSpeedMult) *
                                          compositionBonus(e.moveSpeedMult));
  return out;
}

ParrotSkillAdditions parrotSkillAdditions(const ParrotSkills& skills, const ParrotProgressionSources& s) {
  ParrotSkillAdditions out;
  out.hp = compositionAddition(skills.hp);
  out.lifeRegen = compositionAddition(skills.lifeRegen);
  out.damage = compositionAddition(skills.damage);
  const double scouting = 0.1 * progressionLevel(s.spiritScoutingLevel);
  const double shell = 0.1 * progressionLevel(s.spiritShellLevel);
  const double momentum = 0.02 * progressionLevel(s.spiritMomentumLevel);
  // This one already includes its 1, unlike the three bonuses above, so the regeneration line
  // below must not add another.
  const double oasis = 1 + 0.1 * progressionLevel(s.oasisRecoveryLevel);
  // Both sources are multiplied as factors and 1 is taken off, because the composition adds it
  // back. Shell level 5 with a fish factor of 1.2 gives 1.5 x 1.2 - 1 = 0.8, later used as 1.8.
  out.hpMult = (1 + shell) * progressionFactor(s.fishHp) - 1;
  out.damageMult = (1 + scouting) * progressionFactor(s.fishDamage) - 1;
  out.lifeRegenMult = progressionFactor(s.fishLifeRegen) * oasis - 1;
  out.attackSpeedMult = (1 + momentum) * progressionFactor(s.fishAttackSpeed) - 1;
  out.moveSpeedMult = (1 + momentum) * progressionFactor(s.fishMoveSpeed) - 1;
  out.skillPointMult = progressionFactor(s.fishSkillPoint) * progressionFactor(s.reqwibSkillPointMultiplier) - 1;
  return out;
}

ParrotStatComposition parrotStatComposition(const ParrotSkillAdditions& skills, const ParrotArtifactStatSums& artifacts,
                                            const EquipmentMultipliers& equipment,
                                            const ParrotExternalStatBonuses& external, bool inRun) {
  ParrotStatComposition c;
  // These lists are positional and follow ParrotStatValues: health, damage, regeneration.
  // ParrotSkillAdditions declares its fields in another order, so the values are named one by one.
  c.base = {PARROT_BASE_MAX_HEALTH, PARROT_BASE_DAMAGE, PARROT_BASE_LIFE_REGEN};
  c.skillAdditions = {skills.hp, skills.damage, skills.lifeRegen};
  c.artifactAdditions = {artifacts.hpAdd, 0, artifacts.lifeRegenAdd};
  c.equipmentMultipliers = equipment;
  // The artifact speeds stay 0 here and are filled in below for a run only. Progression and
  // outside speed bonuses apply either way.
  c.artifactMultipliers = {artifacts.hpMult, artifacts.damageMult, artifacts.lifeRegenMult, 0, 0};
  c.progressionMultipliers = {skills.hpMult, skills.damageMult, skills.lifeRegenMult, skills.attackSpeedMult,
                              skills.moveSpeedMult};
  c.externalMultipliers = {external.hpMult, external.damageMult, external.lifeRegenMult, external.attackSpeedMult,
                           external.moveSpeedMult};
  if (inRun) {
    c.artifactMultipliers.attackSpeedMult = artifacts.attackSpeedMult;
    c.artifactMultipliers.moveSpeedMult = artifacts.moveSpeedMult;
    // The milestone adds to the outside bonus instead of multiplying it: 0.1 with a factor of 1.2
    // becomes 0.3, so 1.3 and not 1.32. A non-finite factor adds nothing.
    c.externalMultipliers.attackSpeedMult += finiteOr(external.milestoneAttackSpeedMultiplier, 1) - 1;
    c.externalMultipliers.moveSpeedMult += finiteOr(external.milestoneMoveSpeedMultiplier, 1) - 1;
  }
  // The mythic factor raises health and damage but not regeneration. A final health bonus of 0.5
  // with 1.2 gives 1.5 x 1.2 = 1.8.
  const double m = compositionFactor(external.mythicFinalMultiplier);
  c.finalMultipliers = {compositionBonus(external.finalHpMult) * m, compositionBonus(external.finalDamageMult) * m,
                        compositionBonus(external.finalLifeRegenMult)};
  return c;
}

ParrotTotalStats parrotTotalStats(const ParrotStatComposition& composition) {
  const ParrotComposedStats s = composeParrotStats(composition);
  // ParrotTotalStats puts regeneration before damage, so the order differs from
  // ParrotComposedStats. Inventory space is left at 0.
  return {s.maxHealth, s.lifeRegen, s.damage, 0};
}

// Equipment, artifacts and progression bonuses are left out; only the invested points count, and a
// negative or non-finite one adds 0.
ParrotTotalStats parrotTotalStatsWithoutExpedition(const ParrotSkills& skills) {
  return {PARROT_BASE_MAX_HEALTH + compositionAddition(skills.hp), compositionAddition(skills.lifeRegen),
          PARROT_BASE_DAMAGE + compositionAddition(skills.damage), 0};
}

}  // namespace qwib
