/*
 * Runs the dungeon enemy runtime against a fake floor to check leashing, the thinning of far
 * enemies' steps, and respawning. A test adds enemies to the floor, builds a runtime on it and
 * calls run(), which moves the fake clock and the runtime forward together. Regular enemies count
 * down a timer held in their own record, while bosses return on a deadline stored by the host
 * under their respawn key. Tests change the floor's fields between runs and read the outcome from
 * the enemy list, the counters and the recorded texts.
 */
#include "game/expedition/dungeon_enemy_runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/expedition/run_parrot.h"
#include "tests/expedition/enemy_fixture.h"

namespace qwib {
namespace {

// The floor around the runtime: an open 4000 x 4000 map, a parrot, deadlines on a fake clock.
class RuntimeFloor : public DungeonEnemyRuntimeHost {
 public:
  std::vector<DungeonEnemy> list;
  std::optional<RunParrot> bird;
  Rect bounds{0, 0, 4000, 4000};
  Random rng{3};
  std::string key = "run:1";
  double reqwibs = 0;
  double nowS = 0;  // the deadlines' clock
  std::map<std::string, double> deadlines;
  bool spawnBlocked = false;
  // Zero stands for none. It cannot match an enemy made by add(), whose ids start at 1.
  EnemyId attacked = 0;  // the enemy the parrot is attacking
  int bossPaid = 0, regularPaid = 0;
  std::vector<std::string> texts;

  std::vector<DungeonEnemy>& enemyList() override { return list; }
  RunParrot* parrot() override { return bird ? &*bird : nullptr; }
  const Rect& floorBounds() const override { return bounds; }
  QuadtreeRange quadtreeBoundary() const override { return {2000, 2000, 2128, 2128}; }
  std::span<const Rect> obstacles() const override { return {}; }
  uint32_t obstaclesRevision() const override { return 1; }
  Random& random() override { return rng; }
  const std::string& runKey() const override { return key; }
  double parrotReqwibCount() const override { return reqwibs; }
  void reconcileBossState() override {}
  void queueParrotDamage(double, double, double) override {}
  void applyCobraVenom(double) override {}
  bool advanceParrotDamageBatch(double) override { return false; }
  bool parrotDamageBatchReady() const override { return false; }
  void flushParrotDamageBatch() override {}
  double parrotDamageTakenMultiplier() const override { return 1; }
  bool parrotTargets(EnemyId id) const override { return attacked == id; }
  bool parrotAttacks(EnemyId id) const override { return attacked == id; }
  void forgetParrotTarget(EnemyId id) override {
    if (attacked == id) attacked = 0;
  }
  void grantBossKillRewards(DungeonEnemy&) override { ++bossPaid; }
  void grantRegularKillRewards(DungeonEnemy&) override { ++regularPaid; }
  // The deadline is an absolute time on the fake clock, kept outside the enemy's record, and a
  // second call for the same key replaces it.
  void setEnemyRespawnCooldown(DungeonEnemy& e, double seconds) override { deadlines[e.respawnKey] = nowS + seconds; }
  // A key without a deadline counts as due, and one that has passed is held at 0: a deadline of
  // 480 read at 481 gives 0, not -1.
  double enemyRespawnTimeRemaining(DungeonEnemy& e) override {
    const auto it = deadlines.find(e.respawnKey);
    return it == deadlines.end() ? 0 : std::max(0.0, it->second - nowS);
  }
  void clearEnemyRespawnCooldown(DungeonEnemy& e) override { deadlines.erase(e.respawnKey); }
  bool collisionSafeSpawnPoint(double x, double y, Vec2& out) override {
    if (spawnBlocked) return false;
    out = {x, y};
    return true;
  }
  void showEnemyText(const DungeonEnemy&, std::string_view k, double, std::string_view, double) override {
    texts.emplace_back(k);
  }
  void showHealNumber(const DungeonEnemy&, double) override {}
  void syncExitPortal() override {}
  void rerollShiny(DungeonEnemy&) override {}

  // The returned reference points into the vector, so a later add() may invalidate it. The tests
  // finish with it before adding more, or go through list[0].
  DungeonEnemy& add(std::string type, double x, double y, bool boss = false) {
    DungeonEnemy e = fixtureEnemy(static_cast<EnemyId>(list.size() + 1), std::move(type), x, y, 500);
    e.speed = 60;
    e.attack = 5;
    e.isBoss = boss;
    if (boss) e.respawnKey = "boss:6:1:primary";
    list.push_back(e);
    return list.back();
  }
  // Steps of 1/60 s; the deadlines' clock moves with them.
  void run(DungeonEnemyRuntime& runtime, double seconds, Vec2 player) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
      // The clock moves first, so a deadline that falls within this step is already due when the
      // runtime asks for the time left.
      nowS += 1.0 / 60;
      runtime.update(1.0 / 60, player.x, player.y);
    }
  }
};

TEST(DungeonEnemyRuntime, ABossPulledFarFromHomeHealsAndWalksBackWhereTheParrotCannotTakeIt) {
  RuntimeFloor floor;
  floor.bird.emplace();
  floor.bird->x = 3000;
  floor.bird->y = 3000;
  DungeonEnemy& boss = floor.add("skeleton-warrior", 1000, 1000, true);
  boss.x = 1500;  // 500 px from home, beyond 420
  boss.health = 100;
  DungeonEnemyRuntime runtime(floor);
  // One step is enough both to start the leash and to refill the health to its maximum of 500; the
  // healing does not wait for the walk home.
  floor.run(runtime, 1.0 / 60, {3000, 3000});
  EXPECT_TRUE(floor.list[0].isLeashing);
  EXPECT_EQ(floor.list[0].health, 500);
  // Ten seconds cover the 500 px to home at any pace of 50 px/s or more. The exact comparison
  // below then needs the boss to end precisely on its home point.
  floor.run(runtime, 10, {3000, 3000});
  EXPECT_FALSE(floor.list[0].isLeashing);
  EXPECT_DOUBLE_EQ(floor.list[0].x, 1000);
  EXPECT_DOUBLE_EQ(floor.list[0].y, 1000);
}

TEST(DungeonEnemyRuntime, AHurtBossLeftAloneLeashesButNotWhileTheParrotAttacksIt) {
  for (const bool attacked : {false, true}) {
    RuntimeFloor floor;
    floor.bird.emplace();
    floor.bird->x = 1400;  // 400 px from the boss: beyond max(180, 1.75 x range)
    floor.bird->y = 1000;
    // The boss stands at home, so the distance rule cannot apply. What is left to trigger the
    // leash is being hurt, at 200 of 500 health, with the parrot out of range and not attacking.
    DungeonEnemy& boss = floor.add("skeleton-warrior", 1000, 1000, true);
    boss.health = 200;
    if (attacked) floor.attacked = boss.id;
    DungeonEnemyRuntime runtime(floor);
    EXPECT_EQ(runtime.shouldStartBossLeash(floor.list[0], &*floor.bird), !attacked) << attacked;
  }
}

TEST(DungeonEnemyRuntime, FarEnemiesActOnEveryFourthStepWithACrowdButTheirCooldownRunsEachStep) {
  RuntimeFloor floor;
  // Three rows of ten, 150 px apart, near the lower left of the map. The player used below stands
  // in the opposite corner, so the whole crowd counts as far.
  for (int i = 0; i < 30; ++i) floor.add("skeleton-warrior", 200 + 150 * (i % 10), 3500 - 150 * (i / 10));
  for (DungeonEnemy& e : floor.list) e.attackCooldown = 1;
  // One of them strayed 400 px from home: acting, it walks back at 1.1 x 60 px/s.
  floor.list[0].x += 400;
  const double strayedX = floor.list[0].x;
  DungeonEnemyRuntime runtime(floor);
  floor.run(runtime, 1, {3900, 100});  // nobody near the player, no parrot
  const double walked = strayedX - floor.list[0].x;
  // At full rate the walk would cover 66 px in this second. Acting on 15 of the 60 steps at 1.1 px
  // each gives 16.5 px, and the tolerance of 3 allows for which steps those are.
  EXPECT_NEAR(walked, 66.0 / 4, 3);  // a quarter of the steps
  // 60 steps of 1/30 s of combat time each: the cooldowns ran out exactly once, not twice as fast.
  floor.list[1].attackCooldown = 1;
  // A quarter of a second is 15 steps of 1/30 s of combat time, which take 0.5 off the cooldown of
  // 1. Were it counted only on acting steps, far less would be gone.
  floor.run(runtime, 0.25, {3900, 100});
  EXPECT_NEAR(floor.list[1].attackCooldown, 0.5, 1e-9);
}

TEST(DungeonEnemyRuntime, ARegularEnemyRespawnsAboutTenSecondsAfterDeathAndABlockedSpotWaits) {
  struct Case {
    double reqwibs;
    double low, high;  // the respawn delay's range
  };
  // Two Reqwibs halve the delay: the range of 8 to 12 seconds becomes 4 to 6.
  for (const Case c : {Case{0, 8, 12}, Case{2, 4, 6}}) {
    RuntimeFloor floor;
    floor.reqwibs = c.reqwibs;
    floor.add("ghoul", 1000, 1000);
    DungeonEnemyRuntime runtime(floor);
    floor.list[0].health = 0;
    floor.run(runtime, 1.0 / 60, {3900, 3900});
    EXPECT_EQ(floor.regularPaid, 1);
    const double delay = floor.list[0].respawnTimer;
    // The lower limit is loosened a little because the timer may already have lost some time when
    // it is read.
    EXPECT_GE(delay, c.low - 0.05);
    EXPECT_LE(delay, c.high);
    floor.run(runtime, delay + 0.1, {3900, 3900});
    EXPECT_TRUE(floor.list[0].isAlive()) << c.reqwibs;
    EXPECT_EQ(floor.list[0].health, floor.list[0].maxHealth);
    EXPECT_EQ(floor.regularPaid, 1);  // paid once
  }
  RuntimeFloor blocked;
  blocked.add("ghoul", 1000, 1000);
  DungeonEnemyRuntime runtime(blocked);
  blocked.list[0].health = 0;
  blocked.spawnBlocked = true;
  // Thirteen seconds is longer than the longest delay of 12, so the respawn has come due and been
  // refused at least once.
  blocked.run(runtime, 13, {3900, 3900});
  EXPECT_TRUE(blocked.list[0].isDead());
  EXPECT_LE(blocked.list[0].respawnTimer, 1);  // retried each second
  blocked.spawnBlocked = false;
  // The wait between tries is at most a second, so 1.1 s is sure to include the next one.
  blocked.run(runtime, 1.1, {3900, 3900});
  EXPECT_TRUE(blocked.list[0].isAlive());
}

TEST(DungeonEnemyRuntime, ADeadBossIsPaidOnceAndComesBackOnItsStoredDeadline) {
  RuntimeFloor floor;
  floor.add("skeleton-warrior", 1000, 1000, true);
  DungeonEnemyRuntime runtime(floor);
  floor.list[0].health = 0;
  floor.run(runtime, 1, {3900, 3900});
  EXPECT_EQ(floor.bossPaid, 1);
  // One second of the 480 has already run, which leaves 479.
  EXPECT_NEAR(floor.deadlines.at("boss:6:1:primary") - floor.nowS, 479, 0.1);
  EXPECT_EQ(floor.texts, std::vector<std::string>{"misc.bossDown"});
  // Only the fake clock jumps; the runtime gets no steps for it. About one second then remains,
  // and the two seconds below pass it.
  floor.nowS += 478;  // the deadline runs on its own clock (a reload keeps it)
  floor.run(runtime, 2, {3900, 3900});
  EXPECT_TRUE(floor.list[0].isAlive());
  EXPECT_EQ(floor.bossPaid, 1);
  EXPECT_EQ(floor.texts.back(), "misc.bossRespawned");
  // The deadline has to be erased on return, since a stale one would still be on record at the
  // boss's next death.
  EXPECT_EQ(floor.deadlines.count("boss:6:1:primary"), 0u);
}

}  // namespace
}  // namespace qwib
