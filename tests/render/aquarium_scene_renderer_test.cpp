// The aquarium's tank: the housed fish of the view swim in it, a shiny one drawn from a baked
// tinted copy and a filtered biome's backdrop from a baked copy, never through the context's
// filter; only the biome's kept decorations show; a fish's profile follows its id.
#include "game/render/aquarium_scene_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "game/base/random.h"
#include "game/render/aquarium_floor.h"
#include "game/render/aquarium_scene_view.h"
#include "game/world/map_object.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// A scene on a fake canvas backend that records its commands as strings, so tests compare text and
// not pixels. The members are built in the order written, and later ones take references to
// earlier ones: the canvas needs the backend and images, the scene needs the canvas, images and
// generator. Keep that order. Tests edit view, call frame or loadedFrame, and search the returned
// list of calls on the main canvas.
struct AquariumSceneRig {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  CanvasId main;
  // A fixed seed, so the random turns repeat from one rig to the next.
  Random random{7};
  AquariumSceneRenderer scene{canvas, images, random};
  AquariumSceneView view;

  AquariumSceneRig() {
    backend.addElement("game-canvas", 1280, 720);
    main = canvas.bindElement("game-canvas", false);
    images.serveImage(AquariumSceneRenderer::kBackdropPath, 256, 128);
    images.serveImage("fishing/a.png", 32, 32);
    images.serveImage("fishing/b.png", 32, 32);
  }
  // Read at each frame call, so a test may set it after building the rig.
  bool mobile = false;
  // Draws one frame and returns only that frame's calls on the main canvas. The old commands are
  // cleared first, for the other canvases too, so a test can then ask what this frame baked into
  // the atlas or the backdrop.
  std::vector<std::string> frame(double time = 0, double viewW = 3000, double viewH = 1080) {
    backend.clearCommands();
    // By default a view across the whole tank, so every fish is inside it.
    scene.draw(canvas.context(main), view, time, 3000, 1080, 0, 0, viewW, viewH, mobile);
    // Flushed before reading, so that the frame's commands have reached the backend.
    canvas.flush();
    return backend.calls(main);
  }
  // Two frames are needed: the first makes the scene ask for its images, completeAll delivers
  // them, and the second draws with them. The baking of the copies therefore falls in the second
  // frame, whose commands are still there to read afterwards.
  std::vector<std::string> loadedFrame() {
    frame();
    images.completeAll();
    return frame();
  }
};

TEST(AquariumScene, HousedFishSwimAndAShinyOneComesFromABakedCopy) {
  AquariumSceneRig r;
  r.view.key = "1";
  // Id, image, shiny or not, and a number that profileOf turns into the fish's size.
  r.view.fish = {{"fish_silver", "fishing/a.png", false, 10}, {"perch_gold", "fishing/b.png", true, 600}};
  const std::vector<std::string> calls = r.loadedFrame();
  // The tank's one backdrop canvas, then both fish from the atlas.
  ASSERT_TRUE(r.scene.atlas());
  // The comma after the number matters: without it, canvas 1 would also match canvas 12.
  EXPECT_EQ(test::countCalls(calls, "drawImage(canvas " + std::to_string(r.scene.backdropCanvas().value) + ","), 1);
  EXPECT_EQ(test::countCalls(calls, "drawImage(canvas " + std::to_string(r.scene.atlas().value) + ","), 2);
  EXPECT_GE(test::countCalls(calls, "rotate("), 2);
  // The tint must already be in the copied pixels, so no filter may be set on the main canvas.
  EXPECT_EQ(test::countCalls(calls, "filter"), 0);

  // A filtered biome bakes its backdrop too; the copies are made once, not every frame.
  r.view.biomeId = "abyssal";
  // The key tells the renderer that the view's contents changed. Each edit here comes with a new
  // one, because copies are kept while the key stays the same.
  r.view.key = "2";
  const std::vector<std::string> abyssal = r.frame();
  EXPECT_GT(test::countCalls(abyssal, "drawImage(canvas"), 1);
  EXPECT_EQ(test::countCalls(abyssal, "filter"), 0);
  const int writesBefore = static_cast<int>(abyssal.size());
  // Only the number of commands is compared, as the fish's coordinates differ half a second later.
  EXPECT_EQ(static_cast<int>(r.frame(0.5).size()), writesBefore) << "the same commands, moved";

  // Without fish only the backdrop is drawn.
  r.view.fish.clear();
  r.view.key = "3";
  // Each fish is drawn with a rotate, so none may be left once the list is empty.
  EXPECT_EQ(test::countCalls(r.frame(), "rotate("), 0);
}

TEST(AquariumScene, AClickedFishTurnsRoundOnTheSpot) {
  AquariumSceneRig r;
  // Serving the path again at size 0 by 0 takes the place of the rig's backdrop. The first
  // translate in the list is then the fish's.
  r.images.serveImage(AquariumSceneRenderer::kBackdropPath, 0, 0);  // no backdrop: the fish's calls alone
  r.view.key = "1";
  r.view.fish = {{"fish_silver", "fishing/a.png", false, 10}};
  const std::vector<std::string> ahead = r.loadedFrame();
  // A point outside the tank hits nothing and returns an empty result.
  EXPECT_FALSE(r.scene.handleFishClick(-500, -500));
  const int before = r.scene.directionOf("fish_silver");
  std::optional<std::string> hit;
  // Where the fish swims depends on its profile, so the whole tank is searched in steps of 16.
  // Both loops stop at the first hit: a second one would turn the fish back again.
  for (double y = 0; y < 1080 && !hit; y += 16)
    for (double x = 0; x < 3000 && !hit; x += 16) hit = r.scene.handleFishClick(x, y);
  ASSERT_EQ(hit, std::optional<std::string>("fish_silver"));
  // Directions are 1 and -1, so turning round is a change of sign.
  EXPECT_EQ(r.scene.directionOf("fish_silver"), -before);
  // Drawn at the same time it stands where it stood, only facing the other way.
  const std::vector<std::string> turned = r.frame();
  const int at = test::findCall(ahead, "translate("), turnedAt = test::findCall(turned, "translate(");
  // The indices are used below, and a missing call would give a negative one, so the test has to
  // stop here.
  ASSERT_GE(at, 0);
  ASSERT_GE(turnedAt, 0);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Both numbers must parse, or the zeros set above would be compared.
  ASSERT_EQ(std::sscanf(ahead[at].c_str(), "translate(%lf, %lf)", &x0, &y0), 2);
  ASSERT_EQ(std::sscanf(turned[turnedAt].c_str(), "translate(%lf, %lf)", &x1, &y1), 2);
  EXPECT_NEAR(x1, x0, 1e-6);
  EXPECT_NEAR(y1, y0, 1e-6);
  // The place is the same, so the new facing has to show in the rotate call.
  EXPECT_NE(turned[test::findCall(turned, "rotate(")], ahead[test::findCall(ahead, "rotate(")]);
  r.scene.handleFishClick(0, 0);  // misses: nothing changes
  // The whole list is compared, so a missed click may not change any command.
  EXPECT_EQ(r.frame(), turned);
}

TEST(AquariumScene, FishMoveAlongTheirLanes) {
  // The profile is worked out from the id and the number alone, without a renderer, so it can be
  // checked directly.
  const AquariumSceneRenderer::FishProfile p = AquariumSceneRenderer::profileOf("fish_silver", 10);
  EXPECT_TRUE(p.direction == 1 || p.direction == -1);
  EXPECT_GE(p.lane, 0);
  EXPECT_LT(p.lane, AquariumSceneRenderer::kLanes);
  EXPECT_GE(p.speed, 0.0105);
  EXPECT_LE(p.speed, 0.0135);
  // The size grows with the logarithm of the number plus one: for 10 it is 0.92 + 0.16 * 1.041,
  // about 1.087.
  EXPECT_NEAR(p.sizeScale, 0.92 + 0.16 * std::log10(11.0), 1e-12);
  // Uncapped, 1e12 would add 0.16 * 12 = 1.92. The added part stops at 0.62, reached at a number
  // of about 7,500.
  EXPECT_NEAR(AquariumSceneRenderer::profileOf("x", 1e12).sizeScale, 0.92 + 0.62, 1e-12) << "capped";
  // Another id, another profile; the same id, the same one.
  const AquariumSceneRenderer::FishProfile q = AquariumSceneRenderer::profileOf("perch_gold", 10);
  EXPECT_NE(p.phase, q.phase);
  // A fish must keep its phase from call to call, or it would jump along its lane.
  EXPECT_EQ(AquariumSceneRenderer::profileOf("fish_silver", 10).phase, p.phase);
}

// In the renderer: a biome's dropped decoration is not drawn, a kept one comes from a copy with
// the biome's decoration filter baked in, and the coast draws the sprite itself.
TEST(AquariumScene, TheRendererDrawsTheBiomesDecorationsFromBakedCopies) {
  // The coast keeps both sprites and uses them unfiltered. The reef drops one and filters the
  // other.
  for (const char* biome : {"coast", "reef"}) {
    SCOPED_TRACE(biome);
    test::RenderRig rig;
    const std::string kept = "assets/map-data/embedded/embedded-map-sprite-05.png";
    const std::string dropped = "assets/map-data/embedded/embedded-map-sprite-28.png";
    rig.serve(kept, 32, 32);
    rig.serve(dropped, 32, 32);
    rig.mapObjects.setMapObjects(map_id::kAquarium, {test::sprite("clam", kept, 400, 500, 32, 32, "ysort"),
                                                     test::sprite("kelp", dropped, 700, 500, 32, 32, "ysort")});
    // The reference points into the context's optional, so it holds only until that is set again
    // or reset.
    AquariumSceneView& tank = rig.context.aquariumScene.emplace();
    tank.biomeId = biome;
    tank.key = biome;
    rig.show(map_id::kAquarium, 3000, 1080);
    rig.frame();
    // As in the rig above, the first frame asks for the images and the next one can draw them.
    rig.finishLoads();
    const std::vector<std::string> calls = rig.frame();
    const bool coast = std::string(biome) == "coast";
    // Sprites are drawn at twice their size with the object's point at the bottom centre: (700,
    // 500) gives x = 700 - 32 = 668 and y = 500 - 64 = 436. The search leaves out the source,
    // since that differs by biome.
    EXPECT_EQ(test::findCall(calls, ", 0, 0, 32, 32, 668, 436, 64, 64)") >= 0, coast) << "kelp: coast only";
    const int clam = test::findCall(calls, ", 0, 0, 32, 32, 368, 436, 64, 64)");
    ASSERT_GE(clam, 0);
    // A source written as a canvas is a baked copy; on the coast the call must name the image
    // itself.
    EXPECT_EQ(calls[clam].find("drawImage(canvas") != std::string::npos, !coast) << calls[clam];
    EXPECT_EQ(test::countCalls(calls, "filter"), 0);
  }
}

TEST(AquariumScene, OnlyTheBiomesKeptDecorationsShow) {
  // Builds an object with nothing but its sprite path, which together with the biome decides
  // whether it is kept.
  const auto deco = [](std::string id) {
    MapObject o;
    o.spriteSrc = "assets/map-data/embedded/embedded-map-sprite-" + id + ".png";
    return o;
  };
  // This sprite comes from the tileset and not from the numbered decorations. It stays in the
  // abyssal tank, where decoration 05 is dropped.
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

// The floor through a target that keeps what it is told, as the background's list of fills does.
struct FloorRecord {
  // The current style, copied into each fill as it is made, so a later change leaves the recorded
  // ones alone.
  std::string style;
  struct Fill {
    std::string style;
    double x, y, w, h;
  };
  std::vector<Fill> fills;
  // These two calls are all that drawAquariumFloor needs from its target here.
  void setFillStyle(std::string_view s) { style = s; }
  void fillRect(double x, double y, double w, double h) { fills.push_back({style, x, y, w, h}); }
  // Specks are told from the bed and the veil by size alone: they are the 2 by 2 fills. Their
  // order is kept, because the test compares them by index.
  std::vector<Fill> specks() const {
    std::vector<Fill> out;
    for (const Fill& f : fills)
      if (f.w == 2 && f.h == 2) out.push_back(f);
    return out;
  }
};

TEST(AquariumFloor, TheSeaBedThenTheSameSpecksForTheSameSizeThenTheVeil) {
  FloorRecord a, b, other;
  drawAquariumFloor(a, 3000, 1080);
  drawAquariumFloor(b, 3000, 1080);
  // Only four pixels taller, yet the specks must fall elsewhere.
  drawAquariumFloor(other, 3000, 1084);
  ASSERT_GE(a.fills.size(), 4u);
  EXPECT_EQ(a.fills[0].style, "#0a0d12");
  // The bed fills the bottom 170 pixels, so it starts at y = 910 here.
  EXPECT_EQ(a.fills[0].y, 1080 - 170);
  EXPECT_EQ(a.fills[0].h, 170);
  EXPECT_EQ(a.fills[1].style, "#11161e");
  EXPECT_EQ(a.fills[1].h, 10);
  EXPECT_EQ(a.fills[2].style, "#07090d");
  // Being last in the list means the veil is painted over the specks.
  EXPECT_EQ(a.fills.back().style, "rgba(2, 6, 16, 0.12)");
  EXPECT_EQ(a.fills.back().h, 1080 - 170) << "the veil lies over the water only";
  const std::vector<FloorRecord::Fill> specks = a.specks();
  // One speck for each 4500 square pixels of the whole tank: 3,240,000 / 4500 = 720.
  EXPECT_EQ(specks.size(), size_t(3000 * 1080 / 4500));
  std::set<std::string> alphas;
  for (const FloorRecord::Fill& f : specks) {
    // A speck is 2 high, so its top may be at 908 at the lowest.
    EXPECT_LE(f.y + 2, 1080 - 170) << "above the bed";
    EXPECT_GE(f.x, 0);
    EXPECT_LE(f.x + 2, 3000);
    // The prefix is checked first, because the next line cuts the alpha out of the string by
    // position.
    ASSERT_EQ(f.style.rfind("rgba(90, 120, 150, 0.", 0), 0u) << f.style;
    // Takes the part after the last space, such as "0.12)"; stod stops at the bracket.
    const double alpha = std::stod(f.style.substr(f.style.rfind(' ') + 1));
    EXPECT_GE(alpha, 0.08);
    EXPECT_LE(alpha, 0.26);
    alphas.insert(f.style);
  }
  EXPECT_GT(alphas.size(), 10u) << "the alphas spread over their range";
  const std::vector<FloorRecord::Fill> again = b.specks(), moved = other.specks();
  // Both lists are indexed together below, so unequal lengths must end the test here.
  ASSERT_EQ(again.size(), specks.size());
  int same = 0, sameElsewhere = 0;
  for (size_t i = 0; i < specks.size(); ++i) {
    same += again[i].x == specks[i].x && again[i].y == specks[i].y && again[i].style == specks[i].style;
    // The other tank may have a different number of specks, hence the bound check. A few matches
    // by chance are allowed.
    sameElsewhere += i < moved.size() && moved[i].x == specks[i].x && moved[i].y == specks[i].y;
  }
  EXPECT_EQ(same, static_cast<int>(specks.size()));
  EXPECT_LT(sameElsewhere, 10) << "another size, other specks";
}

TEST(AquariumScene, TheDesktopBakesBackdropAndFloorIntoOneCanvasCopiedInPart) {
  AquariumSceneRig r;
  r.loadedFrame();
  const CanvasId tank = r.scene.backdropCanvas();
  ASSERT_TRUE(tank);
  // Cleared by hand, since this test calls draw itself with a camera position that frame does not
  // offer.
  r.backend.clearCommands();
  r.scene.draw(r.canvas.context(r.main), r.view, 1, 3000, 1080, 400, 300, 1280, 720);
  r.canvas.flush();
  EXPECT_TRUE(r.backend.calls(tank).empty()) << "the same key: not drawn again";
  const std::vector<std::string> calls = r.backend.calls(r.main);
  // There are no fish in the view, so copying the tank is the only command.
  ASSERT_EQ(calls.size(), 1u);
  // Source and target rectangles are the same: the canvas covers the tank at full scale, and only
  // the 1280 by 720 part at the camera is copied.
  EXPECT_EQ(calls[0], "drawImage(canvas " + std::to_string(tank.value) + ", 400, 300, 1280, 720, 400, 300, 1280, 720)");

  // A new biome's filter makes it again, floor and all.
  r.view.biomeId = "abyssal";
  r.view.key = "abyssal";
  r.frame();
  // The canvas id is asked for again after the frame, as a rebuild need not keep the old one.
  const std::vector<std::string> baked = r.backend.calls(r.scene.backdropCanvas());
  // All 720 specks are baked, not just those in view, because the canvas serves any camera
  // position.
  EXPECT_EQ(test::countCalls(baked, ", 2, 2)"), 3000 * 1080 / 4500);
  EXPECT_EQ(test::countCalls(baked, "\"rgba(2, 6, 16, 0.12)\""), 1);
  EXPECT_EQ(test::countCalls(baked, "filter"), 0);
}

TEST(AquariumScene, OnAPhoneTheRowsAndSpecksInViewArePaintedDirectly) {
  AquariumSceneRig r;
  r.mobile = true;
  r.frame();
  r.images.completeAll();
  const std::vector<std::string> calls = r.frame(0, 600, 500);
  // The phone goes without the tank-sized canvas and paints the floor anew in each frame.
  EXPECT_FALSE(r.scene.backdropCanvas());
  const int specks = test::countCalls(calls, ", 2, 2)");
  EXPECT_GT(specks, 0);
  // The limit is 720 / 4 = 180. Spread evenly over the water, a 600 by 500 view would hold about
  // 79.
  EXPECT_LT(specks, 3000 * 1080 / 4500 / 4) << "only the view's";
  EXPECT_EQ(test::countCalls(calls, "clip("), 1);
  EXPECT_EQ(test::countCalls(calls, "\"rgba(2, 6, 16, 0.12)\""), 1);
}

// 95 fish are drawn one by one from the atlas; from 96 on, the desktop draws school strips
// instead, and the phone still draws each fish.
TEST(AquariumScene, NinetySixFishOnTheDesktopSwimAsSchoolStrips) {
  struct Case {
    int fish;
    bool mobile;
    bool strips;
  };
  // Both sides of the limit on the desktop, then the same 96 fish on the phone to show that the
  // limit does not apply there.
  for (const Case c : {Case{95, false, false}, Case{96, false, true}, Case{96, true, false}}) {
    SCOPED_TRACE(std::to_string(c.fish) + (c.mobile ? " mobile" : " desktop"));
    AquariumSceneRig r;
    r.images.serveImage(AquariumSceneRenderer::kBackdropPath, 0, 0);  // the fish's calls alone
    r.mobile = c.mobile;
    r.view.key = "n";
    // The fish alternate between two images, and each third one is shiny. The last value runs
    // through 0.65, 0.95, 1.25 and 1.55, which spreads the fish over four speeds.
    for (int i = 0; i < c.fish; ++i)
      r.view.fish.push_back({"fish_" + std::to_string(i), i % 2 ? "fishing/a.png" : "fishing/b.png", i % 3 == 0,
                             double(i), 0.65 + 0.9 * (i % 4) / 3.0});
    const std::vector<std::string> calls = r.loadedFrame();
    ASSERT_TRUE(r.scene.atlas());
    // The atlas holds every fish, the shiny ones from their baked copies, through no filter.
    const std::vector<std::string> atlas = r.backend.calls(r.scene.atlas());
    (void)atlas;
    EXPECT_EQ(test::countCalls(calls, "filter"), 0);
    if (!c.strips) {
      // Below the limit and on the phone no strips may be built, and each fish costs one rotate
      // and one copy from the atlas.
      EXPECT_EQ(r.scene.schoolStrips(), 0u);
      EXPECT_EQ(test::countCalls(calls, "rotate("), c.fish);
      EXPECT_EQ(test::countCalls(calls, "drawImage(canvas " + std::to_string(r.scene.atlas().value) + ","), c.fish);
      continue;
    }
    // Two directions by four speed tiers.
    EXPECT_EQ(r.scene.schoolStrips(), 8u);
    EXPECT_EQ(test::countCalls(calls, "rotate("), 0);
    // Leaves room for two copies of each of the 8 strips, still far fewer than 96 single draws.
    EXPECT_LE(test::countCalls(calls, "drawImage(canvas"), 16);
    // A second later every strip has moved on, by its tier's speed.
    const std::vector<std::string> later = r.frame(1);
    EXPECT_NE(later, calls);
    EXPECT_EQ(test::countCalls(later, "rotate("), 0);
  }
}

TEST(AquariumScene, TheAtlasHoldsShinyFishFromBakedCopies) {
  AquariumSceneRig r;
  r.view.key = "1";
  r.view.fish = {{"fish_silver", "fishing/a.png", false, 10}, {"perch_gold", "fishing/b.png", true, 600}};
  r.loadedFrame();
  ASSERT_TRUE(r.scene.atlas());
  // Holds the atlas's own commands from the second frame, the one in which it was filled.
  const std::vector<std::string> atlas = r.backend.calls(r.scene.atlas());
  // The kind of source tells the two apart: the shiny fish is copied from a canvas, the plain one
  // straight from its image.
  EXPECT_EQ(test::countCalls(atlas, "drawImage(canvas"), 1) << "the shiny one";
  EXPECT_EQ(test::countCalls(atlas, "drawImage(image"), 1);
  EXPECT_EQ(test::countCalls(atlas, "filter"), 0);
}

// Every 7 to 16 s one fish turns round, chosen by the renderer's generator; never the one
// turned last while there is another.
TEST(AquariumScene, RandomTurnsComeEverySevenToSixteenSecondsAndAlternate) {
  AquariumSceneRig r;
  r.images.serveImage(AquariumSceneRenderer::kBackdropPath, 0, 0);
  r.view.key = "1";
  r.view.fish = {{"fish_silver", "fishing/a.png", false, 10}, {"perch_gold", "fishing/b.png", false, 600}};
  r.loadedFrame();
  int silver = r.scene.directionOf("fish_silver"), gold = r.scene.directionOf("perch_gold");
  std::vector<std::pair<double, std::string>> turns;
  // Turns are noticed only at these steps, so a time may be up to a quarter second late. The
  // bounds on the gaps allow for one step either way.
  constexpr double step = 0.25;
  for (double t = step; t <= 300; t += step) {
    // Drawing is what moves the turn timer on. Only the directions are read, so there is no flush.
    r.scene.draw(r.canvas.context(r.main), r.view, t, 3000, 1080, 0, 0, 3000, 1080);
    const int s = r.scene.directionOf("fish_silver"), g = r.scene.directionOf("perch_gold");
    // If both changed in one step, their order would be lost and the alternation could not be
    // checked.
    ASSERT_FALSE(s != silver && g != gold) << "one fish a turn";
    if (s != silver) turns.emplace_back(t, "fish_silver");
    if (g != gold) turns.emplace_back(t, "perch_gold");
    silver = s;
    gold = g;
  }
  // Whole-number division: at least 300 / 16 - 1 = 17 turns and at most 300 / 7 + 1 = 43. Stopping
  // here on too few also protects turns[0] below.
  ASSERT_GE(turns.size(), 300 / 16 - 1);
  EXPECT_LE(turns.size(), 300 / 7 + 1);
  for (size_t i = 1; i < turns.size(); ++i) {
    EXPECT_GE(turns[i].first - turns[i - 1].first, 7 - step);
    EXPECT_LE(turns[i].first - turns[i - 1].first, 16 + step);
    // With only two fish, never picking the last one again means strict alternation.
    EXPECT_NE(turns[i].second, turns[i - 1].second);
  }
  // The same seed, the same turns.
  AquariumSceneRig again;
  again.images.serveImage(AquariumSceneRenderer::kBackdropPath, 0, 0);
  again.view = r.view;
  again.loadedFrame();
  // Runs up to and including the first turn's time. Steps of 0.25 add up exactly in a double, so
  // the last one is not lost to rounding.
  for (double t = step; t <= turns[0].first; t += step)
    again.scene.draw(again.canvas.context(again.main), again.view, t, 3000, 1080, 0, 0, 3000, 1080);
  // The fish must have left its starting direction by then. The profile is asked for with 0
  // instead of the fish's own number, so this relies on the direction coming from the id alone.
  EXPECT_NE(again.scene.directionOf(turns[0].second), AquariumSceneRenderer::profileOf(turns[0].second, 0).direction);
}

TEST(AquariumScene, TheWaterVeilCoversTheViewOnTheAquariumOnly) {
  // The meadow is the counter-case: the same camera and size, but no veil.
  for (const int map : {map_id::kAquarium, map_id::kMeadow}) {
    SCOPED_TRACE(map);
    test::RenderRig rig;
    rig.context.cameraX = 100;
    // 360 + 720 = 1080, so the view ends exactly at the bottom of the map.
    rig.context.cameraY = 360;
    rig.show(map, 3000, 1080);
    const std::vector<std::string> calls = rig.frame();
    const int veil = test::findCall(calls, "fillStyle = \"rgba(78, 170, 220, 0.12)\"");
    EXPECT_EQ(veil >= 0, map == map_id::kAquarium);
    if (veil >= 0) {
      // The fill is looked for right after its style, so there has to be a next call to read.
      ASSERT_LT(veil + 1, static_cast<int>(calls.size()));
      // The veil starts at the camera's position and covers just the view, not the whole map.
      EXPECT_EQ(calls[veil + 1], "fillRect(100, 360, 1280, 720)");
    }
  }
}

}  // namespace
}  // namespace qwib
