#pragma once
// What the nest shop tab reads and calls in the game. Every purchase is one of
// the game's wrappers: each ends in the game's finishing step (the nest copied
// into the state, the currency HUD forced, the shop refreshed, a save asked) and
// answers whether the nest manager said yes.
#include <string>
#include <string_view>

#include "game/ui/nest_shop/nest_shop_snapshots.h"

namespace qwib {

class NestShopHost {
 public:
  virtual ~NestShopHost() = default;

  // --- reads ---
  // Twig shop, boxes and field buildings, as the nest manager answers them now.
  virtual NestCultivationShopSnapshot getNestCultivationShopSnapshot() = 0;
  // Fish breeding: unlock state, candidates, incubation, hybrids.
  virtual NestFishBreedingShopSnapshot getNestFishBreedingShopSnapshot() = 0;
  // The five riverside buildings and whether their section shows.
  virtual NestRiversideShopSnapshot getNestRiversideShopSnapshot() = 0;
  // The sawmill's items and stock; `visible` false hides the sawmill view.
  virtual NestCarpentryShopSnapshot getNestCarpentryShopSnapshot() = 0;
  // The max purchase of a twig upgrade without buying: kind "twig-value", "peck-rate" or "peck-power".
  virtual NestCultivationUpgradeMaxPreview getNestCultivationUpgradeMaxPreview(std::string_view kind) = 0;
  // The cross of two fish ids: cost, odds, shiny chance, or why it cannot start.
  virtual NestFishBreedingPreview getNestFishBreedingPreview(std::string_view fishA, std::string_view fishB) = 0;
  // An amount in the game's number format (also the tab's signature sample).
  virtual std::string formatNumber(double amount) = 0;
  // Epoch milliseconds (the incubation's time left).
  virtual double nowMs() = 0;

  // --- the twig shop: one level, or as many as the twigs cover with max ---
  virtual bool purchaseNestTwigValueUpgrade(bool max) = 0;
  virtual bool purchaseNestPeckRateUpgrade(bool max) = 0;
  virtual bool purchaseNestPeckPowerUpgrade(bool max) = 0;

  // --- boxes and field buildings ---
  // The staged box button: the next box, evolution, specialisation or quadruple.
  virtual bool purchaseNestTreeBox() = 0;
  virtual bool purchaseNestTreeBoxExpansion() = 0;
  virtual bool purchaseNestFertilizer() = 0;
  virtual bool purchaseNestSpecializedFertilizer() = 0;
  virtual bool purchaseNestGrainSilo() = 0;
  virtual bool purchaseNestCornfield() = 0;
  virtual bool purchaseNestSunflowerField() = 0;
  virtual bool purchaseNestWateringWell() = 0;

  // --- riverside and the sawmill ---
  // A riverside building by its id: its next level.
  virtual bool purchaseNestRiversideUpgrade(std::string_view id) = 0;
  // A sawmill item; refused unless its level still equals `expectedLevel` (a stale click).
  virtual bool purchaseNestCarpentryUpgrade(std::string_view id, int expectedLevel, bool max) = 0;

  // --- fish breeding ---
  // The breeding lake's unlock.
  virtual bool purchaseNestFishBreedingUpgrade() = 0;
  virtual bool startNestFishBreeding(std::string_view fishA, std::string_view fishB) = 0;
  // Hatches a ready incubation into a hybrid.
  virtual bool claimNestFishBreeding() = 0;
  // Fuses a ready incubation into the hybrid of the same lineage.
  virtual bool fuseNestFishBreeding(std::string_view hybridId) = 0;
  // Drops the incubation.
  virtual bool discardNestFishBreeding() = 0;
  virtual bool activateNestHybrid(std::string_view hybridId) = 0;
  virtual bool discardNestHybrid(std::string_view hybridId) = 0;
};

}  // namespace qwib
