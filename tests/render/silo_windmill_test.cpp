// The grain silo's windmill over the nest scene: no sails until their sheet loads, then sails
// turning over the dome at the silo multiplier's eased speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"
#include "game/render/ambient_sway.h"
#include "game/render/nest_scene_renderer.h"
#include "game/render/render_text.h"
#include "game/render/nest_scene_layout.h"

namespace qwib {
namespace {

TEST(SiloWindmill, SailsTurnOverTheDomeAtTheSiloSpeed) {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  backend.addElement("game-canvas", 1280, 720);
  const CanvasId target = canvas.bindElement("game-canvas", false);
  RenderText text{canvas};
  NestSceneRenderer renderer{canvas, images, text};
  images.serveImage(kNestSceneSheetUrl, 800, 480);
  images.serveImage("assets/effects/silo-sails.png", 72, 72);
  NestSceneView view;
  view.sheet = images.load(kNestSceneSheetUrl, nullptr);
  view.siloSails = images.load("assets/effects/silo-sails.png", nullptr);
  view.buildings.grainSilo = true;
  view.buildings.grainSiloMultiplier = 4;
  const auto draw = [&](double time) {
    view.time = time;
    backend.clearCommands();
    renderer.drawStanding(canvas.context(target), view, -INFINITY, INFINITY);
    canvas.flush();
    return backend.calls(target);
  };
  const std::string sails = "drawImage(image " + std::to_string(view.siloSails.value) + ", ";
  const auto drawsSails = [&](const std::vector<std::string>& calls) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(sails); });
  };
  EXPECT_FALSE(drawsSails(draw(0))) << "not loaded yet";
  images.completeAll();
  draw(0);
  std::vector<std::string> calls;
  WindmillSpin expected;
  for (int frame = 1; frame <= 30; ++frame) {
    calls = draw(frame * 0.05);
    expected.step(0.05, 4);
  }
  ASSERT_TRUE(drawsSails(calls));
  // The hub on the dome (the silo's foot at 320, 1000; 128 rows at double size), the sails 144 wide.
  EXPECT_TRUE(std::count(calls.begin(), calls.end(), "translate(320, 832)")) << calls.size();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.ends_with("-72, -72, 144, 144)"); }));
  const auto rotate = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("rotate("); });
  ASSERT_NE(rotate, calls.end());
  EXPECT_NEAR(std::stod(rotate->substr(7)), expected.angle, 1e-6);
  EXPECT_GT(expected.angle, 0.3);
}

}  // namespace
}  // namespace qwib
