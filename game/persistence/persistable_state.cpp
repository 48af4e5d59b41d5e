/*
 * Turns a game state into the form that is saved. Resources are filled in, an unfinished
 * expedition run is folded into the lasting totals and then dropped, and older sacrifice records
 * are converted to one set of keys. The small readers treat a missing or mistyped member as zero
 * or an empty record, so a damaged save still gives a complete result. A separate step copies the
 * lasting expedition records to the top level of the state.
 */
#include "game/persistence/persistable_state.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "game/base/amounts.h"

namespace qwib {

namespace {

constexpr const char* kStoredResources[] = {"popcorn",        "goldenPopcorn",   "echoPopcorn", "goldenFeathers",
                                            "sunflowerSeeds", "monetariaMoneta", "twigs",       "bruteOre"};

struct TotalCounter {
  const char* name;
  std::vector<const char*> olderNames;
};
const std::vector<TotalCounter>& totalCounters() {
  static const std::vector<TotalCounter> counters = {
      {"twigs", {}},
      {"seeds", {}},
      {"shinies", {}},
      {"chests", {"commonChests", "common", "chest"}},
      {"uncommonChests", {"uncommonChest", "uncommonChests", "uncommon"}},
      {"rareChests", {"rareChest", "rareChests", "rare"}},
      {"epicChests", {"epicChest", "epicChests", "epic"}},
      {"legendaryChests", {"legendaryChest", "legendaryChests", "legendary"}},
  };
  return counters;
}

constexpr const char* kChestRarities[] = {"common", "uncommon", "rare", "epic", "legendary"};

double largestCount(const Json& record, std::initializer_list<const char*> keys) {
  double best = 0;
  for (const char* key : keys) best = std::max(best, readCount(memberOf(record, key)));
  return best;
}

double largestAmount(const Json& record, std::initializer_list<const char*> keys) {
  double best = 0;
  for (const char* key : keys) best = std::max(best, readPositiveAmount(memberOf(record, key)));
  return best;
}

// The older names count only when the current one reads 0, and then the largest wins, not the sum:
// chests 0, commonChests 4 and common 3 give 4, while chests 2 and commonChests 9 give 2.
double readTotal(const Json& record, const TotalCounter& counter) {
  double value = readCount(memberOf(record, counter.name));
  if (value == 0)
    for (const char* older : counter.olderNames) value = std::max(value, readCount(memberOf(record, older)));
  return value;
}

// Takes the largest count among the flat spellings and the nested records, so one count stored
// under several keys is not added twice. The rarity must begin with a lowercase ASCII letter for
// the capital to come out right.
double readEquipmentChests(const Json& record, const std::string& r) {
  std::string R = r;
  R[0] = static_cast<char>(R[0] - 'a' + 'A');
  double best = 0;
  for (const std::string& key :
       {r, r + "ArtifactChest", r + "ArtifactChests", r + "EquipmentChest", r + "EquipmentChests", R + "ArtifactChest",
        R + "ArtifactChests", R + "EquipmentChest", R + "EquipmentChests"})
    best = std::max(best, readCount(memberOf(record, key.c_str())));
  for (const char* sub : {"artifactChests", "artifactChestCounts", "equipmentChestCounts"})
    if (const Json* inner = memberOf(record, sub)) best = std::max(best, readCount(memberOf(*inner, r.c_str())));
  return best;
}

// The result may refer into the value passed in, so it lives no longer than that value; the
// fallback is a shared static.
const Json& recordOrEmpty(const Json* value) {
  static const Json empty = Json::object();
  return value && value->is_object() ? *value : empty;
}

// Halves up, as Math.round.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

}  // namespace

// Null for a non-object as well as for a missing key.
const Json* memberOf(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

// Whole and never negative: 2.9 gives 2, while -3, infinity or the text "5" gives 0.
double readCount(const Json* value) {
  if (!value || !value->is_number()) return 0;
  const double v = value->get<double>();
  return std::isfinite(v) && v > 0 ? std::floor(v) : 0;
}

double readPositiveAmount(const Json* value) {
  if (!value || !value->is_number()) return 0;
  const double v = value->get<double>();
  return std::isfinite(v) && v > 0 ? v : 0;
}

Json normalizeSacrificeRecord(const Json& stored) {
  const Json& s = recordOrEmpty(&stored);
  // A record on the current milestone scale is the milestones' own: its counts are not the old ones.
  if (const Json* version = memberOf(s, "commonMilestoneProgressVersion");
      version && version->is_number() && version->get<double>() >= 3)
    return s;
  double a =
      largestCount(s, {"skillPointsSacrificed", "spiritTrashSacrificed", "spiritTrashSacrifice", "trashSacrificed"});
  // Small counts are lifted to the larger scale: 45 becomes 1000 and 250 becomes 25000. Counts
  // below 10 or from 1000 up stay as they are.
  if (a >= 100 && a <= 999)
    a = 25000;
  else if (a >= 10 && a <= 99)
    a = 1000;
  // The stored bonus implies a least count, so a record whose count was lost still recovers one:
  // bonus 4 with count 0 gives 150000.
  const double bonus = largestAmount(s, {"multiplierBonus", "sacrificeMultiplierBonus", "sacrificeMultiplier"});
  const double b = bonus >= 8     ? 2000000
                   : bonus >= 5   ? 500000
                   : bonus >= 4   ? 150000
                   : bonus >= 2   ? 25000
                   : bonus >= 0.1 ? 1000
                                  : 0;
  const double p = std::max(a, b);

  const double seed =
      largestAmount(s, {"seedMultiplierBonus", "sacrificeSeedMultiplierBonus", "sacrificeSeedMultiplier"});
  const double chest = largestAmount(s, {"chestChanceBonus", "sacrificeChestChanceBonus", "sacrificeChestChance"});
  // A bonus may be stored as a multiplier or a fraction: seed 1.25 and 0.25 both give 25. For
  // chests, 12 and 0.12 both give 120.
  const double fromSeed = seed == 0 ? 0 : roundHalfUp(seed > 1 ? 100 * (seed - 1) : 100 * seed);
  const double fromChest = chest == 0 ? 0 : roundHalfUp(chest > 1 ? 10 * chest : 1000 * chest);
  const double m =
      std::max({largestCount(s, {"rareSpiritTrashSacrificed", "rareSpiritTrashSacrifice", "rareTrashSacrificed"}),
                fromSeed, fromChest});

  Json out = s;
  out["skillPointsSacrificed"] = p;
  out.erase("spiritTrashSacrificed");
  out["rareSpiritTrashSacrificed"] = m;
  const Json* unlocked = memberOf(s, "commonMilestoneExpansionUnlocked");
  out["commonMilestoneExpansionUnlocked"] =
      (unlocked && unlocked->is_boolean() && unlocked->get<bool>()) || p >= 500000;
  // Each bonus written here reads back as a count no larger than p, so converting the result again
  // keeps p.
  out["multiplierBonus"] = p >= 2000000 ? 8 : p >= 500000 ? 5 : p >= 150000 ? 4 : p >= 1000 ? 1 : 0;
  out["seedMultiplierBonus"] = 0.01 * m;
  out["chestChanceBonus"] = 0.001 * m;
  return out;
}

Json createPersistableState(Json state) {
  Json p = state.is_object() ? std::move(state) : Json::object();
  p["saveVersion"] = kCurrentSaveVersion;

  Json resources = recordOrEmpty(memberOf(p, "resources"));
  for (const char* key : kStoredResources) {
    // Copied before setResource writes to the same record; a missing resource starts at 0.
    const Json current = resources.contains(key) ? resources[key] : Json(0);
    setResource(resources, key, current);
  }
  p["resources"] = std::move(resources);

  auto stored = p.find("expedition");
  if (stored == p.end()) return p;
  // Taken out (p["expedition"] is set again below); copies below: writing members of `expedition`
  // may move what a reference into it pointed at.
  Json expedition = stored->is_object() ? std::move(*stored) : Json::object();
  expedition.erase("forgottenWorld");
  // Copied before activeRun is cleared, since the totals and chests below still read from it.
  const Json run = recordOrEmpty(memberOf(expedition, "activeRun"));

  // Fractions are cut off and the range is 1 to kMaxExpeditionFloor: 7.9 gives 7 and 0 gives 1. A
  // missing or non-finite value also gives 1, not the cap.
  double floor = 1;
  if (const Json* reached = memberOf(expedition, "highestFloorReached"); reached && reached->is_number()) {
    const double v = reached->get<double>();
    if (std::isfinite(v)) floor = std::clamp(std::trunc(v), 1.0, static_cast<double>(kMaxExpeditionFloor));
  }
  expedition["highestFloorReached"] = static_cast<int>(floor);

  Json cooldowns = Json::object();
  for (const auto& [key, value] : recordOrEmpty(memberOf(expedition, "enemyRespawnCooldowns")).items())
    if (key.rfind("forgotten:", 0) != 0) cooldowns[key] = value;
  expedition["enemyRespawnCooldowns"] = std::move(cooldowns);

  const Json storedTotals = recordOrEmpty(memberOf(expedition, "totalResourcesCollected"));
  const Json& collected = recordOrEmpty(memberOf(run, "collectedResources"));
  Json totals = storedTotals;
  // Stored twigs 10 and 4 from the run give 14. Members without a counter keep their stored value.
  for (const TotalCounter& counter : totalCounters())
    totals[counter.name] = readTotal(storedTotals, counter) + readTotal(collected, counter);
  expedition["totalResourcesCollected"] = std::move(totals);

  const Json storedChests = recordOrEmpty(memberOf(expedition, "equipmentChests"));
  const Json& runChests = recordOrEmpty(memberOf(run, "equipmentChestsCollected"));
  Json chests = storedChests;
  for (const char* r : kChestRarities)
    chests[r] = readEquipmentChests(storedChests, r) + readEquipmentChests(runChests, r);
  expedition["equipmentChests"] = std::move(chests);

  // A missing record is passed as null and comes back with its counts at zero.
  expedition["sacrifice"] =
      normalizeSacrificeRecord(expedition.contains("sacrifice") ? expedition["sacrifice"] : Json());
  // Its loot is now in the totals, so the run must go: left in place, it would be added again on
  // the next pass.
  expedition["activeRun"] = nullptr;
  expedition["infoPanel"] = Json{{"visible", false}};
  p["expedition"] = std::move(expedition);
  return p;
}

// A state without an expedition returns unchanged. The backup is finished before the state is
// written, because the expedition pointer refers into that state.
Json withExpeditionBackup(Json state) {
  const Json* expedition = memberOf(state, "expedition");
  if (!expedition) return state;
  Json backup = Json::object();
  for (const char* key : {"totalResourcesCollected", "equipmentChests", "sacrifice"})
    backup[key] = recordOrEmpty(memberOf(*expedition, key));
  state["__expeditionPersistent"] = std::move(backup);
  return state;
}

}  // namespace qwib
