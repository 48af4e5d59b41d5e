// The floor reroll hold with a fake floor reset: a full hold resets once, a release,
// a cancel or leaving the button before 5 s does not, and a button that may not
// show drops the hold.
#include "game/ui/hud/floor_reset_hold.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"
#include "game/ui/hud/hud_utility_bar.h"

namespace qwib {
namespace {

// Checks a press-and-hold button that resets the floor after five seconds, using a fake document
// and fake time. Pointer events sent to the button start or end the hold, and holdFor moves the
// clock and runs the update step, which is where progress grows and the reset fires. The host's
// answers come from the rig's flags, and its callbacks only count or record calls. The utility bar
// has to be created before the listeners are installed, because it supplies the button being
// pressed.
struct HoldRig {
  FakeDom dom;
  FakeTimers timers;
  bool mayShow = true;
  bool allow = true;
  bool resetSucceeds = true;
  int resets = 0;
  int clicks = 0;
  std::vector<std::pair<std::string, double>> floats;
  // Takes references to dom and timers, so it has to stay declared below them: members are
  // initialised in declaration order.
  HudUtilityBar bar{dom, timers, {}, {}};
  std::unique_ptr<FloorResetHold> hold;

  HoldRig() {
    dom.appendHtml(dom.body(), "<div id=\"game-area\"></div>");
    bar.createHudUtilityBar();
    FloorResetHoldHost host;
    host.mayShow = [this] { return mayShow; };
    host.allowReset = [this] { return allow; };
    host.resetCurrentFloorSeed = [this] {
      // Counted before the result is returned, so a failed reset still shows up as an attempt.
      ++resets;
      return resetSucceeds;
    };
    host.playClickSound = [this] { ++clicks; };
    host.floatTextAbovePlayer = [this](const std::string& text, double raise) { floats.emplace_back(text, raise); };
    hold = std::make_unique<FloorResetHold>(dom, timers, std::move(host));
    hold->installListeners();
  }
  void pointer(const char* type) {
    DomEvent e;
    e.type = type;
    dom.dispatch(*dom.find(HudUtilityBar::kFloorResetId), e);
  }
  // The update step, every 100 ms.
  void holdFor(double ms) {
    // The clock moves before each update, so holdFor(5000) makes 50 updates and the last one sees
    // exactly 5000 ms.
    for (double t = 0; t < ms; t += 100) {
      timers.advance(100);
      hold->updateExpeditionFloorResetHold();
    }
  }
  std::string fill(const char* property) { return dom.find(HudUtilityBar::kFloorResetFillId)->style[property]; }
};

TEST(FloorResetHold, FiveSecondsHeldResetTheFloorOnce) {
  HoldRig r;
  r.pointer("pointerdown");
  EXPECT_TRUE(r.hold->isHolding());
  r.holdFor(2500);
  // 2500 of 5000 ms is half, written with three decimals.
  EXPECT_EQ(r.fill("transform"), "scaleX(0.500)");
  EXPECT_EQ(r.fill("opacity"), "0.9");
  r.holdFor(2500);
  EXPECT_FALSE(r.hold->isHolding());
  EXPECT_EQ(r.resets, 1);
  EXPECT_EQ(r.clicks, 1);
  ASSERT_EQ(r.floats.size(), 1u);
  EXPECT_EQ(r.floats[0].first, "Floor reset!");
  EXPECT_EQ(r.floats[0].second, 56);
  EXPECT_EQ(r.fill("opacity"), "0");
  // No release was sent, yet another six seconds must not start or finish a second hold.
  r.holdFor(6000);
  EXPECT_EQ(r.resets, 1);
}

TEST(FloorResetHold, EndingTheHoldEarlyResetsNothing) {
  for (const char* end : {"pointerup", "pointercancel", "mouseleave"}) {
    HoldRig r;
    r.pointer("pointerdown");
    // One 100 ms step short of the full hold.
    r.holdFor(4900);
    r.pointer(end);
    EXPECT_FALSE(r.hold->isHolding()) << end;
    r.holdFor(1000);
    EXPECT_EQ(r.resets, 0) << end;
    EXPECT_EQ(r.fill("transform"), "scaleX(0.000)") << end;
  }
}

TEST(FloorResetHold, NoHoldWhereTheButtonMayNotShowOrTheFloorMayNotReset) {
  HoldRig r;
  // The permission is read at the press, so a refused press never starts a hold.
  r.allow = false;
  r.pointer("pointerdown");
  EXPECT_FALSE(r.hold->isHolding());
  r.allow = true;
  r.pointer("pointerdown");
  r.holdFor(3000);
  r.mayShow = false;  // e.g. the run paused
  // Without the drop, the two stretches would add up to 6000 ms and reset the floor.
  r.holdFor(3000);
  EXPECT_FALSE(r.hold->isHolding());
  EXPECT_EQ(r.resets, 0);

  // A reset that fails plays nothing and shows nothing.
  r.mayShow = true;
  r.resetSucceeds = false;
  r.pointer("pointerdown");
  r.holdFor(5000);
  EXPECT_EQ(r.resets, 1);
  EXPECT_EQ(r.clicks, 0);
  EXPECT_TRUE(r.floats.empty());
}

}  // namespace
}  // namespace qwib
