/*
 * Keeps a fixed set of buttons and brings their elements in line with the rules connected to them.
 * The constructor fills the set, connect attaches a rule, createHudUtilityBar builds the markup
 * with every button hidden, and each updateHudUtilityBar asks the rules again and writes the
 * differences. Showing and hiding go through setShown, which spreads the change over frames or a
 * timer. A single click listener serves the whole bar and finds the button by the target's id.
 */
#include "game/ui/hud/hud_utility_bar.h"

#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/i18n/localization.h"

namespace qwib {

const char* toggleStateClass(ToggleState state) {
  switch (state) {
    case ToggleState::On:
      return "is-on";
    case ToggleState::Off:
      return "is-off";
    case ToggleState::Active:
      return "is-active";
    case ToggleState::None:
      break;
  }
  return "";
}

namespace {

constexpr const char* kButtonImageQuery = "?v=20260825";

std::string buttonImage(const char* file) {
  return std::string("./assets/buttons/").append(file).append(kButtonImageQuery);
}

}  // namespace

HudUtilityBar::HudUtilityBar(Dom& dom, Timers& timers, std::function<void()> clickSound,
                             std::function<void()> afterClick)
    : dom_(dom), timers_(timers), clickSound_(std::move(clickSound)), afterClick_(std::move(afterClick)) {
  const auto button = [](std::string_view id, const char* labelKey, std::string icon) {
    Button b;
    b.id = std::string(id);
    b.labelKey = labelKey;
    b.icon = std::move(icon);
    return b;
  };
  // The list keeps its size from here on, so the Button pointers that find returns stay valid. Its
  // order is also the order of the elements in the bar.
  buttons_ = {
      button(kChatId, "ui.disableChat", "./assets/hud/chat.png"),
      button(kLeaveExpeditionId, "misc.leaveExpedition", buttonImage("leave-expedition.png")),
      button(kFloorResetId, "misc.expeditionResetFloor", buttonImage("hold_to_reroll.png")),
      button(kFastTravelId, "misc.hudFastTravel", buttonImage("fast-travel.png")),
      button(kFishingInventoryId, "misc.hudFishInventory", buttonImage("fishing-inventory.png")),
      button(kArcadeId, "misc.hudWardrobe", "./assets/hud/arcade.png"),
      button(kSettingsId, "misc.hudSettings", buttonImage("config.png")),
  };
}

// The listener and the pending timers and frames hold this, so they are dropped before the object
// goes.
HudUtilityBar::~HudUtilityBar() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  for (Button& b : buttons_) {
    if (b.timer) timers_.clearTimer(b.timer);
    if (b.frame) timers_.cancelAnimationFrame(b.frame);
  }
}

HudUtilityBar::Button* HudUtilityBar::find(std::string_view id) {
  for (Button& b : buttons_) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

bool HudUtilityBar::isShown(std::string_view id) const {
  for (const Button& b : buttons_) {
    if (b.id == id) return b.shown;
  }
  return false;
}

void HudUtilityBar::connect(std::string_view id, HudButtonRule rule) {
  if (Button* b = find(id)) b->rule = std::move(rule);
}

void HudUtilityBar::createHudUtilityBar(std::string_view parentId) {
  // The second test covers a bar element that is already in the page: it is left alone and no
  // click listener is added.
  if (created_ || dom_.exists(kBarId)) return;
  if (!dom_.createElement(parentId, "div", kBarId)) return;
  created_ = true;
  dom_.setAttribute(kBarId, "class", "hud-utility-bar");
  dom_.setAttribute(kBarId, "data-has-visible-buttons", "false");
  hasVisibleAttr_ = "false";
  MarkupBuilder m;
  for (Button& b : buttons_) {
    // Remembering the label written here lets the first update skip the text unless the rule gives
    // a different one.
    b.label = translateText(b.labelKey);
    m.open("button").attr("type", "button").attr("id", b.id).attr("class", "hud-utility-btn");
    // The panel it opens takes a click on its opener as its own, not as a click outside.
    if (b.id == kFastTravelId) m.attr("data-opens", "fast-travel-panel");
    m.open("img").attr("class", "hud-utility-icon").attr("src", b.icon).attr("alt", "").attr("draggable", "false");
    m.close();
    m.open("span").attr("id", b.id + "-label").attr("class", "hud-utility-label").text(b.label).close();
    if (b.id == kChatId) {
      m.open("span").attr("class", "hud-utility-badge").attr("data-field-journal-external-badge", "chat");
      m.attr("hidden").close();
    }
    if (b.id == kFloorResetId) {
      m.open("span").attr("class", "hud-utility-fill-track");
      m.open("span").attr("id", std::string(kFloorResetFillId)).attr("class", "hud-utility-fill");
      m.attr("style", "transform: scaleX(0); opacity: 0").close();
      m.close();
    }
    m.close();
  }
  dom_.setMarkup(kBarId, m.build());
  // Matches shown = false in each Button, so the first update that shows a button sees a change
  // and runs the transition.
  for (const Button& b : buttons_) dom_.setStyle(b.id, "display", "none");
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) {
    // A press on the label (which has an id of its own) is the button's.
    std::string_view id = e.targetId;
    // The suffix has 6 characters: "hud-chat-btn-label" becomes "hud-chat-btn", the id that find
    // knows.
    if (id.ends_with("-label")) id.remove_suffix(6);
    Button* b = find(id);
    // shown turns false as soon as hiding starts, so a button that is still fading out takes no
    // clicks.
    if (!b || !b->shown) return;
    if (clickSound_) clickSound_();
    // afterClick_ comes after the rule's click, so the refresh sees the state that the click left
    // behind.
    if (b->rule.click) b->rule.click();
    if (afterClick_) afterClick_();
  }));
}

// Starts the change to a new target. The callbacks carry the button's id and the generation at the
// start, look the button up again and stop if the generation has moved on, so a quick show, hide,
// show ends in the last state.
void HudUtilityBar::setShown(Button& b, bool shown) {
  b.shown = shown;
  // A newer target cancels the pending step of the last one.
  ++b.generation;
  if (b.timer) timers_.clearTimer(b.timer);
  if (b.frame) timers_.cancelAnimationFrame(b.frame);
  b.timer = b.frame = 0;
  const int generation = b.generation;
  const std::string id = b.id;
  if (shown) {
    // The hidden class goes on before display does, and comes off two frames later. Without that
    // gap the browser could merge both styles into one and the button would appear with no
    // transition.
    dom_.setClass(id, "is-transition-hidden", true);
    dom_.setStyle(id, "display", "flex");
    b.frame = timers_.requestAnimationFrame([this, id, generation](double) {
      Button* again = find(id);
      if (!again || again->generation != generation) return;
      // The inner frame's id replaces the spent one, so a later setShown or the destructor can
      // still cancel it.
      again->frame = timers_.requestAnimationFrame([this, id, generation](double) {
        Button* last = find(id);
        if (!last || last->generation != generation) return;
        last->frame = 0;
        dom_.setClass(id, "is-transition-hidden", false);
      });
    });
  } else {
    dom_.setClass(id, "is-transition-hidden", true);
    // display stays as it is for kHideDelayMs, which leaves the hidden class time to take effect
    // before the button loses its place in the layout.
    b.timer = timers_.setTimeout(kHideDelayMs, [this, id, generation] {
      Button* again = find(id);
      if (!again || again->generation != generation) return;
      again->timer = 0;
      dom_.setStyle(id, "display", "none");
    });
  }
}

void HudUtilityBar::updateHudUtilityBar() {
  if (!dom_.exists(kBarId)) return;
  bool any = false;
  for (Button& b : buttons_) {
    // A rule without show counts as false, so an unconnected button stays hidden.
    const bool shown = b.rule.show && b.rule.show();
    if (shown != b.shown) setShown(b, shown);
    any = any || shown;
    // A hidden button's active and label state may go stale; both are compared again in the same
    // pass that shows it.
    if (!shown) continue;
    const bool active = b.rule.active && b.rule.active();
    if (active != b.active) {
      b.active = active;
      dom_.setClass(b.id, "is-active", active);
      dom_.setAttribute(b.id, "aria-pressed", active ? "true" : "false");
    }
    // The text is worked out on each pass, so a change of language or of the rule's state shows at
    // the next update.
    const std::string label =
        b.rule.label ? b.rule.label() : translateText(b.rule.labelKey ? b.rule.labelKey() : b.labelKey);
    // The label is remembered only when the write succeeds; a failed one is tried again on the
    // next pass.
    if (label != b.label && dom_.setText(b.id + "-label", label)) b.label = label;
  }
  // Follows the rules and not the fade: it is false at once when the last button starts to hide.
  hasVisible_ = any;
  const std::string attr = any ? "true" : "false";
  if (attr != hasVisibleAttr_ && dom_.setAttribute(kBarId, "data-has-visible-buttons", attr)) hasVisibleAttr_ = attr;
}

}  // namespace qwib
