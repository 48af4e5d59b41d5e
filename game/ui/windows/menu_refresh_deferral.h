#pragma once
// A menu refresh asked for while the pointer is pressed inside that menu waits
// (a rebuild under the finger would swallow the click): it runs once the press
// ends (pointerup, pointercancel, dragend, drop, window blur) or, polled every
// 50 ms, once the press is over, and only if the menu still exists.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

struct Browser;

class MenuRefreshDeferral {
 public:
  static constexpr double kPollMs = 50;

  explicit MenuRefreshDeferral(Browser& browser);
  ~MenuRefreshDeferral();
  MenuRefreshDeferral(const MenuRefreshDeferral&) = delete;
  MenuRefreshDeferral& operator=(const MenuRefreshDeferral&) = delete;

  // True (and the refresh kept for later) while the pointer is pressed inside the menu.
  bool deferRefreshWhileMenuPointerActive(std::string_view menuId, std::function<void()> refresh);
  bool pointerActiveIn(std::string_view menuId) const { return pressed_ == menuId && !pressed_.empty(); }

 private:
  void release();
  void runPending();
  void poll();

  Browser& browser_;
  Dom& dom_;
  std::string pressed_;  // the id of the element the press started in
  std::map<std::string, std::function<void()>, std::less<>> pending_;
  std::vector<Dom::ListenerId> listeners_;
  int blurListener_ = 0;
  int pollTimer_ = 0;
};

}  // namespace qwib
