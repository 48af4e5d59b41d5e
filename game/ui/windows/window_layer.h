#pragma once
// The interface frame every window uses, as one feature: managed windows, the
// confirmation window, fonts, the tooltip, the field journal, float texts and
// flying icons, wired from one narrow host the game gives.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/vec2.h"

namespace qwib {

struct Browser;
class Canvas2D;
class ManagedWindows;
class GameConfirmation;
class GameFonts;
class GameTooltip;
class FieldJournal;
class FloatTexts;
class FlyingIcons;
class MenuRefreshDeferral;

class WindowLayer {
 public:
  struct Host {
    std::function<std::string(std::string_view key)> translate;
    std::function<bool()> floatTextsEnabled;
    std::function<int()> currentMap;
    std::function<Vec2()> camera;
    std::function<double()> zoom;
    std::function<double()> screenWidth;  // the canvas's pixel width
    std::function<double()> bridgeFloatTextCooldownMs;
    std::function<long()> frameNumber;
    std::function<Vec2()> playerPosition;
    std::function<bool()> usesMobileLayout;
    // The pointer's world position (for cursor float texts).
    std::function<Vec2()> pointerWorld;
  };

  WindowLayer(Browser& browser, Host host);
  ~WindowLayer();
  WindowLayer(const WindowLayer&) = delete;
  WindowLayer& operator=(const WindowLayer&) = delete;

  // The end of `init`: focus listeners, tooltip listeners, the canvas font remap.
  void init(Canvas2D* canvas, std::string_view fontMode, std::string_view language);

  ManagedWindows& managedWindows() { return *managed_; }
  GameConfirmation& confirmations() { return *confirmations_; }
  GameFonts& fonts() { return *fonts_; }
  GameTooltip& tooltip() { return *tooltip_; }
  FieldJournal& fieldJournal() { return *journal_; }
  FloatTexts& floatTexts() { return *floatTexts_; }
  FlyingIcons& flyingIcons() { return *icons_; }
  MenuRefreshDeferral& menuRefreshes() { return *menuRefreshes_; }

  // At the pointer's world position converted to the screen, always topmost.
  void showCursorFloatText(std::string_view text, double dx, double dy, std::string_view color,
                           std::string_view styleKey, std::string_view className);
  // A screen float text centred over an element (the canvas centre when `centred`).
  void showFloatTextOverElement(std::string_view text, std::string_view elementId, bool centred,
                                std::string_view color);
  // The window UI opacity of a window id (Part of the settings; kept here until they store it).
  double getWindowUiOpacity(std::string_view windowId) const;
  void setWindowUiOpacity(std::string_view windowId, double opacity);
  // A world point on the window.
  std::optional<Vec2> worldToClient(Vec2 world);

 private:
  Browser& browser_;
  Host host_;
  std::map<std::string, double, std::less<>> opacities_;
  std::unique_ptr<ManagedWindows> managed_;
  std::unique_ptr<GameConfirmation> confirmations_;
  std::unique_ptr<GameFonts> fonts_;
  std::unique_ptr<GameTooltip> tooltip_;
  std::unique_ptr<FieldJournal> journal_;
  std::unique_ptr<FloatTexts> floatTexts_;
  std::unique_ptr<FlyingIcons> icons_;
  std::unique_ptr<MenuRefreshDeferral> menuRefreshes_;
  int resizeListener_ = 0;
};

}  // namespace qwib
