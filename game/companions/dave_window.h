#pragma once
// Dave's window "collared-dove-menu-container": his level and figures, seed
// training, the Reqwib panel with its instinct buttons, the milestones
// popover and the UI config gear (the window's opacity). Re-rendered only when its content changes, never under a pressed pointer.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

struct Browser;
class CollaredDove;
class Markup;
class MarkupBuilder;
class WindowDrag;

struct DaveWindowHost {
  std::function<std::string(double)> formatNum;
  // The "daveXP" rate of the rate sampler, per second.
  std::function<double()> xpPerSecond;
  // Called after a click changed the record (the HUD and the save follow).
  std::function<void()> changed;
  std::function<void(std::string_view id)> bringToFront;
  // The stored opacity of a window (null: 1) and its store.
  std::function<double(std::string_view windowId)> opacity;
  std::function<void(std::string_view windowId, double opacity)> setOpacity;
  std::string parentId = "game-area";
};

class DaveWindow {
 public:
  static constexpr std::string_view kWindowId = "collared-dove-menu-container";
  static constexpr std::string_view kPopoverId = "dave-milestones-popover";
  static constexpr std::string_view kTriggerId = "dave-milestones-trigger";
  static constexpr std::string_view kGearId = "collared-dove-menu-container-ui-config-btn";
  static constexpr std::string_view kConfigId = "collared-dove-menu-container-ui-config-panel";
  static constexpr std::string_view kOpacitySliderId = "collared-dove-menu-container-ui-opacity-slider";
  static constexpr std::string_view kOpacityValueId = "collared-dove-menu-container-ui-opacity-value";

  DaveWindow(Browser& browser, CollaredDove& dove, DaveWindowHost host);
  ~DaveWindow();
  DaveWindow(const DaveWindow&) = delete;
  DaveWindow& operator=(const DaveWindow&) = delete;

  bool isOpen();
  void open();
  void close();
  void toggle();
  // Re-renders when the content changed; waits while a pointer is pressed in the window.
  void refresh();
  bool isPopoverOpen() const { return popoverOpen_; }
  bool isHelpOpen() const { return helpOpen_; }
  bool isConfigOpen() const { return configOpen_; }
  void setPopoverOpen(bool open);
  double spendAmount() const { return spendAmount_; }

 private:
  Markup render() const;
  void renderSummary(MarkupBuilder& b) const;
  void renderSeeds(MarkupBuilder& b) const;
  void renderReqwib(MarkupBuilder& b) const;
  void renderMilestones(MarkupBuilder& b) const;
  void renderConfig(MarkupBuilder& b) const;
  double storedOpacity() const;
  void applyOpacity(double opacity);
  void onOpacityInput();
  void onClick(DomEvent& e);
  void onHover(DomEvent& e);
  void listen();
  void unlisten();

  Browser& browser_;
  Dom& dom_;
  CollaredDove& dove_;
  DaveWindowHost host_;
  std::unique_ptr<WindowDrag> drag_;
  std::vector<Dom::ListenerId> listeners_;
  std::vector<int> windowListeners_;
  std::string shown_;  // the markup on screen
  std::string preview_;  // the instinct whose "+" the pointer is over
  bool popoverOpen_ = false;
  bool helpOpen_ = false;
  bool configOpen_ = false;
  bool pressed_ = false;
  bool pending_ = false;
  double spendAmount_ = 1;  // 1, 10, or 0 for all
};

}  // namespace qwib
