/*
 * Holds back menu rebuilds during a press. The capturing pointerdown listener records the pressed
 * element, a refresh for a menu containing it is stored, and the end of the press or the poll
 * timer runs what was stored. The timer exists only while something waits.
 */
#include "game/ui/windows/menu_refresh_deferral.h"

#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/browser/windows.h"

namespace qwib {

MenuRefreshDeferral::MenuRefreshDeferral(Browser& browser) : browser_(browser), dom_(*browser.dom) {
  listeners_.push_back(dom_.addEventListener(
      "pointerdown", [this](DomEvent& e) { pressed_ = e.targetId; }, true));
  for (const char* type : {"pointerup", "pointercancel", "dragend", "drop"}) {
    listeners_.push_back(dom_.addEventListener(
        type, [this](DomEvent&) { release(); }, true));
  }
  if (browser_.windows) {
    blurListener_ = browser_.windows->addEventListener("blur", [this](const WindowEvent&) { release(); });
  }
}

MenuRefreshDeferral::~MenuRefreshDeferral() {
  for (auto id : listeners_) dom_.removeEventListener(id);
  if (blurListener_ && browser_.windows) browser_.windows->removeEventListener(blurListener_);
  if (pollTimer_ && browser_.timers) browser_.timers->clearTimer(pollTimer_);
}

bool MenuRefreshDeferral::deferRefreshWhileMenuPointerActive(std::string_view menuId, std::function<void()> refresh) {
  if (pressed_.empty() || !dom_.containsElement(menuId, pressed_)) return false;
  // A later refresh for the same menu replaces the earlier one, so a menu is rebuilt once per
  // press.
  pending_[std::string(menuId)] = std::move(refresh);
  if (!pollTimer_ && browser_.timers) {
    pollTimer_ = browser_.timers->setInterval(kPollMs, [this] { poll(); });
  }
  return true;
}

void MenuRefreshDeferral::release() {
  pressed_.clear();
  runPending();
}

void MenuRefreshDeferral::poll() {
  // The pressed element may vanish without an end event arriving; its absence then counts as the
  // end of the press.
  if (!pressed_.empty() && dom_.exists(pressed_)) return;
  pressed_.clear();
  runPending();
}

void MenuRefreshDeferral::runPending() {
  if (pollTimer_ && browser_.timers) browser_.timers->clearTimer(pollTimer_);
  pollTimer_ = 0;
  // Moved into a local map first, so a refresh that calls back into this object cannot change the
  // map being walked.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [menu, refresh] : pending) {
    if (dom_.exists(menu) && refresh) refresh();
  }
}

}  // namespace qwib
