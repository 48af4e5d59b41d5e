/*
 * Plain value structs whose member initializers are the defaults of a new record. NestState is the
 * root and owns the forest, cultivation and riverside records by value, so copying it copies every
 * tree and box. Numbers are held as double, even levels and counts, so code that needs an index or
 * an integer has to convert. Each struct carries a RecordKeys beside its named fields and has
 * three free functions for reading, building JSON and writing text.
 */
#pragma once
// `state.nest`, typed: the nest's resources, twig shop, forest, planter boxes and
// riverside. Fish breeding and carpentry belong to their own code and ride along as
// JSON. Every record keeps the keys it does not name.
#include <optional>
#include <string>
#include <vector>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

struct NestForestTree {
  std::string id;
  double x = 0;
  double y = 0;
  double age = 0;
  double hp = 12;
  double maxHp = 12;
  std::optional<double> harvestBaseHp;
  // Optional, so unset differs from false; the same flag on a box tree is a plain bool.
  std::optional<bool> carpentryHarvested;
  double region = 0;
  std::string type = "normal";
  double chopPulse = 0;
  double slashSeed = 0;
  std::optional<double> slashAngle;     // radians
  std::optional<double> collapseTimer;  // only while felled
  RecordKeys keys;
};

struct NestForestUpgrades {
  double axePowerLevel = 0;
  double chopSpeedLevel = 0;
  double spawnRateLevel = 0;
  double growthSpeedLevel = 0;
  double capacityLevel = 0;
  double woodYieldLevel = 0;
  double offlineEfficiencyLevel = 0;
  RecordKeys keys;
};

struct NestForestState {
  std::vector<NestForestTree> trees;
  double populationSeedVersion = 0;
  double spawnAccumulator = 0;
  double chopAccumulator = 0;
  double totalTwigsFromTrees = 0;
  double tierTwigsProgress = 0;
  double tierGoalVersion = 1;
  double nextTreeId = 1;
  // Can be empty: NestManager::activeTreeId checks the inner `id` and answers an empty view when
  // there is none.
  IdRef activeTreeId;
  bool hasSeenIntro = false;
  bool firstTreeChopped = false;
  bool autoCollectUnlocked = false;
  // Counts only together with `autoCollectUnlocked`; the manager's isForestAutoCollectEnabled
  // requires both.
  bool autoCollectEnabled = false;
  NestForestUpgrades upgrades;
  RecordKeys keys;
};

// One tree of a planter box.
struct NestBoxTree {
  double age = 0;
  // Unlike a wild tree, a box tree stores no maximum beside its hp.
  double hp = 12;
  double respawnRemaining = 0;
  std::optional<double> collapseTimer;
  double chopPulse = 0;
  double slashSeed = 0;
  std::optional<double> slashAngle;
  std::optional<double> harvestBaseHp;
  bool carpentryHarvested = false;
  RecordKeys keys;
};

// A planter box: its first tree's fields sit in the box's own record.
struct NestTreeBox {
  // The slot is stored in the box, so it need not equal the box's position in `treeBoxes`.
  double slotIndex = 0;
  bool specialized = false;
  NestBoxTree first;
  std::optional<NestBoxTree> secondaryTree;  // specialized boxes
  std::vector<NestBoxTree> extraTrees;       // quadruple boxes: two more
  RecordKeys keys;

  // Derived from the trees and not stored, so it cannot disagree with them. A single extra tree is
  // not enough.
  bool quadruple() const { return extraTrees.size() >= 2; }
  // Two extras give 4, a specialized box with its secondary tree gives 2, anything else 1. The
  // first case does not look at `secondaryTree`, so a count of 4 alone does not prove that tree(1)
  // is non-null.
  int treeCount() const { return quadruple() ? 4 : (specialized && secondaryTree) ? 2 : 1; }
  // Null when the box has no such tree. Don't keep the pointer across changes to the box or to the
  // vector holding it.
  NestBoxTree* tree(int index);
  const NestBoxTree* tree(int index) const;
};

struct NestSpecialUpgrades {
  bool fertilizer = false;
  bool specializedFertilizer = false;
  bool grainSilo = false;
  bool cornfield = false;
  bool sunflowerField = false;
  bool wateringWell = false;
  RecordKeys keys;
};

struct NestCultivationState {
  double schemaVersion = 8;
  // Saved as its own number next to the `treeBoxes` array, so code that adds a box has two values
  // to keep in step.
  double treeBoxCount = 0;
  std::vector<NestTreeBox> treeBoxes;
  bool treeBoxEvolution = false;
  bool treeBoxQuadEvolution = false;
  NestSpecialUpgrades specialUpgrades;
  RecordKeys keys;
};

struct NestRiversideUpgrades {
  double pollinator = 0;
  double lumberyard = 0;
  double compost = 0;
  double grove = 0;
  double nursery = 0;
  RecordKeys keys;
};

struct NestRiversideState {
  NestRiversideUpgrades upgrades;
  double compostProgress = 0;
  // JSON rather than a number so that null can mean no slot, which 0 could not, being a slot
  // itself.
  Json compostSlot = nullptr;  // null or a box slot
  // A double, so it must be converted to an integer type before any bitwise operation.
  double compostMask = 0;
  double nextCompostSlot = 0;
  RecordKeys keys;
};

// Declared ahead of NestState because its member initializers call both factories.
Json createDefaultFishBreedingJson();
Json createDefaultCarpentryJson();

struct NestState {
  bool unlocked = false;
  // The manager's tier() cuts this to an int, while its unlock checks compare the stored double
  // directly.
  double tier = 0;
  // The list of key and value pairs makes an object, {"twigs": 0, "wood": 0}, not an array.
  Json resources = Json{{"twigs", 0}, {"wood", 0}};  // stored amounts
  Json upgrades = Json::object();                    // twig shop levels by id
  // This and `autoSeedsEnabled` are only the player's switches; the manager also requires tier 2
  // before either takes effect.
  bool autoPopcornEnabled = false;
  bool autoGoldenPopcornEnabled = false;
  bool autoSunflowerUpgradesEnabled = false;
  bool autoSeedsEnabled = false;
  bool autoPrestigeEnabled = false;
  double nestEssence = 0;
  double totalEssenceEarned = 0;
  double migrationCount = 0;
  Json perks = Json{{"attackBonus", 0}, {"healthBonus", 0}, {"resourceBonus", 0}};
  Json woodUpgrades = Json::object();
  NestForestState forest;
  NestCultivationState cultivation;
  NestRiversideState riverside;
  Json fishBreeding = createDefaultFishBreedingJson();
  Json carpentry = createDefaultCarpentryJson();
  RecordKeys keys;
};

// These overloads share three names and are chosen by record type, which lets a record's table
// handle nested records. A read returns bool and fills `out` in place, so start from a fresh
// struct when defaults are wanted for whatever is not read.
bool readValue(const Json& in, NestForestTree& out);
Json toJson(const NestForestTree& value);
void writeJsonText(JsonTextWriter& w, const NestForestTree& value);
bool readValue(const Json& in, NestForestUpgrades& out);
Json toJson(const NestForestUpgrades& value);
void writeJsonText(JsonTextWriter& w, const NestForestUpgrades& value);
bool readValue(const Json& in, NestForestState& out);
Json toJson(const NestForestState& value);
void writeJsonText(JsonTextWriter& w, const NestForestState& value);
bool readValue(const Json& in, NestBoxTree& out);
Json toJson(const NestBoxTree& value);
void writeJsonText(JsonTextWriter& w, const NestBoxTree& value);
bool readValue(const Json& in, NestTreeBox& out);
Json toJson(const NestTreeBox& value);
void writeJsonText(JsonTextWriter& w, const NestTreeBox& value);
bool readValue(const Json& in, NestSpecialUpgrades& out);
Json toJson(const NestSpecialUpgrades& value);
void writeJsonText(JsonTextWriter& w, const NestSpecialUpgrades& value);
bool readValue(const Json& in, NestCultivationState& out);
Json toJson(const NestCultivationState& value);
void writeJsonText(JsonTextWriter& w, const NestCultivationState& value);
bool readValue(const Json& in, NestRiversideUpgrades& out);
Json toJson(const NestRiversideUpgrades& value);
void writeJsonText(JsonTextWriter& w, const NestRiversideUpgrades& value);
bool readValue(const Json& in, NestRiversideState& out);
Json toJson(const NestRiversideState& value);
void writeJsonText(JsonTextWriter& w, const NestRiversideState& value);
bool readValue(const Json& in, NestState& out);
Json toJson(const NestState& value);
void writeJsonText(JsonTextWriter& w, const NestState& value);

// Whether the loaded forest lacked a usable `tierTwigsProgress`.
bool nestForestProgressMissing(const NestForestState& forest);

// The record read from a saved value: an object's known keys typed, the rest kept;
// anything else gives the default record.
NestState nestStateFromJson(const Json& saved);

}  // namespace qwib
