/*
 * Works out prices, gates and limits for the forge from the values passed in, and changes nothing
 * itself. equipmentNextAction is the centre of the equipment side: it picks the next step from
 * rarity, level and refinement and gathers its price from the temper formulas and cost tables. The
 * aura functions turn counts and room in the inventory into a range of batches, and the infusion
 * and fusion functions read cost ladders and test items. Refusals come back as values (an empty
 * id, zero bounds, a reason), which leaves messages and spending to the caller.
 */
#include "game/parrot/parrot_forge_rules.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/data/artifact_catalogue.h"
#include "game/parrot/artifact_loot.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_state.h"

namespace qwib {
namespace {

constexpr double kForgeRefineCap = EQUIPMENT_MAX_REFINEMENT_LEVEL;

// Runs parallel to AURA_TIERS: the same index is used in both, so a change of order here would
// show one tier's amount under another's name.
constexpr std::string_view kForgeCurrencies[AURA_TIER_COUNT] = {"spirit",     "uncommonSpirit",  "rareSpirit",
                                                                "epicSpirit", "legendarySpirit", "mythicSpirit"};

// Ties equipment rarity to aura tier by position: a slot of rarity index 2 pays with the third
// tier. There is no range check, so callers pass normalised steps.
std::string_view forgeAuraOfRarityIndex(int rarityIndex) { return AURA_TIERS[static_cast<size_t>(rarityIndex)]; }

// The static empty string lets a non-tier return a reference that outlives the call.
const std::string& forgeTierName(const AuraTierNames& names, std::string_view auraId) {
  static const std::string none;
  const auto index = auraTierIndex(auraId);
  return index ? names[*index] : none;
}

// The last inventory record of a tier: the one a spend takes first.
const ParrotItem* forgeLastAuraRecord(const ParrotState& parrot, std::string_view auraId, const AuraTierNames& names) {
  const std::string& translated = forgeTierName(names, auraId);
  // Counts down with the test before the decrement, so the unsigned index stops at 0 without
  // wrapping and an empty inventory never enters the loop.
  for (size_t i = parrot.artifactInventory.size(); i-- > 0;)
    if (isAuraTierName(auraId, parrot.artifactInventory[i].name, translated)) return &parrot.artifactInventory[i];
  return nullptr;
}

// Bounds of a move from `auraId` that spends `ratio` per batch into `targetId`: a batch count
// that leaves a full material category with nowhere to put the new tier must use up the source's
// last record.
AuraBatchBounds forgeBatchBounds(const ParrotState* parrot, std::string_view auraId, std::string_view targetId,
                                 double ratio, const AuraTierNames& names) {
  if (!parrot || targetId.empty()) return {0, 0};
  const double count = parrotAuraCount(parrot, auraId, forgeTierName(names, auraId));
  // Whole batches only: 170 at 50 per batch gives 3.
  const double max = std::floor(count / ratio);
  const bool targetOwned = parrotAuraCount(parrot, targetId, forgeTierName(names, targetId)) > 0;
  // A target already owned, or a free material place, leaves the choice open from a single batch.
  // With too little aura this gives {1, 0}, so a caller has to test max before it trusts min.
  if (targetOwned || !isParrotInventoryFull(parrot, ParrotItemCategory::Material)) return {1, max};
  const ParrotItem* last = forgeLastAuraRecord(*parrot, auraId, names);
  if (!last) return {0, 0};
  // At 50 per batch, a last record of 120 needs 3 batches to be used up. If 170 are owned in all,
  // max is 3 as well and the range is {3, 3}. If 130 sit in one record, min is 3 but max is 2, so
  // no move is possible. A dismantle spends 1 per batch, so a last record of 4 needs 4.
  const double min = std::max(1.0, std::ceil(last->countOrOne() / ratio));
  if (min > max) return {0, 0};
  return {min, max};
}

// One non-zero stat is enough, a negative one included.
bool forgeHasStats(const ArtifactStats& s) {
  for (double v : {s.damage, s.maxHealth, s.attackSpeed, s.moveSpeed, s.lifeRegenMult})
    if (v != 0) return true;
  return false;
}

// costs[i] is the price of going from level i to i + 1, and the length of the list is the maximum
// level. A new price at the end therefore also raises the cap.
struct InfusionLadder {
  std::string_view rarity;
  std::vector<double> costs;
};
const std::vector<InfusionLadder>& infusionLadders() {
  // Built once, on the first call. No list may be empty, because infusionCost takes the last index
  // as size() - 1.
  static const std::vector<InfusionLadder> ladders = {
      {"common", {10, 25, 50}},
      {"uncommon", {10, 25, 50, 75, 100}},
      {"rare", {25, 50, 100, 150, 250, 350, 500}},
      {"epic", {50, 100, 150, 250, 400, 600, 850, 1200, 1600, 2200}},
      {"legendary", {100, 150, 250, 400, 600, 850, 1200, 1600, 2200, 3000, 4000, 5500, 7500, 10000, 15000}},
      {"mythic", {4, 6, 10, 16, 24, 34, 48, 64, 88, 120, 160, 220, 300, 400, 600}},
  };
  return ladders;
}

}  // namespace

std::string_view forgeCurrencyOfAuraTier(std::string_view auraId) {
  const auto index = auraTierIndex(auraId);
  return index ? kForgeCurrencies[*index] : std::string_view{};
}

std::string_view equipmentActionName(EquipmentForgeAction action) {
  switch (action) {
    case EquipmentForgeAction::Upgrade: return "upgrade";
    case EquipmentForgeAction::Evolve: return "evolve";
    case EquipmentForgeAction::Refine: return "refine";
    case EquipmentForgeAction::Max: break;
  }
  // Max shares this return, so a value outside the enum also reads as "max".
  return "max";
}

// Eternal levels start after the third refinement: 3 gives 0, 4 gives 1.
double temperEternalLevel(double k) { return std::max(0.0, k - 3); }

// Refinements 1 to 3 come from the table. From 4 on the price starts at 25000 and grows by 8
// percent per eternal level, rounded up: refinement 7 is eternal 4, so 25000 * 1.08^3 = 31492.8 is
// charged as 31493.
double temperGoldCost(double k) {
  if (k >= 1 && k <= 3) return TEMPER_GOLD_COSTS[static_cast<int>(k) - 1];
  return std::ceil(25000 * std::pow(1.08, temperEternalLevel(k) - 1));
}

// Free of aura below eternal level 30. Refinement 33 is the first to cost some, 10, and refinement
// 34 makes 10.8, charged as 11.
double temperMythicAuraCost(double k) {
  const double e = temperEternalLevel(k);
  return e < 30 ? 0 : std::ceil(10 * std::pow(1.08, e - 30));
}

// Refinements 1 to 3 ask for areas 5, 6 and 7. The eternal ones stay at 7 for ten levels and then
// rise by one for every ten more: refinement 13 still needs 7, refinement 14 needs 8.
double temperMineArea(double k) {
  if (k <= 3) return 4 + k;
  return 7 + std::floor((temperEternalLevel(k) - 1) / 10);
}

// Takes the level being reached, not the current one: 2 needs area 1, 3 and 4 need area 3, and 5
// needs area 5.
double legendaryLevelMineArea(double level) { return level <= 2 ? 1 : level <= 4 ? 3 : 5; }

// Goes through three stages: levels within a rarity, evolution at the top level, then refinement
// once the slot is legendary and full. A closed gate does not clear the price; both are returned,
// so the caller must test requiredMineArea before charging.
EquipmentNextAction equipmentNextAction(const EquipmentStep& step, double refinementLevel, double mineHighestArea) {
  EquipmentNextAction next;
  auto gate = [&](double area) {
    // The negated >= keeps the gate closed for a NaN area.
    if (!(mineHighestArea >= area)) next.requiredMineArea = area;
  };
  if (step.level < EQUIPMENT_MAX_LEVEL) {
    next.action = EquipmentForgeAction::Upgrade;
    if (!step.isLegendary()) {
      // Levels start at 1, so the step from level 1 to 2 reads entry 0.
      next.cost = EQUIPMENT_LEVEL_COSTS[step.level - 1];
      next.auraId = forgeAuraOfRarityIndex(step.rarityIndex);
    } else {
      // Shifted by one against the table above, since entry 0 here is the price of becoming
      // legendary. The step from level 1 to 2 reads entry 1.
      next.goldCost = LEGENDARY_LEVEL_GOLD_COSTS[step.level];
      gate(legendaryLevelMineArea(step.level + 1));
    }
    return next;
  }
  if (!step.isLegendary()) {
    next.action = EquipmentForgeAction::Evolve;
    // The evolution into legendary is paid in gold and waits for mine area 1; the earlier ones
    // cost a single aura of the tier being reached and have no gate.
    if (step.rarityIndex == EQUIPMENT_RARITY_COUNT - 2) {
      next.goldCost = LEGENDARY_LEVEL_GOLD_COSTS[0];
      gate(1);
    } else {
      next.cost = 1;
      next.auraId = forgeAuraOfRarityIndex(step.rarityIndex + 1);
    }
    return next;
  }
  // A negative, infinite or NaN level counts as 0, so a damaged value leads to the first
  // refinement instead of a broken price.
  const double current = std::isfinite(refinementLevel) && refinementLevel >= 0 ? std::floor(refinementLevel) : 0;
  const double k = current + 1;
  // Past the cap the action goes back as it was created, with no price and no gate.
  if (!(k <= kForgeRefineCap)) return next;
  next.action = EquipmentForgeAction::Refine;
  next.refinementLevel = k;
  next.goldCost = temperGoldCost(k);
  next.cost = temperMythicAuraCost(k);
  // The aura is named only when it is charged. equipmentStillUsesAura compares this id alone, so
  // naming it at cost 0 would report a need that does not exist.
  if (next.cost > 0) next.auraId = "mythic_spirit_trash";
  gate(temperMineArea(k));
  return next;
}

AuraBatchBounds auraConversionBounds(const ParrotState* parrot, std::string_view auraId, const AuraTierNames& names) {
  if (!auraTierIndex(auraId)) return {0, 0};
  return forgeBatchBounds(parrot, auraId, nextAuraArtifactId(auraId), AURA_CONVERT_RATIO, names);
}

// The ratio is 1 because each batch spends one aura. The lowest tier has no previous one, and the
// empty target gives {0, 0}.
AuraBatchBounds auraDismantleBounds(const ParrotState* parrot, std::string_view auraId, const AuraTierNames& names) {
  if (!auraTierIndex(auraId)) return {0, 0};
  return forgeBatchBounds(parrot, auraId, previousAuraArtifactId(auraId), 1, names);
}

// Cleans a requested count: 2.9 becomes 2, while 0.5, a negative number, NaN and infinity give no
// count at all.
std::optional<double> forgeBatchCount(double requested) {
  if (!std::isfinite(requested)) return std::nullopt;
  const double whole = std::floor(requested);
  if (whole < 1) return std::nullopt;
  return whole;
}

// Returns a pointer into the record, so the caller can both read and set the flag while the record
// lives. A null result is how other functions learn that a tier cannot convert by itself, the
// mythic one included.
bool* autoConversionFlag(ParrotState& parrot, std::string_view auraId) {
  AuraConversion& a = parrot.autoAuraConversion;
  if (auraId == "spirit_trash") return &a.spirit_trash;
  if (auraId == "uncommon_spirit_trash") return &a.uncommon_spirit_trash;
  if (auraId == "rare_spirit_trash") return &a.rare_spirit_trash;
  if (auraId == "epic_spirit_trash") return &a.epic_spirit_trash;
  if (auraId == "legendary_spirit_trash") return &a.legendary_spirit_trash;
  return nullptr;
}

bool autoConversionEnabled(const ParrotState& parrot, std::string_view auraId) {
  // The cast lets a const record share the lookup above; the flag is only read.
  const bool* flag = autoConversionFlag(const_cast<ParrotState&>(parrot), auraId);
  return flag && *flag;
}

// Asks equipmentNextAction about each slot and compares the aura it would charge. The slot order
// must match the refinements array, since both are read with the same index.
bool equipmentStillUsesAura(const EquipmentUpgrades& upgrades, const std::array<double, 3>& refinements,
                            double mineHighestArea, std::string_view auraId) {
  const EquipmentUpgrade* slots[3] = {&upgrades.beak, &upgrades.armor, &upgrades.aura};
  for (int i = 0; i < 3; ++i) {
    const EquipmentStep step = normalizeEquipmentStep(slots[i]->rarity, slots[i]->level);
    const EquipmentNextAction next = equipmentNextAction(step, refinements[static_cast<size_t>(i)], mineHighestArea);
    if (next.action != EquipmentForgeAction::Max && next.auraId == auraId) return true;
  }
  return false;
}

// An unknown rarity gives 0, which leaves getInfusionInfo without a level to buy.
int infusionMaxLevel(std::string_view rarity) {
  for (const InfusionLadder& ladder : infusionLadders())
    if (ladder.rarity == rarity) return static_cast<int>(ladder.costs.size());
  return 0;
}

double infusionCost(std::string_view rarity, double currentLevel) {
  for (const InfusionLadder& ladder : infusionLadders()) {
    if (ladder.rarity != rarity) continue;
    const double at = std::isfinite(currentLevel) && currentLevel > 0 ? std::floor(currentLevel) : 0;
    // Cut to 1e6 before the cast, since converting a double too large for size_t is undefined. A
    // level past the ladder gets the last price: common at level 1 costs 25, at level 9 it costs
    // 50.
    const size_t index = std::min(static_cast<size_t>(std::min(at, 1e6)), ladder.costs.size() - 1);
    return ladder.costs[index];
  }
  return 0;
}

// Grows in a straight line with the level and is not capped here; getInfusionInfo passes levels
// already held to the ladder. A malformed level gives 1, which leaves the stats unchanged.
double infusionStatMultiplier(double level) {
  const double l = std::isfinite(level) && level > 0 ? level : 0;
  return 1 + INFUSION_STAT_STEP * l;
}

bool isInfusableArtifact(const ArtifactDefinition& item) {
  return forgeHasStats(item.stats) && !item.stackable && !item.isConsumable() && !item.material;
}

// The 0 for other rarities does not make their fusion free: checkParrotFusion refuses them for
// having no next rarity before it asks for a price.
double fusionAuraCost(std::string_view rarity) {
  if (rarity == "common") return 50;
  if (rarity == "uncommon") return 100;
  if (rarity == "rare") return 200;
  if (rarity == "epic") return 500;
  return 0;
}

// Stops at epic to legendary. The empty answer for legendary, mythic and unknown rarities is what
// marks them as not fusable.
std::string_view nextArtifactRarity(std::string_view rarity) {
  if (rarity == "common") return "uncommon";
  if (rarity == "uncommon") return "rare";
  if (rarity == "rare") return "epic";
  if (rarity == "epic") return "legendary";
  return {};
}

// The tests for a single item, in the same order as checkParrotFusion, so that both name the same
// reason. Matching rarity and the aura price need all three items and are left to that function.
std::string_view fusionSlotRefusal(const ParrotState* parrot, std::string_view instanceId) {
  const ParrotItem* item = parrot ? findParrotItem(*parrot, instanceId) : nullptr;
  const ArtifactDefinition* record = item && !item->unknownName ? parrotItemDefinition(*item) : nullptr;
  if (!record) return FUSION_NOT_FOUND;
  if (isParrotItemEquipped(*parrot, instanceId)) return FUSION_EQUIPPED;
  if (item->locked.value_or(false)) return FUSION_LOCKED;
  if (record->stackable || record->isConsumable() || record->material) return FUSION_MATERIAL;
  if (nextArtifactRarity(record->rarity).empty()) return FUSION_LEGENDARY;
  return {};
}

FusionCheck checkParrotFusion(const ParrotState* parrot, const std::vector<std::string>& ids,
                              const AuraTierNames& names) {
  FusionCheck check;
  // The set catches the same item given twice, which would otherwise pay for a fusion with fewer
  // than three.
  const std::set<std::string, std::less<>> distinct(ids.begin(), ids.end());
  if (ids.size() != 3 || distinct.size() != 3) {
    check.reason = FUSION_NEED_THREE;
    return check;
  }
  std::vector<const ArtifactDefinition*> records;
  for (const std::string& id : ids) {
    const ParrotItem* item = parrot ? findParrotItem(*parrot, id) : nullptr;
    const ArtifactDefinition* record = item && !item->unknownName ? parrotItemDefinition(*item) : nullptr;
    if (!record) {
      check.reason = FUSION_NOT_FOUND;
      return check;
    }
    records.push_back(record);
  }
  // Each test over all three before the next, so the reason is the first failing test.
  for (const std::string& id : ids)
    if (isParrotItemEquipped(*parrot, id)) {
      check.reason = FUSION_EQUIPPED;
      return check;
    }
  // The first loop has found every id in this record, so neither the record nor the lookup can be
  // null here.
  for (const std::string& id : ids)
    if (findParrotItem(*parrot, id)->locked.value_or(false)) {
      check.reason = FUSION_LOCKED;
      return check;
    }
  for (const ArtifactDefinition* r : records)
    if (r->stackable || r->isConsumable() || r->material) {
      check.reason = FUSION_MATERIAL;
      return check;
    }
  check.rarity = records[0]->rarity;
  for (const ArtifactDefinition* r : records)
    if (check.rarity != r->rarity) {
      check.reason = FUSION_SAME_RARITY;
      return check;
    }
  // Set before the aura test, so a refusal for too little aura still carries the rarities, the
  // price and the amount owned. Earlier refusals leave some or all of these unset.
  check.targetRarity = std::string(nextArtifactRarity(check.rarity));
  if (check.targetRarity.empty()) {
    check.reason = FUSION_LEGENDARY;
    return check;
  }
  check.auraCost = fusionAuraCost(check.rarity);
  check.auraId = std::string(auraTierOfRarity(check.rarity));
  check.auraAvailable = parrotAuraCount(parrot, check.auraId, forgeTierName(names, check.auraId));
  if (check.auraAvailable < check.auraCost) {
    check.reason = FUSION_NOT_ENOUGH_AURA;
    return check;
  }
  check.valid = true;
  return check;
}

// Applies the same filter as the inputs, so stackables, consumables and materials never come out
// of a fusion. The pool may be empty, and the caller has to test that before drawing from it.
std::vector<const ArtifactDefinition*> fusionResultPool(std::string_view targetRarity) {
  std::vector<const ArtifactDefinition*> pool;
  for (const ArtifactDefinition* record : artifactDropPool(targetRarity))
    if (!record->stackable && !record->isConsumable() && !record->material) pool.push_back(record);
  return pool;
}

}  // namespace qwib
