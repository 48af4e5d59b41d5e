// The nest's automation controls: the shop tree's auto-buy toggle, the AUTO floating button
// (auto-collect on the popcorn maps, sunflower auto-buy, the forest's auto-collect).
#include "game/audio/sound_manager.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/core/game.h"
#include "game/economy/popcorn/popcorn_system.h"
#include "game/i18n/localization.h"
#include "game/nest/nest_manager.h"
#include "game/ui/hud/floating_button_layout.h"
#include "game/ui/hud/hud.h"
#include "game/world/map_registry.h"

namespace qwib {

// Decides what the AUTO button means on the current map, whether it is on and what a click
// changes, and does the same for the auto-buy toggles of the shop tree. One mode is worked out
// afresh from the map, the unlocks and the state on each call, and the label, the visibility and
// the click all follow from it. The nest manager holds the nest's switches, while the popcorn and
// mine switches live in the game state. createNestAutomation has to run before the button can be
// updated.
struct Game::GameAutoCollectButton {
  Dom* dom = nullptr;
  // 0 means no listener has been registered yet.
  Dom::ListenerId listener = 0;
  std::string label;  // the text last written
  ~GameAutoCollectButton() {
    // The listener calls back into the game, so it has to go when this record does. Both fields
    // are set together, so a record that never registered removes nothing.
    if (dom && listener) dom->removeEventListener(listener);
  }
};

void Game::GameAutoCollectButtonDeleter::operator()(GameAutoCollectButton* button) const { delete button; }

namespace {
constexpr std::string_view kAutoCollectButtonId = FloatingButtonLayout::kAutoCollectId;
}  // namespace

// ---- the shop tree's auto-buy ----

std::optional<bool> Game::nestUpgradeAutomation(std::string_view tab, std::string_view currency) const {
  // Three answers are possible: no value means no toggle is offered for this tab and currency,
  // while true and false are the setting of one that is.
  const NestManager* nest = nestManager();
  if (!nest || !nest->isUpgradeAutomationUnlocked()) return std::nullopt;
  if (tab == "S") return nest->isAutoSeedsEnabled();
  if (tab != "P") return std::nullopt;
  if (currency == "popcorn") return nest->isAutoPopcornEnabled();
  // Golden popcorn needs an unlock of its own on top of the general one.
  if (currency == "goldenPopcorn" && nest->isGoldenPopcornAutomationUnlocked())
    return nest->isAutoGoldenPopcornEnabled();
  return std::nullopt;
}

void Game::switchNestUpgradeAutomation(std::string_view tab, std::string_view currency) {
  NestManager* nest = nestManager();
  // Tests whether the toggle exists and not whether it is on: an offered toggle that is off holds
  // false and still passes, otherwise it could not be switched on.
  if (!nest || !nestUpgradeAutomation(tab, currency)) return;
  // The manager's change copies the record into the state and asks for a save.
  if (tab == "S") {
    nest->toggleAutoSeeds();
  } else if (currency == "goldenPopcorn") {
    nest->toggleAutoGoldenPopcorn();
  } else {
    // Only popcorn on tab "P" gets this far, because other combinations have no value above.
    nest->toggleAutoPopcorn();
  }
}

// ---- the AUTO button ----

Game::AutoCollectMode Game::autoCollectMode() const {
  const NestManager* nest = nestManager();
  if (currentMap == map_id::kMineRoom) return AutoCollectMode::MineRoom;
  // While sunflower automation is locked this falls through, and the popcorn check at the end
  // decides.
  if (currentMap == map_id::kSunflowerField && nest && nest->isSunflowerAutomationUnlocked()) {
    // Only the base tree view's upgrades are bought automatically; the desert view collects.
    return state_.sunflowerTreeView == "base" ? AutoCollectMode::SunflowerUpgrades : AutoCollectMode::AutoCollecting;
  }
  if (currentMap == map_id::kNest && nest && nest->isForestAutoCollectUnlocked())
    return AutoCollectMode::ForestAutoCollect;
  if (isPopcornMap(currentMap) && state_.hasCompletedIntroTutorial.value_or(false))
    return AutoCollectMode::AutoCollecting;
  return AutoCollectMode::Hidden;
}

bool Game::isAutoCollectButtonOn() const {
  const NestManager* nest = nestManager();
  switch (autoCollectMode()) {
    case AutoCollectMode::SunflowerUpgrades:
      return nest && nest->isAutoSunflowerUpgradesEnabled();
    case AutoCollectMode::ForestAutoCollect:
      return nest && nest->isForestAutoCollectEnabled();
    case AutoCollectMode::MineRoom:
      return state_.mine.playerAutoEnabled.value_or(false);
    default:
      // Also reached for Hidden, so a hidden button still reports the stored auto-collect setting.
      return state_.isAutoCollecting.value_or(false);
  }
}

void Game::toggleAutoCollectButton() {
  NestManager* nest = nestManager();
  switch (autoCollectMode()) {
    case AutoCollectMode::Hidden:
      return;
    case AutoCollectMode::MineRoom:
      // Returns past the shared steps below: the nest copy, the click sound, the refresh and the
      // save are not run for this mode.
      toggleMinePlayerAuto();  // the pigeon's automatic mining
      return;
    case AutoCollectMode::SunflowerUpgrades:
      if (nest) nest->toggleAutoSunflowerUpgrades();
      break;
    case AutoCollectMode::ForestAutoCollect:
      if (nest) nest->toggleForestAutoCollect();
      break;
    case AutoCollectMode::AutoCollecting:
      state_.isAutoCollecting = !state_.isAutoCollecting.value_or(false);
      break;
  }
  // Must come before save(), so that the saved state holds the switch just changed.
  copyNestIntoState();
  if (soundManager_) soundManager_->playClick();
  updateAutoCollectBtn();
  refreshFloatingButtonLayout();
  save();
}

void Game::updateAutoCollectBtn() {
  Dom* dom = browser_.dom;
  if (!autoCollectButton_ || !dom || !dom->exists("game-area")) return;
  if (!dom->exists(kAutoCollectButtonId)) {
    dom->createElement("game-area", "button", kAutoCollectButtonId);
    dom->setAttribute(kAutoCollectButtonId, "type", "button");
    dom->setAttribute(kAutoCollectButtonId, "class", "qwib-btn pixel-floating-btn auto-collect-btn");
    // Starts hidden; showing it is left to the floating button layout.
    dom->setStyle(kAutoCollectButtonId, "display", "none");
    // A new element has no text, so the remembered label is cleared to force a write further down.
    autoCollectButton_->label.clear();
  }
  if (!autoCollectButton_->listener) {
    autoCollectButton_->dom = dom;
    // The listener is not tied to the element but filters by target id, so one registration still
    // works after the element has been recreated.
    autoCollectButton_->listener = dom->addEventListener("click", [this](DomEvent& e) {
      if (e.targetId == kAutoCollectButtonId) toggleAutoCollectButton();
    });
  }
  const AutoCollectMode mode = autoCollectMode();
  const std::string label =
      translateText(mode == AutoCollectMode::SunflowerUpgrades ? "misc.autoBuyShort" : "ui.auto") + ": " +
      translateText(isAutoCollectButtonOn() ? "ui.on" : "ui.off");
  // Skips the page when the text is unchanged, which makes frequent calls cheap.
  if (label == autoCollectButton_->label) return;
  // The label is remembered only after a successful write, so a failed one is tried again on the
  // next call.
  if (dom->setText(kAutoCollectButtonId, label)) autoCollectButton_->label = label;
}

std::string Game::nestAutomationUnlocksSignature() const {
  const AutoCollectMode mode = autoCollectMode();
  // Changes whenever the mode or the on/off setting does, so comparing two strings is enough to
  // notice it: mode number 2 gives "20" when off and "21" when on.
  return std::to_string(static_cast<int>(mode)) + (isAutoCollectButtonOn() ? "1" : "0");
}

void Game::createNestAutomation() {
  // Has to exist before updateAutoCollectBtn below, which returns at once without it.
  autoCollectButton_.reset(new GameAutoCollectButton);
  HudButtonRule button;
  button.show = [this] {
    const AutoCollectMode mode = autoCollectMode();
    // The mine room has a further condition: the mode alone does not show the button there.
    return mode != AutoCollectMode::Hidden && (mode != AutoCollectMode::MineRoom || minePlayerAutoOffered());
  };
  button.toggle = [this] { return isAutoCollectButtonOn() ? ToggleState::On : ToggleState::Off; };
  button.click = [this] { toggleAutoCollectButton(); };
  hud_->floatingButtons().connect(kAutoCollectButtonId, std::move(button));
  updateAutoCollectBtn();
}

}  // namespace qwib
