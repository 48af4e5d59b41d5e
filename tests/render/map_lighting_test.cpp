#include "game/render/map_lighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "game/world/map_object.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

using test::countCalls;
using test::findCall;

TEST(MapLighting, DarknessByMapAndByTheLightingSettings) {
  struct Case {
    int map;
    double ambient;
  };
  const Case cases[] = {{map_id::kMeadow, 0.16},      {map_id::kDesertMeadow, 0.16},  {map_id::kBridge, 0.2},
                        {map_id::kMineRoom, 0.14},    {map_id::kExpeditionHub, 0.28}, {map_id::kFloor3, 0.34},
                        {map_id::kSecretRoom2, 0.34}, {map_id::kCastle, 0.24},        {map_id::kNest, 0.24}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(mapDarkness(c.map, nullptr), c.ambient) << c.map;
  MapObject settings;
  settings.type = "lighting_settings";
  settings.roomDarkness = 0;
  EXPECT_EQ(mapDarkness(map_id::kMeadow, &settings), 0);  // 0 is a value, not "absent"
  settings.roomDarkness = 2;
  EXPECT_DOUBLE_EQ(mapDarkness(map_id::kMeadow, &settings), 0.96);
  settings.roomDarkness = NAN;
  EXPECT_DOUBLE_EQ(mapDarkness(map_id::kMeadow, &settings), 0.16);
}

TEST(MapLighting, LightDefaultsClampsAndFlicker) {
  MapObject light = makeLight("l", 100, 200, 0, "", 0, 0, 0);
  light.lightRadius.reset();
  light.lightIntensity.reset();
  light.lightFlicker = 0;
  light.lightFalloff.reset();
  light.lightColor.reset();
  light.sw = 40;
  light.scale = 3;
  LightSpec s = computeLight(light, 0);
  EXPECT_DOUBLE_EQ(s.radius, 60);  // from the size: 40 · 3 · 0.5
  EXPECT_DOUBLE_EQ(s.intensity, 0.9);
  EXPECT_DOUBLE_EQ(s.falloff, 1);
  EXPECT_EQ(s.color, "#ffd58f");
  EXPECT_FALSE(s.cone);

  light.lightRadius = 3;  // at least 8
  light.lightFalloff = 9;
  light.lightShape = "cone";
  light.lightConeAngle = 0;  // decoded objects carry 0: clamped up to 5°
  s = computeLight(light, 0);
  EXPECT_DOUBLE_EQ(s.radius, 8);
  EXPECT_DOUBLE_EQ(s.falloff, 2);
  EXPECT_TRUE(s.cone);
  EXPECT_DOUBLE_EQ(s.coneAngle, 5);

  // With flicker the radius and intensity breathe with the wave of the light's own phase.
  light = makeLight("l", 100, 200, 120, "#ffc267", 0.8, 1.4, 0.35);
  light.seed = 0.5;
  const double t = 1.25, p = 997 * 0.5 + 0.07 * 100 + 0.11 * 200;
  const double w = 0.55 * std::sin(19 * t + p) + 0.45 * std::sin(31 * t + 1.9 * p);
  s = computeLight(light, t);
  EXPECT_NEAR(s.radius, 120 * (1 + 0.06 * 0.35 * w), 1e-9);
  EXPECT_NEAR(s.intensity, 0.8 * (1 + 0.12 * 0.35 * w), 1e-9);
}

TEST(MapLighting, HoleGradientStops) {
  struct Case {
    double falloff, s1, s2;
  };
  const Case cases[] = {
      {1, 0.32, 0.82}, {2, 0.23, 0.53}, {0.2, 0.45, 0.92}, {1.4, 0.18 / 1.4 + 0.14, 0.58 / 1.4 + 0.24}};
  for (const Case& c : cases) {
    EXPECT_NEAR(holeStops(c.falloff).s1, c.s1, 1e-12) << c.falloff;
    EXPECT_NEAR(holeStops(c.falloff).s2, c.s2, 1e-12) << c.falloff;
  }
  EXPECT_DOUBLE_EQ(holeAlpha(0.4, 1), 0.4);             // never deeper than the darkness
  EXPECT_NEAR(holeAlpha(0.4, 0.2), 0.4 * 0.53, 1e-12);  // 0.35 + 0.9 · 0.2
}

// What the lighting looks like is checked by its pixels in Chromium (tests/e2e/render.test.mjs).
TEST(MapLighting, BuffersAreAThirdOfTheScreenAndTheDarknessIsDrawnWithoutLights) {
  test::RenderRig rig;
  rig.show(map_id::kMeadow);
  rig.frame();
  EXPECT_EQ(rig.renderer->lighting().bufferSize().width, 427);
  EXPECT_EQ(rig.renderer->lighting().bufferSize().height, 240);
  const CanvasId mask = rig.renderer->lighting().maskCanvas();
  ASSERT_TRUE(mask);
  EXPECT_EQ(rig.canvas.size(mask).width, 427);
  EXPECT_EQ(rig.canvas.size(mask).height, 240);
}

TEST(MapLighting, NoDarknessAndNoLightsDrawsNothing) {
  auto data = test::preloadedMapData();
  MapObject settings;
  settings.id = "s";
  settings.type = "lighting_settings";
  settings.roomDarkness = 0;
  data->set(map_id::kMeadow, {settings});
  test::RenderRig rig(std::move(data));
  rig.show(map_id::kMeadow);
  rig.frame();
  EXPECT_FALSE(rig.renderer->lighting().maskCanvas());
  EXPECT_EQ(rig.renderer->lastFrameStats().lightsDrawn, 0);
}

// The work of a frame: a light's shapes are made once, then only stamped; a light off the
// buffer costs nothing; the glow is blended only over the lit patch, not the whole screen.
TEST(MapLighting, FramesStampCachedShapesAndBlendTheGlowOnlyWhereItShines) {
  auto data = test::preloadedMapData();
  MapObject lamp = makeLight("lamp", 300, 300, 90, "#8bddf7", 0.5, 1, 0.3);
  MapObject far = makeLight("far", 5000, 300, 90, "#8bddf7", 0.5, 1, 0.3);  // outside the buffer
  data->set(map_id::kExpeditionHub, {lamp, far});
  test::RenderRig rig(std::move(data));
  rig.show(map_id::kExpeditionHub);
  auto made = [&] {
    size_t n = 0;
    for (const auto& call : rig.backend.commands()) {
      const std::string text = describeCanvasCommand(call);
      n += text.find("createRadialGradient(") != std::string::npos || text.find("createCanvas(") != std::string::npos;
    }
    return n;
  };
  rig.frame();
  EXPECT_GT(made(), 0u);
  // A second of flicker makes the shapes of its radii (in steps of 2 buffer pixels).
  for (int i = 0; i < 60; ++i) {
    rig.context.time += 1.0 / 60;
    rig.frame();
  }
  const std::string glow = "drawImage(canvas " + std::to_string(rig.renderer->lighting().glowCanvas().value) + ", ";
  for (int i = 0; i < 10; ++i) {
    rig.context.time += 1.0 / 60;
    const auto calls = rig.frame();
    EXPECT_EQ(made(), 0u) << "frame " << i;
    EXPECT_EQ(countCalls(rig.backend.calls(rig.renderer->lighting().maskCanvas()), "drawImage(canvas "), 1);
    EXPECT_EQ(countCalls(rig.backend.calls(rig.renderer->lighting().glowCanvas()), "drawImage(canvas "), 1);
    // One patch around the lamp (100, 100 in the buffer; its glow reaches about 42 buffer pixels).
    const int at = findCall(calls, glow);
    ASSERT_GE(at, 0);
    EXPECT_EQ(countCalls(calls, glow), 1);
    double sx, sy, sw, sh;
    ASSERT_EQ(std::sscanf(calls[at].c_str() + glow.size(), "%lf, %lf, %lf, %lf", &sx, &sy, &sw, &sh), 4) << calls[at];
    EXPECT_NEAR(sx + sw / 2, 100, 1.5) << calls[at];
    EXPECT_NEAR(sy + sh / 2, 100, 1.5) << calls[at];
    EXPECT_LT(sw, 100) << calls[at];
  }
}

// The buffers are drawn again only when their picture changes: a still view with a steady
// lamp only stamps them on the screen, and a moved view resets just the lamp's old patch.
TEST(MapLighting, BuffersAreRedrawnOnlyWhereAndWhenTheyChange) {
  auto data = test::preloadedMapData();
  data->set(map_id::kExpeditionHub, {makeLight("lamp", 300, 300, 90, "#8bddf7", 0.5, 1, 0)});
  test::RenderRig rig(std::move(data));
  rig.show(map_id::kExpeditionHub);
  const MapLighting& lighting = rig.renderer->lighting();
  auto maskCalls = [&] { return rig.backend.calls(lighting.maskCanvas()); };
  auto glowCalls = [&] { return rig.backend.calls(lighting.glowCanvas()); };
  const std::string fullFill = "fillRect(0, 0, 427, 240)";
  rig.frame();
  EXPECT_GE(findCall(maskCalls(), fullFill), 0);
  EXPECT_EQ(countCalls(maskCalls(), "drawImage(canvas "), 1);

  for (int i = 0; i < 3; ++i) {
    rig.context.time += 1.0 / 60;
    const auto calls = rig.frame();
    EXPECT_TRUE(maskCalls().empty()) << "frame " << i;
    EXPECT_TRUE(glowCalls().empty()) << "frame " << i;
    const std::string maskOnScreen = "drawImage(canvas " + std::to_string(lighting.maskCanvas().value) + ", ";
    const std::string glowOnScreen = "drawImage(canvas " + std::to_string(lighting.glowCanvas().value) + ", ";
    EXPECT_EQ(countCalls(calls, maskOnScreen), 1);
    EXPECT_EQ(countCalls(calls, glowOnScreen), 1);
  }

  // 60 world pixels right: the lamp moves 20 buffer pixels left, from about x 100.
  rig.context.cameraX += 60;
  rig.frame();
  const auto mask = maskCalls();
  EXPECT_LT(findCall(mask, fullFill), 0);
  const int reset = findCall(mask, "fillRect(");
  ASSERT_GE(reset, 0);
  double x, y, w, h;
  ASSERT_EQ(std::sscanf(mask[reset].c_str(), "fillRect(%lf, %lf, %lf, %lf", &x, &y, &w, &h), 4) << mask[reset];
  EXPECT_NEAR(x + w / 2, 100, 1.5) << mask[reset];
  EXPECT_LT(w, 100) << mask[reset];
  EXPECT_EQ(countCalls(mask, "drawImage(canvas "), 1);
  EXPECT_EQ(countCalls(glowCalls(), "clearRect(0, 0, 427, 240)"), 0);
  EXPECT_EQ(countCalls(glowCalls(), "drawImage(canvas "), 1);
}

}  // namespace
}  // namespace qwib
