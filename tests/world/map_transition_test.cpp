// Which way a change of map slides, and where the bird arrives.
#include "game/world/map_transition.h"

#include <gtest/gtest.h>

#include <string>

#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Checks the three class names a change of map gets: one for the map that leaves, one for the map
// that arrives and one for the wind. In these rows the new map enters from the edge opposite to
// the one the old map leaves by, so out-down goes with in-top. The bridge and aquarium rows go
// down with direction 1 and up with -1, the reverse of the meadow and desert rows, so for these
// stacked pairs the maps decide and not the sign.
TEST(MapSlide, StackedMapsSlideVerticallyOthersByDirection) {
  const struct {
    int from, to, direction;
    const char *out, *in, *wind;
  } cases[] = {
      {map_id::kMeadow, map_id::kDesertMeadow, 1, "map-slide-out-down", "map-slide-in-top", "wind-anim-down"},  // up
      {map_id::kDesertMeadow, map_id::kMeadow, -1, "map-slide-out-up", "map-slide-in-bottom", "wind-anim-up"},
      {map_id::kDesertMeadow, map_id::kEchoField, 1, "map-slide-out-down", "map-slide-in-top", "wind-anim-down"},
      // The aquarium lies below the bridge, whatever the direction says.
      {map_id::kBridge, map_id::kAquarium, 1, "map-slide-out-up", "map-slide-in-bottom", "wind-anim-up"},
      {map_id::kAquarium, map_id::kBridge, -1, "map-slide-out-down", "map-slide-in-top", "wind-anim-down"},
      {map_id::kSecretRoom1, map_id::kMineRoom, 1, "map-slide-out-up", "map-slide-in-bottom", "wind-anim-up"},
      {map_id::kMeadow, map_id::kSunflowerField, 1, "map-slide-out-left", "map-slide-in-right", "wind-anim-right"},
      // Fast travel from the castle to the meadow: out to the right, in from the left.
      {map_id::kCastle, map_id::kMeadow, -1, "map-slide-out-right", "map-slide-in-left", "wind-anim-left"},
  };
  for (const auto& c : cases) {
    const MapSlide s = mapSlideFor(c.from, c.to, c.direction);
    // The pair of map ids labels a failure, since the whole table shares the same three checks.
    const std::string name = std::to_string(c.from) + "->" + std::to_string(c.to);
    EXPECT_EQ(s.out, c.out) << name;
    EXPECT_EQ(s.in, c.in) << name;
    EXPECT_EQ(s.wind, c.wind) << name;
  }
}

// Builds the arrival input the cases share, with a 1280 by 720 screen; callers set the zoom, view
// or spot on the result when their rule needs it.
ArrivalInput into(int from, int to, int direction, double ww, double wh) {
  ArrivalInput in;
  in.fromMap = from;
  in.toMap = to;
  in.direction = direction;
  in.worldWidth = ww;
  in.worldHeight = wh;
  in.screenWidth = 1280;
  in.screenHeight = 720;
  // A quarter across and almost at the bottom. From the meadow to the desert, 0.25 × 1267 = 316.75
  // stays as it is, while 0.995 × 855 = 850.725 passes the limit and is cut to 855 - 32 = 823.
  in.relativeX = 0.25;
  in.relativeY = 0.995;
  return in;
}

TEST(Arrival, FirstRuleThatAppliesPlacesTheBird) {
  // One destination has a place for each of three views: 710, 640 for the archivist, 60, 200 for
  // the desert and 60, 650 for the base view.
  ArrivalInput archivist = into(map_id::kEchoField, map_id::kSunflowerField, 1, 4000, 2000);
  archivist.sunflowerTreeView = "archivist";
  ArrivalInput desertView = into(map_id::kDesertMeadow, map_id::kSunflowerField, 1, 4000, 2000);
  desertView.sunflowerTreeView = "desert";
  // It comes from the nest and not from the meadow, whose own rule keeps the relative place. The
  // first visit then puts the bird at the world's centre, 633.5, 427.5.
  ArrivalInput firstDesert = into(map_id::kNest, map_id::kDesertMeadow, 1, 1267, 855);
  firstDesert.desertFirstVisit = true;
  ArrivalInput fromBridgeWithSpot = into(map_id::kBridge, map_id::kSunflowerField, -1, 4000, 2000);
  fromBridgeWithSpot.fieldArrivalSpotX = 3800;
  fromBridgeWithSpot.fieldArrivalSpotY = 900;
  // At zoom 0.5 the 720-pixel screen shows 1440 world pixels, so half the visible height is 720.
  ArrivalInput nestZoomed = into(map_id::kSunflowerField, map_id::kNest, -1, 1600, 2112);
  nestZoomed.zoom = 0.5;
  const struct {
    const char* name;
    ArrivalInput in;
    double x, y;
  } cases[] = {
      {"archivist view", archivist, 710, 640},
      // Stacked popcorn maps keep the relative place, within 16 .. size - 32.
      {"meadow up to the desert", into(map_id::kMeadow, map_id::kDesertMeadow, 1, 1267, 855), 0.25 * 1267, 855 - 32},
      {"the echo field from elsewhere", into(map_id::kSunflowerField, map_id::kEchoField, -1, 1600, 1200), 800, 600},
      {"sacrifice room", into(map_id::kExpeditionHub, map_id::kSacrificeRoom, -1, 1056, 792), 528, 496},
      {"into the mine room", into(map_id::kSecretRoom1, map_id::kMineRoom, 1, 1056, 792), 528, 680},
      {"back from the mine room", into(map_id::kMineRoom, map_id::kSecretRoom1, -1, 1056, 792), 511, 760},
      {"treasure room", into(map_id::kSecretRoom1, map_id::kMineTreasureRoom, -1, 1056, 1400), 528, 320},
      {"fish market", into(map_id::kAquarium, map_id::kFishMarket, 1, 1200, 800), 600, 704},
      {"twig room back to the nest", into(map_id::kTwigNestRoom, map_id::kNest, -1, 1600, 2112), 800, 240},
      {"twig play room", into(map_id::kTwigNestRoom, map_id::kTwigNestPlayRoom, 1, 1056, 792), 708, 134},
      {"desert first visit from elsewhere", firstDesert, 1267 / 2.0, 855 / 2.0},
      {"from the bridge to the field's spot", fromBridgeWithSpot, 3800, 900},
      {"castle", into(map_id::kBridge, map_id::kCastle, 1, 1600, 1152), 400, 664},
      {"castle by fast travel", into(map_id::kMeadow, map_id::kCastle, 1, 1600, 1152), 400, 664},
      {"bridge moving right", into(map_id::kSunflowerField, map_id::kBridge, 1, 3000, 1400), 420, 600},
      {"bridge moving left", into(map_id::kCastle, map_id::kBridge, -1, 3000, 1400), 1220, 600},
      {"aquarium keeps x, y from the bottom", into(map_id::kBridge, map_id::kAquarium, 1, 3000, 1080), 750, 900},
      {"sunflower field base view", into(map_id::kMeadow, map_id::kSunflowerField, 1, 4000, 2000), 60, 650},
      {"sunflower field desert view", desertView, 60, 200},
      {"meadow from the left", into(map_id::kSunflowerField, map_id::kMeadow, -1, 1056, 792), 1220, 360},
      {"nest: half the visible height", nestZoomed, 1220, 720},
      {"nest workshop", into(map_id::kNest, map_id::kNestWorkshop, 1, 640, 512), 320, 389.2},
      {"back from the workshop", into(map_id::kNestWorkshop, map_id::kNest, -1, 1600, 2112), 448, 1730},
      {"hub", into(map_id::kNest, map_id::kExpeditionHub, -1, 1056, 792), 1220, 396},
  };
  for (const auto& c : cases) {
    const ArrivalPoint p = arrivalPosition(c.in);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.name;
  }
  // The flags that come with a place have no column in the table, so a few cases check them here:
  // the archivist view drops the manual pan, and the workshop stops the bird while the castle does
  // not.
  EXPECT_TRUE(arrivalPosition(archivist).resetManualPan);
  EXPECT_TRUE(arrivalPosition(into(map_id::kNest, map_id::kNestWorkshop, 1, 640, 512)).stopPlayer);
  EXPECT_FALSE(arrivalPosition(into(map_id::kBridge, map_id::kCastle, 1, 1600, 1152)).stopPlayer);
}

}  // namespace
}  // namespace qwib
