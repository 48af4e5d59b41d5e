/*
 * Turns the mined damage of an area into a milestone percentage and a bar, and draws them as a
 * button with a tooltip. update takes the current facts, gets a look from mineAreaBonusLook, and
 * rewrites markup and position only where they differ from what was last written. The pointer
 * listeners drive the tooltip through two flags, tooltipOpen_ and pinned_, and the tooltip's text
 * comes from look_, the look stored by the last shown update.
 */
#include "game/ui/hud/mine_area_bonus.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/browser/markup.h"
#include "game/i18n/localization.h"
#include "game/mine/mine_formulas.h"

namespace qwib {

// Works out what to show from raw numbers. A milestone count of 2.7 is floored to 2, giving 8
// percent now and 12 next; a count that is not finite becomes 0, and the rest is held to 0..4.
MineAreaBonusLook mineAreaBonusLook(double area, double damage, double milestones) {
  MineAreaBonusLook look;
  const double reached = std::isfinite(milestones) ? std::clamp(std::floor(milestones), 0.0, 4.0) : 0;
  look.milestones = static_cast<int>(reached);
  look.percent = 4 * look.milestones;
  look.complete = look.milestones >= 4;
  // Returns before the thresholds are read: with 4 reached there is no next one, and index 4 would
  // be past the end of the array. current, target and reward stay 0.
  if (look.complete) {
    look.fill = 1;
    return look;
  }
  const std::array<double, 4> thresholds = mineAreaMilestones(area);
  const double mined = std::isfinite(damage) ? std::max(0.0, damage) : 0;
  const double previous = look.milestones > 0 ? thresholds[static_cast<size_t>(look.milestones - 1)] : 0;
  const double next = thresholds[static_cast<size_t>(look.milestones)];
  look.current = mined;
  look.target = next;
  look.nextPercent = look.percent + 4;
  look.reward = mineMilestoneReward(area, look.milestones);
  // The bar starts again at each milestone. With thresholds of 100 and 300 around the current
  // step, 150 mined gives (150 - 100) / (300 - 100) = 0.25. Thresholds that do not rise give a
  // full bar, which avoids dividing by zero.
  look.fill = next > previous ? std::clamp((mined - previous) / (next - previous), 0.0, 1.0) : 1;
  return look;
}

MineAreaBonusHud::MineAreaBonusHud(Dom& dom) : dom_(dom) {
  listeners_.push_back(dom_.addEventListener("pointerover", [this](DomEvent& e) { onPointerOver(e); }));
  listeners_.push_back(dom_.addEventListener("pointerout", [this](DomEvent& e) { onPointerOut(e); }));
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("pointerdown", [this](DomEvent& e) { onPointerDown(e); }, true));
}

MineAreaBonusHud::~MineAreaBonusHud() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
}

// The tooltip counts as part of the button, so hovering or clicking it does not act as leaving or
// pressing outside.
bool MineAreaBonusHud::insideButton(const DomEvent& e) const {
  return e.targetId == kId || e.targetId == kTooltipId || const_cast<Dom&>(dom_).eventTargetClosest("#mine-area-bonus");
}

void MineAreaBonusHud::update(const MineAreaBonusFacts& facts) {
  if (!facts.shown) {
    if (shown_) {
      hideTooltip();
      dom_.setStyle(kId, "display", "none");
      shown_ = false;
    }
    return;
  }
  // The element is created on first need, and again if it has gone from the page. The caches are
  // cleared with it so that the new element gets its markup, top and scale; -1 differs from every
  // rounded scale, since those are not negative.
  if (!dom_.exists(kId)) {
    if (!dom_.exists("game-area")) return;
    dom_.createElement("game-area", "button", kId);
    dom_.setAttribute(kId, "type", "button");
    dom_.setAttribute(kId, "class", "qwib-btn mine-area-bonus");
    written_.clear();
    placedTop_ = placedScale_ = -1;
  }
  if (!shown_) {
    dom_.setStyle(kId, "display", "");
    shown_ = true;
  }
  const MineAreaBonusLook look = mineAreaBonusLook(facts.area, facts.damage, facts.milestones);
  // The fill is compared in thousandths, the precision at which it is drawn. The language is part
  // of the test because the label is translated, and an empty written_ forces the first write.
  const bool same = look.percent == look_.percent && look.complete == look_.complete &&
                    std::round(look.fill * 1000) == std::round(look_.fill * 1000) && look.current == look_.current &&
                    look.target == look_.target && language_ == getLanguage() && !written_.empty();
  look_ = look;
  if (!same) {
    // Rewritten only when what it shows changed: the step asks every tick.
    language_ = getLanguage();
    const std::string label =
        formatText("misc.mineAreaDamageMilestone", {{"percent", js::numberToString(look_.percent)}}).text;
    // One decimal of a percent: a fill of 0.3337 rounds to 334 thousandths and gives "33.4%".
    const std::string width = js::numberToString(std::round(look_.fill * 1000) / 10) + "%";
    MarkupBuilder b;
    b.open("span").attr("class", "mine-area-bonus-label").text(label).close();
    b.open("span").attr("class", "mine-area-bonus-bar");
    b.open("span").attr("class", "mine-area-bonus-fill").attr("style", "width:" + width).close();
    b.close();
    const Markup markup = b.build();
    if (markup.html() != written_ && dom_.setMarkup(kId, markup)) written_ = markup.html();
    dom_.setClass(kId, "is-complete", look_.complete);
    // An open tooltip shows the same numbers, so it follows the button at once.
    if (tooltipOpen_) writeTooltip();
  }
  // Under the area title, scaled with the canvas.
  const double scale = std::isfinite(facts.canvasScale) && facts.canvasScale > 0 ? facts.canvasScale : 1;
  // With canvasTop 10 and scale 0.5 the button sits at 10 + 22 = 32 px and the tooltip at 10 + 48
  // = 58 px.
  const double top = std::round(facts.canvasTop + 44 * scale), rounded = std::round(scale * 1000) / 1000;
  if (top != placedTop_ || rounded != placedScale_) {
    placedTop_ = top;
    placedScale_ = rounded;
    dom_.setStyle(kId, "top", js::numberToString(top) + "px");
    dom_.setStyle(kId, "transform", "translateX(-50%) scale(" + js::numberToString(rounded) + ")");
    // Kept even while there is no tooltip element, so that writeTooltip can place it when it
    // creates one.
    tooltipTop_ = js::numberToString(std::round(facts.canvasTop + 96 * scale)) + "px";
    if (dom_.exists(kTooltipId)) dom_.setStyle(kTooltipId, "top", tooltipTop_);
  }
}

// Creates the tooltip on first use, then fills and shows it. pinned_ must be set before the call,
// since the class is written from it here.
void MineAreaBonusHud::writeTooltip() {
  if (!dom_.exists(kTooltipId)) {
    if (!dom_.exists("game-area")) return;
    dom_.createElement("game-area", "div", kTooltipId);
    dom_.setAttribute(kTooltipId, "class", "mine-area-bonus-tooltip");
    dom_.setAttribute(kTooltipId, "role", "tooltip");
    if (!tooltipTop_.empty()) dom_.setStyle(kTooltipId, "top", tooltipTop_);
    tooltipWritten_.clear();
  }
  MarkupBuilder b;
  b.open("div").attr("class", "mine-area-bonus-tooltip-title").text(translateText("misc.mineAreaBonusTitle")).close();
  b.open("div").attr("class", "mine-area-bonus-tooltip-text").text(translateText("misc.mineAreaBonusText")).close();
  const std::string detail =
      look_.complete ? translateText("misc.mineAreaBonusComplete")
                     : formatText("misc.mineAreaBonusProgress", {{"current", formatNumber(look_.current)},
                                                                 {"target", formatNumber(look_.target)},
                                                                 {"percent", js::numberToString(look_.nextPercent)},
                                                                 {"reward", formatNumber(look_.reward)}})
                           .text;
  b.open("div").attr("class", "mine-area-bonus-tooltip-detail").attr("style", "white-space:pre-line").text(detail).close();
  const Markup markup = b.build();
  if (markup.html() != tooltipWritten_ && dom_.setMarkup(kTooltipId, markup)) tooltipWritten_ = markup.html();
  dom_.setStyle(kTooltipId, "display", "");
  dom_.setClass(kTooltipId, "is-pinned", pinned_);
}

void MineAreaBonusHud::showTooltip() {
  tooltipOpen_ = true;
  writeTooltip();
}

// Clears the pin together with the open state, so the next hover starts unpinned. The element
// stays in the page with its text and is merely not displayed.
bool MineAreaBonusHud::hideTooltip() {
  const bool was = tooltipOpen_;
  tooltipOpen_ = false;
  pinned_ = false;
  if (was && dom_.exists(kTooltipId)) dom_.setStyle(kTooltipId, "display", "none");
  return was;
}

void MineAreaBonusHud::onPointerOver(const DomEvent& e) {
  if (!shown_ || tooltipOpen_ || !insideButton(e)) return;
  showTooltip();
}

// A pinned tooltip ignores the pointer leaving.
void MineAreaBonusHud::onPointerOut(const DomEvent& e) {
  if (!tooltipOpen_ || pinned_ || !insideButton(e)) return;
  hideTooltip();
}

// A click pins a tooltip that is closed or open by hover, and closes one that is already pinned.
void MineAreaBonusHud::onClick(const DomEvent& e) {
  if (!shown_ || !insideButton(e)) return;
  if (pinned_) {
    hideTooltip();
    return;
  }
  pinned_ = true;
  showTooltip();
}

void MineAreaBonusHud::onPointerDown(const DomEvent& e) {
  // Presses inside are left to onClick. Closing here as well would clear pinned_ first, and the
  // click that follows would pin the tooltip again instead of closing it.
  if (tooltipOpen_ && !insideButton(e)) hideTooltip();
}

}  // namespace qwib
