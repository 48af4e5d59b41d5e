// The input system: key names, the three movement modes, the canvas joystick,
// clearing, and the listeners on the page; and the on-screen joystick of touch
// screens (hold, magnitudes, taps).
#include "game/input/input_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/browser/fake/fake_dom.h"
#include "game/input/input_mobile_joystick.h"

namespace qwib {
namespace {

// Each component of a unit vector on the diagonal: 0.5 + 0.5 = 1 once squared.
const double kHalf = std::sqrt(0.5);

// A code made of Key, Digit or Numpad and one character gives that character. The other rows end
// as the key in lower case, which is why Space gives " ".
TEST(KeyNames, UseTheLayoutIndependentCode) {
  struct Case {
    const char* code;
    const char* key;
    const char* name;
  };
  // A French layout's Z sits on the physical W: the code wins.
  const Case cases[] = {{"KeyW", "z", "w"},
                        {"Digit3", "\"", "3"},
                        {"Numpad7", "7", "7"},
                        {"ArrowLeft", "ArrowLeft", "arrowleft"},
                        {"Space", " ", " "},
                        {"Escape", "Escape", "escape"},
                        {"F10", "F10", "f10"},
                        {"Tab", "Tab", "tab"},
                        {"NumpadEnter", "Enter", "enter"},  // not one digit: the key
                        {"", "Unidentified", "unidentified"}};
  for (const Case& c : cases) EXPECT_EQ(normalizeKeyName(c.code, c.key), c.name) << c.code;
}

TEST(MovementModes, CycleAndParse) {
  MovementMode mode = MovementMode::Wasd;
  const char* seen[3];
  // The loop variable is a reference, so each pass fills its slot of the array. EXPECT_STREQ reads
  // up to a terminating zero, so the names must be zero-terminated and outlive the call.
  for (const char*& name : seen) {
    mode = nextMovementMode(mode);
    name = movementModeName(mode).data();
  }
  EXPECT_STREQ(seen[0], "cursor");
  EXPECT_STREQ(seen[1], "click");
  EXPECT_STREQ(seen[2], "wasd");
  EXPECT_EQ(parseMovementMode("click"), MovementMode::Click);
  // The capital C alone makes the name unknown, as matching is case-sensitive.
  EXPECT_EQ(parseMovementMode("Cursor"), MovementMode::Wasd);  // unknown names are "wasd"

  InputSystem input;
  std::vector<MovementMode> changes;
  input.onMovementModeChange = [&](MovementMode m) { changes.push_back(m); };
  input.setMovementMode(MovementMode::Click);
  // Setting the mode that is already current must not notify again, so one change is recorded, not
  // two.
  input.setMovementMode(MovementMode::Click);
  EXPECT_EQ(changes, std::vector<MovementMode>{MovementMode::Click});
}

TEST(MovementInputTest, WasdSumsAndNormalisesLettersAndArrows) {
  struct Case {
    std::vector<const char*> keys;
    double x, y;
  };
  // y grows downwards, so "w" is -1. "w" and "d" sum to (1, -1), which is divided by its length,
  // the root of 2. "a" and "d" cancel to (0, 0), which has no length to divide by and must stay
  // zero.
  const Case cases[] = {
      {{"w"}, 0, -1},     {{"arrowdown"}, 0, 1},     {{"w", "d"}, kHalf, -kHalf}, {{"arrowleft", "s"}, -kHalf, kHalf},
      {{"a", "d"}, 0, 0}, {{"w", "arrowup"}, 0, -1},  // the same direction twice is still one
      {{"x"}, 0, 0}};
  for (const Case& c : cases) {
    // A new system for each row, because nothing here releases the keys.
    InputSystem input;
    for (const char* k : c.keys) input.press(k);
    const Vec2& m = input.getMovementInput(100, 100);
    EXPECT_NEAR(m.x, c.x, 1e-12) << c.keys.size() << c.keys[0];
    EXPECT_NEAR(m.y, c.y, 1e-12) << c.keys.size() << c.keys[0];
  }
  // Keys do nothing in the other modes.
  InputSystem input;
  input.press("d");
  input.setMovementMode(MovementMode::Cursor);
  // The pointer lies on the player's own position and pulls nowhere, so any movement would have to
  // come from the held "d".
  input.setMouseWorldPosition(100, 100);
  EXPECT_EQ(input.getMovementInput(100, 100).x, 0);
}

TEST(MovementInputTest, CursorModeHeadsForThePointerUntilWithinFivePixels) {
  InputSystem input;
  input.setMovementMode(MovementMode::Cursor);
  // From (100, 100) the pointer is (30, 40) away, a distance of 50, which gives the direction
  // (0.6, 0.8). The length is 1 however far the pointer is.
  input.setMouseWorldPosition(130, 140);
  const Vec2& far = input.getMovementInput(100, 100);
  EXPECT_NEAR(far.x, 0.6, 1e-12);
  EXPECT_NEAR(far.y, 0.8, 1e-12);
  input.setMouseWorldPosition(103, 104);  // exactly 5 px: no pull
  EXPECT_EQ(input.getMovementInput(100, 100).x, 0);
  EXPECT_EQ(input.getMovementInput(100, 100).y, 0);
}

TEST(MovementInputTest, ClickModeWalksToTheTargetAndClearsItOnArrival) {
  InputSystem input;
  input.setMovementMode(MovementMode::Click);
  EXPECT_EQ(input.getMovementInput(0, 0).x, 0);  // no target, no movement
  input.setClickTarget(100, 0);
  EXPECT_EQ(input.getMovementInput(0, 0).x, 1);
  EXPECT_TRUE(input.clickTargetX());
  // At 4 px the target counts as reached, and this query itself clears it. Asking for the movement
  // can therefore change state in click mode.
  EXPECT_EQ(input.getMovementInput(96, 0).x, 0);
  EXPECT_FALSE(input.clickTargetX());
  EXPECT_FALSE(input.clickTargetY());
}

TEST(CanvasJoystick, MagnitudeGrowsWithTheDragUpToFiftyPixels) {
  struct Case {
    double dx, dy, x, y;
  };
  // The drag is divided by 50 and its length capped at 1: 25 px gives 0.5, while (300, 400) is 500
  // px long and keeps only its direction, (0.6, 0.8).
  const Case cases[] = {{0, 0, 0, 0}, {25, 0, 0.5, 0}, {0, -50, 0, -1}, {300, 400, 0.6, 0.8}, {-30, 40, -0.6, 0.8}};
  for (const Case& c : cases) {
    InputSystem input;
    input.press("a");  // the joystick replaces the keys while active
    input.startJoystick(200, 200);
    input.moveJoystick(200 + c.dx, 200 + c.dy);
    // No player position is passed: the joystick steers by its own drag, unlike the cursor and
    // click modes.
    const Vec2& m = input.getMovementInput();
    EXPECT_NEAR(m.x, c.x, 1e-12) << c.dx << "," << c.dy;
    EXPECT_NEAR(m.y, c.y, 1e-12) << c.dx << "," << c.dy;
  }
  InputSystem input;
  input.startJoystick(0, 0);
  input.moveJoystick(50, 0);
  input.endJoystick();
  EXPECT_FALSE(input.joystick().active);
  // No key is held here, so anything but 0 would be a push left over from the ended drag.
  EXPECT_EQ(input.getMovementInput().x, 0);
}

TEST(InputClearing, ClearImmediateStateKeepsOnlyWhatIsAskedFor) {
  InputSystem input;
  // Sets one of each kind of state, so a clear that misses one shows up. It runs again before the
  // second clear because the first one wiped everything.
  const auto fill = [&] {
    input.press("w");
    input.setClickTarget(10, 20);
    input.setMouseWorldPosition(30, 40);
    input.startJoystick(0, 0);
  };
  fill();
  input.clearImmediateState(500, 600);
  InputSnapshot s = input.getState();
  EXPECT_TRUE(s.keys.empty());
  EXPECT_FALSE(s.clickTargetX);
  EXPECT_FALSE(s.joystick.active);
  EXPECT_EQ(s.mouseX, 500);
  EXPECT_EQ(s.mouseY, 600);

  fill();
  // Together the two flags keep the click target and the mouse position, so the 500 and 600 are
  // ignored. Keys and joystick are cleared all the same.
  input.clearImmediateState(500, 600, {true, true});
  s = input.getState();
  EXPECT_TRUE(s.keys.empty());
  EXPECT_EQ(s.clickTargetX, 10);
  EXPECT_EQ(s.clickTargetY, 20);
  EXPECT_EQ(s.mouseX, 30);
  EXPECT_FALSE(s.joystick.active);
}

// The listeners on a page.
struct PageRig {
  // Declared before input, so the page outlives the system whose listeners are attached to it.
  FakeDom dom;
  InputSystem input;
  PageRig() {
    dom.appendHtml(dom.body(), "<div id=\"game-area\"><canvas id=\"game-canvas\"></canvas></div><input id=\"name\">");
    // Maps page to world coordinates by halving them, so a test can tell which of the two a value
    // is in.
    input.attach(dom, [](double x, double y) { return std::optional<Vec2>(Vec2{x / 2, y / 2}); });
  }
  // Returns the event as the listeners left it, so a test can read defaultPrevented. The target
  // must exist, as the result of find() is dereferenced unchecked.
  DomEvent send(std::string_view target, DomEvent e) { return dom.dispatch(*dom.find(target), std::move(e)); }
  static DomEvent keyEvent(const char* type, const char* code, const char* key, bool ctrl = false) {
    DomEvent e;
    e.type = type;
    e.code = code;
    e.key = key;
    e.ctrlKey = ctrl;
    return e;
  }
  // touches lists the fingers still on the screen, so lifting the last one is a "touchend" with an
  // empty list.
  static DomEvent touch(const char* type, std::vector<DomTouch> touches) {
    DomEvent e;
    e.type = type;
    e.touches = std::move(touches);
    return e;
  }
};

TEST(InputListeners, KeysAreHeldExceptWhileTypingOrWithAModifier) {
  PageRig rig;
  rig.send(Dom::kBody, PageRig::keyEvent("keydown", "KeyW", "z"));
  EXPECT_TRUE(rig.input.isKeyDown("w"));
  // A press inside a text field is typing and one with Ctrl is a shortcut; neither may steer.
  rig.send("name", PageRig::keyEvent("keydown", "KeyD", "d"));
  rig.send(Dom::kBody, PageRig::keyEvent("keydown", "KeyS", "s", true));
  EXPECT_FALSE(rig.input.isKeyDown("d"));
  EXPECT_FALSE(rig.input.isKeyDown("s"));
  // "w" is still held from the press on the body. Ignoring its release because the focus moved to
  // a field would leave the key stuck down.
  rig.send("name", PageRig::keyEvent("keyup", "KeyW", "z"));  // a release counts anywhere
  EXPECT_FALSE(rig.input.isKeyDown("w"));
}

TEST(InputListeners, CanvasMouseAndOneFingerTouch) {
  PageRig rig;
  DomEvent down;
  down.type = "mousedown";
  down.clientX = 100;
  down.clientY = 60;
  rig.send("game-canvas", down);
  EXPECT_TRUE(rig.input.mouseDown());
  EXPECT_EQ(rig.input.mouseX(), 50);
  EXPECT_EQ(rig.input.mouseY(), 30);
  DomEvent leave;
  leave.type = "mouseleave";
  // A mouseup outside the canvas would not reach it, so leaving has to end the press.
  rig.send("game-canvas", leave);
  EXPECT_FALSE(rig.input.mouseDown());

  const DomEvent start = rig.send("game-canvas", PageRig::touch("touchstart", {{1, 300, 300}}));
  EXPECT_TRUE(start.defaultPrevented);  // the page neither scrolls nor zooms
  // 50 px straight up is a full push, hence y = -1.
  rig.send("game-canvas", PageRig::touch("touchmove", {{1, 300, 250}}));
  EXPECT_NEAR(rig.input.getMovementInput().y, -1, 1e-12);
  // The body's "is-mobile" leaves steering to the on-screen joystick.
  rig.dom.setClass(Dom::kBody, "is-mobile", true);
  // The class takes effect on the next query, in the middle of a drag and without a new touch.
  EXPECT_EQ(rig.input.getMovementInput().y, 0);
  rig.dom.setClass(Dom::kBody, "is-mobile", false);
  // A second finger is a pinch, not a joystick.
  rig.send("game-canvas", PageRig::touch("touchstart", {{1, 300, 250}, {2, 400, 250}}));
  // No touchend came after the first finger's drag, so the second finger has to end a running
  // joystick, not merely avoid starting one.
  EXPECT_FALSE(rig.input.joystick().active);
  rig.send("game-canvas", PageRig::touch("touchstart", {{1, 300, 300}}));
  rig.send("game-canvas", PageRig::touch("touchend", {}));
  EXPECT_FALSE(rig.input.joystick().active);
  // Touches elsewhere are not the canvas's.
  rig.send("game-area", PageRig::touch("touchstart", {{1, 0, 0}}));
  EXPECT_FALSE(rig.input.joystick().active);
  // After destroy() the page's events must no longer reach the input system, which the key press
  // below checks.
  rig.input.destroy();
  rig.send(Dom::kBody, PageRig::keyEvent("keydown", "KeyW", "w"));
  EXPECT_FALSE(rig.input.isKeyDown("w"));
}

// --- the on-screen joystick ---

TEST(MobileJoystickTest, AppearsAfterTheHoldAndSteersByOffsetOverForty) {
  struct Case {
    double dx, dy, x, y;
    bool moving;
  };
  // 5 px or less is no push; 0.08 is the least length that moves the bird.
  const Case cases[] = {{5, 0, 0, 0, false},
                        {20, 0, 0.5, 0, true},
                        {0, 40, 0, 1, true},
                        {-120, 0, -1, 0, true},
                        {24, -32, 0.6, -0.8, true}};
  // The offset is divided by 40 and capped at length 1: 20 px gives 0.5, -120 px gives -1, and
  // (24, -32) is exactly 40 px long, giving (0.6, -0.8).
  for (const Case& c : cases) {
    MobileJoystick j;
    ASSERT_TRUE(j.press(1, MobileJoystick::PressMode::Joystick, 300, 300, 800, 600, 1000));
    // The press began at 1000 and the hold lasts 180 ms, so 1179 is still too early and 1180 is
    // enough.
    j.update(1179);
    EXPECT_FALSE(j.active());
    j.update(1180);
    EXPECT_TRUE(j.active());
    EXPECT_EQ(j.baseX(), 300);
    j.move(1, 300 + c.dx, 300 + c.dy, 1200);
    EXPECT_NEAR(j.x(), c.x, 1e-12) << c.dx << "," << c.dy;
    EXPECT_NEAR(j.y(), c.y, 1e-12) << c.dx << "," << c.dy;
    EXPECT_EQ(j.isMobileMovementActive(), c.moving) << c.dx << "," << c.dy;
  }
}

TEST(MobileJoystickTest, TheBaseStaysSixtyFourPixelsInsideTheArea) {
  MobileJoystick j;
  // In an 800 by 600 area x = 10 is raised to 64 and y = 590 lowered to 600 - 64 = 536. The finger
  // is then (-54, 54) from the base, more than 40 px, so the push has full length.
  j.press(1, MobileJoystick::PressMode::Joystick, 10, 590, 800, 600, 0);
  j.update(200);
  EXPECT_EQ(j.baseX(), 64);
  EXPECT_EQ(j.baseY(), 536);
  // The finger stays where it was: the offset to the moved base steers at once.
  EXPECT_NEAR(j.x(), -1 * 54 / std::hypot(54, 54), 1e-12);
}

TEST(MobileJoystickTest, OnlyAShortStillPressIsATap) {
  struct Case {
    const char* name;
    double holdMs;
    double moveX;
    MobileJoystick::PressMode mode;
    bool tap;
  };
  // The limits lie between the rows: 12 px still counts as still and 13 px does not, and 200 ms is
  // past the 180 ms hold. A TapOnly press has no such hold and stays a tap after 400 ms.
  const Case cases[] = {{"quick tap", 120, 0, MobileJoystick::PressMode::Joystick, true},
                        {"small wobble", 120, 12, MobileJoystick::PressMode::Joystick, true},
                        {"swipe", 120, 13, MobileJoystick::PressMode::Joystick, false},
                        {"held", 200, 0, MobileJoystick::PressMode::Joystick, false},
                        {"held tap-only", 400, 0, MobileJoystick::PressMode::TapOnly, true}};
  for (const Case& c : cases) {
    MobileJoystick j;
    j.press(7, c.mode, 300, 300, 800, 600, 0);
    j.move(7, 300 + c.moveX, 300, c.holdMs / 2);
    j.update(c.holdMs);
    // A release by another pointer must leave the press untouched, or the real release below would
    // return nothing.
    EXPECT_FALSE(j.release(8, 300, 300)) << c.name;  // another pointer
    const auto release = j.release(7, 310, 320);
    ASSERT_TRUE(release) << c.name;
    // The release point is about 22 px from the press, yet the first rows are taps: movement is
    // judged by the move() calls, not by where the finger lifts.
    EXPECT_EQ(release->tap, c.tap) << c.name;
    EXPECT_EQ(release->x, 310);
    EXPECT_FALSE(j.pressed());
  }
}

TEST(MobileJoystickTest, ASecondPressWaitsAndCancelEndsWithoutATap) {
  MobileJoystick j;
  EXPECT_TRUE(j.press(1, MobileJoystick::PressMode::Joystick, 100, 100, 800, 600, 0));
  EXPECT_FALSE(j.press(2, MobileJoystick::PressMode::Joystick, 500, 500, 800, 600, 10));
  // At 200 the hold time is over, but a move by another finger neither steers nor makes the
  // joystick appear. The update() below does that.
  j.move(2, 600, 500, 200);  // not the joystick's finger
  EXPECT_FALSE(j.active());
  j.update(200);
  j.move(1, 140, 100, 210);
  EXPECT_EQ(j.x(), 1);
  j.cancel();
  EXPECT_FALSE(j.active());
  EXPECT_EQ(j.x(), 0);
  // After cancel() the first finger no longer owns a press, so lifting it cannot be taken for a
  // tap.
  EXPECT_FALSE(j.release(1, 140, 100));
}

}  // namespace
}  // namespace qwib
