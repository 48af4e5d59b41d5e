/*
 * Draws Dave's window as markup and turns clicks and hovers on it into calls on the dove. The
 * frame drives it through the callbacks given in the constructor: it asks render for the content
 * and passes events to onAction and onHover. Buttons carry their meaning in data attributes, which
 * the handlers read back, so the names written in the render methods and those compared in the
 * handlers must stay the same. The window itself holds just the hovered instinct and the chosen
 * spend amount; the other figures are read from the dove on each render.
 */
#include "game/companions/dave_window.h"

#include <algorithm>
#include <cmath>

#include "game/base/ascii.h"
#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/companions/collared_dove.h"
#include "game/companions/collared_dove_state.h"
#include "game/i18n/localization.h"
#include "game/i18n/text_format.h"

namespace qwib {

namespace {

// In the order of kDaveInstincts, since renderReqwib indexes both arrays with the same i.
constexpr const char* kDaveInstinctNameKeys[] = {"dave.reqwibScavenger", "dave.reqwibSweep", "dave.reqwibGilded"};

// Keeps just the text of the formatted result.
std::string daveFormat(std::string_view key, TextValues values) { return formatText(key, values).text; }

// The effect line of an instinct with this many points.
std::string daveInstinctEffect(std::string_view name, double points) {
  // Three points read as +90%. The factor matches the 0.3 per point that collaredDoveStats gives
  // to speed, so the two must change together.
  if (name == "scavenger")
    return translateText("dave.reqwibMoveBonus") + " +" + js::numberToString(std::round(30 * points)) + "% " +
           asciiUpper(translateText("dave.stormBonusShort"));
  // Two points read as +40. Names other than scavenger and sweep reach the last line, where two
  // points read as x3.00.
  if (name == "sweep") return translateText("dave.reqwibSweepBonus") + " +" + js::numberToString(20 * points);
  return translateText("dave.reqwibGoldBonus") + " x" + js::toFixed(1 + points, 2);
}

void daveButton(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label) {
  b.open("button").attr("type", "button").attr("class", cls).attr("data-action", action).text(label).close();
}

}  // namespace

// The frame is built from host_, not from the parameter, which has been moved from by then. This
// relies on host_ being declared before frame_ in the class, because members are initialised in
// that order. The callbacks capture this, which is one reason the window cannot be copied.
DaveWindow::DaveWindow(Browser& browser, CollaredDove& dove, DaveWindowHost host)
    : dove_(dove),
      host_(std::move(host)),
      frame_(browser,
             {std::string(kWindowId), "dave-window-header", "dave-window", "dave-", std::string(kPopoverId),
              std::string(kTriggerId), true},
             {[this] { return render(); }, [this](const std::string& action, DomEvent& e) { onAction(action, e); },
              nullptr, [this](DomEvent& e) { onHover(e); }, [this] { preview_.clear(); }, host_.bringToFront,
              host_.opacity, host_.setOpacity, host_.parentId}) {}

DaveWindow::~DaveWindow() = default;

// Starts from the current preview, so an event that does not concern an instinct button leaves it
// alone. The window is refreshed just when the preview really changes, not on each pointer event.
void DaveWindow::onHover(DomEvent& e) {
  const std::string action = e.dataValue("action").value_or("");
  std::string next = preview_;
  if (e.type == "pointerover" && action == "dave-instinct") next = e.dataValue("instinct").value_or("");
  if (e.type == "pointerout" && action == "dave-instinct") next.clear();
  if (next == preview_) return;
  preview_ = next;
  frame_.refresh();
}

void DaveWindow::onAction(const std::string& action, DomEvent& e) {
  bool changed = true;
  if (action == "dave-amount") {
    const std::string amount = e.dataValue("amount").value_or("1");
    // Text other than "10" and "0" counts as 1. A stored 0 stands for all points.
    spendAmount_ = amount == "10" ? 10 : amount == "0" ? 0 : 1;
    // The amount belongs to the window and not to the dove's record, so the host has nothing to
    // save.
    changed = false;
  } else if (action == "dave-seed") {
    dove_.purchaseDaveSeedTraining();
  } else if (action == "dave-instinct") {
    // The stored 0 for "all" is passed on as 100, the top of an instinct's range, because a
    // literal 0 would ask for no points.
    dove_.pressInstinct(e.dataValue("instinct").value_or(""), spendAmount_ > 0 ? spendAmount_ : 100);
  } else if (action == "dave-reset") {
    dove_.refundDaveReqwibInstincts();
  } else if (action == "dave-auto") {
    dove_.toggleDaveAutoReqwib();
  } else {
    // Unknown actions leave before the host is told of a change.
    return;
  }
  if (changed && host_.changed) host_.changed();
}

// Builds the whole content afresh each time, with the sections in the order they appear. It is
// const and works from the current record, so calling it has no effect on the dove.
Markup DaveWindow::render() const {
  MarkupBuilder b;
  frame_.header(b, translateText("dave.title"));
  if (frame_.helpOpen()) {
    b.open("div").attr("class", "dave-help");
    b.element("h3", translateText("dave.helpTitle"));
    b.element("p", translateText("dave.helpBody"));
    b.element("p", daveFormat("dave.reqwibDesc", {{"level", "100"}}));
    b.element("p", translateText("dave.levelBoostNote"));
    b.close();
  }
  renderSummary(b);
  renderSeeds(b);
  renderReqwib(b);
  renderMilestones(b);
  return b.build();
}

void DaveWindow::renderSummary(MarkupBuilder& b) const {
  const CollaredDoveState& d = dove_.record();
  const CollaredDoveStats stats = dove_.stats();
  // Falls back to the plain number text when the host gives no formatter.
  const auto num = [this](double v) { return host_.formatNum ? host_.formatNum(v) : js::numberToString(v); };
  b.open("div").attr("class", "dave-summary");
  b.open("div").attr("class", "dave-level-badge").text(translateText("ui.level") + " " + num(d.level)).close();
  // An xpNeeded of 0 gives an empty bar instead of a division by zero, and the clamp keeps surplus
  // xp from overflowing it. With 30 of 120 xp the width is 25.0%.
  const double fill = stats.xpNeeded > 0 ? std::clamp(d.xp / stats.xpNeeded, 0.0, 1.0) : 0;
  b.open("div").attr("class", "dave-xp-bar");
  b.open("div").attr("class", "dave-xp-fill").attr("style", "width:" + js::toFixed(100 * fill, 1) + "%").close();
  // Rounded down so that 99.7 of 100 does not read as complete.
  b.element("span", daveFormat("misc.xpProgress", {{"current", num(std::floor(d.xp))}, {"needed", num(stats.xpNeeded)}}));
  b.close();
  const auto metric = [&b](const std::string& label, const std::string& value) {
    b.open("div").attr("class", "dave-metric").element("span", label).element("strong", value).close();
  };
  b.open("div").attr("class", "dave-metrics");
  // The host's rate is per second, hence the 60; without a rate function the figure is 0.
  metric(translateText("dave.xpPerMinute"), js::toFixed(60 * (host_.xpPerSecond ? host_.xpPerSecond() : 0), 1));
  metric(translateText("dave.sweepSize"), num(stats.sweepSize));
  // Includes the level bonus as well as the instinct: level 100 with one gilded point gives 2 * 2,
  // shown as x4.00.
  metric(translateText("dave.gildedInstinct"), "x" + js::toFixed(stats.goldenPopcornMultiplier, 2));
  // Shows the gain over the base speed, so a multiplier of 1.3 reads as +30%.
  metric(translateText("dave.stormSense"), "+" + js::toFixed(100 * (stats.speedMultiplier - 1), 0) + "%");
  b.close();
  const bool maxed = dove_.isDaveMaxed();
  const std::string count = js::numberToString(d.reqwibCount);
  const std::string tip = (maxed ? translateText("misc.maxed") : translateText("dave.reqwibCountLabel")) + " " + count;
  b.open("div").attr("class", maxed ? "dave-reqwib-badge is-maxed" : "dave-reqwib-badge");
  b.attr("data-game-tooltip-title", tip);
  if (maxed) b.attr("style", "color:#a2d149");
  b.text(count).close();
  b.close();
}

void DaveWindow::renderSeeds(MarkupBuilder& b) const {
  const CollaredDoveState& d = dove_.record();
  const double level = d.seedTrainingLevel;
  const auto bonus = [](double l) {
    // Mirrors the 0.08 per level of xpGainMultiplier, as a percentage.
    return "+" + js::numberToString(std::round(8 * l)) + "% " + translateText("dave.scanRateShort");
  };
  const double cost = dove_.getDaveSeedTrainingCost(level);
  const bool affordable = dove_.canAffordDaveSeedTraining();
  b.open("div").attr("class", "dave-panel dave-seeds");
  b.open("div").attr("class", "dave-panel-title");
  b.element("span", translateText("dave.seedSnacks"));
  b.element("span", translateText("ui.level") + " " + js::numberToString(level));
  b.close();
  // Sets the present bonus beside that of the next level: at level 4 it reads +32% and then +40%.
  b.element("div", bonus(level) + " > " + bonus(level + 1));
  b.open("button").attr("type", "button").attr("data-action", "dave-seed");
  b.attr("class", affordable ? "qwib-btn success" : "qwib-btn expensive");
  b.attr("data-game-tooltip-title", translateText("dave.seedSnacksWarning"));
  b.attr("data-game-tooltip-desc", translateText("dave.seedSnacksDesc"));
  // Disabled as well as restyled, so an unaffordable level cannot be clicked.
  if (!affordable) b.attr("disabled");
  b.text(host_.formatNum ? host_.formatNum(cost) : js::numberToString(cost));
  b.open("span").attr("class", "currency-icon seed-icon").close();
  b.close();
  b.close();
}

void DaveWindow::renderReqwib(MarkupBuilder& b) const {
  const CollaredDoveState& d = dove_.record();
  const double unspent = d.unspentReqwibPoints;
  const bool maxed = dove_.isDaveMaxed();
  b.open("div").attr("class", "dave-panel dave-reqwib");
  b.open("div").attr("class", "dave-panel-title");
  b.element("span", translateText("dave.reqwibTitle"));
  b.open("span").attr("class", "dave-hint").attr("data-game-tooltip-desc", daveFormat("dave.reqwibDesc", {{"level", "100"}}));
  b.text("?").close();
  b.close();
  for (size_t i = 0; i < 3; ++i) {
    const std::string name = kDaveInstincts[i];
    // A copy, because doveInstinct takes a mutable reference and the record is const here. The
    // result is dereferenced unchecked, so each name in kDaveInstincts must be one that
    // doveInstinct knows.
    DoveInstincts instincts = d.instincts;
    const double points = *doveInstinct(instincts, name);
    double added = 0;
    if (preview_ == name) {
      const double amount = spendAmount_ > 0 ? spendAmount_ : unspent;
      // Previews what a press would add. With 5 unspent and an amount of 10 it is 5. With none
      // unspent it is 1 if a Reqwib is possible now, otherwise 0.
      added = unspent > 0 ? std::min(amount, unspent) : (dove_.canDaveReqwib() ? 1 : 0);
      // Keeps the preview within the cap of 100: at 97 points, 5 more show as 3. A full instinct
      // gets 0 and so no preview style.
      added = std::min(added, 100 - points);
    }
    std::string tip;
    // Unspent points come first, so a maxed dove that still has some is told to spend them. The
    // level progress is added just while the level is below the one a Reqwib needs.
    if (unspent > 0) {
      tip = daveFormat("dave.reqwibSpendAvailable", {{"count", js::numberToString(unspent)}});
    } else if (maxed) {
      tip = translateText("dave.reqwibMaxed");
    } else {
      tip = daveFormat("dave.reqwibSpendProgress", {{"level", "100"}});
      if (d.level < CollaredDove::kReqwibLevel)
        tip += " " + daveFormat("dave.reqwibLevelProgress",
                                {{"current", js::numberToString(d.level)}, {"level", "100"}});
    }
    b.open("div").attr("class", added > 0 ? "dave-instinct is-preview" : "dave-instinct");
    b.attr("data-instinct-row", name);
    b.element("span", translateText(kDaveInstinctNameKeys[i]));
    b.element("strong", js::numberToString(points + added));
    b.element("span", daveInstinctEffect(name, points + added));
    b.open("button").attr("type", "button").attr("class", "qwib-btn dave-instinct-btn");
    b.attr("data-action", "dave-instinct").attr("data-instinct", name).attr("data-game-tooltip-desc", tip);
    b.text("+").close();
    b.close();
  }
  b.open("div").attr("class", "dave-reqwib-actions");
  daveButton(b, "dave-reset", "qwib-btn dave-reset",
             unspent > 0 ? daveFormat("misc.resetInstinctsWithUnspent", {{"count", js::numberToString(unspent)}})
                         : translateText("misc.resetInstincts"));
  for (const auto& [amount, label] : {std::pair<const char*, std::string>{"1", "x1"}, {"10", "x10"},
                                      {"0", translateText("ui.buyMax")}}) {
    // Compares characters because amount is a C string, for which == would compare addresses. The
    // second character tells "10" from "1".
    const bool on = (spendAmount_ == 10 && amount[0] == '1' && amount[1] == '0') ||
                    (spendAmount_ == 1 && amount[0] == '1' && !amount[1]) || (spendAmount_ == 0 && amount[0] == '0');
    b.open("button").attr("type", "button").attr("class", on ? "qwib-btn dave-amount is-active" : "qwib-btn dave-amount");
    b.attr("data-action", "dave-amount").attr("data-amount", amount).text(label).close();
  }
  b.close();
  // The auto-Reqwib button is not drawn at all until this milestone is unlocked.
  if (dove_.isDaveMilestoneUnlocked("workRhythm")) {
    const bool on = d.autoReqwibEnabled.value_or(false);
    std::string label = translateText("dave.autoReqwibLabel") + ": ";
    if (on) {
      label += translateText("dave.autoReqwibOn");
      if (d.autoReqwibInstinct) label += " " + asciiUpper(*d.autoReqwibInstinct);
      label += " " + translateText("dave.autoReqwibTurnOff");
    } else {
      label += translateText("dave.autoReqwibOff") + " " +
               translateText(unspent > 0 ? "dave.autoReqwibAssignPointsFirst" : "dave.autoReqwibTurnOnShort");
    }
    b.open("button").attr("type", "button").attr("id", "dave-auto-reqwib");
    b.attr("class", on ? "qwib-btn is-on" : "qwib-btn is-off").attr("data-action", "dave-auto");
    // Unspent points block turning it on, and the label then asks to assign them first. Turning it
    // off stays possible whatever is unspent.
    if (!on && unspent > 0) b.attr("disabled");
    b.text(label).close();
  }
  b.close();
}

void DaveWindow::renderMilestones(MarkupBuilder& b) const {
  const CollaredDoveState& d = dove_.record();
  int reached = 0;
  for (const DaveMilestone& m : kDaveMilestones) reached += d.reqwibCount >= m.reqwibs ? 1 : 0;
  b.open("button").attr("type", "button").attr("id", kTriggerId).attr("class", "qwib-btn dave-milestones-trigger");
  b.attr("data-action", "dave-milestones");
  // The 8 is fixed text, so it must be kept in step with the length of kDaveMilestones.
  b.text(translateText("dave.milestonesTitle") + " " + std::to_string(reached) + " / 8").close();
  // The trigger above is drawn in either case; the list follows just while the popover is open.
  if (!frame_.popoverOpen()) return;
  b.open("div").attr("id", kPopoverId).attr("class", "dave-milestones-popover");
  for (const DaveMilestone& m : kDaveMilestones) {
    const std::string base = "dave.milestones." + std::string(m.id);
    const std::string count = js::numberToString(m.reqwibs);
    const bool done = d.reqwibCount >= m.reqwibs;
    // An unreached milestone shows the count it needs. A reached one reads as done, or as maxed if
    // it needs 100 or more.
    const std::string status = !done ? count : m.reqwibs >= 100 ? translateText("misc.maxed") : translateText("misc.done");
    b.open("div").attr("class", done ? "dave-milestone is-done" : "dave-milestone").attr("data-milestone", m.id);
    b.attr("data-game-tooltip-desc", daveFormat(base + ".description", {{"count", count}}));
    b.element("span", translateText(base + ".label")).element("strong", status).close();
  }
  b.close();
}

}  // namespace qwib
