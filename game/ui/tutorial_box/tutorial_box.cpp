/*
 * Builds and updates the tutorial dialog through fixed element ids. create() lays down an overlay
 * with empty title, body and next button, show() fills them for each step, and the other methods
 * adjust the button, classes and placement of that same overlay. The text and placement methods
 * don't check for the overlay, so create() has to succeed first.
 */
#include "game/ui/tutorial_box/tutorial_box.h"

#include "game/base/js_text.h"
#include "game/browser/dom.h"
#include "game/browser/markup.h"
#include "game/browser/media.h"
#include "game/i18n/localization.h"

namespace qwib {

namespace {

// CSS lengths need a unit: 12.5 becomes "12.5px".
std::string tutorialPx(double value) { return js::numberToString(value) + "px"; }

}  // namespace

// Any earlier box is removed first, as the ids must be unique. Without a game area the box goes on
// the body and takes the viewport class, even if the caller didn't ask for it. False means that
// the overlay could not be created.
bool TutorialBox::create(bool viewportLayer, const std::vector<std::string>& classes) {
  remove();
  viewportLayer_ = viewportLayer || !dom_.exists(kGameAreaId);
  const std::string_view parent = viewportLayer_ ? Dom::kBody : kGameAreaId;
  if (!dom_.createElement(parent, "div", kOverlayId)) return false;
  std::string cls = "tutorial-overlay";
  if (viewportLayer_) cls += " tutorial-overlay--viewport";
  for (const std::string& c : classes) cls += " " + c;
  dom_.setAttribute(kOverlayId, "class", cls);
  dom_.setAttribute(kOverlayId, "role", "dialog");
  dom_.setAttribute(kOverlayId, "aria-live", "polite");
  MarkupBuilder m;
  m.open("button")
      .attr("type", "button")
      .attr("id", kDismissId)
      .attr("class", "tutorial-dismiss-btn")
      .attr("aria-label", translateText("tutorial.close"))
      .text("X")
      .close();
  m.open("div").attr("id", kMessageId).attr("class", "tutorial-message");
  m.open("h2").attr("id", kTitleId).attr("class", "tutorial-title").close();
  m.open("div").attr("id", kBodyId).attr("class", "tutorial-body").close();
  m.close();
  m.open("button").attr("type", "button").attr("id", kNextId).attr("class", "tutorial-next-btn").close();
  dom_.setMarkup(kOverlayId, m.build());
  // Without a media object the preference is unknown and the animation plays. It only affects the
  // entrance; the box is complete without it.
  if (!(media_ && media_->prefersReducedMotion())) {
    DomAnimation pop;
    pop.keyframesJson = R"json([{"opacity":0,"transform":"translateY(18px) scale(0.9)"},
{"opacity":1,"transform":"translateY(-2px) scale(1.04)","offset":0.7},
{"opacity":1,"transform":"translateY(0) scale(1)"}])json";
    pop.durationMs = kPopInMs;
    pop.easing = "cubic-bezier(0.34, 1.56, 0.64, 1)";
    dom_.animate(kOverlayId, pop);
  }
  return true;
}

// Loops until no element answers to the id, so duplicates go as well.
void TutorialBox::remove() {
  while (dom_.exists(kOverlayId)) dom_.removeElement(kOverlayId);
}

bool TutorialBox::exists() { return dom_.exists(kOverlayId); }

void TutorialBox::show(std::string_view title, std::string_view color, std::string_view body,
                       std::string_view buttonLabel) {
  dom_.setText(kTitleId, title);
  dom_.setStyle(kTitleId, "color", color);
  MarkupBuilder m;
  std::string_view rest = body;
  // Each non-empty line becomes a paragraph: "A\n\nB" gives two, with nothing for the blank line.
  // The last line has no newline after it and ends the loop.
  while (true) {
    const size_t cut = rest.find('\n');
    const std::string_view line = rest.substr(0, cut);
    if (!line.empty()) m.element("p", line);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  dom_.setMarkup(kBodyId, m.build());
  dom_.setText(kNextId, buttonLabel);
  // A box scrolled down in the previous step would otherwise open the new text partway.
  dom_.setScrollTop(kOverlayId, 0);
}

// An empty value clears the inline display, so the stylesheet decides again.
void TutorialBox::setButtonShown(bool shown) { dom_.setStyle(kNextId, "display", shown ? "" : "none"); }

void TutorialBox::setButtonEnabled(bool enabled) {
  if (enabled) {
    // "disabled" works by presence, even when empty, so enabling has to remove the attribute.
    dom_.removeAttribute(kNextId, "disabled");
  } else {
    dom_.setAttribute(kNextId, "disabled", "");
  }
}

void TutorialBox::setClass(std::string_view name, bool on) { dom_.setClass(kOverlayId, name, on); }

void TutorialBox::applyPlacement(const TutorialBoxPlacement& placement) {
  dom_.setClass(kOverlayId, "tutorial-overlay--target-positioned", true);
  dom_.setClass(kOverlayId, "tutorial-overlay--scrolls", placement.scrolls);
  dom_.setCssVariable(kOverlayId, "tutorial-guided-top", tutorialPx(placement.top));
  dom_.setCssVariable(kOverlayId, "tutorial-guided-max-height", tutorialPx(placement.maxHeight));
}

// Undoes everything applyPlacement sets; a class or variable added there needs its reset here.
void TutorialBox::clearPlacement() {
  dom_.setClass(kOverlayId, "tutorial-overlay--target-positioned", false);
  dom_.setClass(kOverlayId, "tutorial-overlay--scrolls", false);
  dom_.setCssVariable(kOverlayId, "tutorial-guided-top", "");
  dom_.setCssVariable(kOverlayId, "tutorial-guided-max-height", "");
}

}  // namespace qwib
