/*
 * Decides which floating buttons are shown, where each one sits, and how it fades in or out. A
 * refresh updates the utility bar, joins the host's facts into a signature and lays out again only
 * when that text differs from the last one. The layout walks the candidates in order, asks each
 * one's rule, and fills a stack from the top and another from the bottom. Styles and classes go
 * through caches of what was written, and fades run on timers guarded by a generation number.
 */
#include "game/ui/hud/floating_button_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/base/js_text.h"
#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/ui/hud/hud_utility_bar.h"

namespace qwib {

namespace {

// Stack positions and sizes are in pixels, the two durations at the end in milliseconds. The gaps
// run from one button's top or bottom edge to the same edge of the next, so they include the
// button's height: 40 leaves 8 free between buttons 32 high.
constexpr double kStackRight = 20;
constexpr double kStackTop = 26;
constexpr double kStackGap = 40;
constexpr double kGapAfterSacrifice = 52;
constexpr double kButtonWidth = 172;
constexpr double kMobileAutoCollectWidth = 120;
constexpr double kButtonHeight = 32;
constexpr double kBottomBase = 18;
constexpr double kBottomGap = 56;
constexpr double kPinnedGap = 8;
constexpr double kPinnedTopWithRod = 114;
constexpr double kFadeOutMs = 180;
constexpr double kStaggerMs = 100;

std::string px(double v) { return js::numberToString(v) + "px"; }
const char* flag(bool b) { return b ? "1" : "0"; }

}  // namespace

// A fact that can alter the layout must be joined here, or a change in it alone would not cause a
// new layout.
std::string getFloatingButtonStateSignature(const FloatingButtonFacts& f) {
  std::string s;
  const auto add = [&s](const std::string& part) {
    // Empty parts still get their separator, so "ab" followed by nothing differs from "a" followed
    // by "b".
    if (!s.empty()) s += '|';
    s += part;
  };
  add(std::to_string(f.currentMap));
  add(flag(f.transitioning));
  add(flag(f.autoCollecting));
  add(flag(f.autoFishing));
  add(js::numberToString(f.evolutionCount));
  add(flag(f.chatDisabled));
  add(f.desertTutorialStage);
  add(flag(f.arcadeUnlocked));
  add(flag(f.inRun));
  add(flag(f.leaveButtonVisible));
  add(js::numberToString(f.currentFloor));
  add(flag(f.inExpeditionFishingZone));
  add(flag(f.parrotReqwibPossible));
  add(flag(f.companionsAvailable));
  add(flag(f.crowUnlocked));
  add(f.workshopProductionState);
  add(f.nextSacrificeReadiness);
  add(flag(f.mobileLayout));
  add(f.nestAutomationUnlocks);
  add(f.sunflowerTreeView);
  add(flag(f.startScreenPresent));
  add(flag(f.utilityBarHasVisibleButtons));
  add(flag(f.nextRodTrackerPresent));
  return s;
}

const std::vector<std::string_view>& FloatingButtonLayout::candidateIds() {
  static const std::vector<std::string_view> ids{
      HudUtilityBar::kBarId, kCompanionsId,      "fish-market-exit-btn", kSacrificeReadyId,  "parrot-reqwib-ready-btn",
      kAutoCollectId,        "auto-fishing-btn", "parrot-auto-btn",      "aquarium-menu-btn"};
  return ids;
}

// Candidates start without a rule and count as not visible until a feature connects one.
FloatingButtonLayout::FloatingButtonLayout(Dom& dom, Timers& timers, HudUtilityBar& bar, FloatingButtonHost host)
    : dom_(dom), timers_(timers), bar_(bar), host_(std::move(host)) {
  for (std::string_view id : candidateIds()) candidates_.push_back({std::string(id), {}});
}

FloatingButtonLayout::~FloatingButtonLayout() {
  for (Candidate& c : candidates_) cancelPending(c);
}

FloatingButtonLayout::Candidate* FloatingButtonLayout::find(std::string_view id) {
  for (Candidate& c : candidates_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

void FloatingButtonLayout::connect(std::string_view id, HudButtonRule rule) {
  // The bar takes no rule, since its visibility comes from its own buttons.
  if (id == HudUtilityBar::kBarId) return;
  if (Candidate* c = find(id)) c->rule = std::move(rule);
}

// Skips a value already written. The cache is updated only when the write reports success, so an
// element that could not be written is tried again on the next layout.
void FloatingButtonLayout::style(std::string_view id, std::string_view property, const std::string& value) {
  auto& written = styles_[std::string(id)];
  auto it = written.find(std::string(property));
  if (it != written.end() && it->second == value) return;
  if (dom_.setStyle(id, property, value)) written[std::string(property)] = value;
}

void FloatingButtonLayout::cls(std::string_view id, std::string_view name, bool on) {
  auto& written = classes_[std::string(id)];
  auto it = written.find(std::string(name));
  if (it != written.end() && it->second == on) return;
  if (dom_.setClass(id, name, on)) written[std::string(name)] = on;
}

// Raising the generation makes callbacks from an earlier fade return without effect, so a late one
// cannot hide a button that has since been shown.
void FloatingButtonLayout::cancelPending(Candidate& c) {
  ++c.generation;
  if (c.timer) timers_.clearTimer(c.timer);
  if (c.frame) timers_.cancelAnimationFrame(c.frame);
  c.timer = c.frame = 0;
}

void FloatingButtonLayout::setFloatingButtonVisibility(std::string_view id, bool visible, double delayMs) {
  Candidate* c = find(id);
  if (!c) return;
  cancelPending(*c);
  // Set at the start of the fade, not at its end, so a layout during the fade does not start it
  // again.
  c->shown = visible;
  const int generation = c->generation;
  // The callbacks outlive this call, so they keep their own copy of the id and look the candidate
  // up again.
  const std::string key = c->id;
  if (!visible) {
    style(key, "opacity", "0");
    // The element stays displayed for 180 ms while its opacity drops. Showing it again in that
    // time cancels this step.
    c->timer = timers_.setTimeout(kFadeOutMs, [this, key, generation] {
      Candidate* again = find(key);
      if (!again || again->generation != generation) return;
      again->timer = 0;
      style(key, "display", "none");
    });
    return;
  }
  const auto fadeIn = [this, key, generation] {
    Candidate* again = find(key);
    if (!again || again->generation != generation) return;
    again->timer = 0;
    style(key, "display", "flex");
    style(key, "opacity", "0");
    // Opacity goes to 1 in a later frame, because a CSS transition needs the element displayed at
    // 0 first to have a start to animate from.
    again->frame = timers_.requestAnimationFrame([this, key, generation](double) {
      Candidate* last = find(key);
      if (!last || last->generation != generation) return;
      last->frame = 0;
      style(key, "opacity", "1");
    });
  };
  if (delayMs > 0) {
    c->timer = timers_.setTimeout(delayMs, fadeIn);
  } else {
    fadeIn();
  }
}

void FloatingButtonLayout::refreshFloatingButtonLayout() {
  // The bar must be updated before the signature is built, as its visible state is one of the
  // joined facts.
  bar_.updateHudUtilityBar();
  FloatingButtonFacts facts = host_.facts ? host_.facts() : FloatingButtonFacts{};
  facts.utilityBarHasVisibleButtons = bar_.hasVisibleButtons();
  if (laidOut_ && getFloatingButtonStateSignature(facts) == floatingButtonStateSignature_) {
    if (host_.updateSacrificeReadyButton) host_.updateSacrificeReadyButton();
    return;
  }
  applyFloatingButtonRedesign(false);
}

// With force, the write caches are dropped, every candidate is shown or hidden anew, and the
// fade-ins start without delay.
void FloatingButtonLayout::applyFloatingButtonRedesign(bool force) {
  bar_.updateHudUtilityBar();
  FloatingButtonFacts facts = host_.facts ? host_.facts() : FloatingButtonFacts{};
  facts.utilityBarHasVisibleButtons = bar_.hasVisibleButtons();
  floatingButtonStateSignature_ = getFloatingButtonStateSignature(facts);
  laidOut_ = true;
  if (force) {
    // An element a feature rebuilt holds none of what was written before.
    styles_.clear();
    classes_.clear();
  }

  double top = kStackTop;
  std::optional<double> lastTop;
  int bottomIndex = 0;
  int newlyShown = 0;
  for (Candidate& c : candidates_) {
    const bool isBar = c.id == HudUtilityBar::kBarId;
    bool visible = isBar ? bar_.hasVisibleButtons() : (c.rule.show && c.rule.show());
    // During a transition everything but the companions button is hidden, the utility bar
    // included.
    if (facts.transitioning && c.id != kCompanionsId) visible = false;
    if (!visible) {
      if (c.shown || force) setFloatingButtonVisibility(c.id, false);
      continue;
    }
    const bool bottom = isBar || (c.rule.bottomStack && c.rule.bottomStack());
    if (bottom) {
      style(c.id, "top", "auto");
      // Only visible entries take a slot: with the bar shown it sits at 18px and the next button
      // at 74px; without the bar that button gets 18px.
      style(c.id, "bottom", px(kBottomBase + kBottomGap * bottomIndex));
      if (!isBar) style(c.id, "right", px(kStackRight));
      ++bottomIndex;
    } else {
      const bool narrow = facts.mobileLayout && c.id == kAutoCollectId;
      style(c.id, "bottom", "auto");
      style(c.id, "top", px(top));
      style(c.id, "right", px(kStackRight));
      style(c.id, "width", px(narrow ? kMobileAutoCollectWidth : kButtonWidth));
      style(c.id, "height", px(kButtonHeight));
      lastTop = top;
      // After a button at 26 the next one goes to 66, or to 78 if the first was the sacrifice
      // button.
      top += c.id == kSacrificeReadyId ? kGapAfterSacrifice : kStackGap;
    }
    if (!isBar) {
      const ToggleState state = c.rule.toggle ? c.rule.toggle() : ToggleState::None;
      // At most one of the three state classes stays on; None clears them all.
      for (ToggleState s : {ToggleState::On, ToggleState::Off, ToggleState::Active}) {
        cls(c.id, toggleStateClass(s), s == state);
      }
    }
    if (!c.shown || force) {
      // Buttons that appear in the same pass start 0, 100, 200 ms and so on after it. Those
      // already shown do not count.
      setFloatingButtonVisibility(c.id, true, force ? 0 : kStaggerMs * newlyShown);
      ++newlyShown;
    }
  }

  // The pinned column goes below the last button of the top stack: with that at 66 it starts at 66
  // + 32 + 8 = 106, which the rod tracker raises to 114. With no top button it starts at 26.
  pinnedTop_ = lastTop ? *lastTop + kButtonHeight + kPinnedGap : kStackTop;
  if (facts.nextRodTrackerPresent) pinnedTop_ = std::max(pinnedTop_, kPinnedTopWithRod);
  placePinnedColumn();

  if (facts.mobileLayout && host_.viewportWidth) {
    const double w = host_.viewportWidth();
    // A viewport 450 wide gives width 99, so t is 11/24, about 0.46, and height and font size
    // round to 30 and 11. A width that is not finite counts as 0 and ends at the minimum of 88.
    const double width = std::clamp(std::round((std::isfinite(w) ? w : 0) * 0.22), 88.0, 112.0);
    const double t = (width - 88) / 24;  // 0..1 across the width range
    style("game-area", "--mobile-floating-control-width", px(width));
    style("game-area", "--mobile-floating-control-height", px(std::round(28 + 4 * t)));
    style("game-area", "--mobile-floating-control-font-size", px(std::round(9 + 4 * t)));
  }
}

void FloatingButtonLayout::placePinnedColumn() {
  if (!dom_.exists(kPinnedColumnId)) {
    // Forgets what was written to a column that is gone, so a new one with the same id gets both
    // styles.
    styles_.erase(std::string(kPinnedColumnId));
    return;
  }
  style(kPinnedColumnId, "top", px(pinnedTop_));
  style(kPinnedColumnId, "right", px(kStackRight));
}

}  // namespace qwib
