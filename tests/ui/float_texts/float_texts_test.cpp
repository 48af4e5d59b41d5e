// Float texts on the fake page: batching on busy maps with " +N" and cooldowns,
// the pools, placement through the camera, the hidden page, the setting, and
// non-finite points. Flying icons: caps, bursts, reduced motion, bad amounts.
#include "game/ui/float_texts/float_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/ui/float_texts/flying_icons.h"

namespace qwib {
namespace {

// Runs FloatTexts and FlyingIcons against an in-memory page whose timers, elements and media flags
// the tests set by hand, so that delays and lifetimes are checked to the millisecond. The host
// lambdas read the rig's fields at call time, so a test changes the map, the setting or the
// cooldown by assigning a field. On maps 0 and 2 a text waits in a batch until the 16 ms flush,
// while on map 5 it appears during the call, which is why the pool and placement tests use map 5.
// The usual order is to show, advance the timers, then read the page back.
struct FloatRig {
  // Declared before texts, whose initializer takes page.browser; members are built in declaration
  // order and destroyed in reverse, so the page outlives its user.
  FakePage page;
  int map = 0;
  bool enabled = true;
  long frame = 0;
  double bridgeCooldown = 120;
  // The lambdas capture this, so a rig has to stay where it was built.
  FloatTexts texts{page.browser, FloatTexts::Host{
                                     [this] { return enabled; },
                                     [this] { return map; },
                                     [] {
                                       return Vec2{100, 50};
                                     },
                                     [] { return 2.0; },
                                     [] { return 640.0; },
                                     [this] { return bridgeCooldown; },
                                     [this] { return frame; },
                                 }};
  FloatRig() {
    // The canvas is 1280 px wide on screen against the host's 640, so one canvas px covers 2
    // screen px. With the host's scale of 2.0 on top, one world unit covers 4 screen px.
    page.dom.setBoundingClientRect("game-area", {0, 0, 1280, 720});
    page.dom.setBoundingClientRect("game-canvas", {0, 0, 1280, 720});
  }
  // Texts of the shown pool elements.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (int i = 0; i < FloatTexts::kPoolSize; ++i) {
      const std::string id = "float-text-" + std::to_string(i);
      auto* node = page.dom.find(id);
      if (node && page.dom.inlineStyle(id, "display") == "block") out.push_back(node->textContent());
    }
    return out;
  }
};

TEST(FloatTextBatches, FortyIdenticalTextsOnTheMeadowShowAsOneWithTheirCount) {
  FloatRig rig;
  // The texts differ only in their number, so all 40 share one key. The batch shows the latest
  // text, "+40 seeds", followed by the number of calls, " +40".
  for (int i = 0; i < 40; ++i) rig.texts.showFloatText("+" + std::to_string(i + 1) + " seeds", 300, 200, "#fff");
  EXPECT_TRUE(rig.shown().empty());
  rig.page.timers.advance(16);
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"+40 seeds +40"});
  // Blocked for 48 ms: the next batch of the key is dropped, a later one shows.
  rig.page.timers.advance(600);
  // The clock is at 616 ms: the block has passed and the first text, shown at 16 ms, has just
  // ended. A batch of one gets no count.
  rig.texts.showFloatText("+1 seeds", 300, 200, "#fff");
  rig.page.timers.advance(16);
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"+1 seeds"});
  // The previous batch was shown at 632 ms and blocks its key until 680 ms. This one is flushed at
  // 648 ms, so it is dropped, not postponed.
  rig.texts.showFloatText("+2 seeds", 300, 200, "#fff");
  rig.page.timers.advance(16);
  EXPECT_TRUE(rig.shown().size() == 1u);
  rig.page.timers.advance(600);
  rig.texts.showFloatText("+3 seeds", 300, 200, "#fff");
  rig.page.timers.advance(16);
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"+3 seeds"});
}

TEST(FloatTextBatches, KeysSeparateByShapeColourClassAndSpace) {
  // The sign stays, while a number with its comma, point and percent sign collapses into one "#".
  // Texts of different amounts thus get equal shapes.
  EXPECT_EQ(FloatTexts::textShape("+1,234.5 gold 12%"), "+# gold #");
  EXPECT_EQ(FloatTexts::batchSpace(2, "world"), "bridge");
  EXPECT_EQ(FloatTexts::batchSpace(2, "aura"), "aura");
  EXPECT_EQ(FloatTexts::batchSpace(0, "world"), "field");
  EXPECT_EQ(FloatTexts::batchSpace(9, "screen"), "field-screen");
  FloatRig rig;
  rig.texts.showFloatText("+1 seeds", 0, 0, "#fff");
  rig.texts.showFloatText("+1 seeds", 0, 0, "#f00");
  rig.texts.showScreenFloatText("+1 seeds", 0, 0, "#fff");
  rig.texts.showFloatText("+1 gold", 0, 0, "#fff");
  // An explicit key takes the place of the text's shape: "+5 seeds" and "+6 gold" join one batch
  // under "mine". The four calls above differ from one another in colour, space or shape, so six
  // calls make five batches.
  rig.texts.showFloatText("+5 seeds", 0, 0, "#fff", "mine");
  rig.texts.showFloatText("+6 gold", 0, 0, "#fff", "mine");
  EXPECT_EQ(rig.texts.pendingBatches(), 5u);
}

TEST(FloatTextBatches, BridgeUsesItsProfileCooldownAndQuietMapsShowAtOnce) {
  FloatRig rig;
  rig.map = 2;
  // The first batch is shown at 16 ms and the second flushed at 232 ms. The rig's default of 120
  // would have let the second through, so the drop shows that the host's value is used.
  rig.bridgeCooldown = 300;
  rig.texts.showFloatText("+1", 0, 0, "#fff");
  rig.page.timers.advance(16);
  rig.page.timers.advance(200);
  rig.texts.showFloatText("+1", 0, 0, "#fff");
  rig.page.timers.advance(16);
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"+1"});  // the second is dropped: blocked until 316 ms
  // On this map the text is there without any timer advance.
  rig.map = 5;
  rig.texts.showFloatText("now", 0, 0, "#fff");
  EXPECT_EQ(rig.shown(), (std::vector<std::string>{"+1", "now"}));
}

TEST(FloatTextPool, TwentyFourEntriesAreRecycledInTurn) {
  FloatRig rig;
  rig.map = 5;
  // With 24 slots, t24 to t29 overwrite the oldest texts, in slots 0 to 5.
  for (int i = 0; i < 30; ++i) rig.texts.showFloatText("t" + std::to_string(i), 0, 0, "#fff");
  EXPECT_EQ(rig.shown().size(), 24u);
  EXPECT_FALSE(rig.page.dom.exists("float-text-24"));
  EXPECT_EQ(rig.page.dom.find("float-text-0")->textContent(), "t24");
  EXPECT_EQ(rig.page.dom.find("float-text-5")->textContent(), "t29");
  rig.page.timers.advance(600);
  EXPECT_TRUE(rig.shown().empty());
  EXPECT_EQ(rig.texts.inUse(), 0);
}

// One release timer, set for the earliest end: a short text shown after a long one
// still goes at its own end, and a text reused mid-rise switches animation name so
// the style sheet starts it over.
TEST(FloatTextPool, OneReleaseTimerEndsEachTextOnTimeAndReuseRestartsTheRise) {
  FloatRig rig;
  rig.map = 5;
  // A progress text lives 1250 ms, so this one ends at 1250; the two plain ones start at 100 and
  // live 600, so they end at 700. The advances below stop at 700, 1249 and 1250 ms.
  rig.texts.showFloatText("long", 0, 0, "#fff", "", "float-text float-text-progress");
  rig.page.timers.advance(100);
  rig.texts.showFloatText("short", 0, 0, "#fff");
  rig.texts.showFloatText("short2", 0, 0, "#fff");
  EXPECT_EQ(rig.page.timers.pendingTimers(), 1u);
  rig.page.timers.advance(600);
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"long"});
  rig.page.timers.advance(549);
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"long"});
  rig.page.timers.advance(1);
  EXPECT_TRUE(rig.shown().empty());
  EXPECT_EQ(rig.page.timers.pendingTimers(), 0u);

  const auto classOf = [&](const char* id) { return rig.page.dom.getAttribute(id, "class").value_or(""); };
  EXPECT_EQ(classOf("float-text-0"), "float-text float-text-progress");  // progress texts do not rise
  // All slots are free again, so these 24 texts fill them from 0 upward. It is slot 0's second
  // use, and its class takes the "again" name; the third use switches back.
  for (int i = 0; i < 24; ++i) rig.texts.showFloatText("t", 0, 0, "#fff", "", "float-text float-text-solid");
  EXPECT_EQ(classOf("float-text-0"), "float-text float-text-solid float-text-rise-again");
  rig.texts.showFloatText("t", 0, 0, "#fff", "", "float-text float-text-solid");  // the pool is full: 0 again
  EXPECT_EQ(classOf("float-text-0"), "float-text float-text-solid float-text-rise");
}

TEST(FloatTextPool, APooledElementRemovedByOthersIsMadeAgain) {
  FloatRig rig;
  rig.map = 5;
  rig.texts.showFloatText("a", 0, 0, "#fff");
  rig.page.timers.advance(600);
  // The slot is free but its element is gone. The next text still picks slot 0 and has to build
  // the element with its attributes, not write to a missing node.
  rig.page.dom.removeElement("float-text-0");
  rig.texts.showFloatText("b", 150, 60, "#fff");
  ASSERT_TRUE(rig.page.dom.exists("float-text-0"));
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"b"});
  EXPECT_EQ(rig.page.dom.inlineStyle("float-text-0", "left"), "200px");
  EXPECT_EQ(rig.page.dom.getAttribute("float-text-0", "aria-hidden"), "true");
}

TEST(FloatTextPlacement, WorldPointsFollowTheCameraAndTopmostUsesTheViewportLayer) {
  FloatRig rig;
  rig.map = 5;
  rig.page.dom.setBoundingClientRect("game-canvas", {10, 20, 1280, 720});  // 2 screen px per canvas px
  rig.texts.showFloatText("w", 150, 60, "#fff");                           // (150-100)*2*2 + 10, (60-50)*2*2 + 20
  EXPECT_EQ(rig.page.dom.inlineStyle("float-text-0", "left"), "210px");
  EXPECT_EQ(rig.page.dom.inlineStyle("float-text-0", "top"), "60px");
  rig.frame = 1;
  // Screen points skip the camera and its scale; only the canvas ratio and offset apply: 5*2 + 10
  // = 20.
  rig.texts.showScreenFloatText("s", 5, 5, "#fff");
  EXPECT_EQ(rig.page.dom.find("float-text-1")->parent, rig.page.dom.find("float-text-container"));
  EXPECT_EQ(rig.page.dom.inlineStyle("float-text-1", "left"), "20px");
}

TEST(FloatTextGuards, HiddenPageSettingOffAndNonFinitePointsShowNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  FloatRig rig;
  rig.map = 5;
  rig.texts.showFloatText("nan", NAN, 0, "#fff");
  rig.texts.showScreenFloatText("inf", 0, inf, "#fff");
  rig.texts.showDOMFloatText("dom", -inf, 0);
  EXPECT_TRUE(rig.shown().empty());
  rig.page.media.setHidden(true);
  // Map 0 batches, so a text accepted while hidden would surface at the flush, when the page is
  // visible again. The drop therefore has to happen at the call.
  rig.map = 0;
  rig.texts.showFloatText("hidden", 0, 0, "#fff");
  rig.page.media.setHidden(false);
  rig.page.timers.advance(16);
  EXPECT_TRUE(rig.shown().empty());  // not shown later either

  rig.texts.showFloatText("a", 0, 0, "#fff");
  rig.enabled = false;
  // A batch is still waiting here; releaseAll has to empty the queue as well as the pool.
  rig.texts.releaseAll();
  rig.page.timers.advance(16);
  EXPECT_EQ(rig.texts.pendingBatches(), 0u);
  // No element was made in the whole test, so the non-finite points are refused before the pool
  // creates one.
  EXPECT_FALSE(rig.page.dom.exists("float-text-0"));
}

TEST(FloatTextProgress, ProgressTextsTakeLanesAndLiveLonger) {
  FloatRig rig;
  rig.map = 5;
  // The lanes repeat after three texts, so the fourth shares the first one's -12px offset.
  for (int i = 0; i < 4; ++i) rig.texts.showFloatText("p", 0, 0, "#fff", "", "float-text float-text-progress");
  EXPECT_EQ(rig.page.dom.inlineStyle("float-text-0", "--pinned-tracker-progress-float-lane"), "-12px");
  EXPECT_EQ(rig.page.dom.inlineStyle("float-text-2", "--pinned-tracker-progress-float-lane"), "12px");
  EXPECT_EQ(rig.page.dom.inlineStyle("float-text-3", "--pinned-tracker-progress-float-lane"), "-12px");
  // A plain text would have ended at 600 ms; these last until 1250.
  rig.page.timers.advance(1000);
  EXPECT_EQ(rig.shown().size(), 4u);
  rig.page.timers.advance(250);
  EXPECT_TRUE(rig.shown().empty());
}

TEST(DomFloatText, SixteenEntriesRiseAndFallBackWithoutAnimations) {
  FloatRig rig;
  // Without animation support the rise is done by styles: full opacity is written first and the
  // end value only on the next frame, so there is a start state to change from.
  rig.page.dom.setAnimateSupported(false);
  rig.texts.showDOMFloatText("+5", 100, 80);
  EXPECT_EQ(rig.page.dom.inlineStyle("dom-float-text-0", "color"), "#86efac");
  EXPECT_EQ(rig.page.dom.inlineStyle("dom-float-text-0", "opacity"), "1");
  rig.page.timers.runFrame();
  EXPECT_EQ(rig.page.dom.inlineStyle("dom-float-text-0", "opacity"), "0");
  // With the first one this makes 21 texts, yet no element has index 16: the pool stops at 16 and
  // reuses its entries.
  for (int i = 0; i < 20; ++i) rig.texts.showDOMFloatText("x", 0, 0);
  EXPECT_FALSE(rig.page.dom.exists("dom-float-text-16"));
}

// Page and host for the icon tests, with one visible badge. The first host lambda passes points
// through unchanged, and the second gives the start point used when the caller passes none.
struct IconRig {
  FakePage page;
  FlyingIcons icons{page.browser, FlyingIcons::Host{[](Vec2 p) { return std::optional<Vec2>(p); },
                                                    [] {
                                                      return Vec2{200, 300};
                                                    }}};
  IconRig() {
    page.dom.createElement(Dom::kBody, "div", "badge-bruteore");
    page.dom.setComputedStyle("badge-bruteore", "display", "flex");
    page.dom.setBoundingClientRect("badge-bruteore", {600, 10, 40, 20});
  }
  int flying() { return page.dom.runningAnimations("") + static_cast<int>(page.dom.queryIds(".flying-icon").size()); }
};

TEST(FlyingIcons, AtMostTenToABadgeAndABurstEvictsTheOldest) {
  IconRig rig;
  // The eleventh call is refused, not queued, and uses up no visible icon: ten are in flight and
  // no element 11 exists.
  for (int i = 0; i < 11; ++i) rig.icons.flyIconToBadge("bruteore", 1);
  EXPECT_EQ(rig.icons.inFlight("badge-bruteore"), 10);
  EXPECT_FALSE(rig.page.dom.exists("flying-icon-11"));
  // The burst launches six icons regardless of the cap, and 10 + 6 - 10 = 6 older ones are evicted
  // to make room.
  EXPECT_EQ(rig.icons.flyIconToBadge("bruteore", 3, FlyIconOptions{true, ""}), 6);
  EXPECT_EQ(rig.icons.inFlight("badge-bruteore"), 10);
  EXPECT_FALSE(rig.page.dom.exists("flying-icon-1"));  // the six oldest went
  EXPECT_FALSE(rig.page.dom.exists("flying-icon-6"));
  EXPECT_TRUE(rig.page.dom.exists("flying-icon-7"));
}

TEST(FlyingIcons, LandingRemovesTheIconAndPulsesTheBadge) {
  IconRig rig;
  ASSERT_EQ(rig.icons.flyIconToBadge("bruteore", 1), 1);
  Dom::AnimationId flight = 0;
  // Only one icon is in flight, so the loop just fetches its animation's id.
  for (const auto& [id, a] : rig.page.dom.animations()) flight = id;
  const auto& a = rig.page.dom.animations().at(flight);
  // The start is the host's point (200, 300) raised by 48 px; the end is the badge's centre, 600 +
  // 40/2 and 10 + 20/2.
  EXPECT_DOUBLE_EQ(a.animation.durationMs, FlyingIcons::durationMs({200, 252}, {620, 20}, std::nullopt));
  rig.page.dom.finishAnimation(flight);
  EXPECT_FALSE(rig.page.dom.exists("flying-icon-1"));
  EXPECT_EQ(rig.icons.inFlight("badge-bruteore"), 0);
  EXPECT_EQ(rig.page.dom.runningAnimations("badge-bruteore"), 1);
  EXPECT_EQ(rig.page.dom.animations().rbegin()->second.animation.easing, "steps(4, end)");
}

TEST(FlyingIcons, NothingFliesForBadAmountsReducedMotionOrAMissingBadge) {
  const double inf = std::numeric_limits<double>::infinity();
  IconRig rig;
  for (double amount : {0.0, -3.0, double(NAN), inf, -inf})
    EXPECT_EQ(rig.icons.flyIconToBadge("bruteore", amount), 0) << amount;
  EXPECT_EQ(rig.icons.flyIconToBadge("bruteore", 1, {}, Vec2{NAN, 1}), 0);
  EXPECT_EQ(rig.icons.flyIconToBadge("moneta", 1), 0);
  rig.page.dom.setComputedStyle("badge-bruteore", "display", "none");
  EXPECT_EQ(rig.icons.flyIconToBadge("bruteore", 1), 0);
  // The badge is made visible again so that reduced motion alone can explain the next refusal.
  rig.page.dom.setComputedStyle("badge-bruteore", "display", "flex");
  rig.page.media.setMatches(Media::kReducedMotion, true);
  EXPECT_EQ(rig.icons.flyIconToBadge("bruteore", 1), 0);
  EXPECT_TRUE(rig.page.dom.animations().empty());
}

TEST(FlyingIcons, DurationAndCurveFollowTheDistance) {
  EXPECT_DOUBLE_EQ(FlyingIcons::durationMs({0, 0}, {10, 0}, std::nullopt), 500);
  EXPECT_DOUBLE_EQ(FlyingIcons::durationMs({0, 0}, {2000, 0}, std::nullopt), 760);
  // The third argument is the icon's place in a burst; place 2 adds 120 + 48 to the 570 ms of a
  // plain 500 px flight. The time grows slowly with distance and stays at 760 for 2000 px.
  EXPECT_DOUBLE_EQ(FlyingIcons::durationMs({0, 0}, {500, 0}, 2), 570 + 120 + 48);
  const Json frames = Json::parse(FlyingIcons::pathKeyframes({0, 100}, {100, 0}, std::nullopt));
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[0]["transform"], "translate(0px, 100px) scale(1) rotate(0deg)");
  EXPECT_EQ(frames.back()["opacity"], 0.2);
  const Json burst = Json::parse(FlyingIcons::pathKeyframes({0, 100}, {100, 0}, 0));
  EXPECT_EQ(burst[1]["offset"], 0.18);
  EXPECT_EQ(burst[1]["transform"], "translate(0px, 62px) scale(1) rotate(0deg)");  // 38 px straight up
  EXPECT_EQ(burst[2]["offset"], 0.24);
}

}  // namespace
}  // namespace qwib
