#pragma once
// The seagull window "seagull-menu-container": the fleet's level, XP and migration
// bonuses, the forecast strip, the frenzy, reqwib and auto commands, one card per gull
// (interval, doctrine, rod and bait pickers, routes), the milestones popover and the UI
// config gear. Re-rendered only when its content changes, never under a pressed pointer.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/browser/dom.h"
#include "game/ui/windows/companion_window_frame.h"

namespace qwib {

struct Browser;
class SeagullFleet;
class Markup;
class MarkupBuilder;

struct SeagullWindowHost {
  std::function<std::string(double)> formatNum;
  // After a click changed the fleet (the save and the HUD follow).
  std::function<void()> changed;
  std::function<void()> clickSound;
  std::function<void(std::string_view id)> bringToFront;
  std::function<double(std::string_view windowId)> opacity;
  std::function<void(std::string_view windowId, double opacity)> setOpacity;
  std::string parentId = "game-area";
};

class SeagullWindow {
 public:
  static constexpr std::string_view kWindowId = "seagull-menu-container";
  static constexpr std::string_view kHeaderId = "seagull-window-header";
  static constexpr std::string_view kPopoverId = "seagull-milestones-popover";
  static constexpr std::string_view kTriggerId = "seagull-milestones-trigger";
  static constexpr std::string_view kGearId = "seagull-menu-container-ui-config-btn";
  static constexpr std::string_view kConfigId = "seagull-menu-container-ui-config-panel";
  static constexpr std::string_view kOpacitySliderId = "seagull-menu-container-ui-opacity-slider";
  static constexpr std::string_view kOpacityValueId = "seagull-menu-container-ui-opacity-value";

  SeagullWindow(Browser& browser, SeagullFleet& fleet, SeagullWindowHost host);
  ~SeagullWindow();
  SeagullWindow(const SeagullWindow&) = delete;
  SeagullWindow& operator=(const SeagullWindow&) = delete;

  bool isOpen() { return frame_.isOpen(); }
  void open() { frame_.open(); }
  void close() { frame_.close(); }
  void toggle() { frame_.toggle(); }
  // Re-renders when the content changed; waits while a pointer is pressed in the window.
  void refresh() { frame_.refresh(); }
  bool isPopoverOpen() const { return frame_.popoverOpen(); }
  bool isHelpOpen() const { return frame_.helpOpen(); }
  bool isConfigOpen() const { return frame_.configOpen(); }
  // The gull whose rod or bait list is open; -1 none.
  int openPicker() const { return pickerGull_; }
  std::string_view openPickerKind() const { return pickerKind_; }
  // The route the forecast strip shows.
  int forecastRoute() const { return forecastRoute_; }

 private:
  Markup render();
  void renderSummary(MarkupBuilder& b);
  void renderForecast(MarkupBuilder& b);
  void renderCommands(MarkupBuilder& b);
  void renderGull(MarkupBuilder& b, int index);
  void renderPicker(MarkupBuilder& b, int index, bool rod);
  void renderMilestones(MarkupBuilder& b);
  std::vector<int> routesInUse();
  // Runs a window action; true when the fleet changed.
  bool act(const std::string& action, DomEvent& e);

  SeagullFleet& fleet_;
  SeagullWindowHost host_;
  int pickerGull_ = -1;
  std::string pickerKind_;  // "rod" or "bait"
  int forecastRoute_ = 0;   // an index of SEAGULL_ROUTES
  CompanionWindowFrame frame_;
};

}  // namespace qwib
