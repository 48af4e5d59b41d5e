// The HUD's host: what the badges, the buttons, the stack and the shop frame read
// of the game and the few actions they ask of it.
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/base/decimal.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/media.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/economy/upgrades/shop_tree_panel.h"
#include "game/field/sunflower_field.h"
#include "game/platform/distribution.h"
#include "game/platform/invoke_shell.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/hud/hud.h"
#include "game/ui/parrot_forge/parrot_forge_ui.h"
#include "game/world/map_registry.h"
#include "game/world/travel.h"

namespace qwib {

namespace {

// Reads a saved amount that may be malformed. A parse failure becomes 0 so that a bad save cannot
// stop the HUD; other exceptions still pass through.
double storedNumber(const Json& value) {
  try {
    return toDecimal(value).toNumber();
  } catch (const DecimalParseError&) {
    return 0;
  }
}

}  // namespace

// Gathers a snapshot by value, so the badges see one consistent set of facts per call. It
// dereferences the DOM and therefore must not run without one.
CurrencyBadgeFacts Game::currencyBadgeFacts() {
  const GameState& s = state_;
  CurrencyBadgeFacts f;
  f.currentMap = currentMap;
  f.sunflowerTreeView = s.sunflowerTreeView;
  // The tutorial's wish is read from a class on the body, not from the saved state, so it lasts
  // only as long as that class is set.
  f.fishingTutorialShowsSeeds = browser_.dom->hasClass(Dom::kBody, "tutorial-show-fishing-currency-badges");
  f.desertMapUnlocked = s.hasUnlockedDesertMap;
  f.coreMockupOwned = s.sunflowerUpgrades.owns("d_desert_core_mockup");
  f.echoOwned = s.sunflowerUpgrades.owns("d_archivist_popcorn_echo");
  f.sunflowerMachineOwned = s.sunflowerUpgrades.owns("d_sunflower_machine");
  f.evolutionCount = s.evolutionCount;
  f.lumberyardLevel = s.nest.riverside.upgrades.lumberyard;
  f.mineEntranceOpened = s.floorOneMineEntranceOpened;
  f.hasSeenMineTab = s.hasSeenMineTab;
  f.mineMilestoneLevel = s.mine.milestoneLevel;
  f.goldenPopcorn = currencyValue("goldenpopcorn").toNumber();
  f.echoPopcorn = currencyValue("echopopcorn").toNumber();
  f.moneta = currencyValue("moneta").toNumber();
  // The peak is a raw saved value, unlike the amounts from currencyValue, and so goes through
  // storedNumber.
  f.monetaWealthPeak = storedNumber(s.fishing.monetaWealthPeak);
  f.bruteOre = currencyValue("bruteore").toNumber();
  f.goldOre = currencyValue("goldore").toNumber();
  f.parrotForgeOpen = isParrotForgeOpen();
  f.wood = currencyValue("wood").toNumber();
  return f;
}

// Needs hud_ to be set already, since one fact is read back from the utility bar. Unset automation
// flags count as off.
FloatingButtonFacts Game::floatingButtonFacts() {
  const GameState& s = state_;
  FloatingButtonFacts f;
  f.currentMap = currentMap;
  f.transitioning = isTransitioning;
  f.autoCollecting = s.isAutoCollecting.value_or(false);
  f.autoFishing = s.isAutoFishing.value_or(false);
  f.inExpeditionFishingZone = isPlayerInsideExpeditionFishingZone();
  f.parrotReqwibPossible = canPerformParrotReqwib();
  f.evolutionCount = s.evolutionCount;
  if (s.settings.is_object()) {
    auto it = s.settings.find("disableChat");
    // Only a real boolean true disables the chat. A missing key, or the string "true", leaves it
    // enabled.
    f.chatDisabled = it != s.settings.end() && it->is_boolean() && it->get<bool>();
  }
  f.desertTutorialStage = s.desertMapTutorialStage;
  f.leaveButtonVisible = hud_->utilityBar().isShown(HudUtilityBar::kLeaveExpeditionId);
  f.mobileLayout = usesMobileLayout();
  f.sunflowerTreeView = s.sunflowerTreeView;
  f.startScreenPresent = isStartScreenOpen();
  f.nestAutomationUnlocks = nestAutomationUnlocksSignature();
  f.nextSacrificeReadiness = sacrificeReadinessSignature();
  return f;
}

// Collects the game's callbacks in a host, hands it to the HUD, then connects what needs the
// finished HUD. The callbacks capture this and read the game when called, so the game must outlive
// the HUD.
void Game::createHud() {
  HudHost host;
  host.playClickSound = [this] {
    if (soundManager_) soundManager_->playClick();
  };

  CurrencyHudHost& c = host.currency;
  // The game's clock: advanceTime drives the throttle as it drives the tick; in play
  // it runs with the real one.
  c.nowMs = [this] { return loop_->time() * 1000; };
  c.facts = [this] { return currencyBadgeFacts(); };
  // Missing settings give an empty object, so the caller gets an object to look modes up in even
  // before the player has set one.
  c.badgeModes = [this] {
    if (!state_.settings.is_object()) return Json::object();
    auto it = state_.settings.find("currencyBadgeModes");
    return it != state_.settings.end() ? *it : Json::object();
  };
  c.ratePerMinute = [this] {
    const Json& settings = state_.settings;
    if (!settings.is_object()) return false;
    auto it = settings.find("currencyRateDisplay");
    // Only the exact string "minute" selects the rate per minute; other values fall back to the
    // rate per second.
    return it != settings.end() && it->is_string() && it->get<std::string>() == "minute";
  };
  c.amount = [this](std::string_view key) { return currencyValue(key); };
  c.formatAmount = [this](const Decimal& amount) { return formatNum(amount); };
  c.ratePerSecond = [this](std::string_view key) { return rates_.rate(key); };
  c.inFishMarket = [this] { return currentMap == map_id::kFishMarket; };
  // The window is raised only if openParrotForge reports success.
  c.openParrotForge = [this] {
    if (openParrotForge()) bringManagedWindowToFront(ParrotForgeUI::kWindowId);
  };

  host.renderActiveBuffs = [this](ActiveBuffsPanel& panel) { renderActiveFishBuffs(panel); };
  host.floating.facts = [this] { return floatingButtonFacts(); };
  host.floating.updateSacrificeReadyButton = [this] { updateSacrificeReadyButton(); };
  host.floorReset = expeditionFloorResetHoldHost();
  host.floating.viewportWidth = [this] { return screenWidth; };

  ShopPanelFrameHost& shop = host.shop;
  shop.isShopMinimized = [this] { return state_.isShopMinimized.value_or(false); };
  shop.storeShopMinimized = [this](bool minimized) {
    state_.isShopMinimized = minimized;
    save();
  };
  shop.forceCurrencyHud = [this] { hud_->currency().forceUpdateCurrencyHUD(); };
  shop.markMineTabSeen = [this] {
    // The early return keeps later visits to the tab from saving again.
    if (state_.hasSeenMineTab) return;
    state_.hasSeenMineTab = true;
    save();
  };
  // This copies the function, so host.playClickSound has to be assigned above; a copy taken
  // earlier would stay empty.
  shop.playClickSound = host.playClickSound;
  shop.afterTabChange = [this] {
    hud_->currency().forceUpdateCurrencyHUD();
    updateMapArrows();
  };
  shop.showTabContent = [this](std::string_view) { updateUpgradeTree(true); };
  // The tree clears its marks for whichever tab was opened, while "S" and "M" have extra work of
  // their own. The tree and the field may not exist yet, hence the null checks.
  shop.clearNewMarks = [this](std::string_view tab) {
    if (shopTree_) shopTree_->clearNewMarks(tab);
    if (tab == "S" && field_) field_->seedTab().onTabOpened();
    if (tab == "M") onMineShopTabOpened();
  };
  shop.refreshTreeAndBadges = [this] {
    updateUpgradeTree(true);
    updateTabBadges(true);
  };

  host.isKongregate = [this] { return Distribution(*browser_.dom).isKongregateDistribution(); };
  host.isHostMode = [this] { return isHostMode(browser_); };
  host.links = footerLinksFromBuild();

  // The host is moved away here, so the references c and shop must not be used below. While the
  // constructor runs hud_ is still unset, so callbacks that go through hud_ may be called only
  // after this assignment.
  hud_ = std::make_unique<Hud>(*browser_.dom, *browser_.timers, std::move(host));

  // Fast travel is the one utility-bar button connected so far; the others stay
  // hidden until their features connect them.
  HudButtonRule fastTravel;
  fastTravel.show = [this] { return fastTravelAvailable(travelFacts(), isTransitioning, isStartScreenOpen()); };
  fastTravel.active = [this] { return isFastTravelPanelOpen(); };
  fastTravel.click = [this] { toggleFastTravelPanel(); };
  hud_->utilityBar().connect(HudUtilityBar::kFastTravelId, std::move(fastTravel));
  // The game keeps the step in hudSteps_ and registers only the object behind it, so hudSteps_ has
  // to live as long as the step table uses it.
  hudSteps_ = hud_->makeFloorResetStep();
  steps_->add(UpdateStepId::ExpeditionUi, *hudSteps_);
}

void Game::updateCurrencyHUD() { hud_->currency().updateCurrencyHUD(); }
bool Game::flushPendingCurrencyHUD(bool heartbeat) { return hud_->currency().flushPendingCurrencyHUD(heartbeat); }
void Game::forceUpdateCurrencyHUD() { hud_->currency().forceUpdateCurrencyHUD(); }
void Game::refreshFloatingButtonLayout() { hud_->floatingButtons().refreshFloatingButtonLayout(); }
// A hidden page still gets its heartbeat, with false passed to the HUD. The companions menu and
// the map arrows wait until the page is visible, while the controls hint and the auto-collect
// button are updated either way.
void Game::hudHeartbeat() {
  const bool visible = !browser_.media->documentHidden();
  hud_->heartbeat(visible);
  if (visible) companionsMenu_->refresh();
  if (visible) travel_.refreshMapArrows();
  updateControlsHint();
  updateAutoCollectBtn();
}

}  // namespace qwib
