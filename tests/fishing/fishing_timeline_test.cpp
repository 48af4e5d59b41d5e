/*
 * Steps a FishingTimeline through cast, reel, catch popup and cooldown against a fake host, then
 * checks where fishing is possible on a map. TimelineRig answers the host's callbacks, many of
 * them from its own fields, so a test steers the timeline by changing a field and then advancing
 * time with run() or a single update. Sounds, floating texts and catches are collected in the rig
 * for the checks. The spot tests need no timeline: they look up boxes standing on fishing-zone
 * objects and shore points close to water cells.
 */
#include "game/fishing/fishing_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qwib {
namespace {

struct TimelineRig {
  double vx = 0, vy = 0;
  bool allowed = true, unlocked = false, critical = false, hidden = false;
  int catches = 0, switchedOff = 0;
  std::vector<std::string> floats, sounds;
  FishCatchResult next;
  // Declared last so that the fields its callbacks read are initialised before it. The callbacks
  // capture this, so a rig must stay where it was built and not be copied or moved.
  FishingTimeline timeline{host()};

  TimelineRig() {
    next.count = 1;
    next.inventoryIds = {"fish_silver"};
    next.weights = {0.5};
    next.records = {true};
  }
  FishingTimelineHost host() {
    FishingTimelineHost h;
    // Asks the timeline about itself, which is what makes a second startFishing() fail during a
    // cast, a reel or a cooldown.
    h.canFish = [this] { return allowed && !timeline.busy() && timeline.fishingCooldown <= 0; };
    h.atFishingPlace = [] { return true; };
    h.velocityX = [this] { return vx; };
    h.velocityY = [this] { return vy; };
    h.reelingDuration = [] { return 2.0; };
    h.cooldownDuration = [] { return 3.0; };
    h.criticalReel = [this] { return critical; };
    h.random = [] { return 0.05; };
    h.catchFish = [this](bool) {
      ++catches;
      return next;
    };
    h.autoFishingUnlocked = [this] { return unlocked; };
    h.switchAutoFishingOff = [this] { ++switchedOff; };
    h.catchPopupHidden = [this] { return hidden; };
    h.playSound = [this](FishingSound s, double) {
      sounds.push_back(s == FishingSound::Woosh ? "woosh" : s == FishingSound::Reel ? "reel" : "splash");
    };
    h.floatAtPlayer = [this](std::string_view key, std::string_view) { floats.emplace_back(key); };
    return h;
  }
  void run(double seconds, double dt = 0.05) {
    // The small slack stops rounding in the summed t from adding an extra step: 0.25 s at 0.05 s
    // is meant to be 5 updates.
    for (double t = 0; t < seconds - 1e-9; t += dt) timeline.updateFishing(dt);
  }
};

TEST(FishingTimeline, ACastReelsAndLandsAFishThenCoolsDown) {
  TimelineRig r;
  ASSERT_TRUE(r.timeline.startFishing());
  EXPECT_FALSE(r.timeline.startFishing());
  r.run(0.25);
  // Half done after 0.25 s, so a cast takes 0.5 s. The next 0.3 s passes its end and the reel
  // begins with the host's 2 s.
  EXPECT_NEAR(r.timeline.castingProgress, 0.5, 1e-9);
  r.run(0.3);
  EXPECT_TRUE(r.timeline.isFishing);
  EXPECT_EQ(r.timeline.fishingTotalDuration, 2);
  r.run(2);
  EXPECT_EQ(r.catches, 1);
  EXPECT_FALSE(r.timeline.isFishing);
  EXPECT_TRUE(r.timeline.showFishCatchUI);
  EXPECT_EQ(r.timeline.caughtFish, "fish_silver");
  EXPECT_EQ(r.sounds, (std::vector<std::string>{"woosh", "reel", "splash"}));
  EXPECT_GT(r.timeline.fishingCooldown, 2.9);
  EXPECT_FALSE(r.timeline.startFishing());
  // 2.9 s after the landing the popup is still up; another 0.15 s passes both its 3 s life and the
  // 3 s cooldown, so a new cast is accepted.
  r.run(2.9);
  EXPECT_TRUE(r.timeline.showFishCatchUI);
  r.run(0.15);
  EXPECT_FALSE(r.timeline.showFishCatchUI);  // the popup lives 3 s
  EXPECT_EQ(r.timeline.caughtFish, "");
  EXPECT_TRUE(r.timeline.startFishing());
}

TEST(FishingTimeline, MovingCancelsACastFreelyAndAReelWithTwoThirdsOfTheCooldown) {
  struct Case {
    bool duringReel, autoFishing;
    double cooldown;
    const char* text;
  } cases[] = {
      {false, false, 0, "fishing.castCancelled"},
      {true, false, 2, "fishing.fishingCancelled"},
      {true, true, 0, "fishing.fishingCancelled"},
  };
  for (const Case& c : cases) {
    TimelineRig r;
    r.timeline.isAutoFishing = c.autoFishing;
    r.unlocked = true;
    r.timeline.startFishing();
    // With a cast of 0.5 s, 0.2 s is still inside it and 0.6 s is already in the reel.
    r.run(c.duringReel ? 0.6 : 0.2);
    r.vx = 6;
    r.timeline.updateFishing(0.05);
    EXPECT_FALSE(r.timeline.busy());
    // Two thirds of the host's 3 s is 2 s. The cancelling step takes nothing off it, or this would
    // read 1.95. Auto fishing pays no cooldown.
    EXPECT_NEAR(std::max(0.0, r.timeline.fishingCooldown), c.cooldown, 1e-9) << c.text;
    EXPECT_EQ(r.floats.back(), c.text);
    EXPECT_EQ(r.catches, 0);
  }
}

TEST(FishingTimeline, ACriticalCastLandsAtOnceAndTwoFishShowTheDoublePopup) {
  TimelineRig r;
  r.critical = true;
  r.next.count = 2;
  r.next.inventoryIds = {"fish_silver", "huchen__shiny"};
  r.next.weights = {0.5, 9};
  r.next.records = {false, true};
  r.timeline.startFishing();
  r.run(0.55);
  EXPECT_EQ(r.floats, (std::vector<std::string>{"fishing.criticalCast"}));
  // One step after the reel starts the catch lands, where a normal reel would take 2 s.
  r.timeline.updateFishing(0.05);
  EXPECT_EQ(r.catches, 1);
  EXPECT_TRUE(r.timeline.showDoubleCatchUI);
  EXPECT_FALSE(r.timeline.showFishCatchUI);
  EXPECT_EQ(r.timeline.caughtFish2, "huchen__shiny");
  EXPECT_TRUE(r.timeline.lastCaughtFishIsRecord2);
}

TEST(FishingTimeline, AutoFishingCastsOnlyUnlockedAndStandingStill) {
  TimelineRig r;
  r.timeline.isAutoFishing = true;
  r.timeline.updateAutoFishing();  // locked: forced off
  EXPECT_FALSE(r.timeline.isAutoFishing);
  EXPECT_EQ(r.switchedOff, 1);
  EXPECT_FALSE(r.timeline.busy());
  r.unlocked = true;
  r.timeline.isAutoFishing = true;
  // The host still allows fishing here, so movement alone holds back the automatic cast, and
  // vertical speed counts as movement.
  r.vy = -20;
  r.timeline.updateAutoFishing();
  EXPECT_FALSE(r.timeline.busy());
  r.vy = 0;
  r.timeline.updateAutoFishing();
  EXPECT_TRUE(r.timeline.isCasting);
  r.hidden = true;  // the setting hides the popup, the catch still lands
  // Cast and reel take 2.5 s, and the 3 s cooldown outlasts the rest, so exactly one catch fits.
  // run() never calls updateAutoFishing(), so nothing casts again.
  r.run(3);
  EXPECT_EQ(r.catches, 1);
  EXPECT_FALSE(r.timeline.showFishCatchUI);
}

}  // namespace
}  // namespace qwib

#include "game/fishing/fishing_spots.h"

namespace qwib {
namespace {

TEST(FishingSpots, ASpotIsABoxStandingOnItsPoint) {
  MapObjectList objects(2);
  // The tree stands on the same point as the zone, so a lookup that ignored the type would find it
  // first.
  objects[0].type = "tree";
  objects[0].x = 100;
  objects[0].y = 100;
  objects[1].type = std::string(map_object_type::kFishingZone);
  objects[1].x = 100;
  objects[1].y = 100;
  objects[1].scale = 2;  // a 64 px box: x 68..132, y 36..100
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {{100, 99, true},  {68, 36, true},    {132, 100, true},
               {133, 80, false}, {100, 101, false}, {100, 35, false}};
  for (const Case& c : cases)
    EXPECT_EQ(findFishingSpotAt(objects, c.x, c.y).has_value(), c.inside) << c.x << "," << c.y;
  // The spot reported is the middle of the box: (36 + 100) / 2 = 68.
  EXPECT_EQ(findFishingSpotAt(objects, 100, 90)->y, 68);
  // An object's own size replaces the default and is still scaled by 2: 20 × 10 px, x 90..110 and
  // y 90..100. So 112 is outside and 109, 91 inside.
  objects[1].sw = 10;
  objects[1].sh = 5;
  EXPECT_FALSE(findFishingSpotAt(objects, 112, 95).has_value());
  EXPECT_TRUE(findFishingSpotAt(objects, 109, 91).has_value());
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(FishingSpots, TheLakeShoreIsWithinReachOfWaterButNotInIt) {
  // One column of water cells at x 128..192 (inset 12 on its dry sides: 140..180), rows 0..9.
  const WaterCellRect water = [](int column, int row) -> std::optional<Rect> {
    if (column != 2 || row < 0 || row > 9) return std::nullopt;
    return Rect{140, row * 64.0, 180, row * 64.0 + 64};
  };
  struct Case {
    double x, y;
    bool spot;
  } cases[] = {{100, 300, true}, {44, 300, true}, {43, 300, false}, {160, 300, false}, {276, 300, true}};
  // Reach is 96 px, one and a half cells of 64: 140 − 44 = 96 is accepted and 97 is not, and on
  // the east side 276 − 180 = 96. A point in the water itself is refused.
  for (const Case& c : cases) EXPECT_EQ(findLakeShoreSpotAt(c.x, c.y, 64, water).has_value(), c.spot) << c.x;
  // From the west shore the centre goes 8 px in and on while in water: 140 + 40 = 180 at most.
  const auto centre = findLakeShoreSpotAt(100, 300, 64, water);
  ASSERT_TRUE(centre);
  EXPECT_EQ(centre->y, 300);
  EXPECT_GT(centre->x, 140);
  EXPECT_LE(centre->x, 180);
}

}  // namespace
}  // namespace qwib
