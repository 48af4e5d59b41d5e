#pragma once
// The shop panel's frame: the tab bar (the minimise tab and the five shop tabs)
// and the footer (the offline-rewards notice and the community and store links).
// The rows inside the tabs come from the economy, through hooks.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

class Timers;

// The footer's addresses: build settings, https only; an empty one hides its button.
struct FooterLinks {
  std::string communityInvite;
  std::string storePage;
};
// The addresses this build was configured with (QWIB_COMMUNITY_INVITE_URL, QWIB_STORE_PAGE_URL).
FooterLinks footerLinksFromBuild();
// The address when it is a plain https address (no blanks, quotes or angle brackets), else "".
std::string httpsAddressOrEmpty(std::string_view address);

struct ShopPanelFrameHost {
  std::function<bool()> isShopMinimized;
  // Stores the saved flag and saves.
  std::function<void(bool minimized)> storeShopMinimized;
  std::function<void()> forceCurrencyHud;
  // The first opening of the mine tab: `hasSeenMineTab` set and saved.
  std::function<void()> markMineTabSeen;
  std::function<void()> playClickSound;
  // After a tab change: the currency HUD, the upgrade tree and the arrows.
  std::function<void()> afterTabChange;
  // Hooks of the economy; empty ones do nothing.
  std::function<void(std::string_view tab)> showTabContent;
  std::function<void(std::string_view tab)> clearNewMarks;  // "S": seeds and sunflowers; "M": mine; "PR"
  std::function<void()> refreshTreeAndBadges;               // the panel reopened
  std::function<void()> startLayoutTransition;              // the 500 ms shop transition
};

class ShopPanelFrame {
 public:
  static constexpr std::string_view kTabBarId = "tab-bar";
  static constexpr std::string_view kToggleId = "shop-toggle-tab";
  static constexpr std::string_view kFooterId = "shop-footer";
  static constexpr std::string_view kContentId = "tab-content";
  static constexpr std::array<std::string_view, 5> kTabs{"P", "PR", "S", "N", "M"};
  static constexpr double kSlideOutMs = 150;
  static constexpr double kSlideInMs = 200;

  ShopPanelFrame(Dom& dom, Timers& timers, ShopPanelFrameHost host);
  ~ShopPanelFrame();
  ShopPanelFrame(const ShopPanelFrame&) = delete;
  ShopPanelFrame& operator=(const ShopPanelFrame&) = delete;

  // Fills "tab-bar" (made in "ui-panel-scale" when the page has none) and applies
  // the saved minimised flag.
  void createTabBar();
  // kongregate: the community button stays out; hostMode: the store button does.
  void createShopFooter(const FooterLinks& links, bool kongregate, bool hostMode);

  void switchShopTab(std::string_view tab);
  const std::string& currentTab() const { return currentTab_; }
  // Economy hooks: a tab's visibility and its "!" badge ("PR", "S" and "M" have one).
  void setTabVisible(std::string_view tab, bool visible);
  void setTabBadge(std::string_view tab, bool shown);
  // A class on a tab's button ("tab-unlock" marks a newly shown tab).
  void setTabClass(std::string_view tab, std::string_view className, bool on);
  // The badge's text ("!" until a feature sets another).
  void setTabBadgeText(std::string_view tab, std::string_view text);
  void toggleShopMinimized();
  void applyShopMinimized();
  // The open tab, or "" while the shop is minimised (the badges' contexts read it).
  std::string openShopTab() const;

 private:
  static std::string tabButtonId(std::string_view tab);
  void updateSingleCategoryClass();

  Dom& dom_;
  Timers& timers_;
  ShopPanelFrameHost host_;
  std::string currentTab_ = "P";
  std::array<bool, 5> visible_{true, true, false, false, false};
  bool minimized_ = false;
  bool created_ = false;
  int slideToken_ = 0;
  int slideTimer_ = 0;
  std::vector<Dom::ListenerId> listeners_;
};

}  // namespace qwib
