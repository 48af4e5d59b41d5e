// The seagull window over a fake page: what its commands and cards show in each state of
// the fleet, the clicks that act through the fleet, forged data-* values that do nothing,
// the milestones popover and the gear's opacity.
#include "game/companions/seagull_window.h"

#include <gtest/gtest.h>

#include <map>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_windows.h"
#include "game/companions/seagull_fleet.h"
#include "game/i18n/localization.h"
#include "tests/companions/fake_seagull_host.h"

namespace qwib {
namespace {

// The window is declared last, so it is destroyed first, while the browser, the fleet and the host
// it works on still exist. Keep that order when adding members. The fleet takes the host by
// reference, so what a test writes into host.record shows up at the next refresh.
struct SeagullWindowRig {
  FakeDom dom;
  FakeWindows windows;
  Browser browser;
  FakeSeagullHost host;
  SeagullFleet fleet{host};
  // Goes up when the window reports a change through its changed callback. Tests compare it to
  // tell a click that acted from one that was refused or only moved the view.
  int changes = 0;
  // The transparent comparator lets the opacity callback look up a string_view without building a
  // string first.
  std::map<std::string, double, std::less<>> opacities;
  std::unique_ptr<SeagullWindow> window;

  // The migration count sets the size of the fleet, so the gulls are resized to match before the
  // window opens and draws its cards. The reborn flag follows the same threshold of 10.
  explicit SeagullWindowRig(double migrations = 0) {
    host.record.discovered = true;
    host.record.migrationCount = migrations;
    host.record.hasReborn = migrations >= 10;
    host.record.gulls.resize(static_cast<size_t>(seagullFleetSize(migrations)));
    // "elsewhere" lies outside the window, so a test can click it to dismiss something that closes
    // on an outside click.
    dom.appendHtml(dom.body(), "<div id=\"game-area\"></div><div id=\"elsewhere\"></div>");
    browser.dom = &dom;
    browser.windows = &windows;
    SeagullWindowHost h;
    h.formatNum = [](double v) { return js::numberToString(v); };
    h.changed = [this] { ++changes; };
    // An id with nothing stored reads as fully opaque, so a new rig opens its window at 1.
    h.opacity = [this](std::string_view id) {
      auto it = opacities.find(id);
      return it == opacities.end() ? 1.0 : it->second;
    };
    h.setOpacity = [this](std::string_view id, double opacity) { opacities[std::string(id)] = opacity; };
    window = std::make_unique<SeagullWindow>(browser, fleet, std::move(h));
    window->open();
  }
  FakeDom::Node& root() { return *dom.find(SeagullWindow::kWindowId); }
  // Finds the first element inside the window with this data-action and, when names are given,
  // these attribute values too. A null name skips that condition, and an element that lacks the
  // attribute does not match. The result is null when nothing fits, which some tests expect, so
  // check it before using it where absence is possible.
  FakeDom::Node* find(const std::string& action, const char* name = nullptr, const std::string& value = "",
                      const char* name2 = nullptr, const std::string& value2 = "") {
    return FakeDom::findFirst(root(), [&](FakeDom::Node& n) {
      return n.attribute("data-action") == action && (!name || n.attribute(name) == value) &&
             (!name2 || n.attribute(name2) == value2);
    });
  }
  void click(FakeDom::Node& n) {
    DomEvent e;
    e.type = "click";
    dom.dispatch(n, e);
  }
  // A click on a button the test forges: the window's own action with made-up data.
  void forge(std::map<std::string, std::string> data) {
    // Each pair becomes a data-* attribute: {"gull", "7"} gives data-gull="7". The button goes
    // inside the window's root so that its click travels the same way as one from a real button.
    // It is removed afterwards because the next call uses the same id again.
    std::string html = "<button id=\"forged\"";
    for (const auto& [k, v] : data) html += " data-" + k + "=\"" + v + "\"";
    html += "></button>";
    dom.appendHtml(root(), html);
    click(*dom.find("forged"));
    dom.removeElement("forged");
  }
  std::string html() { return FakeDom::serialize(root()); }
};

TEST(SeagullWindow, CommandsFollowTheFleet) {
  struct Case {
    const char* name;
    double migrations;
    double level;
    double evolution;
    double frenzyInMs;    // > 0 active for that long
    double cooldownInMs;  // > 0 cooling down
    bool frenzyShown;
    bool frenzyDisabled;
    bool migrateEnabled;
    const char* migrateTip;
    bool autoEnabled;
  };
  // Each row changes the one or two conditions its name mentions. "ready" meets the first
  // requirement of level 25 exactly. The row with 9 migrations is also at level 25, but evolution
  // 3 holds it back, so the tip must name the evolution and not the level.
  const Case cases[] = {
      {"new fleet", 0, 3, 3, 0, 0, false, false, false, "seagull.reqwibReachLevel", false},
      {"ready", 0, 25, 3, 0, 0, false, false, true, "seagull.reqwibReady", false},
      {"frenzy ready", 1, 3, 3, 0, 0, true, false, false, "seagull.reqwibReachLevel", false},
      {"frenzy running", 1, 3, 3, 5000, 3605000, true, true, false, "seagull.reqwibReachLevel", false},
      {"frenzy cooling", 1, 3, 3, 0, 100000, true, true, false, "seagull.reqwibReachLevel", false},
      {"reborn needs evo 4", 9, 25, 3, 0, 0, true, false, false, "misc.rebornLockedEvo4", false},
      {"auto from fifty", 50, 3, 5, 0, 0, true, false, false, "seagull.reqwibReachLevel", true},
  };
  for (const Case& c : cases) {
    SeagullWindowRig r(c.migrations);
    r.host.record.level = c.level;
    r.host.evolution = c.evolution;
    // Zero in the table leaves the record's own default in place, so an idle frenzy is tested as a
    // new fleet has it.
    if (c.frenzyInMs > 0) r.host.record.frenzyActiveUntil = r.host.now + c.frenzyInMs;
    if (c.cooldownInMs > 0) r.host.record.frenzyCooldownUntil = r.host.now + c.cooldownInMs;
    r.window->refresh();
    // Before the first migration the button is missing from the page altogether, not just
    // disabled, so the two are checked apart.
    FakeDom::Node* frenzy = r.dom.find("seagull-frenzy-btn");
    EXPECT_EQ(frenzy != nullptr, c.frenzyShown) << c.name;
    if (frenzy) EXPECT_EQ(frenzy->attribute("disabled").has_value(), c.frenzyDisabled) << c.name;
    FakeDom::Node* migrate = r.dom.find("seagull-migrate-btn");
    ASSERT_NE(migrate, nullptr) << c.name;
    EXPECT_EQ(!migrate->attribute("disabled").has_value(), c.migrateEnabled) << c.name;
    const std::string tip = migrate->attribute("data-game-tooltip-desc").value_or("");
    // The level goes into each expected tip, including texts that may not use it. The fallback of
    // 0 is for a fleet with no further requirement.
    const std::string level = js::numberToString(seagullMigrationRequirement(c.migrations).value_or(0));
    const std::string expected = formatText(c.migrateTip, {{"level", level}}).text;
    EXPECT_EQ(tip, expected) << c.name;
    EXPECT_EQ(!r.dom.find("seagull-auto-btn")->attribute("disabled").has_value(), c.autoEnabled) << c.name;
  }
}

TEST(SeagullWindow, CountdownsArePatchedInPlace) {
  SeagullWindowRig r(1);
  r.host.record.frenzyActiveUntil = r.host.now + 20000;
  r.host.record.frenzyCooldownUntil = r.host.now + 3620000;
  r.window->refresh();
  // The address of this node is the test's evidence. A patch in place keeps the same node, while a
  // rebuild puts a new one there.
  FakeDom::Node* button = r.dom.find("seagull-frenzy-btn");
  ASSERT_NE(button, nullptr);
  const std::string before = r.dom.find("seagull-frenzy-label")->textContent();
  EXPECT_NE(before.find("20s"), std::string::npos) << before;
  // One second off the 20 s frenzy turns the label to 19s. The later 20 s step brings the total to
  // 21 s, past the end of the frenzy but well inside the cooldown that runs to 3620 s.
  r.host.now += 1000;
  r.window->refresh();
  EXPECT_EQ(r.dom.find("seagull-frenzy-btn"), button) << "a countdown does not rebuild the window";
  EXPECT_NE(r.dom.find("seagull-frenzy-label")->textContent().find("19s"), std::string::npos);
  // The end of the frenzy changes the structure: rebuilt.
  r.host.now += 20000;
  r.window->refresh();
  EXPECT_NE(r.dom.find("seagull-frenzy-btn"), button);
  EXPECT_NE(r.dom.find("seagull-frenzy-label")->textContent().find(translateText("seagull.cooldown")), std::string::npos);
}

TEST(SeagullWindow, CardsPerGullWithTheSpecialistAndRoutes) {
  // Thirty migrations give three gulls, and the third, index 2, is the specialist.
  SeagullWindowRig r(30);
  EXPECT_TRUE(r.dom.find("seagull-card-2"));
  EXPECT_TRUE(r.dom.find("seagull-doctrine-row-0"));
  EXPECT_FALSE(r.dom.find("seagull-doctrine-row-2")) << "the specialist has no doctrine to choose";
  EXPECT_NE(r.html().find("seagull-specialist-badge"), std::string::npos);
  EXPECT_EQ(r.find("seagull-route"), nullptr) << "routes need the scout";
  r.host.upgrades["d_desert_scout_gull"] = 1;
  // With floor 2 reached, the button for floor 2 works, while the one for floor 4 is still drawn
  // but disabled.
  r.host.floor = 2;
  r.window->refresh();
  FakeDom::Node* f2 = r.find("seagull-route", "data-gull", "1", "data-route", "expedition_f2");
  FakeDom::Node* f4 = r.find("seagull-route", "data-gull", "1", "data-route", "expedition_f4");
  ASSERT_TRUE(f2 && f4);
  EXPECT_TRUE(f4->attribute("disabled").has_value());
  r.click(*f2);
  EXPECT_EQ(r.host.record.gulls[1].routeId, "expedition_f2");
  EXPECT_EQ(r.changes, 1);
  // Two routes in use: the forecast strip steps through them.
  ASSERT_NE(r.find("seagull-forecast-next"), nullptr);
  r.click(*r.find("seagull-forecast-next"));
  // The strip goes from route 0 straight to 2, the route just given to gull 1. Route 1 is passed
  // over because no gull is on it.
  EXPECT_EQ(r.window->forecastRoute(), 2);
}

TEST(SeagullWindow, DoctrinesAndPickersActThroughTheFleet) {
  SeagullWindowRig r;
  r.host.baits = {{"bait_coastal", 4}, {"bait_exp_grub", 2}};
  r.click(*r.find("seagull-doctrine", "data-gull", "0", "data-doctrine", "hunter"));
  EXPECT_TRUE(r.host.record.gulls[0].pendingDoctrine.is("hunter"));
  // Looked up again after the click, since acting may have redrawn the cards and replaced the
  // button.
  FakeDom::Node* hunter = r.find("seagull-doctrine", "data-gull", "0", "data-doctrine", "hunter");
  EXPECT_NE(hunter->attribute("class")->find("is-pending"), std::string::npos);

  r.click(*r.find("seagull-picker", "data-gull", "0", "data-picker", "bait"));
  EXPECT_EQ(r.window->openPicker(), 0);
  EXPECT_EQ(r.window->openPickerKind(), "bait");
  EXPECT_EQ(r.find("seagull-bait", "data-bait", "bait_exp_grub"), nullptr) << "an expedition bait on the bridge";
  r.click(*r.find("seagull-bait", "data-bait", "bait_coastal"));
  EXPECT_EQ(r.host.record.gulls[0].equippedBaitId, "bait_coastal");
  // Choosing a bait also closes the picker, and -1 stands for no open picker.
  EXPECT_EQ(r.window->openPicker(), -1);

  r.click(*r.find("seagull-picker", "data-gull", "0", "data-picker", "rod"));
  r.click(*r.find("seagull-rod", "data-rod", "rod_carbon"));
  EXPECT_EQ(r.host.record.gulls[0].equippedRodId, "rod_carbon");
  // Three changes: the doctrine, the bait and the rod. Opening a picker twice did not count,
  // because it alters only the view.
  EXPECT_EQ(r.changes, 3);
}

TEST(SeagullWindow, ForgedValuesDoNothing) {
  // Three migrations give gulls 0 and 1 and unlock the frenzy. The route rows therefore name a
  // real gull and are refused for their route, and the frenzy is refused for its cooldown alone.
  SeagullWindowRig r(3);
  r.host.baits = {{"bait_coastal", 4}};
  r.host.record.frenzyCooldownUntil = r.host.now + 1000;  // a frenzy click is refused while cooling down
  const SeagullState before = r.host.record;
  // The rows cover gull numbers out of range, fractional or not numeric, names that do not exist,
  // a rod and a bait the player does not have, and commands whose conditions are not met.
  const std::vector<std::map<std::string, std::string>> forged = {
      {{"action", "seagull-doctrine"}, {"gull", "7"}, {"doctrine", "hunter"}},
      {{"action", "seagull-doctrine"}, {"gull", "-1"}, {"doctrine", "hunter"}},
      {{"action", "seagull-doctrine"}, {"gull", "0.5"}, {"doctrine", "hunter"}},
      {{"action", "seagull-doctrine"}, {"gull", "abc"}, {"doctrine", "hunter"}},
      {{"action", "seagull-doctrine"}, {"gull", "0"}, {"doctrine", "pirate"}},
      {{"action", "seagull-route"}, {"gull", "1"}, {"route", "expedition_f6"}},
      {{"action", "seagull-route"}, {"gull", "1"}, {"route", "moon"}},
      {{"action", "seagull-rod"}, {"gull", "0"}, {"rod", "rod_golden"}},
      {{"action", "seagull-bait"}, {"gull", "0"}, {"bait", "bait_river"}},
      {{"action", "seagull-bait"}, {"gull", "9"}, {"bait", "bait_coastal"}},
      {{"action", "seagull-frenzy"}},
      {{"action", "seagull-migrate"}},
      {{"action", "seagull-auto"}},
      {{"action", "seagull-unknown"}, {"gull", "0"}},
  };
  for (const auto& data : forged) r.forge(data);
  EXPECT_EQ(r.changes, 0);
  // Comparing the whole record as JSON also catches a side effect on a field that no row mentions.
  EXPECT_EQ(toJson(r.host.record), toJson(before));
}

TEST(SeagullWindow, MilestonesPopoverAndDailyLegendaryRow) {
  SeagullWindowRig r(50);
  r.host.record.dailyLegendaryReadyAt = r.host.now + 2 * 3600000;
  r.window->refresh();
  const std::string trigger = r.dom.find(SeagullWindow::kTriggerId)->textContent();
  EXPECT_NE(trigger.find("7 / 9"), std::string::npos) << trigger;
  r.click(*r.dom.find(SeagullWindow::kTriggerId));
  ASSERT_TRUE(r.window->isPopoverOpen());
  FakeDom::Node* daily = FakeDom::findFirst(
      *r.dom.find(SeagullWindow::kPopoverId), [](FakeDom::Node& n) { return n.attribute("data-milestone") == "dailyLegendary"; });
  ASSERT_NE(daily, nullptr);
  EXPECT_NE(daily->textContent().find("2h 00m"), std::string::npos) << daily->textContent();
  // Escape closes the popover before anything behind it.
  DomEvent esc;
  esc.type = "keydown";
  esc.key = "Escape";
  // The stopped propagation shows that the popover consumed the key, so one press does not close
  // something else as well.
  EXPECT_TRUE(r.dom.dispatch(r.dom.body(), esc).propagationStopped);
  EXPECT_FALSE(r.dom.find(SeagullWindow::kPopoverId));

  SeagullWindowRig locked(3);
  locked.click(*locked.dom.find(SeagullWindow::kTriggerId));
  FakeDom::Node* lockedRow = FakeDom::findFirst(*locked.dom.find(SeagullWindow::kPopoverId), [](FakeDom::Node& n) {
    return n.attribute("data-milestone") == "dailyLegendary";
  });
  EXPECT_NE(lockedRow->textContent().find(formatText("seagull.lockedProgress", {{"current", "3"}, {"required", "50"}}).text),
            std::string::npos);
}

TEST(SeagullWindow, GearSetsAndKeepsTheOpacity) {
  SeagullWindowRig r;
  r.click(*r.dom.find(SeagullWindow::kGearId));
  ASSERT_TRUE(r.dom.find(SeagullWindow::kConfigId));
  // Setting the attribute does not raise an event by itself, so the test sends the input event
  // that the window listens for. The slider counts in percent: 40 is stored as 0.4.
  r.dom.find(SeagullWindow::kOpacitySliderId)->setAttribute("value", "40");
  DomEvent input;
  input.type = "input";
  r.dom.dispatch(*r.dom.find(SeagullWindow::kOpacitySliderId), input);
  EXPECT_EQ(r.opacities[std::string(SeagullWindow::kWindowId)], 0.4);
  r.click(*r.dom.find("elsewhere"));
  EXPECT_FALSE(r.dom.find(SeagullWindow::kConfigId));
  r.window->close();
  // Reopening has to read the stored opacity back through the host, which is why the style is
  // checked after a close.
  r.window->open();
  EXPECT_EQ(r.root().style["opacity"], "0.4");
}

}  // namespace
}  // namespace qwib
