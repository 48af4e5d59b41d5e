#pragma once
// What the shop tree of a tab shows, as data: the rows a tab lists, the popcorn
// sub-tabs, each node's level, effects, cost and button state, the max-preview,
// and whether a new view can patch the shown one or must rebuild it.
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/decimal.h"

namespace qwib {

class UpgradeManager;
struct ShopUpgradeRow;

// What the model reads besides the UpgradeManager: the popcorn figures the effect
// texts of three rows show. Empty functions fall back to the row's plain effect.
struct ShopTreeFacts {
  std::function<Decimal(double level)> plainKernelValue;  // p_value at that level
  std::function<Decimal(double level)> goldenPerDrop;     // p_golden_popcorn_value at that level
  std::function<double()> echoValueMultiplier;
  std::function<std::string(const Decimal&)> formatAmount;
  // The mine rows: the effect column at a level, and the caption under it with its tooltip
  // (texts, empty: none). Unset: the row's plain effect and no caption.
  std::function<std::string(std::string_view id, double level)> mineEffect;
  std::function<std::pair<std::string, std::string>(std::string_view id)> mineCaption;
};

struct ShopNodeView {
  std::string id;
  std::string tree;
  std::string currency;  // the cost currency's resource key
  bool permanent = false;
  bool locked = false;
  double level = 0;
  double maxLevel = 0;
  bool maxed = false;
  std::string effectNow;
  std::string effectNext;  // empty when maxed
  std::string caption, captionTooltip;  // the mine rows' line under the effect; empty: none
  Decimal cost;
  std::string costText;
  std::string buyClass;  // "maxed", "affordable" or "expensive"
};

struct ShopTreeView {
  std::string tab;
  std::vector<std::string> currencies;  // popcorn sub-tabs (tab "P"); one or none: no group
  std::string selectedCurrency;
  bool reqwibPanel = false;
  // The nest's auto-buy toggle for this tree: none, or whether it is on.
  std::optional<bool> automation;
  std::vector<ShopNodeView> nodes;
};

// The hover preview of a node's max button.
struct ShopMaxPreviewView {
  std::string levelText;   // "3 >> 7/40"
  std::string effectNow;   // the current effect
  std::string effectThen;  // the target level's effect
  std::string costText;    // "-" and the total
};

class ShopTreeModel {
 public:
  ShopTreeModel(UpgradeManager& upgrades, ShopTreeFacts facts) : upgrades_(upgrades), facts_(std::move(facts)) {}

  // The rows of a tab's tree that the shop lists (hidden rows cannot be bought either).
  std::vector<const ShopUpgradeRow*> tabRows(std::string_view tab) const;
  // "popcorn", then "goldenPopcorn" when a listed row costs it, then "echoPopcorn" with the echo field.
  std::vector<std::string> popcornCurrencies(const std::vector<const ShopUpgradeRow*>& rows) const;
  // The highlighted row's currency when offered, else the remembered one when offered, else "popcorn".
  static std::string selectPopcornCurrency(const std::vector<std::string>& offered, std::string_view highlightedId,
                                           std::string_view remembered);

  ShopTreeView view(std::string_view tab, const std::vector<const ShopUpgradeRow*>& rows,
                    std::string_view highlightedId, std::string_view remembered);
  ShopNodeView node(const ShopUpgradeRow& row);
  std::optional<ShopMaxPreviewView> maxPreview(std::string_view id);
  // The row's shown effect at a level.
  std::string effectText(const ShopUpgradeRow& row, double level) const;

  // Rebuild when the structure changed (tab, node count, first node, sub-tabs,
  // the Reqwib panel, the automation toggle) or a node shown maxed is no longer maxed; else patch.
  static bool needsRebuild(const ShopTreeView& shown, const ShopTreeView& next);

  // The largest font size from minPx to maxPx at which the text fits the box,
  // found by halving to a precision of 0.25 px and floored to quarter pixels;
  // minPx when even that is too wide.
  static double fitFontSize(double maxPx, double minPx, double boxWidth,
                            const std::function<double(double px)>& widthAt);

 private:
  std::string format(const Decimal& amount) const;
  UpgradeManager& upgrades_;
  ShopTreeFacts facts_;
};

}  // namespace qwib
