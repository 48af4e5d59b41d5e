// The red panda on the recording canvas: each action's row and frame of the 8 × 7 sheet with
// the top rows cut, asleep before its introduction and playing while its timer runs, its
// shadow and facing, the pet mark and its name under the pointer, the room's buttons, and its
// place among the bird and the map's objects.
#include <gtest/gtest.h>

#include "game/base/js_text.h"
#include "game/render/player_renderer.h"
#include "game/render/sprite_assets.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

using test::countCalls;
using test::findCall;

struct PandaDrawRig : test::RenderRig {
  RedPandaView view;
  PandaDrawRig() {
    serve(kRedPandaSheetUrl, 256, 224);  // cells of 32
    context.redPandaSprite = images.load(kRedPandaSheetUrl, nullptr);
    finishLoads();
    view.x = 500;
    view.y = 300;
    view.shown = true;
    view.introSeen = true;
    view.action = "idle";
    context.redPanda = &view;
    context.mouseX = -1000;
  }
  std::vector<std::string> draw() {
    backend.clearCommands();
    renderer->playerRenderer().drawRedPanda(canvas.context(main), context);
    canvas.flush();
    return backend.calls(main);
  }
  std::vector<std::string> controls() {
    backend.clearCommands();
    renderer->playerRenderer().drawRedPandaRoomControls(canvas.context(main), context);
    canvas.flush();
    return backend.calls(main);
  }
  // The source rectangle and destination of the sprite's frame (the last drawImage of the sheet).
  std::string frameCall() {
    const auto calls = draw();
    for (int i = static_cast<int>(calls.size()) - 1; i >= 0; --i)
      if (calls[i].find("drawImage(image") != std::string::npos) return calls[i];
    return "";
  }
};

std::string source(double sx, double sy) {
  return ", " + js::numberToString(sx) + ", " + js::numberToString(sy) + ", 32, 28, -40, -62.5, 80, 70)";
}

TEST(DrawRedPanda, EachActionItsRowAndFrame) {
  struct Case {
    std::string action;
    double actionTimer;
    double sx, sy;  // the source cell, 4 rows cut from its top
  } cases[] = {
      {"idle", 0.17, 32, 4},         // 0.16 s a frame
      {"idle", 0.16 * 6 + 0.01, 0, 4},  // wraps after 6
      {"idle2", 0.29, 64, 36},
      {"walk", 0.75, 224, 68},
      {"attack", 0.15, 64, 100},
      {"sleep", 0.37, 64, 196},
      {"dance", 0.17, 32, 4},  // unknown reads idle
  };
  for (const Case& c : cases) {
    PandaDrawRig rig;
    rig.view.action = c.action;
    rig.view.actionTimer = c.actionTimer;
    EXPECT_NE(rig.frameCall().find(source(c.sx, c.sy)), std::string::npos) << c.action << " " << rig.frameCall();
  }
}

TEST(DrawRedPanda, AsleepBeforeItsIntroAndPlayingWhileItsTimerRuns) {
  PandaDrawRig rig;
  rig.view.introSeen = false;
  rig.view.action = "walk";
  rig.view.playTimer = 1;
  rig.view.actionTimer = 0.2;
  rig.context.time = 0.1;  // a player would bounce 10·|sin(1.2)|
  EXPECT_NE(rig.frameCall().find(source(32, 196)), std::string::npos);
  EXPECT_GE(findCall(rig.draw(), "translate(500, 300)"), 0);  // asleep: no bounce

  rig.view.introSeen = true;
  const auto calls = rig.draw();
  EXPECT_NE(rig.frameCall().find(source(64, 36)), std::string::npos);  // row 1 at 0.08 s a frame
  const double bounce = std::floor(300 - 10 * std::fabs(std::sin(1.2)));
  EXPECT_GE(findCall(calls, "translate(500, " + js::numberToString(bounce) + ")"), 0);
}

TEST(DrawRedPanda, ShadowAndFacing) {
  PandaDrawRig rig;
  rig.view.facingRight = false;
  const auto calls = rig.draw();
  const int shadow = findCall(calls, "scale(-1, 0.38)");
  ASSERT_GE(shadow, 0);
  EXPECT_NE(calls[shadow + 1].find("drawImage(canvas"), std::string::npos);  // the silhouette
  EXPECT_GE(findCall(calls, "globalAlpha = 0.3"), 0);
  const int body = findCall(calls, "translate(500, 300)", shadow);
  ASSERT_GT(body, shadow);
  EXPECT_EQ(calls[body + 1], "scale(-1, 1)");
  rig.view.facingRight = true;
  EXPECT_EQ(countCalls(rig.draw(), "scale(-1, 1)"), 0);
}

TEST(DrawRedPanda, PetMarkAndTheNameNearThePointer) {
  PandaDrawRig rig;
  rig.view.named = true;
  rig.view.name = "<b>Mochi</b>";
  EXPECT_EQ(countCalls(rig.draw(), "fillText"), 0);
  EXPECT_EQ(countCalls(rig.draw(), "#ff5d8f"), 0);
  rig.context.mouseX = 510;
  rig.context.mouseY = 290;
  const auto near = rig.draw();
  EXPECT_GE(findCall(near, "fillText(\"<b>Mochi</b>\""), 0);  // the saved text, as text
  rig.view.named = false;
  EXPECT_EQ(countCalls(rig.draw(), "fillText"), 0);
  rig.view.petTimer = 0.5;
  EXPECT_GT(countCalls(rig.draw(), "#ff5d8f"), 0);
}

TEST(DrawRedPandaRoomControls, TwoButtonsNinetyApartTheNameAndTheStatus) {
  PandaDrawRig rig;
  rig.view.name = "Mochi";
  rig.view.mode = "assist";
  rig.view.helpLabel = "HELP";
  rig.view.napLabel = "NAP";
  rig.view.statusLine = "Out helping";
  EXPECT_TRUE(rig.controls().empty());
  rig.view.roomControls = true;
  const auto calls = rig.controls();  // 1280 wide: from round((1280 - 168) / 2) = 556
  EXPECT_GE(findCall(calls, "fillRect(556, 32, 78, 30)"), 0);
  EXPECT_GE(findCall(calls, "fillRect(646, 32, 78, 30)"), 0);
  EXPECT_GE(findCall(calls, "fillText(\"HELP\""), 0);
  EXPECT_GE(findCall(calls, "fillText(\"NAP\""), 0);
  EXPECT_GE(findCall(calls, "fillText(\"Mochi\""), 0);
  EXPECT_GE(findCall(calls, "fillText(\"Out helping\""), 0);
}

TEST(DrawRedPanda, OnTheNestItSortsWithTheBird) {
  PandaDrawRig rig;
  rig.context.spriteLoaded = false;  // the bird is a grey square
  rig.context.playerX = 400;
  rig.context.playerY = 400;
  rig.show(map_id::kNest);
  const auto birdAt = [](const std::vector<std::string>& calls) { return findCall(calls, "fillRect(384, 384, 32, 32)"); };
  rig.view.y = 300;  // behind the bird
  auto calls = rig.frame();
  int panda = findCall(calls, "drawImage(image");
  ASSERT_GE(panda, 0);
  ASSERT_GE(birdAt(calls), 0);
  EXPECT_LT(panda, birdAt(calls));
  rig.view.y = 500;  // in front
  calls = rig.frame();
  panda = findCall(calls, "drawImage(image");
  ASSERT_GE(panda, 0);
  EXPECT_GT(panda, birdAt(calls));
  rig.view.shown = false;  // its buttons' view only
  EXPECT_EQ(findCall(rig.frame(), "drawImage(image"), -1);
}

}  // namespace
}  // namespace qwib
