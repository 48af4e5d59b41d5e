/*
 * Checks the short-lived list of effects left by the parrot's hits. Recording a hit drops expired
 * entries, then either folds it into a recent effect on the same enemy and returns false, or
 * appends a new one and returns true.
 */
#include "game/expedition/parrot_hit_effects.h"

#include <gtest/gtest.h>

namespace qwib {
namespace {

ParrotHitEffect parrotHitOn(EnemyId enemy, double time, bool lethal = false) {
  ParrotHitEffect hit;
  hit.enemyId = enemy;
  hit.time = time;
  hit.lethal = lethal;
  hit.x = 10.0 * enemy;
  return hit;
}

TEST(ParrotHitEffects, AHitOnTheSameEnemyWithinEightyMsFoldsIntoItsEffect) {
  ParrotHitEffects effects;
  EXPECT_TRUE(effects.record(parrotHitOn(1, 0.0)));
  EXPECT_FALSE(effects.record(parrotHitOn(1, 0.05, true)));
  ASSERT_EQ(effects.entries().size(), 1u);
  EXPECT_TRUE(effects.entries()[0].lethal) << "the lethal flag survives the fold";
  EXPECT_FALSE(effects.record(parrotHitOn(1, 0.07)));
  EXPECT_TRUE(effects.entries()[0].lethal);

  EXPECT_TRUE(effects.record(parrotHitOn(2, 0.05))) << "another enemy gets its own";
  // The window runs from the effect's first hit at 0, not from the fold at 0.07, so 0.09 is
  // already too late.
  EXPECT_TRUE(effects.record(parrotHitOn(1, 0.09)));
  EXPECT_EQ(effects.entries().size(), 3u);

  // Older than 260 ms: gone before the next hit is looked at.
  EXPECT_TRUE(effects.record(parrotHitOn(3, 0.3)));
  // At 0.3 the entry from 0 has gone, while those from 0.05 and 0.09 are 0.25 and 0.21 old and
  // stay beside the new one.
  ASSERT_EQ(effects.entries().size(), 3u);
  EXPECT_EQ(effects.entries()[0].enemyId, 2u);
  effects.prune(0.6);
  EXPECT_TRUE(effects.entries().empty());
}

TEST(ParrotHitEffects, HoldsEighteenDroppingTheOldest) {
  ParrotHitEffects effects;
  for (EnemyId id = 1; id <= 20; ++id) EXPECT_TRUE(effects.record(parrotHitOn(id, 0.001 * id)));
  ASSERT_EQ(effects.entries().size(), ParrotHitEffects::kCapacity);
  EXPECT_EQ(effects.entries().front().enemyId, 3u);
  EXPECT_EQ(effects.entries().back().enemyId, 20u);
}

}  // namespace
}  // namespace qwib
