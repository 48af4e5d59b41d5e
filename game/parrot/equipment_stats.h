#pragma once
// The parrot's three fixed equipment slots (beak: damage, armor: max health, aura: regeneration),
// their rarity ladder and mine refinement, how a slot's multiplier is shown, and how the parrot's
// final stats are composed from base values, skill points, equipment, artifacts and outside bonuses.
// Everything here is a pure function of its arguments; the game glue feeds it the saved records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qwib {

struct EquipmentUpgrades;
struct MineState;
struct ParrotSkills;

enum class EquipmentSlot : uint8_t { Beak, Armor, Aura };
inline constexpr EquipmentSlot EQUIPMENT_SLOTS[] = {EquipmentSlot::Beak, EquipmentSlot::Armor, EquipmentSlot::Aura};
// "beak", "armor", "aura".
std::string_view equipmentSlotName(EquipmentSlot slot);
std::optional<EquipmentSlot> parseEquipmentSlot(std::string_view name);

// The ladder, lowest first.
inline constexpr std::string_view EQUIPMENT_RARITIES[] = {"common", "uncommon", "rare", "epic", "legendary"};
inline constexpr int EQUIPMENT_RARITY_COUNT = 5;
inline constexpr int EQUIPMENT_MAX_LEVEL = 5;
// Index in EQUIPMENT_RARITIES; nullopt for anything else.
std::optional<int> equipmentRarityIndex(std::string_view rarity);

// The multiplier by slot, rarity and level (I..V).
inline constexpr double EQUIPMENT_SLOT_STATS[3][EQUIPMENT_RARITY_COUNT][EQUIPMENT_MAX_LEVEL] = {
    {{0.1, 0.325, 0.55, 0.775, 1}, {1, 2, 3, 4, 5}, {5, 8, 12, 17, 25}, {25, 40, 60, 85, 120}, {150, 190, 255, 340, 430}},
    {{1, 2, 3, 4, 5},
     {5, 7.5, 10, 12.5, 15},
     {15, 22, 32, 45, 65},
     {65, 100, 150, 220, 320},
     {400, 520, 720, 1000, 1320}},
    {{0.05, 0.1625, 0.275, 0.3875, 0.5},
     {0.5, 1, 1.5, 2, 2.5},
     {2.5, 4, 6, 8.5, 12.5},
     {12.5, 20, 30, 42.5, 60},
     {75, 95, 127.5, 170, 215}},
};

// A slot's step on the ladder as it is used: an unknown rarity reads as common, a level is
// floored and clamped to 1..5 (not a number: 1).
struct EquipmentStep {
  int rarityIndex = 0;
  int level = 1;
  std::string_view rarity() const { return EQUIPMENT_RARITIES[rarityIndex]; }
  bool isLegendary() const { return rarityIndex == EQUIPMENT_RARITY_COUNT - 1; }
};
EquipmentStep normalizeEquipmentStep(std::string_view rarity, double level);

// The highest refinement level the forge reaches.
inline constexpr double EQUIPMENT_MAX_REFINEMENT_LEVEL = 9007199254740992.0 - 5;
// 1.25^r up to 3, then 1.953125 x (1 + 0.01 (t + floor(t / 3))) with t = r - 3. A level that is not a
// whole number >= 0 counts as 0.
double equipmentRefinementMultiplier(double level);
// What one forge step to `level` adds, in percent, to 3 significant digits (25 for the first three).
double equipmentRefinementStepPercent(double level);
// The mine's stored refinement level of a slot (`state.mine.expeditionCycle.refinements[slot]`): a whole
// number >= 0; a missing, non-numeric, negative or non-finite entry, or one past the forge's cap, reads
// as 0, and a fraction is floored.
double readEquipmentRefinementLevel(const MineState& mine, EquipmentSlot slot);

// The slot's multiplier: its ladder cell, times the refinement multiplier on a legendary slot
// (other rarities ignore `refinementLevel`), capped at the largest finite number.
double equipmentSlotMultiplier(EquipmentSlot slot, const EquipmentStep& step, double refinementLevel);

struct EquipmentMultipliers {
  double beakMult = 1;
  double armorMult = 1;
  double auraMult = 1;
};
// The three slots of the saved ladder with the mine's refinements.
EquipmentMultipliers equipmentMultipliers(const EquipmentUpgrades& upgrades, const MineState& mine);

// "I".."V"; any other level reads "I".
std::string_view equipmentUpgradeLevelLabel(double level);
// "x" and the value, rounded to 2 decimals below 100 and to a whole number from there, trailing
// zeros dropped: "x0.1", "x1.25", "x840".
std::string formatEquipmentMultiplier(double value);

// What the forge would do next with a slot.
enum class EquipmentForgeAction : uint8_t { Upgrade, Evolve, Refine, Max };
EquipmentForgeAction nextEquipmentForgeAction(const EquipmentStep& step, double refinementLevel);
// "x<now> >> x<next>" for the slot's next forge step; nullopt when it is maxed.
std::optional<std::string> equipmentUpgradeHoverPreviewText(EquipmentSlot slot, const EquipmentStep& step,
                                                            double refinementLevel);

// What the menu shows of a starter slot. `name` is translated.
struct StarterEquipmentDisplayState {
  std::string id;  // "basic_beak", "basic_armor", "parrot_aura"
  std::string name;
  std::string rarity;
  int level = 1;
  std::string levelLabel;
  double multiplier = 1;
};
StarterEquipmentDisplayState starterEquipmentDisplayState(EquipmentSlot slot, const EquipmentUpgrades& upgrades,
                                                          const MineState& mine);
// Every slot is legendary, or epic at level V.
bool areStarterEquipmentUpgradesMaxed(const EquipmentUpgrades& upgrades);

// --- stat composition ---
// Every field reads as a finite number: a non-finite addition counts as 0, a non-finite factor as 1,
// a negative addition or factor as 0, and each bonus enters as max(0, 1 + bonus). The defaults are
// the values of a missing field.
struct ParrotStatValues {
  double maxHealth = 0, damage = 0, lifeRegen = 0;
};
struct ParrotStatBonuses {  // fractions, used as (1 + value)
  double maxHealthMult = 0, damageMult = 0, lifeRegenMult = 0, attackSpeedMult = 0, moveSpeedMult = 0;
};
struct ParrotStatFactors {  // plain factors
  double maxHealth = 1, damage = 1, lifeRegen = 1;
};
struct ParrotStatComposition {
  ParrotStatValues base;
  ParrotStatValues skillAdditions;
  ParrotStatValues artifactAdditions;  // its damage is not read
  EquipmentMultipliers equipmentMultipliers;
  ParrotStatBonuses artifactMultipliers, progressionMultipliers, externalMultipliers;
  ParrotStatFactors finalMultipliers;
};
struct ParrotComposedStats {
  double maxHealth = 0, damage = 0, lifeRegen = 0;
  double attackSpeedMultiplier = 1, moveSpeedMultiplier = 1;
};
ParrotComposedStats composeParrotStats(const ParrotStatComposition& input);

inline constexpr double PARROT_BASE_MAX_HEALTH = 100;
inline constexpr double PARROT_BASE_DAMAGE = 100;
inline constexpr double PARROT_BASE_LIFE_REGEN = 0;

// What outside the parrot's own skills feeds its skill additions: sunflower-tree levels and the
// fish and aquarium factors (1 where that part answers none).
struct ParrotProgressionSources {
  double spiritScoutingLevel = 0;   // "d_spirit_scouting"
  double spiritShellLevel = 0;      // "d_spirit_shell"
  double spiritMomentumLevel = 0;   // "d_spirit_momentum"
  double oasisRecoveryLevel = 0;    // "d_desert_oasis_recovery"
  // The fish effects' factor times the aquarium modifier, per key ("parrot_hp_mult" ...).
  double fishHp = 1, fishLifeRegen = 1, fishDamage = 1, fishSkillPoint = 1, fishAttackSpeed = 1, fishMoveSpeed = 1;
  double reqwibSkillPointMultiplier = 1;
};
// The invested points as additions and the progression bonuses (`getParrotSkillAdditions`).
struct ParrotSkillAdditions {
  double hp = 0, lifeRegen = 0, damage = 0;
  double hpMult = 0, damageMult = 0, lifeRegenMult = 0, attackSpeedMult = 0, moveSpeedMult = 0;
  double skillPointMult = 0;
  double rangeMult = 0;
  double inventorySpace = 0;
};
ParrotSkillAdditions parrotSkillAdditions(const ParrotSkills& skills, const ParrotProgressionSources& sources);

// The quest merchant's expedition bonuses and the sacrifice's final factor, as the composition
// takes them; neutral by default.
struct ParrotExternalStatBonuses {
  double hpMult = 0, damageMult = 0, lifeRegenMult = 0, attackSpeedMult = 0, moveSpeedMult = 0;
  double finalHpMult = 0, finalDamageMult = 0, finalLifeRegenMult = 0;
  double combatRegenPenaltyReduction = 0;
  // 1.2 once the mythic sacrifice reached level 1, else 1: on max health and damage.
  double mythicFinalMultiplier = 1;
  // The common sacrifice milestone's parrot speed factors (used as factor - 1, in a run only).
  double milestoneAttackSpeedMultiplier = 1, milestoneMoveSpeedMultiplier = 1;
};

// The additions and factors the artifacts give the composition (see artifact_bonuses.h).
struct ParrotArtifactStatSums {
  double hpAdd = 0, lifeRegenAdd = 0;
  double hpMult = 0, damageMult = 0, lifeRegenMult = 0, attackSpeedMult = 0, moveSpeedMult = 0;
};

// The composition's input for the parrot: base 100/100/0, the skill additions, the artifacts, the
// equipment, the progression bonuses and the outside bonuses. `inRun` adds the artifact and milestone
// speed bonuses, which the menu's totals leave out.
ParrotStatComposition parrotStatComposition(const ParrotSkillAdditions& skills, const ParrotArtifactStatSums& artifacts,
                                            const EquipmentMultipliers& equipment,
                                            const ParrotExternalStatBonuses& external, bool inRun);

// What the parrot menu shows as totals (`getParrotTotalStats`).
struct ParrotTotalStats {
  double hp = 0, lifeRegen = 0, damage = 0, inventorySpace = 0;
};
ParrotTotalStats parrotTotalStats(const ParrotStatComposition& composition);
// Without an expedition: 100 + skill hp, 100 + skill damage, the skill regeneration.
ParrotTotalStats parrotTotalStatsWithoutExpedition(const ParrotSkills& skills);

}  // namespace qwib
