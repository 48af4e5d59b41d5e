// Map travel through its narrow host alone, without a game: a transition writes
// the saved fields and the view it was handed and ends on a page without frames;
// a locked destination changes nothing.
#include "game/world/map_travel.h"

#include <gtest/gtest.h>

#include "game/app/headless/fake_page.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

struct TravelRig {
  FakePage page;
  std::optional<Json> clickedMapArrows;
  double nestReturnMap = 9;  // the desert meadow, until the meadow is left for the nest
  bool nestUnlocked = false;
  std::string sunflowerTreeView = "base";
  double sunflowerFieldReturnMap = 0;
  bool hasSeenDesertMapIntro = false;
  double playerX = 500, playerY = 400;
  int currentMap = map_id::kMeadow;
  bool isTransitioning = false;
  double zoom = 1, minZoom = 1;
  double birdScreenY = 396;
  TravelFacts facts;
  int saves = 0, resizes = 0, stops = 0;
  MapTravel travel{page.browser, host()};

  MapTravel::Host host() {
    MapTravel::Host h;
    h.facts = [this] {
      TravelFacts f = facts;
      f.currentMap = currentMap;
      return f;
    };
    h.record = [this] {
      return MapTravel::Record{clickedMapArrows,        nestReturnMap,         nestUnlocked, sunflowerTreeView,
                               sunflowerFieldReturnMap, hasSeenDesertMapIntro, playerX, playerY};
    };
    h.view = [this] {
      return MapTravel::View{currentMap, isTransitioning, zoom, minZoom, 1056, 792, 1056, 792, birdScreenY};
    };
    h.resizeForArrival = [this] { ++resizes; };
    h.usesMobileLayout = [] { return false; };
    h.isStartScreenOpen = [] { return false; };
    h.save = [this] { ++saves; };
    h.stopPlayer = [this] { ++stops; };
    h.clearImmediateInput = [](double, double) {};
    h.resetManualCameraPan = [] {};
    h.cancelWheelZoom = [] {};
    h.resetBridgeZoom = [] {};
    return h;
  }
};

TEST(MapTravel, ATransitionWritesWhatItWasHandedAndEndsWithoutFrames) {
  TravelRig rig;
  ASSERT_TRUE(rig.travel.startMapTransition(1, map_id::kNest));
  EXPECT_EQ(rig.currentMap, map_id::kNest);
  EXPECT_TRUE(rig.isTransitioning);
  EXPECT_FALSE(rig.travel.startMapTransition(-1, map_id::kMeadow));  // one at a time
  ASSERT_TRUE(rig.clickedMapArrows);
  EXPECT_EQ((*rig.clickedMapArrows)["visited_map4"], true);
  EXPECT_TRUE(rig.nestUnlocked);
  EXPECT_EQ(rig.nestReturnMap, map_id::kMeadow);
  EXPECT_EQ(rig.resizes, 1);
  EXPECT_EQ(rig.saves, 1);
  EXPECT_GE(rig.stops, 1);
  // A hidden page draws no frame: the transition still ends.
  rig.page.timers.advance(10000);
  EXPECT_FALSE(rig.isTransitioning);
  EXPECT_TRUE(rig.travel.startMapTransition(-1, map_id::kMeadow));
}

TEST(MapTravel, ALockedDestinationChangesNothing) {
  TravelRig rig;
  EXPECT_FALSE(rig.travel.startMapTransition(1, map_id::kEchoField));  // the archivist tree is not owned
  EXPECT_EQ(rig.currentMap, map_id::kMeadow);
  EXPECT_FALSE(rig.isTransitioning);
  EXPECT_FALSE(rig.clickedMapArrows);
  EXPECT_EQ(rig.saves, 0);
}

// The side arrows take the high row (on short screens, the style sheet's rule) while the bird
// stands in the lower half of the area when it has arrived.
TEST(MapTravel, TheSideArrowsTakeTheRowTheArrivedBirdLeavesFree) {
  TravelRig rig;
  rig.page.dom.createElement(Dom::kBody, "div", "game-area");
  struct Case {
    double birdScreenY;
    bool high;
  };
  for (const Case c : {Case{100, false}, Case{396, false}, Case{397, true}, Case{700, true}}) {
    rig.birdScreenY = c.birdScreenY;
    rig.travel.createTravelUi();
    rig.travel.updateMapArrows();
    EXPECT_EQ(rig.page.dom.hasClass("game-area", "map-arrows-high"), c.high) << c.birdScreenY;
  }
  // Arriving low sets it; the slide itself leaves it alone.
  rig.birdScreenY = 100;
  rig.travel.updateMapArrows();
  ASSERT_TRUE(rig.travel.startMapTransition(1, map_id::kNest));
  rig.birdScreenY = 700;
  EXPECT_FALSE(rig.page.dom.hasClass("game-area", "map-arrows-high"));
  rig.page.timers.advance(10000);
  ASSERT_FALSE(rig.isTransitioning);
  EXPECT_TRUE(rig.page.dom.hasClass("game-area", "map-arrows-high"));
}

}  // namespace
}  // namespace qwib
