// Zoom limits of a resize and of the wheel, the wheel's levels and easing, and the zoom bar.
#include "game/world/zoom.h"

#include <gtest/gtest.h>

#include "game/world/map_registry.h"
#include "game/world/zoom_wheel_controller.h"

namespace qwib {
namespace {

// The first pair of sizes is the screen, the second the world. The castle's minimum of 0.8 comes
// from them: the larger of 1280 / 1600 = 0.8 and 720 / 1152 = 0.625.
ZoomView at(int map, double sw, double sh, double ww, double wh, bool mobile = false) {
  return ZoomView{map, sw, sh, ww, wh, mobile};
}

// On a desktop the larger screen to world ratio gives the minimum, within limits of the map: the
// large meadow's 1920 / 1056 = 1.82 is cut to 1, and the sunflower field's 720 / 2000 = 0.36 is
// raised to 0.6. The mobile castle takes the smaller ratio instead, 0.625, which also lifts its
// arrival zoom of 0.5.
TEST(ResizeZoom, MinimumAndZoomPerMap) {
  const struct {
    const char* name;
    ZoomView view;
    double current;
    bool arrival;
    double minZoom, zoom;
  } cases[] = {
      {"meadow on a large screen", at(map_id::kMeadow, 1920, 1080, 1056, 792), 1, false, 1, 1},
      {"meadow near 1 takes 0.92", at(map_id::kMeadow, 800, 600, 1056, 792), 1, false, 0.758, 0.92},
      {"castle near the minimum snaps", at(map_id::kCastle, 1280, 720, 1600, 1152), 0.805, false, 0.8, 0.8},
      {"castle kept within the limits", at(map_id::kCastle, 1280, 720, 1600, 1152), 3, false, 0.8, 2},
      {"desert at most 0.75", at(map_id::kDesertMeadow, 1280, 720, 1056, 792), 0.5, false, 0.75, 0.75},
      {"mobile castle arrives at 0.5", at(map_id::kCastle, 1280, 720, 1600, 1152, true), 1.4, true, 0.625, 0.625},
      {"mobile castle keeps its zoom", at(map_id::kCastle, 1280, 720, 1600, 1152, true), 1.4, false, 0.625, 1.4},
      {"sunflower field in tenths", at(map_id::kSunflowerField, 1280, 720, 4000, 2000), 1.04, false, 0.6, 1},
      {"sunflower field raised to the minimum", at(map_id::kSunflowerField, 1280, 720, 4000, 2000), 0.3, false, 0.6,
       0.6},
      {"mine room arrives at 1.5", at(map_id::kMineRoom, 1280, 720, 1056, 792), 1, true, 1, 1.5},
      {"mine room never below 1", at(map_id::kMineRoom, 1280, 720, 1056, 792), 0.7, false, 1, 1},
      {"aquarium resets to 1", at(map_id::kAquarium, 1280, 720, 3000, 1080), 1.7, false, 0.667, 1},
      {"mobile hub takes its floor", at(map_id::kExpeditionHub, 1280, 720, 1056, 792, true), 1, false, 1, 1},
      {"mobile floor map takes 0.7", at(map_id::kFloor1, 1280, 720, 2000, 4000, true), 1, false, 0.64, 0.7},
  };
  for (const auto& c : cases) {
    const ResizeZoom r = resizeZoomLimits(c.view, c.current, c.arrival);
    // The narrow tolerance also pins the rounding to thousandths: 800 / 1056 = 0.7576 must come
    // out as 0.758.
    EXPECT_NEAR(r.minZoom, c.minZoom, 1e-9) << c.name;
    EXPECT_NEAR(r.zoom, c.zoom, 1e-9) << c.name;
  }
}

// The sign plays no part in the count, only the size does. Below 120 it is one step, from 120 two,
// at 240 already three, and three is the most however large the delta.
TEST(WheelZoom, StepsByDelta) {
  const struct {
    double delta;
    int steps;
  } cases[] = {{1, 1}, {100, 1}, {119, 1}, {120, 2}, {-240, 3}, {360, 3}, {5000, 3}};
  for (const auto& c : cases) EXPECT_EQ(wheelZoomSteps(c.delta), c.steps) << c.delta;
}

TEST(WheelZoom, NextLevelMovesAlongTheLevelList) {
  // The limits depend on map, screen and world, so they are worked out first and then handed to
  // both the level list and the step function.
  const ZoomLimits desert = wheelZoomLimits(at(map_id::kDesertMeadow, 1280, 720, 1056, 792));
  EXPECT_DOUBLE_EQ(desert.min, 0.75);
  EXPECT_DOUBLE_EQ(desert.max, 2);
  const std::vector<double> levels = wheelZoomLevels(map_id::kDesertMeadow, desert);
  ASSERT_GE(levels.size(), 3u);
  EXPECT_DOUBLE_EQ(levels[0], 0.75);  // the minimum joins the tenths
  EXPECT_DOUBLE_EQ(levels[1], 0.8);
  EXPECT_DOUBLE_EQ(levels.back(), 2);
  // A positive delta zooms out. From 1 with 360 the three steps are 0.9, 0.8 and 0.75, the last of
  // them shorter because the minimum is a level of its own. A reference between levels is first
  // moved to the nearest one, so 0.76 counts as 0.75 and cannot go lower.
  const struct {
    double reference, delta, next;
  } cases[] = {
      {1, 100, 0.9},      // wheel down once: one level out
      {1, 360, 0.75},     // three levels, clamped to the list
      {1.3, 360, 1},      // three levels out
      {1, -120, 1.2},     // up two levels
      {1.96, -100, 2},    // from the nearest level
      {0.76, 100, 0.75},  // the bottom holds
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(nextWheelZoom(map_id::kDesertMeadow, desert, c.reference, c.delta), c.next)
        << c.reference << " " << c.delta;
}

TEST(WheelZoom, TheSunflowerFieldStepsInTenths) {
  const ZoomLimits field = wheelZoomLimits(at(map_id::kSunflowerField, 1280, 720, 4000, 2000));
  EXPECT_DOUBLE_EQ(field.min, 0.6);
  // 1.04 is taken as 1 before the step, so the result is 0.9 and not 0.94. The next two cases ask
  // for more levels than are left and stop at the limits.
  EXPECT_DOUBLE_EQ(nextWheelZoom(map_id::kSunflowerField, field, 1.04, 100), 0.9);
  EXPECT_DOUBLE_EQ(nextWheelZoom(map_id::kSunflowerField, field, 0.7, 360), 0.6);
  EXPECT_DOUBLE_EQ(nextWheelZoom(map_id::kSunflowerField, field, 1.9, -360), 2);
}

TEST(WheelZoom, NeverOnTheBridgeAquariumHubOrSacrificeRoom) {
  for (int map : {map_id::kBridge, map_id::kAquarium, map_id::kExpeditionHub, map_id::kSacrificeRoom})
    EXPECT_TRUE(wheelZoomDisabledOn(map)) << map;
  for (int map : {map_id::kMeadow, map_id::kCastle, map_id::kSunflowerField, map_id::kNest})
    EXPECT_FALSE(wheelZoomDisabledOn(map)) << map;
}

// The controller reaches the zoom, limits, map and transition only through these callbacks, so a
// test can change any of them behind its back. The lambdas hold the address of this rig: a copy
// would still act on the original, which is why rigs are passed by reference.
struct ControllerRig {
  double zoom = 1;
  int map = 0;
  bool transitioning = false;
  ZoomLimits limits{0.5, 2};
  WheelZoomController controller{WheelZoomAccess{[this] { return zoom; }, [this](double z) { zoom = z; },
                                                 [this] { return limits; }, [this] { return map; },
                                                 [this] { return transitioning; }}};
};

TEST(WheelZoomController, EasesOutOver180ms) {
  ControllerRig rig;
  // The start time is not zero, so the test also proves that progress is measured from the moment
  // the target was set.
  rig.controller.setTarget(2, false, 1000);
  EXPECT_TRUE(rig.controller.animating());
  // While easing, the reference is already the target. Wheel turns that follow each other quickly
  // thus add up from there and not from a zoom half way.
  EXPECT_DOUBLE_EQ(rig.controller.reference(), 2);
  rig.controller.update(1090);  // half way: 1 - 0.5^3 of the distance
  EXPECT_DOUBLE_EQ(rig.zoom, 1 + 0.875);
  rig.controller.update(1180);
  EXPECT_DOUBLE_EQ(rig.zoom, 2);
  EXPECT_FALSE(rig.controller.animating());
  EXPECT_DOUBLE_EQ(rig.controller.reference(), 2);
}

TEST(WheelZoomController, ImmediateOrClampedTargets) {
  ControllerRig rig;
  rig.controller.setTarget(5, true, 0);
  EXPECT_DOUBLE_EQ(rig.zoom, 2);
  EXPECT_FALSE(rig.controller.animating());
  // The limit cuts this to 2, which is the current zoom, so no animation starts.
  rig.controller.setTarget(2.00001, false, 0);  // already there
  EXPECT_FALSE(rig.controller.animating());
  rig.controller.setTarget(0.1, false, 0);
  rig.controller.update(180);
  EXPECT_DOUBLE_EQ(rig.zoom, 0.5);
}

// The controller notices the interference at its next update and drops the animation without
// writing the zoom, so the other change keeps its value.
TEST(WheelZoomController, GivesWayToAMapChangeATransitionOrAnotherZoom) {
  const struct {
    const char* name;
    void (*interfere)(ControllerRig&);
  } cases[] = {
      {"map change", [](ControllerRig& r) { r.map = 3; }},
      {"transition", [](ControllerRig& r) { r.transitioning = true; }},
      {"zoom set elsewhere", [](ControllerRig& r) { r.zoom = 0.7; }},
  };
  for (const auto& c : cases) {
    ControllerRig rig;
    rig.controller.setTarget(2, false, 0);
    // This puts the animation under way, so the interference meets a zoom that has already left 1.
    rig.controller.update(30);
    c.interfere(rig);
    const double before = rig.zoom;
    rig.controller.update(60);
    EXPECT_FALSE(rig.controller.animating()) << c.name;
    EXPECT_DOUBLE_EQ(rig.zoom, before) << c.name;
    // By now the 180 ms are long over; a dropped animation must not jump to its target late.
    rig.controller.update(500);
    EXPECT_DOUBLE_EQ(rig.zoom, before) << c.name;
  }
  // Off the map it was started on, the reference is the zoom itself.
  ControllerRig rig;
  // No update runs between the map change and the check, so reference() itself must compare the
  // maps.
  rig.controller.setTarget(2, false, 0);
  rig.map = 1;
  EXPECT_DOUBLE_EQ(rig.controller.reference(), 1);
}

TEST(ZoomBar, ShowsForTwoSecondsThenFades) {
  ZoomBar bar;
  bar.show();
  bar.update(1.0 / 60);
  EXPECT_NEAR(bar.alpha, 0.1, 1e-12);  // 1 - 0.9 per 60th of a second
  EXPECT_NEAR(bar.timer, 2 - 1.0 / 60, 1e-12);
  // Together with the first update this makes 120 frames, the full two seconds.
  for (int i = 0; i < 119; ++i) bar.update(1.0 / 60);
  EXPECT_GT(bar.alpha, 0.99);
  EXPECT_NEAR(bar.timer, 0, 1e-9);
  // Adding up 120 fractions may leave the timer a hair off zero. One more frame takes it past the
  // end before the long step, which then fades the bar.
  bar.update(1.0 / 60);
  bar.update(1.0);
  EXPECT_LT(bar.alpha, 0.01);
}

}  // namespace
}  // namespace qwib
