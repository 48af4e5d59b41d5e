#pragma once
// The shop's levelled rows (tabs "P", "PR", "S", "M"), as data: prices, maxima
// and effects. Levels live in `state.upgrades`; the UpgradeManager reads them.
#include <span>
#include <string_view>

namespace qwib {

enum class ShopEffect {
  Level,                 // level
  TwiceLevel,            // 2 × level
  Speed,                 // max(0.2, 2.6 − 0.2 × level)
  MoveSpeed,             // 1 + max(0, level − 1)/19
  DoublingFromOne,       // 2^max(0, level − 1)
  TenthsFromOne,         // 1 + 0.2 × (level − 1)
  HalvesFromOne,         // 1 + 0.5 × max(0, level − 1)
  FifthsFromOneAtLeast,  // 1 + 0.2 × max(0, level − 1)
  Mine,                  // the mine's rules
};

struct ShopUpgradeRow {
  const char* id;
  const char* tree;  // "P", "PR", "S" or "M"
  const char* icon;
  double baseCost;  // 0 for the rows priced by their own rule
  double costMultiplier;
  int maxLevel;
  const char* costCurrency;
  ShopEffect effect;
  int initialLevel;  // 0: none (the level a missing entry stands for comes from the id's prefix)
  bool permanent;
  const char* name;  // English fallback
};

std::span<const ShopUpgradeRow> shopUpgradeRows();
const ShopUpgradeRow* findShopUpgrade(std::string_view id);
double shopUpgradeEffect(const ShopUpgradeRow& row, double level);
bool isEchoShopRow(std::string_view id);
bool isMineShopRow(const ShopUpgradeRow& row);
// The largest maximum a row can have with every node that raises it.
int highestShopMaxLevel(const ShopUpgradeRow& row);

}  // namespace qwib
