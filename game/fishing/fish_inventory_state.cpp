/*
 * Repairs the saved fish inventory and active buffs so that later code meets known ids, whole
 * counts and consistent buff records. cleanupFishInventory copies the old values, sets unknown
 * content aside in a recovery snapshot, merges the remaining entries and rebuilds the active list.
 * It then hands that list to normalizeExpiredActiveFishBuffs, which can also run alone and settles
 * which shiny buffs still run. The order matters, because the second step derives the single
 * active id from the list the first one wrote.
 */
#include "game/fishing/fish_inventory_state.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/data/fish_ids.h"

namespace qwib {
namespace {

bool isKnownIdValue(const Json& id) { return id.is_string() && isKnownInventoryFishId(id.get<std::string>()); }

bool isKnownEntry(const Json& entry) {
  if (!entry.is_object()) return false;
  auto it = entry.find("fishId");
  return it != entry.end() && isKnownIdValue(*it);
}

// A positive finite start time of a stored buff record, if any.
double storedActivatedAt(const Json& buffs, const std::string& id) {
  if (!buffs.is_object()) return 0;
  auto it = buffs.find(id);
  if (it == buffs.end() || !it->is_object()) return 0;
  auto at = it->find("activatedAt");
  // 0 stands for no usable start, so callers can test for it with a simple comparison.
  if (at == it->end() || !at->is_number()) return 0;
  const double value = at->get<double>();
  return std::isfinite(value) && value > 0 ? value : 0;
}

// The whole copies an entry holds: a finite count of at least one, floored; else 0.
double storedFishCount(const Json& entry) {
  auto it = entry.find("count");
  if (it == entry.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  return std::isfinite(value) && value >= 1 ? std::min(std::floor(value), MAX_FISH_ENTRY_COUNT) : 0;
}

// One entry per id, in first-seen order, with whole positive counts.
Json mergedFishEntries(const Json& entries) {
  Json merged = Json::array();
  // Positions in order and merged run in step: an id found at index 1 here is the entry at index 1
  // there.
  std::vector<std::string> order;
  for (const Json& entry : entries) {
    const double count = storedFishCount(entry);
    if (count <= 0) continue;
    // Entries must already have passed isKnownEntry, since this read relies on a text fishId being
    // present.
    const std::string id = entry["fishId"].get<std::string>();
    auto at = std::find(order.begin(), order.end(), id);
    if (at == order.end()) {
      order.push_back(id);
      // The copy keeps any further fields of the first entry; later duplicates contribute their
      // count alone. Counts of 2.7 and 3 merge to 5.
      Json kept = entry;
      kept["count"] = fishCountJson(count);
      merged.push_back(std::move(kept));
    } else {
      Json& kept = merged[static_cast<size_t>(at - order.begin())];
      kept["count"] = fishCountJson(std::min(kept["count"].get<double>() + count, MAX_FISH_ENTRY_COUNT));
    }
  }
  return merged;
}

Json lastOrNull(const Json& ids) { return ids.empty() ? Json() : ids.back(); }

IdRef toRef(const Json& id) { return id.is_string() ? IdRef(id.get<std::string>()) : IdRef(); }

}  // namespace

bool normalizeExpiredActiveFishBuffs(const ActiveFishKeys& state, double nowMs, double shinyBuffDurationMs) {
  // Copies are needed for the final comparison, because the state behind the references is
  // overwritten.
  const Json before = state.activeFishIds;
  const Json beforeBuffs = state.activeFishBuffs;
  const std::optional<IdRef> beforeActive = state.activeFishId;
  // This is a reference to the old records, so the new ones are gathered in rebuilt and assigned
  // after the loop.
  const Json& buffs = state.activeFishBuffs;
  Json ids = Json::array();
  Json rebuilt = Json::object();
  auto contains = [&](const std::string& id) {
    return std::any_of(ids.begin(), ids.end(), [&](const Json& v) { return v == id; });
  };
  if (state.activeFishIds.is_array()) {
    for (const Json& value : state.activeFishIds) {
      if (!value.is_string() || value.get<std::string>().empty() || !isKnownIdValue(value)) continue;
      std::string id = value.get<std::string>();
      if (isShinyFishId(id)) {
        // A start in the future (a clock set back, an edited save) starts now.
        const double at = std::min(storedActivatedAt(buffs, id), nowMs);
        // A missing start reads as 0 and must not count as expired, hence the first test. With a
        // duration of 24 hours, a buff started at 1000 ends at 86401000, that moment included.
        if (at > 0 && nowMs >= at + shinyBuffDurationMs) {
          // The downgraded id still goes through the duplicate check below, so it vanishes if the
          // normal buff is already listed.
          id = std::string(getBaseFishId(id));
        } else if (!contains(id)) {
          Json record = buffs.is_object() && buffs.contains(id) && buffs[id].is_object() ? buffs[id] : Json::object();
          // Other fields of an existing record are kept; just the start time is replaced. Normal
          // buffs get no record at all.
          record["activatedAt"] = at > 0 ? at : nowMs;
          rebuilt[id] = std::move(record);
        }
      }
      if (!contains(id)) ids.push_back(id);
    }
  }
  state.activeFishIds = std::move(ids);
  state.activeFishBuffs = std::move(rebuilt);
  state.activeFishId = toRef(lastOrNull(state.activeFishIds));
  return state.activeFishIds != before || state.activeFishBuffs != beforeBuffs || state.activeFishId != beforeActive;
}

void cleanupFishInventory(const FishInventoryKeys& state, double nowMs, double shinyBuffDurationMs) {
  const Json inventory = state.fishInventory.is_array() ? state.fishInventory : Json::array();
  const Json active = state.active.activeFishIds.is_array() ? state.active.activeFishIds : Json::array();
  // The old single id is read before normalising replaces it with the last list entry.
  const Json legacyActive = state.active.activeFishId ? toJson(*state.active.activeFishId) : Json();

  Json unknownEntries = Json::array();
  Json keptEntries = Json::array();
  for (const Json& entry : inventory) (isKnownEntry(entry) ? keptEntries : unknownEntries).push_back(entry);
  Json unknownActive = Json::array();
  // Empty and non-text ids name no fish: they are dropped without a copy.
  for (const Json& id : active)
    if (id.is_string() && !id.get<std::string>().empty() && !isKnownIdValue(id)) unknownActive.push_back(id);
  const bool unknownLegacy = legacyActive.is_string() && !isKnownIdValue(legacyActive);
  if (!unknownEntries.empty() || !unknownActive.empty() || unknownLegacy) {
    Json payload = Json::object();
    payload["activeFishId"] = legacyActive;
    payload["activeFishIds"] = std::move(unknownActive);
    payload["inventory"] = std::move(unknownEntries);
    // The snapshot is filed before the state is overwritten, and just when something unknown was
    // found. It carries the single active id even if that one is known.
    appendRecoverySnapshot(state.legacyRecoverySnapshots, "unsupported-fish-content", std::move(payload), nowMs);
  }
  state.fishInventory = mergedFishEntries(keptEntries);

  Json ids = Json::array();
  Json source = active;
  // The fallback applies when the stored list was empty from the start; a list holding nothing but
  // unknown ids does not bring the single id back.
  if (source.empty() && isKnownIdValue(legacyActive)) source.push_back(legacyActive);
  for (const Json& id : source)
    if (isKnownIdValue(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  state.active.activeFishIds = std::move(ids);

  normalizeExpiredActiveFishBuffs(state.active, nowMs, shinyBuffDurationMs);
  // Counted after expiry and duplicates are settled, so three remaining buffs prove the third slot
  // is in use. The flag is never cleared here.
  if (state.active.activeFishIds.size() >= 3) state.fishBuffThirdSlotUnlocked = true;
}

}  // namespace qwib
