// The utility bar's registry and the floating button stack on the fake document:
// show and active rules, transitions, the signature, positions, and layouts that
// change nothing writing nothing.
#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"
#include "game/ui/hud/floating_button_layout.h"
#include "game/ui/hud/hud_utility_bar.h"

namespace qwib {
namespace {

// Checks which HUD buttons show, where they are placed and when they fade, against a fake document
// with fake timers and frames. Rules are connected by element id, either to the utility bar or to
// the floating layout, which also positions the bar. A test flips a flag or a fact, runs an update
// or layout, and then has to advance timers and frames before delayed styles appear. The rig's
// callbacks only count, so a click does not refresh the bar unless the test calls the update
// itself.
struct ButtonsRig {
  FakeDom dom;
  FakeTimers timers;
  int clickSounds = 0;
  int refreshes = 0;
  FloatingButtonFacts facts;
  // The first callback counts click sounds and the second counts refresh requests; neither lays
  // anything out.
  HudUtilityBar bar{dom, timers, [this] { ++clickSounds; }, [this] { ++refreshes; }};
  std::unique_ptr<FloatingButtonLayout> layout;

  ButtonsRig() {
    dom.appendHtml(dom.body(),
                   "<div id=\"game-area\"><button id=\"companions-menu-btn\"></button>"
                   "<button id=\"sacrifice-ready-btn\"></button><button id=\"auto-collect-btn\"></button>"
                   "<button id=\"auto-fishing-btn\"></button><div id=\"pinned-trackers-column\"></div></div>");
    // The bar must exist before the layout is used, since the layout sets its position and
    // display.
    bar.createHudUtilityBar();
    FloatingButtonHost host;
    host.facts = [this] { return facts; };
    host.viewportWidth = [] { return 400.0; };
    layout = std::make_unique<FloatingButtonLayout>(dom, timers, bar, std::move(host));
  }
  std::string style(std::string_view id, const char* property) {
    FakeDom::Node* n = dom.find(id);
    if (!n) return "<missing>";
    auto it = n->style.find(property);
    return it == n->style.end() ? "" : it->second;
  }
  // Lets pending work finish: 1000 ms covers the 180 ms hide and the 100 ms steps between
  // appearing buttons, and three frames cover the two-frame reveal.
  void settle() {
    timers.advance(1000);
    for (int i = 0; i < 3; ++i) timers.runFrame();
  }
};

// The rule keeps a reference to the flag, so tests can flip it after connecting. The flag must
// stay alive for as long as the rule may be evaluated.
HudButtonRule showWhen(bool& flag) {
  HudButtonRule r;
  r.show = [&flag] { return flag; };
  return r;
}

TEST(HudUtilityBar, ButtonsShowByTheirRulesAndTheBarSaysWhetherAnyDoes) {
  ButtonsRig r;
  r.bar.updateHudUtilityBar();
  EXPECT_FALSE(r.bar.hasVisibleButtons());
  EXPECT_EQ(r.dom.getAttribute("hud-utility-bar", "data-has-visible-buttons").value_or(""), "false");
  for (std::string_view id : {"hud-chat-btn", "hud-settings-btn", "hud-arcade-btn", "hud-fast-travel-btn"}) {
    EXPECT_EQ(r.style(id, "display"), "none") << id;  // hidden until a feature connects it
    EXPECT_FALSE(r.dom.getAttribute(id, "title"));
  }

  bool available = true, open = false;
  int toggles = 0;
  HudButtonRule fastTravel = showWhen(available);
  // Both callbacks share the local open flag, so a click changes what the next update reads as
  // active.
  fastTravel.active = [&open] { return open; };
  fastTravel.click = [&] {
    ++toggles;
    open = !open;
  };
  r.bar.connect(HudUtilityBar::kFastTravelId, fastTravel);
  r.bar.updateHudUtilityBar();
  EXPECT_TRUE(r.bar.hasVisibleButtons());
  EXPECT_EQ(r.dom.getAttribute("hud-utility-bar", "data-has-visible-buttons").value_or(""), "true");
  EXPECT_EQ(r.style("hud-fast-travel-btn", "display"), "flex");
  // A button that appears gets its display at once but keeps the hidden class for two frames, so
  // its transition has a starting state.
  EXPECT_TRUE(r.dom.hasClass("hud-fast-travel-btn", "is-transition-hidden"));
  r.timers.runFrame();
  EXPECT_TRUE(r.dom.hasClass("hud-fast-travel-btn", "is-transition-hidden"));
  r.timers.runFrame();  // two frames later
  EXPECT_FALSE(r.dom.hasClass("hud-fast-travel-btn", "is-transition-hidden"));
  EXPECT_EQ(r.dom.find("hud-fast-travel-btn-label")->textContent(), "Fast Travel");

  r.dom.click("hud-fast-travel-btn");
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(r.clickSounds, 1);
  EXPECT_EQ(r.refreshes, 1);
  // The click only asked for a refresh, and the rig merely counts that, so the active class needs
  // this explicit update.
  r.bar.updateHudUtilityBar();
  EXPECT_TRUE(r.dom.hasClass("hud-fast-travel-btn", "is-active"));

  // Hiding fades for 180 ms; showing again before that cancels the hide.
  available = false;
  r.bar.updateHudUtilityBar();
  r.timers.advance(100);
  available = true;
  r.bar.updateHudUtilityBar();
  // 300 ms after the hide began, well past its 180 ms, so a hide that had not been cancelled would
  // have taken effect by now.
  r.timers.advance(200);
  EXPECT_EQ(r.style("hud-fast-travel-btn", "display"), "flex");
  available = false;
  r.bar.updateHudUtilityBar();
  // 179 ms and then 1 ms more pin the moment display turns to "none" at exactly 180 ms.
  r.timers.advance(179);
  EXPECT_EQ(r.style("hud-fast-travel-btn", "display"), "flex");
  r.timers.advance(1);
  EXPECT_EQ(r.style("hud-fast-travel-btn", "display"), "none");
  r.dom.click("hud-fast-travel-btn");  // a hidden button does nothing
  EXPECT_EQ(toggles, 1);
}

TEST(FloatingButtonLayout, SignatureJoinsEveryFactItDependsOn) {
  FloatingButtonFacts base;
  const std::string s = getFloatingButtonStateSignature(base);
  // Pins the order and number of the parts for default facts. Empty text facts leave nothing
  // between their bars, which is why some bars stand side by side.
  EXPECT_EQ(s, "0|0|0|0|0|0|inactive|0|0|0|0|0|0|0|0|||0||base|0|0|0");
  // Each entry changes a single fact, covering numbers, flags and text; adding a fact to the
  // signature calls for another entry here.
  std::vector<std::function<void(FloatingButtonFacts&)>> changes{[](auto& f) { f.currentMap = 2; },
                                                                 [](auto& f) { f.transitioning = true; },
                                                                 [](auto& f) { f.evolutionCount = 1; },
                                                                 [](auto& f) { f.desertTutorialStage = "arrow"; },
                                                                 [](auto& f) { f.mobileLayout = true; },
                                                                 [](auto& f) { f.workshopProductionState = "x"; },
                                                                 [](auto& f) { f.startScreenPresent = true; },
                                                                 [](auto& f) { f.nextRodTrackerPresent = true; },
                                                                 [](auto& f) { f.utilityBarHasVisibleButtons = true; }};
  for (size_t i = 0; i < changes.size(); ++i) {
    // The facts are fresh on each pass, so a change that the signature ignores cannot hide behind
    // an earlier one.
    FloatingButtonFacts f;
    changes[i](f);
    EXPECT_NE(getFloatingButtonStateSignature(f), s) << i;
  }
}

TEST(FloatingButtonLayout, StackPositionsAndTheBottomStack) {
  ButtonsRig r;
  bool on = true;
  HudButtonRule companions = showWhen(on), sacrifice = showWhen(on), autoCollect = showWhen(on),
                autoFishing = showWhen(on), fastTravel = showWhen(on);
  // Only the two automatic buttons have a toggle state; a button without one, such as companions,
  // must not get the on colour.
  autoCollect.toggle = [] { return ToggleState::Off; };
  autoFishing.toggle = [] { return ToggleState::On; };
  // Takes this button out of the top stack, so it is placed by its bottom offset and adds nothing
  // to the tops below.
  autoFishing.bottomStack = [] { return true; };
  r.layout->connect("companions-menu-btn", companions);
  r.layout->connect("sacrifice-ready-btn", sacrifice);
  r.layout->connect("auto-collect-btn", autoCollect);
  r.layout->connect("auto-fishing-btn", autoFishing);
  r.bar.connect(HudUtilityBar::kFastTravelId, fastTravel);
  r.layout->applyFloatingButtonRedesign(false);

  // The tops add up from 26: companions take 40 px, giving 66, and the sacrifice button takes 52
  // px, giving 118.
  EXPECT_EQ(r.style("companions-menu-btn", "top"), "26px");
  EXPECT_EQ(r.style("sacrifice-ready-btn", "top"), "66px");
  EXPECT_EQ(r.style("auto-collect-btn", "top"), "118px");  // 52 px after the sacrifice button
  EXPECT_EQ(r.style("auto-collect-btn", "width"), "172px");
  EXPECT_EQ(r.style("auto-collect-btn", "height"), "32px");
  EXPECT_EQ(r.style("auto-collect-btn", "right"), "20px");
  EXPECT_EQ(r.style("hud-utility-bar", "bottom"), "18px");
  // 56 px above the bar's own bottom offset of 18.
  EXPECT_EQ(r.style("auto-fishing-btn", "bottom"), "74px");
  EXPECT_EQ(r.style("pinned-trackers-column", "top"), "158px");  // 118 + 32 + 8
  // The colour follows the toggle's state, not its text.
  EXPECT_TRUE(r.dom.hasClass("auto-collect-btn", "is-off"));
  EXPECT_FALSE(r.dom.hasClass("auto-collect-btn", "is-on"));
  EXPECT_TRUE(r.dom.hasClass("auto-fishing-btn", "is-on"));
  EXPECT_FALSE(r.dom.hasClass("companions-menu-btn", "is-on"));

  // Newly shown buttons fade in 100 ms apart, the bar (the first candidate) at once.
  EXPECT_EQ(r.style("hud-utility-bar", "display"), "flex");
  // Its position is already set, but display stays untouched until its turn comes.
  EXPECT_EQ(r.style("companions-menu-btn", "display"), "");
  r.timers.advance(100);
  EXPECT_EQ(r.style("companions-menu-btn", "display"), "flex");
  EXPECT_EQ(r.style("sacrifice-ready-btn", "display"), "");
  // Now 300 ms in: the bar came at 0, companions at 100, sacrifice at 200 and auto-collect at 300.
  r.timers.advance(200);
  EXPECT_EQ(r.style("auto-collect-btn", "display"), "flex");
  // Display and zero opacity come first and full opacity a frame later, so there is a state to
  // fade from.
  EXPECT_EQ(r.style("auto-collect-btn", "opacity"), "0");
  r.timers.runFrame();
  EXPECT_EQ(r.style("auto-collect-btn", "opacity"), "1");

  // Mobile: the auto-collect button is narrower and the controls' variables are set.
  r.facts.mobileLayout = true;
  // mobileLayout is part of the state signature, so this refresh sees a change and lays the
  // buttons out again.
  r.layout->refreshFloatingButtonLayout();
  EXPECT_EQ(r.style("auto-collect-btn", "width"), "120px");
  EXPECT_EQ(r.style("game-area", "--mobile-floating-control-width"), "88px");
  EXPECT_EQ(r.style("game-area", "--mobile-floating-control-height"), "28px");
  EXPECT_EQ(r.style("game-area", "--mobile-floating-control-font-size"), "9px");
}

TEST(FloatingButtonLayout, DuringATransitionOnlyTheCompanionsButtonShows) {
  ButtonsRig r;
  bool on = true;
  r.layout->connect("companions-menu-btn", showWhen(on));
  r.layout->connect("auto-collect-btn", showWhen(on));
  r.bar.connect(HudUtilityBar::kFastTravelId, showWhen(on));
  r.layout->applyFloatingButtonRedesign(true);
  r.settle();
  EXPECT_EQ(r.style("auto-collect-btn", "display"), "flex");
  EXPECT_EQ(r.style("hud-utility-bar", "display"), "flex");

  // The buttons' own rules still say show; the transition overrides them.
  r.facts.transitioning = true;
  r.layout->refreshFloatingButtonLayout();
  // Hidden buttons keep their display until the fade ends, so the "none" checks need this wait.
  r.settle();
  EXPECT_EQ(r.style("companions-menu-btn", "display"), "flex");
  EXPECT_EQ(r.style("auto-collect-btn", "display"), "none");
  EXPECT_EQ(r.style("hud-utility-bar", "display"), "none");
  // 26 + 40: the hidden auto-collect button no longer takes up room in the stack.
  EXPECT_EQ(r.style("pinned-trackers-column", "top"), "66px");  // after the companions button
}

TEST(FloatingButtonLayout, ALayoutWithNothingChangedWritesNothing) {
  ButtonsRig r;
  bool on = true;
  int sacrificeRefreshes = 0;
  FloatingButtonHost host;
  host.facts = [&r] { return r.facts; };
  host.updateSacrificeReadyButton = [&sacrificeRefreshes] { ++sacrificeRefreshes; };
  // A second layout on the same document with its own host, so that the sacrifice callback can be
  // counted. The calls below go through this one and not the rig's.
  FloatingButtonLayout layout(r.dom, r.timers, r.bar, std::move(host));
  layout.connect("companions-menu-btn", showWhen(on));
  r.bar.connect(HudUtilityBar::kFastTravelId, showWhen(on));
  layout.refreshFloatingButtonLayout();
  r.settle();
  // Taken once delayed reveals have finished; otherwise their late writes would be blamed on the
  // repeated layouts.
  const int writes = r.dom.writeCount();
  const std::string signature = layout.floatingButtonStateSignature();
  layout.refreshFloatingButtonLayout();
  layout.refreshFloatingButtonLayout();
  layout.applyFloatingButtonRedesign(false);  // even a full layout of the same state
  // Gives any timer or frame queued by the repeated layouts the chance to write before the count
  // is compared.
  r.settle();
  EXPECT_EQ(r.dom.writeCount(), writes);
  // The count spans all four layout calls, including the first, and comes to two.
  EXPECT_EQ(sacrificeRefreshes, 2);
  EXPECT_EQ(layout.floatingButtonStateSignature(), signature);
}

TEST(FloatingButtonLayout, PinnedColumnStaysBelowTheRodTrackerLine) {
  ButtonsRig r;
  r.facts.nextRodTrackerPresent = true;
  r.layout->applyFloatingButtonRedesign(false);
  // No button is connected, so the stack alone would put the column at 26, as the second half
  // shows; the tracker pushes it down to 114.
  EXPECT_EQ(r.style("pinned-trackers-column", "top"), "114px");
  EXPECT_EQ(r.style("pinned-trackers-column", "right"), "20px");
  r.facts.nextRodTrackerPresent = false;
  r.layout->applyFloatingButtonRedesign(false);
  EXPECT_EQ(r.style("pinned-trackers-column", "top"), "26px");
}

}  // namespace
}  // namespace qwib
