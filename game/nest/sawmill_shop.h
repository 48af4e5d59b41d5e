#pragma once
// The sawmill's upgrades in the nest shop: the snapshot the shop draws and the
// purchase it calls with the level it showed (a stale click is refused).
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/nest/sawmill_rules.h"

namespace qwib {

class SawmillHost;

// Shop order.
inline constexpr const char* SAWMILL_ITEM_IDS[] = {"timber", "forestry", "workshop", "saw",
                                                   "bench",  "tools",    "mastery",  "expansion"};

struct SawmillShopItem {
  std::string id;
  bool visible = false;
  double level = 0;
  double max = 0;
  std::vector<std::string> unlocks;  // ids this level opens
  double requiredLevel = 1;
  double requiredWorkbench = 1;
  bool requirementsMet = false;
  bool nestComplete = false;
  std::string effect;  // "all", "twigs", "wood", "plank"; empty for the sawmill itself
  double currentBonus = 1;
  double nextBonus = 1;
  double maxBonus = 1;
  SawmillCosts costs;
  bool canBuy = false;
  double maxBuyCount = 0;
  SawmillCosts maxCosts;  // of maxBuyCount levels; the single costs when none is affordable
};

struct SawmillShopSnapshot {
  bool visible = false;
  bool workshopUnlocked = false;
  double workbenchLevel = 1;
  int skillLevel = 1;
  Json twigs = 0;
  Json wood = 0;
  double plank = 0;
  std::vector<SawmillShopItem> items;  // every item, in shop order
};

// The Grand Nest: tier 3 with 20e9 twigs of build progress.
bool sawmillGrandNestComplete(double tier, double tierTwigsProgress);

SawmillShopSnapshot getSawmillShopSnapshot(const SawmillHost& host);
// One item of the snapshot; an unknown id answers an invisible item.
SawmillShopItem sawmillShopItem(const SawmillHost& host, std::string_view id);
// Buys one level (or, with `max`, the max purchase) when the item can be bought and its
// level still is `expectedLevel`. Spends, applies, bumps the revision, plays the click
// and notifies the nest. False changes nothing.
bool purchaseSawmillUpgrade(SawmillHost& host, std::string_view id, double expectedLevel, bool max);
// The snapshot as the automation texts show it.
Json toJson(const SawmillShopSnapshot& snapshot);

}  // namespace qwib
