// The dialogue typewriter and the cinematic dialogue box, on the fake document
// and the fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"
#include "game/story/dialogue_manager.h"
#include "game/story/dialogue_typewriter.h"

namespace qwib {
namespace {

struct TypeRig {
  FakeDom dom;
  FakeTimers timers;
  DialogueTypewriter typewriter{dom, timers};
  int resolved = 0;

  TypeRig() { dom.appendHtml(dom.body(), R"(<p id="line"></p><button id="next">...</button>)"); }
  void type(std::string text, double speedMs = 30, std::optional<double> autoMs = std::nullopt, bool aborted = false) {
    typewriter.type(
        {"line", "next", std::move(text), speedMs, autoMs}, [this] { ++resolved; }, aborted);
  }
  std::string shown() { return dom.find("line")->textContent(); }
  std::string state() { return dom.find("next")->attribute("data-dialogue-state").value_or(""); }
  std::string opacity() { return dom.find("next")->style["opacity"]; }
};

TEST(DialogueTypewriter, TypesOneCharacterPerStepAndShowsWhenTheLineIsWhole) {
  TypeRig rig;
  rig.type("Hi 日本");
  EXPECT_EQ(rig.shown(), "");
  EXPECT_EQ(rig.state(), "typing");
  EXPECT_EQ(rig.opacity(), "0.5");
  rig.timers.advance(30);
  EXPECT_EQ(rig.shown(), "H");
  rig.timers.advance(90);
  EXPECT_EQ(rig.shown(), "Hi 日");  // a character, never a part of one
  rig.timers.advance(30);
  EXPECT_EQ(rig.shown(), "Hi 日本");
  EXPECT_EQ(rig.state(), "ready");
  EXPECT_EQ(rig.opacity(), "1");
  rig.timers.advance(10000);
  EXPECT_EQ(rig.resolved, 0);  // only the reader moves on
  rig.dom.click("next");
  EXPECT_EQ(rig.resolved, 1);
  rig.dom.click("next");
  EXPECT_EQ(rig.resolved, 1);  // its listener went with it
}

TEST(DialogueTypewriter, TheFirstClickCompletesTheLineTheSecondMovesOn) {
  TypeRig rig;
  rig.type("A long line of text");
  rig.timers.advance(60);
  rig.dom.click("next");
  EXPECT_EQ(rig.shown(), "A long line of text");
  EXPECT_EQ(rig.state(), "ready");
  EXPECT_EQ(rig.resolved, 0);
  rig.timers.advance(1000);
  EXPECT_EQ(rig.shown(), "A long line of text");  // no typing timer is left
  rig.dom.click("next");
  EXPECT_EQ(rig.resolved, 1);
}

TEST(DialogueTypewriter, SpeedFloorEmptyTextAutoAdvanceAndAbort) {
  {
    TypeRig rig;  // a speed below the floor types at 10 ms
    rig.type("ab", 1);
    rig.timers.advance(9);
    EXPECT_EQ(rig.shown(), "");
    rig.timers.advance(1);
    EXPECT_EQ(rig.shown(), "a");
  }
  {
    TypeRig rig;  // an empty line is complete at once
    rig.type("");
    EXPECT_EQ(rig.state(), "ready");
    EXPECT_EQ(rig.resolved, 0);
  }
  {
    TypeRig rig;  // auto-advance starts when the line is whole
    rig.type("ab", 30, 500);
    rig.timers.advance(60 + 499);
    EXPECT_EQ(rig.resolved, 0);
    rig.timers.advance(1);
    EXPECT_EQ(rig.resolved, 1);
  }
  {
    TypeRig rig;  // an aborted signal resolves at once and types nothing
    rig.type("ab", 30, std::nullopt, true);
    EXPECT_EQ(rig.resolved, 1);
    EXPECT_FALSE(rig.typewriter.active());
  }
  {
    TypeRig rig;  // abort mid-line resolves once and stops typing
    rig.type("abcdef");
    rig.timers.advance(60);
    rig.typewriter.abort();
    rig.timers.advance(1000);
    rig.dom.click("next");
    EXPECT_EQ(rig.resolved, 1);
    EXPECT_EQ(rig.shown(), "ab");
  }
}

struct BoxRig {
  FakeDom dom;
  FakeTimers timers;
  int visibilityCalls = 0;
  DialogueManager dialogue{dom, timers, [this] { ++visibilityCalls; }};

  BoxRig() { dom.appendHtml(dom.body(), R"(<div id="game-area"></div>)"); }
  std::string text() { return dom.find("dialogue-text")->textContent(); }
  // Completes the line on screen, then moves on.
  void readLine() {
    dom.click("dialogue-next-btn");
    dom.click("dialogue-next-btn");
    timers.runDue();
  }
};

TEST(DialogueManager, TypesEachLineInTurnThenRemovesTheBoxAndCallsOnDone) {
  BoxRig rig;
  int done = 0;
  rig.dialogue.showCinematicDialogue({"First.", "Second."}, [&] { ++done; });
  const auto* overlay = rig.dom.find("monster-dialogue-overlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->parent, rig.dom.find("game-area"));
  EXPECT_EQ(rig.visibilityCalls, 1);
  rig.timers.advance(30 * 6);
  EXPECT_EQ(rig.text(), "First.");
  rig.dom.click("dialogue-next-btn");  // the line is whole: move on
  rig.timers.runDue();
  EXPECT_EQ(rig.text(), "");
  rig.timers.advance(30);
  EXPECT_EQ(rig.text(), "S");  // the click that ended the first line did not complete this one
  rig.readLine();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(rig.dom.find("monster-dialogue-overlay"), nullptr);
  EXPECT_EQ(rig.visibilityCalls, 2);
  EXPECT_FALSE(rig.dialogue.active());
}

TEST(DialogueManager, ANewDialogueOrAnAbortDropsTheOldOneWithoutItsOnDone) {
  BoxRig rig;
  int first = 0, second = 0;
  rig.dialogue.showCinematicDialogue({"One", "Two"}, [&] { ++first; });
  rig.timers.advance(30);
  rig.dialogue.showCinematicDialogue({"Other"}, [&] { ++second; });
  EXPECT_EQ(rig.dom.body().textContent().find("One"), std::string::npos);
  rig.readLine();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  rig.dialogue.showCinematicDialogue({"Three"}, [&] { ++first; });
  const int calls = rig.visibilityCalls;
  rig.dialogue.abort();
  EXPECT_EQ(rig.dom.find("monster-dialogue-overlay"), nullptr);
  EXPECT_EQ(rig.visibilityCalls, calls + 1);
  rig.timers.advance(1000);
  EXPECT_EQ(first, 0);
}

}  // namespace
}  // namespace qwib
