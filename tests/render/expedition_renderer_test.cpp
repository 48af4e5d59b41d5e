#include "game/render/expedition_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/parrot/parrot_reqwib.h"
#include "game/render/sprite_assets.h"
#include "game/render/wooden_sign.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

int findDrawnCall(const std::vector<std::string>& calls, std::string_view needle, int from = 0) {
  for (size_t i = static_cast<size_t>(std::max(0, from)); i < calls.size(); ++i) {
    if (calls[i].find(needle) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

// A floor with one cobra standing at (500, 400), a resource drop and a chest above it, the
// pigeon below it; the cobra's sheet is a 32-pixel idle frame.
struct RunRig : test::RenderRig {
  std::vector<DungeonEnemy> enemies;
  std::vector<ExpeditionLootDrop> loot;
  SheetFrameLists cobraLists;
  ImageId cobraSheet;

  RunRig() {
    serve("cobra.png", 32, 32);
    serve(kPigeonSheetUrl, 128, 128);
    cobraSheet = images.load("cobra.png", nullptr);
    context.spriteSheet = images.load(kPigeonSheetUrl, nullptr);
    finishLoads();
    context.spriteLoaded = true;
    cobraLists.set("idle", {{0, 0, 32, 32, 100}});
    context.enemySprites["cobraSprite"] = cobraSheet;
    context.enemyFrames["cobraFrames"] = &cobraLists;
    DungeonEnemy cobra;
    cobra.id = 7;
    cobra.type = "cobra";
    cobra.x = 500;
    cobra.y = 400;
    cobra.health = cobra.maxHealth = 120;
    cobra.attack = 9;
    enemies.push_back(cobra);
    loot.push_back({LootDropKind::Resource, "twigs", 1, 480, 300, 10});
    loot.push_back({LootDropKind::Resource, "chests", 1, 520, 310, 10});
    ExpeditionRunView& run = context.expeditionRunView.emplace();
    run.enemies = &enemies;
    run.lootDrops = &loot;
    run.floorBounds = {0, 0, 2000, 4000};
    context.playerX = 500;
    context.playerY = 520;
    context.cameraX = 0;
    context.cameraY = 0;
    context.parrotAggroRadiusVisible = false;
    show(map_id::kFloor1, 2000, 4000);
  }
};

TEST(ExpeditionRenderer, DrawsTheFloorInDepthOrderWithTheChestFallback) {
  RunRig rig;
  const auto calls = rig.frame();
  const int twig = findDrawnCall(calls, "fillStyle = \"#8b5a2b\"");
  const int chest = findDrawnCall(calls, "fillStyle = \"#f1c40f\"");  // the icon has not loaded: a gold square
  const int cobra = findDrawnCall(calls, ", 0, 1, 32, 31, ");           // its frame less the top row
  const int pigeon = findDrawnCall(calls, "scale(1, 0.4)");  // the pigeon's shadow, first of its drawing
  ASSERT_GE(twig, 0);
  ASSERT_GE(chest, 0);
  ASSERT_GE(cobra, 0);
  EXPECT_LT(twig, cobra);
  EXPECT_LT(chest, cobra);
  EXPECT_GT(pigeon, cobra);
  // An ordinary bar over it, green, 48 wide.
  EXPECT_GT(findDrawnCall(calls, "fillStyle = \"#22c55e\"", cobra), cobra);
}

TEST(ExpeditionRenderer, AnEnemyTeleportedFarIsDrawnAtItsNewPlaceAtOnce) {
  RunRig rig;
  rig.frame();
  rig.enemies[0].x = 900;  // 400 pixels away
  rig.frame();
  const EnemyVisual* v = rig.renderer->expedition().visualOf(7);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->x, 900);
  rig.enemies[0].x = 950;  // a short step slides
  rig.frame();
  EXPECT_GT(v->x, 900);
  EXPECT_LT(v->x, 950);
}

TEST(ExpeditionRenderer, HoverShowsTheInspectionLabelUnlessPageInterfaceIsUnderThePointer) {
  RunRig rig;
  rig.context.mouseX = 500;
  rig.context.mouseY = 400;
  auto calls = rig.frame();
  EXPECT_EQ(rig.renderer->expedition().hoveredEnemy(), 7u);
  EXPECT_GE(findDrawnCall(calls, "misc.enemyHp"), 0);

  rig.context.pointerOverPageInterface = true;  // an open window over the enemy
  calls = rig.frame();
  EXPECT_EQ(rig.renderer->expedition().hoveredEnemy(), 0u);
  EXPECT_LT(findDrawnCall(calls, "misc.enemyHp"), 0);

  rig.context.expeditionEnemyInspectAll = true;  // Shift still lists every enemy
  calls = rig.frame();
  EXPECT_GE(findDrawnCall(calls, "misc.enemyHp"), 0);
}

TEST(ExpeditionRenderer, NightForestAndShinyEnemiesDrawFromBakedCopies) {
  struct Case {
    int map;
    bool shiny;
    bool fromImage;
  } cases[] = {{map_id::kFloor1, false, true}, {map_id::kEdenNight, false, false}, {map_id::kFloor1, true, false}};
  for (const Case& k : cases) {
    RunRig rig;
    rig.enemies[0].isShiny = k.shiny;
    rig.show(k.map, 2000, 4000);
    const auto calls = rig.frame();
    const int cobra = findDrawnCall(calls, ", 0, 1, 32, 31, ");
    ASSERT_GE(cobra, 0) << k.map;
    EXPECT_EQ(calls[cobra].find("drawImage(image") != std::string::npos, k.fromImage) << calls[cobra];
  }
}

TEST(ExpeditionRenderer, TheParrotEasesFasterWhileFightingAndSnapsFromAfar) {
  struct Case {
    ParrotCombatState state;
    double moveTo;
    double drawnX;
  } cases[] = {
      {ParrotCombatState::Attacking, 600, 574},  // k 0.74 of the gap in one 60th of a second
      {ParrotCombatState::Follow, 600, 558},     // k 0.58
      {ParrotCombatState::Follow, 1100, 1100},   // beyond 500 pixels it jumps
  };
  for (const Case& k : cases) {
    RunRig rig;
    rig.serve("assets/sprites/parrot.png", 288, 288);
    rig.context.parrotSprite = rig.images.load("assets/sprites/parrot.png", nullptr);
    rig.finishLoads();
    RunParrot bird;
    bird.x = 500;
    bird.y = 450;
    rig.context.expeditionRunView->parrot = &bird;
    rig.frame();
    bird.x = k.moveTo;
    bird.state = k.state;
    const auto calls = rig.frame();
    const std::string at = "translate(" + std::to_string(static_cast<int>(k.drawnX)) + ", ";
    EXPECT_GE(findDrawnCall(calls, at), 0) << at;
  }
}

TEST(ExpeditionRenderer, TheParrotWhitensWithTheReqwibRitual) {
  RunRig rig;
  rig.serve("assets/sprites/parrot.png", 288, 288);
  rig.context.parrotSprite = rig.images.load("assets/sprites/parrot.png", nullptr);
  rig.finishLoads();
  RunParrot bird;
  bird.x = 500;
  bird.y = 450;
  rig.context.expeditionRunView->parrot = &bird;
  const auto plain = rig.frame();
  ParrotReqwibCinematic ritual = startParrotReqwibCinematic(1, {424, 320}, 0, false);
  ritual.parrotWhiteness = 0.6;
  rig.context.parrotReqwibRoom.emplace().cinematic = ritual;
  const auto white = rig.frame();
  const std::string cellSize = "0, 0, 34, 34, -56.099999999999994, 0, 112.19999999999999";
  EXPECT_EQ(test::countCalls(white, cellSize), test::countCalls(plain, cellSize) + 1);  // the silhouette over the bird
  EXPECT_GE(findDrawnCall(white, "globalAlpha = 0.6"), 0);
}

TEST(ExpeditionRenderer, SecretRoomPortalsCarryTheirRoomsTitleAndFadeInTheirPrompt) {
  struct Case {
    int floor;
    const char* title;
  } cases[] = {{2, "misc.witchHouseTitle"}, {3, "misc.reqwibRoomTitle"}, {5, "misc.secretRoomTitle"}};
  for (const Case& k : cases) {
    RunRig rig;
    rig.context.expeditionRunView->currentFloor = k.floor;
    rig.context.expeditionRunView->portals = {{"secret_room_enter", 300, 300, 40, 0, 1}};
    rig.context.mouseX = 900;  // away from the portal
    auto calls = rig.frame();
    EXPECT_GE(findDrawnCall(calls, k.title), 0) << k.floor;
    EXPECT_LT(findDrawnCall(calls, "misc.portalClickToEnter"), 0);
    rig.context.mouseX = 300;
    rig.context.mouseY = 310;
    for (int i = 0; i < 10; ++i) calls = rig.frame();
    EXPECT_GE(findDrawnCall(calls, "misc.portalClickToEnter"), 0) << k.floor;
  }
}

// The mine's entrance hangs the wooden sign: the plank's ends kept at twice their size, its middle
// stretched to fill 96 pixels, the title at 18 px when it fits.
TEST(ExpeditionRenderer, TheMinesEntranceHangsAWoodenSignStretchedByItsMiddle) {
  RunRig rig;
  rig.serve(kWoodenSignUrl, 48, 24);
  rig.context.woodenSignSprite = rig.images.load(kWoodenSignUrl, nullptr);
  rig.finishLoads();
  rig.context.translate = [](std::string_view key) {
    return std::string(key == "misc.dungeonTitle" ? "MINE" : key);
  };
  rig.show(map_id::kMineRoom, 1056, 792);
  rig.context.expeditionRunView->portals = {{"secret_room_enter", 300, 300, 40, 0, 1}};
  rig.context.mouseX = 900;
  const auto calls = rig.frame();
  EXPECT_LT(findDrawnCall(calls, "misc.secretRoomTitle"), 0);
  // Sign 96 wide centred on x 300, its bottom 36 above the radius: top 300 - 40 - 36 - 48.
  const char* slices[] = {"0, 0, 12, 24, 252, 176, 24, 48", "12, 0, 24, 24, 276, 176, 48, 48",
                          "36, 0, 12, 24, 324, 176, 24, 48"};
  int at = 0;
  for (const char* slice : slices) {
    at = findDrawnCall(calls, slice, at);
    EXPECT_GE(at, 0) << slice;
  }
  const int title = findDrawnCall(calls, "fillText(\"MINE\"");
  ASSERT_GE(title, 0);
  int font = -1;
  for (int i = 0; i < title; ++i)
    if (calls[i].starts_with("font")) font = i;
  ASSERT_GE(font, 0);
  EXPECT_NE(calls[font].find("18px"), std::string::npos) << calls[font];
}

// The hub's dummy is drawn behind the bird when it stands above it and in front when below; the
// parrot training on it stays in front of the dummy either way.
TEST(ExpeditionRenderer, TheTrainingDummyIsDrawnOnTheBirdsSideByDepth) {
  for (const bool dummyAbove : {true, false}) {
    RunRig rig;
    rig.serve("assets/sprites/training_dummy.png", 256, 96);
    rig.serve("assets/sprites/parrot.png", 288, 288);
    rig.context.trainingDummySprite = rig.images.load("assets/sprites/training_dummy.png", nullptr);
    rig.context.parrotSprite = rig.images.load("assets/sprites/parrot.png", nullptr);
    rig.finishLoads();
    rig.context.expeditionRunView.reset();
    rig.show(map_id::kExpeditionHub, 1056, 792);
    ExpeditionHubView& hub = rig.context.expeditionHubView.emplace();
    hub.parrotShown = true;
    TrainingDummyRenderState& dummy = hub.dummy.emplace();
    dummy.x = 600;
    dummy.y = 400;
    TrainingParrotRenderState& parrot = hub.trainingParrot.emplace();
    parrot.training = true;
    parrot.x = 632;
    parrot.y = 400;
    rig.context.playerX = 500;
    rig.context.playerY = dummyAbove ? 450 : 350;
    const auto calls = rig.frame();
    const int drawnDummy = findDrawnCall(calls, ", 0, 0, 32, 32, 548, 296, 104, 104)");
    const int pigeon = findDrawnCall(calls, "scale(1, 0.4)");
    const int bird = findDrawnCall(calls, ", 0, 0, 34, 34, ", drawnDummy);  // a padded cell, drawn at 3.3 x 34
    ASSERT_GE(drawnDummy, 0);
    ASSERT_GE(pigeon, 0);
    EXPECT_EQ(drawnDummy < pigeon, dummyAbove);
    EXPECT_GT(bird, drawnDummy) << dummyAbove;
  }
}

TEST(WoodenSign, TheTitleShrinksAPixelAtATimeFrom18DownTo10) {
  // 0.5 px of width per character and font pixel.
  struct Case {
    const char* label;
    double room;
    double px;
  } cases[] = {{"MINE", 80, 18}, {"GRAND MINE", 80, 16}, {"A VERY LONG MINE NAME", 80, 10}};
  for (const Case& k : cases) {
    const double chars = std::string_view(k.label).size();
    EXPECT_EQ(woodenSignFontPx(k.room, [&](double px) { return chars * px / 2; }), k.px) << k.label;
  }
}

TEST(ExpeditionRenderer, HeadsUpDisplayShowsTheGoalHintOnlyOnTheGlowingTagAndPointsAboveOne) {
  struct Case {
    int reqwibs;
    bool floorSeven;
    double pointsBonus;
    bool hint, points;
  } cases[] = {
      {1, true, 1, true, false},   // one Reqwib and floor 7 reached: the tag glows, its hint shows
      {1, false, 1, false, false},
      {2, true, 1, false, false},
      {0, true, 1.25, false, true},
  };
  for (const Case& k : cases) {
    RunRig rig;
    rig.context.desktopUiScale = 1;
    ExpeditionHudView& hud = rig.context.expeditionHudView.emplace();
    hud.reqwibCount = k.reqwibs;
    hud.floorSevenReached = k.floorSeven;
    hud.pointsBonus = k.pointsBonus;
    hud.runSeconds = 125;
    // The row is centred 42 pixels from the top: badge 32, bar 200, tag 34, 8 apart; the tag
    // spans 747..781.
    rig.context.mouseX = 760;
    rig.context.mouseY = 40;
    const auto calls = rig.frame();
    EXPECT_EQ(findDrawnCall(calls, "misc.goalVisitPyramidFloor3") >= 0, k.hint) << k.reqwibs << k.floorSeven;
    EXPECT_EQ(findDrawnCall(calls, "misc.expeditionHudPoints") >= 0, k.points) << k.pointsBonus;
    EXPECT_GE(findDrawnCall(calls, "\"2:05\""), 0);
  }
}

TEST(ExpeditionRenderer, AnEnemysDepthIsTheLowestOpaqueRowOfItsFrame) {
  RunRig rig;
  // A 32 x 32 frame opaque down to row 20 (rows 21 to 31 only faint): the feet are on row 20.
  std::vector<uint8_t> px(32 * 32 * 4, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 8; x < 24; ++x) px[(y * 32 + x) * 4 + 3] = y <= 20 ? 255 : 100;
  }
  rig.serve("feet.png", 32, 32, px);
  const ImageId sheet = rig.images.load("feet.png", nullptr);
  rig.finishLoads();
  rig.context.enemySprites["cobraSprite"] = sheet;
  rig.frame();
  const auto& prepared = rig.renderer->expedition().preparedEnemies();
  ASSERT_EQ(prepared.size(), 1u);
  const auto& p = prepared[0];
  // Drawn without its top row: row 20 of the sheet is row 19 of the drawn frame, its bottom edge 20.
  EXPECT_DOUBLE_EQ(p.sortY, p.top + 20 * p.scale);
}

TEST(ExpeditionRenderer, ANumberWithoutDepthIsDrawnAtTheNearestEnemysDepth) {
  RunRig rig;
  DungeonEnemy lower = rig.enemies[0];
  lower.id = 8;
  lower.y = 700;
  rig.enemies.push_back(lower);
  std::vector<CombatNumber> numbers(1);
  numbers[0].value = "77";
  numbers[0].x = numbers[0].anchorX = 505;  // raised on the upper cobra
  numbers[0].y = numbers[0].anchorY = 380;
  rig.context.expeditionRunView->numbers = &numbers;
  rig.context.expeditionRunView->hideHealthNumbers = true;
  const auto calls = rig.frame();
  const int firstBar = findDrawnCall(calls, "fillStyle = \"#22c55e\"");
  const int number = findDrawnCall(calls, "fillText(\"77\"");
  const int secondBar = findDrawnCall(calls, "fillStyle = \"#22c55e\"", firstBar + 1);
  ASSERT_GE(firstBar, 0);
  ASSERT_GE(secondBar, 0);
  EXPECT_GT(number, firstBar);   // over its own enemy's bar
  EXPECT_LT(number, secondBar);  // under the bar of the enemy standing lower

  numbers[0].anchorX = 505;  // now raised on the lower one: drawn after both bars
  numbers[0].anchorY = 690;
  const auto again = rig.frame();
  const int first = findDrawnCall(again, "fillStyle = \"#22c55e\"");
  EXPECT_GT(findDrawnCall(again, "fillText(\"77\""), findDrawnCall(again, "fillStyle = \"#22c55e\"", first + 1));
}

}  // namespace
}  // namespace qwib
