/*
 * Turns the saved fishing keys into values that the rest of the fishing code can use without
 * further checks. ensureFishingState drives it: the helpers above it filter id lists and rebuild
 * the bait and weight-record arrays in place, through the references held in FishingKeys. Lists
 * are repaired before the equipped ids that must appear in them, and the catch counters before the
 * auto-fishing flag that depends on them. A bad value is replaced, capped or dropped.
 */
#include "game/fishing/fishing_load.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/base/numbers.h"
#include "game/data/fish_ids.h"
#include "game/fishing/fishing_rules.h"

namespace qwib {

namespace {

constexpr const char* kFishingDefaultRod = "rod_simple";
constexpr const char* kFishingDefaultLure = "lure_basic";

// A rule that is not set accepts any id except an empty one, so a list survives when no catalogue
// check is supplied.
bool knownBy(const std::function<bool(std::string_view)>& rule, std::string_view id) {
  return !id.empty() && (!rule || rule(id));
}

// Known ids, each once, in their first order.
void keepKnownUnique(std::vector<std::string>& ids, const std::function<bool(std::string_view)>& rule) {
  // An id is moved only once it is kept, so both checks still read its text; the old list is then
  // replaced whole.
  std::vector<std::string> kept;
  for (std::string& id : ids)
    if (knownBy(rule, id) && std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(std::move(id));
  ids = std::move(kept);
}

bool contains(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// {baitId, count} entries of known baits with a whole positive count, one per bait.
Json repairBaitInventory(const Json& in, const FishingIdRules& ids) {
  Json out = Json::array();
  if (!in.is_array()) return out;
  for (const Json& entry : in) {
    if (!entry.is_object()) continue;
    auto id = entry.find("baitId");
    auto count = entry.find("count");
    if (id == entry.end() || !id->is_string() || count == entry.end() || !count->is_number()) continue;
    const std::string baitId = id->get<std::string>();
    const double n = std::min(kMaxBaitCount, floorAtLeastZero(count->get<double>()));
    // Entries left with nothing after rounding are dropped here, so every stored count is
    // positive.
    if (!knownBy(ids.isBait, baitId) || n <= 0) continue;
    Json* same = nullptr;
    for (Json& kept : out)
      if (kept["baitId"] == baitId) same = &kept;
    // A repeated bait adds to the first entry and the sum is capped again: two entries of 6e8 give
    // 1e9, not 1.2e9.
    if (same) {
      (*same)["count"] = std::min(kMaxBaitCount, (*same)["count"].get<double>() + n);
    } else {
      // Copying the whole entry keeps its other fields; only the count is rewritten.
      Json repaired = entry;
      repaired["count"] = n;
      out.push_back(std::move(repaired));
    }
  }
  return out;
}

// Reads both fields unchecked, so it must be given a list that repairBaitInventory has returned.
double baitStock(const Json& inventory, std::string_view baitId) {
  for (const Json& entry : inventory)
    if (entry["baitId"] == baitId) return entry["count"].get<double>();
  return 0;
}

// {fishId, weightKg, caughtAt} of known species with a positive finite mass, the heaviest
// of each species, in their first order.
Json repairWeightRecords(const std::optional<Json>& in) {
  Json out = Json::array();
  if (!in || !in->is_array()) return out;
  for (const Json& entry : *in) {
    if (!entry.is_object()) continue;
    auto id = entry.find("fishId");
    auto kg = entry.find("weightKg");
    if (id == entry.end() || !id->is_string() || kg == entry.end() || !kg->is_number()) continue;
    // Records are keyed by base id, so the normal and shiny forms of a species compete for one
    // record.
    const std::string fishId(getBaseFishId(id->get<std::string>()));
    const double weight = kg->get<double>();
    if (!isKnownFishId(fishId) || !std::isfinite(weight) || weight <= 0) continue;
    auto at = entry.find("caughtAt");
    const double caughtAt = at != entry.end() && at->is_number() ? atLeastZero(at->get<double>()) : 0;
    Json repaired = entry;
    repaired["fishId"] = fishId;
    repaired["caughtAt"] = caughtAt;
    // A heavier record takes the earlier one's place, and a tie keeps the earlier: 2, 3, then 2.5
    // kg leaves 3 kg in the first position.
    Json* same = nullptr;
    for (Json& kept : out)
      if (kept["fishId"] == fishId) same = &kept;
    if (!same) {
      out.push_back(std::move(repaired));
    } else if (weight > (*same)["weightKg"].get<double>()) {
      *same = std::move(repaired);
    }
  }
  return out;
}

// A fish id or null.
void repairFishIdRef(std::optional<Json>& ref) {
  if (!ref) return;
  // An unknown id becomes a present null, while a key that was absent stays absent.
  if (!ref->is_null() && !(ref->is_string() && isKnownInventoryFishId(ref->get<std::string>()))) *ref = nullptr;
}

}  // namespace

void ensureFishingState(const FishingKeys& keys, const FishingIdRules& ids, bool seenBridgeTutorial) {
  FishingState& f = keys.fishing;
  // A level below 1 or not finite becomes 1, a fraction is cut off (7.8 gives 7), and the cap is
  // one million.
  f.level = std::isfinite(f.level) && f.level >= 1 ? std::floor(std::min(f.level, 1e6)) : 1;
  f.xp = atLeastZero(f.xp);

  keepKnownUnique(f.ownedRods, ids.isRod);
  // The default rod must be in the list before the equipped rod is checked, because that check
  // falls back to it.
  if (!contains(f.ownedRods, kFishingDefaultRod)) f.ownedRods.insert(f.ownedRods.begin(), kFishingDefaultRod);
  if (!contains(f.ownedRods, f.equippedRodId)) f.equippedRodId = kFishingDefaultRod;

  keepKnownUnique(f.unlockedLures, ids.isLure);
  if (!contains(f.unlockedLures, kFishingDefaultLure))
    f.unlockedLures.insert(f.unlockedLures.begin(), kFishingDefaultLure);
  if (f.equippedLureId.empty() || !contains(f.unlockedLures, f.equippedLureId)) f.equippedLureId = kFishingDefaultLure;

  keepKnownUnique(f.unlockedHooks, ids.isHook);
  if (f.equippedHookId && !contains(f.unlockedHooks, *f.equippedHookId)) f.equippedHookId.reset();

  f.baitInventory = repairBaitInventory(f.baitInventory, ids);
  // Runs on the repaired list, so a bait whose entry was dropped is also unequipped.
  if (f.equippedBaitId && baitStock(f.baitInventory, *f.equippedBaitId) <= 0) f.equippedBaitId.reset();

  if (f.unpinnedNextRodId.id && !knownBy(ids.isRod, *f.unpinnedNextRodId.id)) f.unpinnedNextRodId = nullptr;
  // The remainder is a fraction of one moneta still owed, so it has to stay below 1.
  if (f.seagullMonetaRemainder)
    f.seagullMonetaRemainder = clampNumber(atLeastZero(*f.seagullMonetaRemainder), 0, 0.999999);

  keys.totalFishCaught = atLeastZero(keys.totalFishCaught);
  // The seed reads totalFishCaught, which has to be repaired first, and stops at the number of
  // manual catches the auto-fishing gate asks for.
  if (!keys.manualFishingCatches) {
    keys.manualFishingCatches =
        seenBridgeTutorial ? std::min<double>(kAutoFishingManualCatches, std::floor(keys.totalFishCaught)) : 0;
  } else {
    keys.manualFishingCatches = getAutoFishingGate(*keys.manualFishingCatches).caught;
  }
  if (keys.shinyPityCatches) keys.shinyPityCatches = floorAtLeastZero(*keys.shinyPityCatches);
  keys.lastShinyFishCaughtAt = atLeastZero(keys.lastShinyFishCaughtAt);
  keys.lastPlayerShinyFishCaughtAt = atLeastZero(keys.lastPlayerShinyFishCaughtAt);
  repairFishIdRef(keys.lastShinyFishCaughtId);
  repairFishIdRef(keys.lastPlayerShinyFishCaughtId);
  if (keys.fishWeightRecords) keys.fishWeightRecords = repairWeightRecords(keys.fishWeightRecords);
  // The count is dereferenced here, which holds because both branches above leave it set.
  if (!getAutoFishingGate(*keys.manualFishingCatches).unlocked && keys.isAutoFishing.value_or(false))
    keys.isAutoFishing = false;
}

}  // namespace qwib
