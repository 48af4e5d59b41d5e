// Travel in the running game on the fake page: the arrows and their messages, the
// sliding transition to its arrival point, the music key, fast travel, the wheel
// zoom's easing in the frame loop and the manual pan.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/browser/media.h"
#include "game/core/game.h"
#include "game/core/game_fake_page.h"
#include "game/core/js_text.h"
#include "game/core/profiler.h"
#include "game/core/saved_state.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_text.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

struct Rig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  explicit Rig(const Json& save = Json::object()) {
    page.serveSheets();
    Json state = stateToJson(createDefaultState({}));
    for (const auto& [key, value] : save.items()) state[key] = value;
    page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)] = encodeSaveText(js::stringify(state));
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
  }
  void press(std::string_view id) {
    DomEvent e;
    e.type = "pointerdown";
    e.button = 0;
    page.dom.userEvent(id, e);
  }
  std::string classes(std::string_view id) { return page.dom.getAttribute(id, "class").value_or(""); }
  // Arrows pressed one after another, each transition run to its end.
  void travelRight(int times) {
    for (int i = 0; i < times; ++i) {
      press("map-arrow-right");
      page.timers.advance(300);
    }
  }
};

const Json kMainRoadOpen = {{"rebirthCount", 1}, {"hasUnlockedEvolve", true}, {"hasEnteredDungeon", true}};

TEST(TravelGame, ALockedArrowShowsItsMessageAndStays) {
  Rig rig;
  Game& game = *rig.game;
  ASSERT_TRUE(rig.page.dom.exists("map-arrow-right"));
  EXPECT_TRUE(rig.page.dom.hasClass("map-arrow-right", "locked"));
  rig.press("map-arrow-right");
  EXPECT_EQ(game.currentMap, map_id::kMeadow);
  EXPECT_FALSE(game.isTransitioning);
  ASSERT_TRUE(rig.page.dom.exists("map-travel-message"));
  EXPECT_EQ(rig.page.dom.find("map-travel-message")->textContent(), "You need 1 Reqwib to travel there!");
  rig.page.timers.advance(2000);
  EXPECT_FALSE(rig.page.dom.exists("map-travel-message"));
}

TEST(TravelGame, TheMainRoadFromTheMeadowToTheCastle) {
  Rig rig(kMainRoadOpen);
  Game& game = *rig.game;
  EXPECT_TRUE(rig.page.dom.hasClass("map-arrow-right", "new-unlock"));
  rig.press("map-arrow-right");
  // The change happens at once; the slide runs for 300 ms.
  EXPECT_EQ(game.currentMap, map_id::kSunflowerField);
  EXPECT_TRUE(game.isTransitioning);
  EXPECT_DOUBLE_EQ(game.state().player.x, 60);
  EXPECT_DOUBLE_EQ(game.state().player.y, 650);
  EXPECT_NE(rig.classes("game-canvas").find("map-slide-in-right"), std::string::npos);
  EXPECT_NE(rig.classes("map-transition-snapshot").find("map-slide-out-left"), std::string::npos);
  EXPECT_NE(rig.classes("wind-overlay").find("wind-anim-right"), std::string::npos);
  // Input is refused while it runs: a second press changes nothing.
  rig.press("map-arrow-right");
  EXPECT_EQ(game.currentMap, map_id::kSunflowerField);
  rig.page.timers.advance(300);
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
  rig.page.timers.advance(300);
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

TEST(TravelGame, APointerDownSwallowsTheClickThatFollows) {
  Rig rig(kMainRoadOpen);
  Game& game = *rig.game;
  rig.press("map-arrow-right");
  rig.page.timers.advance(300);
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
  EXPECT_NE(rig.classes("game-canvas").find("map-slide-in-left"), std::string::npos);
  EXPECT_NE(rig.classes("map-transition-snapshot").find("map-slide-out-right"), std::string::npos);
  rig.page.timers.advance(300);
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
  rig.page.timers.advance(300);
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
