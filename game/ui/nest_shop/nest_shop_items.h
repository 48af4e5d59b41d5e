#pragma once
// The nest shop's items as the tab shows them, made from the snapshots: one
// record per card or tile with its texts, its place (SHOP, SAWMILL or OWNED) and
// its buttons. The window draws and patches these; the click handler checks a
// click's data-* values against them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/ui/nest_shop/nest_shop_snapshots.h"

namespace qwib {

// One currency of a cost button.
struct NestShopCostChip {
  std::string currency;  // "twigs", "goldenFeathers", "wood", "plank"
  std::string text;      // the formatted amount
  bool missing = false;  // the holding falls short (sawmill chips)
  bool operator==(const NestShopCostChip&) const = default;
};

struct NestShopButton {
  std::string attr;   // "data-nest-shop-action", "data-nest-riverside-buy" or "data-nest-carpentry-buy"
  std::string value;  // the action, or the row's id
  std::string state;  // "affordable", "expensive" or "maxed"
  std::string text;   // "MAX" when maxed, the requirement when locked, else ""
  std::vector<NestShopCostChip> costs;
  std::string label;  // the accessible name
  bool operator==(const NestShopButton&) const = default;
};

struct NestShopItemView {
  std::string key;         // the element key: a name of the fixed item table, never a snapshot's text
  bool tile = false;       // a compact tile, else a card
  bool sawmill = false;    // lives in the sawmill panel until finished
  bool owned = false;      // maxed or owned: shown in OWNED
  std::string title;
  std::string description;
  std::string level;       // "n/max", or "" on tiles without levels
  std::string effect;      // "current > next", or the stage's line
  std::string requirement; // the tooltip's requirement line
  std::string accent;      // the tooltip's accent colour
  int shownLevel = 0;      // the level a click expects (twig upgrades, riverside, sawmill)
  NestShopButton buy;
  bool hasMax = false;     // the twig upgrades and the scaling sawmill cards
  NestShopButton max;      // value: the max action, or the sawmill row's id
  bool maxHidden = false;
  // A sawmill card's max result, shown while the pointer is over its MAX.
  std::string maxPreviewEffect;
  std::vector<NestShopCostChip> maxPreviewCosts;
  bool operator==(const NestShopItemView&) const = default;
};

// The keys of every item, in the shop's fixed order, and whether each is a tile.
struct NestShopItemSlot {
  std::string_view key;
  bool tile;
  bool sawmill;
};
const std::vector<NestShopItemSlot>& nestShopItemSlots();

// A text of the tab: the table's text at the key, or the built-in English.
std::string nestShopText(std::string_view key, std::string_view english);

struct NestShopItemInputs {
  const NestCultivationShopSnapshot* cultivation = nullptr;
  const FishBreedingShopSnapshot* breeding = nullptr;
  const NestRiversideShopSnapshot* riverside = nullptr;
  const SawmillShopSnapshot* carpentry = nullptr;
  std::function<std::string(double)> format;
};

// The visible items, in the fixed order. Snapshot rows of unknown ids are left out.
std::vector<NestShopItemView> buildNestShopItems(const NestShopItemInputs& in);

// The staged box button's stage: "box", "evolution", "specialize", "quad-evolution", "quad", "maxed".
std::string nestTreeBoxStage(const NestCultivationShopSnapshot& s);

}  // namespace qwib
