#pragma once
// The shop's mine tab "M": when it shows, its first appearance (logged, marked
// "tab-unlock" and badged "!" until opened), the opening on arrival in the mine,
// and the texts of the mine rows' effect column.
#include <functional>
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

struct MineShopStats;

struct MineShopTabHost {
  // The tab's conditions: the floor-one entrance open, brute ore held, the tab seen before.
  std::function<bool()> entranceOpened;
  std::function<bool()> hasBruteOre;
  std::function<bool()> hasSeenMineTab;
  // Sets `hasSeenMineTab` without saving (the caller decides).
  std::function<void()> markMineTabSeen;
  std::function<void(std::string_view event, const Json& data)> recordAnalytics;
  std::function<void(bool visible)> setTabVisible;
  std::function<void(bool on)> setUnlockMark;  // the tab's class "tab-unlock"
  std::function<void(bool shown)> setBadge;
  std::function<std::string()> currentTab;
  std::function<void(std::string_view tab)> switchTab;
  std::function<bool()> shopMinimized;
  std::function<void()> reopenShop;
  std::function<void()> requestSave;
  std::function<double()> nowMs;
};

class MineShopTab {
 public:
  static constexpr double TAB_BADGE_MIN_INTERVAL_MS = 100;

  explicit MineShopTab(MineShopTabHost host) : host_(std::move(host)) {}

  // Shows or hides the tab; a hidden tab that is open falls back to "P".
  void updateMineShopTabVisibility(bool refreshBadges = false);
  // The "!" badge while `hasNewMineUpgrade`, at most once per 100 ms unless forced.
  void updateBadge(bool force = false);
  // The tab was opened: its marks go (the shop frame sets `hasSeenMineTab`).
  void onTabOpened();
  // Arriving in the mine room from the secret room: the tab is shown and selected, seen,
  // and a minimised shop reopens; a save is asked for when that changed something kept.
  void openOnMineArrival();

  bool visible() const { return visible_; }
  bool hasNewMineUpgrade = false;

 private:
  bool shouldShow() const;
  void setMark(bool on);

  MineShopTabHost host_;
  bool visible_ = false;
  bool known_ = false;
  bool firstOpenLogged_ = false;
  double lastBadgeAt_ = -1e18;
  bool shownMark_ = false, shownBadge_ = false;  // as last written to the page
};

// The effect column of a mine row at a level: the crow's peck damage (power), the
// brute ore of one plain crow peck (value), or "×" and the charged multiplier; one decimal.
std::string mineShopEffectText(std::string_view id, const MineShopStats& stats, double level);
// The caption under a mine row's effect, and its tooltip's key (empty: none).
struct MineShopCaption {
  std::string text;
  std::string tooltipKey;
};
MineShopCaption mineShopCaption(std::string_view id, const MineShopStats& stats);

}  // namespace qwib
