// The nest in the running game on the fake page: a frame draws its forest, its boxes and the
// build bar; chopping sends twigs to the bar and fills it; the sawmill's walls stand once it is
// owned; the great nest's entry and the twig room's way out travel; the red panda helping in the
// forest works a tree and its hits pay twigs; the castle shows the kidnapped panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/base/js_text.h"
#include "game/companions/red_panda_host.h"
#include "game/core/game.h"
#include "game/nest/nest_effects.h"
#include "game/nest/nest_manager.h"
#include "game/render/nest_scene_layout.h"
#include "game/render/render_context.h"
#include "game/render/render_system.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// One box in slot 0 and no resources: the bar's count of 0 and the later total of two boxes rest
// on this. Tests add their own fields before the game starts.
Json nestSceneSave() {
  return Json::parse(R"({"evolutionCount": 3,
    "nest": {"unlocked": true, "tier": 1, "forest": {"hasSeenIntro": true},
             "cultivation": {"treeBoxCount": 1, "treeBoxes": [{"slotIndex": 0}]}}})");
}

// The nest shown with its forest grown (the first step seeds it ripe).
void showNest(Game& game) {
  // The map is set without travelling, so the world's size and the bird's place are set along with
  // it.
  game.currentMap = map_id::kNest;
  game.worldWidth = 1600;
  game.worldHeight = 2112;
  game.state().player.x = 800;
  game.state().player.y = 700;
  game.advanceTime(200);
}

// Draw calls are compared as text, so numbers must be written the way JavaScript prints them: 800,
// not 800.000000.
std::string fmt(double v) { return js::numberToString(v); }

// A point of the home clearing farther than the chop radius from every tree.
Vec2 clearSpot(Game& game) {
  // Walks a 40-pixel grid row by row and takes the first point with no tree closer than 200. With
  // a single tree at (100, 300), the points up to x = 260 are refused and (300, 300) is taken, as
  // a distance of exactly 200 passes.
  for (double y = 300; y < 1000; y += 40)
    for (double x = 100; x < 1500; x += 40) {
      bool near = false;
      for (const NestRenderTree& t : game.nestManager()->getRenderableForestTrees())
        if (std::hypot(t.x - x, t.y - y) < 200) near = true;
      if (!near) return {x, y};
    }
  return {800, 700};
}

// Skips felled trees and those grown in boxes, and gives null when no wild tree is ripe. The
// pointer leads into the list the manager hands out, so use it before the game advances again.
const NestRenderTree* ripeTree(Game& game) {
  for (const NestRenderTree& t : game.nestManager()->getRenderableForestTrees())
    if (t.mature && !t.felled && !t.cultivated) return &t;
  return nullptr;
}

TEST(GameNestScene, AFrameDrawsTheTreesTheBoxAndTheBar) {
  SavedGameRig rig(nestSceneSave());
  Game& game = *rig.game;
  showNest(game);
  for (int i = 0; i < 3; ++i) game.advanceTime(16);  // the late sheets load after the first frame
  rig.page.images.serveImage(kNestSceneSheetUrl, 800, 480);
  rig.page.images.completeAll();
  // Drops the calls of the earlier frames, so the searches below see just the frame drawn next,
  // with its images loaded. That frame advances by 0 ms and leaves the nest as it is.
  rig.page.canvasBackend.clearCommands();
  game.advanceTime(0);
  const std::vector<std::string> calls = rig.page.canvasBackend.calls(game.canvasId());
  // The source rectangle as it stands inside a drawImage call. The separators at both ends keep
  // numbers whole: ", 1, 2, 3, 4, " does not match a cell whose x is 11.
  auto cell = [](const NestSheetCell& c) {
    return ", " + fmt(c.x) + ", " + fmt(c.y) + ", " + fmt(c.w) + ", " + fmt(c.h) + ", ";
  };
  EXPECT_GE(test::findCall(calls, cell(nest_sheet::kTreeMature)), 0) << "the seeded forest is ripe";
  // Boxes are drawn on a canvas of their own, which is then drawn onto the game's. The test needs
  // both halves: the box in the layer's calls and the layer in the main canvas's calls.
  const CanvasId boxLayer = game.renderSystem()->nestScene().boxLayer();
  ASSERT_TRUE(boxLayer);
  EXPECT_GE(test::findCall(rig.page.canvasBackend.calls(boxLayer), cell(nest_sheet::kBoxPlain)), 0) << "the bought box";
  EXPECT_GE(test::findCall(calls, "drawImage(canvas " + std::to_string(boxLayer.value) + ", "), 0) << "its layer";
  const NestBuildBarLayout bar = nestBuildBarLayout(game.screenWidth, game.desktopUiScale);
  EXPECT_GE(test::findCall(calls, "fillRect(" + fmt(bar.barX) + ", " + fmt(bar.barY) + ", " + fmt(bar.barW)), 0);
  const double required = game.nestManager()->getNestBuildProgress().required;
  EXPECT_GE(test::findCall(calls, "\"0/" + fmt(required) + "\""), 0) << "the empty bar's count";

  // Off the nest nothing of it is filled.
  RenderContext c;
  game.currentMap = map_id::kMeadow;
  game.fillNestScene(c);
  EXPECT_EQ(c.nestScene, nullptr);
}

TEST(GameNestScene, ANewBoxSparklesOnTheNestOnly) {
  Json save = nestSceneSave();
  save["nest"]["resources"] = {{"twigs", 100000}};
  SavedGameRig rig(save);
  Game& game = *rig.game;
  showNest(game);
  RenderContext c;
  game.fillNestScene(c);
  ASSERT_NE(c.nestScene, nullptr);
  // Taken before the purchase, since the check is for one more effect and not for a fixed total.
  const size_t effects = c.nestScene->effects.size();
  ASSERT_TRUE(game.nestManager()->purchaseTreeBox());
  game.fillNestScene(c);
  ASSERT_EQ(c.nestScene->effects.size(), effects + 1);
  const NestEffectView& e = c.nestScene->effects.back();
  EXPECT_EQ(e.kind, NestEffectKind::Sparkle);
  EXPECT_EQ(c.nestScene->boxes.size(), 2u);
  // Bought away from the nest: nothing plays on the way back.
  game.currentMap = map_id::kMeadow;
  // Filled off the nest both before and after the purchase, so the new box is already known when
  // the nest is shown again. The list must then be empty, which means the first box's sparkle is
  // gone too.
  game.fillNestScene(c);
  ASSERT_TRUE(game.nestManager()->purchaseTreeBox());
  game.fillNestScene(c);
  game.currentMap = map_id::kNest;
  game.fillNestScene(c);
  EXPECT_TRUE(c.nestScene->effects.empty());
}

TEST(GameNestScene, AChopSendsTwigsThatLandOnTheBarAndFillIt) {
  SavedGameRig rig(nestSceneSave());
  Game& game = *rig.game;
  showNest(game);
  const NestRenderTree* tree = ripeTree(game);
  ASSERT_NE(tree, nullptr);
  game.state().player.x = tree->x;
  game.state().player.y = tree->y + 10;
  bool flew = false;
  // Allows up to 3 seconds in 50 ms steps and stops at the first flight, so the twigs are caught
  // still in the air.
  for (int i = 0; i < 60 && !flew; ++i) {
    game.advanceTime(50);
    flew = !game.nestResourceFlights().flights().empty();
  }
  ASSERT_TRUE(flew) << "the hits send twigs to the bar";
  RenderContext c;
  game.fillNestScene(c);
  ASSERT_NE(c.nestScene, nullptr);
  ASSERT_FALSE(c.nestScene->flights.empty());
  EXPECT_GT(c.nestScene->bar.progress, 0);
  // Where the flights are aimed is the drawn bar's centre, and they end there.
  const NestBuildBarLayout bar = nestBuildBarLayout(game.screenWidth, game.desktopUiScale);
  const auto [tx, ty] = game.getNestBuildBarTargetScreen();
  EXPECT_EQ(tx, bar.centreX);
  EXPECT_EQ(ty, bar.centreY);
  NestResourceFlightView landing = c.nestScene->flights.front();
  // Just short of the end, where the flight still has a point to give: a delay of 100 and a
  // duration of 600 make 699.4. The point must then lie within 2 pixels of the bar's centre.
  landing.elapsed = landing.delay + landing.duration * 0.999;
  const auto at = nestFlightPoint(landing, tx, ty);
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, bar.centreX, 2);
  EXPECT_NEAR(at->y, bar.centreY, 2);
  // Kept as a number because the same context is filled again below.
  const double before = c.nestScene->bar.progress;
  game.advanceTime(2000);
  game.fillNestScene(c);
  EXPECT_GT(c.nestScene->bar.progress, before);
}

TEST(GameNestScene, TheSawmillsWallsStandOnceItIsOwned) {
  for (bool owned : {false, true}) {
    Json save = nestSceneSave();
    // The level is the sole difference between the two runs, so a bird pushed out of the wall can
    // be put down to the lumberyard.
    save["nest"]["riverside"] = Json{{"upgrades", Json{{"lumberyard", owned ? 1 : 0}}}};
    SavedGameRig rig(save);
    Game& game = *rig.game;
    showNest(game);
    // Inside the left wall, below the roof.
    game.state().player.x = 370;
    game.state().player.y = 1650;
    game.advanceTime(100);
    const double x = game.state().player.x, y = game.state().player.y;
    // The bird was put at (370, 1650), inside this rectangle. Without the sawmill it stays there;
    // with it, one step must move it out.
    const bool inWall = x > 328 && x < 420 && y > 1600 && y < 1680;
    EXPECT_EQ(inWall, !owned) << "owned " << owned << " at " << x << ", " << y;
  }
}

TEST(GameNestScene, TheGreatNestsEntryAndTheRoomsWayOutTravel) {
  Json closed = nestSceneSave();
  closed["nest"]["tier"] = 0;
  SavedGameRig shut(closed);
  showNest(*shut.game);
  EXPECT_FALSE(shut.game->handleNestRoomPointerDown(800, 190)) << "boarded up below the first tier";

  SavedGameRig rig(nestSceneSave());
  Game& game = *rig.game;
  showNest(game);
  // The handler's result says whether the press was taken. A press elsewhere on the same map must
  // be refused, or it would travel from anywhere.
  EXPECT_FALSE(game.handleNestRoomPointerDown(800, 600));
  ASSERT_TRUE(game.handleNestRoomPointerDown(800, 190));
  // The press just starts the travel; the slide has to finish before the map is compared.
  rig.slide();
  ASSERT_EQ(game.currentMap, map_id::kTwigNestRoom);
  EXPECT_FALSE(game.handleNestRoomPointerDown(528, 300));
  // The world's height is now the room's, so the way out is given as a distance from its bottom
  // edge.
  ASSERT_TRUE(game.handleNestRoomPointerDown(528, game.worldHeight - 40));
  rig.slide();
  EXPECT_EQ(game.currentMap, map_id::kNest);
  EXPECT_EQ(game.state().player.y, 240);  // out just below the entry
}

TEST(GameNestScene, TheHelpingPandaWorksATreeAndItsHitsPayTwigs) {
  struct Case {
    const char* mode;
    bool pays;
  } cases[] = {{"assist", true}, {"chill", false}};
  for (const Case& k : cases) {
    Json save = nestSceneSave();
    save["redPanda"] = {{"name", "Mochi"}, {"named", true}, {"introSeen", true}, {"mode", k.mode}};
    SavedGameRig rig(save);
    Game& game = *rig.game;
    showNest(game);
    // The bird waits out of chopping range, so twigs gained over the next 15 seconds come from the
    // panda. The "chill" run confirms it: the same wait pays nothing.
    const Vec2 spot = clearSpot(game);
    game.state().player.x = spot.x;
    game.state().player.y = spot.y;
    game.advanceTime(100);
    const double twigs = game.nestManager()->getNestTwigs();
    for (int i = 0; i < 300; ++i) game.advanceTime(50);
    game.state().player.x = spot.x;  // the bird stays away from the trees
    game.state().player.y = spot.y;
    EXPECT_EQ(game.nestManager()->getNestTwigs() > twigs, k.pays) << k.mode;
    // A panda that does not help has no tree to check.
    if (!k.pays) continue;
    const auto& target = game.redPandaForestTarget();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->working) << "it stands at its tree";
    EXPECT_FALSE(game.redPandaForestTreeId(target->targetId).empty());
  }
}

TEST(GameNestScene, AwayFromTheNestTheHelpingPandaKeepsTheForestAndGathers) {
  Json save = nestSceneSave();
  save["redPanda"] = {{"name", "Mochi"}, {"named", true}, {"introSeen", true}, {"mode", "assist"}};
  SavedGameRig rig(save);
  Game& game = *rig.game;
  showNest(game);
  const size_t trees = game.nestManager()->record().forest.trees.size();
  ASSERT_GT(trees, 0u);
  const double twigs = game.nestManager()->getNestTwigs();
  game.currentMap = map_id::kMeadow;
  for (int i = 0; i < 200; ++i) game.advanceTime(100);
  EXPECT_GT(game.nestManager()->getNestTwigs(), twigs);
  // Allows two trees fewer than at the start: of 12, 10 pass and 9 fail. The 2 is added on the
  // left because subtracting from an unsigned size could wrap.
  EXPECT_GE(game.nestManager()->record().forest.trees.size() + 2, trees) << "felled ones aside, the forest stands";
}

TEST(GameNestScene, AutoCollectWalksTheBirdToATreeAndChops) {
  for (bool enabled : {false, true}) {
    Json save = nestSceneSave();
    // Unlocked in both runs, so the enabled switch alone decides the outcome. The bird starts out
    // of reach of the trees, which means twigs can come only after a walk.
    save["nest"]["forest"]["autoCollectUnlocked"] = true;
    save["nest"]["forest"]["autoCollectEnabled"] = enabled;
    SavedGameRig rig(save);
    Game& game = *rig.game;
    showNest(game);
    const Vec2 spot = clearSpot(game);
    game.state().player.x = spot.x;
    game.state().player.y = spot.y;
    const double twigs = game.nestManager()->getNestTwigs();
    for (int i = 0; i < 200; ++i) game.advanceTime(50);
    EXPECT_EQ(game.nestManager()->getNestTwigs() > twigs, enabled) << enabled;
    // A key of its own wins over the walk.
    EXPECT_FALSE(game.nestAutoCollectInput(spot.x, spot.y, {1, 0}));
  }
}

TEST(GameNestScene, TheCastleShowsTheKidnappedPanelUntilFloorNine) {
  SavedGameRig rig(Json{{"evolutionCount", 5}});
  Game& game = *rig.game;
  game.currentMap = map_id::kCastle;
  RenderContext c;
  game.fillCastleKidnappedPanel(c);
  ASSERT_TRUE(c.castleKidnappedPanel);
  EXPECT_EQ(c.castleKidnappedPanel->title, "THE MONSTER WAS KIDNAPPED.");
  EXPECT_FALSE(c.castleMonsterRescued);

  SavedGameRig later(Json{{"evolutionCount", 6}});
  later.game->currentMap = map_id::kCastle;
  // Fills the context that still holds the first game's panel, so the call has to clear the panel
  // as well as set the rescued flag. The change falls between evolution 5 and 6.
  later.game->fillCastleKidnappedPanel(c);
  EXPECT_FALSE(c.castleKidnappedPanel);
  EXPECT_TRUE(c.castleMonsterRescued);
}

}  // namespace
}  // namespace qwib
