// `init`: the page's input parts in their order (page_input_listeners.h), the
// bird at the world's centre, the interface and the loops.
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/core/game.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/hud/hud.h"
#include "game/ui/windows/window_layer.h"

namespace qwib {

void Game::init() {
  ++initCount_;
  if (initCount_ > 1) return;
  browser_.dom->setClass(Dom::kBody, "is-mobile", false);
  pageInput_.applyMobileMode();

  pageInput_.installFocusListeners();
  pageInput_.installPointerListeners();
  pageInput_.attachInputSystem();

  initMobileControls();
  state_.player.x = worldWidth / 2;
  state_.player.y = worldHeight / 2;
  input_.setMouseWorldPosition(state_.player.x, state_.player.y);

  pageInput_.installShortcutListeners();
  pageInput_.installTouchZoomListeners();

  createTravelUi();
  hud_->createUI();
  companionsMenu_->create();
  resize();
  windowLayer_->init(canvas2d_, "auto", "en");
  applyUserInterfaceSettings();
  updateControlsHint();
  startShopTree();
  refreshSunflowerField();
  loop_->startLoops();
  startIntroForNewGame();
}

}  // namespace qwib
