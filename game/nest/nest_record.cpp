/*
 * Ties the nest's structs to their JSON form. Each record type has a constexpr table pairing JSON
 * keys with members, and a macro near the end turns each table into a readValue, a toJson and a
 * writeJsonText overload. The tables nest through those overloads: a NestState entry for the
 * forest leads to the forest's table, and that to the tree's. Two helper templates serve fields
 * whose JSON shape differs from the struct, and two factories build the default JSON of the parts
 * that stay untyped. The key strings are the save format, so changing one cuts existing saves off
 * from that member.
 */
#include "game/nest/nest_record.h"

#include <cmath>
#include <initializer_list>

namespace qwib {
namespace {

// A box record carries its first tree's keys itself.
template <auto M>
constexpr FieldSpec<NestTreeBox> nestBoxFirstTreeField(const char* name) {
  // All four callbacks go through `r.first`, so a box saved as {"slotIndex": 3, "hp": 5} puts the
  // 5 in `first.hp`. The member is a template argument, which leaves the lambdas with nothing to
  // capture and lets the spec be constexpr.
  return {name, [](NestTreeBox& r, const Json& v) { return readValue(v, r.first.*M); },
          [](const NestTreeBox& r) { return isPresent(r.first.*M); },
          [](const NestTreeBox& r) { return toJson(r.first.*M); },
          [](const NestTreeBox& r, JsonTextWriter& w) { writeJsonText(w, r.first.*M); }};
}

// Older saves kept the field flags as numbers: any non-zero number counts as owned.
template <auto M>
constexpr FieldSpec<NestSpecialUpgrades> nestTruthyField(const char* name) {
  // Only reading is lenient. Writing gives a real boolean, so a flag loaded from the number 1 is
  // saved back as true, and the presence callback answers true even for a flag that is off.
  return {name,
          [](NestSpecialUpgrades& r, const Json& v) {
            if (v.is_boolean()) {
              r.*M = v.get<bool>();
              return true;
            }
            // 1 and -1 both give true and 0 gives false. A non-finite number gives false but still
            // counts as read.
            if (v.is_number()) {
              const double n = v.get<double>();
              r.*M = std::isfinite(n) && n != 0;
              return true;
            }
            // Null, strings, arrays and objects are refused before the member is touched, so a new
            // record keeps its initial false.
            return false;
          },
          [](const NestSpecialUpgrades&) { return true; }, [](const NestSpecialUpgrades& r) { return Json(r.*M); },
          [](const NestSpecialUpgrades& r, JsonTextWriter& w) { writeJsonText(w, r.*M); }};
}

// The members declared std::optional (`harvestBaseHp`, `carpentryHarvested`, `slashAngle`,
// `collapseTimer`) can be empty, which is a different state from holding 0 or false.
constexpr FieldSpec<NestForestTree> kNestForestTreeFields[] = {
    field<&NestForestTree::id>("id"),
    field<&NestForestTree::x>("x"),
    field<&NestForestTree::y>("y"),
    field<&NestForestTree::age>("age"),
    field<&NestForestTree::hp>("hp"),
    field<&NestForestTree::maxHp>("maxHp"),
    field<&NestForestTree::harvestBaseHp>("harvestBaseHp"),
    field<&NestForestTree::carpentryHarvested>("carpentryHarvested"),
    field<&NestForestTree::region>("region"),
    field<&NestForestTree::type>("type"),
    field<&NestForestTree::chopPulse>("chopPulse"),
    field<&NestForestTree::slashSeed>("slashSeed"),
    field<&NestForestTree::slashAngle>("slashAngle"),
    field<&NestForestTree::collapseTimer>("collapseTimer"),
};

constexpr FieldSpec<NestForestUpgrades> kNestForestUpgradeFields[] = {
    field<&NestForestUpgrades::axePowerLevel>("axePowerLevel"),
    field<&NestForestUpgrades::chopSpeedLevel>("chopSpeedLevel"),
    field<&NestForestUpgrades::spawnRateLevel>("spawnRateLevel"),
    field<&NestForestUpgrades::growthSpeedLevel>("growthSpeedLevel"),
    field<&NestForestUpgrades::capacityLevel>("capacityLevel"),
    field<&NestForestUpgrades::woodYieldLevel>("woodYieldLevel"),
    field<&NestForestUpgrades::offlineEfficiencyLevel>("offlineEfficiencyLevel"),
};

// `trees` and `upgrades` are records themselves and use their own tables above. The key
// "tierTwigsProgress" is spelled again in nestForestProgressMissing, so the two must change
// together.
constexpr FieldSpec<NestForestState> kNestForestFields[] = {
    field<&NestForestState::trees>("trees"),
    field<&NestForestState::populationSeedVersion>("populationSeedVersion"),
    field<&NestForestState::spawnAccumulator>("spawnAccumulator"),
    field<&NestForestState::chopAccumulator>("chopAccumulator"),
    field<&NestForestState::totalTwigsFromTrees>("totalTwigsFromTrees"),
    field<&NestForestState::tierTwigsProgress>("tierTwigsProgress"),
    field<&NestForestState::tierGoalVersion>("tierGoalVersion"),
    field<&NestForestState::nextTreeId>("nextTreeId"),
    field<&NestForestState::activeTreeId>("activeTreeId"),
    field<&NestForestState::hasSeenIntro>("hasSeenIntro"),
    field<&NestForestState::firstTreeChopped>("firstTreeChopped"),
    field<&NestForestState::autoCollectUnlocked>("autoCollectUnlocked"),
    field<&NestForestState::autoCollectEnabled>("autoCollectEnabled"),
    field<&NestForestState::upgrades>("upgrades"),
};

// Used for the second and later trees of a box. The first tree's keys are listed again in the box
// table, so a new tree field needs an entry in both, or it would be saved for some trees of a box
// and not for others.
constexpr FieldSpec<NestBoxTree> kNestBoxTreeFields[] = {
    field<&NestBoxTree::age>("age"),
    field<&NestBoxTree::hp>("hp"),
    field<&NestBoxTree::respawnRemaining>("respawnRemaining"),
    field<&NestBoxTree::collapseTimer>("collapseTimer"),
    field<&NestBoxTree::chopPulse>("chopPulse"),
    field<&NestBoxTree::slashSeed>("slashSeed"),
    field<&NestBoxTree::slashAngle>("slashAngle"),
    field<&NestBoxTree::harvestBaseHp>("harvestBaseHp"),
    field<&NestBoxTree::carpentryHarvested>("carpentryHarvested"),
};

// A box with four trees is one flat object for the box and its first tree, plus a `secondaryTree`
// object and an `extraTrees` array of two. No entry covers `first.keys`, since the first tree has
// no JSON object of its own.
constexpr FieldSpec<NestTreeBox> kNestTreeBoxFields[] = {
    field<&NestTreeBox::slotIndex>("slotIndex"),
    field<&NestTreeBox::specialized>("specialized"),
    nestBoxFirstTreeField<&NestBoxTree::age>("age"),
    nestBoxFirstTreeField<&NestBoxTree::hp>("hp"),
    nestBoxFirstTreeField<&NestBoxTree::respawnRemaining>("respawnRemaining"),
    nestBoxFirstTreeField<&NestBoxTree::collapseTimer>("collapseTimer"),
    nestBoxFirstTreeField<&NestBoxTree::chopPulse>("chopPulse"),
    nestBoxFirstTreeField<&NestBoxTree::slashSeed>("slashSeed"),
    nestBoxFirstTreeField<&NestBoxTree::slashAngle>("slashAngle"),
    nestBoxFirstTreeField<&NestBoxTree::harvestBaseHp>("harvestBaseHp"),
    nestBoxFirstTreeField<&NestBoxTree::carpentryHarvested>("carpentryHarvested"),
    field<&NestTreeBox::secondaryTree>("secondaryTree"),
    field<&NestTreeBox::extraTrees>("extraTrees"),
};

// These flags accept numbers as well as booleans; the evolution flags in the cultivation table use
// the ordinary `field` reader instead.
constexpr FieldSpec<NestSpecialUpgrades> kNestSpecialUpgradeFields[] = {
    nestTruthyField<&NestSpecialUpgrades::fertilizer>("fertilizer"),
    nestTruthyField<&NestSpecialUpgrades::specializedFertilizer>("specializedFertilizer"),
    nestTruthyField<&NestSpecialUpgrades::grainSilo>("grainSilo"),
    nestTruthyField<&NestSpecialUpgrades::cornfield>("cornfield"),
    nestTruthyField<&NestSpecialUpgrades::sunflowerField>("sunflowerField"),
    nestTruthyField<&NestSpecialUpgrades::wateringWell>("wateringWell"),
};

constexpr FieldSpec<NestCultivationState> kNestCultivationFields[] = {
    field<&NestCultivationState::schemaVersion>("schemaVersion"),
    field<&NestCultivationState::treeBoxCount>("treeBoxCount"),
    field<&NestCultivationState::treeBoxes>("treeBoxes"),
    field<&NestCultivationState::treeBoxEvolution>("treeBoxEvolution"),
    field<&NestCultivationState::treeBoxQuadEvolution>("treeBoxQuadEvolution"),
    field<&NestCultivationState::specialUpgrades>("specialUpgrades"),
};

constexpr FieldSpec<NestRiversideUpgrades> kNestRiversideUpgradeFields[] = {
    field<&NestRiversideUpgrades::pollinator>("pollinator"), field<&NestRiversideUpgrades::lumberyard>("lumberyard"),
    field<&NestRiversideUpgrades::compost>("compost"),       field<&NestRiversideUpgrades::grove>("grove"),
    field<&NestRiversideUpgrades::nursery>("nursery"),
};

// `compostSlot` is raw JSON but goes through `field`, not `objectField`, because its value is null
// or a slot and not an object.
constexpr FieldSpec<NestRiversideState> kNestRiversideFields[] = {
    field<&NestRiversideState::upgrades>("upgrades"),
    field<&NestRiversideState::compostProgress>("compostProgress"),
    field<&NestRiversideState::compostSlot>("compostSlot"),
    field<&NestRiversideState::compostMask>("compostMask"),
    field<&NestRiversideState::nextCompostSlot>("nextCompostSlot"),
};

// The untyped JSON members, from `resources` to `carpentry`, use `objectField`, while `forest`,
// `cultivation` and `riverside` go through their typed codecs. A member added to NestState is not
// saved until it has an entry here.
constexpr FieldSpec<NestState> kNestRecordFields[] = {
    field<&NestState::unlocked>("unlocked"),
    field<&NestState::tier>("tier"),
    objectField<&NestState::resources>("resources"),
    objectField<&NestState::upgrades>("upgrades"),
    field<&NestState::autoPopcornEnabled>("autoPopcornEnabled"),
    field<&NestState::autoGoldenPopcornEnabled>("autoGoldenPopcornEnabled"),
    field<&NestState::autoSunflowerUpgradesEnabled>("autoSunflowerUpgradesEnabled"),
    field<&NestState::autoSeedsEnabled>("autoSeedsEnabled"),
    field<&NestState::autoPrestigeEnabled>("autoPrestigeEnabled"),
    field<&NestState::nestEssence>("nestEssence"),
    field<&NestState::totalEssenceEarned>("totalEssenceEarned"),
    field<&NestState::migrationCount>("migrationCount"),
    objectField<&NestState::perks>("perks"),
    objectField<&NestState::woodUpgrades>("woodUpgrades"),
    field<&NestState::forest>("forest"),
    field<&NestState::cultivation>("cultivation"),
    field<&NestState::riverside>("riverside"),
    objectField<&NestState::fishBreeding>("fishBreeding"),
    objectField<&NestState::carpentry>("carpentry"),
};

// Gives each key its own copy of one value: the keys "forestry", "timber", "saw" with 0 become
// {"forestry": 0, "timber": 0, "saw": 0}. An empty key list still gives an object, not null.
Json nestZeros(std::initializer_list<const char*> keys, Json value) {
  Json out = Json::object();
  for (const char* key : keys) out[key] = value;
  return out;
}

}  // namespace

// Index 0 is `first`, 1 the secondary tree, and 2 and up map to `extraTrees[index - 2]`, so index
// 3 is `extraTrees[1]`. Negative indexes and absent trees give null. The pointer leads into the
// box itself, so it dangles once `extraTrees` reallocates or the box is moved or destroyed.
NestBoxTree* NestTreeBox::tree(int index) {
  if (index == 0) return &first;
  // Looks only at whether the tree exists, not at `specialized`, whereas treeCount asks for both.
  if (index == 1) return secondaryTree ? &*secondaryTree : nullptr;
  // The lower bound is tested first, so the subtraction cannot go negative, and the size is cast
  // to int to keep the comparison signed.
  if (index >= 2 && index - 2 < static_cast<int>(extraTrees.size())) return &extraTrees[index - 2];
  return nullptr;
}

// Shares the lookup with the overload above. Dropping const holds only while that overload
// modifies nothing, because the box may really be const.
const NestBoxTree* NestTreeBox::tree(int index) const { return const_cast<NestTreeBox*>(this)->tree(index); }

// Builds a new object on every call, so no two nests share one. The null entries are written out,
// so those keys exist from the start.
Json createDefaultFishBreedingJson() {
  Json breeding = Json::object();
  breeding["schemaVersion"] = 6;
  breeding["unlocked"] = false;
  breeding["hasSeenTutorial"] = false;
  breeding["reserveSlotUnlocked"] = false;
  breeding["incubation"] = nullptr;
  breeding["lastParentIds"] = nullptr;
  breeding["hybrids"] = Json::array();
  breeding["activeHybridId"] = nullptr;
  breeding["nextHybridId"] = 1;
  breeding["shinyProgressByLineage"] = Json::object();
  return breeding;
}

// Default carpentry record, with `production` as a nested object that carries its own
// `balanceVersion` apart from the outer `version`.
Json createDefaultCarpentryJson() {
  Json production = Json::object();
  production["balanceVersion"] = 6;
  production["workshopUnlocked"] = false;
  production["toolLevel"] = 0;
  production["expansionLevel"] = 0;
  production["upgrades"] = nestZeros({"forestry", "timber", "saw"}, 0);
  production["yieldRemainder"] = 0;
  // On from the start even though `workshopUnlocked` is false.
  production["autoEnabled"] = true;
  production["xp"] = 0;
  // Names the one key that `stock` and `progress` start with; a different default selection needs
  // entries in both.
  production["selected"] = "plank";
  production["stock"] = nestZeros({"plank"}, 0);
  production["progress"] = nestZeros({"plank"}, 0);

  Json carpentry = Json::object();
  carpentry["version"] = 4;
  // Copies the object, so `production` has to be complete by here; later changes to the local
  // would not reach the result.
  carpentry["production"] = production;
  // Starts at 1, unlike the other levels here, which start at 0.
  carpentry["workbenchLevel"] = 1;
  carpentry["sawbenchLevel"] = 0;
  carpentry["toolSupportLevel"] = 0;
  carpentry["compostBoxesLevel"] = 0;
  carpentry["activeProject"] = nullptr;
  carpentry["ownedDecorations"] = Json::array();
  carpentry["placements"] = Json::object();
  carpentry["trackedRecipe"] = nullptr;
  carpentry["woodRemainderHp"] = 0;
  carpentry["revision"] = 0;
  return carpentry;
}

// Defines the three overloads for one type over one table. They sit outside the unnamed namespace
// because they must match the header's declarations and be linkable from other sources.
#define QWIB_NEST_RECORD_CODEC(Type, table)                                              \
  bool readValue(const Json& in, Type& out) { return readRecord<Type>(in, out, table); } \
  Json toJson(const Type& value) { return writeRecord<Type>(value, table); }             \
  void writeJsonText(JsonTextWriter& w, const Type& value) { writeRecordText<Type>(w, value, table); }

// The order of these lines is free, since the header already declares the overloads for every
// type. A new record type needs a table, a line here and its three declarations.
QWIB_NEST_RECORD_CODEC(NestForestTree, kNestForestTreeFields)
QWIB_NEST_RECORD_CODEC(NestForestUpgrades, kNestForestUpgradeFields)
QWIB_NEST_RECORD_CODEC(NestForestState, kNestForestFields)
QWIB_NEST_RECORD_CODEC(NestBoxTree, kNestBoxTreeFields)
QWIB_NEST_RECORD_CODEC(NestTreeBox, kNestTreeBoxFields)
QWIB_NEST_RECORD_CODEC(NestSpecialUpgrades, kNestSpecialUpgradeFields)
QWIB_NEST_RECORD_CODEC(NestCultivationState, kNestCultivationFields)
QWIB_NEST_RECORD_CODEC(NestRiversideUpgrades, kNestRiversideUpgradeFields)
QWIB_NEST_RECORD_CODEC(NestRiversideState, kNestRiversideFields)
QWIB_NEST_RECORD_CODEC(NestState, kNestRecordFields)

#undef QWIB_NEST_RECORD_CODEC

bool nestForestProgressMissing(const NestForestState& forest) {
  // An absent key and a saved 0 both leave the member at 0, so its value cannot tell them apart;
  // the question is asked by key instead.
  return isMissing<NestForestState>(forest, kNestForestFields, "tierTwigsProgress");
}

NestState nestStateFromJson(const Json& saved) {
  NestState out;
  // The result is dropped on purpose of the contract: `out` already holds the defaults, so a
  // refused value still returns a usable record.
  readValue(saved, out);
  return out;
}

}  // namespace qwib
