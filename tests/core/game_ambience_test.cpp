// The ambience in the running game on the fake page: the sandstorm from a save, its golden
// kernels on the desert, creatures made per map, sparkles at the seed machine, and the list
// emptied while the page is hidden.
#include <gtest/gtest.h>

#include "game/ambience/ambient_creatures.h"
#include "game/ambience/ambient_particles.h"
#include "game/ambience/castle_spiders.h"
#include "game/core/game.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/expedition/expedition_combat.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Runs the game on a fake page and checks that its ambience follows the current map, the saved
// game and the page's visibility. Each test builds its own rig from a save, assigns the map
// directly, moves time on with advanceTime in milliseconds and then reads the live state back.
// This helper writes the two storm timers, in seconds, into a desert save and adds the sandstorm
// upgrade only when it is owned. A map change shows in the creature lists only after a further
// time step, so the tests step before they look.
Json desertSave(double remaining, double cooldown, bool owned) {
  Json save = Json::parse(R"({"hasSeenDesertMapIntro": true, "desertUnlocked": true})");
  save["sunflowerUpgrades"] = owned ? Json::parse(R"({"d_unlock_desert_tree": 1, "d_desert_sandstorm": 1})")
                                    : Json::parse(R"({"d_unlock_desert_tree": 1})");
  save["desertSandstormTimeRemaining"] = remaining;
  save["desertSandstormCooldownRemaining"] = cooldown;
  return save;
}

// The 33 s played here outlast a storm held to 30 s, which leaves the cooldown near 840 - 3 = 837,
// inside the bounds checked at the end.
TEST(GameAmbience, ASavedStormBlowsOnTheDesertAndTurnsItsKernelsGolden) {
  SavedGameRig r(desertSave(1e308, 0, true));
  Game& game = *r.game;
  game.currentMap = map_id::kDesertMeadow;
  game.advanceTime(3000);
  EXPECT_TRUE(game.isDesertSandstormActive());
  EXPECT_LE(game.state().desertSandstormTimeRemaining, 30) << "a hostile timer is held to one storm";
  const auto& kernels = game.popcorn().system().getBucket(map_id::kDesertMeadow);
  // An empty bucket would let the loop below pass without checking a kernel.
  ASSERT_FALSE(kernels.empty());
  for (const Popcorn& k : kernels) EXPECT_EQ(k.type, "golden");
  game.advanceTime(30000);
  EXPECT_FALSE(game.isDesertSandstormActive());
  // The storm ended about 3 s ago: the cooldown is running from 840 s.
  EXPECT_GT(game.state().desertSandstormCooldownRemaining, 835);
  EXPECT_LT(game.state().desertSandstormCooldownRemaining, 840);
}

TEST(GameAmbience, AStormTheSaveCannotHaveIsClearedOnTheNextStep) {
  // Both timers hold plausible values, so the missing upgrade alone must be what clears them.
  SavedGameRig r(desertSave(12, 400, false));
  Game& game = *r.game;
  game.advanceTime(100);
  EXPECT_FALSE(game.isDesertSandstormActive());
  EXPECT_EQ(game.state().desertSandstormTimeRemaining, 0);
  EXPECT_EQ(game.state().desertSandstormCooldownRemaining, 0);
}

TEST(GameAmbience, CreaturesAreMadePerMapAndDrift) {
  SavedGameRig r(Json::object());
  Game& game = *r.game;
  game.advanceTime(100);
  const AmbientCreatures& a = game.ambientCreatures();
  EXPECT_EQ(a.lastAmbientSpawnMap, map_id::kMeadow);
  // One butterfly per 110000 square units, rounded down, with at least two: a 1920 by 1080 world
  // gives 2073600 / 110000 = 18.
  const size_t expected = std::max<size_t>(2, static_cast<size_t>(game.worldWidth * game.worldHeight / 110000));
  EXPECT_EQ(a.butterflies.size(), expected);
  EXPECT_FALSE(a.grassBlades.empty());
  // Copied as numbers, because a refers to the live lists and would otherwise be compared with
  // itself.
  const double x0 = a.butterflies[0].x, y0 = a.butterflies[0].y;
  game.advanceTime(2000);
  EXPECT_TRUE(a.butterflies[0].x != x0 || a.butterflies[0].y != y0);
  game.currentMap = map_id::kSacrificeRoom;
  game.advanceTime(100);
  EXPECT_TRUE(a.butterflies.empty());
  EXPECT_TRUE(a.dustMotes.empty());
}

TEST(GameAmbience, SpidersScuttleInTheCastleHallOnly) {
  SavedGameRig r(Json::object());
  Game& game = *r.game;
  game.advanceTime(100);
  EXPECT_TRUE(game.castleSpiders().empty());
  game.currentMap = map_id::kCastle;
  game.advanceTime(100);
  // Stops the test here if the count is wrong, since the next line indexes the list.
  ASSERT_EQ(game.castleSpiders().size(), 3u);
  const double x0 = game.castleSpiders()[0].x, y0 = game.castleSpiders()[0].y;
  game.advanceTime(8000);
  for (const CastleSpider& s : game.castleSpiders()) {
    EXPECT_GE(s.y, CastleSpiders::kTop);
    EXPECT_LE(s.y, CastleSpiders::kBottom);
  }
  EXPECT_TRUE(game.castleSpiders()[0].x != x0 || game.castleSpiders()[0].y != y0);
  game.currentMap = map_id::kMeadow;
  game.advanceTime(100);
  EXPECT_TRUE(game.castleSpiders().empty());
}

TEST(GameAmbience, TheHiddenPageDropsTheParticleBacklog) {
  SavedGameRig r(Json::object());
  Game& game = *r.game;
  game.advanceTime(100);
  game.spawnPlatformParticle(200, 200, "#f1c40f", 0.8);
  ASSERT_EQ(game.ambientParticles().particles.size(), 1u);
  // A short visible step must keep the particle, so the later emptying can be put down to the
  // hidden page.
  game.advanceTime(100);
  ASSERT_EQ(game.ambientParticles().particles.size(), 1u);
  EXPECT_LT(game.ambientParticles().particles[0].y, 200) << "it rises";
  r.page.media.setHidden(true);
  game.advanceTime(300);
  EXPECT_TRUE(game.ambientParticles().particles.empty());
}

TEST(GameAmbience, TheFightsHitsPlayTheirSpritesOnceTheyHaveLoaded) {
  SavedGameRig r(Json::object());
  Game& game = *r.game;
  // Only these two sheets are served; 256 wide at a frame width of 32 makes the 8 frames expected
  // below.
  r.page.images.serveImage("assets/effects/parrot-hit.png", 256, 32);
  r.page.images.serveImage("assets/effects/nest-wind.png", 384, 16);
  ExpeditionCombatHost host;
  game.connectAmbienceToCombat(host);
  ASSERT_TRUE(host.onParrotHit && host.onStormChainHit);
  game.currentMap = map_id::kFloor1;
  host.onParrotHit(300, 200);
  EXPECT_TRUE(game.ambientParticles().particles.empty()) << "its sheet is still loading";
  r.page.images.completeAll();
  host.onParrotHit(300, 200);
  host.onStormChainHit(300, 200);  // its sheet failed to load: nothing
  // One particle accounts for all three hits: the early one was dropped rather than queued, and
  // the storm chain added none.
  ASSERT_EQ(game.ambientParticles().particles.size(), 1u);
  const Particle& p = game.ambientParticles().particles[0];
  EXPECT_EQ(p.effectType, "expedition_parrot_hit");
  EXPECT_EQ(p.mapId, map_id::kFloor1);
  EXPECT_EQ(p.frameCount, 8);
  EXPECT_EQ(p.frameWidth, 32);
  game.advanceTime(1000);
  EXPECT_TRUE(game.ambientParticles().particles.empty()) << "it played once";
}

}  // namespace
}  // namespace qwib
