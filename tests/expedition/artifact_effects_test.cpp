/*
 * Checks the arithmetic of artifact effects: the damage multiplier of a strike, the recovery
 * factor at low health, and the chain that carries a hit to nearby enemies. Copies of an artifact
 * are first turned into a power, which the effect functions then take together with the state of
 * the strike. The chain works in two stages, a pulse that says whether and how strongly it fires,
 * then its application, which changes the enemies' health in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/expedition/artifact_effects.h"
#include "tests/expedition/enemy_fixture.h"

namespace qwib {
namespace {

ArtifactEffectPower copiesOfEffect(int copies) { return artifactEffectPowerFromCopies(copies); }

TEST(ArtifactStrikeEffects, ConditionalFactorsFollowHealthFirstHitsAndFocus) {
  // The three counts are copies owned. The strike lists the parrot's health and maximum, the
  // target's health and maximum, whether this is the first hit, and the focus hits so far.
  struct Case {
    const char* label;
    int redline, opening, focus;
    ArtifactStrikeState strike;
    double expected;
  };
  // Stands for a maximum that is not known; the opening strike must then give no bonus and leave
  // the factor at 1.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A second copy adds half of the first one's bonus: 1 + 0.24 x 1.5 = 1.36 and 1 + 0.45 x 1.5 =
  // 1.675. Different artifacts multiply, as the last case shows. The cases at 85% and 84% pin the
  // lower edge of the opening strike.
  const Case cases[] = {
      {"no artifacts", 0, 0, 0, {10, 100, 100, 100, true, 5}, 1},
      {"blood beak at 20%", 1, 0, 0, {20, 100, 100, 100, false, 0}, 1.24},
      {"two blood beaks at 10%", 2, 0, 0, {10, 100, 100, 100, false, 0}, 1.36},
      {"blood beak at 45%", 1, 0, 0, {45, 100, 100, 100, false, 0}, 1.12},
      {"blood beak at 70%", 1, 0, 0, {70, 100, 100, 100, false, 0}, 1},
      {"blood beak, unknown maximum", 1, 0, 0, {0, 0, 100, 100, false, 0}, 1},
      {"opening strike on a full target", 0, 1, 0, {100, 100, 100, 100, true, 0}, 1.45},
      {"two openers", 0, 2, 0, {100, 100, 85, 100, true, 0}, 1.675},
      {"opening strike at 84%", 0, 1, 0, {100, 100, 84, 100, true, 0}, 1},
      {"opening strike on a struck target", 0, 1, 0, {100, 100, 100, 100, false, 0}, 1},
      {"opening strike, unknown target maximum", 0, 1, 0, {100, 100, 100, nan, true, 0}, 1},
      {"focus after 3 hits", 0, 0, 1, {100, 100, 50, 100, false, 3}, 1.12},
      {"focus is capped at 7", 0, 0, 2, {100, 100, 50, 100, false, 12}, 1 + 0.04 * 7 * 1.5},
      {"all three", 1, 1, 1, {20, 100, 100, 100, true, 1}, 1.24 * 1.45 * 1.04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConditionalArtifactPowers powers;
    powers.redline = copiesOfEffect(c.redline);
    powers.openingStrike = copiesOfEffect(c.opening);
    powers.focusedAssault = copiesOfEffect(c.focus);
    EXPECT_NEAR(conditionalArtifactDamageMultiplier(powers, c.strike), c.expected, 1e-12);
  }
}

TEST(ArtifactStrikeEffects, ResonantRecoveryRisesBelowSixtyPercent) {
  // Pairs of health fraction and factor. The bonus grows in a straight line from 60% down to 20%:
  // at 0.4 it is half way, 1 + 0.5 x 0.2 / 0.4 = 1.25. Below 0.2 it stays at 1.5, even for
  // negative health.
  const std::pair<double, double> oneShell[] = {{1, 1}, {0.6, 1}, {0.4, 1.25}, {0.2, 1.5}, {0, 1.5}, {-3, 1.5}};
  for (const auto& [h, factor] : oneShell) EXPECT_NEAR(resonantRecoveryFactor(copiesOfEffect(1), h), factor, 1e-12) << h;
  EXPECT_NEAR(resonantRecoveryFactor(copiesOfEffect(2), 0.2), 1.75, 1e-12);
  EXPECT_EQ(resonantRecoveryFactor(copiesOfEffect(0), 0), 1);
}

TEST(ArtifactStrikeEffects, StormChainEverySixthHitCarriesToTheNearest) {
  // One locket: 90% to two; two lockets: 100% to three; only every 6th hit.
  EXPECT_FALSE(stormChainPulse(copiesOfEffect(1), 5).active);
  // Zero is a multiple of six too, so a count of no hits has to be ruled out separately.
  EXPECT_FALSE(stormChainPulse(copiesOfEffect(1), 0).active);
  EXPECT_FALSE(stormChainPulse(copiesOfEffect(0), 6).active);
  const StormChainPulse one = stormChainPulse(copiesOfEffect(1), 6);
  EXPECT_TRUE(one.active);
  EXPECT_DOUBLE_EQ(one.damageRatio, 0.9);
  EXPECT_EQ(one.maxTargets, 2);
  const StormChainPulse two = stormChainPulse(copiesOfEffect(2), 12);
  EXPECT_DOUBLE_EQ(two.damageRatio, 1);
  EXPECT_EQ(two.maxTargets, 3);
  // A power built by hand with strength 1.2 gives 0.9 x 1.2 = 1.08, so the ratio may go above 1.
  EXPECT_DOUBLE_EQ(stormChainPulse({1, 1.2, 0}, 6).damageRatio, 1.08);

  std::vector<DungeonEnemy> enemies = {
      fixtureEnemy(1, "ghost", 0, 0),          // struck
      fixtureEnemy(2, "ghost", 100, 0),        // third nearest
      fixtureEnemy(3, "ghost", 30, 40, 50),    // nearest: dies
      fixtureEnemy(4, "ghost", 0, 111),        // out of reach
      fixtureEnemy(5, "ghost", 60, 0),         // second nearest
      fixtureEnemy(6, "ghost", 10, 0, 0),      // dead already
  };
  // The pulse carries 200 x 0.9 = 180. Enemy 3 lies 50 px away and enemy 5 lies 60 px away, so
  // they fill the two places ahead of enemy 2 at 100 px.
  const std::vector<StormChainHit> hits = applyStormChainPulseTo(one, enemies, enemies[0], 200);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].enemy->id, 3u);
  EXPECT_TRUE(hits[0].lethal);
  EXPECT_DOUBLE_EQ(hits[0].damage, 50);  // only the health it had
  EXPECT_EQ(hits[1].enemy->id, 5u);
  EXPECT_DOUBLE_EQ(enemies[4].health, 1000 - 180);
  EXPECT_DOUBLE_EQ(enemies[4].hitFlash, 0.65);
  EXPECT_DOUBLE_EQ(enemies[1].health, 1000);  // the third slot belongs to two lockets
  EXPECT_DOUBLE_EQ(enemies[0].health, 1000);  // the struck enemy is not chained again
  // An inactive pulse yields no hits at all, though enemies are within reach.
  EXPECT_TRUE(applyStormChainPulseTo(stormChainPulse(copiesOfEffect(1), 5), enemies, enemies[0], 200).empty());
}

}  // namespace
}  // namespace qwib
