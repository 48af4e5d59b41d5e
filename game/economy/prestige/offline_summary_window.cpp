/*
 * Turns an offline reward summary into a dialog in the game area. Each show closes the previous
 * window, creates the element, fills it with markup built in one go, and only then attaches
 * dragging to the header inside it. A single click listener is registered at the first show and
 * kept until destruction; it recognises the close button by id, so it also serves windows opened
 * later. The rows leave out amounts below 1 or not finite, while the analytics event covers every
 * reward in the summary.
 */
#include "game/economy/prestige/offline_summary_window.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/i18n/localization.h"
#include "game/ui/hud/currency_icons.h"
#include "game/ui/windows/window_drag.h"

namespace qwib {
namespace {

// Rewards without an icon name fall back to their key. The names compared here differ from the
// ones currencyIconPath is given, so \"twig\" has to become \"twigs\"; other names pass through
// unchanged.
std::string iconOf(const OfflineReward& reward) {
  const std::string& icon = reward.icon.empty() ? reward.key : reward.icon;
  if (icon == "twig" || icon == "twigs") return currencyIconPath("twigs");
  if (icon == "sunflowerSeeds") return currencyIconPath("seeds");
  if (icon == "goldenFeathers") return currencyIconPath("feathers");
  if (icon == "fishCaught") return currencyIconPath("fishcaught");
  return currencyIconPath(icon);
}

std::string amountText(std::string_view key, double amount) {
  return formatText(key, {{"amount", js::numberToString(amount)}}).text;
}

}  // namespace

OfflineSummaryWindow::OfflineSummaryWindow(Browser& browser, OfflineSummaryHost host)
    : browser_(browser), dom_(*browser.dom), host_(std::move(host)) {}

// The click listener captures this, so it must not outlive the window object.
OfflineSummaryWindow::~OfflineSummaryWindow() {
  if (listener_) dom_.removeEventListener(listener_);
}

std::string OfflineSummaryWindow::formatAwayTime(double minutes) {
  // Rounding to whole minutes comes before the split, so the minutes part cannot read 60: 119.6
  // becomes 120, then 2 hours and 0 minutes. 125 gives 2 and 5. Zero, negative or non-finite input
  // counts as 1 minute.
  const double total = std::isfinite(minutes) ? std::max(1.0, std::round(minutes)) : 1;
  const double hours = std::floor(total / 60);
  const double rest = total - hours * 60;
  if (hours < 1) return amountText("units.minutesShort", rest);
  if (rest < 1) return amountText("units.hoursShort", hours);
  return amountText("units.hoursShort", hours) + " " + amountText("units.minutesShort", rest);
}

std::string OfflineSummaryWindow::formatCapHours(double capSeconds) {
  // The cap of 28800 seconds gives 28800 / 3600 = 8.
  return amountText("units.hoursShort", std::max(1.0, std::round(capSeconds / 3600)));
}

std::string OfflineSummaryWindow::rowColor(const OfflineReward& reward) {
  // The fixed colours win over the reward's own, so a twigs reward that carries \"#d8a24a\" is
  // still drawn in \"#f59e0b\".
  if (reward.key == "popcorn") return "#f8e16c";
  if (reward.key == "sunflowerSeeds") return "#4ade80";
  if (reward.key == "fishCaught") return "#67e8f9";
  if (reward.key == "twigs") return "#f59e0b";
  if (reward.key == "goldenFeathers") return "#ffd700";
  return reward.color;
}

bool OfflineSummaryWindow::isOpen() { return dom_.exists(kId); }

// The drag handler is destroyed while its element still exists. Resetting the pointer lets close
// run again, as it does at the start of each show, without destroying the handler twice.
void OfflineSummaryWindow::close() {
  if (drag_) drag_->destroy();
  drag_.reset();
  dom_.removeElement(kId);
}

bool OfflineSummaryWindow::showOfflineRewardsSummary(const OfflineRewardSummary& summary) {
  close();
  // By now the old window is gone, so a false return leaves no summary open.
  if (!dom_.exists(kParentId) || !dom_.createElement(kParentId, "div", kId)) return false;
  dom_.setAttribute(kId, "class", "qwib-hud-container offline-rewards-window");
  dom_.setAttribute(kId, "role", "dialog");

  // These pointers refer to the caller's summary and are used only within this call; they must not
  // be kept for the click listener.
  std::vector<const OfflineReward*> rows;
  for (const OfflineReward& r : summary.rewards)
    if (std::isfinite(r.amount) && r.amount >= 1) rows.push_back(&r);

  MarkupBuilder b;
  b.open("div").attr("id", std::string(kHeaderId)).attr("class", "offline-rewards-header");
  b.open("span").attr("class", "offline-rewards-title").text(translateText("offlineRewards.welcomeBackTitle")).close();
  b.open("button").attr("type", "button").attr("id", "offline-rewards-help").attr("class", "offline-rewards-help");
  b.attr("data-game-tooltip-title", translateText("offlineRewards.helpTitle"));
  b.attr(
      "data-game-tooltip-desc",
      formatText("offlineRewards.helpLineCap", {{"time", formatCapHours(OfflineEarnings::OFFLINE_CAP_SECONDS)}}).text);
  b.text("?").close();
  b.open("button").attr("type", "button").attr("id", std::string(kCloseId)).attr("class", "offline-rewards-close");
  b.attr("aria-label", translateText("ui.back")).text("X").close();
  b.close();

  b.open("div").attr("class", "offline-rewards-body");
  // The away line puts the time in bold: the text around {time} stays plain.
  const std::string away = formatAwayTime(std::max(summary.offlineMinutes, summary.awayMinutes));
  // The time shown is the larger of the two spans, so ten hours away with eight paid reads as ten
  // hours.
  const std::string line = translateText("offlineRewards.welcomeBackAway");
  b.open("div").attr("id", "offline-rewards-away").attr("class", "offline-rewards-away");
  // The placeholder is six characters long, hence the at + 6. A translation without it is shown as
  // it stands, with no time.
  if (const size_t at = line.find("{time}"); at != std::string::npos) {
    b.text(line.substr(0, at)).open("b").text(away).close().text(line.substr(at + 6));
  } else {
    b.text(line);
  }
  b.close();

  b.open("div").attr("class", "offline-rewards-preview");
  if (rows.empty()) b.open("span").attr("class", "offline-rewards-zz").text("Zz").close();
  // The preview holds at most three icons, but the list below has a row for each entry in rows.
  for (size_t i = 0; i < rows.size() && i < 3; ++i)
    b.open("img").attr("class", "currency-icon").attr("src", iconOf(*rows[i])).attr("alt", "").close();
  b.close();

  b.open("div").attr("id", "offline-rewards-list").attr("class", "offline-rewards-list");
  if (rows.empty())
    b.open("div").attr("class", "offline-rewards-empty").text(translateText("chestUI.noRewards")).close();
  for (size_t i = 0; i < rows.size(); ++i) {
    const OfflineReward& r = *rows[i];
    b.open("div").attr("class", "offline-reward-row").attr("data-reward", r.key);
    // Rows appear one after another: the first starts after 90 ms, the second after 135, the third
    // after 180.
    b.attr("style", "color: " + rowColor(r) + "; animation-delay: " + js::numberToString(90 + 45 * i) + "ms");
    b.open("img").attr("class", "currency-icon").attr("src", iconOf(r)).attr("alt", "").close();
    b.open("span").attr("class", "offline-reward-label").text(translateText(r.label)).close();
    b.open("span").attr("class", "offline-reward-amount").text("+" + formatNumber(std::floor(r.amount))).close();
    b.close();
  }
  b.close();
  b.close();
  dom_.setMarkup(kId, b.build());

  DragOptions drag;
  drag.clearAnimationClass = "animate-centered-slide-up";
  drag_ = std::make_unique<WindowDrag>(browser_, std::string(kHeaderId), std::string(kId), std::move(drag));
  // close leaves the listener in place, so adding another at each show would make one click play
  // the sound and close several times.
  if (!listener_) {
    listener_ = dom_.addEventListener("click", [this](DomEvent& e) {
      if (e.targetId != kCloseId) return;
      if (host_.playClick) host_.playClick();
      close();
    });
  }

  if (host_.recordAnalytics) {
    Json amounts = Json::object();
    // This walks the full summary, not rows: an amount of 0.4 is recorded as 0, and so is one that
    // is not finite. Two rewards with the same key would leave only the later amount.
    for (const OfflineReward& r : summary.rewards) amounts[r.key] = std::isfinite(r.amount) ? std::floor(r.amount) : 0;
    host_.recordAnalytics(
        "offline_summary_shown",
        Json{{"offlineMinutes", summary.offlineMinutes}, {"awayMinutes", summary.awayMinutes}, {"rewards", amounts}});
  }
  return true;
}

}  // namespace qwib
