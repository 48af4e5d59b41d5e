#pragma once
// What every companion window shares: created in the game area at the bottom left, dragged by
// its header, the header's help, UI config gear (the window's opacity) and close buttons, a
// milestones popover that a press elsewhere or Escape closes, and a refresh that rebuilds the
// markup only when it changed and never under a pressed pointer (live texts, such as
// countdowns, are patched in place meanwhile). The window itself renders its body and runs
// its own actions.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

struct Browser;
class Markup;
class MarkupBuilder;
class WindowDrag;

struct CompanionWindowSpec {
  std::string windowId;  // "seagull-menu-container"; the gear's ids derive from it
  std::string headerId;
  std::string cssClass;     // the window's own class beside the shared ones
  std::string prefix;       // of its data-action values: "seagull-"
  std::string popoverId;    // the milestones popover and its trigger
  std::string triggerId;
  bool popoverClosesOnScroll = false;  // and on a window resize
};

struct CompanionWindowHooks {
  // The whole markup; call header() first.
  std::function<Markup()> render;
  // A click on one of the window's own actions (not close, config, help or milestones).
  std::function<void(const std::string& action, DomEvent& e)> action;
  std::function<void()> clickSound;  // any action but close
  std::function<void(DomEvent& e)> hover;  // pointerover and pointerout; optional
  std::function<void()> reset;  // the window's own view state, on open and close
  std::function<void(std::string_view id)> bringToFront;
  std::function<double(std::string_view windowId)> opacity;
  std::function<void(std::string_view windowId, double opacity)> setOpacity;
  std::string parentId = "game-area";
};

class CompanionWindowFrame {
 public:
  CompanionWindowFrame(Browser& browser, CompanionWindowSpec spec, CompanionWindowHooks hooks);
  ~CompanionWindowFrame();
  CompanionWindowFrame(const CompanionWindowFrame&) = delete;
  CompanionWindowFrame& operator=(const CompanionWindowFrame&) = delete;

  bool isOpen();
  void open();
  void close();
  void toggle();
  void refresh();

  // The header (title, "?", gear, "X"), then the config panel when it is open.
  void header(MarkupBuilder& b, std::string_view title) const;
  // An element whose text changes without the structure: set after the markup.
  void liveText(MarkupBuilder& b, std::string_view tag, const std::string& id, std::string_view cls, std::string text);

  bool popoverOpen() const { return popoverOpen_; }
  bool helpOpen() const { return helpOpen_; }
  bool configOpen() const { return configOpen_; }
  void setPopoverOpen(bool open);

  std::string gearId() const { return spec_.windowId + "-ui-config-btn"; }
  std::string configId() const { return spec_.windowId + "-ui-config-panel"; }
  std::string sliderId() const { return spec_.windowId + "-ui-opacity-slider"; }
  std::string valueId() const { return spec_.windowId + "-ui-opacity-value"; }

 private:
  double storedOpacity() const;
  void onOpacityInput();
  void onClick(DomEvent& e);
  void listen();
  void unlisten();
  void button(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label) const;

  Browser& browser_;
  Dom& dom_;
  CompanionWindowSpec spec_;
  CompanionWindowHooks hooks_;
  std::unique_ptr<WindowDrag> drag_;
  std::vector<Dom::ListenerId> listeners_;
  std::vector<int> windowListeners_;
  std::string shown_;  // the markup on screen, without its live texts
  std::vector<std::pair<std::string, std::string>> live_;       // this render's live texts by id
  std::map<std::string, std::string, std::less<>> shownLive_;  // the live texts on screen
  bool popoverOpen_ = false;
  bool helpOpen_ = false;
  bool configOpen_ = false;
  bool pressed_ = false;
  bool pending_ = false;
};

}  // namespace qwib
