// The guided tutorial engine on the fake page: blank steps, gates, automatic
// advances, the input lock, placement and the focus ring, and the paused-run runner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"
#include "game/tutorial/paused_run_tutorial.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/ui/tutorial_box/tutorial_placement.h"

namespace qwib {
namespace {

// A page with a game area, two ordinary buttons and a save panel, plus a manually advanced clock
// and the manager under test. The host callback captures this, so a rig has to stay where it was
// built.
struct EngineRig {
  FakeDom dom;
  FakeTimers timers;
  int cleared = 0;
  // Built in the constructor body, once the host has its callback. Declared after dom and timers,
  // so it is destroyed before them.
  std::unique_ptr<TutorialManager> tutorial;

  EngineRig() {
    dom.appendHtml(dom.body(),
                   "<div id=\"game-area\"><canvas id=\"game-canvas\"></canvas>"
                   "<button id=\"companions-menu-btn\">C</button><button id=\"other-btn\">O</button>"
                   "<div id=\"qwib-save-safety-panel\"><button id=\"save-safety-primary\">S</button></div></div>");
    // Body and game area cover the same 1280 × 720 rectangle, so a position inside the area equals
    // the position on the page.
    dom.setBoundingClientRect(Dom::kBody, {0, 0, 1280, 720});
    dom.setBoundingClientRect("game-area", {0, 0, 1280, 720});
    TutorialHost host;
    host.clearImmediateInputForTutorial = [this] { ++cleared; };
    tutorial = std::make_unique<TutorialManager>(dom, timers, nullptr, nullptr, std::move(host));
  }

  // The default body is there because a step with a blank title or a blank body is dropped; a test
  // that wants a blank step has to ask for one.
  static GuidedTutorialStep step(std::string title, std::string body = "Body") {
    GuidedTutorialStep s;
    s.title = std::move(title);
    s.body = std::move(body);
    return s;
  }
  // Gives an empty string when no box is on the page. The button helpers below have no such
  // fallback: buttonText() dereferences the button, so it needs an open box.
  std::string title() { return dom.find("tutorial-title") ? dom.find("tutorial-title")->textContent() : ""; }
  std::string buttonText() { return dom.find("tutorial-next-btn")->textContent(); }
  bool buttonShown() { return dom.inlineStyle("tutorial-next-btn", "display") != "none"; }
  bool buttonEnabled() { return !dom.getAttribute("tutorial-next-btn", "disabled"); }
  void next() { dom.click("tutorial-next-btn"); }
  // Whether the event reached the page (the lock neither stopped nor prevented it).
  bool passes(std::string_view id, std::string type, std::string key = "") {
    // The element must exist, since the result of find() is dereferenced. Both flags are checked
    // because the lock could hold an event back by either one.
    DomEvent e;
    e.type = std::move(type);
    e.key = std::move(key);
    const DomEvent out = dom.dispatch(*dom.find(id), e);
    return !out.defaultPrevented && !out.propagationStopped;
  }
};

TEST(TutorialEngine, BlankStepsAreDroppedAndAScriptOfOnlyBlankStepsEndsAtOnce) {
  EngineRig rig;
  int done = 0;
  // The first step lacks a title, the second has a body of spaces only. Nothing is shown, so the
  // call returns false, yet onDone still runs: a caller waiting for it is not left hanging.
  EXPECT_FALSE(rig.tutorial->showGuidedTutorial({EngineRig::step(""), EngineRig::step("Title", "  ")},
                                                [&] { ++done; }));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(rig.dom.exists("tutorial-overlay"));
  EXPECT_FALSE(rig.tutorial->isTutorialActive());
  EXPECT_FALSE(rig.dom.hasClass(Dom::kBody, TutorialManager::kLockClass));

  // Between two real steps a blank one is skipped; the last shown step says GOT IT!.
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial(
      {EngineRig::step("One"), EngineRig::step("", "dropped"), EngineRig::step("Two")}, [&] { ++done; }));
  // Counts the steps that were kept, not the three passed in. "Two" is therefore the last one and
  // gets the closing label.
  EXPECT_EQ(rig.tutorial->guidedStepCount(), 2);
  EXPECT_EQ(rig.title(), "One");
  EXPECT_EQ(rig.buttonText(), "NEXT >>");
  rig.next();
  EXPECT_EQ(rig.title(), "Two");
  EXPECT_EQ(rig.buttonText(), "GOT IT!");
  rig.next();
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(rig.dom.exists("tutorial-overlay"));
  EXPECT_FALSE(rig.dom.hasClass(Dom::kBody, TutorialManager::kLockClass));
}

TEST(TutorialEngine, AGateHoldsTheButtonUntilItOpensAndIsPolledEvery150Ms) {
  EngineRig rig;
  bool open = false;
  GuidedTutorialStep gated = EngineRig::step("Gated");
  // Captures the local flag by reference, so the test opens and closes the gate just by assigning
  // to it.
  gated.canProceed = [&] { return open; };
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial({gated, EngineRig::step("After")}, {}));
  EXPECT_FALSE(rig.buttonEnabled());
  EXPECT_FALSE(rig.buttonShown());
  rig.next();  // a disabled button does nothing
  EXPECT_EQ(rig.title(), "Gated");

  open = true;
  // 149 ms and then 1 ms pin the poll to exactly 150 ms: opening the gate changes nothing by
  // itself until the next poll reads it.
  rig.timers.advance(149);
  EXPECT_FALSE(rig.buttonShown());
  rig.timers.advance(1);
  EXPECT_TRUE(rig.buttonEnabled());
  EXPECT_TRUE(rig.buttonShown());
  // A gate that closes again takes the button back.
  open = false;
  // Polling goes on after the gate has opened, which is how a later closing is noticed.
  rig.timers.advance(150);
  EXPECT_FALSE(rig.buttonShown());
  open = true;
  rig.timers.advance(150);
  rig.next();
  EXPECT_EQ(rig.title(), "After");
  EXPECT_TRUE(rig.buttonShown());  // no gate: the button waits
}

TEST(TutorialEngine, AnAutomaticStepBlocksEverythingButTheBoxAndMoves120MsAfterItsGateOpens) {
  EngineRig rig;
  bool used = false;
  GuidedTutorialStep autoStep = EngineRig::step("Use it");
  // With advanceOnProceed the open gate itself moves the script on, so the button stays hidden
  // both before and after the gate opens.
  autoStep.advanceOnProceed = true;
  autoStep.canProceed = [&] { return used; };
  // Runs while the step is being shown, which is why the highlight is already in place when
  // showGuidedTutorial returns.
  autoStep.onShow = [&] { rig.tutorial->highlightGuidedTutorialControl("#companions-menu-btn"); };
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial({autoStep, EngineRig::step("Next one")}, {}));
  EXPECT_FALSE(rig.buttonShown());
  EXPECT_TRUE(rig.dom.hasClass("companions-menu-btn", TutorialManager::kHighlightClass));
  // Before the action: the highlighted control takes clicks, nothing else does.
  EXPECT_TRUE(rig.passes("companions-menu-btn", "click"));
  EXPECT_FALSE(rig.passes("other-btn", "click"));

  used = true;
  // The poll at 150 ms finds the gate open and starts the 120 ms wait. The title changes at 150 +
  // 120 = 270 ms after the step was shown.
  rig.timers.advance(150);
  EXPECT_TRUE(rig.tutorial->guidedStepAdvancing);
  EXPECT_FALSE(rig.buttonShown());  // it advances by itself, never by the button
  // While the advance is pending only the box and a blocking save panel take input.
  EXPECT_FALSE(rig.passes("companions-menu-btn", "click"));
  EXPECT_FALSE(rig.passes("other-btn", "pointerdown"));
  EXPECT_TRUE(rig.passes("save-safety-primary", "click"));
  // One millisecond short of the wait: the old step must still be on screen.
  rig.timers.advance(119);
  EXPECT_EQ(rig.title(), "Use it");
  rig.timers.advance(1);
  EXPECT_EQ(rig.title(), "Next one");
  EXPECT_FALSE(rig.tutorial->guidedStepAdvancing);
  // The highlight belongs to the step that set it and goes when the script moves on.
  EXPECT_FALSE(rig.dom.hasClass("companions-menu-btn", TutorialManager::kHighlightClass));
}

TEST(TutorialEngine, TheLockPassesKeyUpsTheBoxAndTheTargetAndBlocksTheRest) {
  EngineRig rig;
  GuidedTutorialStep s = EngineRig::step("Locked");
  // The highlighted button is the target that the lock lets through in the table below.
  s.onShow = [&] { rig.tutorial->highlightGuidedTutorialControl("#companions-menu-btn"); };
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial({s, EngineRig::step("Open")}, {}));
  EXPECT_EQ(rig.cleared, 1);  // held keys and clicks dropped as the lock began
  EXPECT_TRUE(rig.dom.hasClass(Dom::kBody, TutorialManager::kLockClass));
  // Each row sends one event to one element. The same key can differ by event type: "w" is blocked
  // on keydown but passes on keyup. All rows run against the same locked step, so none of them may
  // move the script on; the box's own buttons get pointerdown here, not click.
  struct Case {
    const char* id;
    const char* type;
    const char* key;
    bool passes;
  } cases[] = {
      {"game-canvas", "keydown", "w", false},        {"game-canvas", "keyup", "w", true},
      {"game-canvas", "keydown", "Tab", true},       {"game-canvas", "keydown", " ", false},
      {"game-canvas", "pointerdown", "", false},     {"game-canvas", "touchstart", "", false},
      {"other-btn", "click", "", false},             {"other-btn", "contextmenu", "", false},
      {"companions-menu-btn", "click", "", true},    {"tutorial-next-btn", "pointerdown", "", true},
      {"tutorial-dismiss-btn", "pointerdown", "", true}, {"save-safety-primary", "mousedown", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(rig.passes(c.id, c.type, c.key), c.passes) << c.id << " " << c.type << " " << c.key;

  // A step without the lock lets everything through; Tab is only for the companions button.
  rig.next();
  // The step titled "Open" is still locked, as lockInteraction was left at its default. It
  // highlights nothing, so the Tab that passed during the first step is now blocked.
  EXPECT_FALSE(rig.passes("game-canvas", "keydown", "Tab"));
  GuidedTutorialStep free = EngineRig::step("Free");
  free.lockInteraction = false;
  // Replaces the script still in progress, and the body loses the lock class with it.
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial({free}, {}));
  EXPECT_TRUE(rig.passes("game-canvas", "keydown", "w"));
  EXPECT_TRUE(rig.passes("other-btn", "click"));
  EXPECT_FALSE(rig.dom.hasClass(Dom::kBody, TutorialManager::kLockClass));
}

TEST(TutorialEngine, ANewScriptReplacesTheBoxWithoutTheFirstOnesOnDoneAndTheCloseButtonEndsOnce) {
  EngineRig rig;
  int firstDone = 0, firstClosed = 0, secondDone = 0;
  GuidedTutorialOptions firstOptions;
  // onClosed and onDone are separate signals: onClosed also runs when another script takes the box
  // over, onDone does not.
  firstOptions.onClosed = [&] { ++firstClosed; };
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial({EngineRig::step("First")}, [&] { ++firstDone; }, firstOptions));
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial({EngineRig::step("Second"), EngineRig::step("More")},
                                               [&] { ++secondDone; }));
  EXPECT_EQ(firstDone, 0);
  EXPECT_EQ(firstClosed, 1);
  // The old overlay has to be gone, not just covered, or the page would hold two elements with the
  // same id.
  EXPECT_EQ(rig.dom.queryIds("#tutorial-overlay").size(), 1u);
  EXPECT_EQ(rig.title(), "Second");

  // Closing at the first of two steps still counts as done: onDone runs although "More" was never
  // shown.
  rig.dom.click("tutorial-dismiss-btn");
  rig.dom.click("tutorial-dismiss-btn");  // gone: nothing more happens
  EXPECT_EQ(secondDone, 1);
  EXPECT_FALSE(rig.tutorial->isTutorialActive());

  // dismissGuidedTutorial takes the box and the highlights away and runs no onDone.
  int thirdDone = 0;
  GuidedTutorialStep s = EngineRig::step("Third");
  s.onShow = [&] { rig.tutorial->highlightGuidedTutorialControl("#other-btn"); };
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial({s}, [&] { ++thirdDone; }));
  // Confirms that the ring was there, so its absence after the dismissal means something.
  EXPECT_TRUE(rig.dom.exists(TutorialManager::kFocusRingId));
  rig.tutorial->dismissGuidedTutorial();
  EXPECT_EQ(thirdDone, 0);
  EXPECT_FALSE(rig.dom.exists("tutorial-overlay"));
  EXPECT_FALSE(rig.dom.exists(TutorialManager::kFocusRingId));
  EXPECT_FALSE(rig.dom.hasClass("other-btn", TutorialManager::kHighlightClass));
  // The lock has ended as well: the canvas gets its keys again.
  EXPECT_TRUE(rig.passes("game-canvas", "keydown", "w"));
}

TEST(TutorialEngine, ALateControlIsMarkedAfter80MsAndTheRingFollowsItEveryFrame) {
  EngineRig rig;
  GuidedTutorialStep s = EngineRig::step("Late");
  // The control does not exist yet when the step asks for it. The second argument, false, asks for
  // the ring without its pointer.
  s.onShow = [&] { rig.tutorial->highlightGuidedTutorialControl("#late-btn", false); };
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial({s}, {}));
  EXPECT_EQ(rig.dom.inlineStyle(TutorialManager::kFocusRingId, "display"), "none");  // nothing to ring yet
  EXPECT_TRUE(rig.dom.hasClass(TutorialManager::kFocusRingId, "guided-tutorial-focus--ring-only"));
  rig.dom.appendHtml(*rig.dom.find("game-area"), "<button id=\"late-btn\">L</button>");
  rig.dom.setBoundingClientRect("late-btn", {100, 200, 50, 20});
  // The control was added after the first lookup failed; the retry at 80 ms finds and marks it.
  rig.timers.advance(80);
  EXPECT_TRUE(rig.dom.hasClass("late-btn", TutorialManager::kHighlightClass));
  rig.timers.runFrame();
  // The ring lies 6 px outside the control on each side: left is 100 - 6 = 94 and width is 50 + 2
  // × 6 = 62.
  EXPECT_EQ(rig.dom.inlineStyle(TutorialManager::kFocusRingId, "left"), "94px");
  EXPECT_EQ(rig.dom.inlineStyle(TutorialManager::kFocusRingId, "width"), "62px");
  // There are 1280 - 150 = 1130 px free to the right, so the missing pointer comes from the
  // ring-only request and not from a lack of room.
  EXPECT_EQ(rig.dom.getAttribute(TutorialManager::kFocusRingId, "data-pointer-side"), "none");
  rig.dom.setBoundingClientRect("late-btn", {300, 200, 50, 20});
  // Nothing tells the engine that the control moved. The frame measures it again, giving 300 - 6 =
  // 294.
  rig.timers.runFrame();
  EXPECT_EQ(rig.dom.inlineStyle(TutorialManager::kFocusRingId, "left"), "294px");
}

TEST(TutorialEngine, TheBoxMovesAwayFromItsTargetOnTheNextFrame) {
  EngineRig rig;
  rig.dom.setBoundingClientRect("other-btn", {600, 80, 80, 30});
  rig.dom.setBoundingClientRect("tutorial-overlay", {0, 0, 560, 150});
  GuidedTutorialStep s = EngineRig::step("Below");
  s.targetSelector = "#other-btn";
  ASSERT_TRUE(rig.tutorial->showGuidedTutorial({s}, {}));
  // The size is set again while the box is on the page and before the frame runs, because the
  // placement on that frame depends on it.
  rig.dom.setBoundingClientRect("tutorial-overlay", {0, 0, 560, 150});
  EXPECT_FALSE(rig.dom.hasClass("tutorial-overlay", "tutorial-overlay--target-positioned"));
  // Above the target there is room for 80 - 24 = 56 px, too little for a box 150 px high, so it
  // goes below.
  rig.timers.runFrame();
  EXPECT_TRUE(rig.dom.hasClass("tutorial-overlay", "tutorial-overlay--target-positioned"));
  EXPECT_EQ(rig.dom.inlineStyle("tutorial-overlay", "--tutorial-guided-top"), "122px");  // 80 + 30 + 12
}

TEST(TutorialPlacement, TheBoxGoesWhereItFitsOrAboveWhenNeitherSideHoldsIt) {
  const DomRect area{0, 0, 1000, 600};
  // The columns after the target are the box height and then the expected result. The 24 px taken
  // from each room is a 12 px gap to the target plus 12 px to the edge of the area. In the last
  // row both rooms come to -12, so the height is raised to 56; the top would be 12 - 12 - 56 = -56
  // and is clamped to 12.
  struct Case {
    const char* name;
    DomRect target;
    double boxHeight;
    bool above;
    double top, maxHeight;
    bool scrolls;
  } cases[] = {
      // room above 500 - 24 = 476: fits above, 12 px over the target
      {"fits above", {400, 500, 100, 40}, 200, true, 288, 476, false},
      // room above 76, below 600 - 140 - 24 = 436
      {"fits only below", {400, 100, 100, 40}, 200, false, 152, 436, false},
      // equal room (276 each way), the box fits in neither: above, limited and scrolling
      {"neither, equal room", {400, 300, 100, 0}, 400, true, 12, 276, true},
      // no room anywhere: at least 56 px high, clamped inside the area
      {"no room", {0, 12, 1000, 576}, 120, true, 12, 56, true},
  };
  for (const Case& c : cases) {
    // The function is pure geometry, so these cases need neither a page nor a clock.
    const TutorialBoxPlacement p = placeTutorialBox(area, c.target, c.boxHeight);
    EXPECT_EQ(p.above, c.above) << c.name;
    EXPECT_DOUBLE_EQ(p.top, c.top) << c.name;
    EXPECT_DOUBLE_EQ(p.maxHeight, c.maxHeight) << c.name;
    EXPECT_EQ(p.scrolls, c.scrolls) << c.name;
  }
  // Inside an area that does not start at the page's top the offset is the area's own.
  EXPECT_DOUBLE_EQ(placeTutorialBox({0, 100, 1000, 600}, {400, 600, 100, 40}, 100).top, 388);
}

TEST(TutorialPlacement, TheRingPointsToTheWiderFreeSide) {
  // Free room is measured from the control to the window edges. In the first row that is 900 px on
  // the left against 1280 - 1000 = 280 on the right; in the second it is 590 on both sides, and
  // the tie goes right. The rows without side room leave 10 px left and right, so above and below
  // decide: 100 against 580, 340 against 340, 600 against 80.
  struct Case {
    const char* name;
    DomRect control;
    const char* side;
  } cases[] = {
      {"room both ways, more left", {900, 300, 100, 40}, "left"},
      {"tie left and right: right", {590, 300, 100, 40}, "right"},
      {"no side room, more below", {10, 100, 1260, 40}, "bottom"},
      {"no side room, tie: bottom", {10, 340, 1260, 40}, "bottom"},
      {"no side room, more above", {10, 600, 1260, 40}, "top"},
      {"nowhere 44 px free", {20, 20, 1240, 680}, "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(placeFocusRing(c.control, 1280, 720).pointerSide, c.side) << c.name;
  // 6 px outside the control, kept 4 px inside the window, at least 8 × 8.
  const TutorialFocusRing edge = placeFocusRing({-20, 2, 0, 0}, 1280, 720);
  // The left edge would be -20 - 6 = -26 and is held at 4.
  EXPECT_DOUBLE_EQ(edge.rect.left, 4);
  EXPECT_DOUBLE_EQ(edge.rect.top, 4);
  // Not 0 + 12 = 12: the clamped edge eats into the size. The right side would end at -20 + 6 =
  // -14, left of the ring's own start, so the minimum of 8 applies.
  EXPECT_DOUBLE_EQ(edge.rect.width, 8);
  // From 4 down to 2 + 6 = 8 is only 4 px, raised to the minimum.
  EXPECT_DOUBLE_EQ(edge.rect.height, 8);
}

TEST(PausedRunTutorial, TheRunGetsItsPauseBackAndSavesHoweverTheBoxGoes) {
  EngineRig rig;
  bool paused = false, menusClosed = false;
  int saves = 0, done = 0, flag = 0;
  bool allowed = true;
  // The fake run is just the local variables: the callbacks read and write them by reference, so
  // each check below sees what the runner did.
  PausedRunHost host;
  host.canStart = [&] { return allowed; };
  host.isRunPaused = [&] { return paused; };
  host.setRunPaused = [&](bool on) { paused = on; };
  host.closeMenus = [&] { menusClosed = true; };
  host.save = [&] { ++saves; };
  // The runner passes in onClosed, and this starter must hand it to the box, as that is how the
  // runner learns that the box has gone. The flag counts the script's own onDone, and the return
  // value says whether the tutorial began.
  auto start = [&](std::function<void()> onClosed) {
    GuidedTutorialOptions o;
    o.layer = "viewport";
    o.onClosed = std::move(onClosed);
    return rig.tutorial->showGuidedTutorial({EngineRig::step("Run")}, [&] { ++flag; }, o);
  };
  // Three ways for the box to go. Only finishing it raises the flag; the runner's own done
  // callback is expected in all three. The replaced case begins with a run already paused, so
  // giving the pause back there means leaving it on.
  struct Case {
    const char* name;
    bool pausedBefore;
    std::function<void()> end;
    int flagAfter;
  } cases[] = {
      {"finished", false, [&] { rig.next(); }, 1},
      {"dismissed", false, [&] { rig.tutorial->dismissGuidedTutorial(); }, 0},
      {"replaced", true, [&] { rig.tutorial->showGuidedTutorial({EngineRig::step("Other")}, {}); }, 0},
  };
  for (const Case& c : cases) {
    // The host, the starter and the page are shared by the cases, so the state is set afresh for
    // each one.
    paused = c.pausedBefore;
    saves = done = flag = 0;
    menusClosed = false;
    ASSERT_TRUE(runPausedExpeditionTutorial(host, start, [&] { ++done; })) << c.name;
    EXPECT_TRUE(paused) << c.name;
    EXPECT_TRUE(menusClosed) << c.name;
    EXPECT_TRUE(rig.dom.find(Dom::kBody)->elementChildren().back()->attribute("id") == std::string("tutorial-overlay"))
        << c.name << ": the viewport layer lives on the body";
    // One save as the tutorial begins and a second one when it ends.
    EXPECT_EQ(saves, 1) << c.name;
    c.end();
    EXPECT_EQ(paused, c.pausedBefore) << c.name;
    EXPECT_EQ(saves, 2) << c.name;
    EXPECT_EQ(done, 1) << c.name;
    EXPECT_EQ(flag, c.flagAfter) << c.name;
    // The replaced case leaves the "Other" box open; it is taken away before the next part.
    rig.tutorial->dismissGuidedTutorial();
  }

  // Refused by the run's conditions: nothing changes. A tutorial that does not begin gives the pause back at once.
  allowed = false;
  paused = false;
  saves = 0;
  // The done callback may be left out.
  EXPECT_FALSE(runPausedExpeditionTutorial(host, start));
  EXPECT_FALSE(paused);
  EXPECT_EQ(saves, 0);
  allowed = true;
  // This starter never calls the onClosed it was given, so the runner has to undo the pause on the
  // false result alone.
  EXPECT_FALSE(runPausedExpeditionTutorial(host, [](std::function<void()>) { return false; }));
  EXPECT_FALSE(paused);
}

}  // namespace
}  // namespace qwib
