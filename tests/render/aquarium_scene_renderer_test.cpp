// The aquarium's tank: the housed fish of the view swim in it, a shiny one drawn from a baked
// tinted copy and a filtered biome's backdrop from a baked copy, never through the context's
// filter; only the biome's kept decorations show; a fish's profile follows its id.
#include "game/render/aquarium_scene_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "game/render/aquarium_scene_view.h"
#include "game/world/map_object.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

struct AquariumSceneRig {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  CanvasId main;
  AquariumSceneRenderer scene{canvas, images};
  AquariumSceneView view;

  AquariumSceneRig() {
    backend.addElement("game-canvas", 1280, 720);
    main = canvas.bindElement("game-canvas", false);
    images.serveImage(AquariumSceneRenderer::kBackdropPath, 256, 128);
    images.serveImage("fishing/a.png", 32, 32);
    images.serveImage("fishing/b.png", 32, 32);
  }
  std::vector<std::string> frame(double time = 0) {
    backend.clearCommands();
    // A view across the whole tank, so every fish is inside it.
    scene.draw(canvas.context(main), view, time, 3000, 1080, 0, 0, 3000, 1080);
    canvas.flush();
    return backend.calls(main);
  }
  std::vector<std::string> loadedFrame() {
    frame();
    images.completeAll();
    return frame();
  }
};

TEST(AquariumScene, HousedFishSwimAndAShinyOneComesFromABakedCopy) {
  AquariumSceneRig r;
  r.view.key = "1";
  r.view.fish = {{"fish_silver", "fishing/a.png", false, 10}, {"perch_gold", "fishing/b.png", true, 600}};
  const std::vector<std::string> calls = r.loadedFrame();
  // The coast backdrop is drawn as it is; of the two fish the shiny one is a canvas copy.
  EXPECT_EQ(test::countCalls(calls, "drawImage(canvas"), 1);
  EXPECT_GE(test::countCalls(calls, "rotate("), 2);
  EXPECT_EQ(test::countCalls(calls, "filter"), 0);

  // A filtered biome bakes its backdrop too; the copies are made once, not every frame.
  r.view.biomeId = "abyssal";
  r.view.key = "2";
  const std::vector<std::string> abyssal = r.frame();
  EXPECT_GT(test::countCalls(abyssal, "drawImage(canvas"), 1);
  EXPECT_EQ(test::countCalls(abyssal, "filter"), 0);
  const int writesBefore = static_cast<int>(abyssal.size());
  EXPECT_EQ(static_cast<int>(r.frame(0.5).size()), writesBefore) << "the same commands, moved";

  // Without fish only the backdrop is drawn.
  r.view.fish.clear();
  r.view.key = "3";
  EXPECT_EQ(test::countCalls(r.frame(), "rotate("), 0);
}

TEST(AquariumScene, AClickedFishTurnsRoundOnTheSpot) {
  AquariumSceneRig r;
  r.images.serveImage(AquariumSceneRenderer::kBackdropPath, 0, 0);  // no backdrop: the fish's calls alone
  r.view.key = "1";
  r.view.fish = {{"fish_silver", "fishing/a.png", false, 10}};
  const std::vector<std::string> ahead = r.loadedFrame();
  EXPECT_FALSE(r.scene.handleFishClick(-500, -500));
  const int before = r.scene.directionOf("fish_silver");
  std::optional<std::string> hit;
  for (double y = 0; y < 1080 && !hit; y += 16)
    for (double x = 0; x < 3000 && !hit; x += 16) hit = r.scene.handleFishClick(x, y);
  ASSERT_EQ(hit, std::optional<std::string>("fish_silver"));
  EXPECT_EQ(r.scene.directionOf("fish_silver"), -before);
  // Drawn at the same time it stands where it stood, only facing the other way.
  const std::vector<std::string> turned = r.frame();
  const int at = test::findCall(ahead, "translate("), turnedAt = test::findCall(turned, "translate(");
  ASSERT_GE(at, 0);
  ASSERT_GE(turnedAt, 0);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(std::sscanf(ahead[at].c_str(), "translate(%lf, %lf)", &x0, &y0), 2);
  ASSERT_EQ(std::sscanf(turned[turnedAt].c_str(), "translate(%lf, %lf)", &x1, &y1), 2);
  EXPECT_NEAR(x1, x0, 1e-6);
  EXPECT_NEAR(y1, y0, 1e-6);
  EXPECT_NE(turned[test::findCall(turned, "rotate(")], ahead[test::findCall(ahead, "rotate(")]);
  r.scene.handleFishClick(0, 0);  // misses: nothing changes
  EXPECT_EQ(r.frame(), turned);
}

TEST(AquariumScene, FishMoveAlongTheirLanes) {
  const AquariumSceneRenderer::FishProfile p = AquariumSceneRenderer::profileOf("fish_silver", 10);
  EXPECT_TRUE(p.direction == 1 || p.direction == -1);
  EXPECT_GE(p.lane, 0);
  EXPECT_LT(p.lane, AquariumSceneRenderer::kLanes);
  EXPECT_GE(p.speed, 0.0105);
  EXPECT_LE(p.speed, 0.0135);
  EXPECT_NEAR(p.sizeScale, 0.92 + 0.16 * std::log10(11.0), 1e-12);
  EXPECT_NEAR(AquariumSceneRenderer::profileOf("x", 1e12).sizeScale, 0.92 + 0.62, 1e-12) << "capped";
  // Another id, another profile; the same id, the same one.
  const AquariumSceneRenderer::FishProfile q = AquariumSceneRenderer::profileOf("perch_gold", 10);
  EXPECT_NE(p.phase, q.phase);
  EXPECT_EQ(AquariumSceneRenderer::profileOf("fish_silver", 10).phase, p.phase);
}

// In the renderer: a biome's dropped decoration is not drawn, a kept one comes from a copy with
// the biome's decoration filter baked in, and the coast draws the sprite itself.
TEST(AquariumScene, TheRendererDrawsTheBiomesDecorationsFromBakedCopies) {
  for (const char* biome : {"coast", "reef"}) {
    SCOPED_TRACE(biome);
    test::RenderRig rig;
    const std::string kept = "assets/map-data/embedded/embedded-map-sprite-05.png";
    const std::string dropped = "assets/map-data/embedded/embedded-map-sprite-28.png";
    rig.serve(kept, 32, 32);
    rig.serve(dropped, 32, 32);
    rig.mapObjects.setMapObjects(map_id::kAquarium, {test::sprite("clam", kept, 400, 500, 32, 32, "ysort"),
                                                     test::sprite("kelp", dropped, 700, 500, 32, 32, "ysort")});
    AquariumSceneView& tank = rig.context.aquariumScene.emplace();
    tank.biomeId = biome;
    tank.key = biome;
    rig.show(map_id::kAquarium, 3000, 1080);
    rig.frame();
    rig.finishLoads();
    const std::vector<std::string> calls = rig.frame();
    const bool coast = std::string(biome) == "coast";
    EXPECT_EQ(test::findCall(calls, ", 0, 0, 32, 32, 668, 436, 64, 64)") >= 0, coast) << "kelp: coast only";
    const int clam = test::findCall(calls, ", 0, 0, 32, 32, 368, 436, 64, 64)");
    ASSERT_GE(clam, 0);
    EXPECT_EQ(calls[clam].find("drawImage(canvas") != std::string::npos, !coast) << calls[clam];
    EXPECT_EQ(test::countCalls(calls, "filter"), 0);
  }
}

TEST(AquariumScene, OnlyTheBiomesKeptDecorationsShow) {
  const auto deco = [](std::string id) {
    MapObject o;
    o.spriteSrc = "assets/map-data/embedded/embedded-map-sprite-" + id + ".png";
    return o;
  };
  MapObject rock;
  rock.spriteSrc = "assets/tileset/aquarium-tileset.png";
  struct Case {
    const char* biome;
    MapObject object;
    bool shown;
  };
  const Case cases[] = {
      {"coast", deco("28"), true},  {"reef", deco("05"), true},   {"reef", deco("28"), false},
      {"abyssal", deco("13"), true}, {"abyssal", deco("05"), false}, {"abyssal", rock, true},
      {"lava", deco("28"), true},  // an unknown biome reads as the coast
  };
  for (const Case& c : cases)
    EXPECT_EQ(aquariumKeepsMapObject(c.object, c.biome), c.shown) << c.biome << " " << *c.object.spriteSrc;
}

}  // namespace
}  // namespace qwib
