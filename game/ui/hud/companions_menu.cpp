/*
 * Runs a drop-down of companion options. create builds the button and panel and adds two listeners
 * that tell targets apart by element id; refresh rebuilds the option markup when the signature
 * changes. openPanel and closePanel spread the display style and the "open" class over a frame and
 * a timeout, and those delayed callbacks check open_ again before acting.
 */
#include "game/ui/hud/companions_menu.h"

#include <algorithm>

#include "game/base/js_text.h"
#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

// refresh puts this before an option's id, and the click listener strips it again to get the id
// for choose.
constexpr std::string_view kCompanionOptionPrefix = "companions-menu-option-";

}  // namespace

CompanionsMenu::CompanionsMenu(Dom& dom, Timers& timers, std::function<bool()> mobileLayout,
                               std::function<void()> clickSound)
    : dom_(dom), timers_(timers), mobileLayout_(std::move(mobileLayout)), clickSound_(std::move(clickSound)) {}

// The listeners, the timeout and the frame callback all capture `this`, so none may outlive the
// menu.
CompanionsMenu::~CompanionsMenu() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  if (closeTimer_) timers_.clearTimer(closeTimer_);
  if (openFrame_) timers_.cancelAnimationFrame(openFrame_);
}

void CompanionsMenu::addOption(CompanionOption option) {
  // Inserts before the first greater hint, so equal hints keep their registration order. Hints
  // compare as text: "10" comes before "2".
  auto at = std::find_if(options_.begin(), options_.end(),
                         [&](const CompanionOption& o) { return o.keyHint > option.keyHint; });
  options_.insert(at, std::move(option));
  // signature() is never empty, so clearing the stored one forces the next refresh to rebuild.
  signature_.clear();
}

bool CompanionsMenu::anyShown() const {
  return std::any_of(options_.begin(), options_.end(), [](const CompanionOption& o) { return o.show && o.show(); });
}

HudButtonRule CompanionsMenu::rule() {
  HudButtonRule r;
  // Both lambdas capture `this`, so the rule must not be called after the menu is gone.
  r.show = [this] { return anyShown(); };
  r.active = [this] { return open_; };
  return r;
}

void CompanionsMenu::create() {
  if (!dom_.exists("game-area")) return;
  if (!dom_.exists(kButtonId)) {
    dom_.createElement("game-area", "button", kButtonId);
    dom_.setAttribute(kButtonId, "type", "button");
    dom_.setAttribute(kButtonId, "class", "qwib-btn pixel-floating-btn companions-menu-btn");
    dom_.setStyle(kButtonId, "display", "none");
  }
  if (!dom_.exists(kPanelId)) {
    dom_.createElement("game-area", "div", kPanelId);
    dom_.setAttribute(kPanelId, "class", "companions-menu-panel");
    dom_.setStyle(kPanelId, "display", "none");
  }
  // Repeated calls stop here; a second click listener would toggle the panel twice per click.
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) {
    if (e.targetId == kButtonId) {
      if (clickSound_) clickSound_();
      toggle();
      return;
    }
    // One listener serves every option by id prefix, so rebuilt markup needs no new listeners.
    if (e.targetId.starts_with(kCompanionOptionPrefix)) {
      if (clickSound_) clickSound_();
      choose(std::string_view(e.targetId).substr(kCompanionOptionPrefix.size()));
    }
  }));
  // Any press elsewhere closes the drop-down.
  listeners_.push_back(dom_.addEventListener(
      "mousedown",
      [this](DomEvent& e) {
        // The button is left out because closing on its press would make the click that follows
        // open the panel again. Options are left out so that their click still arrives.
        if (!open_ || e.targetId == kButtonId || e.targetId.starts_with(kCompanionOptionPrefix) ||
            e.targetId == kPanelId || dom_.eventTargetClosest(".companions-menu-panel, .companions-menu-btn"))
          return;
        closePanel();
      },
      true));
  refresh();
}

// Holds all that the markup depends on, translated labels included, so a language change also
// rebuilds. Option "a" with hint "1" and label "Cat" gives "d|a:1:Cat", or "m|a::Cat" on mobile.
std::string CompanionsMenu::signature() const {
  const bool mobile = mobileLayout_ && mobileLayout_();
  std::string s = mobile ? "m" : "d";
  for (const CompanionOption& o : options_) {
    if (!o.show || !o.show()) continue;
    s += "|" + o.id + ":" + (mobile ? "" : o.keyHint) + ":" + translateText(o.labelKey);
  }
  return s;
}

void CompanionsMenu::refresh() {
  const bool mobile = mobileLayout_ && mobileLayout_();
  const std::string label = translateText("ui.companions") + (mobile ? "" : " [TAB]");
  // label_ changes only when the text was written, so a failed write is tried again.
  if (label != label_ && dom_.setText(kButtonId, label)) label_ = label;
  const std::string next = signature();
  if (next == signature_ || !dom_.exists(kPanelId)) return;
  signature_ = next;
  MarkupBuilder b;
  int index = 0;
  for (const CompanionOption& o : options_) {
    if (!o.show || !o.show()) continue;
    b.open("button").attr("type", "button").attr("id", std::string(kCompanionOptionPrefix) + o.id);
    b.attr("class", "companions-menu-option").attr("data-companion", o.id);
    // The index counts shown options only: delays run 0, 45, 90 ms without gaps.
    b.attr("style", "transition-delay: " + js::numberToString(kOptionStaggerMs * index++) + "ms");
    b.open("span").attr("class", "companions-menu-option-label").text(translateText(o.labelKey)).close();
    if (!mobile && !o.keyHint.empty())
      b.open("span").attr("class", "companions-menu-option-key").text("[" + o.keyHint + "]").close();
    b.close();
  }
  dom_.setMarkup(kPanelId, b.build());
}

void CompanionsMenu::toggle() {
  if (open_) {
    closePanel();
  } else {
    openPanel();
  }
}

void CompanionsMenu::openPanel() {
  refresh();
  open_ = true;
  // A close timeout still pending is dropped along with its plan to hide the panel.
  if (closeTimer_) timers_.clearTimer(closeTimer_);
  closeTimer_ = 0;
  dom_.setStyle(kPanelId, "display", "flex");
  if (openFrame_) timers_.cancelAnimationFrame(openFrame_);
  // The class waits for a frame after display changes, since CSS transitions do not start from
  // display none.
  openFrame_ = timers_.requestAnimationFrame([this](double) {
    openFrame_ = 0;
    if (open_) dom_.setClass(kPanelId, "open", true);
  });
}

void CompanionsMenu::closePanel() {
  if (!open_) return;
  open_ = false;
  dom_.setClass(kPanelId, "open", false);
  if (openFrame_) timers_.cancelAnimationFrame(openFrame_);
  openFrame_ = 0;
  if (closeTimer_) timers_.clearTimer(closeTimer_);
  // Hiding waits so that the closing transition can be seen.
  closeTimer_ = timers_.setTimeout(kCloseMs, [this] {
    closeTimer_ = 0;
    if (!open_) dom_.setStyle(kPanelId, "display", "none");
  });
}

void CompanionsMenu::choose(std::string_view id) {
  for (const CompanionOption& o : options_) {
    // `show` is asked again because the option may have gone since the panel was built.
    if (o.id != id || !o.show || !o.show()) continue;
    // Opening a companion's window closes the drop-down first.
    closePanel();
    if (o.open) o.open();
    return;
  }
}

}  // namespace qwib
