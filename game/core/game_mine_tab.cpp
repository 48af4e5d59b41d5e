// The shop's mine tab "M" and the treasure room's stations, composed from the game's
// managers: the tab's rules over the state and the shop frame, the mine rows' effect
// column, and the mine tree's cards, clicks and tooltips on map 26.
#include "game/core/game_mine_tab.h"

#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_mine.h"
#include "game/core/update_step_table.h"
#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/i18n/localization.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_state.h"
#include "game/mine/mine_treasure_view.h"
#include "game/ui/hud/hud.h"
#include "game/ui/tooltips/game_tooltip.h"
#include "game/ui/windows/window_layer.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// The tab's visibility and badge follow the brute ore as it is mined: checked this often.
constexpr double kMineTabCheckSeconds = 0.25;

}  // namespace

// Builds the mine tab and the stations from two sets of callbacks, then adds the step that keeps
// the tab current. The callbacks capture this and read state and managers when called, so they see
// live values, and the Game must outlive mineTab_. steps_ is used at once and must already exist.
void Game::createMineTab() {
  MineShopTabHost tab;
  tab.entranceOpened = [this] { return state_.floorOneMineEntranceOpened; };
  tab.hasBruteOre = [this] { return upgradeManager_->getCurrency("bruteOre") > Decimal(0); };
  tab.hasSeenMineTab = [this] { return state_.hasSeenMineTab; };
  tab.markMineTabSeen = [this] { state_.hasSeenMineTab = true; };
  tab.recordAnalytics = [this](std::string_view event, const Json& data) { recordAnalyticsEvent(event, data); };
  tab.setTabVisible = [this](bool visible) { hud_->shop().setTabVisible("M", visible); };
  tab.setUnlockMark = [this](bool on) { hud_->shop().setTabClass("M", "tab-unlock", on); };
  tab.setBadge = [this](bool shown) { hud_->shop().setTabBadge("M", shown); };
  tab.currentTab = [this] { return hud_->shop().currentTab(); };
  tab.switchTab = [this](std::string_view t) { hud_->shop().switchShopTab(t); };
  // An empty open tab name is how the shop reports that it is minimised; reopenShop below relies
  // on the same test.
  tab.shopMinimized = [this] { return hud_->shop().openShopTab().empty(); };
  tab.reopenShop = [this] {
    // The toggle works both ways, so it is called only while the shop is minimised; on an open
    // shop it would minimise it.
    if (hud_->shop().openShopTab().empty()) hud_->shop().toggleShopMinimized();
  };
  tab.requestSave = [this] { requestSave(); };
  // time() is multiplied by 1000 to give the milliseconds this host expects, so 2.5 becomes 2500.
  tab.nowMs = [this] { return time() * 1000; };

  MineStationHost stations;
  stations.level = [this](std::string_view id) { return upgradeManager_->getSunflowerLevel(id); };
  stations.managerUnlocked = [this](std::string_view id) { return upgradeManager_->isSunflowerUpgradeUnlocked(id); };
  stations.highestArea = [this] { return mineHighestArea(state_.mine); };
  stations.evolution = [this] { return state_.evolutionCount; };
  stations.crowReqwibs = [this] { return state_.mine.crowReqwibCount.value_or(0); };
  stations.price = [this](std::string_view id) {
    const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
    // An id without a catalogue row still needs an answer, so it gets a price of 0 in brute ore.
    if (!row) return std::pair<Decimal, std::string>{Decimal(0), "bruteOre"};
    SunflowerPrice p = upgradeManager_->sunflowerPrice(*row);
    return std::pair<Decimal, std::string>{p.cost, std::move(p.currency)};
  };
  stations.held = [this](std::string_view currency) {
    // A price may be in a resource or in an item. Resource keys are read from the upgrade manager,
    // and other names are counted as items by the economy host.
    if (UpgradeManager::isResourceKey(currency)) return upgradeManager_->getCurrency(currency);
    return Decimal(economyHost_->itemCount(currency));
  };
  stations.text = [](std::string_view key) { return translateText(key); };
  stations.formatAmount = [this](const Decimal& amount) { return formatNum(amount); };
  stations.purchase = [this](std::string_view id) {
    const bool bought = upgradeManager_->purchaseSunflowerUpgrade(id);
    // The free root is the one treasure the campaign remembers as taken.
    if (bought && id == "d_mine_work_perch" && state_.mine.campaign) state_.mine.campaign->freeTreasureClaimed = true;
    return bought;
  };
  stations.refuse = [this](const std::string& reason) {
    // The reason floats 50 units above the player, because y grows downwards: a player at y 300
    // gets the text at y 250.
    showFloatText(reason, state_.player.x, state_.player.y - 50, "#ff597d");
  };
  stations.nowMs = [this] { return time() * 1000; };
  stations.seat = [this](std::string_view id) { return mineTreasureStationSeat(id); };

  // Both hosts are moved away here, so tab and stations must not be used below; later code reaches
  // them through mineTab_.
  mineTab_ = std::make_unique<GameMineTab>(std::move(tab), std::move(stations));
  mineTab_->stations.rebuild();
  mineTab_->step = std::make_unique<FunctionStep>([this, timer = 0.0](double dt) mutable {
    GameMineTab& m = *mineTab_;
    // Into the mine room from the secret room: the mine tab opens.
    if (currentMap != m.lastMap) {
      // Only the step from the secret room straight into the mine room opens the tab. Arriving
      // from another map just records the new map. This comparison sits before the timer, so it
      // runs on each step and a short visit is not missed.
      if (m.lastMap == map_id::kSecretRoom1 && currentMap == map_id::kMineRoom) m.tab.openOnMineArrival();
      m.lastMap = currentMap;
    }
    timer += dt;
    if (timer < kMineTabCheckSeconds) return true;
    // The timer restarts from 0 and drops the remainder. With steps of 0.1 the check runs on the
    // third one, at 0.3, and the extra 0.05 is not carried over.
    timer = 0;
    m.tab.updateMineShopTabVisibility();
    return true;
  });
  steps_->add(UpdateStepId::ShopUi, *mineTab_->step);
}

// Does nothing until createMineTab has run, like the other calls below that test mineTab_.
void Game::updateMineShopTabVisibility(bool refreshBadges) {
  if (mineTab_) mineTab_->tab.updateMineShopTabVisibility(refreshBadges);
}

bool Game::mineShopTabVisible() const { return mineTab_ && mineTab_->tab.visible(); }

void Game::markNewMineUpgrade() {
  if (!mineTab_) return;
  // The flag is set before the refresh, so that the badge update already sees the new upgrade.
  mineTab_->tab.hasNewMineUpgrade = true;
  mineTab_->tab.updateMineShopTabVisibility(true);
}

void Game::onMineShopTabOpened() {
  if (mineTab_) mineTab_->tab.onTabOpened();
}

std::string Game::mineShopEffect(std::string_view id, double level) {
  return mineShopEffectText(id, getMineShopStats(), level);
}

std::pair<std::string, std::string> Game::mineShopRowCaption(std::string_view id) {
  const MineShopCaption c = mineShopCaption(id, getMineShopStats());
  // A caption without a tooltip key gives an empty tooltip; an empty key is not sent to the
  // translation.
  return {c.text, c.tooltipKey.empty() ? "" : translateText(c.tooltipKey)};
}

// The treasure room's map stands no station yet: the cards take the plain tree.
std::optional<Vec2> Game::mineTreasureStationSeat(std::string_view id) {
  const MineStationRect* seat = findMineTreasureStation(id);
  // An id without a seat returns nullopt rather than a zero position, which would read as a real
  // place on the map.
  if (!seat) return std::nullopt;
  return Vec2{seat->x, seat->y};
}

// A press counts only in the treasure room. The release below has no map test, so a press begun
// there can still be ended after the player has left.
bool Game::pressMineStation(double worldX, double worldY) {
  if (!mineTab_ || currentMap != map_id::kMineTreasureRoom) return false;
  return mineTab_->stations.press(worldX, worldY);
}

void Game::releaseMineStation(bool dragged) {
  if (mineTab_) mineTab_->stations.release(dragged);
}

bool Game::hoversMineStation(double worldX, double worldY) {
  if (!mineTab_) return false;
  GameMineTab& m = *mineTab_;
  // Outside the treasure room s stays null, which leads to the branch that hides a tooltip left
  // over from the room.
  const UpgradeStation* s = currentMap == map_id::kMineTreasureRoom ? m.stations.stationAt(worldX, worldY) : nullptr;
  const std::optional<StationTooltip> tip = s ? m.stations.tooltip(s->id) : std::nullopt;
  if (tip) {
    if (const std::optional<Vec2> at = windowLayer_->worldToClient({worldX, worldY})) {
      std::string text;
      // Joins the lines with breaks between them and none in front: "a" and "b" become "a\nb".
      for (const std::string& line : tip->lines) text += (text.empty() ? "" : "\n") + line;
      windowLayer_->tooltip().showGameTooltip(tip->title, text, at->x, at->y, "#f5deb3");
      // Remembered only once the tooltip has really been shown. If the point has no client
      // position, both the tooltip and this id stay as they were.
      m.tooltipFor = s->id;
    }
  } else if (!m.tooltipFor.empty()) {
    // The tooltip is shared, so it is hidden only while its owner is still "custom"; one that
    // another owner has taken over stays open. The id is cleared in both cases.
    if (windowLayer_->tooltip().owner() == "custom") windowLayer_->tooltip().hideGameTooltip();
    m.tooltipFor.clear();
  }
  // True over a station even when it has no tooltip to show.
  return s != nullptr;
}

void Game::fillMineTreasureStationsContext(RenderContext& c) {
  // Cleared first, so that on other maps the context keeps no pointer from an earlier fill.
  c.mineStations = nullptr;
  if (!mineTab_ || currentMap != map_id::kMineTreasureRoom) return;
  GameMineTab& m = *mineTab_;
  MineStationsView& v = m.view;
  // The view borrows the station list and the context borrows the view. Both belong to mineTab_,
  // so neither pointer may be kept beyond its life.
  v.stations = &m.stations.stations();
  v.generation = m.stations.generation();
  v.activeStationId = m.stations.activeStationId();
  // The two callbacks are set once and kept, while the fields around them are refilled on each
  // call.
  if (!v.card) {
    v.card = [this](std::string_view id, bool texts) { return mineTab_->stations.card(id, texts); };
    v.parentsOf = [this](std::string_view id) { return upgradeManager_->getSunflowerParentIds(id); };
  }
  // The free choice is announced only until the first station is bought.
  v.freeChoiceCaption = m.stations.anyBought() ? "" : translateText("misc.mineTreasureFreeChoice");
  c.mineStations = &v;
}

MineStations* Game::mineTreasureStations() { return mineTab_ ? &mineTab_->stations : nullptr; }

}  // namespace qwib
