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
#include "game/ui/windows/companion_window_frame.h"

namespace qwib {

struct Browser;
class CollaredDove;
class Markup;
class MarkupBuilder;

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

  bool isOpen() { return frame_.isOpen(); }
  void open() { frame_.open(); }
  void close() { frame_.close(); }
  void toggle() { frame_.toggle(); }
  // Re-renders when the content changed; waits while a pointer is pressed in the window.
  void refresh() { frame_.refresh(); }
  bool isPopoverOpen() const { return frame_.popoverOpen(); }
  bool isHelpOpen() const { return frame_.helpOpen(); }
  bool isConfigOpen() const { return frame_.configOpen(); }
  void setPopoverOpen(bool open) { frame_.setPopoverOpen(open); }
  double spendAmount() const { return spendAmount_; }

 private:
  Markup render() const;
  void renderSummary(MarkupBuilder& b) const;
  void renderSeeds(MarkupBuilder& b) const;
  void renderReqwib(MarkupBuilder& b) const;
  void renderMilestones(MarkupBuilder& b) const;
  void onAction(const std::string& action, DomEvent& e);
  void onHover(DomEvent& e);

  CollaredDove& dove_;
  DaveWindowHost host_;
  std::string preview_;  // the instinct whose "+" the pointer is over
  double spendAmount_ = 1;  // 1, 10, or 0 for all
  CompanionWindowFrame frame_;
};

}  // namespace qwib
