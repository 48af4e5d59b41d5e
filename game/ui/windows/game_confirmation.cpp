/*
 * Shows dialogs and keeps the open ones in a map by id, each with its options, the focus to
 * restore and an opening number. One set of listeners, added with the first dialog, serves them
 * all by looking up the id of the window an event hit. Buttons and Escape both end in act(), which
 * closes the window if its options say so and then runs the matching callback. Calling close()
 * directly runs no callback.
 */
#include "game/ui/windows/game_confirmation.h"

#include "game/browser/browser.h"
#include "game/browser/timers.h"

namespace qwib {

GameConfirmation::GameConfirmation(Browser& browser) : browser_(browser), dom_(*browser.dom) {}

GameConfirmation::~GameConfirmation() {
  // The handlers capture this, so they may not outlive the object.
  for (auto id : listeners_) dom_.removeEventListener(id);
}

// The map is sorted by id, so the latest opening has to be found by its order number.
std::string GameConfirmation::topmost() const {
  const Open* best = nullptr;
  std::string id;
  for (const auto& [key, open] : open_) {
    if (!best || open.order > best->order) {
      best = &open;
      id = key;
    }
  }
  return id;
}

void GameConfirmation::ensureListeners() {
  // The listeners stay until destruction, even while nothing is open; a second set would handle
  // each click twice.
  if (!listeners_.empty()) return;
  // Capture phase, so the world's own mousedown and click never see these.
  for (const char* type : {"mousedown", "click"}) {
    const bool isClick = std::string_view(type) == "click";
    listeners_.push_back(dom_.addEventListener(
        type,
        [this, isClick](DomEvent& e) {
          const std::string id = dom_.eventTargetClosestId(".game-confirmation-window");
          auto it = open_.find(id);
          // Events outside a registered confirmation pass on untouched.
          if (it == open_.end()) return;
          e.stopPropagation();
          // A press is only kept from the world; the choice is made by the click that follows.
          if (!isClick) return;
          const std::string action = e.dataValue("confirmationAction").value_or("");
          if (action == "cancel" || action == "confirm") act(id, action == "confirm");
        },
        true));
  }
  listeners_.push_back(dom_.addEventListener(
      "keydown",
      [this](DomEvent& e) {
        // An Escape that an earlier handler has already taken must not cancel a dialog as well.
        if (e.key != "Escape" || e.propagationStopped) return;
        // An open opacity panel takes the first Escape.
        if (dom_.eventTargetClosest(".field-journal-config-panel.is-open")) return;
        const std::string id = topmost();
        // If the topmost window has no cancel button, Escape passes on; it does not cancel a
        // window opened earlier.
        if (id.empty() || !open_.at(id).options.cancelText) return;
        e.preventDefault();
        e.stopPropagation();
        act(id, false);
      },
      true));
}

bool GameConfirmation::showGameConfirmation(ConfirmationOptions options) {
  // Checked before anything is removed, so a missing mount point leaves a previous window with
  // this id in place.
  if (options.mountId.empty() || !dom_.exists(options.mountId)) return false;
  const std::string id = options.id;
  std::string returnFocus = dom_.activeElementId();
  if (auto previous = open_.find(id); previous != open_.end()) {
    // When a window is replaced, the focus may be on its own button, which is about to vanish. The
    // element recorded at the first opening is carried over instead. The replaced window's
    // callbacks are not run.
    returnFocus = previous->second.returnFocus;
    open_.erase(previous);
  }
  dom_.removeElement(id);
  if (!dom_.createElement(options.mountId, "div", id)) return false;
  dom_.setAttribute(id, "class", "qwib-hud-container game-confirmation-window animate-centered-slide-up");
  dom_.setAttribute(id, "role", "dialog");
  dom_.setAttribute(id, "aria-modal", "true");
  dom_.setAttribute(id, "aria-labelledby", id + "-title");
  // The defaults in the options can be overwritten with empty strings, so the fallbacks are
  // repeated here.
  const std::string accent = options.accentColor.empty() ? "#f59e0b" : options.accentColor;
  const std::string title = !options.titleColor.empty() ? options.titleColor : accent;
  dom_.setCssVariable(id, "game-confirmation-width", options.width.empty() ? "390px" : options.width);
  dom_.setCssVariable(id, "game-confirmation-accent", accent);
  dom_.setCssVariable(id, "game-confirmation-title", title.empty() ? "#fbbf24" : title);

  MarkupBuilder b;
  b.open("div").attr("class", "game-confirmation-header");
  b.open("span").attr("class", "game-confirmation-title").attr("id", id + "-title").text(options.title).close();
  b.close();
  b.open("div").attr("class", "game-confirmation-body");
  for (const auto& line : options.lines) {
    // An empty tone gives "game-confirmation-line--default".
    std::string cls = "game-confirmation-line game-confirmation-line--" + (line.tone.empty() ? "default" : line.tone);
    if (line.panel) cls += " game-confirmation-line--panel";
    b.open("div").attr("class", cls);
    if (line.markup)
      b.append(*line.markup);
    else
      b.text(line.text);
    b.close();
  }
  b.close();
  b.open("div").attr("class", "game-confirmation-footer");
  // The same optional decides whether Escape may cancel, so button and key stay in step.
  if (options.cancelText) {
    b.open("button")
        .attr("type", "button")
        .attr("id", id + "-cancel")
        .attr("class", "qwib-btn " + options.cancelTone)
        .attr("data-confirmation-action", "cancel")
        .text(*options.cancelText)
        .close();
  }
  b.open("button")
      .attr("type", "button")
      .attr("id", id + "-confirm")
      .attr("class", "qwib-btn " + options.confirmTone)
      .attr("data-confirmation-action", "confirm")
      .text(options.confirmText)
      .close();
  b.close();
  dom_.setMarkup(id, b.build());

  ensureListeners();
  // Copied out because the options are moved into the map on the next line.
  auto front = options.bringToFront;
  // A replaced window also gets a new number, so it becomes the topmost one.
  open_[id] = Open{std::move(options), std::move(returnFocus), ++counter_};
  // Possible only now that setMarkup has put the button in the page.
  dom_.focus(id + "-confirm");
  if (front) {
    front(id);
    if (browser_.timers) {
      // Runs after the current event is done, so it comes after any raising of other windows by
      // that event. The check skips a window closed in the meantime.
      browser_.timers->setTimeout(0, [this, id, front] {
        if (open_.count(id)) front(id);
      });
    }
  }
  return true;
}

void GameConfirmation::close(std::string_view id) {
  auto it = open_.find(std::string(id));
  if (it == open_.end()) return;
  // Copied because the erase below destroys the entry that holds it.
  const std::string back = it->second.returnFocus;
  open_.erase(it);
  dom_.removeElement(id);
  if (!back.empty()) dom_.focus(back);
}

void GameConfirmation::act(const std::string& id, bool confirm) {
  auto it = open_.find(id);
  if (it == open_.end()) return;
  // Copied first: the callback may open another confirmation with this id.
  const std::function<void()> callback = confirm ? it->second.options.onConfirm : it->second.options.onCancel;
  const bool closes = confirm ? it->second.options.closeOnConfirm : it->second.options.closeOnCancel;
  // Closing comes before the callback, so a new window that the callback opens under the same id
  // is not removed, and its focus is not taken away. With the flag off, the window stays until
  // something calls close().
  if (closes) close(id);
  if (callback) callback();
}

}  // namespace qwib
