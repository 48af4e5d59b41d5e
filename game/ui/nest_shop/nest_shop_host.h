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
  // Fish breeding's unlock (the LAKE panel reads the rest itself).
  virtual FishBreedingShopSnapshot getNestFishBreedingShopSnapshot() = 0;
  // The five riverside buildings and whether their section shows.
  virtual NestRiversideShopSnapshot getNestRiversideShopSnapshot() = 0;
  // The sawmill's items and stock; `visible` false hides the sawmill view.
  virtual SawmillShopSnapshot getNestCarpentryShopSnapshot() = 0;
  // The max purchase of a twig upgrade without buying: kind "twig-value", "peck-rate" or "peck-power".
  virtual NestUpgradeMaxPreview getNestCultivationUpgradeMaxPreview(std::string_view kind) = 0;
  // An amount in the game's number format (also the tab's signature sample).
  virtual std::string formatNumber(double amount) = 0;
  // After each render: the breeding lake's panel draws into the LAKE view's container
  // (`containerNew`: built empty just now, so drawn whole).
  virtual void refreshNestBreedingPanel(bool containerNew) = 0;

  // --- the twig shop: one level, or as many as the twigs cover with max; refused unless the
  // level still is `expectedLevel` (-1: any) ---
  virtual bool purchaseNestTwigValueUpgrade(bool max, int expectedLevel) = 0;
  virtual bool purchaseNestPeckRateUpgrade(bool max, int expectedLevel) = 0;
  virtual bool purchaseNestPeckPowerUpgrade(bool max, int expectedLevel) = 0;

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
  // A riverside building by its id: its next level, refused unless its level still is `expectedLevel`.
  virtual bool purchaseNestRiversideUpgrade(std::string_view id, int expectedLevel) = 0;
  // A sawmill item; refused unless its level still equals `expectedLevel` (a stale click).
  virtual bool purchaseNestCarpentryUpgrade(std::string_view id, int expectedLevel, bool max) = 0;

  // --- fish breeding: the lake's unlock (the panel runs the rest) ---
  virtual bool purchaseNestFishBreedingUpgrade() = 0;
};

}  // namespace qwib
