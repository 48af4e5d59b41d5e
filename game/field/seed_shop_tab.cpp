/*
 * Keeps the seed tab's visibility, unlock mark and badge in step with ownership of the machine.
 * The visibility update and the opening of the tab change the flags, then both force updateBadge,
 * which skips the rate limit. An unset host callback is passed over.
 */
#include "game/field/seed_shop_tab.h"

namespace qwib {

void SeedShopTab::updateSeedShopTabVisibility() {
  const bool show = host_.machineOwned && host_.machineOwned();
  if (show && !visible_ && host_.hasSeenSeedTab && !host_.hasSeenSeedTab()) {
    if (host_.recordAnalytics) host_.recordAnalytics("system_first_open", Json{{"system", "seed_shop"}});
    if (host_.markSeedTabSeen) host_.markSeedTabSeen();
    hasNewSunflowerTab = true;
  }
  // known_ makes the first call tell the host even when the tab stays hidden, as visible_ already
  // starts false.
  if (!known_ || show != visible_) {
    if (host_.setTabVisible) host_.setTabVisible(show);
    if (!show && host_.currentTab && host_.currentTab() == "S" && host_.switchTab) host_.switchTab("P");
  }
  known_ = true;
  visible_ = show;
  if (host_.setUnlockMark) host_.setUnlockMark(show && hasNewSunflowerTab);
  updateBadge(true);
}

void SeedShopTab::updateBadge(bool force) {
  const double now = host_.nowMs ? host_.nowMs() : 0;
  if (!force && now - lastBadgeAt_ < TAB_BADGE_MIN_INTERVAL_MS) return;
  lastBadgeAt_ = now;
  if (host_.setBadge) host_.setBadge(visible_ && (hasNewSeedUpgrade || hasNewSunflowerTab));
}

void SeedShopTab::onTabOpened() {
  hasNewSeedUpgrade = false;
  hasNewSunflowerTab = false;
  if (host_.setUnlockMark) host_.setUnlockMark(false);
  updateBadge(true);
}

}  // namespace qwib
