/*
 * Turns a stored expedition record into a state the game can use, writes it back to JSON, and
 * holds the rule that converts total XP into levels. Loading goes through ensureExpeditionState:
 * it reads the raw fields through the field tables, folds older key names and an unfinished run's
 * loot into the totals, rebuilds the level from the total XP, then bounds counts and deadlines.
 * The rework reset works on the raw JSON and the parrot, so it has to come before that load. The
 * XP functions share one table that grows on demand.
 */
#include "game/expedition/expedition_state.h"

#include <algorithm>
#include <cmath>

#include "game/base/json_numbers.h"
#include "game/base/recovery_snapshots.h"
#include "game/parrot/parrot_state.h"

namespace qwib {
namespace {

// A copy of the member, or JSON null when the object or the key is absent, so the recovery
// snapshot can hold a null instead of failing on an old save.
Json valueAt(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it != object.end() ? *it : Json();
}

}  // namespace

// A record without a saveVersion reads as 0 and gets the reset, as does a fraction such as 0.9,
// which floors to 0. No record at all means nothing to reset.
bool shouldApplyExpeditionReworkReset(const Json& expedition) {
  if (!expedition.is_object()) return false;
  const double version = numberAt(expedition, "saveVersion", 0);
  return std::max(0.0, std::floor(version)) < 1;
}

// Saves the old inventory and levels to a recovery snapshot, then clears them. The snapshot must
// come first, since the lines after it destroy what it copies. saveVersion is left as it was, so
// shouldApplyExpeditionReworkReset still answers true until ensureExpeditionState stamps the
// record.
void applyExpeditionReworkInventoryReset(const ExpeditionReworkTargets& state, double nowMs) {
  ParrotState& parrot = state.parrot;
  const bool hasExpedition = state.expedition && state.expedition->is_object();
  const Json progress = hasExpedition ? valueAt(*state.expedition, "progress") : Json();
  // Any one sign of play is enough. A parrot at level 1 with no XP and no items gets no snapshot,
  // which keeps empty entries out of the recovery list.
  const bool hadProgress = !parrot.artifactInventory.empty() || parrot.unsupportedArtifacts || parrot.level > 1 ||
                           parrot.xp > 0 || numberAt(progress, "level", 1) > 1 || numberAt(progress, "xp", 0) > 0;
  if (hadProgress) {
    Json items = Json::array();
    for (const ParrotItem& item : parrot.artifactInventory) items.push_back(toJson(item));
    // Items kept aside for an unknown name belonged to the old inventory too.
    if (parrot.unsupportedArtifacts)
      for (const Json& item : *parrot.unsupportedArtifacts) items.push_back(item);
    // Only the four numbers the reset overwrites are copied; the rest of the progress stays in the
    // record.
    Json expeditionProgress = Json::object();
    expeditionProgress["level"] = valueAt(progress, "level");
    expeditionProgress["totalXpEarned"] = valueAt(progress, "totalXpEarned");
    expeditionProgress["xp"] = valueAt(progress, "xp");
    expeditionProgress["xpToNextLevel"] = valueAt(progress, "xpToNextLevel");
    Json fields = Json::object();
    fields["artifacts"] = std::move(items);
    fields["equippedArtifacts"] = toJson(parrot.equippedArtifacts);
    fields["expeditionProgress"] = std::move(expeditionProgress);
    fields["parrotLevel"] = parrot.level;
    fields["parrotXp"] = parrot.xp;
    fields["potionSlot"] = toJson(parrot.potionSlot);
    appendParrotRecoverySnapshot(parrot.legacyRecoverySnapshots, "expedition-rework", std::move(fields), nowMs);
  }
  parrot.artifactInventory.clear();
  parrot.unsupportedArtifacts.reset();
  parrot.artifactInventoryLayout.clear();
  parrot.materialInventoryLayout.clear();
  // The slots are emptied one by one, so the number of slots stays the same.
  for (IdRef& slot : parrot.equippedArtifacts) slot = nullptr;
  parrot.relicSlot = IdRef();
  parrot.potionSlot = nullptr;
  parrot.level = 1;
  parrot.xp = 0;

  if (hasExpedition) {
    // Starts from the stored progress, so keys not set below, such as unlockedAbilities, survive
    // the reset.
    Json reset = progress.is_object() ? progress : Json::object();
    reset["level"] = 1;
    reset["xp"] = 0;
    reset["xpToNextLevel"] = EXPEDITION_LEVEL_ONE_XP;
    reset["totalXpEarned"] = 0;
    reset["levelUpPulse"] = false;
    (*state.expedition)["progress"] = std::move(reset);
  }

  state.hasMetMonsterInExpedition = false;
  state.hasSeenExpeditionFloor1Tutorial = false;
  state.hasSeenSacrificeRoomTutorial = false;
}

// Works on the stored JSON before loading, because ensureExpeditionState nulls activeRun. A null
// activeRun counts as no run.
bool hasActiveExpeditionRun(const std::optional<Json>& expedition) {
  if (!expedition || !expedition->is_object()) return false;
  auto run = expedition->find("activeRun");
  return run != expedition->end() && run->is_object();
}

// --- the record ---

namespace {

// The strings are the keys in the save: renaming one cuts off the values stored under it. Reading
// and writing use the same table, so a field added here is covered in both directions.
constexpr FieldSpec<ExpeditionProgress> kExpeditionProgressFields[] = {
    field<&ExpeditionProgress::level>("level"),
    field<&ExpeditionProgress::xp>("xp"),
    field<&ExpeditionProgress::xpToNextLevel>("xpToNextLevel"),
    field<&ExpeditionProgress::totalXpEarned>("totalXpEarned"),
    field<&ExpeditionProgress::unlockedAbilities>("unlockedAbilities"),
    field<&ExpeditionProgress::levelUpPulse>("levelUpPulse"),
};

constexpr FieldSpec<ExpeditionResourceTotals> kExpeditionTotalsFields[] = {
    field<&ExpeditionResourceTotals::twigs>("twigs"),
    field<&ExpeditionResourceTotals::seeds>("seeds"),
    field<&ExpeditionResourceTotals::shinies>("shinies"),
    field<&ExpeditionResourceTotals::chests>("chests"),
    field<&ExpeditionResourceTotals::uncommonChests>("uncommonChests"),
    field<&ExpeditionResourceTotals::rareChests>("rareChests"),
    field<&ExpeditionResourceTotals::epicChests>("epicChests"),
    field<&ExpeditionResourceTotals::legendaryChests>("legendaryChests"),
};

constexpr FieldSpec<ExpeditionChestCounts> kExpeditionChestFields[] = {
    field<&ExpeditionChestCounts::common>("common"),       field<&ExpeditionChestCounts::uncommon>("uncommon"),
    field<&ExpeditionChestCounts::rare>("rare"),           field<&ExpeditionChestCounts::epic>("epic"),
    field<&ExpeditionChestCounts::legendary>("legendary"),
};

constexpr FieldSpec<ExpeditionInfoPanel> kExpeditionInfoPanelFields[] = {
    field<&ExpeditionInfoPanel::visible>("visible"),
};

constexpr FieldSpec<ExpeditionLootCarry> kExpeditionCarryFields[] = {
    field<&ExpeditionLootCarry::aura>("aura"),
};

constexpr FieldSpec<ExpeditionQuestStats> kExpeditionQuestStatsFields[] = {
    field<&ExpeditionQuestStats::killsByFloor>("killsByFloor"),
    field<&ExpeditionQuestStats::bossClearsByFloor>("bossClearsByFloor"),
    field<&ExpeditionQuestStats::killsByEnemyType>("killsByEnemyType"),
};

// Keys that are no longer listed here but may still sit in old saves are removed by name in
// ensureExpeditionState.
constexpr FieldSpec<ExpeditionState> kExpeditionStateFields[] = {
    field<&ExpeditionState::saveVersion>("saveVersion"),
    field<&ExpeditionState::enemyRespawnCooldowns>("enemyRespawnCooldowns"),
    field<&ExpeditionState::unlocked>("unlocked"),
    field<&ExpeditionState::progress>("progress"),
    field<&ExpeditionState::totalRuns>("totalRuns"),
    field<&ExpeditionState::successfulRuns>("successfulRuns"),
    field<&ExpeditionState::totalEnemiesDefeated>("totalEnemiesDefeated"),
    field<&ExpeditionState::totalResourcesCollected>("totalResourcesCollected"),
    field<&ExpeditionState::equipmentChests>("equipmentChests"),
    field<&ExpeditionState::bestSurvivalTime>("bestSurvivalTime"),
    field<&ExpeditionState::highestWaveReached>("highestWaveReached"),
    field<&ExpeditionState::highestFloorReached>("highestFloorReached"),
    field<&ExpeditionState::activeRun>("activeRun"),
    objectField<&ExpeditionState::upgrades>("upgrades"),
    field<&ExpeditionState::isAutoAttack>("isAutoAttack"),
    field<&ExpeditionState::infoPanel>("infoPanel"),
    objectField<&ExpeditionState::sacrifice>("sacrifice"),
    field<&ExpeditionState::lootQuantityCarry>("lootQuantityCarry"),
    field<&ExpeditionState::questStats>("questStats"),
    objectField<&ExpeditionState::questMerchant>("questMerchant"),
    field<&ExpeditionState::archivistEncounterVersion>("archivistEncounterVersion"),
    field<&ExpeditionState::archivistDefeated>("archivistDefeated"),
    field<&ExpeditionState::hasSeenFloorNineAftermath>("hasSeenFloorNineAftermath"),
    field<&ExpeditionState::hasRescuedCastleMonster>("hasRescuedCastleMonster"),
    field<&ExpeditionState::nightStorySeen>("nightStorySeen"),
    objectField<&ExpeditionState::mythicSacrifice>("mythicSacrifice"),
    field<&ExpeditionState::parrotTotemCooldownUntil>("parrotTotemCooldownUntil"),
};

// Older names of the material chest keys, per key of the totals.
struct ExpeditionTotalAliases {
  // Must be a key that expeditionResourceSlot knows, because the loader writes through the
  // returned pointer without a null test.
  const char* key;
  // Unused places are null and the loops skip them; a fifth older name needs a larger array.
  std::array<const char*, 4> older;
};
constexpr ExpeditionTotalAliases kExpeditionTotalAliases[] = {
    {"twigs", {}},
    {"seeds", {}},
    {"shinies", {}},
    {"chests", {"commonChests", "common", "chest", nullptr}},
    {"uncommonChests", {"uncommonChest", "uncommon", nullptr, nullptr}},
    {"rareChests", {"rareChest", "rare", nullptr, nullptr}},
    {"epicChests", {"epicChest", "epic", nullptr, nullptr}},
    {"legendaryChests", {"legendaryChest", "legendary", nullptr, nullptr}},
};
// Maps from rarity to count. They are looked up inside the chest record and also at the top level
// of the stored state.
constexpr const char* kExpeditionChestMaps[] = {"artifactChests", "artifactChestCounts", "equipmentChestCounts"};

// Points into `record`, so the result lasts only as long as that JSON is alive and unchanged. A
// key stored as null gives a pointer to a JSON null, not a null pointer; a non-object record gives
// nullptr, which lets lookups be chained.
const Json* expeditionMember(const Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(std::string(key));
  return it == record.end() ? nullptr : &*it;
}

// A stored count: a finite number in 0..EXPEDITION_MAX_COUNT, floored; anything else 0.
double expeditionStoredCount(const Json* value) {
  // Accepts the null pointer from expeditionMember, so a missing key and a value of the wrong type
  // both count as 0.
  if (!value || !value->is_number()) return 0;
  return sanitizeExpeditionCount(value->get<double>());
}


// The largest of a totals key and its older names in a stored record.
double recordStoredTotal(const Json& record, const ExpeditionTotalAliases& aliases) {
  // The names stand for one count, so the largest wins and nothing is summed: chests 5 beside
  // commonChests 7 gives 7.
  double best = expeditionStoredCount(expeditionMember(record, aliases.key));
  for (const char* older : aliases.older)
    if (older) best = std::max(best, expeditionStoredCount(expeditionMember(record, older)));
  return best;
}

// Builds eight keys, two spellings times four suffixes: "rare" gives rareArtifactChest through
// RareEquipmentChests. The rarity must be non-empty and start with a lowercase ASCII letter, since
// the capital is made by arithmetic on the first character.
std::vector<std::string> recordEquipmentAliasKeys(std::string_view rarity) {
  std::string lower(rarity);
  std::string upper = lower;
  upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
  std::vector<std::string> keys;
  for (const std::string& base : {lower, upper})
    for (const char* suffix : {"ArtifactChest", "ArtifactChests", "EquipmentChest", "EquipmentChests"})
      keys.push_back(base + suffix);
  return keys;
}

// The largest of a rarity's stored equipment chest counts under every name it had.
double recordStoredEquipmentChests(const Json& record, std::string_view rarity) {
  double best = expeditionStoredCount(expeditionMember(record, rarity));
  for (const std::string& key : recordEquipmentAliasKeys(rarity))
    best = std::max(best, expeditionStoredCount(expeditionMember(record, key)));
  // Inside these maps only the plain rarity name is looked up, not the longer aliases.
  for (const char* map : kExpeditionChestMaps)
    if (const Json* inner = expeditionMember(record, map))
      best = std::max(best, expeditionStoredCount(expeditionMember(*inner, rarity)));
  return best;
}

// Stops at the cap because sanitizeExpeditionCount turns anything above it into 0: a sum left over
// the cap would be lost at the next load.
double recordAddCounts(double a, double b) { return std::min(EXPEDITION_MAX_COUNT, a + b); }

// Afterwards the keys "1" to EXPEDITION_MAX_FLOOR exist with valid counts. Keys outside that range
// are left alone.
void recordNormalizeFloorCounts(ExpeditionNumberMap& counts) {
  for (int floor = 1; floor <= EXPEDITION_MAX_FLOOR; ++floor) {
    const std::string key = std::to_string(floor);
    counts.set(key, sanitizeExpeditionCount(counts.get(key, 0)));
  }
}

// Level, xp and total of a stored progress, each read as the level rule can hold it.
void recordSanitizeProgress(ExpeditionProgress& p) {
  // A level beyond the cap falls back to 1 here, unlike recordClampLevel, which cuts it to the
  // cap. The total XP can still restore the real level later.
  p.level = std::isfinite(p.level) && p.level >= 1 && p.level <= EXPEDITION_MAX_LEVEL ? std::floor(p.level) : 1;
  p.xp = std::isfinite(p.xp) && p.xp > 0 ? std::floor(p.xp) : 0;
  double total = p.totalXpEarned;
  if (!std::isfinite(total) || total < 0) total = 0;
  // A cheap bound first: the full table is built only for a total near the cap.
  if (total > 1e45 && total > getMaxTrackedXp()) total = 0;
  p.totalXpEarned = std::floor(total);
}

// A progress without a usable total keeps its level; the total it stands for becomes the
// authority, so XP gained later never lowers the level at the next load.
void recordClampProgress(ExpeditionProgress& p) {
  // The XP is held one below the requirement so the total stays inside this level. Level 1 with
  // 250 XP needs 100, so it becomes 99 XP with a total of 99, and buildProgressFromTotalXp gives
  // the same level back at the next load.
  p.level = std::max(1.0, p.level);
  p.xpToNextLevel = getXpRequirementForLevel(p.level);
  p.xp = std::min(std::max(0.0, p.xp), std::max(0.0, p.xpToNextLevel - 1));
  p.totalXpEarned = getTotalXpForLevel(p.level) + p.xp;
}

}  // namespace

// Out of range means 0, not the nearest bound: 2.7 gives 2, while a negative, non-finite or
// over-cap value gives 0.
double sanitizeExpeditionCount(double value) {
  return std::isfinite(value) && value > 0 && value <= EXPEDITION_MAX_COUNT ? std::floor(value) : 0;
}

// A stored value that isn't a number yields the fallback, although has() still reports the key as
// present.
double ExpeditionNumberMap::get(std::string_view key, double fallback) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return v.is_number() ? v.get<double>() : fallback;
  return fallback;
}

bool ExpeditionNumberMap::has(std::string_view key) const {
  for (const auto& entry : entries_)
    if (entry.first == key) return true;
  return false;
}

// An existing key keeps its place and a new one goes to the end, so the stored order is preserved.
void ExpeditionNumberMap::set(std::string_view key, double value) {
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = value;
      return;
    }
  }
  entries_.emplace_back(std::string(key), Json(value));
}

// A missing or non-numeric entry counts from 0. No cap is applied here; the loader bounds the
// counts it knows.
void ExpeditionNumberMap::add(std::string_view key, double amount) { set(key, get(key, 0) + amount); }

bool ExpeditionNumberMap::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      // Erasing invalidates the iterator, so the loop has to end here.
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

// Values are taken as they are, numbers or not, and so survive a save unless something sets them.
// The map is emptied even when the input is rejected.
bool readValue(const Json& in, ExpeditionNumberMap& out) {
  out.clear();
  if (!in.is_object()) return false;
  for (auto it = in.begin(); it != in.end(); ++it) out.entries().emplace_back(it.key(), it.value());
  return true;
}

Json toJson(const ExpeditionNumberMap& value) {
  Json out = Json::object();
  for (const auto& [key, v] : value.entries()) out[key] = v;
  return out;
}

// The plain `chests` field is the common rarity. The pointer leads into this object, and an
// unknown rarity gives nullptr, which callers must test unless their rarity is known to be listed.
double* ExpeditionResourceTotals::chestSlot(std::string_view rarity) {
  if (rarity == "common") return &chests;
  if (rarity == "uncommon") return &uncommonChests;
  if (rarity == "rare") return &rareChests;
  if (rarity == "epic") return &epicChests;
  if (rarity == "legendary") return &legendaryChests;
  return nullptr;
}

double ExpeditionResourceTotals::chestCount(std::string_view rarity) const {
  // The cast lets the const method reuse the lookup; the value is only read through it.
  const double* count = const_cast<ExpeditionResourceTotals*>(this)->chestSlot(rarity);
  return count ? *count : 0;
}

// ensureExpeditionState writes through this without a null test, so each entry of
// kExpeditionChestRarities needs a branch here.
double* ExpeditionChestCounts::slot(std::string_view rarity) {
  if (rarity == "common") return &common;
  if (rarity == "uncommon") return &uncommon;
  if (rarity == "rare") return &rare;
  if (rarity == "epic") return &epic;
  if (rarity == "legendary") return &legendary;
  return nullptr;
}

double ExpeditionChestCounts::count(std::string_view rarity) const {
  const double* value = const_cast<ExpeditionChestCounts*>(this)->slot(rarity);
  return value ? *value : 0;
}

bool readValue(const Json& in, ExpeditionProgress& out) {
  return readRecord<ExpeditionProgress>(in, out, kExpeditionProgressFields);
}
Json toJson(const ExpeditionProgress& value) {
  return writeRecord<ExpeditionProgress>(value, kExpeditionProgressFields);
}
bool readValue(const Json& in, ExpeditionResourceTotals& out) {
  return readRecord<ExpeditionResourceTotals>(in, out, kExpeditionTotalsFields);
}
Json toJson(const ExpeditionResourceTotals& value) {
  return writeRecord<ExpeditionResourceTotals>(value, kExpeditionTotalsFields);
}
bool readValue(const Json& in, ExpeditionChestCounts& out) {
  return readRecord<ExpeditionChestCounts>(in, out, kExpeditionChestFields);
}
Json toJson(const ExpeditionChestCounts& value) {
  return writeRecord<ExpeditionChestCounts>(value, kExpeditionChestFields);
}
bool readValue(const Json& in, ExpeditionInfoPanel& out) {
  return readRecord<ExpeditionInfoPanel>(in, out, kExpeditionInfoPanelFields);
}
Json toJson(const ExpeditionInfoPanel& value) {
  return writeRecord<ExpeditionInfoPanel>(value, kExpeditionInfoPanelFields);
}
bool readValue(const Json& in, ExpeditionLootCarry& out) {
  return readRecord<ExpeditionLootCarry>(in, out, kExpeditionCarryFields);
}
Json toJson(const ExpeditionLootCarry& value) {
  return writeRecord<ExpeditionLootCarry>(value, kExpeditionCarryFields);
}
bool readValue(const Json& in, ExpeditionQuestStats& out) {
  return readRecord<ExpeditionQuestStats>(in, out, kExpeditionQuestStatsFields);
}
Json toJson(const ExpeditionQuestStats& value) {
  return writeRecord<ExpeditionQuestStats>(value, kExpeditionQuestStatsFields);
}
// Applies no ranges or migrations itself; code that needs a usable state goes through
// ensureExpeditionState.
bool readValue(const Json& in, ExpeditionState& out) {
  return readRecord<ExpeditionState>(in, out, kExpeditionStateFields);
}
Json toJson(const ExpeditionState& value) { return writeRecord<ExpeditionState>(value, kExpeditionStateFields); }

// Used for a new state and also when a stored sacrifice is not an object. A stored object that
// lacks some of these keys is not filled up from here.
Json createDefaultSacrificeRecord() {
  return Json{{"skillPointsSacrificed", 0},
              {"commonMilestoneProgressVersion", 3},
              {"multiplierBonus", 0},
              {"commonMilestoneExpansionUnlocked", false},
              {"commonMilestoneEvo5Unlocked", false},
              {"rareSpiritTrashSacrificed", 0},
              {"seedMultiplierBonus", 0},
              {"chestChanceBonus", 0}};
}

// The floors and tracked enemy types are entered with 0 up front, so a new state has the same keys
// as a loaded one.
ExpeditionState createDefaultExpeditionState() {
  ExpeditionState s;
  s.sacrifice = createDefaultSacrificeRecord();
  recordNormalizeFloorCounts(s.questStats.killsByFloor);
  recordNormalizeFloorCounts(s.questStats.bossClearsByFloor);
  for (std::string_view type : kQuestTrackedEnemyTypes) s.questStats.killsByEnemyType.set(type, 0);
  return s;
}

// The order of the steps matters: the unfinished run's loot is added to the totals before the run
// is dropped, and the progress is sanitized before the level rule uses it. `stored` is never
// changed, so loading the same JSON twice gives no extra loot; saving the result stores no run, so
// the next load has nothing left to add.
ExpeditionState ensureExpeditionState(const Json& stored, double nowMs) {
  ExpeditionState s;
  const bool record = readValue(stored, s);
  if (!record) s = createDefaultExpeditionState();
  const Json* version = record ? expeditionMember(stored, "saveVersion") : nullptr;
  // Without a record the state is new and takes 3, which skips the level migration. A record
  // without a version is the oldest kind and takes 0.
  const double storedVersion = !record ? 3 : version ? normalizeSaveVersion(*version) : 0;

  // 2. The stored totals under every name they had, plus what a stored run held.
  const Json* run = record ? expeditionMember(stored, "activeRun") : nullptr;
  const Json empty = Json::object();
  // Both branches are existing objects, so the reference binds without a copy; `empty` is a named
  // local so that it outlives this statement.
  const Json& storedTotals = record && expeditionMember(stored, "totalResourcesCollected")
                                 ? *expeditionMember(stored, "totalResourcesCollected")
                                 : empty;
  const Json* runTotals = run ? expeditionMember(*run, "collectedResources") : nullptr;
  // Within one record the largest alias counts, then the run is added on top: stored chests 5 and
  // commonChests 7 with 3 from the run give 7 + 3 = 10.
  for (const ExpeditionTotalAliases& aliases : kExpeditionTotalAliases) {
    double value = recordStoredTotal(storedTotals, aliases);
    if (runTotals) value = recordAddCounts(value, recordStoredTotal(*runTotals, aliases));
    *expeditionResourceSlot(s.totalResourcesCollected, aliases.key) = value;
    // Folded: an older name kept beside the key would count the same chests twice.
    for (const char* older : aliases.older)
      if (older) s.totalResourcesCollected.keys.eraseExtra(older);
  }
  const Json& storedChests =
      record && expeditionMember(stored, "equipmentChests") ? *expeditionMember(stored, "equipmentChests") : empty;
  const Json* runChests = run ? expeditionMember(*run, "equipmentChestsCollected") : nullptr;
  for (std::string_view rarity : kExpeditionChestRarities) {
    double value = recordStoredEquipmentChests(storedChests, rarity);
    // The oldest saves kept the maps beside the record.
    for (const char* map : kExpeditionChestMaps)
      if (const Json* inner = record ? expeditionMember(stored, map) : nullptr)
        value = std::max(value, expeditionStoredCount(expeditionMember(*inner, rarity)));
    if (runChests) value = recordAddCounts(value, recordStoredEquipmentChests(*runChests, rarity));
    *s.equipmentChests.slot(rarity) = value;
    for (const std::string& key : recordEquipmentAliasKeys(rarity)) s.equipmentChests.keys.eraseExtra(key);
  }
  // Removed in both places. A leftover map would still take part in the maximum at each load and
  // would bring chests back once the real count had dropped below it.
  for (const char* map : kExpeditionChestMaps) {
    s.equipmentChests.keys.eraseExtra(map);
    s.keys.eraseExtra(map);
  }

  // 3.
  s.activeRun = nullptr;
  s.infoPanel.visible = false;

  // 4. The level migration; the total is the authority from version 3 on.
  ExpeditionProgress& progress = s.progress;
  recordSanitizeProgress(progress);
  // The older rules had other XP costs, so level and XP are first turned into a total under the
  // rule of their version. The larger of that and the tracked total is used, so neither source can
  // lower it.
  if (storedVersion < 3) {
    const double estimate = estimateTotalXpFromProgress(progress.level, progress.xp, storedVersion);
    const double tracked = progress.totalXpEarned;
    const bool pulse = progress.levelUpPulse;
    // buildProgressFromTotalXp returns a fresh progress with its own keys and the pulse off, so
    // both are put aside here and put back afterwards.
    RecordKeys keys = std::move(progress.keys);
    progress = buildProgressFromTotalXp(std::max(tracked, estimate), progress.unlockedAbilities);
    progress.keys = std::move(keys);
    progress.levelUpPulse = pulse;
  }
  s.saveVersion = EXPEDITION_SAVE_VERSION;
  s.keys.eraseExtra("forgottenWorld");
  // With a total, the stored level and XP are ignored and recomputed. After the migration above
  // this gives the same result again. Without one, the stored level is the only evidence, so it is
  // kept and given a total.
  if (progress.totalXpEarned > 0) {
    const bool pulse = progress.levelUpPulse;
    RecordKeys keys = std::move(progress.keys);
    progress = buildProgressFromTotalXp(progress.totalXpEarned, progress.unlockedAbilities);
    progress.keys = std::move(keys);
    progress.levelUpPulse = pulse;
  } else {
    recordClampProgress(progress);
  }

  // 5. Counts, respawn deadlines, carry and statistics.
  for (double* count : {&s.totalRuns, &s.successfulRuns, &s.totalEnemiesDefeated, &s.highestWaveReached})
    *count = sanitizeExpeditionCount(*count);
  // A time, not a count: fractions are kept and there is no upper bound.
  s.bestSurvivalTime = std::isfinite(s.bestSurvivalTime) && s.bestSurvivalTime > 0 ? s.bestSurvivalTime : 0;
  migrateArchivistEncounter(s);
  normalizeRespawnCooldowns(s, nowMs);
  if (!s.sacrifice.is_object()) s.sacrifice = createDefaultSacrificeRecord();
  if (!s.upgrades.is_object()) s.upgrades = Json::object();
  if (!s.questMerchant.is_object()) s.questMerchant = Json::object();
  // A carry is the fraction of one drop: anything else would pay out as auras.
  const double carry = s.lootQuantityCarry.aura;
  s.lootQuantityCarry.aura = std::isfinite(carry) && carry > 0 && carry < 1 ? carry : 0;
  recordNormalizeFloorCounts(s.questStats.killsByFloor);
  recordNormalizeFloorCounts(s.questStats.bossClearsByFloor);
  for (std::string_view type : kQuestTrackedEnemyTypes)
    s.questStats.killsByEnemyType.set(type, sanitizeExpeditionCount(s.questStats.killsByEnemyType.get(type, 0)));
  // A missing deadline stays missing; only a stored one that is negative or not finite becomes 0.
  if (s.parrotTotemCooldownUntil && !(std::isfinite(*s.parrotTotemCooldownUntil) && *s.parrotTotemCooldownUntil >= 0))
    s.parrotTotemCooldownUntil = 0;
  // A break lasts one hour: a deadline further ahead (a changed clock, an edited save) is cut to it.
  if (s.parrotTotemCooldownUntil && std::isfinite(nowMs) && *s.parrotTotemCooldownUntil > nowMs + 3600000)
    s.parrotTotemCooldownUntil = nowMs + 3600000;

  // 6. The deepest floor: stored, or any floor with kills or a boss clear.
  double highest = std::isfinite(s.highestFloorReached)
                       ? std::clamp(std::floor(s.highestFloorReached), 1.0, double(EXPEDITION_MAX_FLOOR))
                       : 1;
  // Runs after the floor counts were sanitized, so a broken value can't open a floor. A stored
  // floor of 3 with a boss clear on floor 5 gives 5.
  for (int floor = 1; floor <= EXPEDITION_MAX_FLOOR; ++floor) {
    const std::string key = std::to_string(floor);
    if (s.questStats.killsByFloor.get(key) > 0 || s.questStats.bossClearsByFloor.get(key) > 0)
      highest = std::max(highest, double(floor));
  }
  s.highestFloorReached = highest;
  return s;
}

// An encounter version that is missing or not finite counts as 0. Below the current version the
// defeat and what followed it are cleared once; stamping the version keeps the next load from
// clearing them again.
void migrateArchivistEncounter(ExpeditionState& s) {
  const double version =
      s.archivistEncounterVersion && std::isfinite(*s.archivistEncounterVersion) ? *s.archivistEncounterVersion : 0;
  const bool migrated = version < ARCHIVIST_ENCOUNTER_VERSION;
  if (migrated) {
    s.archivistEncounterVersion = ARCHIVIST_ENCOUNTER_VERSION;
    s.archivistDefeated = false;
    s.hasSeenFloorNineAftermath = false;
    s.hasRescuedCastleMonster = false;
  }
  // The respawn delay is dropped in both cases: after a migration the boss can be met at once, and
  // after a defeat under the current version no deadline is kept for it.
  if (migrated || isArchivistDefeated(s)) {
    auto& entries = s.enemyRespawnCooldowns.entries();
    // Must match the layout of expeditionRespawnKey: kind boss, map 28, floor 9, for whatever
    // suffix follows. The closing colon keeps a longer floor number from matching.
    const std::string prefix = "boss:28:9:";
    std::erase_if(entries, [&](const auto& entry) { return entry.first.rfind(prefix, 0) == 0; });
  }
}

// The flag alone is not enough: a defeat recorded under an older encounter version doesn't count.
bool isArchivistDefeated(const ExpeditionState& s) {
  return s.archivistEncounterVersion && *s.archivistEncounterVersion >= ARCHIVIST_ENCOUNTER_VERSION &&
         s.archivistDefeated.value_or(false);
}

// Drops useless deadlines first, then cuts the rest. The second loop reads each value as a number
// without testing it, which holds only because the first pass removed the other types. A deadline
// equal to nowMs has already passed and is dropped.
void normalizeRespawnCooldowns(ExpeditionState& s, double nowMs) {
  auto& entries = s.enemyRespawnCooldowns.entries();
  const double latest = nowMs + 1000 * EXPEDITION_BOSS_RESPAWN_SECONDS;
  std::erase_if(entries, [&](const auto& entry) {
    // Deadlines of the removed forgotten world go with it.
    if (entry.first.empty() || entry.first.rfind("forgotten:", 0) == 0 || !entry.second.is_number()) return true;
    const double deadline = entry.second.template get<double>();
    return !std::isfinite(deadline) || deadline <= nowMs;
  });
  // No delay is longer than a boss's: a later deadline comes from a clock that was set back.
  for (auto& entry : entries)
    if (std::isfinite(latest) && entry.second.template get<double>() > latest) entry.second = latest;
}

// --- the level rule ---

namespace {

// Cuts a level into 1..EXPEDITION_MAX_LEVEL and drops the fraction, so 7.9 becomes 7.
// getTotalXpForLevel relies on this for a valid table index.
double recordClampLevel(double level) {
  if (!std::isfinite(level) || level < 1) return 1;
  return std::min(EXPEDITION_MAX_LEVEL, std::floor(level));
}

// Cumulative XP by level: entry L-1 holds the XP needed to reach level L.
std::vector<double>& expeditionXpTable() {
  // Lives for the whole program and is shared by each call. It starts with level 1, which needs 0
  // XP.
  static std::vector<double> table{0};
  return table;
}

}  // namespace

double getXpRequirementForLevel(double level) {
  // XP needed to go from this level to the next. The exponent is quadratic in log10 of the level:
  // level 1 gives 10^2 = 100, level 2 gives 130, and level 10 gives 10^3.667, floored to 4641.
  const double l = recordClampLevel(level);
  const double lg = std::log10(l);
  const double exponent = 2 - lg / 6 + (11.0 / 6) * lg * lg;
  return std::max(1.0, std::floor(std::pow(10, exponent)));
}

double getTotalXpForLevel(double level) {
  const size_t l = static_cast<size_t>(recordClampLevel(level));
  std::vector<double>& table = expeditionXpTable();
  // The table size is also the highest level it covers, so that level's requirement leads to the
  // next entry. For level 3 it appends 0 + 100 = 100, then 100 + 130 = 230, and returns 230. Later
  // calls for lower levels only read.
  while (table.size() < l) {
    const double next = static_cast<double>(table.size());
    table.push_back(table.back() + getXpRequirementForLevel(next));
  }
  return table[l - 1];
}

// The last total that still fits in the top level. The first call fills the table up to the level
// cap, which is why recordSanitizeProgress tries a cheap bound before it.
double getMaxTrackedXp() {
  return getTotalXpForLevel(EXPEDITION_MAX_LEVEL) + getXpRequirementForLevel(EXPEDITION_MAX_LEVEL) - 1;
}

// Finds the highest level whose starting total is reached. `hi` doubles until the level after it
// is out of reach, so the table grows only about as far as needed; a binary search follows. A
// total of 250 stops at hi 4, tries 3 (230, reached) and 4 (447, not reached), and ends at level 3
// with 20 of 217 XP.
ExpeditionProgress buildProgressFromTotalXp(double totalXp, const std::vector<std::string>& abilities) {
  const double total = std::isfinite(totalXp) ? std::max(0.0, std::floor(totalXp)) : 0;
  double lo = 1;
  double hi = 2;
  while (hi < EXPEDITION_MAX_LEVEL && getTotalXpForLevel(hi + 1) <= total) hi = std::min(EXPEDITION_MAX_LEVEL, hi * 2);
  while (lo < hi) {
    // Rounded up so that `lo = mid` always moves forward; rounded down, lo 3 and hi 4 would give 3
    // forever.
    const double mid = std::floor((lo + hi + 1) / 2);
    if (getTotalXpForLevel(mid) <= total) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  ExpeditionProgress p;
  p.level = lo;
  p.xpToNextLevel = getXpRequirementForLevel(lo);
  // The cap matters at the top level, where the surplus has no next level to go to. The total
  // itself is kept in full.
  p.xp = std::min(std::max(0.0, total - getTotalXpForLevel(lo)), std::max(0.0, p.xpToNextLevel - 1));
  p.totalXpEarned = total;
  p.unlockedAbilities = abilities;
  p.levelUpPulse = false;
  return p;
}

// Version 2 placed levels on a square curve; other versions passed here use the sum of per-level
// costs below.
double estimateTotalXpFromProgress(double level, double xp, double version) {
  const double l = recordClampLevel(level);
  const double x = std::isfinite(xp) && xp > 0 ? std::floor(xp) : 0;
  if (version == 2) {
    constexpr double kScale = 197097966796.0;
    // 9801 is 99 * 99, so level 100 starts exactly at kScale and level 1 at 0. XP is held one
    // below the start of the next level, so the estimate can't pass into it.
    const double reached = std::floor(kScale * ((l - 1) * (l - 1)) / 9801);
    const double next = std::floor(kScale * (l * l) / 9801);
    return reached + std::min(x, std::max(0.0, next - reached - 1));
  }
  // Adds up the cost of each level already completed. Level 3 with 40 XP gives 100 + 2828 + 40 =
  // 2968.
  double total = 0;
  for (double i = 1; i < l; ++i) total += i == 1 ? 100 : std::max(1.0, std::floor(1000 * std::pow(i, 1.5)));
  return total + x;
}

double normalizeSaveVersion(const Json& version) {
  if (!version.is_number()) return 0;
  const double v = version.get<double>();
  return std::isfinite(v) && v > 0 ? std::floor(v) : 0;
}

// Joins the parts with colons, as in "boss:28:9:" plus the suffix. migrateArchivistEncounter and
// normalizeRespawnCooldowns match on the start of stored keys, so a changed layout would miss
// deadlines already saved.
std::string expeditionRespawnKey(std::string_view kind, int mapId, int floor, std::string_view suffix) {
  std::string key(kind);
  key += ':';
  key += std::to_string(mapId);
  key += ':';
  key += std::to_string(floor);
  key += ':';
  key += suffix;
  return key;
}

// Takes the key of the totals, while chestSlot takes a rarity: "chests" here is "common" there. An
// unknown key gives nullptr.
double* expeditionResourceSlot(ExpeditionResourceTotals& totals, std::string_view key) {
  if (key == "twigs") return &totals.twigs;
  if (key == "seeds") return &totals.seeds;
  if (key == "shinies") return &totals.shinies;
  if (key == "chests") return &totals.chests;
  if (key == "uncommonChests") return &totals.uncommonChests;
  if (key == "rareChests") return &totals.rareChests;
  if (key == "epicChests") return &totals.epicChests;
  if (key == "legendaryChests") return &totals.legendaryChests;
  return nullptr;
}

}  // namespace qwib
