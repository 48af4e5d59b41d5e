#pragma once
// Levels, maxima, effects, prices and purchases of the shop rows and the
// sunflower nodes. Refusals are silent returns or a float text, never a throw.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/decimal.h"
#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_host.h"

namespace qwib {

struct MaxUpgradePreview {
  Decimal totalCost;
  double targetLevel = 0;
  double levelsGained = 0;
};

// A node's price as it is paid now.
struct SunflowerPrice {
  Decimal cost;
  std::string currency;
};

class UpgradeManager {
 public:
  explicit UpgradeManager(UpgradeHost& host) : host_(host) {}

  // --- shop rows ---
  double getUpgradeMaxLevel(std::string_view id) const;
  double getUpgradeLevel(std::string_view id);
  double getUpgradeEffect(std::string_view id);
  // The shared cost function at level `level`.
  Decimal getUpgradeCost(const ShopUpgradeRow& row, double level) const;
  Decimal getDiscountedUpgradeCost(const ShopUpgradeRow& row, double level) const;
  bool mayBuy(std::string_view id) const;
  bool purchaseUpgrade(std::string_view id, bool silent = false, bool noRefresh = false);
  // The levels bought.
  double purchaseUpgradeMax(std::string_view id, bool silent = false, bool noRefresh = false);
  std::optional<MaxUpgradePreview> calculateMaxUpgradePreview(std::string_view id);

  Decimal getCurrency(std::string_view key) const { return host_.currency(key); }
  void deductCurrency(std::string_view key, const Decimal& amount);
  double getFishCurrencyCount(std::string_view fishId) const { return host_.fishCount(fishId); }
  bool consumeFishCurrency(std::string_view fishId, double amount) { return host_.consumeFish(fishId, amount); }

  // --- sunflower nodes ---
  // The stored level, capped at the maximum (the manager's own checks).
  double getSunflowerLevel(std::string_view id) const;
  bool hasSunflowerUpgrade(std::string_view id) const { return getSunflowerLevel(id) >= 1; }
  // The game's level: the four sparrow nodes count as owned once the sparrow is unlocked.
  double getSunflowerUpgradeLevel(std::string_view id) const;
  const std::vector<std::string>& getSunflowerParentIds(std::string_view id) const;
  static std::vector<std::string> computeSunflowerParentIds(std::string_view id);
  static bool requiresAllSunflowerParents(std::string_view id);
  bool isChainConnected(std::string_view id) const;
  bool isSunflowerUpgradeUnlocked(std::string_view id) const;
  bool isSunflowerUpgradeVisible(std::string_view id) const;
  SunflowerPrice sunflowerPrice(const SunflowerUpgradeRow& row) const;
  // True when the level rose.
  bool purchaseSunflowerUpgrade(std::string_view id, bool silent = false);

  static bool isResourceKey(std::string_view key);

 private:
  void migrateEchoLevels();
  bool parentsSatisfied(std::string_view id, bool requireConnected) const;
  bool chainConnected(std::string_view id, std::vector<std::pair<std::string, bool>>& memo, int depth) const;
  double purchaseUpgradeMax(std::string_view id, bool silent, bool noRefresh, double limit);
  bool spendFor(const ShopUpgradeRow& row, const Decimal& cost, Decimal& balance) const;
  bool pay(const SunflowerPrice& price, bool silent);

  UpgradeHost& host_;
  // Whether each node's chain reaches its root, for the levels of chainRevision_.
  mutable std::map<std::string, bool, std::less<>> chainCache_;
  mutable std::optional<uint64_t> chainRevision_;
};

}  // namespace qwib
