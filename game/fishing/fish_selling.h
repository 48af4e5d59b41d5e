#pragma once
// Selling fish for sunflower seeds: the value of a fish, manual sales, the golden sale,
// and the safe sell that keeps every fish still needed (rods, tackle, sunflower nodes,
// accepted contracts), shiny and locked copies.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "game/base/decimal.h"
#include "game/fishing/fish_inventory_host.h"

namespace qwib {

class FishBuffs;
class FishInventory;

class FishSelling {
 public:
  FishSelling(FishSellingHost& host, FishInventory& inventory, FishBuffs& buffs)
      : host_(host), inventory_(inventory), buffs_(buffs) {}

  // Seeds one copy of an inventory id sells for: the species' `sellValue` x the personal
  // best factor x the value multiplier (x10 for a shiny), floored, at least 1; 0 when unknown.
  double getFishSellValue(std::string_view inventoryId);
  // The seed market (wealth peak), the value node, the fishing level and the fish buffs.
  double getFishValueMultiplier();
  // The highest moneta balance seen; raised by a higher balance on every read.
  Decimal getMonetaWealthPeak();
  bool isFishSellingUnlocked() const;

  // Sells `count` copies of an inventory id (a lock does not stop a manual sale).
  bool sellFish(std::string_view inventoryId, double count = 1);
  // Sells every safe copy; true when anything sold.
  bool sellSafeFish();

  // Copies of an entry ({fishId, count}) safe sell may take.
  double getFishSafeSellCount(const Json& entry);
  std::set<std::string> getSafeFishIdSet();
  // What safe sell would pay now (cached while its inputs hold).
  double getSafeFishSellTotal();
  bool isFishSafe(std::string_view inventoryId);
  // Fish of the species still needed for rods, hooks, lures and sunflower nodes (0 for a shiny id).
  double getFishReservedCountForPendingUnlocks(std::string_view inventoryId);
  bool isFishNeededForAcceptedContract(std::string_view inventoryId) const;
  bool isFishNeededForAquariumDonation(std::string_view inventoryId) const;

 private:
  double personalBestKg(std::string_view species);
  // x10 with a 10 % chance once the golden sale node is owned.
  Decimal goldenSale(Decimal amount);
  bool refuseWithoutFishSeeds();
  std::string safeTotalKey();

  FishSellingHost& host_;
  FishInventory& inventory_;
  FishBuffs& buffs_;
  std::string safeTotalKey_;
  double safeTotal_ = 0;
};

}  // namespace qwib
