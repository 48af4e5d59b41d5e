/*
 * Runs the press-and-hold that resets the current expedition floor. A press on the button starts
 * the hold, and releasing or leaving cancels it. The update must be called repeatedly while the
 * hold lasts: it grows the fill bar and performs the reset once the full duration has passed. All
 * of this turns on holding_ and the start time, both read against the same timers clock.
 */
#include "game/ui/hud/floor_reset_hold.h"

#include <algorithm>

#include "game/base/js_text.h"
#include "game/browser/timers.h"
#include "game/i18n/localization.h"
#include "game/ui/hud/hud_utility_bar.h"

namespace qwib {

FloorResetHold::FloorResetHold(Dom& dom, Timers& timers, FloorResetHoldHost host)
    : dom_(dom), timers_(timers), host_(std::move(host)) {}

// The listeners capture this object, so they must not outlive it.
FloorResetHold::~FloorResetHold() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
}

void FloorResetHold::installListeners() {
  if (!listeners_.empty()) return;
  const auto onButton = [](const DomEvent& e) {
    // A press on the text has the label as its target, so both ids count as the button.
    return e.targetId == HudUtilityBar::kFloorResetId ||
           e.targetId == std::string(HudUtilityBar::kFloorResetId) + "-label";
  };
  listeners_.push_back(dom_.addEventListener("pointerdown", [this, onButton](DomEvent& e) {
    if (onButton(e)) startExpeditionFloorResetHold();
  }));
  for (const char* type : {"pointerup", "pointercancel"}) {
    // A release counts wherever it happens, since the pointer may have left the button by then.
    // Without a hold the cancel does nothing.
    listeners_.push_back(dom_.addEventListener(type, [this](DomEvent&) { cancelExpeditionFloorResetHold(); }));
  }
  // mouseleave does not bubble: only a capture listener sees it.
  listeners_.push_back(dom_.addEventListener(
      "mouseleave",
      [this, onButton](DomEvent& e) {
        if (onButton(e)) cancelExpeditionFloorResetHold();
      },
      true));
}

// Half the hold duration gives 0.5; the clamp keeps a late update at 1.
double FloorResetHold::progress() const {
  if (!holding_) return 0;
  return std::clamp((timers_.now() - startedAt_) / EXPEDITION_FLOOR_RESET_HOLD_DURATION_MS, 0.0, 1.0);
}

void FloorResetHold::startExpeditionFloorResetHold() {
  if (holding_) return;
  // A missing callback counts as a refusal, so no hold starts until the host supplies both.
  if (!host_.mayShow || !host_.mayShow()) return;
  if (!host_.allowReset || !host_.allowReset()) return;
  holding_ = true;
  startedAt_ = timers_.now();
  writeFill(0, true);
}

void FloorResetHold::cancelExpeditionFloorResetHold() {
  if (!holding_) return;
  holding_ = false;
  writeFill(0, false);
}

void FloorResetHold::updateExpeditionFloorResetHold() {
  if (!holding_) return;
  // The button may disappear during the hold, so this is asked again on each update; allowReset is
  // asked only at the start.
  if (!host_.mayShow || !host_.mayShow()) {
    cancelExpeditionFloorResetHold();
    return;
  }
  const double p = progress();
  if (p < 1) {
    writeFill(p, true);
    return;
  }
  // Ended before the reset runs, so one hold resets at most once and another needs a new press.
  holding_ = false;
  writeFill(0, false);
  // The sound and the floating text follow only a reset that reports success.
  if (host_.resetCurrentFloorSeed && host_.resetCurrentFloorSeed()) {
    if (host_.playClickSound) host_.playClickSound();
    if (host_.floatTextAbovePlayer) host_.floatTextAbovePlayer(translateText("misc.expeditionResetFloorDone"), 56);
  }
}

void FloorResetHold::writeFill(double p, bool holding) {
  // Three decimals are enough for the bar and save writes: 0.4567 and 0.4571 both give
  // "scaleX(0.457)", so the second is skipped.
  const std::string transform = "scaleX(" + js::toFixed(p, 3) + ")";
  const std::string opacity = holding ? "0.9" : "0";
  if (transform != fillTransform_ && dom_.setStyle(HudUtilityBar::kFloorResetFillId, "transform", transform)) {
    fillTransform_ = transform;
  }
  if (opacity != fillOpacity_ && dom_.setStyle(HudUtilityBar::kFloorResetFillId, "opacity", opacity)) {
    fillOpacity_ = opacity;
  }
}

}  // namespace qwib
