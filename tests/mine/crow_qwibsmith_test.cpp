// The crow's records by room, its walk and animation, and the first meeting's scene on game time.
#include "game/mine/crow_qwibsmith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "game/mine/crow_intro.h"

namespace qwib {
namespace {

TEST(QwibsmithAnimation, ChangeRestartsAndClearsTheForcedFrame) {
  QwibsmithState crow;
  setQwibsmithAnimation(crow, QwibsmithAnimation::Peck);
  crow.peckFrame = 3;
  crow.animationTime = 0.5;
  EXPECT_EQ(qwibsmithCell(crow).row, 2);
  EXPECT_EQ(qwibsmithCell(crow).frame, 3);
  setQwibsmithAnimation(crow, QwibsmithAnimation::Peck);  // same: nothing restarts
  EXPECT_EQ(crow.peckFrame, 3);
  setQwibsmithAnimation(crow, QwibsmithAnimation::Surprised);
  EXPECT_EQ(crow.animationTime, 0);
  EXPECT_FALSE(crow.peckFrame.has_value());
  // By time: surprised 4 × 130 ms wraps.
  crow.animationTime = 0.13 * 5 + 0.01;
  EXPECT_EQ(qwibsmithCell(crow).row, 3);
  EXPECT_EQ(qwibsmithCell(crow).frame, 1);
}

TEST(QwibsmithWalk, ArrivesThenIdlesAndGivesUpAfterSixSeconds) {
  QwibsmithState crow;
  crow.x = 0, crow.y = 0;
  walkQwibsmithTo(crow, 100, 0, 50);
  EXPECT_EQ(crow.animation, QwibsmithAnimation::Walk);
  EXPECT_TRUE(crow.facingRight);
  updateQwibsmith(crow, 1);
  EXPECT_DOUBLE_EQ(crow.x, 50);
  updateQwibsmith(crow, 1.5);
  EXPECT_EQ(crow.x, 100);
  EXPECT_EQ(crow.animation, QwibsmithAnimation::Idle);

  walkQwibsmithTo(crow, 100, 1000, 10);  // 90 s away
  for (int i = 0; i < 70; ++i) updateQwibsmith(crow, 0.1);
  EXPECT_EQ(crow.animation, QwibsmithAnimation::Idle);
  EXPECT_NEAR(crow.y, 60, 1.0 + 1e-6);  // 6 s at 10 px/s, give or take the last step

  crow.x = NAN;
  updateQwibsmith(crow, 0.1);
  EXPECT_EQ(crow.x, kQwibsmithHomeX);
  EXPECT_EQ(crow.y, kQwibsmithHomeY);
}

// The crow by room, across the mine opening: the room record, the off-screen one, the targets.
TEST(QwibsmithRoom, CrowByRoom) {
  struct Case {
    const char* name;
    int map;
    bool mineOpen, introSeen;
    bool offscreenInMine;  // an off-screen record left in the mine room
    bool roomVisible;
    double roomX, roomY;
    bool offscreenVisible, clearTargets;
  } cases[] = {
      {"secret room, before the intro", 17, false, false, false, true, 936, 758, false, false},
      {"secret room, after the intro", 17, false, true, false, true, 1038, 188, false, false},
      {"secret room while working", 17, true, true, false, false, 700, 600, true, false},
      {"mine room, crow comes back", 25, true, true, true, true, 640, 540, false, true},
      {"mine room, beside the player", 25, true, true, false, true, 400 - 46, 508, false, true},
      {"meadow while working", 0, true, true, false, false, 700, 600, true, false},
      {"meadow, mine closed", 0, false, true, false, false, 700, 600, false, true},
  };
  for (const Case& c : cases) {
    QwibsmithState room, off;
    room.visible = true;
    room.mapId = 17;
    room.x = 700, room.y = 600;
    if (c.offscreenInMine) {
      off.visible = true;
      off.mapId = 25;
      off.x = 640, off.y = 540;
    }
    const QwibsmithRoomResult r = syncQwibsmithRoom(room, off, {c.map, c.mineOpen, c.introSeen, 400, 500, true});
    EXPECT_EQ(room.visible, c.roomVisible) << c.name;
    EXPECT_EQ(room.x, c.roomX) << c.name;
    EXPECT_EQ(room.y, c.roomY) << c.name;
    EXPECT_EQ(off.visible, c.offscreenVisible) << c.name;
    EXPECT_EQ(r.clearTargets, c.clearTargets) << c.name;
    if (c.roomVisible) EXPECT_EQ(room.mapId, c.map) << c.name;
  }
}

// A scripted host: lines close when the test says, and any call may be made to throw.
struct IntroHost : QwibsmithIntroHost {
  std::vector<std::string> calls;
  std::function<void()> close;
  bool failLine = false, throwOnSave = false, taken = false;
  bool paused = false, blocked = false, seen = false;
  int shownLine = -1;

  bool showQwibsmithLine(int index, std::function<void()> closed) override {
    calls.push_back("line" + std::to_string(index));
    if (failLine) return false;
    shownLine = index;
    close = std::move(closed);
    return true;
  }
  bool qwibsmithLineShowing() const override { return !taken; }
  void setRunPaused(bool p) override { paused = p; }
  void setInputBlocked(bool b) override { blocked = b; }
  void clearInput() override { calls.push_back("clear"); }
  void markSeenAndSave() override {
    if (throwOnSave) throw std::runtime_error("storage full");
    seen = true;
  }
  void save() override { calls.push_back("save"); }
  double playerX() const override { return 1100; }
};

void stepIntro(QwibsmithIntro& intro, QwibsmithState& crow, double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += 0.01) {
    intro.update(0.01, crow);
    updateQwibsmith(crow, 0.01);
  }
}

void expectRestored(const QwibsmithState& crow, const IntroHost& host) {
  EXPECT_EQ(crow.x, kQwibsmithHomeX);
  EXPECT_EQ(crow.y, kQwibsmithHomeY);
  EXPECT_EQ(crow.animation, QwibsmithAnimation::Idle);
  EXPECT_FALSE(crow.facingRight);
  EXPECT_FALSE(crow.introActive);
  EXPECT_FALSE(host.paused);
  EXPECT_FALSE(host.blocked);
  ASSERT_GE(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[host.calls.size() - 2], "clear");
  EXPECT_EQ(host.calls.back(), "save");
}

TEST(QwibsmithIntroScene, TimedStepsOnGameTime) {
  IntroHost host;
  QwibsmithState crow;
  QwibsmithIntro intro;
  ASSERT_TRUE(intro.start(crow, host));
  EXPECT_FALSE(intro.start(crow, host));
  EXPECT_TRUE(host.paused && host.blocked && host.seen);
  EXPECT_EQ(crow.x, kQwibsmithPeckSpotX);
  EXPECT_TRUE(crow.facingRight);  // turned to the player on its right
  EXPECT_EQ(crow.animation, QwibsmithAnimation::Peck);

  stepIntro(intro, crow, 0.23);
  EXPECT_EQ(crow.animation, QwibsmithAnimation::Peck);
  stepIntro(intro, crow, 0.02);
  EXPECT_EQ(crow.animation, QwibsmithAnimation::Surprised);
  stepIntro(intro, crow, 0.50);
  EXPECT_EQ(host.shownLine, -1);
  stepIntro(intro, crow, 0.03);
  EXPECT_EQ(host.shownLine, 0);
  stepIntro(intro, crow, 0.12);  // the walk starts 100 ms into the line
  EXPECT_EQ(crow.animation, QwibsmithAnimation::Walk);
  EXPECT_EQ(crow.targetX, 1002);
  // An open line holds the scene however long it stays.
  stepIntro(intro, crow, 5);
  EXPECT_EQ(host.shownLine, 0);
  host.close();
  stepIntro(intro, crow, 0.01);
  EXPECT_EQ(crow.animation, QwibsmithAnimation::Peck);
  stepIntro(intro, crow, 0.15);
  EXPECT_EQ(host.shownLine, 1);
  host.close();
  host.close();  // a second close of the same line counts once
  stepIntro(intro, crow, 0.05);
  EXPECT_EQ(host.shownLine, 1);
  stepIntro(intro, crow, 0.1);
  EXPECT_EQ(host.shownLine, 2);
  host.close();
  stepIntro(intro, crow, 0.02);
  EXPECT_FALSE(intro.active());
  expectRestored(crow, host);
}

TEST(QwibsmithIntroScene, AFailedStepRestoresCrowRunAndInput) {
  {
    IntroHost host;  // the second line cannot be shown
    QwibsmithState crow;
    QwibsmithIntro intro;
    intro.start(crow, host);
    stepIntro(intro, crow, 1);
    host.failLine = true;
    host.close();
    stepIntro(intro, crow, 0.5);
    EXPECT_FALSE(intro.active());
    expectRestored(crow, host);
  }
  {
    IntroHost host;  // another dialogue takes the box without closing the line
    QwibsmithState crow;
    QwibsmithIntro intro;
    intro.start(crow, host);
    stepIntro(intro, crow, 1);
    ASSERT_EQ(host.shownLine, 0);
    host.taken = true;
    stepIntro(intro, crow, 0.02);
    EXPECT_FALSE(intro.active());
    expectRestored(crow, host);
  }
  {
    IntroHost host;  // the save at the start throws
    host.throwOnSave = true;
    QwibsmithState crow;
    QwibsmithIntro intro;
    intro.start(crow, host);
    EXPECT_FALSE(intro.active());
    expectRestored(crow, host);
  }
  {
    IntroHost host;  // left mid-scene; a late close of the old line does nothing
    QwibsmithState crow;
    QwibsmithIntro intro;
    intro.start(crow, host);
    stepIntro(intro, crow, 1);
    auto late = host.close;
    intro.stop(crow);
    expectRestored(crow, host);
    ASSERT_TRUE(intro.start(crow, host));
    late();
    stepIntro(intro, crow, 1);
    EXPECT_EQ(host.shownLine, 0);
    EXPECT_TRUE(intro.active());
  }
}

}  // namespace
}  // namespace qwib
