/*
 * Runs the life of a window element: open creates it, listens, renders and attaches the drag, and
 * close undoes this. Page events change a few flags and then call refresh, which asks the render
 * hook for the whole markup and compares it with what was last written. Live texts are collected
 * during that render and kept out of the comparison, so a changing text alone never replaces the
 * elements.
 */
#include "game/ui/windows/companion_window_frame.h"

#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/browser/windows.h"
#include "game/i18n/localization.h"
#include "game/ui/windows/window_drag.h"
#include "game/ui/windows/window_opacity.h"

namespace qwib {

CompanionWindowFrame::CompanionWindowFrame(Browser& browser, CompanionWindowSpec spec, CompanionWindowHooks hooks)
    : browser_(browser), dom_(*browser.dom), spec_(std::move(spec)), hooks_(std::move(hooks)) {}

// The listeners capture this, so they must go with the object. The element itself is removed by
// close(), not here.
CompanionWindowFrame::~CompanionWindowFrame() { unlisten(); }

// The page decides, not a flag: an element removed by other code counts as closed.
bool CompanionWindowFrame::isOpen() { return dom_.exists(spec_.windowId); }

void CompanionWindowFrame::open() {
  if (isOpen()) return;
  if (!dom_.createElement(hooks_.parentId, "div", spec_.windowId)) return;
  dom_.setAttribute(spec_.windowId, "class", "qwib-hud-container companion-window " + spec_.cssClass);
  dom_.setStyle(spec_.windowId, "left", "12px");
  dom_.setStyle(spec_.windowId, "bottom", "12px");
  // The new element is empty, so the record of the old one must go, or refresh could find no
  // difference and write nothing.
  shown_.clear();
  shownLive_.clear();
  popoverOpen_ = helpOpen_ = configOpen_ = pressed_ = pending_ = false;
  if (hooks_.reset) hooks_.reset();
  applyWindowOpacity(dom_, spec_.windowId, storedOpacity());
  listen();
  refresh();
  // The drag comes after refresh because the header it refers to is part of the rendered markup.
  if (browser_.windows) {
    DragOptions options;
    options.ignoreSelector = "button, [data-no-drag=\"true\"]";
    drag_ = std::make_unique<WindowDrag>(browser_, spec_.headerId, spec_.windowId, options);
  }
  if (hooks_.bringToFront) hooks_.bringToFront(spec_.windowId);
}

void CompanionWindowFrame::close() {
  // helpOpen_, pressed_ and pending_ are left as they are; open() resets them.
  drag_.reset();
  unlisten();
  popoverOpen_ = configOpen_ = false;
  if (hooks_.reset) hooks_.reset();
  dom_.removeElement(spec_.windowId);
  shown_.clear();
  shownLive_.clear();
}

void CompanionWindowFrame::toggle() {
  if (isOpen())
    close();
  else
    open();
}

void CompanionWindowFrame::setPopoverOpen(bool open) {
  if (popoverOpen_ == open) return;
  popoverOpen_ = open;
  refresh();
}

void CompanionWindowFrame::refresh() {
  if (!isOpen()) return;
  // The render hook refills this list through liveText(), so entries of the previous render must
  // go first.
  live_.clear();
  const Markup markup = hooks_.render();
  // A countdown going from 0:10 to 0:09 leaves this markup equal, because liveText() writes its
  // element empty; only the setText below then runs.
  if (markup.html() != shown_) {
    // The structure changed: rebuilt, unless a pointer is pressed in the window.
    if (pressed_) {
      // The pointerup listener picks this up. The live texts wait too, since they may belong to
      // elements that are not on screen yet.
      pending_ = true;
      return;
    }
    dom_.setMarkup(spec_.windowId, markup);
    shown_ = markup.html();
    // The rebuilt elements are empty again, so every live text has to be written anew, even an
    // unchanged one.
    shownLive_.clear();
  }
  pending_ = false;
  for (const auto& [id, text] : live_) {
    auto it = shownLive_.find(id);
    if (it != shownLive_.end() && it->second == text) continue;
    dom_.setText(id, text);
    shownLive_[id] = text;
  }
}

void CompanionWindowFrame::liveText(MarkupBuilder& b, std::string_view tag, const std::string& id,
                                    std::string_view cls, std::string text) {
  b.open(tag).attr("id", id);
  if (!cls.empty()) b.attr("class", cls);
  b.close();
  // Text placed in the markup instead would make each change of it a structural change.
  live_.emplace_back(id, std::move(text));
}

void CompanionWindowFrame::button(MarkupBuilder& b, std::string_view action, std::string_view cls,
                                  std::string_view label) const {
  // The prefix marks the action as this window's own; onClick() ignores the others and strips it
  // before comparing names.
  b.open("button").attr("type", "button").attr("class", cls).attr("data-action", spec_.prefix + std::string(action));
  b.text(label).close();
}

void CompanionWindowFrame::header(MarkupBuilder& b, std::string_view title) const {
  b.open("div").attr("id", spec_.headerId).attr("class", "companion-window-header");
  b.element("span", title);
  button(b, "help", "qwib-btn companion-window-help", "?");
  const std::string gearLabel = translateText("misc.uiConfig");
  b.open("button").attr("type", "button").attr("id", gearId()).attr("class", "qwib-btn companion-window-gear");
  b.attr("data-action", spec_.prefix + "config").attr("title", gearLabel).attr("aria-label", gearLabel);
  b.text("\u2699").close();
  button(b, "close", "qwib-btn companion-window-close", "X");
  b.close();
  // The panel is part of the markup, so switching configOpen_ takes effect at the next refresh.
  if (!configOpen_) return;
  b.open("div").attr("id", configId()).attr("class", "window-ui-config-panel");
  renderWindowOpacityControls(b, sliderId(), valueId(), storedOpacity());
  b.close();
}

void CompanionWindowFrame::listen() {
  // Prevents a second set when the element vanished without close() and open() runs again.
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("input", [this](DomEvent& e) {
    if (e.targetId == sliderId()) onOpacityInput();
  }));
  if (hooks_.hover) {
    listeners_.push_back(dom_.addEventListener("pointerover", [this](DomEvent& e) { hooks_.hover(e); }));
    listeners_.push_back(dom_.addEventListener("pointerout", [this](DomEvent& e) { hooks_.hover(e); }));
  }
  // A press anywhere but the popover and its trigger closes the popover at once, before the press
  // holds the window's refresh until the pointer comes up.
  listeners_.push_back(dom_.addEventListener(
      "pointerdown",
      [this](DomEvent&) {
        if (popoverOpen_ && !dom_.eventTargetClosest("#" + spec_.popoverId + ", #" + spec_.triggerId))
          setPopoverOpen(false);
        // Only a press inside this window holds back a rebuild; presses elsewhere leave the flag
        // false.
        pressed_ = dom_.eventTargetClosest("#" + spec_.windowId);
      },
      true));
  listeners_.push_back(dom_.addEventListener(
      "pointerup",
      [this](DomEvent&) {
        pressed_ = false;
        // Without this, a rebuild postponed by the press would wait for some later refresh.
        if (pending_) refresh();
      },
      true));
  listeners_.push_back(dom_.addEventListener(
      "keydown",
      [this](DomEvent& e) {
        if (e.key != "Escape" || !popoverOpen_) return;
        e.stopPropagation();  // the popover takes this Escape, not the windows behind it
        setPopoverOpen(false);
      },
      true));
  // Listeners that every window needs must be added above this return.
  if (!spec_.popoverClosesOnScroll) return;
  // Scroll events of inner elements do not bubble, so the capture phase is needed to see them.
  listeners_.push_back(dom_.addEventListener("scroll", [this](DomEvent&) { setPopoverOpen(false); }, true));
  if (browser_.windows)
    windowListeners_.push_back(
        browser_.windows->addEventListener("resize", [this](const WindowEvent&) { setPopoverOpen(false); }));
}

void CompanionWindowFrame::unlisten() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  listeners_.clear();
  // These ids come from the browser's window object, not from the Dom, hence the separate list.
  if (browser_.windows)
    for (int id : windowListeners_) browser_.windows->removeEventListener(id);
  windowListeners_.clear();
}

double CompanionWindowFrame::storedOpacity() const {
  return hooks_.opacity ? hooks_.opacity(spec_.windowId) : 1;
}

void CompanionWindowFrame::onOpacityInput() {
  const std::optional<double> opacity = readWindowOpacitySlider(dom_, sliderId());
  if (!opacity) return;
  applyWindowOpacity(dom_, spec_.windowId, *opacity);
  if (hooks_.setOpacity) hooks_.setOpacity(spec_.windowId, *opacity);
  // The stored value is read back, so the controls show what the hook kept rather than the raw
  // slider position.
  showWindowOpacity(dom_, sliderId(), valueId(), storedOpacity());
  // The slider was moved in place: what is on screen is the markup as it renders now.
  live_.clear();
  // Recording the new markup lets the next refresh find no difference from the opacity change, so
  // the slider is not replaced in mid-drag.
  shown_ = hooks_.render().html();
}

void CompanionWindowFrame::onClick(DomEvent& e) {
  const std::string action = e.dataValue("action").value_or("");
  const bool own = action.starts_with(spec_.prefix);
  // A click anywhere but the panel and its gear hides the panel.
  if (configOpen_ && !dom_.eventTargetClosest("#" + configId() + ", #" + gearId())) {
    // The gear is exempt from this, as its own config action would otherwise toggle the panel
    // straight back open.
    configOpen_ = false;
    // An own click goes on to its action and the refresh at the end; any other click needs the
    // refresh here.
    if (!own) {
      refresh();
      return;
    }
  }
  if (!own) return;
  const std::string_view name = std::string_view(action).substr(spec_.prefix.size());
  // Handled before the click sound, and without a refresh, since the element is gone.
  if (name == "close") {
    close();
    return;
  }
  if (hooks_.clickSound) hooks_.clickSound();
  if (name == "config")
    configOpen_ = !configOpen_;
  else if (name == "help")
    helpOpen_ = !helpOpen_;
  else if (name == "milestones")
    popoverOpen_ = !popoverOpen_;
  else if (hooks_.action)
    hooks_.action(action, e);
  // Shows whichever flag changed, and does nothing if the action closed the window.
  refresh();
}

}  // namespace qwib
