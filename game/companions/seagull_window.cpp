/*
 * Draws a fleet of gulls as a markup tree and turns clicks on that tree back into calls on the
 * fleet. The frame calls render() for the content and act() for clicks; the two meet in the
 * data-action, data-gull and similar attributes, so a name written by a render method must match
 * the one act() reads. Fleet state is read afresh on each render and changed only through
 * SeagullFleet methods. The window itself keeps just the open picker and the forecast route, and
 * both are checked against the fleet before they are used as an index or drawn.
 */
#include "game/companions/seagull_window.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/companions/seagull_fleet.h"
#include "game/companions/seagull_state.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/rod_catalogue.h"
#include "game/fishing/tackle_catalogue.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

std::string gullText(std::string_view key, TextValues values) { return formatText(key, values).text; }

// "45s", "12m 05s", "3h 07m".
std::string gullTimeLeft(double ms) {
  const double total = std::isfinite(ms) && ms > 0 ? std::ceil(ms / 1000) : 0;
  const int h = static_cast<int>(std::floor(total / 3600));
  const int m = static_cast<int>(std::floor((total - h * 3600.0) / 60));
  const int s = static_cast<int>(total - h * 3600.0 - m * 60.0);
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (h > 0) return std::to_string(h) + "h " + two(m) + "m";
  if (m > 0) return std::to_string(m) + "m " + two(s) + "s";
  return std::to_string(s) + "s";
}

// A rarity other than the two named ones falls through to grey, so a new rarity needs its own case
// here to stand out.
std::string_view gullForecastColor(std::string_view rarity) {
  return rarity == "legendary" ? "#f1c40f" : rarity == "rare" ? "#3498db" : "#bdc3c7";
}

// An empty id gives an empty name here, while the bait version below gives the "none equipped"
// label, because a bait slot may be empty.
std::string gullRodName(std::string_view id) { return id.empty() ? std::string() : translateText(rodNameKey(id)); }
std::string gullBaitName(std::string_view id) {
  return id.empty() ? translateText("misc.noneEquippedLabel") : translateText(tackleNameKey(id));
}

// A data-gull value: a whole number of the fleet, else -1 (a forged one does nothing).
int gullIndexOf(const DomEvent& e, int count) {
  // The attribute is text, so it is parsed as a number and then checked. With two gulls "1" gives
  // 1, while "1.5", "2", "-1" and "abc" give -1. Callers may use a result of 0 or more as a gull
  // index.
  const double value = js::stringToNumber(e.dataValue("gull").value_or(""));
  if (!std::isfinite(value) || value != std::floor(value) || value < 0 || value >= count) return -1;
  return static_cast<int>(value);
}

// Builds a button that carries no gull index, so it suits actions that act() handles before it
// looks at the gull.
void gullButton(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label) {
  b.open("button").attr("type", "button").attr("class", cls).attr("data-action", action).text(label).close();
}

}  // namespace

// frame_ is declared last in the class, so host_ is already filled when its callbacks are copied
// here; they must come from host_, since the parameter has been moved from. The lambdas hold
// `this`, which is why the window can't be copied.
SeagullWindow::SeagullWindow(Browser& browser, SeagullFleet& fleet, SeagullWindowHost host)
    : fleet_(fleet),
      host_(std::move(host)),
      frame_(browser,
             {std::string(kWindowId), std::string(kHeaderId), "seagull-window", "seagull-", std::string(kPopoverId),
              std::string(kTriggerId), false},
             {[this] { return render(); },
              [this](const std::string& action, DomEvent& e) {
                // Host notification depends on act() returning true, so switching the forecast
                // strip or opening a picker doesn't trigger it. The callback is optional and is
                // tested before the call.
                if (act(action, e) && host_.changed) host_.changed();
              },
              host_.clickSound, nullptr, [this] { pickerGull_ = -1; }, host_.bringToFront, host_.opacity,
              host_.setOpacity, host_.parentId}) {}

SeagullWindow::~SeagullWindow() = default;

// Branches fall in two groups: fleet-wide actions first, which ignore the gull index, then
// per-gull actions behind the `gull < 0` test. A new action that needs a gull must go below that
// test. Branches that touch only window members reach the final `return false`.
bool SeagullWindow::act(const std::string& action, DomEvent& e) {
  const int gull = gullIndexOf(e, fleet_.gullCount());
  if (action == "seagull-forecast-next") {
    const std::vector<int> routes = routesInUse();
    auto it = std::find(routes.begin(), routes.end(), forecastRoute_);
    // Steps to the next route in use and wraps round. With routes {0, 2}, 0 leads to 2 and 2 leads
    // back to 0. The first test stops the increment when the shown route is no longer in the list,
    // and front() is valid because routesInUse() doesn't return an empty list.
    forecastRoute_ = it == routes.end() || ++it == routes.end() ? routes.front() : *it;
  } else if (action == "seagull-frenzy") {
    return fleet_.activateSeagullFrenzy();
  } else if (action == "seagull-migrate") {
    return fleet_.migrateSeagull();
  } else if (action == "seagull-auto") {
    return fleet_.setAutoReqwib(!fleet_.state().autoReqwibEnabled);
  } else if (gull < 0) {
    // From here on `gull` is a valid index, so the branches below pass it on without testing it
    // again.
    return false;
  } else if (action == "seagull-doctrine") {
    return fleet_.queueSeagullDoctrine(gull, e.dataValue("doctrine").value_or(""));
  } else if (action == "seagull-route") {
    const std::string route = e.dataValue("route").value_or("");
    const SeagullRoute* row = findSeagullRoute(route);
    // An unknown id gives no row, so the null test must come before the dereference. Availability
    // is checked here as well as in renderGull, which disables the button, so the click doesn't
    // rely on what was drawn.
    if (!row || !fleet_.isRouteAvailable(*row)) return false;
    return fleet_.setSeagullGullRoute(gull, route);
  } else if (action == "seagull-picker") {
    // Values other than "bait" count as "rod", which keeps pickerKind_ to the two strings
    // renderPicker compares with.
    const std::string kind = e.dataValue("picker").value_or("") == "bait" ? "bait" : "rod";
    const bool same = pickerGull_ == gull && pickerKind_ == kind;
    // Clicking the toggle of the open list closes it. Another gull or kind replaces it, since one
    // index and one kind describe the open list for the whole window.
    pickerGull_ = same ? -1 : gull;
    pickerKind_ = kind;
  } else if (action == "seagull-rod") {
    // Closes the list before applying the choice, so it closes even when the fleet reports no
    // change.
    pickerGull_ = -1;
    return fleet_.setGullRod(gull, e.dataValue("rod").value_or(""));
  } else if (action == "seagull-bait") {
    pickerGull_ = -1;
    // An empty data-bait is a real choice, the "no bait" option from renderPicker. A missing
    // attribute therefore becomes "-", to keep it apart from that choice.
    return fleet_.setGullBait(gull, e.dataValue("bait").value_or("-"));
  }
  return false;
}

// Lists route indexes without repeats, in order of first use: gulls on routes 2, 0 and 2 give {2,
// 0}. It uses the effective route, which can differ from the routeId stored in the gull.
std::vector<int> SeagullWindow::routesInUse() {
  std::vector<int> routes;
  for (int i = 0; i < fleet_.gullCount(); ++i) {
    const SeagullRoute& route = fleet_.effectiveRoute(i);
    // The index comes from pointer distance, so effectiveRoute() must return a reference to an
    // element of SEAGULL_ROUTES. A reference to a copy would make the subtraction meaningless.
    const int index = static_cast<int>(&route - SEAGULL_ROUTES);
    if (std::find(routes.begin(), routes.end(), index) == routes.end()) routes.push_back(index);
  }
  // Keeps the result non-empty, which act() and renderForecast() need because they call front()
  // without a test.
  if (routes.empty()) routes.push_back(0);
  return routes;
}

// Builds the whole content on each call, with the sections in display order. It isn't purely a
// read: renderForecast may correct forecastRoute_ on the way.
Markup SeagullWindow::render() {
  MarkupBuilder b;
  frame_.header(b, translateText("seagull.title"));
  if (frame_.helpOpen()) {
    b.open("div").attr("class", "seagull-help");
    b.element("h3", translateText("seagull.bridgeFirstFleetTitle"));
    b.element("p", translateText("seagull.bridgeFirstFleetBody"));
    b.close();
  }
  renderSummary(b);
  renderCommands(b);
  for (int i = 0; i < fleet_.gullCount(); ++i) renderGull(b, i);
  renderMilestones(b);
  return b.build();
}

void SeagullWindow::renderSummary(MarkupBuilder& b) {
  const SeagullState& s = fleet_.state();
  // Without a host formatter, numbers fall back to their plain JavaScript text form.
  const auto num = [this](double v) { return host_.formatNum ? host_.formatNum(v) : js::numberToString(v); };
  b.open("div").attr("id", "seagull-summary").attr("class", "seagull-summary");
  b.open("div").attr("class", "seagull-level-badge").text(translateText("ui.level") + " " + num(s.level)).close();
  const bool maxed = s.level >= fleet_.maxLevel();
  const double need = seagullXpToNext(s.level);
  // A fleet at the top level shows a full bar whatever its XP. Otherwise the share is clamped to
  // 0..1, and a requirement of zero or less gives an empty bar instead of a division by zero. For
  // example, 30 XP of 120 gives 0.25, written as "25.0%".
  const double fill = maxed ? 1 : need > 0 ? std::clamp(s.xp / need, 0.0, 1.0) : 0;
  b.open("div").attr("class", "seagull-xp-bar");
  b.open("div").attr("class", "seagull-xp-fill");
  b.attr("style", "width:" + js::toFixed(100 * fill, 1) + "%;background:" + (maxed ? "#ffd700" : "#3498db")).close();
  // XP is floored, so the text doesn't show a point before it is fully earned.
  frame_.liveText(b, "span", "seagull-xp-text", "",
           maxed ? translateText("misc.ready")
                 : gullText("misc.xpProgress", {{"current", num(std::floor(s.xp))}, {"needed", num(need)}}));
  b.close();
  const double m = s.migrationCount;
  // Bonuses are shown as linear in the migration count: a rate of 0.05 with 3 migrations gives
  // "+15%". Rounding hides small fractions, so a tiny rate may show as "+0%".
  const auto percent = [m](double per) { return "+" + js::numberToString(std::round(m * per * 100)) + "%"; };
  b.open("div").attr("class", "seagull-bonuses");
  b.element("span", translateText("misc.speedShort") + " " + percent(fleet_.getSeagullMigrationSpeedPerMigration()));
  b.element("span", translateText("misc.rareShort") + " " + percent(fleet_.getSeagullMigrationRarePerMigration()));
  b.element("span", "XP " + percent(fleet_.getSeagullMigrationXPPerMigration()));
  b.close();
  renderForecast(b);
  b.open("div").attr("class", "seagull-migration-badge");
  b.attr("data-game-tooltip-title", gullText("misc.migrationsLabel", {{"value", js::numberToString(m)}}));
  b.text(js::numberToString(m)).close();
  b.close();
}

void SeagullWindow::renderForecast(MarkupBuilder& b) {
  const std::vector<int> routes = routesInUse();
  // A gull may have changed route since the last render, so a route that is no longer in use is
  // replaced by the first one that is. This also keeps the array index below valid.
  if (std::find(routes.begin(), routes.end(), forecastRoute_) == routes.end()) forecastRoute_ = routes.front();
  const SeagullRoute& route = SEAGULL_ROUTES[forecastRoute_];
  // The forecast is looked up at the fleet's own forecastTimelineMs, not at the host's clock that
  // the frenzy countdowns use.
  const SeagullForecastPick pick = fleet_.forecastFor(route, fleet_.state().forecastTimelineMs);
  const std::string base = "seagull.forecasts." + std::string(pick.forecast->id);
  // A forecast with no favoured doctrine of its own gets one from the pick, so its description is
  // built around that doctrine's name. Other forecasts have a fixed description under their id.
  const std::string desc =
      pick.forecast->favoured.empty()
          ? gullText("seagull.kingsTideDynamicDesc",
                     {{"doctrine", translateText("seagull.doctrineLabels." + std::string(pick.favoured))}})
          : translateText(base + ".description");
  b.open("div").attr("class", "seagull-forecast").attr("data-forecast", pick.forecast->id);
  b.element("span", translateText("seagull.routeLabels." + std::string(route.id)));
  b.element("span", "|");
  b.open("span").attr("class", "seagull-forecast-label").attr("data-game-tooltip-desc", desc);
  b.attr("style", "color:" + std::string(gullForecastColor(pick.forecast->rarity)));
  b.text(translateText(base + ".label")).close();
  frame_.liveText(b, "span", "seagull-forecast-next-in", "",
           gullText("seagull.nextForecastIn", {{"time", gullTimeLeft(pick.msToNext)}}));
  // With a single route in use there is nothing to step to, so the button is left out.
  if (routes.size() > 1) gullButton(b, "seagull-forecast-next", "qwib-btn seagull-forecast-next", ">");
  b.close();
}

void SeagullWindow::renderCommands(MarkupBuilder& b) {
  const SeagullState& s = fleet_.state();
  const double now = fleet_.host().nowMs();
  b.open("div").attr("class", "seagull-commands");
  // The frenzy button appears from the first migration; before that it is absent, not disabled.
  if (s.migrationCount >= 1) {
    b.open("button").attr("type", "button").attr("id", "seagull-frenzy-btn").attr("data-action", "seagull-frenzy");
    b.attr("class", "qwib-btn seagull-frenzy");
    std::string label = translateText("seagull.frenzy");
    // Active is tested before cooldown, so if both hold, the label counts down to the end of the
    // frenzy. The active case adds the time to the label, while the cooldown case replaces the
    // label.
    if (fleet_.isFrenzyActive()) {
      b.attr("disabled");
      label += " " + gullTimeLeft(s.frenzyActiveUntil - now);
    } else if (fleet_.isFrenzyCoolingDown()) {
      b.attr("disabled");
      label = translateText("seagull.cooldown") + " " + gullTimeLeft(s.frenzyCooldownUntil - now);
    }
    frame_.liveText(b, "span", "seagull-frenzy-label", "", std::move(label));
    b.close();
  }
  const SeagullMigrationBlock block = fleet_.migrationBlock();
  std::string tip;
  // The Level case dereferences migrationRequirement(), so the fleet must supply a requirement
  // whenever it reports that block. The final else covers None, so a new block value needs its own
  // case or it would read as ready.
  if (block == SeagullMigrationBlock::Level)
    tip = gullText("seagull.reqwibReachLevel", {{"level", js::numberToString(*fleet_.migrationRequirement())}});
  else if (block == SeagullMigrationBlock::Evolution4)
    tip = translateText("misc.rebornLockedEvo4");
  else if (block == SeagullMigrationBlock::Maxed)
    tip = translateText("misc.maxed");
  else
    tip = translateText("seagull.reqwibReady");
  b.open("button").attr("type", "button").attr("id", "seagull-migrate-btn").attr("data-action", "seagull-migrate");
  b.attr("class", block == SeagullMigrationBlock::None ? "qwib-btn success" : "qwib-btn");
  b.attr("data-game-tooltip-desc", tip);
  if (block != SeagullMigrationBlock::None) b.attr("disabled");
  b.text(translateText("misc.migrateRebirth")).close();
  const bool unlocked = s.migrationCount >= 50;
  // A stored auto setting shows as on only once 50 migrations are reached. Below that the button
  // reads off and is disabled, whatever the saved flag says.
  const bool on = unlocked && s.autoReqwibEnabled;
  b.open("button").attr("type", "button").attr("id", "seagull-auto-btn").attr("data-action", "seagull-auto");
  b.attr("class", on ? "qwib-btn is-on" : "qwib-btn is-off");
  b.attr("data-game-tooltip-desc", !unlocked ? translateText("seagull.autoReqwibLocked")
                                   : on      ? translateText("seagull.autoReqwibOnDesc")
                                             : translateText("seagull.autoReqwibOffDesc"));
  if (!unlocked) b.attr("disabled");
  b.text(gullText("seagull.autoState", {{"state", translateText(on ? "ui.on" : "ui.off")}})).close();
  b.close();
}

// `index` must be a valid slot of state().gulls, as it is used without a check. Ids end in the
// zero-based index, while the title shows index + 1.
void SeagullWindow::renderGull(MarkupBuilder& b, int index) {
  const GullState& g = fleet_.state().gulls[static_cast<size_t>(index)];
  const std::string gull = std::to_string(index);
  const SeagullState& s = fleet_.state();
  const double interval = fleet_.getGullInterval(index, fleet_.host().nowMs(), s.forecastTimelineMs);
  b.open("div").attr("id", "seagull-card-" + gull).attr("class", "seagull-card").attr("data-gull-card", gull);
  b.open("div").attr("class", "seagull-card-title");
  b.element("span", gullText("misc.seagullN", {{"n", std::to_string(index + 1)}}));
  b.element("span", gullText("seagull.catchEvery", {{"seconds", js::toFixed(interval, 1)}}));
  b.close();
  // Both values are in seconds. An interval of 12 with 4.5 done leaves 7.5; if the interval
  // shrinks below the progress already made, the result stops at 0 instead of going negative.
  const double next = std::max(0.0, interval - g.progressSeconds);
  frame_.liveText(b, "div", "seagull-next-catch-" + gull, "seagull-next-catch",
           gullText("seagull.nextCatchIn", {{"seconds", js::toFixed(next, 1)}}));
  // A specialist gets a badge in place of the doctrine buttons, so no doctrine can be picked from
  // its card.
  if (fleet_.isSpecialist(index)) {
    b.open("div").attr("class", "seagull-specialist-badge");
    b.attr("data-game-tooltip-desc", translateText("seagull.milestones.specialist.description"));
    b.text(translateText("misc.specialist")).close();
  } else {
    b.open("div").attr("id", "seagull-doctrine-row-" + gull).attr("class", "seagull-doctrine-row");
    for (const SeagullDoctrine& d : SEAGULL_DOCTRINES) {
      const bool current = g.doctrine == d.id;
      const bool pending = g.pendingDoctrine.is(d.id);
      // Doctrine clicks go to queueSeagullDoctrine, so a choice can be pending while another is
      // still current. The suffix and extra description mark the pending one.
      std::string label = translateText("seagull.doctrineLabels." + std::string(d.id));
      std::string desc = translateText("seagull.doctrineDescriptions." + std::string(d.id));
      if (pending) {
        label += " " + translateText("seagull.doctrinePendingSuffix");
        desc += " " + translateText("seagull.doctrinePendingDesc");
      }
      b.open("button").attr("type", "button").attr("data-action", "seagull-doctrine").attr("data-gull", gull);
      b.attr("data-doctrine", d.id).attr("data-game-tooltip-desc", desc);
      b.attr("class", current ? "qwib-btn seagull-doctrine is-current"
                      : pending ? "qwib-btn seagull-doctrine is-pending"
                                : "qwib-btn seagull-doctrine");
      if (current) b.attr("style", "border-color:#a2d149");
      if (pending) b.attr("style", "border-color:#f1c40f");
      b.text(label).close();
    }
    b.close();
  }
  renderPicker(b, index, true);
  renderPicker(b, index, false);
  if (fleet_.host().hasUpgrade("d_desert_scout_gull")) {
    b.open("div").attr("class", "seagull-route-row");
    for (const SeagullRoute& route : SEAGULL_ROUTES) {
      b.open("button").attr("type", "button").attr("data-action", "seagull-route").attr("data-gull", gull);
      b.attr("data-route", route.id);
      // Highlights the gull's stored routeId, whereas the forecast strip and the bait list go by
      // its effective route.
      b.attr("class", g.routeId == route.id ? "qwib-btn seagull-route is-current" : "qwib-btn seagull-route");
      if (!fleet_.isRouteAvailable(route)) b.attr("disabled");
      b.text(translateText("seagull.routeButtonLabels." + std::string(route.buttonKey))).close();
    }
    b.close();
  }
  // The summary is null until there is a catch to show, so the line is drawn only for an object.
  // An id missing from the fish catalogue is shown as it stands.
  if (g.lastCatchSummary.is_object()) {
    const Json& c = g.lastCatchSummary;
    const std::string id = c.value("name", "");
    const FishSpecies* species = findFishSpecies(id);
    std::string what = species ? fishName(*species) : id;
    if (c.value("isShiny", false)) what += " " + translateText("misc.shiny");
    b.element("div", gullText("seagull.lastCatch", {{"catch", what}}));
  }
  b.close();
}

// Draws either picker of a gull; `rod` selects the labels, the attribute names and the options.
// The closed picker is just the toggle button with the current choice.
void SeagullWindow::renderPicker(MarkupBuilder& b, int index, bool rod) {
  const GullState& g = fleet_.state().gulls[static_cast<size_t>(index)];
  SeagullHost& host = fleet_.host();
  const std::string gull = std::to_string(index);
  const std::string kind = rod ? "rod" : "bait";
  const std::string playerRod = host.playerRodId();
  // A player without bait becomes an empty id, which gullBaitName turns into the "none equipped"
  // label.
  const std::string playerBait = host.playerBaitId().value_or("");
  const auto currentDesc = [&] {
    return rod ? gullText("seagull.currentRodDesc", {{"rod", gullRodName(playerRod)}})
               : gullText("seagull.currentBaitDesc", {{"bait", gullBaitName(playerBait)}});
  };
  // "current" means the gull follows the player's own rod or bait, so it gets its own label and
  // isn't looked up as an item name. An absent bait and an empty one both read as no bait.
  std::string chosen;
  if (rod)
    chosen = g.equippedRodId == "current" ? translateText("seagull.currentRod") : gullRodName(g.equippedRodId);
  else if (!g.equippedBaitId || g.equippedBaitId->empty())
    chosen = translateText("seagull.noBait");
  else
    chosen = *g.equippedBaitId == "current" ? translateText("seagull.currentBait") : gullBaitName(*g.equippedBaitId);
  b.open("div").attr("class", "seagull-picker seagull-picker-" + kind);
  b.element("span", translateText(rod ? "seagull.rodLabel" : "seagull.baitLabel"));
  b.open("button").attr("type", "button").attr("id", "seagull-" + kind + "-picker-" + gull);
  b.attr("class", "qwib-btn seagull-picker-toggle").attr("data-action", "seagull-picker").attr("data-gull", gull);
  b.attr("data-picker", kind).text(chosen).close();
  // Both gull and kind must match, so at most one list is drawn in the whole window.
  if (pickerGull_ == index && pickerKind_ == kind) {
    b.open("div").attr("class", "seagull-picker-list");
    const auto option = [&](const std::string& id, const std::string& label, const std::string& desc) {
      b.open("button").attr("type", "button").attr("class", "qwib-btn seagull-picker-option");
      // The id goes into data-rod or data-bait, matching what act() reads for the action set on
      // the same button.
      b.attr("data-action", rod ? "seagull-rod" : "seagull-bait").attr("data-gull", gull).attr("data-" + kind, id);
      if (!desc.empty()) b.attr("data-game-tooltip-desc", desc);
      b.text(label).close();
    };
    option("current", translateText(rod ? "seagull.currentRod" : "seagull.currentBait"), currentDesc());
    if (rod) {
      for (const std::string& id : host.ownedRods()) option(id, gullRodName(id), "");
    } else {
      // Bait can be cleared, so it has an option with an empty id; the rod list has no such entry.
      // Held baits are then limited to those that fit the gull's effective route, so the list can
      // change with the route.
      option("", translateText("seagull.noBait"), "");
      for (const std::string& id : host.heldBaits())
        if (fleet_.baitFitsRoute(id, fleet_.effectiveRoute(index)))
          option(id, gullBaitName(id) + " x" + js::numberToString(host.baitCount(id)), "");
    }
    b.close();
  }
  b.close();
}

void SeagullWindow::renderMilestones(MarkupBuilder& b) {
  const SeagullState& s = fleet_.state();
  const double m = s.migrationCount;
  b.open("button").attr("type", "button").attr("id", kTriggerId).attr("class", "qwib-btn seagull-milestones-trigger");
  b.attr("data-action", "seagull-milestones");
  b.text(translateText("seagull.reqwibMilestones") + " " + std::to_string(seagullMilestonesReached(m)) + " / 9");
  b.close();
  // The trigger and its count are drawn in either case; the descriptions below are built only
  // while the popover is open.
  if (!frame_.popoverOpen()) return;
  const double now = fleet_.host().nowMs();
  // Three columns: frenzy, reborn, daily legendary; second gull, echo, moonlit; sparrow share, specialist, alpha.
  static constexpr int kColumns[3][3] = {{0, 3, 6}, {1, 4, 7}, {2, 5, 8}};
  b.open("div").attr("id", kPopoverId).attr("class", "seagull-milestones-popover");
  for (const auto& column : kColumns) {
    b.open("div").attr("class", "seagull-milestone-column");
    for (int row : column) {
      // `row` indexes SEAGULL_MILESTONES directly, so that table needs at least nine entries in
      // the order kColumns expects. A change in its length or order must be matched there and in
      // the "/ 9" of the trigger text.
      const SeagullMilestone& milestone = SEAGULL_MILESTONES[row];
      const std::string base = "seagull.milestones." + std::string(milestone.id);
      const bool done = m >= milestone.count;
      const std::string count = js::numberToString(milestone.count);
      std::string status = done ? translateText("misc.done") : count;
      std::string desc = gullText(base + ".description", {{"count", count}});
      // This milestone has three states: locked with its progress, ready once the stored time has
      // been reached, and otherwise a countdown. With 5400000 ms left, the status is "1h 30m", and
      // the description reuses the same text.
      if (milestone.id == "dailyLegendary") {
        if (!done) {
          status = gullText("seagull.lockedProgress", {{"current", js::numberToString(m)}, {"required", count}});
          desc += " " + gullText("seagull.dailyLegendaryUnlockAt", {{"count", count}});
        } else if (s.dailyLegendaryReadyAt <= now) {
          status = translateText("seagull.ready");
          desc += " " + gullText("seagull.dailyLegendaryBanked",
                                 {{"hours", js::numberToString(fleet_.getSeagullDailyLegendaryCooldownHours())}});
        } else {
          status = gullTimeLeft(s.dailyLegendaryReadyAt - now);
          desc += " " + gullText("seagull.dailyLegendaryNext", {{"time", status}});
        }
        // Runs after the state branches, so the last catch, or a note that there is none, is added
        // in all three states.
        const Json& last = s.lastDailyLegendaryCatchSummary;
        if (last.is_object()) {
          const FishSpecies* species = findFishSpecies(last.value("name", ""));
          desc += " " + gullText("seagull.lastCatch", {{"catch", species ? fishName(*species) : last.value("name", "")}});
        } else {
          desc += " " + translateText("seagull.dailyLegendaryNone");
        }
      } else if (milestone.id == "moonlit") {
        for (int i = 0; i < fleet_.gullCount(); ++i) {
          // A missing time counts as 0 and reads as no shiny yet. Under 60000 ms since the catch
          // reads "just now"; beyond that gullTimeLeft formats the elapsed time, so 90500 ms
          // rounds up to 91 s and gives "1m 31s".
          const double at = s.gulls[static_cast<size_t>(i)].lastShinyFishCaughtAt.value_or(0);
          const std::string since = at <= 0                ? translateText("seagull.moonlitNoShiny")
                                    : now - at < 60000     ? translateText("seagull.moonlitJustNow")
                                                           : gullTimeLeft(now - at);
          desc += " " + gullText("misc.seagullN", {{"n", std::to_string(i + 1)}}) + ": " + since + ".";
        }
      }
      b.open("div").attr("class", done ? "seagull-milestone is-done" : "seagull-milestone");
      b.attr("data-milestone", milestone.id).attr("data-game-tooltip-desc", desc);
      b.element("span", translateText(base + ".label"));
      // Only this status can hold a running countdown, so it goes through liveText like the
      // window's other timers. The rest change with the migration count and are plain text, green
      // when done.
      if (milestone.id == "dailyLegendary") {
        frame_.liveText(b, "strong", "seagull-milestone-status-dailyLegendary", "", status);
      } else {
        b.open("strong");
        if (done) b.attr("style", "color:#a2d149");
        b.text(status).close();
      }
      b.close();
    }
    b.close();
  }
  b.close();
}

}  // namespace qwib
