#pragma once
// The crow's window "crow-menu-container": level and XP, the peck speed, the next golden
// vein and, once the reqwib is unlocked, the reqwib table with its confirmation. Built from
// a `CrowMenuView` the game fills; rebuilt when the view's signature changes, the live
// values (level, XP, interval, training level) written in place in between.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/browser/markup.h"

namespace qwib {

struct Browser;
class WindowDrag;

struct CrowMenuView {
  double level = 1, xp = 0, xpNeeded = 60;
  double interval = 0.55;  // seconds per peck
  double trainingLevel = 1;
  bool reqwibUnlocked = false;
  double area = 0;          // the current area (0-based)
  double goldWork = 0;      // 0..30
  bool goldPending = false;
  double reqwibCount = 0;
  bool deepReqwib = false;  // "∞" instead of 8
  bool hasNext = false;     // a next row; else maxed
  double nextLevel = 0, nextGiants = 0;
  bool levelMet = false, giantsMet = false;
  double damageBonus = 0;   // the mine's damage bonus: a peck deals 1 + this
  std::array<bool, 3> trackUnlocks{};
  bool ready() const { return reqwibUnlocked && hasNext && levelMet && giantsMet; }
};

// What makes the window rebuild: the reqwib count, the area, the three track unlocks, and
// whether the reqwib is unlocked, maxed or ready (its button follows the level).
std::string crowMenuSignature(const CrowMenuView& v);
// "1.2K" from 1000 up to a million, else the number with up to one decimal.
std::string crowMenuDps(double v);

struct CrowWindowHost {
  std::function<CrowMenuView()> view;
  // Runs the reqwib; false when it was refused.
  std::function<bool()> reqwib;
  // Opens a confirmation; `confirm` runs on its confirm button.
  std::function<void(std::string title, std::vector<std::string> lines, std::function<void()> confirm)> confirm;
  std::function<void(std::string_view id)> bringToFront;
  std::function<double(std::string_view windowId)> opacity;
  std::function<void(std::string_view windowId, double opacity)> setOpacity;
  std::string parentId = "game-area";
};

class CrowWindow {
 public:
  static constexpr std::string_view kWindowId = "crow-menu-container";
  static constexpr std::string_view kConfirmationId = "crow-reqwib-confirmation";
  static constexpr std::string_view kHeaderId = "crow-window-header";
  static constexpr std::string_view kGearId = "crow-menu-container-ui-config-btn";
  static constexpr std::string_view kConfigId = "crow-menu-container-ui-config-panel";
  static constexpr std::string_view kOpacitySliderId = "crow-menu-container-ui-opacity-slider";
  static constexpr std::string_view kOpacityValueId = "crow-menu-container-ui-opacity-value";
  // The live values' elements.
  static constexpr std::string_view kLevelId = "crow-menu-level";
  static constexpr std::string_view kXpTextId = "crow-menu-xp-text";
  static constexpr std::string_view kXpFillId = "crow-menu-xp-fill";
  static constexpr std::string_view kPeckId = "crow-menu-peck";
  static constexpr std::string_view kTrainingId = "crow-menu-training";

  CrowWindow(Browser& browser, CrowWindowHost host);
  ~CrowWindow();
  CrowWindow(const CrowWindow&) = delete;
  CrowWindow& operator=(const CrowWindow&) = delete;

  bool isOpen();
  void open();
  void close();
  void toggle();
  // Rebuilds from scratch (`renderCrowMenu`).
  void render();
  // Rebuilds when the signature changed (`refreshCrowMenu`).
  void refresh();
  // Writes the live values in place (`updateCrowMenuLiveValues`).
  void updateLiveValues();
  // Opens the reqwib confirmation when the reqwib is ready.
  void askReqwib();
  bool isMinimised() const { return minimised_; }

  // The window's markup for a view (its content only; the container is the window).
  static Markup markup(const CrowMenuView& v, bool helpOpen, bool configOpen, bool minimised, double opacity);

 private:
  void onClick(DomEvent& e);
  void onOpacityInput();
  double storedOpacity() const;
  void listen();
  void unlisten();

  Browser& browser_;
  Dom& dom_;
  CrowWindowHost host_;
  std::unique_ptr<WindowDrag> drag_;
  std::vector<Dom::ListenerId> listeners_;
  std::string signature_;
  std::string live_;  // the live values last written
  bool helpOpen_ = false, configOpen_ = false, minimised_ = false;
};

}  // namespace qwib
