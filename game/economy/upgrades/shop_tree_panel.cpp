/*
 * Draws the shop tree into the page, keeps it current and handles its clicks and hovers. A refresh
 * asks the model for a view, compares it with shown_, the view last drawn, and then either
 * rebuilds the markup or patches the parts that differ. Element ids built from the upgrade id link
 * the two paths, so the rebuild must create each element that the patch writes to. hasShown_ says
 * whether shown_ may be used, and previewId_ names the node whose texts currently show a max
 * preview. Purchases go through one method that refreshes tree, badge and preview in order.
 */
#include "game/economy/upgrades/shop_tree_panel.h"

#include <algorithm>
#include <optional>

#include "game/base/js_text.h"
#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/i18n/localization.h"
#include "game/ui/hud/currency_icons.h"

namespace qwib {
namespace {

// The badge key of a cost currency, for its icon.
std::string_view iconKey(std::string_view currency) {
  if (currency == "goldenPopcorn") return "goldenpopcorn";
  if (currency == "echoPopcorn") return "echopopcorn";
  if (currency == "goldenFeathers") return "feathers";
  if (currency == "sunflowerSeeds") return "seeds";
  if (currency == "bruteOre") return "bruteore";
  // Currencies not listed above get the popcorn icon.
  return "popcorn";
}

std::string_view currencyName(std::string_view currency) {
  if (currency == "goldenPopcorn") return "currencies.goldenPopcorn";
  if (currency == "echoPopcorn") return "currencies.echoPopcorn";
  return "currencies.popcorn";
}

std::string levelText(const ShopNodeView& n) {
  return js::numberToString(n.level) + "/" + js::numberToString(n.maxLevel);
}

// Serves both the normal effect and the hover preview, which differ in arrow and class. An empty
// next, as on a maxed node, leaves only the current effect.
Markup effectMarkup(const std::string& now, const std::string& next, bool preview) {
  MarkupBuilder b;
  b.open("span").attr("class", "upgrade-effect-now").text(now).close();
  if (!next.empty()) {
    b.open("span").attr("class", "upgrade-effect-arrow").text(preview ? " >> " : " \u2192 ").close();
    b.open("span").attr("class", preview ? "upgrade-effect-next upgrade-effect-preview" : "upgrade-effect-next");
    b.text(next).close();
  }
  return b.build();
}

// The cost text is a separate argument because the preview puts the total for several levels into
// the same button. A maxed node gets the word alone, without cost or icon.
Markup buyMarkup(const ShopNodeView& n, const std::string& costText) {
  MarkupBuilder b;
  if (n.maxed) {
    b.text(translateText("ui.maxed"));
    return b.build();
  }
  b.open("span").attr("class", "upgrade-cost").text(costText).close();
  b.open("img").attr("class", "currency-icon").attr("src", currencyIconPath(iconKey(n.currency))).attr("alt", "");
  b.close();
  return b.build();
}

// The mine rows' caption under the effect ("BASE PER PECK" with the brute-ore icon), its tooltip as the title.
Markup captionMarkup(const ShopNodeView& n) {
  MarkupBuilder b;
  if (n.caption.empty()) return b.build();
  b.open("span").attr("class", "upgrade-caption-text");
  if (!n.captionTooltip.empty()) b.attr("title", n.captionTooltip);
  if (n.id == "m_ore_value") {
    b.open("img").attr("class", "currency-icon").attr("src", currencyIconPath("bruteore")).attr("alt", "").close();
  }
  b.text(n.caption).close();
  return b.build();
}

std::string_view automationText(bool on) { return on ? "ui.on" : "ui.off"; }

// The expanded class goes only with a maxed node. A rebuild passes false for it, so nodes the
// player had opened are folded again.
std::string nodeClass(const ShopNodeView& n, bool expanded, std::string_view highlighted) {
  std::string c = "upgrade-node";
  if (n.maxed) c += " maxed-minimized";
  if (n.maxed && expanded) c += " expanded";
  if (n.locked) c += " locked";
  if (!highlighted.empty() && highlighted == n.id) c += " tutorial-highlight";
  return c;
}

}  // namespace

ShopTreePanel::ShopTreePanel(Dom& dom, Timers& timers, UpgradeManager& upgrades, ShopTreeFacts facts,
                             ReqwibPanelHost reqwib, ShopTreePanelHost host)
    : dom_(dom),
      timers_(timers),
      upgrades_(upgrades),
      model_(upgrades, std::move(facts)),
      reqwib_(dom, timers, std::move(reqwib)),
      host_(std::move(host)) {}

// The listeners and the observer hold this pointer, so they must be gone before the panel is.
ShopTreePanel::~ShopTreePanel() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  if (resizeObserver_) dom_.disconnectObserver(resizeObserver_);
}

void ShopTreePanel::install() {
  // A second call would register the handlers twice, and one click would then buy twice.
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("mouseover", [this](DomEvent& e) { onHover(e); }));
  resizeObserver_ = dom_.observeResize(kContentId, [this] { fitTitles(); });
}

void ShopTreePanel::fitTitles() {
  if (!hasShown_ || !host_.measureText) return;
  for (const ShopNodeView& n : shown_.nodes) {
    const std::string id = "upgrade-title-" + n.id;
    const std::optional<DomLayout> box = dom_.layout(id);
    // A title that is not laid out, or has no width, cannot be fitted; it keeps its size until a
    // later pass finds it visible.
    if (!box || box->offsetWidth <= 0) continue;
    const ShopUpgradeRow* row = findShopUpgrade(n.id);
    const std::string title = translated("upgrades." + n.id + ".name", row ? row->name : n.id);
    // The style sheet's letter spacing adds 1 px per character.
    const double spacing = static_cast<double>(title.size());
    // The measured width gets the spacing added at each tried size, since the spacing does not
    // shrink with the font.
    const double size = ShopTreeModel::fitFontSize(kTitleMaxPx, kTitleMinPx, box->offsetWidth, [&](double px) {
      return host_.measureText(js::numberToString(px) + "px Tiny5, monospace", title) + spacing;
    });
    dom_.setStyle(id, "font-size", js::numberToString(size) + "px");
    dom_.setClass(id, "upgrade-title--wrap", size < kTitleWrapPx);
  }
}

std::string ShopTreePanel::translated(std::string_view key, std::string_view fallback) const {
  std::string text = translateText(key);
  // An empty result or the key itself counts as a missing translation.
  return text.empty() || text == key ? std::string(fallback) : text;
}

// Destroys the cached row lists, so a reference obtained from rowsOf must not be kept across this
// call.
void ShopTreePanel::invalidateUpgradeTreeCache() {
  isUpgradeTreeDirty = true;
  cache_.clear();
}

// Returns a reference to a stored list: a cache entry, or for "M" the one list that the next call
// for that tab overwrites.
const std::vector<const ShopUpgradeRow*>& ShopTreePanel::rowsOf(const std::string& tab) {
  // The mine's rows come and go with its nodes and areas: never cached.
  if (tab == "M") return mineRows_ = model_.tabRows(tab);
  // The flag drops the lists of all tabs, not just the one asked for; the others are refilled when
  // next shown.
  if (isUpgradeTreeDirty) {
    cache_.clear();
    isUpgradeTreeDirty = false;
  }
  auto it = cache_.find(tab);
  if (it == cache_.end()) it = cache_.emplace(tab, model_.tabRows(tab)).first;
  return it->second;
}

// Judged by the view last drawn and not by the catalogue, so hover and purchase accept only nodes
// that are on the page.
bool ShopTreePanel::lists(std::string_view id) const {
  if (!hasShown_) return false;
  return std::any_of(shown_.nodes.begin(), shown_.nodes.end(), [id](const ShopNodeView& n) { return n.id == id; });
}

void ShopTreePanel::updateUpgradeTree(bool force) {
  if (host_.minimized && host_.minimized()) {
    // Nothing is drawn while minimised; the flag records that a refresh is owed, and the next call
    // after reopening clears it and catches up.
    shopUiRefreshDirty = true;
    return;
  }
  shopUiRefreshDirty = false;
  const std::string tab = host_.currentTab ? host_.currentTab() : "P";
  if (tab != "P" && tab != "PR" && tab != "S" && tab != "M") {
    // The nest tab's content belongs to its feature: only this tree is taken down.
    if (hasShown_ && dom_.exists("upgrade-tree")) dom_.removeElement("upgrade-tree");
    // Forces a rebuild on return to a tree tab. shown_ keeps its old content, so readers must test
    // hasShown_ first.
    hasShown_ = false;
    previewId_.clear();
    return;
  }
  if (force) invalidateUpgradeTreeCache();
  const std::string highlighted = host_.tutorialHighlightedUpgradeId ? host_.tutorialHighlightedUpgradeId() : "";
  // The stored currency is only a fallback here: a highlighted upgrade can select another sub-tab
  // for this view without changing what is remembered.
  ShopTreeView next = model_.view(tab, rowsOf(tab), highlighted, popcornShopCurrency);
  if (host_.automation) next.automation = host_.automation(tab, next.selectedCurrency);
  // The last test covers a tree that was removed from the page by something else: the views may
  // match, but a patch would have no elements to write to.
  if (force || !hasShown_ || ShopTreeModel::needsRebuild(shown_, next) || !dom_.exists("upgrade-tree")) {
    rebuild(next);
  } else {
    patch(next);
  }
}

void ShopTreePanel::rebuild(const ShopTreeView& view) {
  ++rebuilds_;
  // The new markup shows plain values in each node, so no preview is left to take down.
  previewId_.clear();
  const std::string highlighted = host_.tutorialHighlightedUpgradeId ? host_.tutorialHighlightedUpgradeId() : "";
  MarkupBuilder b;
  b.open("div").attr("id", "upgrade-tree").attr("class", "upgrade-tree").attr("data-tab", view.tab);
  if (view.reqwibPanel) b.append(reqwib_.markup());
  // A single currency needs no switch, so the group appears from two upwards.
  if (view.currencies.size() >= 2) {
    b.open("div").attr("class", "popcorn-upgrade-tabs").attr("role", "group");
    for (const std::string& c : view.currencies) {
      const bool on = c == view.selectedCurrency;
      b.open("button").attr("type", "button").attr("id", "popcorn-upgrade-tab-" + c);
      b.attr("class", on ? "popcorn-upgrade-tab active" : "popcorn-upgrade-tab");
      b.attr("data-action", "popcorn-currency").attr("data-popcorn-upgrade-currency", c);
      b.attr("aria-pressed", on ? "true" : "false").attr("aria-label", translateText(currencyName(c)));
      b.open("img").attr("class", "currency-icon").attr("src", currencyIconPath(iconKey(c))).attr("alt", "").close();
      b.close();
    }
    b.close();
  }
  if (view.automation) {
    b.open("div").attr("id", "shop-upgrade-automation").attr("class", "shop-upgrade-automation");
    b.open("span").attr("class", "shop-upgrade-automation-label").text(translateText("misc.autoBuy")).close();
    b.open("button").attr("type", "button").attr("id", kAutomationButtonId);
    b.attr("class", *view.automation ? "shop-upgrade-automation-toggle is-on" : "shop-upgrade-automation-toggle is-off");
    b.attr("data-action", "upgrade-automation").attr("aria-pressed", *view.automation ? "true" : "false");
    b.text(translateText(automationText(*view.automation))).close();
    b.close();
  }
  for (const ShopNodeView& n : view.nodes) {
    // An id without a catalogue row still gets a node, with an empty icon and the id as the last
    // fallback for its title.
    const ShopUpgradeRow* row = findShopUpgrade(n.id);
    b.open("div").attr("id", "upgrade-node-" + n.id).attr("class", nodeClass(n, false, highlighted));
    b.attr("data-id", n.id).attr("data-tree", n.tree).attr("data-permanent", n.permanent ? "true" : "false");
    b.open("div").attr("class", "upgrade-node-head");
    b.open("span").attr("class", "upgrade-icon").text(row ? row->icon : "").close();
    b.open("span").attr("id", "upgrade-title-" + n.id).attr("class", "upgrade-title");
    b.text(translated("upgrades." + n.id + ".name", row ? row->name : n.id)).close();
    b.close();
    b.open("div").attr("class", "upgrade-desc").text(translated("upgrades." + n.id + ".description", "")).close();
    b.open("div").attr("class", "upgrade-stats");
    b.open("span").attr("id", "upgrade-level-" + n.id).attr("class", "upgrade-level").text(levelText(n)).close();
    b.open("span").attr("id", "upgrade-effect-" + n.id).attr("class", "upgrade-effect");
    b.append(effectMarkup(n.effectNow, n.effectNext, false)).close();
    b.close();
    // The element is made for each mine row, even with an empty caption, so that a later patch has
    // a place to write one.
    if (n.tree == "M") {
      b.open("div").attr("id", "upgrade-caption-" + n.id).attr("class", "upgrade-caption");
      b.append(captionMarkup(n)).close();
    }
    b.open("div").attr("class", "upgrade-actions");
    b.open("button")
        .attr("type", "button")
        .attr("id", "upgrade-buy-" + n.id)
        .attr("class", "upgrade-buy " + n.buyClass);
    b.attr("data-action", "upgrade-buy").attr("data-id", n.id);
    b.append(buyMarkup(n, n.costText)).close();
    b.open("button").attr("type", "button").attr("id", "upgrade-max-" + n.id).attr("class", "upgrade-max");
    b.attr("data-action", "upgrade-max").attr("data-id", n.id);
    // The button is hidden and not left out, because the patch shows or hides it by its id.
    if (n.maxed) b.attr("hidden");
    b.text(translateText("ui.buyMax")).close();
    b.close();
    if (n.permanent) b.open("span").attr("class", "permanent-tag").text(translateText("ui.permanentTag")).close();
    b.close();
  }
  b.close();
  // Handlers are registered on the page and tell buttons apart by data-action, so replacing the
  // markup does not call for registering them again.
  dom_.setMarkup(kContentId, b.build());
  // Must be stored before fitTitles, which walks the nodes in shown_.
  shown_ = view;
  hasShown_ = true;
  fitTitles();
}

// Writes only the parts that differ from before. A null before writes level, effect, buy button
// and maxed state regardless, which is how endPreview puts the normal texts back; the caption is
// left out then because a preview does not touch it.
void ShopTreePanel::writeNodeParts(const ShopNodeView& n, const ShopNodeView* before) {
  if (!before || before->level != n.level || before->maxLevel != n.maxLevel)
    dom_.setText("upgrade-level-" + n.id, levelText(n));
  if (!before || before->effectNow != n.effectNow || before->effectNext != n.effectNext)
    dom_.setMarkup("upgrade-effect-" + n.id, effectMarkup(n.effectNow, n.effectNext, false));
  if (before && n.tree == "M" && (before->caption != n.caption || before->captionTooltip != n.captionTooltip))
    dom_.setMarkup("upgrade-caption-" + n.id, captionMarkup(n));
  if (!before || before->buyClass != n.buyClass || before->costText != n.costText) {
    // Replaces the whole class attribute, so the previous state, such as "expensive", goes without
    // being removed by name.
    dom_.setAttribute("upgrade-buy-" + n.id, "class", "upgrade-buy " + n.buyClass);
    dom_.setMarkup("upgrade-buy-" + n.id, buyMarkup(n, n.costText));
  }
  if (!before || before->maxed != n.maxed) {
    // Changes this one class and leaves others on the node, such as the tutorial highlight, in
    // place.
    dom_.setClass("upgrade-node-" + n.id, "maxed-minimized", n.maxed);
    if (n.maxed) {
      dom_.setAttribute("upgrade-max-" + n.id, "hidden", "");
    } else {
      dom_.removeAttribute("upgrade-max-" + n.id, "hidden");
    }
  }
}

void ShopTreePanel::patch(const ShopTreeView& view) {
  // Pairs nodes by position, which holds only after needsRebuild has returned false: same count
  // and same ids in the same order.
  for (size_t i = 0; i < view.nodes.size(); ++i) writeNodeParts(view.nodes[i], &shown_.nodes[i]);
  if (view.reqwibPanel) reqwib_.patch();
  if (view.automation && shown_.automation != view.automation) {
    // Switched elsewhere (its own click rebuilds).
    dom_.setText(kAutomationButtonId, translateText(automationText(*view.automation)));
    dom_.setClass(kAutomationButtonId, "is-on", *view.automation);
    dom_.setClass(kAutomationButtonId, "is-off", !*view.automation);
    dom_.setAttribute(kAutomationButtonId, "aria-pressed", *view.automation ? "true" : "false");
  }
  // Must precede the preview below, which takes the node and its maxed state from shown_.
  shown_ = view;
  // A preview outlives the patch: it shows what the max button would buy now.
  if (!previewId_.empty()) {
    const std::string id = previewId_;
    // Cleared first, or showPreview would see the same id and return without recomputing.
    previewId_.clear();
    showPreview(id);
  }
}

void ShopTreePanel::showPreview(const std::string& id) {
  // Moving within the same button fires further events; they stop here without recalculating the
  // preview.
  if (previewId_ == id) return;
  endPreview();
  const auto it =
      std::find_if(shown_.nodes.begin(), shown_.nodes.end(), [&](const ShopNodeView& n) { return n.id == id; });
  if (it == shown_.nodes.end() || it->maxed) return;
  const std::optional<ShopMaxPreviewView> p = model_.maxPreview(id);
  if (!p) return;
  // Set only once a preview exists, so a non-empty previewId_ means that the node's texts have
  // been replaced and need restoring.
  previewId_ = id;
  dom_.setText("upgrade-level-" + id, p->levelText);
  dom_.setMarkup("upgrade-effect-" + id, effectMarkup(p->effectNow, p->effectThen, true));
  dom_.setMarkup("upgrade-buy-" + id, buyMarkup(*it, p->costText));
}

void ShopTreePanel::endPreview() {
  if (previewId_.empty()) return;
  // Copied because the member is cleared before the id is used.
  const std::string id = previewId_;
  previewId_.clear();
  const auto it =
      std::find_if(shown_.nodes.begin(), shown_.nodes.end(), [&](const ShopNodeView& n) { return n.id == id; });
  // A node that is no longer in the view has no texts to restore.
  if (it != shown_.nodes.end()) writeNodeParts(*it, nullptr);
}

// There is no separate handler for leaving the button: a mouseover anywhere else on the page ends
// the preview.
void ShopTreePanel::onHover(DomEvent& e) {
  if (e.action() == "upgrade-max") {
    const std::string id = e.dataValue("id").value_or("");
    if (lists(id)) {
      showPreview(id);
      return;
    }
  }
  endPreview();
}

void ShopTreePanel::onClick(DomEvent& e) {
  // This button is recognised by its element id and not by an action, so it is handled before the
  // actions are read.
  if (e.targetId == ReqwibPanel::kButtonId) {
    if (hasShown_ && shown_.reqwibPanel) reqwib_.triggerReqwibAnimation();
    return;
  }
  const std::string action = e.action();
  if (action == "upgrade-buy" || action == "upgrade-max") {
    // The id is outside input: only a row this tree lists can be bought.
    const std::string id = e.dataValue("id").value_or("");
    if (action == "upgrade-buy") {
      purchaseUpgrade(id);
    } else {
      purchaseUpgradeMax(id);
    }
    return;
  }
  if (action == "upgrade-automation") {
    switchAutomation();
    return;
  }
  if (action == "popcorn-currency") {
    selectPopcornCurrency(e.dataValue("popcornUpgradeCurrency").value_or(""));
    return;
  }
  if (!hasShown_) return;
  // Reached only when no action matched, so a click on a node's buttons does not fold or unfold
  // it. Only maxed nodes react.
  const std::string nodeId = dom_.eventTargetClosestId(".upgrade-node");
  if (!nodeId.starts_with("upgrade-node-")) return;
  if (dom_.hasClass(nodeId, "maxed-minimized")) dom_.setClass(nodeId, "expanded", !dom_.hasClass(nodeId, "expanded"));
}

// Common path of single and max purchases. An id that is not on the page is refused before
// anything changes; a max purchase counts as bought when the manager returns more than 0.
bool ShopTreePanel::purchase(std::string_view id, bool max) {
  if (!lists(id)) return false;
  // The preview is taken down first and shown afresh for what the button buys next.
  const std::string hovered = previewId_;
  endPreview();
  // Buying can reveal further rows, so the refresh below has to ask the model for the list again.
  invalidateUpgradeTreeCache();
  const bool bought = max ? upgrades_.purchaseUpgradeMax(id) > 0 : upgrades_.purchaseUpgrade(id);
  // With no id held, a patch during the refresh does not redraw the preview; it is shown once, at
  // the end.
  previewId_.clear();
  updateUpgradeTree();
  updateTabBadges(true);
  // Calculated from the new level. If the node has just become maxed or has left the tree,
  // showPreview returns and the normal texts stay.
  if (!hovered.empty()) showPreview(hovered);
  return bought;
}

bool ShopTreePanel::purchaseUpgrade(std::string_view id) { return purchase(id, false); }
bool ShopTreePanel::purchaseUpgradeMax(std::string_view id) { return purchase(id, true); }

// The value comes from the clicked element, so it must be one of the currencies on show; anything
// else is ignored without a sound. The rows differ between currencies, hence the forced rebuild
// and the return to the top.
void ShopTreePanel::selectPopcornCurrency(std::string_view currency) {
  if (!hasShown_ || std::find(shown_.currencies.begin(), shown_.currencies.end(), currency) == shown_.currencies.end())
    return;
  if (host_.playClick) host_.playClick();
  popcornShopCurrency = std::string(currency);
  updateUpgradeTree(true);
  dom_.setScrollTop(kContentId, 0);
}

// Acts on the tab and currency last drawn, the ones the player sees beside the toggle. Returns
// false when no toggle is shown or the host cannot switch it.
bool ShopTreePanel::switchAutomation() {
  if (!hasShown_ || !shown_.automation || !host_.switchAutomation) return false;
  if (host_.playClick) host_.playClick();
  host_.switchAutomation(shown_.tab, shown_.selectedCurrency);
  updateUpgradeTree(true);
  return true;
}

// Only "PR" has a mark to clear here, but the badge is redrawn at once for each tab.
void ShopTreePanel::clearNewMarks(std::string_view tab) {
  if (tab == "PR") hasNewPrestigeUpgrade = false;
  updateTabBadges(true);
}

// A payout that formats as 12 gives "+ 12 " and, with a new upgrade, "+ 12 !". Below 1 the amount
// is left out, so 0.5 shows "!" or nothing, and an empty text hides the badge. Unforced calls
// within the minimum interval are dropped before the payout is computed.
void ShopTreePanel::updateTabBadges(bool force) {
  const double now = host_.nowMs ? host_.nowMs() : 0;
  if (!force && now - tabBadgesLastRenderAt_ < TAB_BADGE_MIN_INTERVAL_MS) return;
  tabBadgesLastRenderAt_ = now;
  if (!host_.setTabBadge) return;
  const PrestigePayout payout = reqwib_.currentPayout();
  std::string text;
  if (payout.final >= Decimal(1)) {
    text = "+ " + reqwib_.format(payout.final) + " " + (hasNewPrestigeUpgrade ? "!" : "");
  } else if (hasNewPrestigeUpgrade) {
    text = "!";
  }
  host_.setTabBadge("PR", text, !text.empty());
}

bool ShopTreePanel::RefreshStep::run(double dt) {
  timer_ += dt;
  if (timer_ < SHOP_UI_REFRESH_INTERVAL) return true;
  // Reset to zero and not reduced by the interval, so a long frame causes one refresh and no burst
  // of them.
  timer_ = 0;
  p_.updateUpgradeTree();
  p_.updateTabBadges();
  const bool loaded = p_.host_.titleFontLoaded && p_.host_.titleFontLoaded();
  // Titles fitted before the font arrived were measured with other letter widths, so they are
  // fitted again once, on the change from not loaded to loaded.
  if (loaded && !p_.titleFontLoaded_) p_.fitTitles();
  p_.titleFontLoaded_ = loaded;
  return true;
}

}  // namespace qwib
