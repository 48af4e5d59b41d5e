/*
 * Keeps the saved list of {fishId, count} entries, in which a species and its shiny variant are
 * separate ids sharing one base id. Methods borrow the live records from the host, so their writes
 * land directly in the saved state. Adding a fish marks its discovery, raises or creates its
 * entry, then reports the change. Between begin and flush, the lookup maps in deferred_ stand in
 * for linear scans and the report waits for the flush. Those maps hold list positions, so the
 * methods that remove or merge entries rebuild them before returning.
 */
#include "game/fishing/fish_inventory.h"

#include <algorithm>
#include <cmath>

#include "game/data/fish_ids.h"

namespace qwib {
namespace {

bool entryHasId(const Json& entry, std::string_view id) {
  if (!entry.is_object()) return false;
  auto it = entry.find("fishId");
  return it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

// The view points into the entry's own string, so it is good only until that entry is changed or
// moved. A malformed entry gives an empty view, which callers skip.
std::string_view entryId(const Json& entry) {
  if (!entry.is_object()) return {};
  auto it = entry.find("fishId");
  return it != entry.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>()) : std::string_view();
}

void appendOnce(std::optional<Json>& key, std::string_view id) {
  if (!fishIdListContains(key, id)) fishIdList(key).push_back(std::string(id));
}

// Removes the entries left without a whole copy.
void dropEmptyEntries(Json& inventory) {
  // Survivors keep their order but move to lower positions, which makes any stored entry index
  // stale. Entries that are not objects count as 0 and go too.
  Json kept = Json::array();
  for (Json& entry : inventory)
    if (FishInventory::entryCount(entry) > 0) kept.push_back(std::move(entry));
  inventory = std::move(kept);
}

}  // namespace

Json& fishIdList(std::optional<Json>& key) {
  // Replacing a missing or non-array value here writes to the saved key itself, since the key is
  // borrowed.
  if (!key || !key->is_array()) key = Json::array();
  return *key;
}

bool fishIdListContains(const std::optional<Json>& key, std::string_view id) {
  if (!key || !key->is_array()) return false;
  return std::any_of(key->begin(), key->end(),
                     [&](const Json& v) { return v.is_string() && v.get_ref<const std::string&>() == id; });
}

double FishInventory::entryCount(const Json& entry) {
  if (!entry.is_object()) return 0;
  auto it = entry.find("count");
  if (it == entry.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  // A count of 2.9 reads as 2, while 0.5, a negative or a non-finite number reads as 0. The cap
  // keeps later additions exact in a double.
  return std::isfinite(value) && value >= 1 ? std::min(std::floor(value), MAX_FISH_ENTRY_COUNT) : 0;
}

Json& FishInventory::inventory(FishInventoryRecords& r) {
  if (!r.fishInventory.is_array()) r.fishInventory = Json::array();
  return r.fishInventory;
}

bool FishInventory::addFishToInventory(std::string_view fishId, bool shiny, std::optional<double> time,
                                       std::string_view source, bool deferred) {
  const std::string base(getBaseFishId(fishId));
  if (!isKnownFishId(base)) return false;
  // Either the flag or a shiny id makes the catch shiny; the id is then rebuilt from the base, so
  // both ways of asking reach the same entry.
  shiny = shiny || isShinyFishId(fishId);
  const std::string id = shiny ? toShinyFishId(base) : base;
  double at = time.value_or(host_.nowMs());
  // A NaN or infinite time would otherwise be stored as the time of the last shiny catch.
  if (!std::isfinite(at)) at = host_.nowMs();
  FishInventoryRecords r = host_.records();

  // In a batch the set answers whether the species is already listed, sparing a search of the
  // saved list for each fish. List and set must be extended together.
  if (!deferred_ || !deferred_->discovered.count(base)) {
    appendOnce(r.discoveredFish, base);
    if (deferred_) deferred_->discovered.insert(base);
  }
  if (shiny) {
    r.lastShinyFishCaughtAt = at;
    r.lastShinyFishCaughtId = Json(base);
    if (source == "player") {
      r.lastPlayerShinyFishCaughtAt = at;
      r.lastPlayerShinyFishCaughtId = Json(base);
    }
    if (!deferred_ || !deferred_->discoveredShiny.count(base)) {
      appendOnce(r.discoveredShinyFish, base);
      if (deferred_) deferred_->discoveredShiny.insert(base);
    }
  }

  Json& list = inventory(r);
  Json* entry = nullptr;
  if (deferred_) {
    auto found = deferred_->entryIndex.find(id);
    // The bound check guards the stored position against a list that has become shorter; a new
    // entry is then appended instead.
    if (found != deferred_->entryIndex.end() && found->second < list.size()) entry = &list[found->second];
  } else {
    for (Json& e : list)
      if (entryHasId(e, id)) {
        entry = &e;
        break;
      }
  }
  if (entry) {
    (*entry)["count"] = fishCountJson(std::min(entryCount(*entry) + 1, MAX_FISH_ENTRY_COUNT));
  } else {
    list.push_back(Json{{"fishId", id}, {"count", 1}});
    if (deferred_) deferred_->entryIndex[id] = list.size() - 1;
  }

  if (deferred_) {
    // Species totals are kept under the base id, so a shiny and a normal catch raise the same
    // number, and getFishSpeciesCount can answer from it during the batch.
    deferred_->speciesCounts[base] += 1;
    if (std::find(deferred_->touched.begin(), deferred_->touched.end(), base) == deferred_->touched.end())
      deferred_->touched.push_back(base);
  } else if (!deferred) {
    host_.onFishInventoryChanged({base});
  }
  return true;
}

void FishInventory::buildDeferredMaps() {
  // The touched species survive a rebuild: fish spent in the middle of a batch must not erase the
  // species still to be reported at the flush.
  std::vector<std::string> touched = deferred_ ? std::move(deferred_->touched) : std::vector<std::string>();
  deferred_.emplace();
  deferred_->touched = std::move(touched);
  FishInventoryRecords r = host_.records();
  const Json& list = inventory(r);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string id(entryId(list[i]));
    if (id.empty()) continue;
    // emplace keeps the first position when an id occurs twice, the same entry the linear scan
    // outside a batch would pick.
    deferred_->entryIndex.emplace(id, i);
    deferred_->speciesCounts[std::string(getBaseFishId(id))] += entryCount(list[i]);
  }
  for (const auto* key : {&r.discoveredFish, &r.discoveredShinyFish}) {
    if (!*key || !(*key)->is_array()) continue;
    auto& set = key == &r.discoveredFish ? deferred_->discovered : deferred_->discoveredShiny;
    for (const Json& v : **key)
      if (v.is_string()) set.insert(v.get<std::string>());
  }
}

void FishInventory::beginDeferredFishInventoryUpdates() {
  host_.clearFishRollCaches();
  // Without this reset, buildDeferredMaps would carry over the touched list of an earlier batch.
  deferred_.reset();
  buildDeferredMaps();
}

void FishInventory::flushDeferredFishInventoryUpdates() {
  if (!deferred_) return;
  std::vector<std::string> touched = std::move(deferred_->touched);
  // The mode ends before the host is told, so counts the host asks for in the callback come from
  // the saved list.
  deferred_.reset();
  if (!touched.empty()) host_.onFishInventoryChanged(touched);
}

double FishInventory::getFishSpeciesCount(std::string_view species) {
  const std::string_view base = getBaseFishId(species);
  if (deferred_) {
    auto it = deferred_->speciesCounts.find(std::string(base));
    return it == deferred_->speciesCounts.end() ? 0 : it->second;
  }
  FishInventoryRecords r = host_.records();
  if (!r.fishInventory.is_array()) return 0;
  double total = 0;
  for (const Json& entry : r.fishInventory) {
    const std::string_view id = entryId(entry);
    if (!id.empty() && getBaseFishId(id) == base) total += entryCount(entry);
  }
  return total;
}

double FishInventory::getFishEntryCount(std::string_view inventoryId) {
  FishInventoryRecords r = host_.records();
  if (!r.fishInventory.is_array()) return 0;
  double total = 0;
  for (const Json& entry : r.fishInventory)
    if (entryHasId(entry, inventoryId)) total += entryCount(entry);
  return total;
}

bool FishInventory::consumeFishSpecies(std::string_view species, double count) {
  if (std::isnan(count)) return false;
  const double n = std::floor(count);
  if (n <= 0) return true;
  const std::string base(getBaseFishId(species));
  // Checking the total first makes the payment all or nothing. Infinity is refused here, whereas
  // negative infinity has already succeeded as a count of 0 or less.
  if (!std::isfinite(n) || getFishSpeciesCount(base) < n) return false;
  FishInventoryRecords r = host_.records();
  Json& list = inventory(r);
  double left = n;
  // With 3 normal and 2 shiny copies, paying 4 takes all 3 normal ones and then 1 shiny.
  for (const std::string& id : {base, toShinyFishId(base)}) {
    for (Json& entry : list) {
      if (left <= 0) break;
      if (!entryHasId(entry, id)) continue;
      const double take = std::min(entryCount(entry), left);
      entry["count"] = fishCountJson(entryCount(entry) - take);
      left -= take;
    }
  }
  dropEmptyEntries(list);
  if (deferred_) buildDeferredMaps();
  return true;
}

bool FishInventory::takeFishEntry(std::string_view inventoryId, double count) {
  const double n = std::floor(count);
  // Unlike consumeFishSpecies, a count below 1 is refused: 0.5 floors to 0 and answers false.
  if (!std::isfinite(n) || n < 1 || getFishEntryCount(inventoryId) < n) return false;
  FishInventoryRecords r = host_.records();
  Json& list = inventory(r);
  double left = n;
  for (Json& entry : list) {
    if (left <= 0) break;
    if (!entryHasId(entry, inventoryId)) continue;
    const double take = std::min(entryCount(entry), left);
    entry["count"] = fishCountJson(entryCount(entry) - take);
    left -= take;
  }
  dropEmptyEntries(list);
  if (deferred_) buildDeferredMaps();
  return true;
}

void FishInventory::toggleFishLock(std::string_view inventoryId) {
  if (!isKnownInventoryFishId(inventoryId)) return;
  FishInventoryRecords r = host_.records();
  Json& locks = fishIdList(r.lockedFish);
  // This must be read before the loop, which moves the strings out of the list.
  const bool locked = fishIdListContains(r.lockedFish, inventoryId);
  // Rebuilding the list removes every copy of the id, so one toggle unlocks it even if it was
  // stored twice.
  Json next = Json::array();
  for (Json& v : locks)
    if (!(v.is_string() && v.get_ref<const std::string&>() == inventoryId)) next.push_back(std::move(v));
  if (!locked) next.push_back(std::string(inventoryId));
  locks = std::move(next);
  host_.requestSave();
}

bool FishInventory::isFishLocked(std::string_view inventoryId) { return fishIdListContains(host_.records().lockedFish, inventoryId); }

void FishInventory::cleanupFishInventory(RecoverySnapshotList& snapshots, double shinyBuffDurationMs) {
  FishInventoryRecords r = host_.records();
  // The qualified name is needed because this method hides the free function of the same name.
  qwib::cleanupFishInventory({r.fishInventory, r.active, r.fishBuffThirdSlotUnlocked, snapshots}, host_.nowMs(),
                             shinyBuffDurationMs);
  if (deferred_) buildDeferredMaps();
}

}  // namespace qwib
