// The castle at evolution 6: the rescued monster at the castle anchor, rising during its arrival,
// its eyes easing toward the bird; before the rescue the kidnapped panel stands in the stage
// list's place.
#include "game/render/castle_rescued_monster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"
#include "game/render/castle_panel_renderer.h"
#include "game/base/js_text.h"
#include "game/render/render_context.h"

namespace qwib {
namespace {

class CastleAtEvolutionSix : public ::testing::Test {
 protected:
  CastleAtEvolutionSix() {
    backend.addElement("game-canvas", 1600, 900);
    target = canvas.bindElement("game-canvas", false);
    images.serveImage("appear.png", 288, 48);
    images.serveImage("idle.png", 384, 96);
    c.expeditionIntroMonsterAppearSprite = images.load("appear.png", nullptr);
    c.expeditionIntroMonsterIdleSprite = images.load("idle.png", nullptr);
    images.completeAll();
    c.state.emplace().evolutionCount = 6;
    c.castleMonsterRescued = true;
    c.playerX = 640;
    c.playerY = 526;
  }
  std::vector<std::string> draw(double dt) {
    backend.clearCommands();
    monster.render(canvas.context(target), c, dt);
    canvas.flush();
    return backend.calls(target);
  }
  static bool has(const std::vector<std::string>& calls, const std::string& text) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
  }

  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  CanvasId target;
  RenderContext c;
  CastleRescuedMonster monster{images};
};

TEST_F(CastleAtEvolutionSix, TheRescuedMonsterIdlesAtTheCastleAnchor) {
  c.time = 0.35;  // idle frame 3
  const auto calls = draw(1.0 / 60);
  const std::string idle = "drawImage(image " + std::to_string(c.expeditionIntroMonsterIdleSprite.value) +
                           ", 144, 0, 48, 48, 556, 442, 168, 168)";
  EXPECT_TRUE(has(calls, idle)) << idle;
  // Below evolution 6 it stands at the monster's point instead.
  c.state->evolutionCount = 5;
  c.castleMonsterX = 1000;
  c.castleMonsterY = 500;
  EXPECT_TRUE(has(draw(1.0 / 60), ", 916, 416, 168, 168)"));
}

TEST_F(CastleAtEvolutionSix, DuringTheArrivalItRisesFromTheAppearSheet) {
  const std::string appear = "drawImage(image " + std::to_string(c.expeditionIntroMonsterAppearSprite.value) + ", ";
  for (const auto& [arrival, sx] : {std::pair{0.0, 0}, std::pair{0.2, 96}, std::pair{0.5, 240}}) {
    c.castleRescueArrival = arrival;
    EXPECT_TRUE(has(draw(1.0 / 60), appear + std::to_string(sx) + ", 0, 48, 48, ")) << arrival;
  }
  c.castleRescueArrival = 0.6;
  EXPECT_FALSE(has(draw(1.0 / 60), appear));
}

TEST_F(CastleAtEvolutionSix, ItsEyesEaseTowardTheBird) {
  c.time = 0;  // frame 0, no bob
  // The pupils' cells: left eye at x 22 of the cell, drawn from x 556 at 3.5 px a cell pixel.
  const auto pupil = [](int cellX) { return "fillRect(" + js::numberToString(556 + cellX * 3.5) + ", 508.5, 3.5, 7)"; };
  EXPECT_TRUE(has(draw(1.0 / 60), pupil(22))) << "looking ahead";
  c.playerX = 1400;  // far to the right
  EXPECT_TRUE(has(draw(1.0 / 60), pupil(22))) << "one frame is not enough to turn";
  for (int i = 0; i < 30; ++i) draw(1.0 / 60);
  EXPECT_TRUE(has(draw(1.0 / 60), pupil(23)));
  EXPECT_NEAR(monster.eyeX(), 3.5, 0.01);
  // After a long gap the eyes snap to the bird at once.
  c.playerX = 0;
  EXPECT_TRUE(has(draw(0.8), pupil(21)));
  // A blinking frame keeps its own closed eyes.
  c.time = 1.1;
  EXPECT_FALSE(has(draw(1.0 / 60), "#d4f6ff"));
}

TEST_F(CastleAtEvolutionSix, BeforeTheRescueTheKidnappedPanelReplacesTheStageList) {
  CastlePanelRenderer panels{canvas, &images};
  c.castleCenterX = 1020;
  c.castleStagePanel.emplace();
  c.castleStagePanel->stages = {{"STAGE 1: ALPHA", "More popcorn", MonsterStageRow::Status::Reached}};
  c.castleKidnappedPanel = CastleKidnappedPanel{"STAGE 5", "THE MONSTER WAS KIDNAPPED.", "Body", "Floor 9", "Next", "Hint"};
  backend.clearCommands();
  panels.render(canvas.context(target), c);
  canvas.flush();
  auto calls = backend.calls(target);
  EXPECT_TRUE(has(calls, "fillText(\"THE MONSTER WAS KIDNAPPED.\", 614, ")) << "centred on the panel";
  EXPECT_TRUE(has(calls, "#e63946"));
  EXPECT_FALSE(has(calls, "STAGE 1: ALPHA"));
  c.castleKidnappedPanel.reset();
  backend.clearCommands();
  panels.render(canvas.context(target), c);
  canvas.flush();
  calls = backend.calls(target);
  EXPECT_TRUE(has(calls, "STAGE 1: ALPHA"));
}

}  // namespace
}  // namespace qwib
