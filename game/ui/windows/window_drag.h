#pragma once
// Dragging a window by a handle (`makeDraggable`): a left-button mousedown on the
// handle, outside the ignore selector, pins the window to left/top; moves add the
// pointer's travel divided by the scale to a translate3d offset, applied once per
// animation frame; mouseup or the window's blur ends it at start + offset.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/browser/dom.h"
#include "game/ui/windows/window_geometry.h"

namespace qwib {

struct Browser;

struct DragOptions {
  std::string ignoreSelector = "button, select, input, textarea, [data-no-drag=\"true\"]";
  std::string idleCursor = "move";
  std::string activeCursor = "grabbing";
  bool stopPropagation = true;
  bool useBodyDraggingClass = true;
  std::string hostId;  // empty: the offset parent
  std::string clearAnimationClass;
  bool preferLayoutPosition = false;
  // "target" (the default) takes the scale from the window, "host" from the host.
  std::string scaleSource = "target";
  std::function<void()> onDragStart;
  std::function<void(WindowPlace)> onDragEnd;
};

class WindowDrag {
 public:
  WindowDrag(Browser& browser, std::string handleId, std::string windowId, DragOptions options);
  ~WindowDrag();
  WindowDrag(const WindowDrag&) = delete;
  WindowDrag& operator=(const WindowDrag&) = delete;

  bool dragging() const { return dragging_; }
  // Ends any drag and removes the listeners.
  void destroy();

 private:
  void start(DomEvent& e);
  void move(DomEvent& e);
  void end();
  void apply();

  Browser& browser_;
  Dom& dom_;
  std::string handle_;
  std::string window_;
  DragOptions options_;
  std::vector<Dom::ListenerId> listeners_;
  int blurListener_ = 0;
  bool dragging_ = false;
  bool framePending_ = false;
  double startX_ = 0, startY_ = 0;
  WindowPlace origin_;
  ElementScale scale_;
  double dx_ = 0, dy_ = 0;
  std::string transition_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
