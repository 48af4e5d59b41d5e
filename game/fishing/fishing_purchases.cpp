/*
 * Applies rod, bait, hook and lure purchases to the fishing state and pays for them through a
 * purse. The small helpers read loosely typed JSON entries, counting malformed ones as zero or as
 * no match; StatePurse and the bait functions build on them. The two purchase paths test their
 * conditions first, then pay, then add the item, so a refusal returns before anything has been
 * spent. Results come back as an outcome that the caller turns into sound, text and saving. After
 * the evolution count drops, validateOwnedRods and clearLockedEquippedLure bring the state back
 * within the rules.
 */
#include "game/fishing/fishing_purchases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/base/amounts.h"
#include "game/data/fish_ids.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

bool holds(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A missing, non-numeric, negative or non-finite count reads as 0, so a damaged entry can't
// distort a total.
double entryCount(const Json& entry) {
  if (!entry.is_object()) return 0;
  auto it = entry.find("count");
  if (it == entry.end() || !it->is_number()) return 0;
  const double n = it->get<double>();
  return std::isfinite(n) && n > 0 ? n : 0;
}

// The string check has to precede get_ref, which throws when the value has another type.
bool entryIs(const Json& entry, std::string_view key, std::string_view id) {
  if (!entry.is_object()) return false;
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

// Whole counts are stored as integers, as the rest of the saved state keeps them.
Json countValue(double n) {
  // With the upper bound tested first, the cast stays in integer range: 3.0 is stored as 3, while
  // 2.5 or a huge count stays a double.
  if (n == std::floor(n) && n < MAX_SAFE_AMOUNT) return static_cast<std::int64_t>(n);
  return n;
}

// Takes up to `count` from the inventory entry of one inventory id; returns what it took.
double takeFromEntry(Json& inventory, std::string_view inventoryId, double count) {
  // Stops at the first matching entry. Erasing invalidates the iterator, which is harmless only
  // because the function returns right after.
  for (auto it = inventory.begin(); it != inventory.end(); ++it) {
    if (!entryIs(*it, "fishId", inventoryId)) continue;
    const double have = entryCount(*it);
    const double taken = std::min(have, count);
    // An entry whose count reads as 0 is also removed here, and 0 is returned as taken.
    if (have - taken <= 0) {
      inventory.erase(it);
    } else {
      (*it)["count"] = countValue(have - taken);
    }
    return taken;
  }
  return 0;
}

// A translation equal to its own key means there is none, so the catalogue name is used.
std::string rodName(const RodDefinition& rod) {
  const std::string key = rodNameKey(rod.id);
  std::string name = translateText(key);
  return name == key ? std::string(rod.name) : name;
}

// Leaves ok and changed false and the sound at none, so a refusal carries only its text and
// colour.
FishingPurchaseOutcome refusal(std::string_view key, std::string_view color = {}) {
  FishingPurchaseOutcome out;
  out.floatKey = std::string(key);
  out.floatText = translateText(key);
  out.floatColor = color;
  return out;
}

void payFish(FishingPurse& purse, std::string_view speciesId, double count) {
  if (count > 0) purse.takeFish(speciesId, count);
}

}  // namespace

double StatePurse::currencyAmount(std::string_view currencyId) const {
  return toClampedNumber(getResource(resources_, currencyId), std::numeric_limits<double>::max());
}

// Normal and shiny specimens both count towards a price, matching what takeFish can spend.
double StatePurse::fishCount(std::string_view speciesId) const {
  if (!fishInventory_.is_array()) return 0;
  const std::string shiny = toShinyFishId(speciesId);
  double total = 0;
  for (const Json& entry : fishInventory_)
    if (entryIs(entry, "fishId", speciesId) || entryIs(entry, "fishId", shiny)) total += entryCount(entry);
  return total;
}

bool StatePurse::hasCurrency(std::string_view currencyId, double amount) const {
  return hasResource(resources_, currencyId, amount);
}

void StatePurse::spendCurrency(std::string_view currencyId, double amount) {
  spendResource(resources_, currencyId, amount);
}

void StatePurse::takeFish(std::string_view speciesId, double count) {
  if (!fishInventory_.is_array() || count <= 0) return;
  // With 3 normal and 2 shiny held, taking 4 uses up the normal entry, leaves a rest of 1, and 1
  // shiny remains.
  const double rest = count - takeFromEntry(fishInventory_, speciesId, count);
  if (rest > 0) takeFromEntry(fishInventory_, toShinyFishId(speciesId), rest);
}

TackleUnlockContext tackleUnlockContext(const FishingState& state, const FishingPurse& purse) {
  // The initialisers are positional, so their order must follow the members of
  // TackleUnlockContext.
  return TackleUnlockContext{purse.evolutionCount(), state.unlockedHooks,         state.unlockedLures,
                             state.ownedRods,        state.level,                 purse.aquariumUnlocked(),
                             purse.fishMarketUnlocked()};
}

FishingPurchaseOutcome handleRodClick(FishingState& state, FishingPurse& purse, std::string_view rodId) {
  const RodDefinition* rod = findRodExact(rodId);
  if (!rod) return {};
  // Ownership is tested before evolution and price, so clicking an owned rod just equips it and
  // costs nothing.
  if (holds(state.ownedRods, rod->id)) {
    state.equippedRodId = rod->id;
    FishingPurchaseOutcome out;
    out.ok = out.changed = true;
    out.sound = FishingPurchaseSound::click;
    out.floatKey = "fishing.rodEquipped";
    out.floatText = formatText(out.floatKey, {{"name", rodName(*rod)}}).text;
    return out;
  }
  if (purse.evolutionCount() < rod->evolutionRequired) return refusal("fishing.rodLocked");
  // Walks the catalogue from its start up to the clicked rod, so the third rod needs the first
  // two, and the first needs none. Reordering the catalogue changes the buying order.
  for (const RodDefinition* earlier = ROD_CATALOGUE; earlier != rod; ++earlier)
    if (!holds(state.ownedRods, earlier->id)) return refusal("fishing.buyPreviousRodsFirst");
  // The whole price is checked before the first payment; paying inside this loop could take some
  // fish and then refuse.
  for (const FishPrice& p : rod->price())
    if (purse.fishCount(p.fishId) < p.count) return refusal("fishing.notEnoughFish");

  for (const FishPrice& p : rod->price()) payFish(purse, p.fishId, p.count);
  state.ownedRods.push_back(rod->id);
  state.equippedRodId = rod->id;
  FishingPurchaseOutcome out;
  out.ok = out.changed = true;
  out.sound = FishingPurchaseSound::purchase;
  out.floatKey = "fishing.rodPurchased";
  out.floatText = formatText(out.floatKey, {{"name", rodName(*rod)}}).text;
  return out;
}

FishingPurchaseOutcome buyBait(FishingState& state, FishingPurse& purse, std::string_view itemId, double quantity) {
  const TackleDefinition* item = findTackle(itemId);
  if (!item) return {};
  if (item->shiny && !purse.fishMarketUnlocked()) return {};
  if (!std::isfinite(quantity)) return {};
  double count = std::floor(quantity);
  if (count <= 0) return {};
  // The floored quantity is capped for baits, so 250000 becomes 100000; for hooks and lures 5
  // becomes 1, which keeps the price and the unlock single.
  count = item->isBait() ? std::min(count, MAX_BAITS_PER_PURCHASE) : 1;

  // A hook counts as owned if its id is in either unlocked list, a lure only in its own. Baits are
  // never owned, so they can be bought again.
  const bool owned = item->isLure() ? holds(state.unlockedLures, item->id)
                                    : item->isHook() && (holds(state.unlockedHooks, item->id) ||
                                                         holds(state.unlockedLures, item->id));
  if (owned) return refusal("fishing.tackleAlreadyOwned");
  if (auto requirement = getTackleUnlockRequirement(*item, tackleUnlockContext(state, purse))) {
    FishingPurchaseOutcome out;
    out.floatKey = std::string(requirement->textKey());
    out.floatText = requirement->text();
    out.floatColor = FISHING_REFUSAL_COLOR;
    return out;
  }
  for (const TacklePrice& p : item->price()) {
    // Prices are per piece: 3 of a fish for 4 baits makes 12 due. The payment loop below must use
    // the same product as this check.
    const double due = p.count * count;
    const bool covered = p.fish ? purse.fishCount(p.id) >= due : purse.hasCurrency(p.id, due);
    if (!covered) return refusal("fishing.notEnoughMoney", FISHING_REFUSAL_COLOR);
  }

  for (const TacklePrice& p : item->price()) {
    const double due = p.count * count;
    if (p.fish) {
      payFish(purse, p.id, due);
    } else {
      purse.spendCurrency(p.id, due);
    }
  }
  if (item->isHook()) {
    state.unlockedHooks.push_back(item->id);
  } else if (item->isLure()) {
    state.unlockedLures.push_back(item->id);
  } else {
    // Bought bait goes into the inventory without being equipped.
    grantBait(state, item->id, count, false);
  }
  FishingPurchaseOutcome out;
  out.ok = out.changed = true;
  out.sound = FishingPurchaseSound::purchase;
  return out;
}

double baitCount(const FishingState& state, std::string_view baitId) {
  if (!state.baitInventory.is_array()) return 0;
  double total = 0;
  for (const Json& entry : state.baitInventory)
    if (entryIs(entry, "baitId", baitId)) total += entryCount(entry);
  return total;
}

bool grantBait(FishingState& state, std::string_view baitId, double count, bool equip) {
  const TackleDefinition* item = findTackle(baitId);
  if (!item || !item->isBait() || !std::isfinite(count)) return false;
  count = std::floor(count);
  if (count <= 0) return false;
  // A bait inventory that isn't an array is replaced by an empty one, since the loop and push_back
  // below need an array.
  if (!state.baitInventory.is_array()) state.baitInventory = Json::array();
  bool added = false;
  for (Json& entry : state.baitInventory) {
    if (!entryIs(entry, "baitId", baitId)) continue;
    // Adding to the cleaned count repairs a broken entry: a stored -4 plus 5 gives 5.
    entry["count"] = countValue(entryCount(entry) + count);
    added = true;
    break;
  }
  if (!added) {
    Json entry = Json::object();
    entry["baitId"] = item->id;
    entry["count"] = countValue(count);
    state.baitInventory.push_back(std::move(entry));
  }
  if (equip) state.equippedBaitId = std::string(item->id);
  return true;
}

bool validateOwnedRods(FishingState& state, int evolutionCount) {
  // Ids not found in the catalogue are not too early, so they stay owned. A rod requiring
  // evolution 3 goes at count 2 and stays at 3.
  auto tooEarly = [&](std::string_view id) {
    const RodDefinition* rod = findRodExact(id);
    return rod && rod->evolutionRequired > evolutionCount;
  };
  const size_t before = state.ownedRods.size();
  std::erase_if(state.ownedRods, [&](const std::string& id) { return tooEarly(id); });
  // The equipped rod is looked at only once a rod has been removed.
  if (state.ownedRods.size() == before) return false;
  if (tooEarly(state.equippedRodId)) state.equippedRodId = std::string(DEFAULT_ROD_ID);
  return true;
}

bool clearLockedEquippedLure(FishingState& state, const TackleUnlockContext& context) {
  // An empty id means no lure is equipped, so there is nothing to clear and the result is false.
  if (state.equippedLureId.empty() || getUsableLureId(state.equippedLureId, context)) return false;
  state.equippedLureId.clear();
  return true;
}

}  // namespace qwib
