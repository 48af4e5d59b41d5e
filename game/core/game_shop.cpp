// The shop tree's and the time-away summary's composition: their hosts from the
// game's managers and the HUD's shop frame, and the game's thin forwards to them.
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/canvas2d.h"
#include "game/browser/fonts.h"
#include "game/core/game.h"
#include "game/core/game_economy_host.h"
#include "game/core/update_step_table.h"
#include "game/economy/amount_math.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/prestige/offline_earnings.h"
#include "game/economy/prestige/offline_summary_window.h"
#include "game/economy/prestige/prestige_manager.h"
#include "game/economy/upgrades/shop_tree_panel.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/ui/hud/hud.h"

namespace qwib {

// Builds the shop panel and the offline summary without starting them; startShopTree does that.
// The upgrade manager and step table are dereferenced here, so they must already exist.
void Game::createShopTree() {
  ShopTreeFacts facts;
  // The level comes from the caller, so the panel can ask about levels other than the owned one.
  // The map is read at call time, so the value follows a change of map.
  facts.plainKernelValue = [this](double level) {
    PopcornRules& rules = popcorn_->rules();
    return flooredProduct(Decimal(1),
                          rules.getPopcornCollectionMultiplier(currentMap, rules.getTotalMultiplier(level)));
  };
  facts.goldenPerDrop = [this](double level) {
    PopcornRules& rules = popcorn_->rules();
    return flooredProduct(rules.calculateGoldenPopcornGainPerDrop(level),
                          rules.getGoldenPopcornCollectionMultiplier(false));
  };
  facts.echoValueMultiplier = [this] { return economyHost_->echoValueMultiplier(); };
  facts.formatAmount = [this](const Decimal& amount) { return formatNum(amount); };
  facts.mineEffect = [this](std::string_view id, double level) { return mineShopEffect(id, level); };
  facts.mineCaption = [this](std::string_view id) { return mineShopRowCaption(id); };

  ReqwibPanelHost reqwib;
  reqwib.payout = [this] { return prestige_->getPotentialPrestigePoints(); };
  reqwib.performRebirth = [this] { return prestige_->performRebirth(); };
  // Copied while facts still holds the formatter; facts is moved into the panel further down, so
  // this line must stay above that.
  reqwib.formatAmount = facts.formatAmount;

  ShopTreePanelHost host;
  host.currentTab = [this] { return hud_->shop().currentTab(); };
  host.tutorialHighlightedUpgradeId = [this] { return tutorialHighlightedUpgradeId_; };
  // An empty open tab means that no shop tab is open, which the panel treats as minimized.
  host.minimized = [this] { return hud_->shop().openShopTab().empty(); };
  // The loop's clock is multiplied by 1000, so a time of 1.5 is passed on as 1500.
  host.nowMs = [this] { return loop_->time() * 1000; };
  // The text is set before visibility, so a badge being shown already carries its new text. It is
  // updated even when the badge is to stay hidden.
  host.setTabBadge = [this](std::string_view tab, const std::string& text, bool shown) {
    hud_->shop().setTabBadgeText(tab, text);
    hud_->shop().setTabBadge(tab, shown);
  };
  // Decided once, during composition: without a canvas at this point the host keeps its default
  // measureText, and a canvas made later is not picked up.
  if (canvas2d_) {
    host.measureText = [this](std::string_view font, std::string_view text) {
      return canvas2d_->measureText(font, text);
    };
  }
  host.titleFontLoaded = [this] { return browser_.fonts && browser_.fonts->isLoaded("Tiny5"); };
  host.automation = [this](std::string_view tab, std::string_view currency) {
    return nestUpgradeAutomation(tab, currency);
  };
  host.switchAutomation = [this](std::string_view tab, std::string_view currency) {
    switchNestUpgradeAutomation(tab, currency);
  };
  shopTree_ = std::make_unique<ShopTreePanel>(*browser_.dom, *browser_.timers, *upgradeManager_, std::move(facts),
                                              std::move(reqwib), std::move(host));
  shopTree_->registerSteps(*steps_);

  OfflineSummaryHost summary;
  summary.recordAnalytics = [this](std::string_view event, const Json& data) { recordAnalyticsEvent(event, data); };
  offlineSummary_ = std::make_unique<OfflineSummaryWindow>(browser_, std::move(summary));
}

// install() comes first, then forced updates fill the tree, badges and mine tab. The tree and
// badge updates do nothing while initCount_ is 0, so the count must be raised before this call.
void Game::startShopTree() {
  shopTree_->install();
  updateUpgradeTree(true);
  updateTabBadges(true);
  updateMineShopTabVisibility(true);
  openPendingOfflineRewardsSummary();
}

// The nest tab is refreshed even without a shop tree, and force is not passed on to it. Before the
// first initialization neither part runs.
void Game::updateUpgradeTree(bool force) {
  if (shopTree_ && initCount_ > 0) shopTree_->updateUpgradeTree(force);
  if (initCount_ > 0) refreshNestShopTab();  // the nest tab's content is the nest shop's
}

void Game::updateTabBadges(bool force) {
  if (shopTree_ && initCount_ > 0) shopTree_->updateTabBadges(force);
}

void Game::openPendingOfflineRewardsSummary() {
  if (!offlineSummary_ || initCount_ == 0 || !offline_->pendingOfflineRewardSummary) return;
  if (offlineSummary_->isOpen()) return;
  const OfflineRewardSummary summary = *offline_->pendingOfflineRewardSummary;
  // The pending summary is dropped only when the window reports that it was shown. Otherwise it
  // stays and a later call can try again.
  if (offlineSummary_->showOfflineRewardsSummary(summary)) offline_->pendingOfflineRewardSummary.reset();
}

}  // namespace qwib
