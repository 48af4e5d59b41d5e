/*
 * Turns the upgrade catalogue and the player's levels into plain data for a shop tab. Callers get
 * rows from tabRows and pass them to view, which picks a popcorn currency where needed and builds
 * a node for each row that matches. Nodes and the max preview share effectText, so both show an
 * effect in the same form. The model caches nothing: each view is computed afresh from the upgrade
 * manager, which is held by reference and must outlive it. The rebuild test and the font fitting
 * are static and work on their arguments alone.
 */
#include "game/economy/upgrades/shop_tree_model.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

std::string withAmount(std::string_view key, const std::string& amount) {
  return formatText(key, {{"amount", amount}}).text;
}

}  // namespace

// The result points into the catalogue and keeps its order, which is the order of the nodes on the
// page.
std::vector<const ShopUpgradeRow*> ShopTreeModel::tabRows(std::string_view tab) const {
  std::vector<const ShopUpgradeRow*> rows;
  for (const ShopUpgradeRow& row : shopUpgradeRows()) {
    if (tab != row.tree) continue;
    // mayBuy holds every filter of the list: mine rows that may not be bought,
    // echo rows before the echo field, and the rows a desert or seed node reveals.
    if (upgrades_.mayBuy(row.id)) rows.push_back(&row);
  }
  return rows;
}

std::vector<std::string> ShopTreeModel::popcornCurrencies(const std::vector<const ShopUpgradeRow*>& rows) const {
  std::vector<std::string> currencies{"popcorn"};
  if (std::any_of(rows.begin(), rows.end(),
                  [](const ShopUpgradeRow* r) { return std::string_view(r->costCurrency) == "goldenPopcorn"; }))
    currencies.emplace_back("goldenPopcorn");
  // This entry depends on an owned upgrade and not on the rows, so it can be offered while no
  // listed row costs it.
  if (upgrades_.hasSunflowerUpgrade("d_archivist_popcorn_echo")) currencies.emplace_back("echoPopcorn");
  return currencies;
}

std::string ShopTreeModel::selectPopcornCurrency(const std::vector<std::string>& offered,
                                                 std::string_view highlightedId, std::string_view remembered) {
  const auto has = [&](std::string_view c) { return std::find(offered.begin(), offered.end(), c) != offered.end(); };
  // An unknown id gives no row, and a highlighted row with a currency that is not offered is
  // passed over too; both fall through to the remembered choice.
  if (const ShopUpgradeRow* row = findShopUpgrade(highlightedId); row && has(row->costCurrency))
    return row->costCurrency;
  if (!remembered.empty() && has(remembered)) return std::string(remembered);
  return "popcorn";
}

std::string ShopTreeModel::format(const Decimal& amount) const {
  return facts_.formatAmount ? facts_.formatAmount(amount) : formatNumber(amount);
}

// Tests run from special to general. A row whose callback is unset drops through to the plain
// effect on the last line, so new cases belong above it.
std::string ShopTreeModel::effectText(const ShopUpgradeRow& row, double level) const {
  const std::string_view id = row.id;
  if (isMineShopRow(row) && facts_.mineEffect) return facts_.mineEffect(id, level);
  const double effect = shopUpgradeEffect(row, level);
  if (id == "p_value" && facts_.plainKernelValue) return format(facts_.plainKernelValue(level));
  if (id == "p_golden_popcorn_value" && facts_.goldenPerDrop) return format(facts_.goldenPerDrop(level));
  // Built from the level and not from the row's effect: level 3 with a multiplier of 2 shows 6,
  // and without the callback it shows 3.
  if (id == "p_echo_value")
    return format(Decimal(level * (facts_.echoValueMultiplier ? facts_.echoValueMultiplier() : 1)));
  if (id == "p_auric_silo" || id == "p_capacity") return withAmount("misc.shopEffectPlusMax", format(Decimal(effect)));
  if (id == "p_echo_capacity") return withAmount("misc.shopEffectMax", format(Decimal(effect)));
  if (id == "p_speed") return withAmount("misc.shopEffectSeconds", js::toFixed(effect, 1));
  // The effect is a factor shown as a whole percentage, rounded down: 1.257 gives 125.
  if (id == "p_move_speed")
    return withAmount("misc.shopEffectSpeedPercent", js::numberToString(std::floor(100 * effect)));
  if (id == "pr_golden_popcorn_mult") return withAmount("misc.shopEffectGain", format(Decimal(effect)));
  if (id == "pr_popcorn_mult") return withAmount("misc.shopEffectValue", format(Decimal(effect)));
  if (id == "pr_radius_mult") return withAmount("misc.shopEffectRadius", js::toFixed(effect, 1));
  if (id == "pr_respawn_mult") return withAmount("misc.shopEffectSpeedMult", js::toFixed(effect, 1));
  if (id == "s_more_seeds") return withAmount("misc.shopEffectMult", format(Decimal(effect)));
  if (id == "s_more_popcorn" || id == "s_more_feathers")
    return withAmount("misc.shopEffectMult", js::toFixed(effect, 1));
  return format(Decimal(effect));
}

ShopNodeView ShopTreeModel::node(const ShopUpgradeRow& row) {
  ShopNodeView n;
  n.id = row.id;
  n.tree = row.tree;
  n.currency = row.costCurrency;
  // A mine row is not tagged permanent, whatever its catalogue entry says.
  n.permanent = row.permanent && !isMineShopRow(row);
  n.level = upgrades_.getUpgradeLevel(row.id);
  n.maxLevel = upgrades_.getUpgradeMaxLevel(row.id);
  n.maxed = n.level >= n.maxLevel;
  n.effectNow = effectText(row, n.level);
  if (isMineShopRow(row) && facts_.mineCaption) std::tie(n.caption, n.captionTooltip) = facts_.mineCaption(row.id);
  // Leaves effectNext, cost and costText at their defaults; the empty effectNext is what makes the
  // page omit the arrow.
  if (n.maxed) {
    n.buyClass = "maxed";
    return n;
  }
  n.effectNext = effectText(row, n.level + 1);
  n.cost = upgrades_.getDiscountedUpgradeCost(row, n.level);
  n.costText = isMineShopRow(row) ? formatNumber(n.cost, 1) : format(n.cost);
  // The purchase rule: a level is refused only when the stored currency is below its cost.
  n.buyClass = upgrades_.getCurrency(row.costCurrency) < n.cost ? "expensive" : "affordable";
  return n;
}

// Outside tab "P" the selected currency stays empty, which turns the currency filter off and lists
// each given row. In "P" one currency's rows are shown at a time.
ShopTreeView ShopTreeModel::view(std::string_view tab, const std::vector<const ShopUpgradeRow*>& rows,
                                 std::string_view highlightedId, std::string_view remembered) {
  ShopTreeView v;
  v.tab = tab;
  v.reqwibPanel = tab == "PR";
  if (tab == "P") {
    v.currencies = popcornCurrencies(rows);
    v.selectedCurrency = selectPopcornCurrency(v.currencies, highlightedId, remembered);
  }
  for (const ShopUpgradeRow* row : rows) {
    if (!v.selectedCurrency.empty() && v.selectedCurrency != row->costCurrency) continue;
    v.nodes.push_back(node(*row));
  }
  return v;
}

std::optional<ShopMaxPreviewView> ShopTreeModel::maxPreview(std::string_view id) {
  const ShopUpgradeRow* row = findShopUpgrade(id);
  if (!row) return std::nullopt;
  const std::optional<MaxUpgradePreview> preview = upgrades_.calculateMaxUpgradePreview(id);
  // Without a preview from the manager there is nothing to show, and the caller leaves the node as
  // it is.
  if (!preview) return std::nullopt;
  const double level = upgrades_.getUpgradeLevel(id);
  ShopMaxPreviewView p;
  p.levelText = js::numberToString(level) + " >> " + js::numberToString(preview->targetLevel) + "/" +
                js::numberToString(upgrades_.getUpgradeMaxLevel(id));
  p.effectNow = effectText(*row, level);
  p.effectThen = effectText(*row, preview->targetLevel);
  p.costText = "-" + (isMineShopRow(*row) ? formatNumber(preview->totalCost, 1) : format(preview->totalCost));
  return p;
}

// Relies on widthAt growing with the size. From 8 to 16 px with text that fits up to 11.3, it
// tries 12 (too wide), 10 and 11 (fit), 11.5 (too wide) and 11.25 (fits), then stops with a gap of
// 0.25 and returns 11.25. The minimum itself is not measured.
double ShopTreeModel::fitFontSize(double maxPx, double minPx, double boxWidth,
                                  const std::function<double(double px)>& widthAt) {
  if (widthAt(maxPx) <= boxWidth) return maxPx;
  double lo = minPx;
  double hi = maxPx;
  while (hi - lo > 0.25) {
    const double mid = (lo + hi) / 2;
    if (widthAt(mid) <= boxWidth) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // Rounding down cannot exceed the size found, but could drop below a minimum that is not a
  // quarter step: 8.1 would become 8, so the minimum is applied last.
  return std::max(minPx, std::floor(lo * 4) / 4);
}

// A false result promises the patch that both views have the same nodes at the same positions.
bool ShopTreeModel::needsRebuild(const ShopTreeView& shown, const ShopTreeView& next) {
  if (shown.tab != next.tab || shown.nodes.size() != next.nodes.size()) return true;
  if (!shown.nodes.empty() && shown.nodes.front().id != next.nodes.front().id) return true;
  if (shown.currencies != next.currencies || shown.selectedCurrency != next.selectedCurrency) return true;
  if (shown.reqwibPanel != next.reqwibPanel) return true;
  // Only the presence of the toggle counts here; a switch between on and off is patched.
  if (shown.automation.has_value() != next.automation.has_value()) return true;
  for (size_t i = 0; i < shown.nodes.size(); ++i) {
    if (shown.nodes[i].id != next.nodes[i].id) return true;
    // The opposite change, a node that has just reached its maximum, is left to the patch, which
    // adds the class and hides the max button.
    if (shown.nodes[i].maxed && !next.nodes[i].maxed) return true;
  }
  return false;
}

}  // namespace qwib
