/*
 * Runs the host's view refresh twice per request, on the second animation frame and again
 * kLateRefreshMs later; a new request replaces a pending one.
 */
#include "game/ui/settings/ui_scale_refresh.h"

#include <utility>

namespace qwib {

UiScaleRefresh::UiScaleRefresh(Timers& timers, UiScaleRefreshHost host) : timers_(timers), host_(std::move(host)) {}

// The pending callbacks capture this, so none may outlive the object.
UiScaleRefresh::~UiScaleRefresh() { cancel(); }

void UiScaleRefresh::cancel() {
  if (frame_) timers_.cancelAnimationFrame(frame_);
  if (timeout_) timers_.clearTimer(timeout_);
  // Zero means nothing is pending, which makes repeated cancels harmless.
  frame_ = 0;
  timeout_ = 0;
}

void UiScaleRefresh::scheduleUiScaleRefresh() {
  cancel();
  if (host_.forceLayout) host_.forceLayout();
  frame_ = timers_.requestAnimationFrame([this](double) { onFirstFrame(); });
}

void UiScaleRefresh::onFirstFrame() {
  // Overwrites the fired handle, so cancel() also works between the two frames.
  frame_ = timers_.requestAnimationFrame([this](double) { onSecondFrame(); });
}

void UiScaleRefresh::onSecondFrame() {
  frame_ = 0;
  // Armed before the refresh, so a refresh that asks for another one replaces it.
  timeout_ = timers_.setTimeout(kLateRefreshMs, [this] {
    timeout_ = 0;
    if (host_.refreshViews) host_.refreshViews();
  });
  if (host_.refreshViews) host_.refreshViews();
}

}  // namespace qwib
