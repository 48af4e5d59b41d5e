#pragma once
// The refresh after an interface-size change: the new CSS scale settles over a layout and
// a frame or two, so views that measure the page run twice, two frames later and 80 ms
// after that. A new request replaces a pending one.
#include <functional>

#include "game/browser/timers.h"

namespace qwib {

struct UiScaleRefreshHost {
  std::function<void()> forceLayout;   // a layout read, so the new scale is in effect
  std::function<void()> refreshViews;  // `refreshUiScaleSensitiveViews`
};

class UiScaleRefresh {
 public:
  static constexpr double kLateRefreshMs = 80;

  UiScaleRefresh(Timers& timers, UiScaleRefreshHost host);
  ~UiScaleRefresh();
  UiScaleRefresh(const UiScaleRefresh&) = delete;
  UiScaleRefresh& operator=(const UiScaleRefresh&) = delete;

  void scheduleUiScaleRefresh();
  void cancel();
  bool isPending() const { return frame_ != 0 || timeout_ != 0; }

 private:
  void onFirstFrame();
  void onSecondFrame();

  Timers& timers_;
  UiScaleRefreshHost host_;
  Timers::TimerId frame_ = 0;
  Timers::TimerId timeout_ = 0;
};

}  // namespace qwib
