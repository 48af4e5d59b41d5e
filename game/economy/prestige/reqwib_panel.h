#pragma once
// The Reqwib panel at the top of the shop's "PR" tab: the payout a Reqwib would
// give and the "#rebirth-btn" button, whose press runs a short feather burst and
// then the Reqwib, guarded so that a second press during the burst does nothing.
#include <functional>
#include <string>

#include "game/base/decimal.h"
#include "game/browser/markup.h"
#include "game/economy/prestige/prestige_manager.h"

namespace qwib {

class Dom;
class Timers;

struct ReqwibPanelView {
  std::string payoutText;  // "+" and the formatted payout
  bool canReqwib = false;
  std::string buttonText;   // "REQWIB", or the price of one point ("1000 Popcorn")
  std::string buttonClass;  // "available" or "unavailable"
};

struct ReqwibPanelHost {
  std::function<PrestigePayout()> payout;
  std::function<bool()> performRebirth;
  std::function<std::string(const Decimal&)> formatAmount;
  std::function<void()> playClick;
};

class ReqwibPanel {
 public:
  static constexpr std::string_view kButtonId = "rebirth-btn";
  static constexpr std::string_view kPanelId = "reqwib-panel";
  static constexpr double kBurstMs = 240;

  ReqwibPanel(Dom& dom, Timers& timers, ReqwibPanelHost host);
  ~ReqwibPanel();
  ReqwibPanel(const ReqwibPanel&) = delete;
  ReqwibPanel& operator=(const ReqwibPanel&) = delete;

  ReqwibPanelView getPopcornReqwibPanelView(const Decimal& payout, bool canReqwib) const;
  // The panel, for the tree's markup.
  Markup markup();
  // The payout and the button in place.
  void patch();
  // The burst, then the Reqwib; nothing while one runs or when the payout is below 1.
  void triggerReqwibAnimation();
  bool isRebirthing() const { return isRebirthing_; }
  PrestigePayout currentPayout() const { return host_.payout ? host_.payout() : PrestigePayout{}; }
  std::string format(const Decimal& amount) const;

 private:
  ReqwibPanelView currentView() const;
  Dom& dom_;
  Timers& timers_;
  ReqwibPanelHost host_;
  bool isRebirthing_ = false;
  int timer_ = 0;
  std::string shown_;  // what patch last wrote
};

}  // namespace qwib
