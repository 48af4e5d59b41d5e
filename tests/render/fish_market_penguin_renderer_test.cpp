// The fish market's penguins on the canvas: the market scene draws the crew from their sheet
// (row and frame by animation, mirrored when facing left) with the keeper's and the clerk's
// store badges, and the penguins take their place among the map's own objects by depth.
#include "game/render/fish_market_penguin_renderer.h"

#include <gtest/gtest.h>

#include "game/fishing/fish_market_penguins.h"
#include "game/world/map_registry.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

struct PenguinRenderRig : test::RenderRig {
  ImageId sheet;
  PenguinRenderRig() {
    serve(kFishMarketPenguinSheetUrl, 384, 224);
    sheet = images.load(kFishMarketPenguinSheetUrl, {});
    finishLoads();
  }
  std::string drawn(const std::string& rest) { return "drawImage(image " + std::to_string(sheet.value) + ", " + rest; }
};

TEST(FishMarketPenguinRenderer, TheMarketSceneDrawsTheCrewAndTheirStoreBadges) {
  PenguinRenderRig rig;
  rig.context.fishMarketPenguinSprite = rig.sheet;
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene("fish-market", rig.context, lists, world);
  ASSERT_EQ(map, map_id::kFishMarket);
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  const std::vector<std::string> calls = rig.frame();
  // The keeper (540, 265) faces right, idle at its first frame; the sprite's top is 96 above the feet.
  EXPECT_GE(test::findCall(calls, rig.drawn("0, 0, 32, 32, 492, 169, 96, 96)")), 0);
  // The stock-runner (1110, 360) walks facing left: frame 2 of row 3, mirrored about its cell.
  const int runner = test::findCall(calls, "translate(1158, 264)");
  ASSERT_GE(runner, 0);
  EXPECT_EQ(calls[static_cast<size_t>(runner) + 1], "scale(-1, 1)");
  EXPECT_GE(test::findCall(calls, rig.drawn("64, 96, 32, 32, 0, 0, 96, 96)"), runner), 0);
  // The cooler-checker (330, 705) chatters: row 1, frame floor(400 / 150).
  EXPECT_GE(test::findCall(calls, rig.drawn("64, 32, 32, 32, 282, 609, 96, 96)")), 0);

  // Two badges: "BAIT MERCHANT" is 104 wide in the fake's font, so its box is 124 × 28 centred on
  // x 540, its top 34 above the sprite's, over a shadow offset (2, 3).
  EXPECT_EQ(test::countCalls(calls, "fillStyle = \"#070b17\""), 2);
  const int shadow = test::findCall(calls, "roundRect(480, 138, 124, 28, 4)");
  const int box = test::findCall(calls, "roundRect(478, 135, 124, 28, 4)");
  const int frame = test::findCall(calls, "roundRect(479, 136, 122, 26, 4)");
  const int label = test::findCall(calls, "fillText(\"BAIT MERCHANT\", 540, 150, 114)");
  ASSERT_GE(shadow, 0);
  EXPECT_LT(shadow, box);
  EXPECT_LT(box, frame);
  EXPECT_LT(frame, label);
  EXPECT_GE(test::findCall(calls, "strokeStyle = \"#2f3a58\"", box), 0);
  EXPECT_GE(test::findCall(calls, "fillText(\"FISH CONTRACTS\""), 0);
  EXPECT_GE(test::findCall(calls, "font = \"bold 16px"), 0);
}

TEST(FishMarketPenguinRenderer, PenguinsTakeTheirPlaceAmongTheMapsObjectsByDepth) {
  // A crate at y 500; penguins above it, below it, and level with it (after a crate of a lower
  // layer order, before one of a higher).
  struct Case {
    double crateLayerOrder;
    double levelPenguinY;
    bool levelPenguinFirst;
  };
  const Case cases[] = {{0, 500, false}, {10, 500, true}, {0, 499, true}};
  for (const Case& k : cases) {
    PenguinRenderRig rig;
    MapObject crate = test::sprite("crate", "crate.png", 700, 500, 32, 32, "ysort");
    crate.layerOrder = k.crateLayerOrder;
    rig.mapData->set(map_id::kFishMarket, {crate});
    rig.serve("crate.png", 32, 32);
    rig.context.fishMarketPenguinSprite = rig.sheet;
    rig.context.fishMarketPenguins = {
        {"keeper", 300, 400}, {"ice-sweeper", 500, 600}, {"crate-checker", 900, k.levelPenguinY}};
    rig.show(map_id::kFishMarket, 1504, 1128);
    rig.frame();
    rig.finishLoads();
    const std::vector<std::string> calls = rig.frame();
    const int above = test::findCall(calls, rig.drawn("0, 0, 32, 32, 252, 304, 96, 96)"));
    const int below = test::findCall(calls, rig.drawn("0, 0, 32, 32, 452, 504, 96, 96)"));
    const int level = test::findCall(
        calls, rig.drawn("0, 0, 32, 32, 852, " + std::to_string(static_cast<int>(k.levelPenguinY) - 96)));
    ASSERT_GE(above, 0);
    ASSERT_GE(below, 0);
    ASSERT_GE(level, 0);
    EXPECT_LT(above, below);
    const int crateAt = [&] {
      for (int i = 0; i < static_cast<int>(calls.size()); ++i)
        if (calls[i].starts_with("drawImage(image") && i != above && i != below && i != level) return i;
      return -1;
    }();
    ASSERT_GE(crateAt, 0);
    EXPECT_LT(above, crateAt);
    EXPECT_LT(crateAt, below);
    EXPECT_EQ(level < crateAt, k.levelPenguinFirst) << k.crateLayerOrder << " " << k.levelPenguinY;
  }
}

TEST(FishMarketPenguinRenderer, NothingBeforeTheSheetHasLoadedNorOffTheMarket) {
  PenguinRenderRig rig;
  rig.context.fishMarketPenguins = {{"keeper", 300, 400, true, true, 0, 0, "Bait Merchant"}};
  rig.show(map_id::kFishMarket, 1504, 1128);
  std::vector<std::string> calls = rig.frame();
  EXPECT_EQ(test::findCall(calls, "BAIT MERCHANT"), -1) << "no badge without its penguin";
  rig.context.fishMarketPenguinSprite = rig.sheet;
  rig.show(map_id::kAquarium, 1504, 1128);
  calls = rig.frame();
  EXPECT_EQ(test::findCall(calls, rig.drawn("")), -1);
}

}  // namespace
}  // namespace qwib
