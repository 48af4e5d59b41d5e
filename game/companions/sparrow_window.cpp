/*
 * Draws the sparrow window as markup and turns clicks and slider moves into calls on the flock.
 * build writes the whole structure and ends in patch, which fills in the numbers that change all
 * the time. A signature of the structural state, stored by build, lets refreshSparrowMenu choose
 * between the two: a full build replaces the input elements, so it is kept for real changes. The
 * listeners are added on the first open and stay until destruction, so the handlers filter by
 * target id and onClick checks that the window is open.
 */
#include "game/companions/sparrow_window.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/companions/sparrow_flock.h"
#include "game/i18n/localization.h"
#include "game/ui/windows/window_drag.h"

namespace qwib {
namespace {

// build writes these ids into the markup and the handlers compare event targets with them, so both
// sides must use the same constant. The header id also tells WindowDrag what to drag by.
constexpr std::string_view kSparrowHeaderId = "sparrow-menu-header";
constexpr std::string_view kSparrowGearId = "sparrow-menu-container-ui-config-btn";
constexpr std::string_view kSparrowConfigId = "sparrow-menu-container-ui-config-panel";
constexpr std::string_view kSparrowOpacityId = "sparrow-menu-container-ui-opacity-slider";
constexpr std::string_view kSparrowFeedSliderId = "sparrow-feed-rate-slider";
constexpr std::string_view kSparrowFeedFieldId = "sparrow-feed-rate-input";

std::string sparrowT(std::string_view key) { return translateText(key); }
std::string sparrowAmount(std::string_view key, const std::string& amount) {
  return formatText(key, {{"amount", amount}}).text;
}
std::string sparrowFixed(double value, int digits) { return js::toFixed(value, digits); }

// An element with an id, a class and a text.
void sparrowSpan(MarkupBuilder& b, std::string_view id, std::string_view cls, const std::string& text) {
  b.open("span");
  if (!id.empty()) b.attr("id", id);
  b.attr("class", cls).text(text).close();
}

void sparrowButton(MarkupBuilder& b, std::string_view id, std::string_view cls, const std::string& text,
                   bool enabled = true) {
  b.open("button").attr("type", "button").attr("id", id).attr("class", cls);
  if (!enabled) b.attr("disabled");
  b.text(text).close();
}

void sparrowLock(MarkupBuilder& b) {
  b.open("div").attr("class", "sparrow-lock-overlay");
  b.text(formatText("misc.requiresEvolutionN", {{"n", "2"}}).text).close();
}

// Maxed wins over the switch: a maxed toggle reads as maxed whether it is on or off.
std::string toggleText(std::string_view labelKey, bool on, bool maxed) {
  return sparrowT(labelKey) + ": " + sparrowT(maxed ? "misc.maxed" : on ? "ui.on" : "ui.off");
}

}  // namespace

// The browser, its dom and the flock are held by reference and must outlive the window. In the
// host, nodes, evolutionCount and nestAllowed are called without a check and have to be set; the
// sounds, save, opacity, z-index and xp rate callbacks may be empty.
SparrowWindow::SparrowWindow(Browser& browser, SparrowFlock& flock, SparrowWindowHost host)
    : browser_(browser), dom_(*browser.dom), flock_(flock), host_(std::move(host)) {}

// The listeners capture this, so they must not outlive the window object.
SparrowWindow::~SparrowWindow() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
}

bool SparrowWindow::isOpen() { return dom_.exists(kId); }

void SparrowWindow::toggleSparrowMenu() {
  if (isOpen()) {
    close();
  } else {
    open();
  }
}

// The drag goes first, while the elements it was given still exist. Clearing both flags makes the
// next open start without the guide and the config panel. The listeners are left in place for that
// next open.
void SparrowWindow::close() {
  if (drag_) drag_->destroy();
  drag_.reset();
  dom_.removeElement(kId);
  signature_.clear();
  guideOpen_ = configOpen_ = false;
}

void SparrowWindow::open() {
  // Opening twice does nothing, and without a game area there is no parent to attach to.
  if (isOpen() || !dom_.exists("game-area")) return;
  if (!dom_.createElement("game-area", "div", kId)) return;
  dom_.setAttribute(kId, "class", "qwib-hud-container companion-window sparrow-menu-container");
  dom_.setAttribute(kId, "role", "dialog");
  // The bottom left of the game area.
  dom_.setStyle(kId, "left", "20px");
  dom_.setStyle(kId, "bottom", "20px");
  if (host_.nextZIndex) dom_.setStyle(kId, "z-index", js::numberToString(host_.nextZIndex()));
  const double opacity = host_.opacity ? host_.opacity(kId) : 1;
  dom_.setStyle(kId, "opacity", js::numberToString(opacity));
  // The opacity is set twice, as a plain style and as a variable that style sheets can read. The
  // slider handler below must keep the two equal.
  dom_.setCssVariable(kId, "window-ui-opacity", js::numberToString(opacity));
  // close leaves the listeners registered, so a reopened window must not add them again: a second
  // click handler would flip each toggle twice and undo it.
  if (listeners_.empty()) {
    listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
    listeners_.push_back(dom_.addEventListener("input", [this](DomEvent& e) {
      if (e.targetId == kSparrowFeedSliderId) onFeedRateInput(e.targetId, false);
      // The slider works in percent and the host in fractions: 60 becomes 0.6, and anything below
      // 20 is raised to 20 so the window stays visible. The new opacity is applied directly and is
      // not part of the signature, so dragging the slider does not rebuild it under the pointer.
      if (e.targetId == kSparrowOpacityId) {
        const double value =
            std::clamp(js::stringToNumber(dom_.inputValue(kSparrowOpacityId).value_or("100")), 20.0, 100.0);
        // A value that is not finite is dropped before it reaches the style or the host.
        if (!std::isfinite(value)) return;
        dom_.setStyle(kId, "opacity", js::numberToString(value / 100));
        dom_.setCssVariable(kId, "window-ui-opacity", js::numberToString(value / 100));
        setText("sparrow-menu-container-ui-opacity-value", js::numberToString(std::round(value)) + "%");
        if (host_.setOpacity) host_.setOpacity(kId, value / 100);
      }
    }));
    // The typed field is read on change, not on input, so a half-typed number is not taken as the
    // rate.
    listeners_.push_back(dom_.addEventListener("change", [this](DomEvent& e) {
      if (e.targetId == kSparrowFeedFieldId) onFeedRateInput(e.targetId, true);
    }));
  }
  // The header that the drag is attached to exists only once build has written the markup.
  build();
  drag_ = std::make_unique<WindowDrag>(browser_, std::string(kSparrowHeaderId), std::string(kId), DragOptions{});
}

void SparrowWindow::setText(std::string_view id, const std::string& text) { dom_.setText(id, text); }

// Joins the state that shapes the markup into one string, to be compared with the one stored by
// the last build. Level and xp are left out because patch writes them. A new condition in build
// needs a part here too, or the window keeps its old structure until something else changes.
std::string SparrowWindow::buildSparrowMenuSignature() {
  const SparrowRecords r = flock_.records();
  const SparrowNodes nodes = host_.nodes();
  const double evo = host_.evolutionCount();
  std::string s;
  // Each flag adds a part even when it is off, so positions stay fixed: feeding alone gives
  // "feed|-|" and draining alone gives "-|drain|".
  const auto add = [&s](const std::string& part) { s += part + "|"; };
  add(js::numberToString(r.count));
  add(js::numberToString(r.reqwibs));
  add(r.feeding ? "feed" : "-");
  add(r.draining.value_or(false) ? "drain" : "-");
  add(r.autoMitosis.value_or(false) ? "am" : "-");
  add(r.autoReqwib.value_or(false) ? "ar" : "-");
  add(nodes.seedFeeder ? "sf" : "-");
  add(nodes.drainPower ? "dp" : "-");
  add(nodes.mitosis ? "mi" : "-");
  // Only the threshold matters to the markup, so going from evolution 2 to 3 causes no rebuild.
  add(evo >= 2 ? "e2" : "-");
  add(host_.nestAllowed() ? "nest" : "-");
  // Xp is not in the signature, but gaining enough of it can change the next action, and this part
  // then brings the rebuild that enables the action button.
  add(std::to_string(static_cast<int>(flock_.nextAction())));
  add(js::numberToString(r.feedRatePercent));
  for (const std::string& id : r.bird.milestonesReached.value_or(std::vector<std::string>{})) add(id);
  add(guideOpen_ ? "guide" : "-");
  add(configOpen_ ? "config" : "-");
  // build writes translated labels into the markup, so a language switch has to force a new one.
  add(getLanguage());
  return s;
}

// Replaces the window's whole content from the current records. The signature is taken first, so
// that the next refresh compares against the state this markup was made from.
void SparrowWindow::build() {
  signature_ = buildSparrowMenuSignature();
  SparrowRecords r = flock_.records();
  const SparrowNodes nodes = host_.nodes();
  const bool evo2 = host_.evolutionCount() >= 2;
  const bool nest = host_.nestAllowed();
  const SparrowMilestoneEffects effects = flock_.effects();
  MarkupBuilder b;

  b.open("div").attr("id", kSparrowHeaderId).attr("class", "companion-window-header sparrow-menu-header");
  sparrowSpan(b, "", "companion-window-title", sparrowT("sparrow.title"));
  sparrowButton(b, "sparrow-help-btn", "companion-window-help", "?");
  b.open("button").attr("type", "button").attr("id", kSparrowGearId).attr("class", "companion-window-gear");
  b.attr("title", sparrowT("misc.uiConfig")).attr("aria-label", sparrowT("misc.uiConfig")).text("\u2699").close();
  sparrowButton(b, "sparrow-close-btn", "companion-window-close", "X");
  b.close();

  // The panel starts from the host's opacity, so a rebuild shows what the slider last stored: 0.6
  // comes back as 60.
  if (configOpen_) {
    const double opacity = host_.opacity ? host_.opacity(kId) : 1;
    const std::string percent = js::numberToString(std::round(opacity * 100));
    b.open("div").attr("id", kSparrowConfigId).attr("class", "window-ui-config-panel");
    sparrowSpan(b, "", "window-ui-config-label", sparrowT("misc.uiOpacity"));
    b.open("input").attr("type", "range").attr("id", kSparrowOpacityId).attr("min", "20").attr("max", "100");
    b.attr("step", "2").attr("value", percent).close();
    sparrowSpan(b, "sparrow-menu-container-ui-opacity-value", "window-ui-config-value", percent + "%");
    b.close();
  }

  if (guideOpen_) {
    b.open("div").attr("id", "sparrow-guide").attr("class", "companion-window-guide");
    b.element("h3", sparrowT("misc.sparrowGuideTitle"));
    b.element("p", sparrowT("sparrow.guideIntro"));
    b.element("h4", sparrowT("misc.bestPractices"));
    b.open("ul").element("li", sparrowT("sparrow.guideTipLevels")).element("li", sparrowT("sparrow.guideTipKey"));
    b.close();
    b.close();
  }

  b.open("div").attr("class", "companion-window-body");
  // Summary.
  b.open("div").attr("class", "sparrow-summary");
  b.open("span").attr("class", "sparrow-level-badge").text(sparrowT("sparrow.levelShort") + " ");
  // Left empty on purpose: patch fills the level, the xp bar, the total and the rate as soon as
  // the markup is in place.
  sparrowSpan(b, "sparrow-level", "", "");
  b.close();
  b.open("div").attr("class", "sparrow-xp-bar");
  b.open("div").attr("id", "sparrow-xp-fill").attr("class", "sparrow-xp-fill").close();
  sparrowSpan(b, "sparrow-xp-text", "sparrow-xp-text", "");
  b.close();
  b.open("div").attr("class", "sparrow-stat-line");
  sparrowSpan(b, "", "sparrow-stat-label", sparrowT("misc.speedShort"));
  sparrowSpan(b, "", "sparrow-stat-value",
              formatText("misc.sparrowPerLevel",
                         {{"amount", "+" + js::numberToString(kSparrowSpeedGrowth) + " " + sparrowT("units.pxPerSec")}})
                  .text);
  b.close();
  b.open("div").attr("class", "sparrow-stat-line");
  sparrowSpan(b, "", "sparrow-stat-label", sparrowT("misc.sparrowTotalXp"));
  sparrowSpan(b, "sparrow-total-xp", "sparrow-stat-value", "");
  sparrowSpan(b, "sparrow-xp-rate", "sparrow-stat-rate", "");
  b.close();
  // This badge is written here and not by patch, which is why the Reqwib count is part of the
  // signature.
  b.open("span").attr("class", "sparrow-reqwib-badge");
  b.attr("data-game-tooltip-title",
         formatText("misc.migrationsLabel", {{"value", js::numberToString(r.reqwibs)}}).text);
  b.attr("data-game-tooltip-desc", sparrowT("sparrow.prestigeInfo"));
  b.text(js::numberToString(r.reqwibs)).close();
  b.close();

  if (nodes.seedFeeder) {
    b.open("div").attr("id", "sparrow-feeder-card").attr("class", "sparrow-card sparrow-feeder-card");
    b.open("div").attr("class", "sparrow-card-title").text(sparrowT("sparrow.seedFeederTitle"));
    b.open("span")
        .attr("class", "sparrow-card-help")
        .attr("data-game-tooltip-desc", sparrowT("sparrow.seedFeederHelp"));
    b.text("?").close();
    b.close();
    b.open("div").attr("class", "sparrow-stat-line");
    sparrowSpan(b, "sparrow-feed-seeds", "sparrow-feed-seeds", "");
    sparrowSpan(b, "sparrow-feed-xp", "sparrow-feed-xp", "");
    sparrowSpan(b, "sparrow-feed-state", "sparrow-feed-state", "");
    b.close();
    // The slider and the number field start from the same stored rate. onFeedRateInput keeps them
    // equal afterwards.
    const std::string rate = js::numberToString(r.feedRatePercent);
    b.open("div").attr("class", "sparrow-feed-rate");
    b.open("input").attr("type", "range").attr("id", kSparrowFeedSliderId).attr("min", "1").attr("max", "100");
    b.attr("step", "1").attr("value", rate).close();
    b.open("input").attr("type", "number").attr("id", kSparrowFeedFieldId).attr("min", "1").attr("max", "100");
    b.attr("step", "1").attr("value", rate).close();
    sparrowSpan(b, "", "sparrow-feed-rate-unit", "%");
    b.close();
    sparrowButton(b, "sparrow-feed-btn", r.feeding ? "qwib-btn danger" : "qwib-btn success",
                  sparrowT(r.feeding ? "misc.stop" : "sparrow.feed"));
    b.close();
  }

  if (nodes.drainPower) {
    b.open("div").attr("id", "sparrow-resonance-card").attr("class", "sparrow-card sparrow-resonance-card");
    b.open("div").attr("class", "sparrow-card-title").text(sparrowT("sparrow.resonance"));
    b.open("span")
        .attr("class", "sparrow-card-help")
        .attr("data-game-tooltip-title", sparrowT("misc.howResonanceWorks"));
    b.attr("data-game-tooltip-desc",
           sparrowT("sparrow.resonanceHelpDrain") + " " + sparrowT("sparrow.resonanceHelpPower"));
    b.text("?").close();
    b.close();
    b.open("div").attr("class", "sparrow-stat-line");
    sparrowSpan(b, "", "sparrow-stat-label", sparrowT("misc.popcornSeedsMultiplier"));
    sparrowSpan(b, "sparrow-resonance-multiplier", "sparrow-stat-value", "");
    b.close();
    b.open("div").attr("class", "sparrow-stat-line");
    sparrowSpan(b, "", "sparrow-stat-label", sparrowT("misc.sacrificedLabel"));
    sparrowSpan(b, "sparrow-resonance-total", "sparrow-stat-value", "");
    b.close();
    const bool draining = r.draining.value_or(false);
    // Below evolution 2 the card is still shown, but with the button disabled and the lock text
    // added at its end.
    sparrowButton(b, "sparrow-drain-btn", draining ? "qwib-btn danger" : "qwib-btn success",
                  sparrowT(draining ? "sparrow.stopDraining" : "sparrow.startDraining"), evo2);
    sparrowSpan(b, "", "sparrow-drain-status",
                sparrowT(draining ? "sparrow.drainingStatus" : "sparrow.convertXpToPower"));
    if (!evo2) sparrowLock(b);
    b.close();
  }

  if (nodes.mitosis) {
    // A full flock switches the whole card from mitosis to Reqwib: the target, the bar's class,
    // the notes and the button label all follow this flag.
    const bool full = r.count >= kSparrowMaxFlock;
    const SparrowFlock::Action action = flock_.nextAction();
    b.open("div").attr("id", "sparrow-mitosis-card").attr("class", "sparrow-card sparrow-mitosis-card");
    b.open("div").attr("class", "sparrow-card-title").text(sparrowT("sparrow.mitosisButton"));
    b.open("span").attr("class", "sparrow-card-help").attr("data-game-tooltip-title", sparrowT("misc.howMitosisWorks"));
    b.attr("data-game-tooltip-desc", sparrowT("sparrow.mitosisHelp"));
    b.text("?").close();
    b.close();
    const auto flockLabel = [](double n) {
      return js::numberToString(n) + " " + sparrowT(n == 1 ? "sparrow.sparrowSingular" : "sparrow.sparrowCount");
    };
    b.open("div").attr("class", "sparrow-flock-line");
    sparrowSpan(b, "sparrow-flock-now", "", flockLabel(r.count));
    sparrowSpan(b, "", "sparrow-arrow", "->");
    // A flock that is not full shows its doubled size, capped at the maximum, so 2 leads to 4. A
    // full one shows the number of the next Reqwib instead: after 2 of them it shows 3.
    sparrowSpan(b, "sparrow-flock-next", "",
                full ? js::numberToString(r.reqwibs + 1) + " " + sparrowT("sparrow.reqwib")
                     : flockLabel(std::min(kSparrowMaxFlock, 2 * r.count)));
    b.close();
    b.open("div").attr("class", full ? "sparrow-mitosis-bar is-gold" : "sparrow-mitosis-bar");
    b.open("div").attr("id", "sparrow-mitosis-fill").attr("class", "sparrow-mitosis-fill").close();
    sparrowSpan(b, "sparrow-mitosis-text", "sparrow-mitosis-text", "");
    b.close();
    // Previews what one more Reqwib brings by evaluating both factors at n and at n + 1. Once the
    // respawn factor is maxed, its arrow gives way to the maxed word, while the xp factor keeps
    // its own.
    if (full && nest) {
      const double n = r.reqwibs;
      const bool maxed = sparrowRespawnMaxed(n);
      b.open("div").attr("id", "sparrow-reqwib-preview").attr("class", "sparrow-reqwib-preview");
      b.text(formatText("sparrow.xpFactor", {{"value", sparrowFixed(sparrowReqwibXpFactor(n), 2)}}).text + " -> " +
             sparrowFixed(sparrowReqwibXpFactor(n + 1), 2) + "  ");
      b.text(formatText("sparrow.respawnFactor", {{"value", sparrowFixed(sparrowRespawnFactor(n), 2)}}).text +
             (maxed ? " " + sparrowT("misc.maxed") : " -> " + sparrowFixed(sparrowRespawnFactor(n + 1), 2)));
      b.close();
    } else if (full) {
      b.element("div", sparrowT("misc.reqwibLockedUnlockNestTier1"));
    }
    // The factors already earned, without a preview. They are skipped before the first Reqwib and
    // when a Reqwib is the next action.
    if (r.reqwibs > 0 && action != SparrowFlock::Action::Reqwib) {
      b.open("div").attr("class", "sparrow-reqwib-factors");
      b.text(formatText("sparrow.xpFactor", {{"value", sparrowFixed(sparrowReqwibXpFactor(r.reqwibs), 2)}}).text +
             "  " +
             formatText("sparrow.respawnFactor", {{"value", sparrowFixed(sparrowRespawnFactor(r.reqwibs), 2)}}).text);
      b.close();
    }
    // Three cases, here and for the label below: not full, full with the nest allowed, and full
    // with the nest still locked.
    b.element("div", sparrowT(!full  ? "misc.mitosisResetsLevel"
                              : nest ? "misc.resetsAllSparrowProgress"
                                     : "misc.unlockNestTier1ForReqwib"));
    const std::string label = !full  ? sparrowT("sparrow.mitosisButton")
                              : nest ? sparrowT("misc.reqwibSparrow")
                                     : sparrowT("misc.reqwibLocked");
    b.open("button")
        .attr("type", "button")
        .attr("id", "sparrow-action-btn")
        .attr("class", "qwib-btn sparrow-action-btn");
    if (full)
      b.attr("data-game-tooltip-desc",
             sparrowT("sparrow.prestigeInfo") + " " + sparrowT("misc.resetsAllSparrowProgress"));
    // The button follows the flock's own answer, so it is enabled only when performAction is
    // expected to do something.
    if (action == SparrowFlock::Action::None) b.attr("disabled");
    b.text(label).close();
    const bool maxed = sparrowRespawnMaxed(r.reqwibs);
    sparrowButton(b, "sparrow-auto-mitosis-btn",
                  r.autoMitosis.value_or(false) ? "qwib-btn sparrow-toggle is-on" : "qwib-btn sparrow-toggle is-off",
                  toggleText("sparrow.autoMitosis", r.autoMitosis.value_or(false), false), effects.autoMitosis);
    // When respawn is maxed the toggle can be switched off but not on again: maxed and on stays
    // enabled, maxed and off is disabled. Without the effect that grants it, it is disabled in
    // both cases.
    sparrowButton(b, "sparrow-auto-reqwib-btn",
                  r.autoReqwib.value_or(false) ? "qwib-btn sparrow-toggle is-on" : "qwib-btn sparrow-toggle is-off",
                  toggleText("sparrow.autoReqwib", r.autoReqwib.value_or(false), maxed),
                  effects.autoReqwib && (!maxed || r.autoReqwib.value_or(false)));
    b.close();
  }

  // Milestones.
  b.open("div").attr("id", "sparrow-milestones-card").attr("class", "sparrow-card sparrow-milestones-card");
  b.open("div").attr("class", "sparrow-card-title").attr("data-game-tooltip-desc", sparrowT("sparrow.milestonesHelp"));
  b.text(sparrowT("sparrow.milestonesTitle")).close();
  // A record without a list is shown as having no milestone reached.
  const std::vector<std::string> reached = r.bird.milestonesReached.value_or(std::vector<std::string>{});
  for (const SparrowMilestone& m : sparrowMilestones()) {
    const bool done = std::find(reached.begin(), reached.end(), m.id) != reached.end();
    // The text keys are made from the milestone id, so a new milestone needs a ".label" and a
    // ".description" entry under its id.
    const std::string base = "sparrow.milestones." + std::string(m.id);
    b.open("div")
        .attr("class", done ? "sparrow-milestone is-reached" : "sparrow-milestone")
        .attr("data-milestone", m.id);
    sparrowSpan(b, "", "sparrow-milestone-label", sparrowT(base + ".label"));
    sparrowSpan(b, "", "sparrow-milestone-desc", sparrowT(base + ".description"));
    sparrowSpan(b, "", "sparrow-milestone-state", sparrowT(done ? "sparrow.milestoneReached" : "ui.locked"));
    b.close();
  }
  if (!evo2) sparrowLock(b);
  b.close();
  b.close();  // body

  // The markup has to be in place before patch runs, since patch finds its targets by id.
  dom_.setMarkup(kId, b.build());
  patch();
}

// Writes the changing numbers into existing elements and leaves the structure alone, so inputs
// keep their state between refreshes.
void SparrowWindow::patch() {
  const SparrowRecords r = flock_.records();
  // At least 40 even at level 0, so the division below is sound. At level 5 the need is 200, and
  // 50 xp gives a width of 25.0%; xp beyond the need stops at 100%.
  const double need = sparrowXpForLevel(r.bird.level);
  setText("sparrow-level", js::numberToString(r.bird.level));
  setText("sparrow-xp-text", formatNumber(std::floor(r.bird.xp)) + " / " + formatNumber(need));
  dom_.setStyle("sparrow-xp-fill", "width", sparrowFixed(std::clamp(r.bird.xp / need, 0.0, 1.0) * 100, 1) + "%");
  const double total = sparrowTotalValue(r.bird.level, r.bird.xp);
  setText("sparrow-total-xp", formatNumber(std::floor(total)));
  // The host gives a rate per second and the window shows it per minute, rounded down: 0.51
  // becomes 30. Without a rate callback it shows 0.
  const double perSecond = host_.xpPerSecond ? host_.xpPerSecond() : 0;
  setText("sparrow-xp-rate", "+" + sparrowAmount("misc.xpPerMinute", formatNumber(std::floor(perSecond * 60))));
  if (host_.nodes().seedFeeder) {
    // One rate drives both figures: at 20 seeds per second and 3 xp per seed, the card shows 20
    // spent and 60 gained.
    const double rate = flock_.seedFeedRate();
    setText("sparrow-feed-seeds", "-" + formatNumber(rate) + "/s");
    setText("sparrow-feed-xp", sparrowAmount("misc.xpPerSecond", formatNumber(rate * flock_.xpPerSeed())));
    const std::string state = flock_.feederState();
    // The state name is used twice, as the end of a translation key and as the card's data-state
    // attribute, so a new feeder state needs a text as well.
    setText("sparrow-feed-state", sparrowT("sparrow.feeder_" + state));
    dom_.setAttribute("sparrow-feeder-card", "data-state", state);
  }
  setText("sparrow-resonance-multiplier", sparrowFixed(flock_.drainMultiplier(), 2) + "x");
  setText("sparrow-resonance-total", formatNumber(std::floor(r.resonance.value_or(0))) + " XP");
  // The requirement depends on the flock size and on the flock's mitosisNeed effect. It is
  // measured against the total value and not against the xp within the current level.
  const double requirement = sparrowMitosisRequirement(r.count, flock_.effects().mitosisNeed);
  dom_.setStyle("sparrow-mitosis-fill", "width",
                sparrowFixed(std::clamp(total / requirement, 0.0, 1.0) * 100, 1) + "%");
  setText("sparrow-mitosis-text",
          formatNumber(std::floor(total)) + " / " + formatNumber(requirement) + " " + sparrowT("sparrow.xpWord"));
}

void SparrowWindow::refreshSparrowMenu() {
  if (!isOpen()) return;
  if (buildSparrowMenuSignature() != signature_) {
    build();
  } else {
    patch();
  }
}

// Adds up frame time and refreshes at most once per call. The timer restarts at zero without
// carrying the remainder: steps of 0.1 refresh on every third call. Time does not add up while the
// window is closed.
bool SparrowWindow::run(double dt) {
  if (!isOpen()) return true;
  timer_ += dt;
  if (timer_ < kRefreshSeconds) return true;
  timer_ = 0;
  refreshSparrowMenu();
  return true;
}

// Serves both inputs: the slider reports while it moves (committed is false), the number field
// once its entry is finished (committed is true).
void SparrowWindow::onFeedRateInput(const std::string& id, bool committed) {
  // Text, 0 or above 100 keep the stored rate.
  const bool taken = flock_.setFeedRatePercent(js::stringToNumber(dom_.inputValue(id).value_or("")));
  if (committed) {
    // The fields are built again from the stored rate (a refused entry shows it again).
    build();
    return;
  }
  // Copies the accepted rate into the number field. It is read back from the records, so the field
  // shows what the flock stored.
  if (taken) dom_.setAttribute(kSparrowFeedFieldId, "value", js::numberToString(flock_.records().feedRatePercent));
  // The rate is part of the signature. Without this update the next refresh would see a change and
  // rebuild, replacing the slider in the middle of a drag.
  signature_ = buildSparrowMenuSignature();
  patch();
}

// Receives clicks from outside the window too. A branch that changes something falls through to
// the build at the end; the early returns are for clicks that need no build.
void SparrowWindow::onClick(DomEvent& e) {
  const std::string& id = e.targetId;
  if (!isOpen()) return;
  // A click elsewhere closes the config panel. The gear is excepted because its own branch flips
  // the flag: closing here first would make that branch open the panel again.
  if (configOpen_ && id != kSparrowGearId && id != kSparrowOpacityId && id != kSparrowConfigId &&
      !dom_.eventTargetClosest("#sparrow-menu-container-ui-config-panel")) {
    configOpen_ = false;
    // A sparrow- id goes on to its branch below. If that branch does not build, the changed flag
    // differs from the stored signature and the next refresh removes the panel.
    if (!id.starts_with("sparrow-")) {
      build();
      return;
    }
  }
  if (!id.starts_with("sparrow-")) return;
  bool rebuild = true;
  if (id == "sparrow-close-btn") {
    if (host_.clickSound) host_.clickSound();
    // Returns at once, because the build at the end would write into a window that has just been
    // removed.
    close();
    return;
  } else if (id == "sparrow-help-btn") {
    guideOpen_ = !guideOpen_;
  } else if (id == kSparrowGearId) {
    configOpen_ = !configOpen_;
  } else if (id == "sparrow-feed-btn") {
    flock_.toggleFeeding();
    if (host_.save) host_.save();
  } else if (id == "sparrow-drain-btn") {
    // Goes by the current evolution count, whatever the button looked like when it was last built.
    if (host_.evolutionCount() < 2) return;
    flock_.toggleDraining();
    if (host_.clickSound) host_.clickSound();
    if (host_.save) host_.save();
  } else if (id == "sparrow-action-btn") {
    // The flock decides what happens and reports it. None means nothing changed, so there is no
    // sound, save or rebuild.
    const SparrowFlock::Action done = flock_.performAction();
    if (done == SparrowFlock::Action::None) return;
    if (done == SparrowFlock::Action::Reqwib && host_.evolutionSound) host_.evolutionSound();
    if (done == SparrowFlock::Action::Mitosis && host_.clickSound) host_.clickSound();
    if (host_.save) host_.save();
  } else if (id == "sparrow-auto-mitosis-btn") {
    // A missing setting counts as off, so the first click turns it on.
    flock_.setAutoMitosis(!flock_.records().autoMitosis.value_or(false));
  } else if (id == "sparrow-auto-reqwib-btn") {
    flock_.setAutoReqwib(!flock_.records().autoReqwib.value_or(false));
  } else {
    // Other elements with the prefix, such as the feed slider, must not trigger a build, which
    // would replace the input being used.
    rebuild = false;
  }
  if (rebuild) build();
}

}  // namespace qwib
