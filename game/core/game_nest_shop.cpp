// The shop's nest tab in the game: its host over the nest manager, the sawmill and fish
// breeding, the tab button's rule over the map arrows' record, the refresh with the
// shop's, and the purchases' finishing step.
#include <memory>

#include "game/browser/browser.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/nest/fish_breeding_manager.h"
#include "game/nest/nest_manager.h"
#include "game/nest/sawmill_manager.h"
#include "game/steps/update_step.h"
#include "game/ui/hud/hud.h"
#include "game/ui/nest_shop/nest_shop_host.h"
#include "game/ui/nest_shop/nest_shop_tab.h"
#include "game/ui/nest_shop/nest_shop_window.h"

namespace qwib {

namespace {

// Holds a reference to Game and no nest data of its own, so each read shows the managers as they
// are at that moment. Purchases return what the finishing step returns, which lets the window tell
// from the bool alone whether anything was bought.
class GameNestShopHost final : public NestShopHost {
 public:
  explicit GameNestShopHost(Game& game) : game_(game) {}

  // --- reads (before the load, a nest with nothing to show) ---
  NestCultivationShopSnapshot getNestCultivationShopSnapshot() override {
    return game_.getNestCultivationShopSnapshot();
  }
  FishBreedingShopSnapshot getNestFishBreedingShopSnapshot() override {
    // The nest manager's pointer stands for the whole nest here: the sawmill and fish breeding
    // reads are tried only once it is set, and until then the window gets a default-built
    // snapshot.
    return game_.nestManager() ? game_.getNestFishBreedingShopSnapshot() : FishBreedingShopSnapshot{};
  }
  NestRiversideShopSnapshot getNestRiversideShopSnapshot() override { return game_.getNestRiversideShopSnapshot(); }
  SawmillShopSnapshot getNestCarpentryShopSnapshot() override {
    return game_.nestManager() ? game_.sawmillManager().getSawmillShopSnapshot() : SawmillShopSnapshot{};
  }
  NestUpgradeMaxPreview getNestCultivationUpgradeMaxPreview(std::string_view kind) override {
    const NestManager* nest = game_.nestManager();
    return nest ? nest->getCultivationUpgradeMaxPreview(kind) : NestUpgradeMaxPreview{};
  }
  std::string formatNumber(double amount) override { return game_.formatNum(amount); }
  void refreshNestBreedingPanel(bool containerNew) override {
    if (game_.nestManager()) game_.refreshNestBreedingPanel(containerNew);
  }

  // --- purchases: each the manager's, then the finishing step ---
  bool purchaseNestTwigValueUpgrade(bool max, int expectedLevel) override {
    // The lambda may capture the arguments by reference because nest() runs it before this call
    // returns. The expected level goes to the manager along with the order, and the manager's bool
    // decides whether the finishing step does anything.
    return nest([&](NestManager& n) { return n.purchaseTwigValueUpgrade(max, expectedLevel); });
  }
  bool purchaseNestPeckRateUpgrade(bool max, int expectedLevel) override {
    return nest([&](NestManager& n) { return n.purchasePeckRateUpgrade(max, expectedLevel); });
  }
  bool purchaseNestPeckPowerUpgrade(bool max, int expectedLevel) override {
    return nest([&](NestManager& n) { return n.purchasePeckPowerUpgrade(max, expectedLevel); });
  }
  bool purchaseNestTreeBox() override {
    return nest([](NestManager& n) { return n.purchaseTreeBox(); });
  }
  bool purchaseNestTreeBoxExpansion() override {
    return nest([](NestManager& n) { return n.purchaseTreeBoxExpansion(); });
  }
  bool purchaseNestFertilizer() override {
    return nest([](NestManager& n) { return n.purchaseFertilizer(); });
  }
  bool purchaseNestSpecializedFertilizer() override {
    return nest([](NestManager& n) { return n.purchaseSpecializedFertilizer(); });
  }
  bool purchaseNestGrainSilo() override {
    return nest([](NestManager& n) { return n.purchaseGrainSilo(); });
  }
  bool purchaseNestCornfield() override {
    return nest([](NestManager& n) { return n.purchaseCornfield(); });
  }
  bool purchaseNestSunflowerField() override {
    return nest([](NestManager& n) { return n.purchaseSunflowerField(); });
  }
  bool purchaseNestWateringWell() override {
    return nest([](NestManager& n) { return n.purchaseWateringWell(); });
  }
  bool purchaseNestRiversideUpgrade(std::string_view id, int expectedLevel) override {
    return nest([&](NestManager& n) { return n.purchaseRiversideUpgrade(id, expectedLevel); });
  }
  bool purchaseNestCarpentryUpgrade(std::string_view id, int expectedLevel, bool max) override {
    // The sawmill has its own manager, so this purchase can't go through nest() and repeats its
    // null check. A missing nest ends as a failed purchase, with nothing redrawn or saved.
    if (!game_.nestManager()) return game_.finalizeNestShopPurchase(false);
    return game_.finalizeNestShopPurchase(game_.sawmillManager().purchaseSawmillUpgrade(id, expectedLevel, max));
  }
  bool purchaseNestFishBreedingUpgrade() override {
    if (!game_.nestManager()) return game_.finalizeNestShopPurchase(false);
    return game_.finalizeNestShopPurchase(game_.fishBreedingManager().purchaseFishBreedingUpgrade());
  }

 private:
  // Runs one purchase against the nest manager and hands the result to the finishing step. Buy is
  // any callable that takes a NestManager& and returns whether it bought something.
  template <class Buy>
  bool nest(Buy buy) {
    NestManager* n = game_.nestManager();
    // The && stops at a null manager, so buy is never called without one and the finishing step
    // just gets false.
    return game_.finalizeNestShopPurchase(n && buy(*n));
  }
  Game& game_;
};

// The tab button's rule each shop refresh; the tree's own step refreshes the tree.
class NestShopRefreshStep final : public UpdateStep {
 public:
  explicit NestShopRefreshStep(Game& game) : game_(game) {}
  bool run(double dt) override {
    timer_ += dt;
    // Steps shorter than 0.2 add up until the limit is reached. With dt at 0.06 the timer reads
    // 0.06, 0.12, 0.18 and then 0.24, so the fourth step refreshes.
    if (timer_ < 0.2) return true;
    // The excess, 0.04 in that case, is dropped rather than carried over, so one long step causes
    // one refresh and no catching up.
    timer_ = 0;
    game_.refreshNestShopTab();
    return true;
  }

 private:
  Game& game_;
  double timer_ = 0;
};

}  // namespace

// The order matters: the window takes the host by reference and the step table takes the step by
// reference, so each is built before its user. Game owns them all as members. The page must exist
// already, since its DOM is dereferenced here.
void Game::createNestShop() {
  nestShopHost_ = std::make_unique<GameNestShopHost>(*this);
  NestShopTabHost tab;
  // The clicked arrows are read when the rule is asked, not when it is built, so an arrow clicked
  // later counts at the next refresh.
  tab.unlocked = [this] { return nestShopTabUnlocked(state_.clickedMapArrows); };
  tab.setTabVisible = [this](bool visible) { hud_->shop().setTabVisible("N", visible); };
  tab.currentTab = [this] { return hud_->shop().currentTab(); };
  tab.switchTab = [this](std::string_view t) { hud_->shop().switchShopTab(t); };
  nestShopTab_ = std::make_unique<NestShopTab>(std::move(tab));
  nestShopWindow_ = std::make_unique<NestShopWindow>(*browser_.dom, *nestShopHost_);
  nestShopStep_ = std::make_unique<NestShopRefreshStep>(*this);
  steps_->add(UpdateStepId::ShopUi, *nestShopStep_);
}

void Game::refreshNestShopTab() {
  // Until the tab exists and initCount_ has left 0 there is nothing to refresh, and the step's
  // calls fall through here.
  if (!nestShopTab_ || initCount_ == 0) return;
  // The button's rule runs before the open tab is read, because the tab can switch the shop
  // through its callbacks and the window should follow the tab that results.
  nestShopTab_->update();
  // Only the open shop on the nest tab is drawn; the tree's refresh took its own tree down.
  if (hud_->shop().openShopTab() == "N") nestShopWindow_->render();
}

// Returns its own argument, so a host purchase can end with this call. A failed purchase leaves
// the state, the screen and the save alone.
bool Game::finalizeNestShopPurchase(bool success) {
  if (!success) return false;
  // The managers change their own nest; copying it into the state comes first so that the redraws
  // and the save below work from the nest after the purchase.
  copyNestIntoState();
  hud_->currency().forceUpdateCurrencyHUD();
  updateUpgradeTree(true);  // the nest tab's content with it
  updateTabBadges(true);
  requestSave();
  return true;
}

}  // namespace qwib
