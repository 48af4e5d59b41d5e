#pragma once
// The shop's seed tab "S": shown once d_sunflower_machine is owned, its first
// appearance logged once and marked until opened, and its "!" badge.
#include <functional>
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

struct SeedShopTabHost {
  std::function<bool()> machineOwned;
  std::function<bool()> hasSeenSeedTab;
  // Sets `hasSeenSeedTab` (and asks for a save).
  std::function<void()> markSeedTabSeen;
  std::function<void(std::string_view event, const Json& data)> recordAnalytics;
  std::function<void(bool visible)> setTabVisible;
  std::function<void(bool on)> setUnlockMark;  // the tab's class "tab-unlock"
  std::function<void(bool shown)> setBadge;
  std::function<std::string()> currentTab;
  std::function<void(std::string_view tab)> switchTab;
  std::function<double()> nowMs;
};

class SeedShopTab {
 public:
  static constexpr double TAB_BADGE_MIN_INTERVAL_MS = 100;

  explicit SeedShopTab(SeedShopTabHost host) : host_(std::move(host)) {}

  void updateSeedShopTabVisibility();
  // The badge, at most once per 100 ms unless forced.
  void updateBadge(bool force = false);
  // The tab was opened: its marks go.
  void onTabOpened();

  bool visible() const { return visible_; }
  bool hasNewSeedUpgrade = false;
  bool hasNewSunflowerTab = false;

 private:
  SeedShopTabHost host_;
  bool visible_ = false;
  bool known_ = false;
  double lastBadgeAt_ = -1e18;
};

}  // namespace qwib
