#pragma once
// The sunflower field's tree nodes (the echo tree, the desert nodes that need mine
// progress, the archivist rows, the base and desert trees), as data in catalogue order. Levels live
// in `state.sunflowerUpgrades`; the UpgradeManager reads them.
#include <span>
#include <string_view>

namespace qwib {

struct SunflowerUpgradeRow {
  const char* id;
  double cost;            // the price at level 0
  double costMultiplier;  // per level; 1 for single-level rows
  const char* costCurrency;
  int maxLevel;
  const char* parent;  // `requires`: the parent id, or null
  // Gates; -1: none.
  int evolutionRequired;
  int parrotReqwibRequired;
  int nestTierRequired;
  int mineAreaRequired;
  bool permanent;
  // A node that needs every one of several parents lists them all here; empty for the
  // rest, whose one `parent` is the requirement.
  const char* allParents[3] = {};
};

std::span<const SunflowerUpgradeRow> sunflowerUpgradeRows();
const SunflowerUpgradeRow* findSunflowerUpgrade(std::string_view id);

}  // namespace qwib
