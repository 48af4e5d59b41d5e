// Dave the collared dove in the game: his feature, his window and its refresh.
#include "game/browser/browser.h"
#include "game/companions/collared_dove.h"
#include "game/companions/dave_window.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_dove_host.h"
#include "game/core/update_step_table.h"
#include "game/economy/currency_rates.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/ui/windows/managed_windows.h"
#include "game/ui/windows/window_layer.h"

namespace qwib {

namespace {

constexpr double kDaveMenuRefreshSeconds = 0.25;  // COMPANION_MENU_REFRESH_INTERVAL

}  // namespace

// The host is made first because the dove is built on a reference to it, and the window in turn on
// the dove. Without a DOM there is no window, yet the dove's own steps still run and the menu
// calls do nothing.
void Game::createCollaredDove() {
  doveHost_ = std::make_unique<GameDoveHost>(*this);
  dove_ = std::make_unique<CollaredDove>(*doveHost_);
  dove_->registerSteps(*steps_);
  if (browser_.dom) {
    DaveWindowHost host;
    host.formatNum = [this](double v) { return formatNum(v); };
    host.xpPerSecond = [this] { return rates_.rate("daveXP").toNumber(); };
    host.changed = [this] {
      updateCurrencyHUD();
      requestSave();
    };
    host.bringToFront = [this](std::string_view id) {
      if (windowLayer_) windowLayer_->managedWindows().bringManagedWindowToFront(id);
    };
    // Without a window layer the window counts as fully opaque.
    host.opacity = [this](std::string_view id) { return windowLayer_ ? windowLayer_->getWindowUiOpacity(id) : 1; };
    host.setOpacity = [this](std::string_view id, double opacity) {
      if (windowLayer_) windowLayer_->setWindowUiOpacity(id, opacity);
    };
    daveWindow_ = std::make_unique<DaveWindow>(browser_, *dove_, std::move(host));
  }
  // The window's refresh; it shares its place with the other companion menus.
  daveMenuStep_ = std::make_unique<FunctionStep>([this, timer = 0.0](double dt) mutable {
    // The timer lives in the lambda and keeps its value between calls. With steps of 0.1 s the
    // third one passes 0.25 and refreshes. It also runs while the window is shut.
    timer += dt;
    if (timer < kDaveMenuRefreshSeconds) return true;
    timer = 0;
    refreshDaveMenu();
    return true;
  });
  steps_->add(UpdateStepId::CompanionMenus, *daveMenuStep_);
}

void Game::fillCollaredDoveView(RenderContext& c) {
  // Emptied before the map test, so doves from the last frame are gone once the player leaves the
  // meadow.
  c.collaredDoves.clear();
  c.collaredDoveSprite = assets_->sheet("collaredDoveSprite");
  c.collaredDoveFrames = &assets_->frameLists("collaredDoveSprite");
  const std::optional<ActiveDove>& dove = dove_->activeDove();
  if (currentMap != kDesertMeadowMap || !dove || !dove_->unlocked()) return;
  // Dave goes in first and his family after him. The last value is the drawn size, 130 for a
  // full-grown dove and 84 for a son.
  c.collaredDoves.push_back({dove->x, dove->y, dove->state, dove->isForageWalking, dove->flyHeight, dove->facingRight,
                             dove->animationTime, 130});
  for (size_t i = 0; i < dove->soons.size(); ++i) {
    const FamilyDove& f = dove->soons[i];
    // The sons are smaller; the wife (the third) is full size.
    c.collaredDoves.push_back({f.x, f.y, f.state, false, f.flyHeight, f.facingRight, f.animationTime, i == 2 ? 130.0 : 84.0});
  }
}

bool Game::isDaveMenuAvailable() const { return hasSunflowerUpgrade(CollaredDove::kUnlockNode); }

void Game::toggleDaveMenu() {
  if (!daveWindow_) return;
  // Only opening needs the unlock; a window that is already open can still be closed.
  if (!daveWindow_->isOpen() && !isDaveMenuAvailable()) return;
  daveWindow_->toggle();
}

void Game::refreshDaveMenu() {
  if (daveWindow_) daveWindow_->refresh();
}

}  // namespace qwib
