/*
 * Prices fish and sells them for seeds, either a chosen number of one inventory id or everything
 * the safe rule releases at once. Both sales check the unlock first, price through
 * getFishSellValue, take the fish out of the inventory, grant the seeds and then ask for a save
 * and a refresh. The safe rule holds back locked fish, shinies, species an accepted contract needs
 * and the fish that unowned tackle and sunflower upgrades still cost. The bulk sale's preview
 * total is cached under a text key.
 */
#include "game/fishing/fish_selling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/data/fish_ids.h"
#include "game/fishing/fish_buffs.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_species_facts.h"
#include "game/fishing/fishing_state.h"

namespace qwib {
namespace {

// Replaces the first {key} only; a text without that mark comes back unchanged.
std::string fillSaleText(std::string text, std::string_view key, std::string_view value) {
  const std::string mark = "{" + std::string(key) + "}";
  const auto at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

bool listHas(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Empty for an entry that is no object or has no text fishId; the safe-sale code treats that as
// nothing to sell.
std::string saleEntryId(const Json& entry) {
  if (!entry.is_object()) return {};
  auto it = entry.find("fishId");
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool FishSelling::isFishSellingUnlocked() const { return host_.ownsSunflower("d_fish_seeds"); }

// True means the sale must stop, and the player has already been told why.
bool FishSelling::refuseWithoutFishSeeds() {
  if (isFishSellingUnlocked()) return false;
  host_.floatTextAtPlayer(host_.translate("fishSell.requiresFishSeeds", "REQUIRES FISH SEEDS TO SELL"), "#facc15");
  return true;
}

// Reading also writes: a balance above the stored peak becomes the new peak. Spending moneta
// therefore does not lower the fish price. Negative or non-finite amounts count as 0, and without
// a fishing state the current balance stands in.
Decimal FishSelling::getMonetaWealthPeak() {
  FishingState* fishing = host_.fishingState();
  Decimal balance = host_.monetaBalance();
  if (!balance.isFinite() || balance.sign() < 0) balance = Decimal(0);
  if (!fishing) return balance;
  Decimal peak = readAmount(fishing->monetaWealthPeak);
  if (!peak.isFinite() || peak.sign() < 0) peak = Decimal(0);
  if (peak.lessThan(balance)) {
    fishing->monetaWealthPeak = toStoredAmount(balance);
    return balance;
  }
  return peak;
}

double FishSelling::getFishValueMultiplier() {
  double m = 1;
  if (host_.ownsSunflower("d_seed_market")) {
    // A peak of 9000 gives a ratio of 9, log10(10) = 1 and so a factor of 5; a peak of 0 gives 1.
    const Decimal ratio = getMonetaWealthPeak().div(Decimal(1000));
    m *= 1 + 4 * Decimal(1).add(ratio).log10();
  }
  if (host_.ownsSunflower("d_fish_value")) m *= 2;
  const FishingState* fishing = host_.fishingState();
  const double level = fishing && std::isfinite(fishing->level) ? fishing->level : 1;
  // Half a percent per level: level 20 gives × 1.1.
  m *= 1 + 0.005 * level;
  m *= buffs_.getFishMultiplier("sell_mult");
  return std::isfinite(m) && m > 0 ? m : 1;
}

// The heaviest valid record of the species, or 0 when there is none, which leaves the price
// without a weight bonus.
double FishSelling::personalBestKg(std::string_view species) {
  const Json* records = host_.fishWeightRecords();
  if (!records || !records->is_array()) return 0;
  double best = 0;
  for (const Json& record : *records) {
    if (saleEntryId(record) != species) continue;
    auto kg = record.find("weightKg");
    if (kg == record.end() || !kg->is_number()) continue;
    const double value = kg->get<double>();
    if (std::isfinite(value) && value > best) best = value;
  }
  return best;
}

// Price of one fish in whole seeds. A base value of 100 with a 9 kg record doubles to 200, since
// log10(1 + 9) = 1; with d_leviathan_mastery the 9 is squared to 81 and the factor is about 2.91.
// The other multipliers follow, and a shiny is worth ten times as much. An unknown fish returns 0,
// which both sales take as unsellable, while a known one brings at least 1.
double FishSelling::getFishSellValue(std::string_view inventoryId) {
  const auto facts = findFishSpeciesFacts(inventoryId);
  if (!facts || !isKnownInventoryFishId(inventoryId)) return 0;
  double f = 1;
  const double r = personalBestKg(facts->id);
  if (r > 0) f *= 1 + std::log10(1 + (host_.ownsSunflower("d_leviathan_mastery") ? r * r : r));
  f *= getFishValueMultiplier();
  if (isShinyFishId(inventoryId)) f *= 10;
  const double value = std::floor(facts->sellValue * f);
  return std::isfinite(value) ? std::max(1.0, value) : 1;
}

// One chance in ten of ten times the amount. Each call rolls anew, so a sale must call it once and
// grant the amount it returns. Without d_profit_surge no random number is drawn.
Decimal FishSelling::goldenSale(Decimal amount) {
  if (!host_.ownsSunflower("d_profit_surge") || host_.random().next() >= 0.1) return amount;
  host_.floatTextAtPlayer(host_.translate("fishSell.goldenSale", "GOLDEN SALE!"), "#ffd700");
  return amount.mul(Decimal(10));
}

bool FishSelling::sellFish(std::string_view inventoryId, double count) {
  if (refuseWithoutFishSeeds()) return false;
  // Fractions are dropped, so 2.7 sells 2. NaN survives the floor and is caught by the check
  // below.
  const double n = std::floor(count);
  const double value = getFishSellValue(inventoryId);
  // Everything is checked before the golden roll, so a refused sale draws no random number and
  // takes no fish.
  if (!std::isfinite(n) || n < 1 || value <= 0 || inventory_.getFishEntryCount(inventoryId) < n) {
    host_.floatTextAtPlayer(host_.translate("fishSell.notEnough", "Not enough fish!"), "#ef4444");
    return false;
  }
  const Decimal amount = goldenSale(Decimal(value).mul(Decimal(n)));
  inventory_.takeFishEntry(inventoryId, n);
  host_.grantSeeds(amount);
  std::string text = host_.translate("fishSell.sold", "SOLD {count}x {name} ({amount} {currency})");
  text = fillSaleText(text, "count", js::numberToString(n));
  text = fillSaleText(text, "name", buffs_.fishDisplayName(inventoryId));
  text = fillSaleText(text, "amount", "+" + host_.formatAmount(amount));
  text = fillSaleText(text, "currency", host_.translate("fishSell.seeds", "Seeds"));
  host_.floatTextAtPlayer(text, "#4ade80");
  host_.requestSave();
  host_.refreshAfterFishSale();
  return true;
}

// Works in two passes, first collecting the safe counts and then taking and pricing them, with a
// single golden roll over the whole sum.
bool FishSelling::sellSafeFish() {
  if (refuseWithoutFishSeeds()) return false;
  // Counted before anything is taken: a sale changes the species counts the rule reads.
  struct Sale {
    std::string id;
    double count;
  };
  std::vector<Sale> sales;
  {
    FishInventoryRecords r = host_.records();
    if (r.fishInventory.is_array())
      for (const Json& entry : r.fishInventory) {
        const double n = getFishSafeSellCount(entry);
        if (n > 0) sales.push_back({saleEntryId(entry), n});
      }
  }
  Decimal total(0);
  double sold = 0;
  for (const Sale& sale : sales) {
    const double value = getFishSellValue(sale.id);
    // A failed take is skipped, so only fish that really left the inventory are paid for and
    // counted.
    if (value <= 0 || !inventory_.takeFishEntry(sale.id, sale.count)) continue;
    total = total.add(Decimal(value).mul(Decimal(sale.count)));
    sold += sale.count;
  }
  if (sold <= 0) {
    host_.floatTextAtPlayer(host_.translate("fishSell.noSafeFish", "No safe fish to sell!"), "#ef4444");
    return false;
  }
  // The bonus is rounded down before the golden roll: 101 becomes 121, and a golden sale then pays
  // 1210.
  if (host_.ownsSunflower("d_bulk_bonus")) {
    total = total.mul(Decimal(1.2)).floor();
    host_.floatTextAtPlayer(host_.translate("fishSell.wholesaleBonus", "WHOLESALE BONUS!"), "#ffd700");
  }
  total = goldenSale(total);
  host_.grantSeeds(total);
  std::string text = host_.translate("fishSell.soldSafe", "SOLD {count} fish ({amount} {currency})");
  text = fillSaleText(text, "count", js::numberToString(sold));
  text = fillSaleText(text, "amount", "+" + host_.formatAmount(total));
  text = fillSaleText(text, "currency", host_.translate("fishSell.seeds", "Seeds"));
  host_.floatTextAtPlayer(text, "#ffd700");
  host_.playSound("purchase");
  host_.requestSave();
  host_.refreshAfterFishSale();
  return true;
}

// Adds up what the species still has to pay for: an unowned rod asking 5 and an unowned lure
// asking 3 reserve 8. Shinies are not reserved.
double FishSelling::getFishReservedCountForPendingUnlocks(std::string_view inventoryId) {
  if (isShinyFishId(inventoryId)) return 0;
  const std::string_view species = inventoryId;
  const FishingState* fishing = host_.fishingState();
  // Stands in for the three owned lists when there is no fishing state; every tackle price then
  // counts as pending.
  const std::vector<std::string> none;
  const auto& rods = fishing ? fishing->ownedRods : none;
  const auto& hooks = fishing ? fishing->unlockedHooks : none;
  const auto& lures = fishing ? fishing->unlockedLures : none;
  double reserved = 0;
  forEachRodFishPrice([&](std::string_view rod, std::string_view priced, double count) {
    if (priced == species && !listHas(rods, rod)) reserved += count;
  });
  forEachTackleFishPrice([&](std::string_view item, std::string_view kind, std::string_view priced, double count) {
    if (priced != species) return;
    // Any kind other than "hook" is looked up among the lures.
    const bool owned = kind == "hook" ? listHas(hooks, item) : listHas(lures, item);
    if (!owned) reserved += count;
  });
  const double upgrades = host_.sunflowerFishReserved(species);
  // A negative or non-finite figure is ignored, so it cannot shrink the reserve.
  if (std::isfinite(upgrades) && upgrades > 0) reserved += upgrades;
  return reserved;
}

bool FishSelling::isFishNeededForAcceptedContract(std::string_view inventoryId) const {
  return !isShinyFishId(inventoryId) && host_.acceptedContractNeedsSpecies(inventoryId);
}

// Separate from the safe rule: getFishSafeSellCount does not ask it, so a species not yet housed
// can still go in a bulk sale.
bool FishSelling::isFishNeededForAquariumDonation(std::string_view inventoryId) const {
  return !isShinyFishId(inventoryId) && isKnownFishId(inventoryId) && host_.aquariumUnlocked() &&
         !host_.isHoused(inventoryId);
}

// How many fish of one entry may go: with 10 held and 4 reserved, 6. A reserve larger than the
// stock gives 0, and a lock or an accepted contract blocks the whole species.
double FishSelling::getFishSafeSellCount(const Json& entry) {
  const std::string id = saleEntryId(entry);
  const double held = FishInventory::entryCount(entry);
  if (id.empty() || held <= 0 || isShinyFishId(id) || !isKnownFishId(id)) return 0;
  if (inventory_.isFishLocked(id) || isFishNeededForAcceptedContract(id)) return 0;
  const double spare = inventory_.getFishSpeciesCount(id) - getFishReservedCountForPendingUnlocks(id);
  return std::max(0.0, std::min(held, spare));
}

// Stricter than getFishSafeSellCount: any reserve at all makes the species unsafe here, even if 6
// of its 10 fish could be sold.
bool FishSelling::isFishSafe(std::string_view inventoryId) {
  return !isShinyFishId(inventoryId) && isKnownFishId(inventoryId) && !inventory_.isFishLocked(inventoryId) &&
         !isFishNeededForAcceptedContract(inventoryId) && getFishReservedCountForPendingUnlocks(inventoryId) <= 0;
}

std::set<std::string> FishSelling::getSafeFishIdSet() {
  std::set<std::string> safe;
  FishInventoryRecords r = host_.records();
  if (!r.fishInventory.is_array()) return safe;
  for (const Json& entry : r.fishInventory) {
    const std::string id = saleEntryId(entry);
    if (!id.empty() && isFishSafe(id)) safe.insert(id);
  }
  return safe;
}

// Joins state behind the bulk total into one text. When the price or the safe count starts to
// depend on something new, add it here, or a change to it would leave the old total in the cache.
std::string FishSelling::safeTotalKey() {
  FishInventoryRecords r = host_.records();
  std::string key = r.fishInventory.dump();
  key += '|';
  key += r.lockedFish ? r.lockedFish->dump() : "";
  key += '|';
  key += std::to_string(host_.sunflowerLevelsRevision());
  // One digit per upgrade in a fixed order.
  for (const char* id : {"d_fish_seeds", "d_fish_value", "d_seed_market", "d_leviathan_mastery", "d_bulk_bonus"})
    key += host_.ownsSunflower(id) ? '1' : '0';
  if (const FishingState* fishing = host_.fishingState()) {
    key += '|' + js::numberToString(fishing->level) + '|' + fishing->equippedLureId + '|' +
           fishing->equippedBaitId.value_or("") + '|' + fishing->equippedHookId.value_or("") + '|';
    for (const auto* list : {&fishing->ownedRods, &fishing->unlockedHooks, &fishing->unlockedLures})
      for (const std::string& id : *list) key += id + ',';
  }
  // This call may raise the stored peak, which happens before getSafeFishSellTotal prices
  // anything.
  key += '|' + getMonetaWealthPeak().toString();
  key += '|' + buffs_.getActiveFishEffectSnapshot().sourceSignature;
  key += '|' + js::numberToString(buffs_.getNormalFishBuffMultiplier());
  const Json* weights = host_.fishWeightRecords();
  key += '|' + (weights ? weights->dump() : std::string());
  return key;
}

// Recomputed when the key differs from the last one. The bulk bonus is included, but the golden
// roll is not, so a golden sale pays more than this preview.
double FishSelling::getSafeFishSellTotal() {
  std::string key = safeTotalKey();
  if (key == safeTotalKey_) return safeTotal_;
  double total = 0;
  FishInventoryRecords r = host_.records();
  if (r.fishInventory.is_array())
    for (const Json& entry : r.fishInventory) {
      const double n = getFishSafeSellCount(entry);
      if (n > 0) total += n * getFishSellValue(saleEntryId(entry));
    }
  if (host_.ownsSunflower("d_bulk_bonus")) total = std::floor(total * 1.2);
  safeTotalKey_ = std::move(key);
  safeTotal_ = total;
  return total;
}

}  // namespace qwib
