/*
 * Decides when the mine tab shows and keeps its mark and badge in step with the page through
 * optional host callbacks. Visibility updates compare the wanted state with the last written one,
 * so repeated calls write little; opening the tab clears the mark, and arriving in the mine marks
 * the tab seen before showing and selecting it. Two free functions supply the effect and caption
 * texts of the mine rows.
 */
#include "game/economy/upgrades/mine_tab.h"

#include <cmath>

#include "game/base/amounts.h"
#include "game/i18n/localization.h"
#include "game/mine/mine_mechanics.h"

namespace qwib {

// One true condition is enough; a callback that is not set counts as false.
bool MineShopTab::shouldShow() const {
  const auto yes = [](const std::function<bool()>& f) { return f && f(); };
  return yes(host_.entranceOpened) || yes(host_.hasBruteOre) || yes(host_.hasSeenMineTab);
}

void MineShopTab::updateMineShopTabVisibility(bool refreshBadges) {
  const bool show = shouldShow();
  // The first appearance of a tab never opened: logged once a page, marked until opened.
  if (show && !visible_ && host_.hasSeenMineTab && !host_.hasSeenMineTab()) {
    if (!firstOpenLogged_ && host_.recordAnalytics)
      host_.recordAnalytics("system_first_open", Json{{"system", "mine_shop"}});
    firstOpenLogged_ = true;
    hasNewMineUpgrade = true;
  }
  // Until known_ is set the state is written even when hidden, since visible_ starts as false and
  // would otherwise look unchanged.
  if (!known_ || show != visible_) {
    if (host_.setTabVisible) host_.setTabVisible(show);
    if (!show && host_.currentTab && host_.currentTab() == "M" && host_.switchTab) host_.switchTab("P");
  }
  const bool changed = !known_ || show != visible_;
  known_ = true;
  visible_ = show;
  // Checked four times a second: the page is written only when something changed.
  const bool mark = show && hasNewMineUpgrade;
  if (refreshBadges || changed || mark != shownMark_) setMark(mark);
  updateBadge(refreshBadges || changed);
}

void MineShopTab::setMark(bool on) {
  shownMark_ = on;
  if (host_.setUnlockMark) host_.setUnlockMark(on);
}

void MineShopTab::updateBadge(bool force) {
  const double now = host_.nowMs ? host_.nowMs() : 0;
  // With no clock, now stays 0, so after the first call only forced ones get past this test.
  if (!force && now - lastBadgeAt_ < TAB_BADGE_MIN_INTERVAL_MS) return;
  lastBadgeAt_ = now;
  const bool shown = visible_ && hasNewMineUpgrade;
  if (!force && shown == shownBadge_) return;
  shownBadge_ = shown;
  if (host_.setBadge) host_.setBadge(shown);
}

void MineShopTab::onTabOpened() {
  hasNewMineUpgrade = false;
  setMark(false);
  updateBadge(true);
}

void MineShopTab::openOnMineArrival() {
  const bool wasSeen = host_.hasSeenMineTab && host_.hasSeenMineTab();
  const bool minimized = host_.shopMinimized && host_.shopMinimized();
  // Must come before the update, which would otherwise log and mark a first appearance for a tab
  // that is about to be opened.
  if (!wasSeen && host_.markMineTabSeen) host_.markMineTabSeen();
  updateMineShopTabVisibility(true);
  if (minimized && host_.reopenShop) host_.reopenShop();
  if (host_.switchTab) host_.switchTab("M");
  if ((!wasSeen || minimized) && host_.requestSave) host_.requestSave();
}

std::string mineShopEffectText(std::string_view id, const MineShopStats& stats, double level) {
  // Whole levels from 1 up: 0 becomes 1, 2.7 becomes 2, and NaN or infinity becomes 1.
  const double l = std::isfinite(level) ? std::max(1.0, std::floor(level)) : 1;
  if (id == "m_mining_power") return formatNumber(mineShopPowerEffect(stats, l), 1);
  if (id == "m_ore_value") return formatNumber(mineShopValueEffect(stats, l), 1);
  if (id == "m_charged_strike") return "\u00d7" + formatNumber(mineShopChargedEffect(stats, l), 1);
  return formatNumber(l, 1);
}

MineShopCaption mineShopCaption(std::string_view id, const MineShopStats& stats) {
  if (id == "m_ore_value") return {translateText("misc.mineBasePerPeck"), "misc.mineBasePerPeckTooltip"};
  if (id == "m_charged_strike" && stats.chargeInterval > 0)
    return {formatText("misc.mineChargeEvery", {{"count", formatNumber(stats.chargeInterval, 0)}}).text, ""};
  return {};
}

}  // namespace qwib
