#pragma once
// The summary window of time away ("#offline-rewards-window"): the welcome-back
// title with a help tooltip stating the offline cap, how long the player was
// away, and one row per reward paid. Centred in the game area, dragged by its
// header, closed by its "X".
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/browser/dom.h"
#include "game/economy/prestige/offline_earnings.h"

namespace qwib {

struct Browser;
class WindowDrag;

struct OfflineSummaryHost {
  std::function<void(std::string_view event, const Json& data)> recordAnalytics;
  std::function<void()> playClick;
};

class OfflineSummaryWindow {
 public:
  static constexpr std::string_view kId = "offline-rewards-window";
  static constexpr std::string_view kHeaderId = "offline-rewards-header";
  static constexpr std::string_view kCloseId = "offline-rewards-close";
  static constexpr std::string_view kParentId = "game-area";

  OfflineSummaryWindow(Browser& browser, OfflineSummaryHost host);
  ~OfflineSummaryWindow();
  OfflineSummaryWindow(const OfflineSummaryWindow&) = delete;
  OfflineSummaryWindow& operator=(const OfflineSummaryWindow&) = delete;

  // Replaces any open summary; false when the page has no game area.
  bool showOfflineRewardsSummary(const OfflineRewardSummary& summary);
  void close();
  bool isOpen();

  // Minutes as "2h 5m", "2h" or "5m" (at least 1 minute).
  static std::string formatAwayTime(double minutes);
  // The cap in whole hours (at least 1) and "h".
  static std::string formatCapHours(double capSeconds);
  // The colour of a reward's row: fixed per key, else the reward's own.
  static std::string rowColor(const OfflineReward& reward);

 private:
  Browser& browser_;
  Dom& dom_;
  OfflineSummaryHost host_;
  std::unique_ptr<WindowDrag> drag_;
  Dom::ListenerId listener_ = 0;
};

}  // namespace qwib
