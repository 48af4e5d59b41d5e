#pragma once
// `state.parrot`: what the expedition hero keeps between runs (mirrored level and
// XP, skills, items, slots, equipment ladder, inventory settings), and the load
// normaliser that repairs it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

class Random;

inline constexpr double PARROT_INVENTORY_SIZE = 33;
inline constexpr int PARROT_BASE_ARTIFACT_SLOTS = 3;
inline constexpr const char* ARCHIVIST_BOOK_INSTANCE_ID = "quest_archivist_book";

// One entry of `artifactInventory`. Items are identified by `name`.
struct ParrotItem {
  std::string instanceId;
  std::string name;
  std::optional<double> count;  // absent means 1
  std::optional<bool> locked;
  std::optional<double> infusionLevel;  // absent means 0
  // Read from the oldest saves, whose inventory held plain names.
  bool legacyName = false;
  // The loaded value of a record without a text id and name, kept for the snapshot.
  std::optional<Json> unreadable;
  // The loaded value of a record whose name the catalogue does not know, kept whole
  // until a build knows it.
  std::optional<Json> unknownName;
  RecordKeys keys;

  double countOrOne() const;
  double infusion() const;
};

struct ParrotSkills {
  double hp = 0;
  double lifeRegen = 0;
  double damage = 0;
  RecordKeys keys;
};

// Per source aura tier: convert automatically.
struct AuraConversion {
  bool spirit_trash = false;
  bool uncommon_spirit_trash = false;
  bool rare_spirit_trash = false;
  bool epic_spirit_trash = false;
  bool legendary_spirit_trash = false;
  RecordKeys keys;
};

struct EquipmentUpgrade {
  std::string rarity = "common";
  double level = 1;
  RecordKeys keys;
};

struct EquipmentUpgrades {
  EquipmentUpgrade beak;
  EquipmentUpgrade armor;
  EquipmentUpgrade aura;
  RecordKeys keys;
};

struct ParrotState {
  bool unlocked = false;
  double level = 1;
  double xp = 0;
  Json skillPoints = 0;  // stored amount
  double reqwibCount = 0;
  ParrotSkills skills;
  std::vector<IdRef> equippedArtifacts{IdRef(), IdRef(), IdRef()};
  IdRef potionSlot;
  bool autoPotionEnabled = false;
  double autoPotionHealthThreshold = 30;
  std::vector<ParrotItem> artifactInventory;
  std::vector<IdRef> artifactInventoryLayout;
  std::vector<IdRef> materialInventoryLayout;
  double maxInventorySize = PARROT_INVENTORY_SIZE;
  std::vector<std::string> autoDiscardArtifactRarities;
  bool autoDiscardDuplicateArtifacts = false;
  AuraConversion autoAuraConversion;
  EquipmentUpgrades equipmentUpgrades;
  std::vector<std::string> discoveredArtifacts;
  // Added by the normaliser.
  std::optional<IdRef> relicSlot;
  std::optional<Json> equipmentInventory;
  std::optional<std::string> equippedBeak;
  std::optional<std::string> equippedBeakInstanceId;
  std::optional<std::string> equippedArmor;
  std::optional<std::string> equippedArmorInstanceId;
  std::optional<std::vector<Json>> legacyRecoverySnapshots;
  std::optional<double> rangeControlMultiplier;
  // Items whose names this build does not know, as loaded: not counted, not shown,
  // and back in the inventory on the first load by a build that knows the name.
  std::optional<std::vector<Json>> unsupportedArtifacts;
  RecordKeys keys;
};

bool readValue(const Json& in, ParrotItem& out);
Json toJson(const ParrotItem& value);
void writeJsonText(JsonTextWriter& w, const ParrotItem& value);
bool readValue(const Json& in, ParrotSkills& out);
Json toJson(const ParrotSkills& value);
void writeJsonText(JsonTextWriter& w, const ParrotSkills& value);
bool readValue(const Json& in, AuraConversion& out);
Json toJson(const AuraConversion& value);
void writeJsonText(JsonTextWriter& w, const AuraConversion& value);
bool readValue(const Json& in, EquipmentUpgrade& out);
Json toJson(const EquipmentUpgrade& value);
void writeJsonText(JsonTextWriter& w, const EquipmentUpgrade& value);
bool readValue(const Json& in, EquipmentUpgrades& out);
Json toJson(const EquipmentUpgrades& value);
void writeJsonText(JsonTextWriter& w, const EquipmentUpgrades& value);
bool readValue(const Json& in, ParrotState& out);
Json toJson(const ParrotState& value);
void writeJsonText(JsonTextWriter& w, const ParrotState& value);

ParrotState createDefaultParrotState();
// A new item's instance id: "art_", the milliseconds, "_" and 7 random base-36 characters.
std::string newParrotItemId(double nowMs, Random& random);
// The automatic potion threshold: rounded (0 or not a number gives 30), clamped to
// 5 .. 95, snapped to a multiple of 5.
double normalizeParrotAutoPotionThreshold(double threshold);
// The legacy equipment list as the two starter records (locked, fixed ids), equipped.
void resetParrotStarterEquipment(ParrotState& parrot);
// 3 + min(2, Reqwibs): the artifact slots (the relic and potion slots come on top).
int parrotArtifactSlotCount(const ParrotState& parrot);

// Grid order of one category: each id of the category once, in place; the category's
// missing records in the first free cells (or appended); trailing empty cells beyond
// `minLength` cut, and padded to it.
void normalizeParrotArtifactLayout(ParrotState& parrot, size_t minLength = 0);
// The relic slot holds an owned relic, else the slotted relic with the highest
// infusion, else nothing; relics leave the artifact slots.
void repairParrotRelicSlot(ParrotState& parrot);
void normalizeParrotMaterialLayout(ParrotState& parrot, size_t minLength = 0);

// Reads the archivist flags of the saved `expedition` record and the level of the
// archivist's sunflower tree; draws new item and equipment ids from `random`.
void ensureParrotState(ParrotState& parrot, const std::optional<Json>& expedition, double archivistTreeLevel,
                       double nowMs, Random& random);

}  // namespace qwib
