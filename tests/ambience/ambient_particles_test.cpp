/*
 * Drives AmbientParticles with a seeded Random and hand-built AmbientFrame values, then reads the
 * particles straight from its public list. A spawn or timer method appends entries, and update
 * then moves, ages and removes them, so the tests look at new entries before the next update can
 * change or reorder them. Sheets come from strip() and are set on list.sprites before spawning,
 * because a spawn without its sheet adds nothing. Random values are checked as ranges, while caps
 * and end times are checked over many small steps.
 */
#include "game/ambience/ambient_particles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/base/random.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// The sheet's pixel size is the frame size times the counts: strip(12, 40, 20, 1, 1) asks for 480
// by 20 pixels cut into 12 frames. The arguments must describe a sheet that AmbientStrip::of
// accepts, because its result is dereferenced at once.
AmbientStrip strip(int frames, double w = 32, double h = 16, int rows = 1, uint32_t id = 7) {
  return *AmbientStrip::of(ImageId{id}, static_cast<int>(w * frames), static_cast<int>(h * rows), frames, rows);
}

AmbientFrame desertFrame() {
  AmbientFrame f;
  f.map = map_id::kDesertMeadow;
  f.worldWidth = 1267;
  f.worldHeight = 855;
  // The view starts at 200, 100 and ends at 1000, 600, inside the world on each side, so limits
  // measured from the view differ from limits measured from the world.
  f.view = {200, 100, 800, 500};
  f.desertWindApplies = true;
  return f;
}

AmbientFrame arenaFrame() {
  AmbientFrame f;
  f.map = map_id::kQwiboutArena;
  f.worldWidth = 1600;
  f.worldHeight = 900;
  f.view = {0, 0, 1600, 900};
  // The arena runs from x 100 to 1500 while the view starts at 0, so an entry point measured from
  // the wrong rectangle shows up as a wrong x.
  f.arena = {100, 200, 1400, 500};
  return f;
}

Particle kind(std::string type, std::optional<int> map = {}) {
  Particle p;
  p.effectType = std::move(type);
  p.mapId = map;
  // Five seconds outlasts the short steps that use this helper, so a particle that vanishes does
  // so by another rule than age.
  p.life = 5;
  return p;
}

TEST(AmbientParticles, EachKindFollowsItsOwnRuleForAStep) {
  Random random(3);
  AmbientParticles list(random);
  AmbientFrame nest;
  nest.map = map_id::kNest;
  nest.worldHeight = 1000;
  const double dt = 0.1;

  // An empty type takes gravity of 200 px/s²: after 0.1 s a vy of -40 has become -20.
  Particle plain = kind("");
  plain.vy = -40;
  Particle leaf = kind("nest_leaf");
  leaf.vx = -90;  // beyond its speed band: back to 82, still leftward
  leaf.vy = 41;
  leaf.rotationSpeed = 0.2;
  Particle dust = kind("qwibout_foot_dust");
  dust.vx = 100;
  // It moves 40 * 0.1 = 4 px, from 1047 to 1051, which is past the limit of 1000 + 48 = 1048.
  Particle sunk = kind("nest_leaf");
  sunk.y = 1047;
  sunk.vy = 40;  // crosses 48 px below the world this step
  // The sunk leaf goes last so that its removal leaves the other three at the indices read below.
  list.particles = {plain, leaf, dust, sunk};
  list.update(dt, nest);

  ASSERT_EQ(list.particles.size(), 3u);
  EXPECT_NEAR(list.particles[0].vy, -40 + 200 * dt, 1e-9);  // gravity
  EXPECT_NEAR(list.particles[1].vx, -82, 1e-9);
  EXPECT_NEAR(list.particles[1].vy, 42, 1e-9);  // capped
  EXPECT_NEAR(list.particles[1].rotation, 0.02, 1e-9);
  EXPECT_NEAR(list.particles[2].vx, 100 * 0.25, 1e-9);  // damped by 1 - 7.5 dt
}

// A particle tied to a map dies on another one. One without a map still dies when its kind belongs
// elsewhere, and desert wind also needs the frame to say that wind applies.
TEST(AmbientParticles, KindsDieWhereTheyDoNotBelong) {
  Random random(4);
  const struct {
    const char* type;
    std::optional<int> mapId;
    int map;
    bool windApplies;
    bool survives;
  } cases[] = {
      {"", map_id::kMeadow, map_id::kMeadow, false, true},
      {"", map_id::kNest, map_id::kMeadow, false, false},  // another map's
      {"nest_wind", {}, map_id::kNest, false, true},
      {"nest_wind", {}, map_id::kMeadow, false, false},
      {"nest_leaf", {}, map_id::kBridge, false, false},
      {"desert_wind", {}, map_id::kDesertMeadow, true, true},
      {"desert_wind", {}, map_id::kDesertMeadow, false, false},
      {"qwibout_fog", {}, map_id::kMeadow, false, false},
  };
  for (const auto& c : cases) {
    AmbientParticles list(random);
    AmbientFrame f;
    f.map = c.map;
    f.desertWindApplies = c.windApplies;
    f.view = {0, 0, 1056, 792};
    Particle p = kind(c.type, c.mapId);
    // An x of 300 lies within the view's 0 to 1056, so no row loses its particle for being off to
    // the side.
    p.x = 300;
    list.particles = {p};
    list.update(0.016, f);
    EXPECT_EQ(list.particles.size(), c.survives ? 1u : 0u) << c.type << " on " << c.map;
  }
}

// Removal does not keep order: with the second of 0, 1, 2, 3 dead, the list becomes 0, 3, 2.
// Indices held across an update may therefore name another particle.
TEST(AmbientParticles, ADeadParticleIsSwappedOutWithTheLast) {
  Random random(5);
  AmbientParticles list(random);
  AmbientFrame f;
  for (int i = 0; i < 4; ++i) {
    Particle p = kind("");
    p.x = i;
    // Only 0.01 is shorter than the 0.016 step, so exactly one particle runs out.
    p.life = i == 1 ? 0.01 : 5;
    list.particles.push_back(p);
  }
  list.update(0.016, f);
  ASSERT_EQ(list.particles.size(), 3u);
  EXPECT_EQ(list.particles[0].x, 0);
  EXPECT_EQ(list.particles[1].x, 3);
  EXPECT_EQ(list.particles[2].x, 2);
}

TEST(AmbientParticles, AnimationsLoopOrEndOnTheirLastFrame) {
  Particle loop;
  loop.frameCount = 4;
  loop.frameDuration = 0.1;
  loop.frameIndex = 3;
  // A step of 0.25 s holds two whole frames of 0.1 s: the index goes from 3 through 0 to 1, and
  // the remaining 0.05 s stays in the timer rather than being lost.
  EXPECT_TRUE(AmbientParticles::advanceParticleAnimation(loop, 0.25));
  EXPECT_EQ(loop.frameIndex, 1);
  EXPECT_NEAR(loop.frameTimer, 0.05, 1e-9);

  // The copy keeps the four frames of 0.1 s, so only the starting point and the ending rule
  // differ.
  Particle once = loop;
  once.frameIndex = 2;
  once.frameTimer = 0;
  once.destroyOnAnimationEnd = true;
  // The last frame is still shown for its full time: the first call moves 2 to 3 and returns true,
  // and only the next one, which would pass frame 3, returns false.
  EXPECT_TRUE(AmbientParticles::advanceParticleAnimation(once, 0.1));
  EXPECT_EQ(once.frameIndex, 3);
  EXPECT_FALSE(AmbientParticles::advanceParticleAnimation(once, 0.1));

  Particle still;  // no frames or no frame time: nothing moves, nothing ends
  EXPECT_TRUE(AmbientParticles::advanceParticleAnimation(still, 1));
  EXPECT_EQ(still.frameIndex, 0);
}

// Wind on the field is sparser, slower and fainter than elsewhere: at most 5 streaks instead of 8,
// and an alpha of 0.58 instead of 0.8.
TEST(AmbientParticles, DesertWindKeepsToItsCapCadenceAndPlacement) {
  for (bool field : {false, true}) {
    Random random(11);
    AmbientParticles list(random);
    list.sprites.desertWinds = {strip(12, 40, 20, 1, 1), strip(12, 48, 24, 1, 2)};
    AmbientFrame f = desertFrame();
    f.desertWindOnField = field;
    const int cap = field ? 5 : 8;
    int peak = 0;
    for (int step = 0; step < 3000; ++step) {
      // New streaks are appended, so everything from this old size on was spawned in this step and
      // still has its starting values.
      const size_t before = list.particles.size();
      list.updateDesertWind(0.016, f);
      for (size_t i = before; i < list.particles.size(); ++i) {
        const Particle& p = list.particles[i];
        // With a view of 800 px from x 200, streaks may start between 200 - 200 = 0 and 1000 + 120
        // = 1120.
        EXPECT_GE(p.x, f.view.x - 0.25 * f.view.w);
        EXPECT_LE(p.x, f.view.right() + 0.15 * f.view.w);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, f.worldHeight);
        EXPECT_GE(p.vx, field ? 88 : 120);
        EXPECT_LE(p.vx, field ? 160 : 220);
        EXPECT_LT(p.frameIndex, 12);
        EXPECT_DOUBLE_EQ(p.alpha, field ? 0.58 : 0.8);
      }
      // Long-lived streaks pile up against the cap.
      for (size_t i = before; i < list.particles.size(); ++i) list.particles[i].life = 1e9;
      list.update(0.016, f);
      peak = std::max(peak, list.count("desert_wind"));
      ASSERT_LE(list.count("desert_wind"), cap);
    }
    // The assertion in the loop shows that the cap is never passed; this one shows that it is
    // reached.
    EXPECT_EQ(peak, cap);
    // At the cap the timer waits its own span before looking again.
    while (list.count("desert_wind") < cap) list.updateDesertWind(0.016, f);
    // A step of 100 s is far longer than the longest span of 1.7 s, so the timer must expire in
    // this call. The overshoot is not taken off the new span, or the timer would end below its
    // lower limit.
    list.updateDesertWind(100, f);  // timer ran out: at the cap
    EXPECT_GE(list.desertWindTimer(), field ? 0.8 : 0.45);
    EXPECT_LE(list.desertWindTimer(), field ? 1.7 : 1.05);
  }
}

TEST(AmbientParticles, NoLoadedSpriteSpawnsNothingAndTheTimerRetries) {
  Random random(12);
  AmbientParticles list(random);
  AmbientFrame f = desertFrame();
  list.updateDesertWind(0.1, f);
  EXPECT_TRUE(list.particles.empty());
  // A timer above zero means that the next try waits out a span instead of coming on every step.
  EXPECT_GT(list.desertWindTimer(), 0);
  AmbientFrame arena = arenaFrame();
  EXPECT_FALSE(list.spawnQwiboutWindParticle(6, arena));
  EXPECT_FALSE(list.spawnQwiboutFogParticle(arena));
  EXPECT_FALSE(list.spawnQwiboutDeathExplosion(10, 10, arena));
  EXPECT_FALSE(list.spawnExpeditionParrotHitEffect(10, 10, arena));
  EXPECT_FALSE(list.spawnQwiboutFootDust(10, 10, 1, 0, 5, arena));
  EXPECT_TRUE(list.particles.empty());
}

// Speed and alpha grow with the strength's share of 12, and the sign gives the direction. Strength
// 3 has a share of 0.25, so its speed lies between 92 and 120 and its alpha is 0.405. It also uses
// sheet 3, as the second sheet is not loaded.
TEST(AmbientParticles, ArenaWindFollowsItsStrength) {
  Random random(13);
  AmbientParticles list(random);
  // Five strengths of sheet, the second not loaded.
  list.sprites.qwiboutWinds = {strip(6, 32, 16, 1, 1), std::nullopt, strip(6, 48, 16, 1, 3), strip(6, 64, 16, 1, 4),
                               strip(6, 80, 16, 1, 5)};
  AmbientFrame f = arenaFrame();
  const struct {
    double strength;
    uint32_t sheet;
    double dir;
  } cases[] = {{12, 5, 1}, {-12, 5, -1}, {3, 3, 1}, {-6, 3, -1}, {1, 1, 1}, {12.4, 5, 1}};
  for (const auto& c : cases) {
    list.particles.clear();
    ASSERT_TRUE(list.spawnQwiboutWindParticle(c.strength, f)) << c.strength;
    const Particle& p = list.particles[0];
    // The strength is rounded first, so 12.4 counts as 12 and its share stays at 1.
    const double s = std::fabs(std::round(c.strength)) / 12;
    EXPECT_EQ(p.sprite.value, c.sheet) << c.strength;
    EXPECT_EQ(p.vx > 0, c.dir > 0);
    EXPECT_EQ(p.flipX, c.dir < 0);
    EXPECT_GE(std::fabs(p.vx), 56 + 144 * s);
    EXPECT_LE(std::fabs(p.vx), 56 + 144 * s + 28);
    EXPECT_NEAR(p.alpha, 0.3 + 0.42 * s, 1e-9);
    const double w = p.frameWidth * *p.scale;
    // Wind starts at least 72 px outside the arena, or 0.65 of its drawn width if that is more, so
    // that a wide streak does not pop up inside it.
    const double out = std::max(72.0, 0.65 * w);
    EXPECT_NEAR(p.x, c.dir > 0 ? f.arena.x - out : f.arena.right() + out, 1e-9);
    // It lives until it has crossed, then dies beyond the far side.
    list.update(0.016, f);
    EXPECT_EQ(list.particles.size(), 1u);
  }
  list.particles.clear();
  EXPECT_FALSE(list.spawnQwiboutWindParticle(0, f));
  list.spawnQwiboutWindParticle(8, f);
  list.spawnQwiboutWindParticle(-8, f);
  // The plain particle shows that clearing goes by kind: both winds go, whatever their direction,
  // and it stays.
  list.particles.push_back(kind(""));
  list.clearQwiboutWindParticles();
  ASSERT_EQ(list.particles.size(), 1u);
  EXPECT_TRUE(list.particles[0].effectType.empty());
}

TEST(AmbientParticles, FogBanksCrossTheArenaOnDistinctRowsUpToFour) {
  Random random(14);
  AmbientParticles list(random);
  // Five rows for at most four banks leave a free row whenever a new bank may start.
  list.sprites.qwiboutFog = strip(1, 96, 32, 5);
  AmbientFrame f = arenaFrame();
  int peak = 0;
  // 6000 steps of 0.05 s cover 300 s, time enough for banks to cross, leave and be replaced.
  for (int step = 0; step < 6000; ++step) {
    list.updateQwiboutFog(0.05, f);
    list.update(0.05, f);
    const int n = list.count("qwibout_fog");
    peak = std::max(peak, n);
    ASSERT_LE(n, 4);
    for (size_t i = 0; i < list.particles.size(); ++i) {
      const Particle& a = list.particles[i];
      EXPECT_GE(a.baseY, 120);
      EXPECT_LE(a.baseY, 0.7 * f.worldHeight);
      // The bank bobs around baseY by at most 8 px, so baseY carries the placement limits, here
      // 120 to 630, and not the moving y.
      EXPECT_LE(std::fabs(a.y - a.baseY), 8 + 1e-9);
      for (size_t j = i + 1; j < list.particles.size(); ++j) EXPECT_NE(a.sourceY, list.particles[j].sourceY);
    }
  }
  EXPECT_EQ(peak, 4);
}

TEST(AmbientParticles, OneShotSpritesPlayOnceInsideTheWorld) {
  Random random(15);
  AmbientParticles list(random);
  list.sprites.explosion = strip(8, 32, 32);
  list.sprites.hit = strip(5, 32, 32);
  list.sprites.stormChain = strip(6, 64, 64);
  list.sprites.parrotHit = strip(8, 32, 32);
  AmbientFrame f = arenaFrame();
  const struct {
    const char* kind;
    double frameTime, scale, alpha;
    int frames;
  } cases[] = {{"qwibout_death_explosion", 0.095, 4.4, 0.95, 8},
               {"qwibout_hit_effect", 0.065, 2.9, 0.92, 5},
               {"expedition_storm_chain", 0.055, 0.5, 0.96, 6},
               {"expedition_parrot_hit", 0.075, 2, 0.95, 8}};
  for (const auto& c : cases) {
    list.particles.clear();
    // A std::string makes the comparisons below compare text; two const char pointers would
    // compare addresses.
    const std::string kindName = c.kind;
    // The point -50, 5000 lies outside the 1600 by 900 world on both axes, so each spawn has to
    // pull it in, to x 16 to 32 and y 868 to 884.
    if (kindName == "qwibout_death_explosion") list.spawnQwiboutDeathExplosion(-50, 5000, f);
    if (kindName == "qwibout_hit_effect") list.spawnQwiboutHitEffect(-50, 5000, 0.7, f);
    if (kindName == "expedition_storm_chain") list.spawnExpeditionStormChainEffect(-50, 5000, f);
    if (kindName == "expedition_parrot_hit") list.spawnExpeditionParrotHitEffect(-50, 5000, f);
    ASSERT_EQ(list.particles.size(), 1u) << c.kind;
    const Particle& p = list.particles[0];
    EXPECT_EQ(p.effectType, kindName);
    EXPECT_DOUBLE_EQ(*p.scale, c.scale);
    EXPECT_DOUBLE_EQ(p.alpha, c.alpha);
    // Life is 0.03 to 0.04 s longer than the animation, so the last frame ends the effect and not
    // the life timer: eight frames of 0.095 s take 0.76 s against a life of at least 0.79 s.
    EXPECT_GE(p.life, c.frames * c.frameTime + 0.03);
    EXPECT_LE(p.life, c.frames * c.frameTime + 0.04);
    EXPECT_GE(p.x, 16);
    EXPECT_LE(p.x, 32);
    EXPECT_GE(f.worldHeight - p.y, 16);
    EXPECT_LE(f.worldHeight - p.y, 32);
    // It lasts its frames and not one step past the last.
    int steps = 0;
    // The limit of 1000 steps makes an effect that does not end fail the check below instead of
    // hanging the test.
    while (!list.particles.empty() && steps < 1000) {
      list.update(0.005, f);
      ++steps;
    }
    // The tolerance is a little more than one 0.005 s step, since rounding in the summed timer can
    // shift the end by a step.
    EXPECT_NEAR(steps * 0.005, c.frames * c.frameTime, 0.006) << c.kind;
  }
}

// Power is held between 1 and 10: 40 gives the frame time of 10, and -3 that of 1.
TEST(AmbientParticles, FootDustFliesAgainstTheWalkAndQuickensWithPower) {
  Random random(16);
  AmbientParticles list(random);
  list.sprites.footDust = strip(5, 16, 16);
  AmbientFrame f = arenaFrame();
  const struct {
    double power, frameTime;
  } cases[] = {{1, 0.089}, {10, 0.062}, {40, 0.062}, {-3, 0.089}};
  for (const auto& c : cases) {
    list.particles.clear();
    ASSERT_TRUE(list.spawnQwiboutFootDust(400, 400, 3, -4, c.power, f));
    const Particle& p = list.particles[0];
    EXPECT_NEAR(p.frameDuration, c.frameTime, 1e-9) << c.power;
    EXPECT_LT(p.vx, 0);
    EXPECT_GT(p.vy, 0);
    // A walk of 3, -4 throws dust along -3, 4, so vx / vy is -0.75. The ratio is tight because the
    // speed may vary but the direction may not.
    EXPECT_NEAR(p.vx / p.vy, -0.75, 1e-9);
  }
}

}  // namespace
}  // namespace qwib
