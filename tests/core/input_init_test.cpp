// The game's input on the fake page: the movement-mode key, click and cursor
// movement through the canvas, focus and visibility clearing, the mobile mode,
// the on-screen joystick, and the wheel and pinch listeners.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/base/json.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/app/headless/fake_page.h"

namespace qwib {
namespace {

// Runs a whole game on a fake page. The constructor loads it, the helpers build DOM events and
// dispatch them, and a test then reads the game's state directly or through text(). The game is
// built from page.browser and a pointer to the profiler, so both are declared above it: members
// are destroyed in reverse order, which takes the game down first.
struct InputRig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  // The canvas covers the page at one CSS pixel per logical pixel.
  explicit InputRig(const Json& settings = Json::object()) {
    page.serveSheets();
    page.dom.setBoundingClientRect("game-canvas", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    page.dom.setBoundingClientRect("game-area", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    game = std::make_unique<Game>(page.browser, std::move(options));
    // Settings go in after construction and before start(), so the game starts with them as if
    // they had been stored earlier. Writing them after start() would test a change of setting
    // instead.
    for (auto& [key, value] : settings.items()) game->state().settings[key] = value;
    game->start();
    // An ASSERT macro returns from its function, which a constructor does not allow, so a failed
    // load is recorded here and the test still runs on.
    EXPECT_TRUE(page.finishLoading(*game));
  }
  Game& g() { return *game; }
  Json text() { return Json::parse(game->renderGameToText()); }
  // The target id must exist, since the result of find() is dereferenced unchecked. The event is
  // taken by value and the dispatched one returned: callers read defaultPrevented from the result
  // and can send their own copy again.
  DomEvent send(std::string_view target, DomEvent e) { return page.dom.dispatch(*page.dom.find(target), std::move(e)); }
  // Sends a keydown with no modifiers and no matching keyup, so a movement key pressed this way
  // stays held until something clears the input.
  DomEvent key(const char* code, const char* key, std::string_view target = Dom::kBody) {
    DomEvent e;
    e.type = "keydown";
    e.code = code;
    e.key = key;
    return send(target, e);
  }
  DomEvent mouse(const char* type, double x, double y, std::string_view target = "game-canvas", int button = 0) {
    DomEvent e;
    e.type = type;
    e.clientX = x;
    e.clientY = y;
    e.button = button;
    return send(target, e);
  }
  // The pointer id is the same on each call, so a down, a move and an up sent one after another
  // belong to one finger.
  DomEvent pointer(const char* type, double x, double y, const char* pointerType = "touch") {
    DomEvent e;
    e.type = type;
    e.clientX = x;
    e.clientY = y;
    e.pointerType = pointerType;
    e.pointerId = 3;
    e.isPrimary = true;
    return send("game-canvas", e);
  }
  // The world point under a client point, as the game maps it.
  Vec2 world(double x, double y) { return game->pageInput().pointerToWorld(x, y)->world; }
};

TEST(InputInit, TheCKeyCyclesTheModeAndStoresItEachTime) {
  InputRig rig;
  Game& game = rig.g();
  // The expected values begin after the first press: a new desktop game is in wasd, so three
  // presses go through cursor and click and come back to wasd.
  for (const char* expected : {"cursor", "click", "wasd"}) {
    // Cleared before each press. Otherwise the flag left by the first press would satisfy the
    // check for the next two.
    game.savePending = false;
    rig.key("KeyC", "c");
    EXPECT_EQ(game.state().settings["movementMode"], expected);
    EXPECT_EQ(rig.text()["modes"]["movementMode"], expected);
    EXPECT_TRUE(game.savePending) << expected;
  }
  EXPECT_EQ(game.movementMode(), MovementMode::Wasd);
  // Not while typing, and not as Ctrl+C.
  rig.page.dom.appendHtml(*rig.page.dom.find("ui-panel"), "<input id=\"chat\">");
  rig.key("KeyC", "c", "chat");
  DomEvent copy;
  copy.type = "keydown";
  copy.code = "KeyC";
  copy.key = "c";
  copy.ctrlKey = true;
  rig.send(Dom::kBody, copy);
  // One check covers both presses. If either had been handled the mode would now be cursor, and if
  // both had, click.
  EXPECT_EQ(game.movementMode(), MovementMode::Wasd);
}

TEST(InputInit, TheStoredModeIsTheStartingMode) {
  InputRig rig(Json{{"movementMode", "click"}});
  EXPECT_EQ(rig.g().movementMode(), MovementMode::Click);
}

TEST(InputInit, ClickModeWalksToTheClickedPointAndClearsTheTargetOnArrival) {
  InputRig rig(Json{{"movementMode", "click"}});
  Game& game = rig.g();
  // Mapped before the click and before any time passes, so the expected point and the click go
  // through the same view.
  const Vec2 target = rig.world(700, 300);
  rig.mouse("mousedown", 700, 300);
  rig.mouse("mouseup", 700, 300);
  Json player = rig.text()["player"];
  EXPECT_NEAR(player["clickTargetX"].get<double>(), target.x, 0.05);
  EXPECT_NEAR(player["clickTargetY"].get<double>(), target.y, 0.05);
  game.advanceTime(400);
  // The bird starts at x 528, and the click lies to the right of it and higher up. On the way
  // there x has to grow and y has to shrink.
  EXPECT_GT(game.state().player.x, 528);
  EXPECT_LT(game.state().player.y, 396);
  game.advanceTime(4000);
  player = rig.text()["player"];
  EXPECT_EQ(player["clickTargetX"], nullptr);
  // It lets go 5 px short and coasts on a little.
  EXPECT_NEAR(game.state().player.x, target.x, 15);
  EXPECT_NEAR(game.state().player.y, target.y, 15);
}

TEST(InputInit, ClicksOnInterfaceElementsDoNotMoveTheBird) {
  InputRig rig(Json{{"movementMode", "click"}});
  rig.page.dom.appendHtml(*rig.page.dom.find("game-area"),
                          "<div class=\"qwib-hud-overlay\"><span>x</span></div><button id=\"hud-btn\"></button>");
  // The overlay has no id of its own: the event reaches the game area.
  FakeDom::Node* overlay = FakeDom::findFirst(*rig.page.dom.find("game-area"), [](FakeDom::Node& n) {
    return n.attribute("class") == "qwib-hud-overlay";
  });
  ASSERT_NE(overlay, nullptr);
  // The press lands on the span inside the overlay, so the overlay must be recognised from one of
  // its descendants. The span has no id, which is why the event is dispatched on the node and not
  // through send().
  FakeDom::Node* span = overlay->elementChildren()[0];
  DomEvent down;
  down.type = "mousedown";
  down.clientX = 900;
  down.clientY = 100;
  rig.page.dom.dispatch(*span, down);
  rig.mouse("mousedown", 900, 100, "hud-btn");
  // Checked once after both presses, since a target set by either the overlay or the button would
  // still be there.
  EXPECT_EQ(rig.text()["player"]["clickTargetX"], nullptr);
  // Wasd mode: a canvas click sets no target either.
  InputRig wasd;
  wasd.mouse("mousedown", 900, 100);
  EXPECT_EQ(wasd.text()["player"]["clickTargetX"], nullptr);
}

TEST(InputInit, CursorModeFollowsThePointerAfterTheNextFrame) {
  InputRig rig(Json{{"movementMode", "cursor"}});
  Game& game = rig.g();
  // The two moves lie on opposite sides of the bird. Had the first one counted, the bird would
  // walk left and the check for x above 545 would fail.
  rig.mouse("mousemove", 100, 400, "game-canvas");
  rig.mouse("mousemove", 1200, 400, "game-canvas");  // coalesced: the last point counts
  EXPECT_EQ(game.input().mouseX(), 528);             // the pointer starts on the bird
  // Pointer moves are applied in the next animation frame. Before it runs, mouseX still holds the
  // bird's own position.
  rig.page.timers.runFrame();
  const Vec2 last = rig.world(1200, 400);
  EXPECT_EQ(game.input().mouseX(), last.x);
  game.advanceTime(500);
  EXPECT_GT(game.state().player.x, 545);
  EXPECT_EQ(rig.page.dom.find("game-canvas")->style["cursor"], "default");
}

TEST(InputInit, BlurAndHidingReleaseEverythingAndFocusGrantsTheHiddenPeriod) {
  InputRig rig(Json{{"movementMode", "click"}});
  Game& game = rig.g();
  // A held key and a held mouse button are set up together, so one blur has to release both kinds
  // of input and the click target as well.
  rig.key("KeyD", "d");
  rig.mouse("mousedown", 900, 100);
  EXPECT_TRUE(game.isMouseDown);
  EXPECT_TRUE(game.input().isKeyDown("d"));
  rig.page.windows.fire("blur");
  EXPECT_FALSE(game.isMouseDown);
  EXPECT_EQ(game.input().heldCount(), 0u);
  EXPECT_FALSE(game.input().clickTargetX());
  EXPECT_EQ(rig.text()["player"]["clickTargetX"], nullptr);
  EXPECT_EQ(game.input().mouseX(), game.state().player.x);  // the pointer goes back to the bird

  // Pressed again because the blur has already cleared the first target. Hiding the page must do
  // the clearing by itself, without a blur event.
  rig.mouse("mousedown", 900, 100);
  rig.page.media.setHidden(true);
  EXPECT_FALSE(game.input().clickTargetX());
  rig.page.timers.advance(10000);
  // Ten seconds pass with the page hidden. The bound of 9 leaves room for time that no tick has
  // covered yet at the moment of the check.
  EXPECT_GT(game.loop().hiddenTabSimulatedSeconds(), 9);
  // A focus while still hidden grants nothing; the return to view does.
  rig.page.windows.fire("focus");
  EXPECT_GT(game.loop().hiddenTabSimulatedSeconds(), 9);
  rig.page.media.setHidden(false);
  EXPECT_EQ(game.loop().hiddenTabSimulatedSeconds(), 0);
  // On the return to view the counter is back at zero and the last tick time is the present, so
  // the next tick does not count the hidden period as backlog.
  EXPECT_EQ(game.loop().lastTime(), rig.page.timers.now());
}

TEST(InputInit, TheMobileModeFollowsTheSettingAndTheDevice) {
  struct Case {
    const char* mode;
    double touchPoints;
    const char* agent;
    bool mobile;
  };
  // Neither the touch points nor the agent decides alone. The two Macintosh rows differ only in 5
  // against 1 touch points, and the Android phone with 0 points is not mobile, while a Linux
  // desktop with 10 is not either. An explicit "mobile" or "desktop" overrides both.
  const Case cases[] = {
      {"auto", 5, "Mozilla/5.0 (Linux; Android 14; Pixel 8)", true},
      {"auto", 5, "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)", true},
      {"auto", 5, "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", true},  // an iPad asking for the desktop site
      {"auto", 1, "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", false},
      {"auto", 0, "Mozilla/5.0 (Linux; Android 14; Pixel 8)", false},  // no touch points
      {"auto", 10, "Mozilla/5.0 (X11; Linux x86_64)", false},          // a touch laptop
      {"mobile", 0, "Mozilla/5.0 (X11; Linux x86_64)", true},
      {"desktop", 5, "Mozilla/5.0 (Linux; Android 14; Pixel 8)", false},
  };
  for (const Case& c : cases) {
    FakePage page;
    page.serveSheets();
    // The device is set before the game is built, so that the game meets it from the beginning.
    page.media.setTouchDevice(c.touchPoints, c.agent);
    // A leftover bar is planted on the page in each case. It has to be gone after the start
    // whether the layout is mobile or not.
    page.dom.appendHtml(page.dom.body(), "<div id=\"mobile-action-bar\"></div>");
    Profiler profiler;
    GameOptions options;
    options.profiler = &profiler;
    Game game(page.browser, std::move(options));
    game.state().settings["mobileMode"] = c.mode;
    game.start();
    ASSERT_TRUE(page.finishLoading(game));
    EXPECT_EQ(game.isMobile, c.mobile) << c.mode << " " << c.agent;
    EXPECT_EQ(game.usesMobileLayout(), c.mobile) << c.mode << " " << c.agent;
    EXPECT_EQ(page.dom.hasClass(Dom::kBody, "is-mobile"), c.mobile) << c.mode << " " << c.agent;
    EXPECT_FALSE(page.dom.exists("mobile-action-bar"));
  }
}

TEST(InputInit, TheOnScreenJoystickShowsAfterTheHoldAndSteers) {
  InputRig rig;
  Game& game = rig.g();
  ASSERT_TRUE(rig.page.dom.exists("joystick-stick"));
  const DomEvent down = rig.pointer("pointerdown", 400, 400);
  EXPECT_TRUE(down.defaultPrevented);
  // The hold is 180 ms. The joystick is checked at 179 ms, still hidden, and again one millisecond
  // later, when it is shown with its base at the press point, left 400px.
  rig.page.timers.advance(179);
  EXPECT_EQ(rig.page.dom.find("joystick-base")->style["display"], "none");
  rig.page.timers.advance(1);
  EXPECT_TRUE(game.joystick.active());
  EXPECT_EQ(rig.page.dom.find("joystick-base")->style["display"], "block");
  EXPECT_EQ(rig.page.dom.find("joystick-base")->style["left"], "400px");
  rig.pointer("pointermove", 380, 400);  // half a push to the left
  // The finger went from 400 to 380, which is 20 px. A full push is 40 px, so the value is -20 /
  // 40 = -0.5, while the stick itself is drawn at the full 20 px offset.
  EXPECT_EQ(game.joystick.x(), -0.5);
  EXPECT_EQ(rig.page.dom.find("joystick-stick")->style["transform"], "translate(-20px, 0px)");
  const double x = game.state().player.x;
  game.advanceTime(2000);
  // Two seconds of simulated time let the bird pick up speed, so both the distance and the
  // velocity have clear bounds and no exact value is needed.
  EXPECT_LT(game.state().player.x, x - 40);
  EXPECT_LT(game.motion.velocityX, -40);
  rig.pointer("pointerup", 380, 400);
  EXPECT_FALSE(game.joystick.pressed());
  EXPECT_EQ(rig.page.dom.find("joystick-base")->style["display"], "none");
  EXPECT_EQ(rig.text()["player"]["clickTargetX"], nullptr);  // a held press is no tap
}

TEST(InputInit, AShortTapActsAsAClickAndAMouseIsNoJoystickOffMobile) {
  InputRig rig(Json{{"movementMode", "click"}});
  Game& game = rig.g();
  rig.pointer("pointerdown", 700, 300);
  // 100 ms is under the 180 ms hold, so the joystick never appears and the release counts as a
  // click.
  rig.page.timers.advance(100);
  rig.pointer("pointerup", 702, 301);
  EXPECT_FALSE(game.joystick.pressed());
  // The target comes from the release point, two pixels right and one down from the press.
  // Comparing exactly tells the two points apart.
  const Vec2 released = rig.world(702, 301);
  EXPECT_EQ(game.input().clickTargetX(), released.x);
  EXPECT_EQ(game.input().clickTargetY(), released.y);
  EXPECT_FALSE(game.isMouseDown);

  // The same pointerdown is sent with two pointer types. On desktop a mouse leaves the joystick
  // alone and the event unprevented, whereas a pen starts a press just as touch does.
  const DomEvent mouse = rig.pointer("pointerdown", 100, 100, "mouse");
  EXPECT_FALSE(mouse.defaultPrevented);
  EXPECT_FALSE(game.joystick.pressed());
  // Blur ends a press that is being held.
  rig.pointer("pointerdown", 100, 100, "pen");
  rig.page.timers.advance(200);
  EXPECT_TRUE(game.joystick.active());
  rig.page.windows.fire("blur");
  EXPECT_FALSE(game.joystick.pressed());
}

// On a phone a new game starts in "wasd", where walking is the held joystick and a tap only
// presses what it lands on; in the other two modes a tap walks the bird to that point.
TEST(InputInit, APhoneStartsInWasdAndATapWalksOnlyInTheFollowingModes) {
  const struct {
    const char* mode;  // nullptr: a new game's own
    bool walks;
  } cases[] = {{nullptr, false}, {"cursor", true}, {"click", true}};
  for (const auto& c : cases) {
    FakePage page;
    page.serveSheets();
    page.media.setTouchDevice(5, "Mozilla/5.0 (Linux; Android 14; Pixel 8)");
    page.dom.setBoundingClientRect("game-canvas", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    page.dom.setBoundingClientRect("game-area", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    Profiler profiler;
    GameOptions options;
    options.profiler = &profiler;
    Game game(page.browser, std::move(options));
    // With nullptr the setting is left untouched, so the game itself has to choose the mode.
    if (c.mode) game.state().settings["movementMode"] = c.mode;
    game.start();
    ASSERT_TRUE(page.finishLoading(game));
    ASSERT_TRUE(game.usesMobileLayout());
    const std::string name = c.mode ? c.mode : "new game";
    if (!c.mode) {
      EXPECT_EQ(game.movementMode(), MovementMode::Wasd);
      // The chosen mode must also be in the settings. Checking movementMode() alone would pass if
      // wasd were merely a fallback for a missing value.
      EXPECT_EQ(game.state().settings.value("movementMode", ""), "wasd");
    }
    const Vec2 start{game.state().player.x, game.state().player.y};
    const Vec2 tapped = game.pageInput().pointerToWorld(900, 250)->world;
    for (const char* type : {"pointerdown", "pointerup"}) {
      DomEvent e;
      e.type = type;
      e.clientX = 900;
      e.clientY = 250;
      e.pointerType = "touch";
      e.pointerId = 3;
      e.isPrimary = true;
      page.dom.dispatch(*page.dom.find("game-canvas"), e);
      // Time moves after both events: 100 ms between down and up keeps the tap short, and 100 ms
      // after the up would bring out a hold timer that had not been cancelled.
      page.timers.advance(100);  // a short tap, well under the joystick's hold
    }
    EXPECT_FALSE(game.joystick.active()) << name;
    game.advanceTime(5000);
    const Vec2 at{game.state().player.x, game.state().player.y};
    if (c.walks) {
      EXPECT_NEAR(at.x, tapped.x, 15) << name;
      EXPECT_NEAR(at.y, tapped.y, 15) << name;
    } else {
      // Compared exactly, not within a tolerance: in wasd the tap must not move the bird at all,
      // even after five seconds.
      EXPECT_EQ(at.x, start.x) << name;
      EXPECT_EQ(at.y, start.y) << name;
    }
  }
}

TEST(InputInit, TheWheelZoomsOnlyOverTheGameItself) {
  InputRig rig;
  rig.page.dom.appendHtml(*rig.page.dom.find("game-area"),
                          "<div id=\"hud\" class=\"qwib-hud-container\"></div><div id=\"list\"></div>");
  rig.page.dom.setStyle("list", "overflow-y", "auto");
  DomEvent wheel;
  wheel.type = "wheel";
  wheel.deltaY = -100;
  // Three ways of not being the game: the hud by its class, the list by its scrollable overflow
  // style, and ui-panel as part of the page's interface. Leaving the event unprevented lets the
  // browser scroll as usual.
  EXPECT_FALSE(rig.send("hud", wheel).defaultPrevented);
  EXPECT_FALSE(rig.send("list", wheel).defaultPrevented);
  EXPECT_FALSE(rig.send("ui-panel", wheel).defaultPrevented);
  // The same wheel event is used for all four targets. Each send works on a copy, so a prevented
  // default cannot carry over from one to the next.
  EXPECT_TRUE(rig.send("game-canvas", wheel).defaultPrevented);
  rig.page.timers.advance(400);
  rig.g().advanceTime(0);  // the zoom eases in the frames
  EXPECT_GT(rig.g().zoom, 1);
}

TEST(InputInit, TwoFingersPinchTheZoomOnMobile) {
  InputRig rig(Json{{"mobileMode", "mobile"}});
  Game& game = rig.g();
  rig.key("KeyD", "d");
  // Both fingers share one y, so their distance is exactly the spread. The first stays at x 400
  // and only the second moves.
  const auto touch = [&](const char* type, double spread) {
    DomEvent e;
    e.type = type;
    e.touches = {{1, 400, 300}, {2, 400 + spread, 300}};
    return rig.send("game-canvas", e);
  };
  const double start = game.zoom;
  EXPECT_TRUE(touch("touchstart", 100).defaultPrevented);
  EXPECT_EQ(game.input().heldCount(), 0u);  // input is cleared
  touch("touchmove", 120);
  const ZoomLimits limits = game.getZoomLimits();
  // The spread grows from 100 to 120, a factor of 1.2. The zoom is that factor times the zoom at
  // touchstart, rounded to three decimals and then held within the limits.
  EXPECT_DOUBLE_EQ(game.zoom, std::clamp(std::round(start * 1.2 * 1000) / 1000, limits.min, limits.max));
  touch("touchmove", 1000);  // far past the limit
  EXPECT_DOUBLE_EQ(game.zoom, limits.max);
  DomEvent lift;
  lift.type = "touchend";
  lift.touches = {{1, 400, 300}};
  rig.send("game-canvas", lift);
  // A spread of 10 would be a tenth of the starting one and pull the zoom far down if the pinch
  // were still on. Staying at the maximum shows that it ended.
  touch("touchmove", 10);  // a lifted finger ended the pinch
  EXPECT_DOUBLE_EQ(game.zoom, limits.max);
}

TEST(InputInit, ThePointerOverPageInterfaceBlocksTheWorldsHover) {
  InputRig rig;
  Dom& dom = rig.page.dom;
  ASSERT_TRUE(dom.createElement("game-area", "div", "chest-window"));
  dom.setClass("chest-window", "chest-opening-window", true);
  ASSERT_TRUE(dom.createElement("chest-window", "span", "chest-label"));
  ASSERT_TRUE(dom.createElement("game-area", "div", "area-note"));
  ASSERT_TRUE(dom.createElement(Dom::kBody, "button", "side-button"));
  ASSERT_TRUE(dom.createElement(Dom::kBody, "div", "side-panel"));
  // Inside game-area any element on top blocks the hover, even a plain div, while the area itself
  // and the canvas do not. Outside it the button blocks and the plain div does not.
  struct Case {
    const char* target;
    bool blocked;
  } cases[] = {{"game-canvas", false}, {"chest-label", true}, {"area-note", true},
               {"game-area", false},   {"side-button", true}, {"side-panel", false}};
  // The rows alternate between free and blocked on one rig, so the flag has to be cleared as well
  // as set. It is read without running a frame, unlike the pointer position, which waits for one.
  for (const Case& c : cases) {
    rig.mouse("mousemove", 300, 300, c.target);
    EXPECT_EQ(rig.g().input().pointerOverPageInterface(), c.blocked) << c.target;
  }
}

}  // namespace
}  // namespace qwib
