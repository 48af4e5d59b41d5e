#pragma once
// The forge's arithmetic over the saved records: what each equipment slot does next and what
// it costs, the aura conversion and dismantle bounds, the automatic conversion's unlocks, the
// infusion ladder and the fusion's checks. Pure functions; ParrotForge applies them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/parrot/equipment_stats.h"

namespace qwib {

struct ArtifactDefinition;
struct ParrotItem;
struct ParrotState;

inline constexpr double EQUIPMENT_LEVEL_COSTS[4] = {10, 100, 500, 1000};
inline constexpr double LEGENDARY_LEVEL_GOLD_COSTS[5] = {3, 8, 24, 64, 160};
inline constexpr double TEMPER_GOLD_COSTS[3] = {180, 540, 1620};
inline constexpr double AURA_CONVERT_RATIO = 50;
inline constexpr double AURA_DISMANTLE_YIELD = 25;
inline constexpr double INFUSION_STAT_STEP = 0.12;
inline constexpr double FORGE_UNLOCK_SPIRIT_AURA = 10;

// The action currencies: the six aura tiers by their action names, and the mine's gold ore.
// "spirit" .. "mythicSpirit" for "spirit_trash" .. "mythic_spirit_trash"; "" for a non-tier.
std::string_view forgeCurrencyOfAuraTier(std::string_view auraId);
inline constexpr std::string_view FORGE_GOLD_ORE_CURRENCY = "goldOre";

// `getEquipmentUpgradeNextAction`.
struct EquipmentNextAction {
  EquipmentForgeAction action = EquipmentForgeAction::Max;
  double cost = 0;              // aura, in `auraId`
  std::string_view auraId;      // "" when no aura is paid
  double goldCost = 0;          // the extra cost in gold ore; 0 when none
  std::optional<double> requiredMineArea;  // only while the mine is below it
  double refinementLevel = 0;   // the temper level reached ("refine")
};
// `mineHighestArea`: the areas the mine has cleared.
EquipmentNextAction equipmentNextAction(const EquipmentStep& step, double refinementLevel, double mineHighestArea);
std::string_view equipmentActionName(EquipmentForgeAction action);  // "upgrade", "evolve", "refine", "max"

// Temper level k (>= 1) and its eternal level max(0, k - 3).
double temperEternalLevel(double k);
double temperGoldCost(double k);
double temperMythicAuraCost(double k);
double temperMineArea(double k);
// The mine area a legendary level (2..5) waits for.
double legendaryLevelMineArea(double level);

// Batch bounds {min, max}: {0, 0} when nothing can be done.
struct AuraBatchBounds {
  double min = 1;
  double max = 0;
};
// `translatedNames` is indexed like AURA_TIERS (the current language's tier names, which stored
// records may carry). An id that is no tier, or one without a next (previous) tier, gives {0, 0}.
using AuraTierNames = std::array<std::string, 6>;
AuraBatchBounds auraConversionBounds(const ParrotState* parrot, std::string_view auraId, const AuraTierNames& names);
AuraBatchBounds auraDismantleBounds(const ParrotState* parrot, std::string_view auraId, const AuraTierNames& names);

// What a requested batch count asks for: a whole number >= 1 that is finite, else nullopt
// (fractions are floored; NaN, infinities, text-like values and counts below 1 are refused).
std::optional<double> forgeBatchCount(double requested);

// The source tiers of the automatic conversion, common to legendary.
inline constexpr std::string_view AUTO_CONVERSION_SOURCES[5] = {"spirit_trash", "uncommon_spirit_trash",
                                                                "rare_spirit_trash", "epic_spirit_trash",
                                                                "legendary_spirit_trash"};
bool* autoConversionFlag(ParrotState& parrot, std::string_view auraId);
bool autoConversionEnabled(const ParrotState& parrot, std::string_view auraId);
// Whether some slot's next action still pays in `auraId`.
bool equipmentStillUsesAura(const EquipmentUpgrades& upgrades, const std::array<double, 3>& refinements,
                            double mineHighestArea, std::string_view auraId);

// --- infusion ---
// `INFUSION_MAX_LEVELS` by rarity (0 for an unknown rarity).
int infusionMaxLevel(std::string_view rarity);
// `INFUSION_COSTS`: the aura of the item's tier for the level after `currentLevel`; the list's
// last entry repeats beyond it.
double infusionCost(std::string_view rarity, double currentLevel);
double infusionStatMultiplier(double level);
// A record with a non-empty stats entry that neither stacks nor is consumed (relics included).
bool isInfusableArtifact(const ArtifactDefinition& item);

// --- fusion ---
inline constexpr std::string_view FUSION_NEED_THREE = "needThreeArtifacts";
inline constexpr std::string_view FUSION_NOT_FOUND = "artifactNotFound";
inline constexpr std::string_view FUSION_EQUIPPED = "cannotFuseEquipped";
inline constexpr std::string_view FUSION_LOCKED = "cannotFuseLocked";
inline constexpr std::string_view FUSION_MATERIAL = "cannotFuseMaterial";
inline constexpr std::string_view FUSION_SAME_RARITY = "mustBeSameRarity";
inline constexpr std::string_view FUSION_LEGENDARY = "cannotFuseLegendary";
inline constexpr std::string_view FUSION_NOT_ENOUGH_AURA = "notEnoughAura";
// `FUSION_AURA_COSTS` by the inputs' rarity (0: not fusable).
double fusionAuraCost(std::string_view rarity);
// The rarity after `rarity` on the drop ladder; "" for legendary, mythic and anything else.
std::string_view nextArtifactRarity(std::string_view rarity);

// `canFuseArtifacts`.
struct FusionCheck {
  bool valid = false;
  std::string rarity;
  std::string targetRarity;
  double auraCost = 0;
  std::string auraId;
  double auraAvailable = 0;
  std::string_view reason;  // one of the FUSION_ reasons; "" when valid
};
// Three distinct owned ids, unequipped, unlocked, neither stacking nor consumed nor a material,
// of one rarity below legendary, with the aura to pay. The reasons are tested in their order.
FusionCheck checkParrotFusion(const ParrotState* parrot, const std::vector<std::string>& ids,
                              const AuraTierNames& names);
// Whether one record may sit in a fusion slot (the same tests, one item): "" when it may.
std::string_view fusionSlotRefusal(const ParrotState* parrot, std::string_view instanceId);

// The steps of a fusion, in order; a probe may stop one (a fault) and the fusion then changes nothing.
enum class FusionStep { SpendAura, RemoveInputs, AddResult, Commit };
// The next rarity's pool without stacking, consumed and material records.
std::vector<const ArtifactDefinition*> fusionResultPool(std::string_view targetRarity);

}  // namespace qwib
