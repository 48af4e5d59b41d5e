// The currency HUD on the fake document: what a render writes, the throttle, the
// view switches, the unlock animation and unreadable amounts.
#include "game/ui/hud/currency_hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "game/base/js_text.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Drives the currency HUD against a fake document and hand-advanced timers, then compares text,
// styles, attributes and write counts. The rig keeps the game state in plain fields that the
// host's lambdas read when called, so a test changes a field, asks for a render or presses a
// badge, and then reads the document. The lambdas capture the rig's address, so a rig must stay
// where it was built. The HUD is declared after the document and timers it uses, and is therefore
// destroyed before them.
struct CurrencyHudRig {
  FakeDom dom;
  FakeTimers timers;
  CurrencyBadgeFacts facts;
  Json modes = Json::object();
  // The transparent comparator lets the host's string_view keys be looked up without building a
  // std::string.
  std::map<std::string, double, std::less<>> amounts;
  std::map<std::string, double, std::less<>> rates;
  bool perMinute = false;
  bool fishMarket = false;
  int clicks = 0;
  int forgeOpened = 0;
  std::unique_ptr<CurrencyHud> hud;

  CurrencyHudRig() {
    dom.appendHtml(dom.body(), "<div id=\"game-area\"></div>");
    facts.currentMap = map_id::kMeadow;
    CurrencyHudHost host;
    host.facts = [this] { return facts; };
    host.badgeModes = [this] { return modes; };
    host.ratePerMinute = [this] { return perMinute; };
    // A key that was never set counts as zero, so a test only fills in the amounts it cares about.
    host.amount = [this](std::string_view key) {
      auto it = amounts.find(key);
      return Decimal(it == amounts.end() ? 0 : it->second);
    };
    // Plain number text without grouping or suffixes, so an amount of 1234 is expected as "1234".
    host.formatAmount = [](const Decimal& d) { return js::numberToString(d.toNumber()); };
    host.ratePerSecond = [this](std::string_view key) {
      auto it = rates.find(key);
      return it == rates.end() ? 0 : it->second;
    };
    host.inFishMarket = [this] { return fishMarket; };
    host.playClickSound = [this] { ++clicks; };
    host.openParrotForge = [this] { ++forgeOpened; };
    hud = std::make_unique<CurrencyHud>(dom, timers, std::move(host));
    // The page above holds only the game area; this call must come before the first update so that
    // there are badges to look up.
    hud->createCurrencyHUD();
  }
  std::string text(const std::string& id) { return dom.find(id) ? dom.find(id)->textContent() : "<missing>"; }
  // Tells an absent element ("<missing>") from a property that was never set (""). It uses find
  // rather than operator[], so reading a style does not add an empty entry to the node.
  std::string style(const std::string& id, const char* property) {
    FakeDom::Node* n = dom.find(id);
    if (!n) return "<missing>";
    auto it = n->style.find(property);
    return it == n->style.end() ? "" : it->second;
  }
  // Any display other than "none" counts as shown, including the empty value of a badge with no
  // inline display.
  bool shown(const std::string& key) { return style("badge-" + key, "display") != "none"; }
};

TEST(CurrencyHud, RendersBadgesOfTheStateInPlace) {
  CurrencyHudRig r;
  r.amounts["popcorn"] = 1234;
  r.rates["popcorn"] = 2.45;
  r.hud->forceUpdateCurrencyHUD();
  EXPECT_TRUE(r.shown("popcorn"));
  // Feathers have no amount here and still show, so visibility does not follow from the amount.
  EXPECT_TRUE(r.shown("feathers"));
  // Seeds stay hidden until sunflowerMachineOwned is set, which the animation test below does.
  EXPECT_FALSE(r.shown("seeds"));
  EXPECT_EQ(r.text("val-popcorn"), "1234");
  // The rate is rounded to one decimal with a sign in front: 2.45 becomes +2.5.
  EXPECT_EQ(r.text("rate-popcorn"), "+2.5/s");
  EXPECT_EQ(r.style("rate-popcorn", "color"), "#22c55e");
  EXPECT_EQ(r.dom.getAttribute("img-popcorn", "src").value_or(""), "assets/hud/currency-popcorn.png");
  EXPECT_EQ(r.dom.getAttribute("badge-popcorn", "data-game-tooltip-title").value_or(""), "Popcorn");
  EXPECT_FALSE(r.dom.getAttribute("badge-popcorn", "data-game-tooltip-desc").value_or("").empty());
  EXPECT_EQ(r.dom.getAttribute("badge-popcorn", "tabindex").value_or(""), "0");

  r.perMinute = true;
  r.hud->forceUpdateCurrencyHUD();
  // 2.45 per second times 60 is 147, so the conversion uses the full rate and not the rounded 2.5,
  // which would give 150.
  EXPECT_EQ(r.text("rate-popcorn"), "+147/m");

  // In the mine the top row goes, and the mine group shows once ore is there.
  r.facts.currentMap = map_id::kMineRoom;
  r.facts.bruteOre = 5;
  r.hud->forceUpdateCurrencyHUD();
  EXPECT_EQ(r.style("currency-row-top", "display"), "none");
  // An empty inline display leaves the group's layout to the stylesheet.
  EXPECT_EQ(r.style("currency-mine-group", "display"), "");
  EXPECT_TRUE(r.shown("bruteore"));
}

TEST(CurrencyHud, ARenderWithNothingChangedWritesNothing) {
  CurrencyHudRig r;
  r.amounts["popcorn"] = 50;
  r.hud->forceUpdateCurrencyHUD();
  // The baseline is taken after one full render, so building up the first values is not counted.
  const int writes = r.dom.writeCount();
  r.hud->forceUpdateCurrencyHUD();
  // 5000 ms is well past the one-second heartbeat, so the flush below is due to render and must
  // still write nothing.
  r.timers.advance(5000);
  r.hud->flushPendingCurrencyHUD(true);
  EXPECT_EQ(r.dom.writeCount(), writes);
  r.amounts["popcorn"] = 51;
  r.hud->forceUpdateCurrencyHUD();
  EXPECT_EQ(r.dom.writeCount(), writes + 1);  // only the value's text
}

TEST(CurrencyHud, RendersAtMostEvery90MsAndOnTheOneSecondHeartbeat) {
  CurrencyHudRig r;
  // The render on the next line happens at 10000, and the steps below count from it.
  r.timers.setNow(10000);
  r.hud->forceUpdateCurrencyHUD();
  struct Step {
    double advanceMs;
    bool ask;
    bool heartbeat;
    bool renders;
  };
  // Renders fall at 10000, 10090, 10180 and 11180. The request at 10010 stays pending through
  // 10080 and is served at 10090. The one at 10140 is only 50 ms after that render, so even a
  // heartbeat does not hurry it, and it waits for 10180. The heartbeat at 10480 comes 300 ms after
  // the last render with nothing pending, so it is refused; at 11180 a full second has passed and
  // it renders.
  const Step steps[] = {
      {10, true, false, false},   // asked 10 ms after: too soon
      {70, false, false, false},  // 80 ms: still pending, still too soon
      {10, false, false, true},   // 90 ms: the pending render
      {50, true, true, false},     {40, false, false, true},
      {300, false, true, false},                            // a heartbeat with nothing pending within the second
      {700, false, false, false},  {0, false, true, true},  // a second after the last render
      {1000, false, false, false},                          // no heartbeat, nothing pending
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    // Time moves first, then the request is made, then the flush decides, so a step's request is
    // judged at the step's new time.
    r.timers.advance(steps[i].advanceMs);
    if (steps[i].ask) r.hud->updateCurrencyHUD();
    EXPECT_EQ(r.hud->flushPendingCurrencyHUD(steps[i].heartbeat), steps[i].renders) << "step " << i;
  }
}

TEST(CurrencyHud, SwitchingBadgesChangeViewsByClickEnterAndSpace) {
  CurrencyHudRig r;
  r.facts.evolutionCount = 3;
  r.facts.moneta = 4;
  r.amounts["twigs"] = 7;
  r.amounts["wood"] = 2;
  r.amounts["fishcaught"] = 9;
  r.rates["fishcaught"] = 0.01;
  r.hud->forceUpdateCurrencyHUD();

  // The refused press leaves the view alone and plays no sound, which the click total at the end
  // depends on.
  r.dom.click("badge-twigs");  // wood is still locked
  EXPECT_EQ(r.hud->badgeView("twigs"), "twigs");
  // No render follows this change, so the press itself has to read the current facts.
  r.facts.lumberyardLevel = 1;
  r.dom.click("val-twigs");  // a press on the value is the badge's
  EXPECT_EQ(r.hud->badgeView("twigs"), "wood");
  EXPECT_EQ(r.text("val-twigs"), "2");
  EXPECT_EQ(r.dom.getAttribute("badge-twigs", "data-currency-view").value_or(""), "wood");

  DomEvent enter;
  enter.type = "keydown";
  enter.key = "Enter";
  // dispatch returns the event as the handlers left it, which is how the prevented default is
  // observed.
  const DomEvent after = r.dom.dispatch(*r.dom.find("badge-moneta"), enter);
  EXPECT_TRUE(after.defaultPrevented);
  EXPECT_EQ(r.hud->badgeView("moneta"), "fishcaught");
  EXPECT_EQ(r.text("val-moneta"), "9");
  // 0.01 per second times 3600 is 36.
  EXPECT_EQ(r.text("rate-moneta"), "+36/h");  // always per hour

  DomEvent space = enter;
  space.key = " ";
  r.dom.dispatch(*r.dom.find("badge-moneta"), space);
  EXPECT_EQ(r.hud->badgeView("moneta"), "moneta");

  // In the fish market the press is ignored: the view stays and no sound is counted.
  r.fishMarket = true;
  r.dom.click("badge-moneta");
  EXPECT_EQ(r.hud->badgeView("moneta"), "moneta");

  DomEvent tab = enter;
  tab.key = "Tab";  // Tab is the companions' shortcut, never the badge's
  EXPECT_FALSE(r.dom.dispatch(*r.dom.find("badge-moneta"), tab).defaultPrevented);

  r.facts.mineMilestoneLevel = 1;
  // This badge has no second view to switch to here; pressing it opens the forge.
  r.dom.click("badge-goldore");
  EXPECT_EQ(r.forgeOpened, 1);
  EXPECT_EQ(r.clicks, 4);  // twigs to wood, moneta both ways, the forge
}

TEST(CurrencyHud, ABadgeThatAppearsAnimatesFor600Ms) {
  CurrencyHudRig r;
  r.hud->forceUpdateCurrencyHUD();
  // Popcorn is already visible at this point, so appearing on the first render does not count as
  // an unlock.
  EXPECT_FALSE(r.dom.hasClass("badge-popcorn", "currency-unlock"));  // the first render animates nothing
  r.facts.sunflowerMachineOwned = true;
  r.hud->forceUpdateCurrencyHUD();
  EXPECT_TRUE(r.dom.hasClass("badge-seeds", "currency-unlock"));
  // 599 ms and then 1 ms more pin the end of the animation to exactly 600 ms.
  r.timers.advance(599);
  EXPECT_TRUE(r.dom.hasClass("badge-seeds", "currency-unlock"));
  r.timers.advance(1);
  EXPECT_FALSE(r.dom.hasClass("badge-seeds", "currency-unlock"));
}

TEST(CurrencyHud, UnreadableAmountsAndRatesReadAsZeroAndAMissingHudIsSkipped) {
  CurrencyHudRig r;
  r.amounts["popcorn"] = std::numeric_limits<double>::quiet_NaN();
  r.amounts["feathers"] = std::numeric_limits<double>::infinity();
  r.rates["popcorn"] = -std::numeric_limits<double>::infinity();
  EXPECT_NO_THROW(r.hud->forceUpdateCurrencyHUD());
  EXPECT_EQ(r.text("val-popcorn"), "0");
  EXPECT_EQ(r.text("val-feathers"), "0");
  // A zero rate carries no plus sign, unlike the positive rates above.
  EXPECT_EQ(r.text("rate-popcorn"), "0/s");

  r.dom.removeElement("currency-hud");
  // Counted after the removal, so only writes made by the render itself could change it.
  const int writes = r.dom.writeCount();
  EXPECT_NO_THROW(r.hud->forceUpdateCurrencyHUD());
  EXPECT_EQ(r.dom.writeCount(), writes);
}

}  // namespace
}  // namespace qwib
