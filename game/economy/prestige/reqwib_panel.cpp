/*
 * Draws the Reqwib panel and runs its button. The panel is written whole by markup or updated in
 * place by patch; both start from the same view and remember a signature of it, so patch leaves
 * the page alone while nothing has changed. A press sets isRebirthing_, which keeps the button
 * disabled until the timer callback has run the Reqwib and patched the panel.
 */
#include "game/economy/prestige/reqwib_panel.h"

#include "game/base/amounts.h"
#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/i18n/localization.h"
#include "game/ui/hud/currency_icons.h"

namespace qwib {

ReqwibPanel::ReqwibPanel(Dom& dom, Timers& timers, ReqwibPanelHost host)
    : dom_(dom), timers_(timers), host_(std::move(host)) {}

ReqwibPanel::~ReqwibPanel() {
  // The pending callback captures this, so it must be cancelled before the panel goes. A timer_ of
  // 0 means none is waiting.
  if (timer_) timers_.clearTimer(timer_);
}

std::string ReqwibPanel::format(const Decimal& amount) const {
  return host_.formatAmount ? host_.formatAmount(amount) : formatNumber(amount);
}

ReqwibPanelView ReqwibPanel::getPopcornReqwibPanelView(const Decimal& payout, bool canReqwib) const {
  ReqwibPanelView v;
  v.payoutText = "+" + format(payout);
  v.canReqwib = canReqwib;
  v.buttonClass = canReqwib ? "available" : "unavailable";
  v.buttonText = canReqwib
                     ? translateText("messages.rebirth")
                     : format(Decimal(PrestigeManager::popcornPerPoint)) + " " + translateText("currencies.popcorn");
  return v;
}

ReqwibPanelView ReqwibPanel::currentView() const {
  const PrestigePayout payout = currentPayout();
  // The same threshold as in performRebirth, so the button is offered exactly when the payout
  // reaches 1.
  return getPopcornReqwibPanelView(payout.final, payout.final >= Decimal(1));
}

Markup ReqwibPanel::markup() {
  const ReqwibPanelView v = currentView();
  MarkupBuilder b;
  b.open("div").attr("id", std::string(kPanelId)).attr("class", "reqwib-panel");
  b.open("div").attr("class", "reqwib-desc").text(translateText("messages.rebirthDesc")).close();
  b.open("div").attr("class", "reqwib-payout");
  b.open("span").attr("id", "reqwib-payout-amount").text(v.payoutText).close();
  b.open("img").attr("class", "currency-icon").attr("src", currencyIconPath("feathers")).attr("alt", "").close();
  b.close();
  b.open("button").attr("type", "button").attr("id", std::string(kButtonId));
  b.attr("class", v.buttonClass);
  if (!v.canReqwib || isRebirthing_) b.attr("disabled");
  b.text(v.buttonText).close();
  b.close();
  // The burst flag is part of the signature because it disables the button without changing the
  // text or class.
  shown_ = v.payoutText + '\n' + v.buttonText + '\n' + v.buttonClass + (isRebirthing_ ? "1" : "0");
  return b.build();
}

void ReqwibPanel::patch() {
  // With no button in the page, shown_ keeps its value.
  if (!dom_.exists(kButtonId)) return;
  const ReqwibPanelView v = currentView();
  const std::string signature = v.payoutText + '\n' + v.buttonText + '\n' + v.buttonClass + (isRebirthing_ ? "1" : "0");
  if (signature == shown_) return;
  shown_ = signature;
  dom_.setText("reqwib-payout-amount", v.payoutText);
  dom_.setText(kButtonId, v.buttonText);
  dom_.setAttribute(kButtonId, "class", v.buttonClass);
  if (!v.canReqwib || isRebirthing_) {
    dom_.setAttribute(kButtonId, "disabled", "");
  } else {
    dom_.removeAttribute(kButtonId, "disabled");
  }
}

void ReqwibPanel::triggerReqwibAnimation() {
  if (isRebirthing_ || !currentView().canReqwib) return;
  isRebirthing_ = true;
  if (host_.playClick) host_.playClick();
  // Disabled at once instead of waiting for the next patch.
  dom_.setAttribute(kButtonId, "disabled", "");
  dom_.setClass(kPanelId, "reqwib-burst", true);
  timer_ = timers_.setTimeout(kBurstMs, [this] {
    // This timer has fired, so the destructor has nothing left to cancel.
    timer_ = 0;
    dom_.setClass(kPanelId, "reqwib-burst", false);
    // The payout is computed afresh: a Reqwib that is no longer possible does nothing.
    if (host_.performRebirth) host_.performRebirth();
    // Cleared only after the Reqwib, so markup built during it still has a disabled button.
    // Emptying shown_ then makes patch write everything again, which enables the button if another
    // payout is ready.
    isRebirthing_ = false;
    shown_.clear();
    patch();
  });
}

}  // namespace qwib
