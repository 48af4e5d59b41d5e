#pragma once
// `state.expedition`: the typed record the expedition manager owns (its progress,
// totals, chest stock, respawn deadlines, statistics), its normaliser with the
// migrations of older saves, the parrot's level rule, and the parts the load
// sequence needs before the manager exists (the one-time reset of the expedition
// rework). Keys the record does not model are kept and written back.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

struct ParrotState;

inline constexpr double EXPEDITION_SAVE_VERSION = 3;
// XP needed to leave level 1.
inline constexpr double EXPEDITION_LEVEL_ONE_XP = 100;
inline constexpr int EXPEDITION_MAX_FLOOR = 9;
// The level rule stops growing here.
inline constexpr double EXPEDITION_MAX_LEVEL = 100000;
// The largest count a save keeps exact (Number.MAX_SAFE_INTEGER); a stored count above
// it is damage, not progress.
inline constexpr double EXPEDITION_MAX_COUNT = 9007199254740991.0;
inline constexpr double EXPEDITION_BOSS_RESPAWN_SECONDS = 480;
inline constexpr double EXPEDITION_ELITE_RESPAWN_SECONDS = 300;
inline constexpr double ARCHIVIST_ENCOUNTER_VERSION = 1;

// The chest rarities, in their order.
inline constexpr std::array<std::string_view, 5> kExpeditionChestRarities = {"common", "uncommon", "rare", "epic",
                                                                             "legendary"};
// The kill statistics kept per enemy type.
inline constexpr std::array<std::string_view, 10> kQuestTrackedEnemyTypes = {
    "masked-forest-spirit", "twig-blight",        "giant-fly",     "harpy", "cobra", "witch", "anubis",
    "fishfolk-whipe",       "fishfolk-inkbender", "fishfolk-brute"};

// True for an object whose `saveVersion` (floored; missing, negative or not finite
// counting as 0) is below 1.
bool shouldApplyExpeditionReworkReset(const Json& expedition);

// What the rework reset changes: the parrot, the saved expedition record and the
// tutorial flags of the first floor.
struct ExpeditionReworkTargets {
  ParrotState& parrot;
  std::optional<Json>& expedition;
  bool& hasMetMonsterInExpedition;
  bool& hasSeenExpeditionFloor1Tutorial;
  std::optional<bool>& hasSeenSacrificeRoomTutorial;
};

// Snapshots what the parrot had ("expedition-rework") when it had anything, then
// empties its inventory and slots and resets its and the expedition's progress.
void applyExpeditionReworkInventoryReset(const ExpeditionReworkTargets& state, double nowMs);

// Whether the saved record holds a run in progress (`activeRun` a record).
bool hasActiveExpeditionRun(const std::optional<Json>& expedition);

// --- the record ---

// Name -> number in the stored order (respawn deadlines, kill counts by floor or type).
// Values that are not numbers are kept as they came until a normaliser rules on them.
class ExpeditionNumberMap {
 public:
  double get(std::string_view key, double fallback = 0) const;
  bool has(std::string_view key) const;
  void set(std::string_view key, double value);
  void add(std::string_view key, double amount);
  bool erase(std::string_view key);
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<std::pair<std::string, Json>>& entries() const { return entries_; }
  std::vector<std::pair<std::string, Json>>& entries() { return entries_; }

 private:
  std::vector<std::pair<std::string, Json>> entries_;
};
bool readValue(const Json& in, ExpeditionNumberMap& out);
Json toJson(const ExpeditionNumberMap& value);

struct ExpeditionProgress {
  double level = 1;
  double xp = 0;
  double xpToNextLevel = EXPEDITION_LEVEL_ONE_XP;
  double totalXpEarned = 0;  // the authority: level and xp follow from it
  std::vector<std::string> unlockedAbilities;
  bool levelUpPulse = false;
  RecordKeys keys;
};

// Banked run loot; the five chest keys are the material chest stock.
struct ExpeditionResourceTotals {
  double twigs = 0;
  double seeds = 0;
  double shinies = 0;
  double chests = 0;
  double uncommonChests = 0;
  double rareChests = 0;
  double epicChests = 0;
  double legendaryChests = 0;
  RecordKeys keys;

  // The material chest count of a rarity ("common" .. "legendary"); 0 (null) for another name.
  double chestCount(std::string_view rarity) const;
  double* chestSlot(std::string_view rarity);
};

// Equipment chests per rarity.
struct ExpeditionChestCounts {
  double common = 0;
  double uncommon = 0;
  double rare = 0;
  double epic = 0;
  double legendary = 0;
  RecordKeys keys;

  // Of a rarity; 0 (null) for another name.
  double count(std::string_view rarity) const;
  double* slot(std::string_view rarity);
};

struct ExpeditionInfoPanel {
  bool visible = false;
  RecordKeys keys;
};

struct ExpeditionLootCarry {
  double aura = 0;
  RecordKeys keys;
};

struct ExpeditionQuestStats {
  ExpeditionNumberMap killsByFloor;       // "1".."9"
  ExpeditionNumberMap bossClearsByFloor;  // "1".."9"
  ExpeditionNumberMap killsByEnemyType;   // the tracked types
  RecordKeys keys;
};

struct ExpeditionState {
  double saveVersion = EXPEDITION_SAVE_VERSION;
  ExpeditionNumberMap enemyRespawnCooldowns;  // respawn key -> epoch-ms deadline
  bool unlocked = false;
  ExpeditionProgress progress;
  double totalRuns = 0;
  double successfulRuns = 0;
  double totalEnemiesDefeated = 0;
  ExpeditionResourceTotals totalResourcesCollected;
  ExpeditionChestCounts equipmentChests;
  double bestSurvivalTime = 0;
  double highestWaveReached = 0;
  double highestFloorReached = 1;
  Json activeRun = nullptr;  // a loaded run is folded in and dropped: always null here
  Json upgrades = Json::object();
  bool isAutoAttack = false;
  ExpeditionInfoPanel infoPanel;
  Json sacrifice;  // kept as stored (its milestones read it)
  ExpeditionLootCarry lootQuantityCarry;
  ExpeditionQuestStats questStats;
  Json questMerchant = Json::object();  // kept as stored (the quest merchant owns it)
  // Keys added after the defaults.
  std::optional<double> archivistEncounterVersion;
  std::optional<bool> archivistDefeated;
  std::optional<bool> hasSeenFloorNineAftermath;
  std::optional<bool> hasRescuedCastleMonster;
  std::optional<bool> nightStorySeen;
  std::optional<Json> mythicSacrifice;
  std::optional<double> parrotTotemCooldownUntil;
  RecordKeys keys;
};

// The total of a resource by its stored key ("twigs", "chests", "rareChests" ...); null for another key.
double* expeditionResourceSlot(ExpeditionResourceTotals& totals, std::string_view key);

bool readValue(const Json& in, ExpeditionProgress& out);
Json toJson(const ExpeditionProgress& value);
bool readValue(const Json& in, ExpeditionResourceTotals& out);
Json toJson(const ExpeditionResourceTotals& value);
bool readValue(const Json& in, ExpeditionChestCounts& out);
Json toJson(const ExpeditionChestCounts& value);
bool readValue(const Json& in, ExpeditionInfoPanel& out);
Json toJson(const ExpeditionInfoPanel& value);
bool readValue(const Json& in, ExpeditionLootCarry& out);
Json toJson(const ExpeditionLootCarry& value);
bool readValue(const Json& in, ExpeditionQuestStats& out);
Json toJson(const ExpeditionQuestStats& value);
bool readValue(const Json& in, ExpeditionState& out);
Json toJson(const ExpeditionState& value);

// The record of a new game.
ExpeditionState createDefaultExpeditionState();
// The sacrifice record of a new game.
Json createDefaultSacrificeRecord();

// Turns any stored value (null, another type, an older or damaged record) into a
// valid record, `nowMs` being the wall clock; never throws. In order: defaults, a
// stored run's loot folded into the totals (legacy chest names read, the largest
// value winning), the run dropped, the level migration of versions below 3, the
// progress rebuilt from its total, the counts, respawn deadlines (after the
// archivist's migration), carry and statistics repaired, the deepest floor recovered
// from the statistics.
ExpeditionState ensureExpeditionState(const Json& stored, double nowMs);

// A count read from storage: a finite number in 0..EXPEDITION_MAX_COUNT, floored; else 0.
double sanitizeExpeditionCount(double value);
// The archivist counts as defeated from encounter version 1 on.
bool isArchivistDefeated(const ExpeditionState& state);
// Below encounter version 1: version 1 and the floor-9 story flags false. Then (or when
// the archivist is defeated) the floor-9 boss deadlines go.
void migrateArchivistEncounter(ExpeditionState& state);
// Keeps the non-empty keys (none of the removed forgotten world's) whose deadline is a
// finite time after `nowMs`, each at most one boss delay away.
void normalizeRespawnCooldowns(ExpeditionState& state, double nowMs);

// --- the level rule ---

// XP needed to leave level `level` (floored, 1..EXPEDITION_MAX_LEVEL).
double getXpRequirementForLevel(double level);
// XP needed to reach `level` from level 1: the requirements of the levels below it.
double getTotalXpForLevel(double level);
// The most XP the level rule can hold: all of the last level but one point.
double getMaxTrackedXp();
// The progress of a total: its level by search, the rest as xp (below the level's requirement).
ExpeditionProgress buildProgressFromTotalXp(double totalXp, const std::vector<std::string>& abilities = {});
// The total a progress stored under an older rule (`version` 2, or below) stands for.
double estimateTotalXpFromProgress(double level, double xp, double version);
// A stored version as an integer: floored, 0 when negative, missing or not finite.
double normalizeSaveVersion(const Json& version);

// --- respawn keys ---

// "<kind>:<mapId>:<floor>:<suffix>"; the primary boss has the suffix "primary", elites
// "group:<i>" or "fallback:0".
std::string expeditionRespawnKey(std::string_view kind, int mapId, int floor, std::string_view suffix);

}  // namespace qwib
