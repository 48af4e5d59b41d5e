/*
 * Runs a hold-to-feed button from page events and redraws it when its view changes. A pointer or
 * key press sets a hold flag and calls the host's press; the matching release clears the flag and
 * calls release, so the host does the feeding in between. A click that no press preceded goes to
 * feedOnce instead. The listeners and hold flags live in the object, so they survive each
 * replacement of the button's markup.
 */
#include "game/companions/mobile_feed_button.h"

#include <string>

#include "game/browser/markup.h"
#include "game/i18n/localization.h"

namespace qwib {

MobileFeedButton::MobileFeedButton(Dom& dom, Host host) : dom_(dom), host_(std::move(host)) {
  auto press = [this](DomEvent& e) { onPress(e); };
  auto release = [this](DomEvent& e) { onRelease(e); };
  listeners_.push_back(dom_.addEventListener("pointerdown", press));
  listeners_.push_back(dom_.addEventListener("keydown", press));
  // onRelease does not look at the target, so a hold also ends when the pointer is lifted away
  // from the button.
  for (std::string_view type : {"pointerup", "pointercancel", "pointerleave", "keyup", "blur"})
    listeners_.push_back(dom_.addEventListener(type, release, true));
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) {
    // The click after a hold is that hold's; one without (an assistive tool's
    // activation) feeds once.
    if (e.targetId != ID) return;
    if (swallowClick_ || held_ || keyHeld_) {
      swallowClick_ = false;
      return;
    }
    if (host_.feedOnce) host_.feedOnce();
  }));
}

MobileFeedButton::~MobileFeedButton() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
}

void MobileFeedButton::onPress(DomEvent& e) {
  if (e.targetId != ID) return;
  if (e.type == "keydown") {
    if (e.key != " " && e.key != "Enter") return;
    // Comes before the repeat test so that auto-repeated keydowns lose their default action too,
    // while the host hears a single press for the whole hold.
    e.preventDefault();
    if (e.repeat || keyHeld_) return;
    keyHeld_ = true;
  } else {
    if (e.button != 0) return;
    held_ = true;
  }
  // Spent by the click that follows a tap; without it the tap would feed through press and then
  // again through feedOnce.
  swallowClick_ = true;
  if (host_.press) host_.press();
}

void MobileFeedButton::onRelease(DomEvent& e) {
  if (e.type == "keyup") {
    if (!keyHeld_ || (e.key != " " && e.key != "Enter")) return;
    keyHeld_ = false;
  } else if (e.type == "blur") {
    if (!held_ && !keyHeld_) return;
    held_ = keyHeld_ = false;
  } else {
    // A hold is released once: a pointerleave after pointerup finds the flag already cleared.
    if (!held_) return;
    held_ = false;
  }
  if (host_.release) host_.release();
}

void MobileFeedButton::update(const View& view) {
  const std::string signature =
      view.show ? std::to_string(view.ready) + ":" + std::to_string(view.percent) + ":" + getLanguage() : "";
  if (signature == signature_ && (view.show == dom_.exists(ID))) return;
  signature_ = signature;
  if (!view.show) {
    if (dom_.exists(ACTIONS_ID)) dom_.removeElement(ACTIONS_ID);
    // A hold must not outlast its button, so it ends here without waiting for the pointer or key
    // to come up. The flags are cleared first, which makes the later pointerup or keyup do
    // nothing.
    if (held_ || keyHeld_) {
      held_ = keyHeld_ = false;
      if (host_.release) host_.release();
    }
    return;
  }
  if (!dom_.exists(ACTIONS_ID)) {
    const std::string parent = dom_.exists("game-area") ? "game-area" : std::string(Dom::kBody);
    if (!dom_.createElement(parent, "div", ACTIONS_ID)) return;
    dom_.setAttribute(ACTIONS_ID, "class", "mobile-evolution-actions");
  }
  MarkupBuilder m;
  m.open("button").attr("type", "button").attr("id", ID);
  m.attr("class", view.ready ? "mobile-feed-button is-ready" : "mobile-feed-button");
  if (view.ready) {
    m.open("span").attr("class", "mobile-feed-label").text(translateText("monster.evolve")).close();
  } else {
    m.open("span")
        .attr("class", "mobile-feed-label")
        .text(translateText("monster.holdToFeed") + " · " + std::to_string(view.percent) + "%")
        .close();
  }
  m.open("span").attr("class", "mobile-feed-progress");
  m.open("span")
      .attr("class", "mobile-feed-progress-fill")
      .attr("style", "width: " + std::to_string(view.percent) + "%");
  m.close().close();
  m.close();
  dom_.setMarkup(ACTIONS_ID, m.build());
}

}  // namespace qwib
