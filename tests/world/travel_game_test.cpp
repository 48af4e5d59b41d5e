// Travel in the running game on the fake page: the arrows and their messages, the
// sliding transition to its arrival point, the music key, fast travel, the wheel
// zoom's easing in the frame loop and the manual pan.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/browser/media.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/prestige/prestige_manager.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_text.h"
#include "game/render/render_system.h"
#include "game/state/saved_state.h"
#include "game/ui/float_texts/float_texts.h"
#include "game/ui/windows/window_layer.h"
#include "game/world/initial_map_data.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

struct Rig : SavedGameRig {
  explicit Rig(const Json& save = Json::object(), InitialMapData* mapData = nullptr)
      : SavedGameRig(save, Start{.mapData = mapData}) {}
  std::string classes(std::string_view id) { return page.dom.getAttribute(id, "class").value_or(""); }
  bool hasClass(std::string_view id, std::string_view name) { return page.dom.hasClass(id, name); }
  // Arrows pressed one after another, each transition run to its end.
  void travelRight(int times) {
    for (int i = 0; i < times; ++i) {
      press("map-arrow-right");
      slide();
    }
  }
  void key(std::string_view type, std::string_view code, std::string_view key) {
    DomEvent e;
    e.type = std::string(type);
    e.code = std::string(code);
    e.key = std::string(key);
    page.dom.userEvent(Dom::kBody, e);
  }
};

const Json kMainRoadOpen = {{"rebirthCount", 1}, {"hasUnlockedEvolve", true}, {"hasEnteredDungeon", true}};

TEST(TravelGame, ALockedArrowShowsItsMessageAndStays) {
  Rig rig;
  Game& game = *rig.game;
  ASSERT_TRUE(rig.page.dom.exists("map-arrow-right"));
  EXPECT_TRUE(rig.page.dom.hasClass("map-arrow-right", "locked"));
  rig.page.dom.setBoundingClientRect("game-canvas", {0, 0, 1280, 720});
  rig.page.dom.setBoundingClientRect("map-arrow-right", {1100, 400, 160, 40});
  rig.press("map-arrow-right");
  EXPECT_EQ(game.currentMap, map_id::kMeadow);
  EXPECT_FALSE(game.isTransitioning);
  // The message is a float text over the arrow, shown at once.
  EXPECT_FALSE(rig.page.dom.exists("map-travel-message"));
  auto notices = rig.page.dom.queryIds(".float-text-notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(rig.page.dom.find(notices[0])->textContent(), "You need 1 Reqwib to travel there!");
  EXPECT_EQ(rig.page.dom.find(notices[0])->parent, rig.page.dom.find("float-text-container"));
  EXPECT_EQ(rig.page.dom.inlineStyle(notices[0], "left"), "1180px");

  // With float texts off nothing shows; the lock label stays.
  game.state().settings["disableFloatTextNotifications"] = true;
  game.windowLayer().floatTexts().releaseAll();
  rig.press("map-arrow-right");
  EXPECT_TRUE(rig.page.dom.queryIds(".float-text-notice").empty());
  EXPECT_TRUE(rig.page.dom.hasClass("map-arrow-right", "locked"));
}

// A lock that opens redraws its arrow within the next heartbeat, whatever opened it:
// the first Reqwib on the meadow, an import on the field.
TEST(TravelGame, AnArrowsLabelFollowsItsLockWithoutAReload) {
  Rig rig(Json{{"resources", {{"popcorn", 5400}}}});
  Game& game = *rig.game;
  const auto label = [&] { return rig.page.dom.find("map-arrow-right")->textContent(); };
  EXPECT_EQ(label(), "REQUIRES 1 REQWIB>>");
  ASSERT_TRUE(game.prestige().performRebirth());
  game.advanceTime(300);
  EXPECT_EQ(label(), "Sunflower Field>>");
  EXPECT_FALSE(rig.hasClass("map-arrow-right", "locked"));
  EXPECT_TRUE(rig.hasClass("map-arrow-right", "new-unlock"));

  rig.travelRight(1);
  ASSERT_EQ(game.currentMap, map_id::kSunflowerField);
  EXPECT_EQ(label(), "REQUIRES EVOLUTION>>");
  game.applyLoadedState(Json{{"resources", {{"popcorn", 0}}}, {"rebirthCount", 1}, {"hasUnlockedEvolve", true}}, true);
  game.advanceTime(300);
  EXPECT_EQ(label(), "Bridge>>");
  EXPECT_FALSE(rig.hasClass("map-arrow-right", "locked"));
}

TEST(TravelGame, TheMainRoadFromTheMeadowToTheCastle) {
  Rig rig(kMainRoadOpen);
  Game& game = *rig.game;
  EXPECT_TRUE(rig.page.dom.hasClass("map-arrow-right", "new-unlock"));
  rig.press("map-arrow-right");
  // The change happens at once; the slide follows.
  EXPECT_EQ(game.currentMap, map_id::kSunflowerField);
  EXPECT_TRUE(game.isTransitioning);
  EXPECT_DOUBLE_EQ(game.state().player.x, 60);
  EXPECT_DOUBLE_EQ(game.state().player.y, 650);
  // Input is refused while it runs: a second press changes nothing.
  rig.press("map-arrow-right");
  EXPECT_EQ(game.currentMap, map_id::kSunflowerField);
  rig.slide();
  EXPECT_FALSE(game.isTransitioning);
  EXPECT_FALSE(rig.page.dom.exists("map-transition-snapshot"));
  EXPECT_EQ(rig.classes("game-canvas").find("map-slide-in"), std::string::npos);
  EXPECT_EQ(game.currentMusicTrack, "general");

  rig.travelRight(1);
  EXPECT_EQ(game.currentMap, map_id::kBridge);
  EXPECT_DOUBLE_EQ(game.state().player.x, 420);
  EXPECT_DOUBLE_EQ(game.state().player.y, 600);
  EXPECT_EQ(game.currentMusicTrack, "bridge");

  rig.press("map-arrow-right");
  EXPECT_EQ(game.currentMap, map_id::kCastle);
  EXPECT_DOUBLE_EQ(game.state().player.x, 400);
  EXPECT_DOUBLE_EQ(game.state().player.y, 664);
  rig.slide();
  // The castle's walking bounds then hold the bird at 660.
  EXPECT_DOUBLE_EQ(game.state().player.y, 660);
  EXPECT_DOUBLE_EQ(game.worldWidth, 1600);
  EXPECT_EQ(game.currentMusicTrack, "castle");
  const Json& clicked = *game.state().clickedMapArrows;
  for (const char* key : {"right_map0", "right_map1", "right_map2", "visited_map1", "visited_map2", "visited_map3"})
    EXPECT_EQ(clicked.value(key, false), true) << key;
  // The castle's camera centres on its anchor.
  game.advanceTime(0);
  EXPECT_DOUBLE_EQ(game.cameraX, 640 - game.screenWidth / game.zoom / 2);
  EXPECT_DOUBLE_EQ(game.cameraY, 576 - game.screenHeight / game.zoom / 2);
  // Back along the road by the left arrow.
  DomEvent e;
  e.type = "pointerdown";
  rig.page.dom.userEvent("map-arrow-left", e);
  EXPECT_EQ(game.currentMap, map_id::kBridge);
  EXPECT_DOUBLE_EQ(game.state().player.x, game.screenWidth - 60);
}

// Each slide: the old frame stays over the game area while the new map is built
// and drawn, the slide starts frames later, and it ends its own time after its
// animation started, whenever that is.
TEST(TravelGame, TheBridgesEnterButtonOpensTheCastleOnceAndSavesIt) {
  Rig rig({{"rebirthCount", 1}, {"hasUnlockedEvolve", true}});
  Game& game = *rig.game;
  rig.travelRight(2);
  ASSERT_EQ(game.currentMap, map_id::kBridge);
  EXPECT_FALSE(rig.hasClass("map-arrow-right", "locked"));
  EXPECT_NE(rig.page.dom.find("map-arrow-right")->textContent().find("ENTER THE CASTLE"), std::string::npos);
  EXPECT_FALSE(game.state().hasEnteredDungeon);
  rig.travelRight(1);
  EXPECT_EQ(game.currentMap, map_id::kCastle);
  EXPECT_TRUE(game.state().hasEnteredDungeon);
  game.save(true);
  const Json stored = parseSaveJson(rig.page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)]);
  EXPECT_EQ(stored["hasEnteredDungeon"], true);
  // Afterwards the bridge's arrow is the plain way to the castle.
  rig.press("map-arrow-left");
  rig.slide();
  ASSERT_EQ(game.currentMap, map_id::kBridge);
  EXPECT_EQ(rig.page.dom.find("map-arrow-right")->textContent().find("ENTER"), std::string::npos);
}

// An arrow's press builds the transition; the save it asks for runs in a task of its own, once.
TEST(TravelGame, AnArrowsSaveRunsInATaskOfItsOwn) {
  Rig rig(Json{{"rebirthCount", 1}});
  Game& game = *rig.game;
  rig.page.timers.advance(5000);
  const double before = game.state().lastActiveAt;
  rig.press("map-arrow-right");
  ASSERT_TRUE(game.isTransitioning);
  EXPECT_EQ(game.state().lastActiveAt, before);  // the press itself saved nothing
  rig.page.timers.advance(0);
  EXPECT_EQ(game.state().lastActiveAt, rig.page.timers.wallClockMs());
}

TEST(TravelGame, EachSlideWaitsForTheNewFrameAndEndsFromItsAnimationStart) {
  struct Case {
    const char* name;
    Json save;
    int travelFirst;
    const char* arrow;
    const char* out;
    const char* in;
    const char* wind;
    double ms;
  };
  Json treeOwned = kMainRoadOpen;
  treeOwned["sunflowerUpgrades"] = {{"d_unlock_desert_tree", 1}};
  const Case cases[] = {
      {"map arrow", kMainRoadOpen, 0, "map-arrow-right", "map-slide-out-left", "map-slide-in-right", "wind-anim-right",
       300},
      {"tree view", treeOwned, 1, "map-arrow-up", "map-slide-out-down", "map-slide-in-top", "wind-anim-down", 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.save);
    Game& game = *rig.game;
    rig.travelRight(c.travelFirst);
    RenderSystem* renderer = game.renderSystem();
    ASSERT_TRUE(renderer);
    const int shown = renderer->backgroundRenderer().generatedMap();
    rig.press(c.arrow);
    ASSERT_TRUE(game.isTransitioning);
    // The old frame covers the game area; the press itself draws nothing of the new map.
    ASSERT_TRUE(rig.page.dom.exists("map-transition-snapshot"));
    EXPECT_FALSE(rig.hasClass("map-transition-snapshot", c.out));
    EXPECT_FALSE(rig.hasClass("game-canvas", c.in));
    EXPECT_FALSE(rig.page.dom.exists("wind-overlay"));
    EXPECT_EQ(renderer->backgroundRenderer().generatedMap(), shown);

    rig.page.timers.runFrame();  // the next frame builds and draws the new map under the picture
    const CanvasSize background = renderer->backgroundRenderer().getSize();
    if (c.travelFirst == 0) EXPECT_NE(renderer->backgroundRenderer().generatedMap(), shown);
    EXPECT_EQ(background.width, game.worldWidth);
    EXPECT_EQ(background.height, game.worldHeight);
    EXPECT_FALSE(rig.hasClass("game-canvas", c.in));
    rig.page.timers.runFrame();
    EXPECT_TRUE(rig.hasClass("map-transition-snapshot", c.out));
    EXPECT_TRUE(rig.hasClass("game-canvas", c.in));
    EXPECT_TRUE(rig.hasClass("wind-overlay", c.wind));

    // However late the animation starts, it is not cut.
    rig.page.timers.advance(1000);
    EXPECT_TRUE(game.isTransitioning);
    EXPECT_TRUE(rig.page.dom.exists("map-transition-snapshot"));
    rig.animationStart();
    rig.page.timers.advance(c.ms);
    // It ends when the page reports both animations' end: a loaded page dispatches
    // them late, and a timer alone would cut the slide.
    EXPECT_TRUE(game.isTransitioning);
    rig.animationEvent("animationend", "map-transition-snapshot");
    EXPECT_TRUE(game.isTransitioning);
    rig.animationEvent("animationend", "game-canvas");
    EXPECT_FALSE(game.isTransitioning);
    EXPECT_FALSE(rig.page.dom.exists("map-transition-snapshot"));
    EXPECT_FALSE(rig.page.dom.exists("wind-overlay"));
    EXPECT_FALSE(rig.hasClass("game-canvas", c.in));
  }
}

TEST(TravelGame, ASlideThatNeverAnimatesStillEnds) {
  {
    SCOPED_TRACE("frames come, the animation never starts");
    Rig rig(kMainRoadOpen);
    rig.press("map-arrow-right");
    for (int i = 0; i < 2 + 29; ++i) rig.page.timers.runFrame();
    rig.page.timers.advance(300);
    EXPECT_TRUE(rig.game->isTransitioning);
    rig.page.timers.runFrame();  // thirty frames after the classes: its time runs from here
    rig.page.timers.advance(299);
    EXPECT_TRUE(rig.game->isTransitioning);
    rig.page.timers.advance(1);
    EXPECT_FALSE(rig.game->isTransitioning);
  }
  {
    SCOPED_TRACE("no frames at all (a hidden page)");
    Rig rig(kMainRoadOpen);
    rig.press("map-arrow-right");
    rig.page.timers.advance(4999);
    EXPECT_TRUE(rig.game->isTransitioning);
    rig.page.timers.advance(1);
    EXPECT_FALSE(rig.game->isTransitioning);
    EXPECT_FALSE(rig.page.dom.exists("map-transition-snapshot"));
  }
}

TEST(TravelGame, AHeldKeyDoesNotMoveTheBirdDuringATransition) {
  Rig rig(kMainRoadOpen);
  Game& game = *rig.game;
  rig.key("keydown", "KeyD", "d");
  rig.page.timers.advance(200);
  ASSERT_GT(game.motion.velocityX, 0) << "the bird walks right on the meadow";
  rig.press("map-arrow-right");
  ASSERT_EQ(game.currentMap, map_id::kSunflowerField);
  rig.page.timers.runFrame();
  rig.page.timers.runFrame();
  rig.animationStart();
  rig.page.timers.advance(300);
  ASSERT_TRUE(game.isTransitioning);
  EXPECT_DOUBLE_EQ(game.state().player.x, 60);
  EXPECT_DOUBLE_EQ(game.state().player.y, 650);
  // No end reported: the slide still ends, a second past its time.
  rig.page.timers.advance(999);
  ASSERT_TRUE(game.isTransitioning);
  rig.page.timers.advance(1);
  ASSERT_FALSE(game.isTransitioning);
  rig.page.timers.advance(100);
  EXPECT_GT(game.state().player.x, 60) << "the key still held moves it once the slide is over";
  rig.key("keyup", "KeyD", "d");
}

// Start-up leaves the generated maps alone: the night forest is built when the
// bird first goes there.
TEST(TravelGame, TheNightForestIsGeneratedOnItsFirstVisitNotAtStartUp) {
  std::unique_ptr<InitialMapData> maps = test::preloadedMapData(test::compiledAssetMapData());
  ASSERT_TRUE(maps->isPreloaded());
  Rig rig(kMainRoadOpen, maps.get());
  Game& game = *rig.game;
  ASSERT_EQ(game.initCount(), 1);
  rig.travelRight(1);  // a map of the data file is loaded on the way
  EXPECT_GT(game.renderSystem()->getObjectsForMap(map_id::kSunflowerField)->size(), 0u);
  for (int mapId : {map_id::kEdenNight, map_id::kFloor9, map_id::kSecretRoom1, map_id::kMineRoom})
    EXPECT_TRUE(maps->isBuildPending(mapId)) << mapId;

  ASSERT_TRUE(game.startMapTransition(1, map_id::kEdenNight));
  rig.page.timers.runFrame();  // the first frame of the visit
  EXPECT_FALSE(maps->isBuildPending(map_id::kEdenNight));
  EXPECT_GT(game.renderSystem()->getObjectsForMap(map_id::kEdenNight)->size(), 1000u);
  EXPECT_TRUE(maps->isBuildPending(map_id::kFloor9));
}

TEST(TravelGame, APointerDownSwallowsTheClickThatFollows) {
  Rig rig(kMainRoadOpen);
  Game& game = *rig.game;
  rig.press("map-arrow-right");
  rig.slide(300);
  rig.page.dom.click("map-arrow-right");  // the same press, 300 ms on
  EXPECT_EQ(game.currentMap, map_id::kSunflowerField);
  rig.page.timers.advance(300);
  rig.page.dom.click("map-arrow-right");  // a click on its own acts
  EXPECT_EQ(game.currentMap, map_id::kBridge);
}

TEST(TravelGame, FastTravelFromTheCastleToTheMeadowSlidesLeft) {
  Rig rig(kMainRoadOpen);
  Game& game = *rig.game;
  rig.travelRight(3);
  ASSERT_EQ(game.currentMap, map_id::kCastle);
  game.toggleFastTravelPanel();
  ASSERT_TRUE(game.isFastTravelPanelOpen());
  const std::string panel = rig.page.dom.serialize(*rig.page.dom.find("fast-travel-panel"));
  EXPECT_NE(panel.find("data-map-id=\"0\""), std::string::npos);
  EXPECT_EQ(panel.find("data-map-id=\"3\""), std::string::npos);  // not the map it is on
  EXPECT_NE(panel.find("Bridge"), std::string::npos);
  game.chooseFastTravelDestination(map_id::kMeadow);
  EXPECT_FALSE(game.isFastTravelPanelOpen());
  EXPECT_EQ(game.currentMap, map_id::kMeadow);
  rig.page.timers.runFrame();
  rig.page.timers.runFrame();
  EXPECT_TRUE(rig.hasClass("game-canvas", "map-slide-in-left"));
  EXPECT_TRUE(rig.hasClass("map-transition-snapshot", "map-slide-out-right"));
  rig.slide();
  // A destination that is not open refreshes the list and stays.
  game.toggleFastTravelPanel();
  game.chooseFastTravelDestination(map_id::kAquarium);
  EXPECT_EQ(game.currentMap, map_id::kMeadow);
  EXPECT_TRUE(game.isFastTravelPanelOpen());
}

TEST(TravelGame, WheelZoomEasesInTheFrameLoopAndAMapChangeCancelsIt) {
  Rig rig(kMainRoadOpen);
  Game& game = *rig.game;
  const double start = game.zoom;
  const ZoomLimits limits = game.getZoomLimits();
  ASSERT_TRUE(game.handleWheelZoom(-100));  // up: one level in
  EXPECT_TRUE(game.isWheelZoomAnimating());
  EXPECT_GT(game.zoomBarTimer, 1.9);
  const double target = game.getWheelZoomReference();
  EXPECT_GT(target, start);
  EXPECT_LE(target, limits.max);
  rig.page.timers.advance(90);
  game.advanceTime(0);  // a drawn frame
  EXPECT_NEAR(game.zoom, start + (target - start) * 0.875, 1e-9);
  EXPECT_GT(game.zoomBarAlpha, 0);
  rig.page.timers.advance(100);
  game.advanceTime(0);
  EXPECT_DOUBLE_EQ(game.zoom, target);
  EXPECT_FALSE(game.isWheelZoomAnimating());

  ASSERT_TRUE(game.handleWheelZoom(100));
  rig.press("map-arrow-right");
  rig.slide();
  const double onField = game.zoom;
  game.advanceTime(0);
  EXPECT_FALSE(game.isWheelZoomAnimating());
  EXPECT_DOUBLE_EQ(game.zoom, onField);
}

TEST(TravelGame, WheelZoomIsRefusedOnTheBridgeAndImmediateWithReducedMotion) {
  Rig rig(kMainRoadOpen);
  Game& game = *rig.game;
  rig.page.media.setMatches(Media::kReducedMotion, true);
  ASSERT_TRUE(game.handleWheelZoom(-100));
  EXPECT_FALSE(game.isWheelZoomAnimating());
  EXPECT_DOUBLE_EQ(game.zoom, game.getWheelZoomReference());
  rig.travelRight(2);
  ASSERT_EQ(game.currentMap, map_id::kBridge);
  const double zoom = game.zoom;
  EXPECT_FALSE(game.handleWheelZoom(-100));
  EXPECT_DOUBLE_EQ(game.zoom, zoom);
}

TEST(TravelGame, ADragBelowTenPixelsIsAClickAboveItPans) {
  Rig rig(kMainRoadOpen);
  Game& game = *rig.game;
  rig.travelRight(1);
  ASSERT_TRUE(game.isManualCameraPanMap(game.currentMap));
  game.advanceTime(0);
  const double cameraX = game.cameraX;

  game.beginSunflowerCameraDragCandidate(500, 300, 700, 900);
  EXPECT_FALSE(game.updateSunflowerCameraDrag(509, 300));
  SunflowerDragResult click = game.finishSunflowerCameraDrag();
  EXPECT_FALSE(click.dragged);
  EXPECT_EQ(click.pendingClickX, 700);
  EXPECT_EQ(click.pendingClickY, 900);

  game.beginSunflowerCameraDragCandidate(500, 300, 700, 900);
  EXPECT_TRUE(game.updateSunflowerCameraDrag(400, 300));  // dragged left: the view moves right
  EXPECT_FALSE(game.finishSunflowerCameraDrag().dragged == false);
  game.advanceTime(0);
  EXPECT_NEAR(game.cameraX, cameraX + 100 / game.zoom, 1e-9);
  // Leaving for a map that does not pan drops the manual position.
  rig.travelRight(1);
  game.advanceTime(0);
  EXPECT_FALSE(game.sunflowerCameraManualX);
}

}  // namespace
}  // namespace qwib
