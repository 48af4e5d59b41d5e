// The nest's moving decorations on the recording canvas: the grain silo's windmill (no sails until
// their sheet loads, then sails turning at the silo multiplier's eased speed) and the field bees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The renderer and a separate WindmillSpin run over the same 1.5 s, and the angle in the recorded
// rotate call must match the model's. Between draws the test changes nothing but view.time, so the
// spacing of those times has to equal the model's step.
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
  // The id is there at once, but the image stays pending until completeAll, which lets the first
  // draw below run without sails.
  view.sheet = images.load(kNestSceneSheetUrl, nullptr);
  view.siloSails = images.load("assets/effects/silo-sails.png", nullptr);
  view.buildings.grainSilo = true;
  view.buildings.grainSiloMultiplier = 4;
  const auto draw = [&](double time) {
    view.time = time;
    // Dropping the earlier commands leaves a single frame in the list, so a sails draw from a
    // previous frame cannot satisfy a check.
    backend.clearCommands();
    renderer.drawStanding(canvas.context(target), view, -INFINITY, INFINITY);
    canvas.flush();
    return backend.calls(target);
  };
  // The comma after the id keeps image 1 from matching image 12.
  const std::string sails = "drawImage(image " + std::to_string(view.siloSails.value) + ", ";
  const auto drawsSails = [&](const std::vector<std::string>& calls) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(sails); });
  };
  EXPECT_FALSE(drawsSails(draw(0))) << "not loaded yet";
  images.completeAll();
  // Time is still 0, so this draw adds no turn and the 30 steps below account for the whole angle.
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
  // The 72-pixel sheet is doubled to 144 and offset by half of that, so the sails turn about the
  // hub and not about a corner.
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.ends_with("-72, -72, 144, 144)"); }));
  const auto rotate = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("rotate("); });
  ASSERT_NE(rotate, calls.end());
  // Skips the seven characters of "rotate("; stod then stops at the closing bracket. The tolerance
  // absorbs rounding, since frame * 0.05 and repeated steps of 0.05 need not agree to the last
  // bit.
  EXPECT_NEAR(std::stod(rotate->substr(7)), expected.angle, 1e-6);
  // Without this, two angles stuck at 0 would pass the comparison above.
  EXPECT_GT(expected.angle, 0.3);
}

TEST(FieldBees, TwoBeesOrbitOverEachFieldBought) {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  backend.addElement("game-canvas", 1280, 720);
  const CanvasId target = canvas.bindElement("game-canvas", false);
  RenderText text{canvas};
  NestSceneRenderer renderer{canvas, images, text};
  images.serveImage("assets/effects/bee.png", 16, 8);
  NestSceneView view;
  view.bee = images.load("assets/effects/bee.png", nullptr);
  // Completed before the first draw, so an empty result below comes from the missing fields and
  // not from a pending image.
  images.completeAll();
  view.time = 7.25;
  const auto bees = [&] {
    backend.clearCommands();
    renderer.drawEffects(canvas.context(target), view, false);
    canvas.flush();
    std::vector<std::string> out;
    for (const std::string& c : backend.calls(target))
      if (c.starts_with("drawImage(image " + std::to_string(view.bee.value) + ", ")) out.push_back(c);
    return out;
  };
  EXPECT_TRUE(bees().empty()) << "no field, no bees";
  view.buildings.cornfield = true;
  EXPECT_EQ(bees().size(), 2u);
  view.buildings.sunflowerField = true;
  EXPECT_EQ(bees().size(), 4u);
  // The first bee over the cornfield (its foot at 280, 380; 96 rows at double size) is on its orbit.
  backend.clearCommands();
  view.buildings.sunflowerField = false;
  renderer.drawEffects(canvas.context(target), view, false);
  canvas.flush();
  // The 96 rows at double size are 192 high, so the orbit's centre height is 380 - 105.6 = 274.4.
  // The last argument must equal view.time.
  const BeePosition b = beeOrbit(280, 380 - 192 * 0.55, 70, 26, 0.6, 7.25);
  // Floored before the cast, which alone would round a negative coordinate towards zero.
  const std::string at = "translate(" + std::to_string(static_cast<int>(std::floor(b.x))) + ", " +
                         std::to_string(static_cast<int>(std::floor(b.y))) + ")";
  const auto calls = backend.calls(target);
  EXPECT_TRUE(std::count(calls.begin(), calls.end(), at)) << at;
}

}  // namespace
}  // namespace qwib
