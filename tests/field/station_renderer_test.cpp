#include "game/field/station_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"

namespace qwib {
namespace {

struct RendererRig {
  FakeCanvasBackend backend;
  Canvas2D canvas{backend};
  StationRenderer renderer{canvas};
  CanvasId target = canvas.createCanvas(1280, 720);
  std::vector<UpgradeStation> stations = {
      {"d_sunflower_machine", 100, 600, 220, 92},   // base, lower
      {"d_popcorn_cap", 400, 400, 220, 92},         // base, higher: drawn first
      {"d_swift_wings", 9000, 600, 220, 92},        // base, far outside the view
      {"d_desert_core_mockup", 100, 100, 220, 92},  // desert
  };
  std::map<std::string, StationCard> cards;
  std::vector<double> flowerCalls;

  RendererRig() {
    for (const UpgradeStation& s : stations) {
      StationCard c;
      c.hasRow = true;
      c.visible = true;
      c.name = s.id;
      c.description = "A description long enough to wrap over two lines";
      c.status = "100 POPCORN";
      cards[s.id] = c;
    }
  }
  StationFrame frame(std::string_view view = "base") {
    StationFrame f;
    f.stations = &stations;
    f.view = view;
    f.cullLeft = 0;
    f.cullTop = 0;
    f.cullRight = 1280;
    f.cullBottom = 720;
    f.card = [this](std::string_view id, bool) { return cards[std::string(id)]; };
    f.parentsOf = [](std::string_view id) {
      return id == "d_popcorn_cap" ? std::vector<std::string>{"d_sunflower_machine"} : std::vector<std::string>{};
    };
    f.drawFlowersUpTo = [this](double maxY) { flowerCalls.push_back(maxY); };
    return f;
  }
  void render(const StationFrame& f) { renderer.render(canvas.context(target), f); }
};

TEST(StationRenderer, ANewStationFadesInOverAboutHalfASecond) {
  RendererRig rig;
  const StationFrame f = rig.frame();
  rig.render(f);
  EXPECT_NEAR(rig.renderer.opacity("d_sunflower_machine"), 0.1, 1e-12);
  for (int i = 1; i < 30; ++i) rig.render(f);
  const double half = rig.renderer.opacity("d_sunflower_machine");
  EXPECT_GT(half, 0.9);
  EXPECT_LT(half, 1);
  for (int i = 0; i < 30; ++i) rig.render(f);
  EXPECT_EQ(rig.renderer.opacity("d_sunflower_machine"), 1);  // snapped within 0.01
  // The other view's card never shows; a hidden card fades out.
  EXPECT_EQ(rig.renderer.opacity("d_desert_core_mockup"), 0);
  rig.cards["d_sunflower_machine"].visible = false;
  rig.render(f);
  EXPECT_NEAR(rig.renderer.opacity("d_sunflower_machine"), 0.9, 1e-12);
}

// The frame asks no card of a station that cannot show; a view switch or a new station
// list (a new generation) must still reach every card that can.
TEST(StationRenderer, AsksForCardsOnlyWhereTheyCanShowAndFollowsAViewSwitchAndANewList) {
  RendererRig rig;
  std::vector<std::string> asked;
  StationFrame f = rig.frame();
  f.card = [&](std::string_view id, bool) {
    asked.emplace_back(id);
    return rig.cards[std::string(id)];
  };
  for (int i = 0; i < 60; ++i) rig.render(f);
  asked.clear();
  rig.render(f);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "d_desert_core_mockup"), 0);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "d_sunflower_machine"), 1);

  // To the desert: the base cards fade out while still asked for, the desert card fades in.
  f.view = "desert";
  rig.render(f);
  EXPECT_NEAR(rig.renderer.opacity("d_sunflower_machine"), 0.9, 1e-12);
  EXPECT_NEAR(rig.renderer.opacity("d_desert_core_mockup"), 0.1, 1e-12);
  for (int i = 0; i < 60; ++i) rig.render(f);
  EXPECT_EQ(rig.renderer.opacity("d_sunflower_machine"), 0);
  EXPECT_EQ(rig.renderer.drawnCards(), std::vector<std::string>{"d_desert_core_mockup"});

  // A new list under a new generation: its new station is laid out, faded in and drawn.
  f.view = "base";
  rig.stations.push_back({"d_seed_bag", 700, 300, 220, 92});
  rig.cards["d_seed_bag"] = rig.cards["d_sunflower_machine"];
  f.generation = 1;
  for (int i = 0; i < 60; ++i) rig.render(f);
  EXPECT_EQ(rig.renderer.opacity("d_seed_bag"), 1);
  EXPECT_EQ(rig.renderer.drawnCards(),
            (std::vector<std::string>{"d_seed_bag", "d_popcorn_cap", "d_sunflower_machine"}));
}

TEST(StationRenderer, DrawsCardsInGroundDepthOrderWithFlowersBetweenAndCullsTheRest) {
  RendererRig rig;
  const StationFrame f = rig.frame();
  for (int i = 0; i < 60; ++i) rig.render(f);
  rig.flowerCalls.clear();
  rig.render(f);
  // popcorn_cap's bottom (492) comes before the machine's (692); swift_wings is off screen.
  EXPECT_EQ(rig.renderer.drawnCards(), (std::vector<std::string>{"d_popcorn_cap", "d_sunflower_machine"}));
  // The flowers up to each card's bottom + 44 go first, then the rest.
  EXPECT_EQ(rig.flowerCalls, (std::vector<double>{492 + 44, 692 + 44, INFINITY}));
  // The desert view draws its own card and no flowers.
  RendererRig desert;
  const StationFrame d = desert.frame("desert");
  for (int i = 0; i < 60; ++i) desert.render(d);
  EXPECT_EQ(desert.renderer.drawnCards(), std::vector<std::string>{"d_desert_core_mockup"});
  EXPECT_TRUE(desert.flowerCalls.empty());
}

TEST(StationRenderer, CardColoursFollowTheStateAndTheFamily) {
  const auto card = [](double level, double max, bool unlocked, bool affordable) {
    StationCard c;
    c.level = level;
    c.maxLevel = max;
    c.unlocked = unlocked;
    c.affordable = affordable;
    return c;
  };
  const struct {
    const char* id;
    StationCard card;
    const char* main;
    const char* text;
  } cases[] = {
      {"d_popcorn_cap", card(1, 1, true, true), "#2ecc71", "#ffffff"},              // maxed
      {"d_sunflower_machine", card(1, 1, true, true), "#2a2a2a", "#ffffff"},        // maxed, dark family
      {"d_spirit_shell", card(5, 5, true, true), "#f39c12", "#ffffff"},             // maxed, spirit aura
      {"d_sparrow_mitosis", card(1, 1, true, true), "#9b59b6", "#ffffff"},          // maxed, sparrow
      {"d_fish_frenzy", card(1, 1, true, true), "#3b82f6", "#ffffff"},              // maxed, fishing
      {"d_spirit_shell", card(2, 5, true, false), "#4cc9f0", "#1a1c2c"},            // partly bought
      {"d_popcorn_cap", card(0, 1, true, true), "#f1c40f", "#1a1c2c"},              // affordable
      {"d_popcorn_cap", card(0, 1, true, false), "#e74c3c", "#ffffff"},             // too expensive
      {"d_popcorn_cap", card(0, 1, false, true), "#7f8c8d", "#d5dbdb"},             // locked
      {"d_unlock_archivist_tree", card(0, 1, false, false), "#30233e", "#bdb3c7"},  // its own scheme
  };
  for (const auto& c : cases) {
    const StationRenderer::CardColours colours = StationRenderer::cardColours(c.id, c.card);
    EXPECT_EQ(colours.main, c.main) << c.id;
    EXPECT_EQ(colours.text, c.text) << c.id;
  }
}

TEST(StationRenderer, PipesFollowTheStationList) {
  RendererRig rig;
  StationFrame f = rig.frame();
  rig.render(f);
  // popcorn_cap under its parent; the parentless ones under the first station.
  std::vector<std::string> pairs;
  for (const PipeConnection& p : rig.renderer.pipes()) pairs.push_back(p.parentId + ">" + p.childId);
  EXPECT_EQ(pairs, (std::vector<std::string>{"d_sunflower_machine>d_popcorn_cap", "d_sunflower_machine>d_swift_wings",
                                             "d_sunflower_machine>d_desert_core_mockup"}));
  // A new station list object rebuilds the layout.
  std::vector<UpgradeStation> fewer = {rig.stations[0]};
  f.stations = &fewer;
  rig.render(f);
  EXPECT_TRUE(rig.renderer.pipes().empty());
}

TEST(StationTextLayers, KeepsAtMost192LayersAndEightMillionPixelsDroppingTheOldest) {
  FakeCanvasBackend backend;
  Canvas2D canvas{backend};
  StationTextLayers layers(canvas);
  int draws = 0;
  const auto draw = [&](CanvasContext) { ++draws; };
  for (int i = 0; i < 200; ++i) layers.layer("small" + std::to_string(i), 100, 40, draw);
  EXPECT_EQ(layers.size(), StationTextLayers::kMaxLayers);
  EXPECT_FALSE(layers.contains("small0"));  // the oldest went
  EXPECT_TRUE(layers.contains("small199"));
  // A layer asked for again is reused, not drawn again.
  const int before = draws;
  layers.layer("small199", 100, 40, draw);
  EXPECT_EQ(draws, before);
  // Large layers: the pixel budget binds before the count.
  for (int i = 0; i < 12; ++i) layers.layer("large" + std::to_string(i), 1000, 1000, draw);
  EXPECT_LE(layers.pixels(), StationTextLayers::kMaxPixels);
  EXPECT_TRUE(layers.contains("large11"));
  EXPECT_FALSE(layers.contains("large0"));
  // A language change drops every layer.
  layers.clear();
  EXPECT_EQ(layers.size(), 0u);
}

TEST(StationRenderer, TheQuestMerchantSignShowsOnlyInTheDesertOnceQuestsExist) {
  const struct {
    const char* view;
    bool owned, quests;
    const char* text;
  } cases[] = {
      {"desert", true, true, "Quest Merchant [Q]"},
      {"desert", true, false, ""},  // no quests yet: no sign
      {"desert", false, true, ""},
      {"base", true, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StationRenderer::questMerchantSignText(c.view, c.owned, c.quests, "Quest Merchant"), c.text) << c.view;

  RendererRig rig;
  StationFrame f = rig.frame("desert");
  f.questMerchantSign = "Quest Merchant [Q]";
  rig.render(f);
  rig.canvas.flush();
  const std::vector<std::string> calls = rig.backend.calls(rig.target);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "fillRect(1132, 42, 176, 34)"), calls.end());
  EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                         [](const std::string& c) { return c.rfind("fillText(\"Quest Merchant [Q]\"", 0) == 0; }),
            calls.end());
}

TEST(StationRenderer, CardLayersLandOnWholeCanvasPixelsAtFractionalZoomAndCamera) {
  for (const double scale : {1.0, 1.37, 2.5}) {
    RendererRig rig;
    StationFrame f = rig.frame();
    f.scale = scale;
    f.cameraX = 10.3;
    f.cameraY = -7.71;
    rig.render(f);
    rig.canvas.flush();
    int layers = 0;
    for (const std::string& call : rig.backend.calls(rig.target)) {
      if (call.rfind("drawImage(canvas ", 0) != 0) continue;
      ++layers;
      // drawImage(canvas N, x, y, w, h) in field units: each edge on a whole canvas pixel.
      double x = 0, y = 0, w = 0, h = 0;
      int id = 0;
      ASSERT_EQ(std::sscanf(call.c_str(), "drawImage(canvas %d, %lf, %lf, %lf, %lf)", &id, &x, &y, &w, &h), 5) << call;
      const double px[] = {(x - f.cameraX) * scale, (y - f.cameraY) * scale, (x + w - f.cameraX) * scale,
                           (y + h - f.cameraY) * scale};
      for (const double v : px) EXPECT_NEAR(v, std::round(v), 1e-6) << call << " at scale " << scale;
      EXPECT_NEAR(w * scale, 220 * scale, 1) << call;
    }
    EXPECT_EQ(layers, 2) << "the two cards in view";
  }
}

// A frame builds at most its budget of new card layers (a first visit or a settled zoom would make one
// for every card in view at once). A card still waiting is left out on a first visit and shows its last
// layer, scaled, after a zoom.
TEST(StationRenderer, NewCardLayersAreBuiltAFewAFrameAndAWaitingCardKeepsItsLastOne) {
  RendererRig rig;
  rig.stations.clear();
  for (int i = 0; i < 10; ++i) {
    const std::string id = "d_card_" + std::to_string(i);
    rig.stations.push_back({id, 20.0 + 250 * (i % 5), 40.0 + 200 * (i / 5), 220, 92});
    rig.cards[id] = rig.cards["d_popcorn_cap"];
    rig.cards[id].name = id;
  }
  ASSERT_EQ(StationRenderer::kCardLayersPerFrame, 6);
  StationFrame f = rig.frame();
  rig.render(f);
  EXPECT_EQ(rig.renderer.drawnCards().size(), 6u);
  EXPECT_EQ(rig.renderer.textLayers().drawn(), 6);
  rig.render(f);
  EXPECT_EQ(rig.renderer.drawnCards().size(), 10u);
  EXPECT_EQ(rig.renderer.textLayers().drawn(), 10);

  // A zoom settles: every card needs a layer at the new scale; those over the budget show their old one.
  f.scale = 1.5;
  rig.canvas.flush();
  rig.backend.clearCommands();
  rig.render(f);
  rig.canvas.flush();
  EXPECT_EQ(rig.renderer.drawnCards().size(), 10u);
  EXPECT_EQ(rig.renderer.textLayers().drawn(), 16);
  int stretched = 0;
  for (const std::string& call : rig.backend.calls(rig.target)) {
    double x = 0, y = 0, w = 0, h = 0;
    int id = 0;
    if (std::sscanf(call.c_str(), "drawImage(canvas %d, %lf, %lf, %lf, %lf)", &id, &x, &y, &w, &h) != 5) continue;
    EXPECT_NEAR(w, 220, 1) << call;  // every card at its size, old layers included
    if (rig.canvas.size(CanvasId{id}).width < 220 * 1.5) ++stretched;
  }
  EXPECT_EQ(stretched, 4);
  rig.render(f);
  EXPECT_EQ(rig.renderer.textLayers().drawn(), 20);
}

TEST(StationRenderer, TheShellSpriteFramesEachCardOnceItsSheetHasArrived) {
  FakeImages images;
  images.serveImage(StationRenderer::kCardShellUrl, 34, 21);
  FakeCanvasBackend backend;
  Canvas2D canvas{backend};
  StationRenderer renderer{canvas, &images};
  const CanvasId target = canvas.createCanvas(1280, 720);
  std::vector<UpgradeStation> stations = {{"d_sunflower_machine", 100, 300, 220, 92},
                                          {"d_popcorn_cap", 400, 300, 220, 92}};
  StationCard card;
  card.hasRow = card.visible = card.unlocked = card.affordable = true;
  StationFrame f;
  f.stations = &stations;
  f.cullRight = 1280;
  f.cullBottom = 720;
  f.activeStationId = "d_popcorn_cap";
  f.card = [&](std::string_view, bool) { return card; };
  f.parentsOf = [](std::string_view) { return std::vector<std::string>{}; };
  const auto frameCalls = [&] {
    backend.clearCommands();
    renderer.render(canvas.context(target), f);
    canvas.flush();
    return backend.calls(target);
  };
  const auto count = [](const std::vector<std::string>& calls, const std::string& prefix) {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  // The calls drawn into each card's layer, by where the layer lands.
  const auto layers = [&](const std::vector<std::string>& calls) {
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& c : calls) {
      int id = 0;
      double x = 0, y = 0;
      if (std::sscanf(c.c_str(), "drawImage(canvas %d, %lf, %lf", &id, &x, &y) != 3) continue;
      char at[32];
      std::snprintf(at, sizeof at, "%g,%g", x, y);
      out[at] = backend.calls(CanvasId{id});
    }
    return out;
  };
  // Before the sheet arrives: the frame and drop in code.
  std::vector<std::string> calls = frameCalls();
  auto drawn = layers(calls);
  ASSERT_EQ(drawn.size(), 2u) << "one layer a card, nothing else on the canvas";
  EXPECT_GT(count(drawn["100,300"], "fillStyle = \"#0a0a0a\""), 0);
  images.completeAll();
  calls = frameCalls();
  // Each card is one layer again, its shell over its colours, the drop 4 pixels below (2 for the pressed one).
  EXPECT_EQ(count(calls, "drawImage("), 2);
  drawn = layers(calls);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(count(drawn["100,300"], "fillStyle = \"#0a0a0a\""), 0);
  EXPECT_EQ(count(drawn["100,300"], "drawImage(canvas "), 1);
  EXPECT_NE(std::find_if(drawn["100,300"].begin(), drawn["100,300"].end(),
                         [](const std::string& c) { return c.find(", 0, 0, 220, 96)") != std::string::npos; }),
            drawn["100,300"].end());
  EXPECT_NE(std::find_if(drawn["400,302"].begin(), drawn["400,302"].end(),
                         [](const std::string& c) { return c.find(", 0, 0, 220, 94)") != std::string::npos; }),
            drawn["400,302"].end());
  // A frame with nothing new draws into no layer.
  backend.clearCommands();
  frameCalls();
  for (auto& [at, inLayer] : layers(backend.calls(target))) EXPECT_TRUE(inLayer.empty()) << at;
}

TEST(StationRenderer, SettledPipesComeFromTilesAndAFadeDrawsThemAsTheyAre) {
  RendererRig rig;
  StationFrame f = rig.frame();
  const auto frameCalls = [&] {
    rig.backend.clearCommands();
    rig.render(f);
    rig.canvas.flush();
    return rig.backend.calls(rig.target);
  };
  const auto count = [](const std::vector<std::string>& calls, const std::string& prefix) {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  // Fading in: the pipe between the two cards in view is drawn rectangle by rectangle.
  std::vector<std::string> calls = frameCalls();
  EXPECT_GT(count(calls, "fillRect("), 0);
  for (int i = 0; i < 80; ++i) frameCalls();
  // Settled: no rectangle on the canvas, the pipes are tiles (the 1280 x 720 view holds 3 x 2 of them).
  // Tiles are drawn at their corner, cards with their size.
  const auto tilesDrawn = [](const std::vector<std::string>& calls) {
    std::set<int> ids;
    for (const std::string& c : calls) {
      int id = 0;
      double x = 0, y = 0, w = 0;
      if (std::sscanf(c.c_str(), "drawImage(canvas %d, %lf, %lf, %lf", &id, &x, &y, &w) == 3) ids.insert(id);
    }
    return ids;
  };
  calls = frameCalls();
  EXPECT_EQ(count(calls, "fillRect("), 0);
  EXPECT_EQ(rig.renderer.pipeTiles(), 6u);
  const std::set<int> settled = tilesDrawn(calls);
  EXPECT_FALSE(settled.empty());
  // A card leaves: its pipe fades out rectangle by rectangle, then tiles without it are drawn.
  rig.cards["d_popcorn_cap"].visible = false;
  calls = frameCalls();
  EXPECT_GT(count(calls, "fillRect("), 0);
  for (int i = 0; i < 80; ++i) frameCalls();
  calls = frameCalls();
  EXPECT_EQ(count(calls, "fillRect("), 0);
  const std::set<int> after = tilesDrawn(calls);
  EXPECT_FALSE(after.empty()) << "the pipe to the far card still crosses the view";
  for (int id : after) EXPECT_EQ(settled.count(id), 0u) << "tile " << id << " was drawn before the card left";
  // A wide new view: its tiles are built a few a frame, the pipes drawn as they are until all are there.
  f.cullRight = 9000;
  f.cullBottom = 1000;
  calls = frameCalls();
  EXPECT_GT(count(calls, "fillRect("), 0);
  int frames = 1;
  while (count(calls, "fillRect(") > 0 && frames < 20) {
    calls = frameCalls();
    ++frames;
  }
  EXPECT_EQ(count(calls, "fillRect("), 0);
  EXPECT_GE(frames, 9000 / int(StationRenderer::kPipeTile) / StationRenderer::kPipeTilesPerFrame);
}

}  // namespace
}  // namespace qwib
