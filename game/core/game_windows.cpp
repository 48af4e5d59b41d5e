// The window layer's composition: its host from the game's fields, and the
// game's thin forwards to it.
#include "game/browser/browser.h"
#include "game/core/game.h"
#include "game/i18n/localization.h"
#include "game/ui/float_texts/float_texts.h"
#include "game/ui/float_texts/flying_icons.h"
#include "game/ui/windows/game_confirmation.h"
#include "game/ui/windows/game_fonts.h"
#include "game/ui/windows/managed_windows.h"
#include "game/ui/windows/window_layer.h"

namespace qwib {

namespace {

// A missing or non-boolean setting reads as false. Float texts are governed by a "disable" key, so
// they show unless that key is stored as true.
bool settingTrue(const Json& settings, const char* key) {
  if (!settings.is_object()) return false;
  auto it = settings.find(key);
  return it != settings.end() && it->is_boolean() && it->get<bool>();
}

// A setting of the wrong type is treated like a missing one and gives the fallback, so a stored
// number cannot throw in the conversion to a string.
std::string settingString(const Json& settings, const char* key, const char* fallback) {
  if (!settings.is_object()) return fallback;
  auto it = settings.find(key);
  return it != settings.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

// Must run before the forwards below, which use windowLayer_ without a null check. The host is
// filled by position, and several entries have the same shape, such as the screen width and the
// zoom, so their order must follow the declaration of WindowLayer::Host. Each lambda reads the
// game when called, so later changes to the map, the camera or the settings are seen without
// rebuilding the layer. While there is no main loop, the frame number reads as -1.
void Game::createWindowLayer() {
  windowLayer_ = std::make_unique<WindowLayer>(
      browser_,
      WindowLayer::Host{
          [](std::string_view key) { return translateText(key); },
          [this] { return !settingTrue(state_.settings, "disableFloatTextNotifications"); },
          [this] { return currentMap; },
          [this] {
            return Vec2{cameraX, cameraY};
          },
          [this] { return zoom; },
          [this] { return screenWidth; },
          [this] {
            // The quality is looked up at each call, so a changed setting gives its new cooldown
            // at the next query.
            return bridgePerfProfile(settingString(state_.settings, "bridgeQuality", "balanced")).floatTextCooldownMs;
          },
          [this] { return loop_ ? loop_->frame() : -1L; },
          [this] {
            return Vec2{state_.player.x, state_.player.y};
          },
          [this] { return usesMobileLayout(); },
          [this] {
            return Vec2{input_.mouseX(), input_.mouseY()};
          },
      });
}

// Unlike the host's lambdas, this passes on the font setting and the language as they are at the
// moment of the call, so a change of either needs another call.
void Game::applyGameFont() {
  windowLayer_->fonts().applyGameFont(settingString(state_.settings, "gameFont", "auto"), getLanguage());
}

// Returns the counter itself, not a copy: an assignment through it changes the stacking order
// shared with the managed windows. The reference is good for as long as the window layer exists.
int& Game::nextManagedWindowZIndex() { return windowLayer_->managedWindows().nextManagedWindowZIndex; }

void Game::bringManagedWindowToFront(std::string_view elementId) {
  windowLayer_->managedWindows().bringManagedWindowToFront(elementId);
}

bool Game::showGameConfirmation(ConfirmationOptions options) {
  return windowLayer_->confirmations().showGameConfirmation(std::move(options));
}

void Game::showFloatText(std::string_view text, double x, double y, std::string_view color, std::string_view styleKey,
                         std::string_view className) {
  windowLayer_->floatTexts().showFloatText(text, x, y, color, styleKey, className);
}

void Game::showScreenFloatText(std::string_view text, double x, double y, std::string_view color,
                               std::string_view styleKey, std::string_view className) {
  windowLayer_->floatTexts().showScreenFloatText(text, x, y, color, styleKey, className);
}

void Game::showCursorFloatText(std::string_view text, double dx, double dy, std::string_view color,
                               std::string_view styleKey, std::string_view className) {
  windowLayer_->showCursorFloatText(text, dx, dy, color, styleKey, className);
}

void Game::showFloatTextWithAura(std::string_view text, double x, double y, std::string_view color, double xOffset,
                                 std::string_view styleKey) {
  windowLayer_->floatTexts().showFloatTextWithAura(text, x, y, color, xOffset, styleKey);
}

void Game::showDOMFloatText(std::string_view text, double clientX, double clientY, std::string_view color,
                            double sizePx) {
  windowLayer_->floatTexts().showDOMFloatText(text, clientX, clientY, color, sizePx);
}

int Game::flyIconToBadge(std::string_view view, double amount, const FlyIconOptions& options) {
  return windowLayer_->flyingIcons().flyIconToBadge(view, amount, options);
}

}  // namespace qwib
