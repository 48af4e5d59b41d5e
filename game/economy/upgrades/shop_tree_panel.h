#pragma once
// The shop panel's upgrade tree for the tabs "P", "PR", "S" and "M": the popcorn sub-tabs,
// the upgrade nodes with buy, max and the max-preview on hover, the Reqwib panel
// and badge. Rebuilt when its structure changes, else patched in place so that
// hovering and scrolling survive the 0.2 s refresh; left alone while minimised.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/economy/prestige/reqwib_panel.h"
#include "game/economy/upgrades/shop_tree_model.h"
#include "game/steps/update_step.h"

namespace qwib {

class Timers;
class UpgradeManager;
struct ShopUpgradeRow;

struct ShopTreePanelHost {
  std::function<std::string()> currentTab;
  std::function<bool()> minimized;
  std::function<std::string()> tutorialHighlightedUpgradeId;  // empty: none
  std::function<void()> playClick;
  std::function<double()> nowMs;  // the badge throttle's clock
  // A tab's badge: its text, and whether it shows.
  std::function<void(std::string_view tab, const std::string& text, bool shown)> setTabBadge;
  // A text's width in a CSS font ("13px Tiny5"); empty: titles keep the style sheet's size.
  std::function<double(std::string_view font, std::string_view text)> measureText;
  // Whether the titles' font face has loaded (a load refits them).
  std::function<bool()> titleFontLoaded;
  // The nest's auto-buy for a tree (tab and popcorn sub-tab): none while it is not offered there,
  // else whether it is on; the switch flips it.
  std::function<std::optional<bool>(std::string_view tab, std::string_view currency)> automation;
  std::function<void(std::string_view tab, std::string_view currency)> switchAutomation;
};

class ShopTreePanel {
 public:
  static constexpr std::string_view kContentId = "tab-content";
  static constexpr std::string_view kAutomationButtonId = "shop-upgrade-automation-btn";
  static constexpr double SHOP_UI_REFRESH_INTERVAL = 0.2;
  static constexpr double TAB_BADGE_MIN_INTERVAL_MS = 100;
  static constexpr double kTitleMaxPx = 13;
  static constexpr double kTitleMinPx = 8;
  // Below this size a title may wrap.
  static constexpr double kTitleWrapPx = 12;

  ShopTreePanel(Dom& dom, Timers& timers, UpgradeManager& upgrades, ShopTreeFacts facts, ReqwibPanelHost reqwib,
                ShopTreePanelHost host);
  ~ShopTreePanel();
  ShopTreePanel(const ShopTreePanel&) = delete;
  ShopTreePanel& operator=(const ShopTreePanel&) = delete;

  // The click and hover listeners; once.
  void install();
  // Rebuilds or patches the open tab's tree; forced, the cache is dropped and it is rebuilt.
  void updateUpgradeTree(bool force = false);
  void invalidateUpgradeTreeCache();
  void updateTabBadges(bool force = false);
  // Opening a tab clears its new mark.
  void clearNewMarks(std::string_view tab);

  // The shop's purchases: refused (false) for an id the open tab does not list.
  bool purchaseUpgrade(std::string_view id);
  bool purchaseUpgradeMax(std::string_view id);
  void selectPopcornCurrency(std::string_view currency);
  // Flips the nest's auto-buy of the shown tree and rebuilds it; false when it offers none.
  bool switchAutomation();
  // Fits every title into its box (after a rebuild, a resize, the font's arrival).
  void fitTitles();

  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::ShopUi, step_); }

  ShopTreeModel& model() { return model_; }
  ReqwibPanel& reqwib() { return reqwib_; }
  const ShopTreeView& shown() const { return shown_; }
  // Counts full rebuilds (tests tell a patch from a rebuild by it).
  int rebuilds() const { return rebuilds_; }
  const std::string& previewId() const { return previewId_; }

  std::string popcornShopCurrency;
  bool hasNewPrestigeUpgrade = false;
  bool shopUiRefreshDirty = false;

 private:
  class RefreshStep final : public UpdateStep {
   public:
    explicit RefreshStep(ShopTreePanel& p) : p_(p) {}
    bool run(double dt) override;

   private:
    ShopTreePanel& p_;
    double timer_ = 0;
  };

  const std::vector<const ShopUpgradeRow*>& rowsOf(const std::string& tab);
  bool purchase(std::string_view id, bool max);
  bool lists(std::string_view id) const;
  void rebuild(const ShopTreeView& view);
  void patch(const ShopTreeView& view);
  void writeNodeParts(const ShopNodeView& node, const ShopNodeView* before);
  void showPreview(const std::string& id);
  void endPreview();
  void onClick(DomEvent& e);
  void onHover(DomEvent& e);
  std::string translated(std::string_view key, std::string_view fallback) const;

  Dom& dom_;
  Timers& timers_;
  UpgradeManager& upgrades_;
  ShopTreeModel model_;
  ReqwibPanel reqwib_;
  ShopTreePanelHost host_;
  RefreshStep step_{*this};
  std::map<std::string, std::vector<const ShopUpgradeRow*>, std::less<>> cache_;
  std::vector<const ShopUpgradeRow*> mineRows_;
  bool isUpgradeTreeDirty = true;
  ShopTreeView shown_;
  bool hasShown_ = false;
  std::string previewId_;
  double tabBadgesLastRenderAt_ = -1e18;
  int rebuilds_ = 0;
  std::vector<Dom::ListenerId> listeners_;
  Dom::ObserverId resizeObserver_ = 0;
  bool titleFontLoaded_ = false;
};

}  // namespace qwib
