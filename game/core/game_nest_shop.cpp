// The shop's nest tab in the game: its host, the tab button's rule over the map
// arrows' record, the refresh with the shop's, and the purchases' finishing step.
//
// The nest manager, the sawmill and fish breeding are not part of the game yet:
// until they are, the host answers for a locked, empty nest (every snapshot
// hidden and unaffordable, every purchase refused). Each member below is where
// its manager's operation connects.
#include <memory>

#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/input/page_input_listeners.h"
#include "game/steps/update_step.h"
#include "game/ui/hud/hud.h"
#include "game/ui/nest_shop/nest_shop_host.h"
#include "game/ui/nest_shop/nest_shop_tab.h"
#include "game/ui/nest_shop/nest_shop_window.h"

namespace qwib {

namespace {

class GameNestShopHost final : public NestShopHost {
 public:
  explicit GameNestShopHost(Game& game) : game_(game) {}

  // --- reads: NestManager's getCultivationShopSnapshot, getFishBreedingShopSnapshot,
  // getRiversideShopSnapshot, getCarpentryShopSnapshot, getCultivationUpgradeMaxPreview,
  // getFishBreedingPreview ---
  NestCultivationShopSnapshot getNestCultivationShopSnapshot() override { return {}; }
  NestFishBreedingShopSnapshot getNestFishBreedingShopSnapshot() override { return {}; }
  NestRiversideShopSnapshot getNestRiversideShopSnapshot() override { return {}; }
  NestCarpentryShopSnapshot getNestCarpentryShopSnapshot() override { return {}; }
  NestCultivationUpgradeMaxPreview getNestCultivationUpgradeMaxPreview(std::string_view) override { return {}; }
  NestFishBreedingPreview getNestFishBreedingPreview(std::string_view, std::string_view) override {
    NestFishBreedingPreview p;
    p.reason = "invalid-parent";
    return p;
  }
  std::string formatNumber(double amount) override { return game_.formatNum(amount); }
  double nowMs() override { return game_.browser().timers->wallClockMs(); }

  // --- purchases: each the manager's purchase, then the finishing step ---
  bool purchaseNestTwigValueUpgrade(bool) override { return refused(); }
  bool purchaseNestPeckRateUpgrade(bool) override { return refused(); }
  bool purchaseNestPeckPowerUpgrade(bool) override { return refused(); }
  bool purchaseNestTreeBox() override { return refused(); }
  bool purchaseNestTreeBoxExpansion() override { return refused(); }
  bool purchaseNestFertilizer() override { return refused(); }
  bool purchaseNestSpecializedFertilizer() override { return refused(); }
  bool purchaseNestGrainSilo() override { return refused(); }
  bool purchaseNestCornfield() override { return refused(); }
  bool purchaseNestSunflowerField() override { return refused(); }
  bool purchaseNestWateringWell() override { return refused(); }
  bool purchaseNestRiversideUpgrade(std::string_view) override { return refused(); }
  bool purchaseNestCarpentryUpgrade(std::string_view, int, bool) override { return refused(); }
  bool purchaseNestFishBreedingUpgrade() override { return refused(); }
  bool startNestFishBreeding(std::string_view, std::string_view) override { return refused(); }
  bool claimNestFishBreeding() override { return refused(); }
  bool fuseNestFishBreeding(std::string_view) override { return refused(); }
  bool discardNestFishBreeding() override { return refused(); }
  bool activateNestHybrid(std::string_view) override { return refused(); }
  bool discardNestHybrid(std::string_view) override { return refused(); }

 private:
  // No nest manager: nothing can be bought.
  bool refused() { return game_.finalizeNestShopPurchase(false); }
  Game& game_;
};

// The tab button's rule each shop refresh; the tree's own step refreshes the tree.
class NestShopRefreshStep final : public UpdateStep {
 public:
  explicit NestShopRefreshStep(Game& game) : game_(game) {}
  bool run(double dt) override {
    timer_ += dt;
    if (timer_ < 0.2) return true;
    timer_ = 0;
    game_.refreshNestShopTab();
    return true;
  }

 private:
  Game& game_;
  double timer_ = 0;
};

}  // namespace

void Game::createNestShop() {
  nestShopHost_ = std::make_unique<GameNestShopHost>(*this);
  NestShopTabHost tab;
  tab.unlocked = [this] { return nestShopTabUnlocked(state_.clickedMapArrows); };
  tab.setTabVisible = [this](bool visible) { hud_->shop().setTabVisible("N", visible); };
  tab.currentTab = [this] { return hud_->shop().currentTab(); };
  tab.switchTab = [this](std::string_view t) { hud_->shop().switchShopTab(t); };
  nestShopTab_ = std::make_unique<NestShopTab>(std::move(tab));
  nestShopWindow_ = std::make_unique<NestShopWindow>(*browser_.dom, *browser_.timers, *nestShopHost_);
  pageInput_.addEscapeCloser(EscapeOrder::NestFishPicker, [this] {
    if (!nestShopWindow_->fishPicker().isOpen()) return false;
    nestShopWindow_->fishPicker().close();
    return true;
  });
  nestShopStep_ = std::make_unique<NestShopRefreshStep>(*this);
  steps_->add(UpdateStepId::ShopUi, *nestShopStep_);
}

void Game::refreshNestShopTab() {
  if (!nestShopTab_ || initCount_ == 0) return;
  nestShopTab_->update();
  // Only the open shop on the nest tab is drawn; the tree's refresh took its own tree down.
  if (hud_->shop().openShopTab() == "N") nestShopWindow_->render();
}

void Game::floatNestBreedingCatch(double flatSeconds, bool shinyReduction) {
  if (nestShopWindow_ && hud_->shop().openShopTab() == "N") nestShopWindow_->floatBreedingCatch(flatSeconds, shinyReduction);
}

bool Game::finalizeNestShopPurchase(bool success) {
  if (!success) return false;
  // The nest manager's record is copied into state_.nest here once it exists.
  hud_->currency().forceUpdateCurrencyHUD();
  updateUpgradeTree(true);
  requestSave();
  return true;
}

}  // namespace qwib
