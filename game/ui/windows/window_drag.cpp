/*
 * Lets a window be dragged by its handle. The press pins the window to plain left and top values
 * and records the pointer and the scale; moves only update an offset, which a frame callback shows
 * as a transform; the end folds that offset into left and top. Every way of ending goes through
 * the same method, which does nothing when no drag is running.
 */
#include "game/ui/windows/window_drag.h"

#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/browser/windows.h"

namespace qwib {

WindowDrag::WindowDrag(Browser& browser, std::string handleId, std::string windowId, DragOptions options)
    : browser_(browser),
      dom_(*browser.dom),
      handle_(std::move(handleId)),
      window_(std::move(windowId)),
      options_(std::move(options)) {
  dom_.setStyle(handle_, "cursor", options_.idleCursor);
  // Capture: windows stop their mousedown from reaching the game.
  listeners_.push_back(dom_.addEventListener(
      "mousedown", [this](DomEvent& e) { start(e); }, true));
  listeners_.push_back(dom_.addEventListener("mousemove", [this](DomEvent& e) { move(e); }));
  listeners_.push_back(dom_.addEventListener(
      "mouseup", [this](DomEvent&) { end(); }, true));
  if (browser_.windows) {
    blurListener_ = browser_.windows->addEventListener("blur", [this](const WindowEvent&) { end(); });
  }
}

WindowDrag::~WindowDrag() { destroy(); }

// Ending first commits a running drag, restores the styles and may call onDragEnd. A second call
// finds nothing left to remove.
void WindowDrag::destroy() {
  end();
  for (auto id : listeners_) dom_.removeEventListener(id);
  listeners_.clear();
  if (blurListener_ && browser_.windows) browser_.windows->removeEventListener(blurListener_);
  blurListener_ = 0;
}

void WindowDrag::start(DomEvent& e) {
  if (dragging_ || e.button != 0 || !dom_.exists(window_)) return;
  if (!dom_.eventTargetClosest("#" + handle_) || dom_.eventTargetClosest(options_.ignoreSelector)) return;
  e.preventDefault();
  if (options_.stopPropagation) e.stopPropagation();
  PinOptions pin;
  pin.preferLayoutPosition = options_.preferLayoutPosition;
  pin.clearAnimationClass = options_.clearAnimationClass;
  pin.hostId = options_.hostId;
  // Pinning turns the current place into numbers the offset can be added to; a window without
  // layout cannot be pinned and no drag starts.
  auto pinned = pinElementPosition(dom_, window_, pin);
  if (!pinned) return;
  dragging_ = true;
  origin_ = {pinned->left, pinned->top};
  scale_ = options_.scaleSource == "host" && !options_.hostId.empty() ? getElementScale(dom_, options_.hostId)
                                                                      : pinned->scale;
  startX_ = e.clientX;
  startY_ = e.clientY;
  dx_ = dy_ = 0;
  // The inline transition is saved for the end and switched off, so the window does not trail
  // behind the pointer.
  transition_ = dom_.inlineStyle(window_, "transition");
  dom_.setStyle(window_, "transition", "none");
  dom_.setStyle(window_, "will-change", "transform");
  dom_.setStyle(handle_, "cursor", options_.activeCursor);
  if (options_.useBodyDraggingClass) dom_.setClass(Dom::kBody, "game-cursor-dragging", true);
  if (options_.onDragStart) options_.onDragStart();
}

void WindowDrag::move(DomEvent& e) {
  if (!dragging_) return;
  // Pointer travel is in rendered pixels and the offset in unscaled ones: 30 pixels at scale 1.5
  // move it by 20. Measuring from the start point keeps rounding from adding up.
  dx_ = (e.clientX - startX_) / scale_.x;
  dy_ = (e.clientY - startY_) / scale_.y;
  // The frame already requested will read the newest offset, so several moves share one style
  // write.
  if (framePending_ || !browser_.timers) return;
  framePending_ = true;
  std::weak_ptr<bool> alive = alive_;
  browser_.timers->requestAnimationFrame([this, alive](double) {
    // The flag is owned by this object, so an expired one means the object is gone and no member
    // may be touched.
    if (alive.expired()) return;
    framePending_ = false;
    // A drag that ended before the frame has already moved its offset into left and top; applying
    // it again would shift the window twice.
    if (dragging_) apply();
  });
}

void WindowDrag::apply() {
  dom_.setStyle(
      window_, "transform",
      "translate3d(" + js::numberToString(std::round(dx_)) + "px, " + js::numberToString(std::round(dy_)) + "px, 0)");
}

void WindowDrag::end() {
  if (!dragging_) return;
  // Cleared before the callback, so a destroy call from onDragEnd does not end the drag again.
  dragging_ = false;
  // Uses the latest offset, including moves no frame has shown yet: a start of 100 and an offset
  // of 20.4 give 120.
  const WindowPlace place{std::round(origin_.left + dx_), std::round(origin_.top + dy_)};
  dom_.setStyle(window_, "left", pixelText(place.left));
  dom_.setStyle(window_, "top", pixelText(place.top));
  dom_.setStyle(window_, "transform", "none");
  dom_.setStyle(window_, "transition", transition_);
  dom_.setStyle(window_, "will-change", "");
  dom_.setStyle(handle_, "cursor", options_.idleCursor);
  if (options_.useBodyDraggingClass) dom_.setClass(Dom::kBody, "game-cursor-dragging", false);
  if (options_.onDragEnd) options_.onDragEnd(place);
}

}  // namespace qwib
