/*
 * Brings an older JSON save up to the current version by editing it in place, and rebuilds the
 * aquarium record from saved and default values. migrateSave walks a table of steps in ascending
 * order, runs those whose target is above the save's version and stamps the version after each
 * one. The steps share no state but the save itself, so a later step sees what earlier ones wrote.
 * Fields may be missing or of the wrong type, so the helpers check the shape before they read or
 * change anything. normalizeAquarium stands outside the version table and returns a new record
 * instead of editing its input.
 */
#include "game/persistence/save_migrations.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/base/amounts.h"
#include "game/persistence/persistable_state.h"

namespace qwib {

namespace {

// Accepts a null pointer, so the result of memberOf can be tested directly.
bool isRecord(const Json* v) { return v && v->is_object(); }
// Only a real boolean true counts; a number 1 or a string does not.
bool isTrue(const Json* v) { return v && v->is_boolean() && v->get<bool>(); }

// Gives an empty object for a missing or wrongly typed member, so callers can merge into the
// result without checking it.
Json recordCopy(const Json* v) { return isRecord(v) ? *v : Json::object(); }

constexpr const char* kTotalCounters[] = {"twigs",          "seeds",      "shinies",    "chests",
                                          "uncommonChests", "rareChests", "epicChests", "legendaryChests"};
constexpr const char* kRarities[] = {"common", "uncommon", "rare", "epic", "legendary"};

// The backup's fields overwrite the target's, then each listed key gets the larger of the two
// counts. The copy in `before` is needed because the first loop has already overwritten the
// target: with 40 seeds in the target and 25 in the backup, the loop leaves 25 and the last step
// restores 40. Taking the maximum, not the sum, keeps progress that is stored twice from counting
// double.
void mergeCounts(Json& target, const Json& backup, std::initializer_list<const char*> keys) {
  const Json before = target;
  for (const auto& [key, value] : backup.items()) target[key] = value;
  for (const char* key : keys)
    target[key] = std::max(readCount(memberOf(before, key)), readCount(memberOf(backup, key)));
}

// Combines two sacrifice records so that neither loses progress: amounts take the larger value,
// and an unlock holds if either record has it.
void mergeSacrifice(Json& target, const Json& backup) {
  const Json before = target;
  for (const auto& [key, value] : backup.items()) target[key] = value;
  double skill = 0;
  // The same quantity may stand under either of two names in either record, so the largest of four
  // values wins. For example, 30 under the second name in the target and 20 under the first in the
  // backup give 30.
  for (const Json* record : {&before, &backup})
    for (const char* key : {"skillPointsSacrificed", "spiritTrashSacrificed"})
      skill = std::max(skill, readCount(memberOf(*record, key)));
  target["skillPointsSacrificed"] = skill;
  // Its value now lives in skillPointsSacrificed. The erase also covers a field just copied in
  // from the backup.
  target.erase("spiritTrashSacrificed");
  target["rareSpiritTrashSacrificed"] = std::max(readCount(memberOf(before, "rareSpiritTrashSacrificed")),
                                                 readCount(memberOf(backup, "rareSpiritTrashSacrificed")));
  for (const char* key : {"multiplierBonus", "seedMultiplierBonus", "chestChanceBonus"})
    target[key] = std::max(readPositiveAmount(memberOf(before, key)), readPositiveAmount(memberOf(backup, key)));
  for (const char* key : {"commonMilestoneExpansionUnlocked", "commonMilestoneEvo5Unlocked"})
    target[key] = isTrue(memberOf(before, key)) || isTrue(memberOf(backup, key));
}

// Catch ids no longer in the game, each with the moneta paid per removed catch. The map is static
// because removedMoneta hands out pointers into it.
const std::map<std::string, double>& removedCatches() {
  static const std::map<std::string, double> ids = {
      {"bolt_screw", 1000},
      {"junk_boot", 1000},
      {"junk_apple", 1000},
      {"junk_net", 1000},
      {"junk_seaweed", 1000},
      {"junk_pipe", 1000},
      {"junk_moss_clump", 1000},
      {"junk_stone_grey", 1000},
      {"junk_sea_ribbons", 1000},
      {"junk_sea_vine", 1000},
      {"junk_bottle_jar", 1000},
      {"junk_bottle_potion", 1000},
      {"junk_boots_pair", 1000},
      {"junk_spectacles", 1000},
      {"junk_stone_fragment", 1000},
      {"junk_shell_conch", 1000},
      {"treasure_chest_wood", 500},
      {"treasure_chest_mossy", 1500},
      {"treasure_ring", 2500},
      {"treasure_gem_amethyst", 3500},
      {"treasure_chest_iron", 4000},
      {"treasure_gem_ruby", 4500},
      {"treasure_chalice", 5000},
      {"treasure_chest_gold", 12000},
      {"treasure_chest_royal", 45000},
      {"treasure_crown", 150000},
  };
  return ids;
}

// The moneta of a removed id (a trailing "__shiny" dropped), or nothing.
const double* removedMoneta(const Json& id) {
  if (!id.is_string()) return nullptr;
  std::string text = id.get<std::string>();
  constexpr std::string_view shiny = "__shiny";
  // The length is compared first so that the subtraction cannot wrap around for short ids.
  // "junk_boot__shiny" becomes "junk_boot" and pays the same 1000 as the plain catch.
  if (text.size() >= shiny.size() && text.compare(text.size() - shiny.size(), shiny.size(), shiny) == 0)
    text.resize(text.size() - shiny.size());
  auto it = removedCatches().find(text);
  return it == removedCatches().end() ? nullptr : &it->second;
}
bool isRemoved(const Json& id) { return removedMoneta(id) != nullptr; }

// Keeps the order of the remaining ids. A missing key or a value that is not an array is left as
// it is.
void dropIds(Json& record, const char* key) {
  if (!record.contains(key) || !record[key].is_array()) return;
  Json kept = Json::array();
  for (const Json& id : record[key])
    if (!isRemoved(id)) kept.push_back(id);
  record[key] = std::move(kept);
}

// Works on records keyed by catch id. Erasing invalidates the iterator, so the loop goes on from
// the one erase returns.
void dropKeys(Json* record) {
  if (!isRecord(record)) return;
  for (auto it = record->begin(); it != record->end();)
    it = isRemoved(Json(it.key())) ? record->erase(it) : std::next(it);
}

// A single removed fish among the requirements is enough, and the caller then drops the whole
// contract.
bool holdsRemovedFish(const Json& contract) {
  const Json* requirements = memberOf(contract, "requirements");
  if (!requirements || !requirements->is_array()) return false;
  for (const Json& requirement : *requirements)
    if (const Json* fish = memberOf(requirement, "fishId"); fish && isRemoved(*fish)) return true;
  return false;
}

// The summary becomes null and its key stays. Only the rarity "junk" is cleared; other summaries
// are kept.
void dropJunkSummary(Json& record, const char* key) {
  const Json* summary = memberOf(record, key);
  if (isRecord(summary)) {
    const Json* rarity = memberOf(*summary, "rarity");
    if (rarity && *rarity == "junk") record[key] = nullptr;
  }
}

// Only fills a gap: a stored value, even false, wins over the derived one.
void ensureSeenFlag(Json& save, const char* key, bool value) {
  if (!save.contains(key) || save[key].is_null()) save[key] = value;
}

// A save without a nest gets none here, and an existing cultivation record is kept as it is.
void addNestCultivation(Json& save) {
  Json* nest = save.contains("nest") ? &save["nest"] : nullptr;
  if (!isRecord(nest) || isRecord(memberOf(*nest, "cultivation"))) return;
  (*nest)["cultivation"] = Json{{"treeBoxCount", 0},
                                {"treeBoxes", Json::array()},
                                {"specialUpgrades", {{"fertilizer", false}, {"wateringWell", false}}}};
}

// Twigs are held in two places, and both are zeroed so they agree. A missing resources record is
// created, but a missing nest is not.
void resetTwigs(Json& save) {
  if (!save.contains("resources") || !save["resources"].is_object()) save["resources"] = Json::object();
  setResource(save["resources"], "twigs", 0);
  if (save.contains("nest") && save["nest"].is_object()) {
    Json& nest = save["nest"];
    if (!nest.contains("resources") || !nest["resources"].is_object()) nest["resources"] = Json::object();
    nest["resources"]["twigs"] = 0;
  }
}

}  // namespace

// The cap comes before the cast because converting a double outside int's range is undefined. A
// version of 5e12 reads as 1000000000, which lies above every step's target.
int saveVersionOf(const Json& save) {
  const double v = readCount(memberOf(save, "saveVersion"));
  return v > 1e9 ? 1000000000 : static_cast<int>(v);
}

// Recognizes backups by content, not by name: a top-level object other than "expedition" that
// holds one of the three records is merged into the expedition and then removed from the save.
void restoreExpeditionBackup(Json& save) {
  // Keys are collected first and erased at the end, since erasing during the loop would break the
  // iteration.
  std::vector<std::string> collected;
  for (const auto& [key, value] : save.items()) {
    if (key == "expedition" || !value.is_object()) continue;
    if (isRecord(memberOf(value, "totalResourcesCollected")) || isRecord(memberOf(value, "equipmentChests")) ||
        isRecord(memberOf(value, "sacrifice")))
      collected.push_back(key);
  }
  if (!collected.empty()) {
    // Starts from the existing expedition, so its other fields survive. The three merged records
    // are written back even if some of them are empty.
    Json expedition = recordCopy(memberOf(save, "expedition"));
    Json totals = recordCopy(memberOf(expedition, "totalResourcesCollected"));
    Json chests = recordCopy(memberOf(expedition, "equipmentChests"));
    Json sacrifice = recordCopy(memberOf(expedition, "sacrifice"));
    for (const std::string& key : collected) {
      const Json& backup = save[key];
      if (const Json* t = memberOf(backup, "totalResourcesCollected"); isRecord(t))
        mergeCounts(
            totals, *t,
            {"twigs", "seeds", "shinies", "chests", "uncommonChests", "rareChests", "epicChests", "legendaryChests"});
      if (const Json* c = memberOf(backup, "equipmentChests"); isRecord(c))
        mergeCounts(chests, *c, {"common", "uncommon", "rare", "epic", "legendary"});
      if (const Json* s = memberOf(backup, "sacrifice"); isRecord(s)) mergeSacrifice(sacrifice, *s);
    }
    expedition["totalResourcesCollected"] = std::move(totals);
    expedition["equipmentChests"] = std::move(chests);
    expedition["sacrifice"] = std::move(sacrifice);
    save["expedition"] = std::move(expedition);
  }
  for (const std::string& key : collected) save.erase(key);
  // Removed even when it held none of the three records and so was not collected.
  save.erase("__expeditionPersistent");
}

// Strips removed catches from the places in the save that refer to them and pays moneta for those
// in the inventory. The version table runs it twice, at 2 and at 6; the second run pays nothing
// for entries the first one already took out.
void removeJunkAndTreasureCatches(Json& save) {
  double compensation = 0;
  if (save.contains("fishInventory") && save["fishInventory"].is_array()) {
    Json kept = Json::array();
    for (const Json& entry : save["fishInventory"]) {
      const Json* id = memberOf(entry, "fishId");
      if (const double* moneta = id ? removedMoneta(*id) : nullptr) {
        // Only inventory entries are paid for, by count: 3 of treasure_ring at 2500 add 7500. The
        // lists and records below just lose the id.
        compensation += readCount(memberOf(entry, "count")) * *moneta;
        continue;
      }
      kept.push_back(entry);
    }
    save["fishInventory"] = std::move(kept);
  }
  for (const char* key : {"discoveredFish", "discoveredShinyFish", "lockedFish", "activeFishIds"}) dropIds(save, key);
  if (save.contains("fishWeightRecords")) {
    // Weight records come in two shapes, an object keyed by id or an array of entries with a
    // fishId, and both are filtered.
    Json& records = save["fishWeightRecords"];
    if (records.is_object()) dropKeys(&records);
    if (records.is_array()) {
      Json kept = Json::array();
      for (const Json& r : records)
        if (const Json* id = memberOf(r, "fishId"); !(id && isRemoved(*id))) kept.push_back(r);
      records = std::move(kept);
    }
  }
  if (save.contains("activeFishId") && isRemoved(save["activeFishId"])) save["activeFishId"] = nullptr;
  if (save.contains("activeFishBuffs")) dropKeys(&save["activeFishBuffs"]);

  if (save.contains("aquarium") && save["aquarium"].is_object()) {
    Json& aquarium = save["aquarium"];
    for (const char* key : {"housedFish", "researchedFishCounts", "releasedShinyFishes", "releasedShinyWeightsKg"})
      if (aquarium.contains(key)) dropKeys(&aquarium[key]);
    if (aquarium.contains("market") && aquarium["market"].is_object()) {
      for (const char* key : {"contractOffers", "acceptedContracts"}) {
        // Indexing a missing key inserts a null, so the branch below erases it again and no empty
        // key is left behind. Other values that are not arrays stay untouched.
        Json& list = aquarium["market"][key];
        if (!list.is_array()) {
          if (list.is_null()) aquarium["market"].erase(key);
          continue;
        }
        Json kept = Json::array();
        for (const Json& contract : list)
          if (!holdsRemovedFish(contract)) kept.push_back(contract);
        list = std::move(kept);
      }
    }
  }
  if (save.contains("seagull") && save["seagull"].is_object()) {
    Json& seagull = save["seagull"];
    dropJunkSummary(seagull, "lastCatchSummary");
    dropJunkSummary(seagull, "lastDailyLegendaryCatchSummary");
    if (seagull.contains("gulls")) {
      Json& gulls = seagull["gulls"];
      // Gulls may be stored as an array or as an object, and this loop visits the values of
      // either.
      if (gulls.is_array() || gulls.is_object())
        for (Json& gull : gulls)
          if (gull.is_object()) dropJunkSummary(gull, "lastCatchSummary");
    }
  }
  if (save.contains("sunflowerUpgrades") && save["sunflowerUpgrades"].is_object()) {
    Json& upgrades = save["sunflowerUpgrades"];
    // The levels of two old upgrades move to their successors, keeping the higher one: filter 4
    // and map 2 give map 4. A level of zero creates no successor key. This must happen before the
    // old keys are erased below; d_junk_repurpose is erased without a successor.
    for (auto [from, to] :
         {std::pair{"d_junk_filter", "d_treasure_map"}, std::pair{"d_junk_profit", "d_treasure_appraisal"}}) {
      const double old = readCount(memberOf(upgrades, from));
      if (old > 0) upgrades[to] = std::max(readCount(memberOf(upgrades, to)), old);
    }
    for (const char* key : {"d_junk_filter", "d_junk_profit", "d_junk_repurpose"}) upgrades.erase(key);
  }
  // The sum is credited to the balance and also added to the pending field, on top of an amount
  // still waiting there. With nothing to pay, neither field is created.
  if (compensation > 0) {
    if (!save.contains("resources") || !save["resources"].is_object()) save["resources"] = Json::object();
    addResource(save["resources"], "monetariaMoneta", compensation);
    save["pendingJunkRemovalCompensationMoneta"] =
        readPositiveAmount(memberOf(save, "pendingJunkRemovalCompensationMoneta")) + compensation;
  }
}

// Lowers a nest tier that is too high for the save's evolution count. A tier at or below the cap
// returns early, so the second run in the version table leaves the result of the first alone.
void capNestTier(Json& save) {
  Json* nest = save.contains("nest") ? &save["nest"] : nullptr;
  if (!isRecord(nest)) return;
  const double evolutions = readCount(memberOf(save, "evolutionCount"));
  // 0 to 2 evolutions allow tier 1, 3 to 5 allow tier 2, and 6 or more allow tier 3.
  const int cap = evolutions < 3 ? 1 : evolutions < 6 ? 2 : 3;
  if (readCount(memberOf(*nest, "tier")) <= cap) return;
  // Indexed by the capped tier, whose progress is set to this full value. With 4 evolutions and a
  // stored tier 3, the cap is 2, so the tier becomes 2 and the progress 100000000.
  static const double goals[] = {100000, 1000000, 100000000, 20000000000.0};
  (*nest)["tier"] = cap;
  if (!nest->contains("forest") || !(*nest)["forest"].is_object()) (*nest)["forest"] = Json::object();
  (*nest)["forest"]["tierTwigsProgress"] = goals[cap];
}

// A save at version 5 skips the steps up to 5 and runs those from 6 to 12. One with a version
// above the table's last target runs no step, and its version is never lowered.
void migrateSave(Json& save) {
  struct Step {
    int target;
    void (*run)(Json&);
  };
  // Targets must stay in ascending order: a step placed after one with a higher target would be
  // skipped once that higher version is stamped. Gaps are fine, as between 2 and 4.
  static const Step steps[] = {
      {1, restoreExpeditionBackup},
      {2, removeJunkAndTreasureCatches},
      {4,
       [](Json& s) {
         // Tutorial flags are derived from progress, so a player who already has the feature is
         // not shown its introduction.
         ensureSeenFlag(s, "hasSeenSparrowSeedFeederTutorial",
                        readCount(memberOf(recordCopy(memberOf(s, "sunflowerUpgrades")), "d_seed_feeder")) > 0);
       }},
      {5,
       [](Json& s) {
         ensureSeenFlag(s, "hasSeenSparrowMilestonesTutorial", readCount(memberOf(s, "evolutionCount")) >= 2);
         const Json upgrades = recordCopy(memberOf(s, "sunflowerUpgrades"));
         // Any one of three signs is enough: the upgrade, some resonance experience or a drain in
         // progress.
         ensureSeenFlag(s, "hasSeenSparrowResonanceTutorial",
                        readCount(memberOf(upgrades, "d_sparrow_drain_power")) > 0 ||
                            readPositiveAmount(memberOf(s, "sparrowResonanceXP")) > 0 ||
                            isTrue(memberOf(s, "isDrainingSparrow")));
       }},
      {6,
       [](Json& s) {
         removeJunkAndTreasureCatches(s);
         if (s.contains("fishing") && s["fishing"].is_object()) s["fishing"].erase("manualTreasureDryCatches");
       }},
      {7, addNestCultivation},
      {8,
       [](Json& s) {
         // A stored value that is not null is kept. Otherwise a save with the golden rain upgrade
         // or a rebirth gets null, and one with neither gets 0.
         if (s.contains("goldenCascadeBestReqwib") && !s["goldenCascadeBestReqwib"].is_null()) return;
         const Json upgrades = recordCopy(memberOf(s, "sunflowerUpgrades"));
         const bool reborn =
             readCount(memberOf(upgrades, "d_golden_rain")) > 0 || readCount(memberOf(s, "rebirthCount")) > 0;
         s["goldenCascadeBestReqwib"] = reborn ? Json(nullptr) : Json(0);
       }},
      {9, [](Json& s) { s.erase("seedBankBestReqwib"); }},
      {10, resetTwigs},
      {11, capNestTier},
      {12, capNestTier},
  };
  for (const Step& step : steps) {
    // The version is read again for each step because the previous one has just raised it.
    if (saveVersionOf(save) >= step.target) continue;
    step.run(save);
    save["saveVersion"] = step.target;
  }
  // Covers a current version above the last step's target, where no data needs changing but the
  // stamp must still rise.
  if (saveVersionOf(save) < kCurrentSaveVersion) save["saveVersion"] = kCurrentSaveVersion;
}

// Lays the saved record over the defaults, then replaces the fields that need checking or
// deriving. Neither input is changed, as all edits go to copies.
Json normalizeAquarium(const Json& saved, const Json& defaults, const Json& evolutionCount) {
  Json d = defaults.is_object() ? defaults
                                : Json{{"unlocked", false},
                                       {"activeBiomeId", "coast"},
                                       {"housedFish", Json::object()},
                                       {"researchedFishCounts", Json::object()},
                                       {"releasedShinyFishes", Json::object()},
                                       {"releasedShinyWeightsKg", Json::object()}};
  Json s = saved.is_object() ? saved : Json::object();
  // The saved map replaces the default one as a whole; the two are not merged key by key.
  const Json researched = isRecord(memberOf(s, "researchedFishCounts"))
                              ? s["researchedFishCounts"]
                              : recordCopy(memberOf(d, "researchedFishCounts"));
  const Json released = isRecord(memberOf(s, "releasedShinyFishes")) ? s["releasedShinyFishes"]
                                                                     : recordCopy(memberOf(d, "releasedShinyFishes"));

  // A fish counts as housed if the defaults or the save flag it, if its researched count is above
  // zero, or if its shiny was released. Flags other than a boolean true are ignored, so this map
  // holds only true values.
  Json housed = Json::object();
  for (const Json* source : {memberOf(d, "housedFish"), memberOf(s, "housedFish")})
    if (isRecord(source))
      for (const auto& [key, value] : source->items())
        if (value == true) housed[key] = true;
  for (const auto& [key, value] : researched.items())
    if (value.is_number() && value.get<double>() > 0) housed[key] = true;
  for (const auto& [key, value] : released.items())
    if (value == true) housed[key] = true;

  // Capped at 7, the number of thresholds counted below.
  const double legacy = std::min(readCount(memberOf(s, "legacyResonanceMilestoneCount")), 7.0);
  int reached = 0;
  // Milestones are counted from released shinies only when the save has no housedFish record. With
  // 12 shinies the thresholds 1, 3, 5 and 10 are met, which gives 4. The returned record does have
  // housedFish, so a later pass takes the number from the stored count alone.
  if (!isRecord(memberOf(s, "housedFish"))) {
    int shinies = 0;
    for (const auto& [key, value] : released.items())
      if (value == true) ++shinies;
    for (int threshold : {1, 3, 5, 10, 25, 50, 100})
      if (shinies >= threshold) ++reached;
  }
  const double milestones = std::max(legacy, static_cast<double>(reached));
  // Needs all seven thresholds from the count above, so at least 100 shinies; a stored count of 7
  // does not trigger it. It must come before `s` is copied into the result, or the raised rerolls
  // would be lost.
  if (reached == 7 && isRecord(memberOf(s, "market")))
    s["market"]["rerollsRemaining"] = std::max(readCount(memberOf(s["market"], "rerollsRemaining")), 3.0);

  Json out = d;
  for (const auto& [key, value] : s.items()) out[key] = value;
  if (milestones > 0)
    out["legacyResonanceMilestoneCount"] = static_cast<int>(milestones);
  else
    out.erase("legacyResonanceMilestoneCount");
  // A saved boolean wins, even false. Without one, the aquarium is unlocked from 4 evolutions on.
  const Json* unlocked = memberOf(s, "unlocked");
  out["unlocked"] = unlocked && unlocked->is_boolean() ? unlocked->get<bool>() : readCount(&evolutionCount) >= 4;
  const Json* biome = memberOf(s, "activeBiomeId");
  const Json* defaultBiome = memberOf(d, "activeBiomeId");
  out["activeBiomeId"] = biome && biome->is_string()                 ? *biome
                         : defaultBiome && defaultBiome->is_string() ? *defaultBiome
                                                                     : Json("coast");
  // The derived maps are assigned after the overlay loop, which would otherwise put the raw saved
  // values back over them.
  out["housedFish"] = std::move(housed);
  out["researchedFishCounts"] = researched;
  out["releasedShinyFishes"] = released;
  const Json* weights = memberOf(s, "releasedShinyWeightsKg");
  out["releasedShinyWeightsKg"] =
      weights && !weights->is_null()
          ? *weights
          : (d.contains("releasedShinyWeightsKg") ? d["releasedShinyWeightsKg"] : Json::object());
  return out;
}

}  // namespace qwib
