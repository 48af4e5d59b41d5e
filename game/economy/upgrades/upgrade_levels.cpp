/*
 * Turns a stored level into a whole number within its row's range: non-finite values become the
 * lowest level, fractions round down, and the rest is clamped.
 */
#include "game/economy/upgrades/upgrade_levels.h"

#include <algorithm>
#include <cmath>

#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"

namespace qwib {

std::optional<double> normalizeShopLevel(std::string_view id, double stored, bool echoMigrated) {
  const ShopUpgradeRow* row = findShopUpgrade(id);
  if (!row) return std::nullopt;
  // A stored 0 of a row that starts at 1 would zero its effect (the popcorn value).
  double lowest = id == "p_auric_silo" ? 0 : 1;
  // The migration adds 1 later, so lifting a stored 0 to 1 here would end at 2.
  if (isEchoShopRow(id) && !echoMigrated) lowest = 0;
  const double level = std::isfinite(stored) ? std::floor(stored) : lowest;
  // Owned nodes are unknown here, so the cap is the highest possible maximum;
  // UpgradeManager::getUpgradeLevel applies the current one.
  return std::clamp(level, lowest, static_cast<double>(highestShopMaxLevel(*row)));
}

std::optional<double> normalizeSunflowerLevel(std::string_view id, double stored) {
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row) return std::nullopt;
  const double level = std::isfinite(stored) ? std::floor(stored) : 0;
  return std::clamp(level, 0.0, static_cast<double>(row->maxLevel));
}

}  // namespace qwib
