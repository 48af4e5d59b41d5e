/*
 * Steps boss and special-enemy patterns against a fake host and checks their phases, blows, spawns
 * and cooldowns. The patterns ask the host about the parrot, the walls and other enemies, and hand
 * it damage and new enemies, which it records for the tests to read. New enemies wait in a
 * separate list until the step is over and then join the crowd, which can move the crowd in
 * memory. A step carries real time and combat time, the second twice as long, so a duration in
 * combat seconds needs half as many seconds of run().
 */
#include "game/expedition/boss_patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/expedition/enemy_catalog.h"
#include "game/expedition/enemy_combat_ranges.h"
#include "game/expedition/parrot_tactics.h"

namespace qwib {
namespace {

// One call of queueParrotDamage as the pattern made it; the parrot itself loses no health here.
struct Blow {
  double damage, stun, hitCooldown;
};

// Straight moves, walls as rectangles, blows recorded; new enemies join the crowd when flushed.
class FakeBossHost : public BossPatternHost {
 public:
  RunParrot parrot;
  // When false, livingParrot() returns null, which is how the patterns learn that the parrot is
  // dead.
  bool parrotAlive = true;
  // The one answer given for every enemy when a pattern asks whether the parrot can reach it.
  bool reachable = true;
  Rect runBounds{0, 0, 4000, 4000};
  std::vector<Rect> walls;
  Random rng{7};
  std::vector<DungeonEnemy> crowd;
  // Kept apart from the crowd because a pattern adds enemies while it holds a reference into the
  // crowd; growing that vector in mid-step could leave the reference dangling.
  std::vector<DungeonEnemy> added;
  std::vector<Blow> blows;
  // Starts far above the fixture's own ids, which count from 1, so that spawned enemies do not
  // share an id with those made by make().
  EnemyId nextId = 1000;

  RunParrot* livingParrot() override { return parrotAlive ? &parrot : nullptr; }
  bool parrotTargets(const DungeonEnemy&) const override { return false; }
  Vec2 playerPosition() const override { return {parrot.x, parrot.y}; }
  const Rect& bounds() const override { return runBounds; }
  Random& random() override { return rng; }
  // A neutral factor, so the expected blows are plainly the enemy's attack times the factor of the
  // move.
  double damageTakenMultiplier() const override { return 1; }
  void queueParrotDamage(double damage, double stun, double hitCooldown) override {
    blows.push_back({damage, stun, hitCooldown});
  }
  void applyCobraVenom(double) override {}
  // Aims 2 px inside the range so that an enemy that has arrived is within it and not right on its
  // edge.
  bool chaseParrot(DungeonEnemy& e, double range, double speed, double dt) override {
    return moveToward(e, {parrot.x, parrot.y}, range - 2, speed, dt);
  }
  // Walks straight at the target and ignores walls. The step is cut so as not to pass the stop
  // distance: at speed 60 and dt 0.02 it is 1.2 px, or less when less remains.
  bool moveToward(DungeonEnemy& e, Vec2 target, double stop, double speed, double dt) override {
    const double d = std::hypot(target.x - e.x, target.y - e.y);
    const double step = std::min(speed * dt, d - stop);
    // Written as a negation so that a NaN step is refused as well. With a stop of zero or more it
    // also returns before the division below when the enemy stands on the target.
    if (!(step > 0)) return false;
    e.x += (target.x - e.x) / d * step;
    e.y += (target.y - e.y) / d * step;
    return true;
  }
  // Reports a walk under way but moves nothing, so an enemy sent home stays where it is.
  bool walkHome(DungeonEnemy&, double, double) override { return true; }
  std::span<DungeonEnemy> enemies() override { return crowd; }
  void showHealNumber(const DungeonEnemy&, double) override {}
  BossPatternHost* bossPatterns() override { return this; }

  std::optional<Vec2> wallImpact(Vec2 a, Vec2 b, double margin) const override {
    return getProjectileWallImpact(walls, a, b, margin);
  }
  bool isWalkable(Vec2 p) const override {
    // The edge of the bounds still counts as walkable, while the edge of a wall below counts as
    // blocked.
    if (p.x < runBounds.left || p.x > runBounds.right || p.y < runBounds.top || p.y > runBounds.bottom) return false;
    for (const Rect& r : walls)
      if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return false;
    return true;
  }
  bool reachableByParrotCommand(const DungeonEnemy&) const override { return reachable; }
  // Searches the crowd alone; an enemy added during this step is found by id only after flush().
  DungeonEnemy* enemyById(EnemyId id) override {
    for (DungeonEnemy& e : crowd)
      if (e.id == id) return &e;
    return nullptr;
  }
  EnemyId addEnemy(DungeonEnemy e) override {
    // Replaces whatever id the pattern set, so ids of spawned enemies come from the host's
    // counter.
    e.id = nextId++;
    added.push_back(std::move(e));
    return added.back().id;
  }
  std::span<DungeonEnemy> pendingEnemies() override { return added; }
  bool makeSpawnedEnemy(std::string_view type, Vec2 at, DungeonEnemy& out) override {
    out = DungeonEnemy();
    out.type = std::string(type);
    out.family = enemyFamilyOf(out.type);
    out.x = at.x;
    out.y = at.y;
    out.health = out.maxHealth = 50;
    // Rewards are deliberately not zero: the test of the mummies can then show that the pattern
    // itself takes them away.
    out.xpReward = out.skillPointReward = 9;
    return true;
  }
  std::string enemyDisplayName(std::string_view key, bool shiny) override {
    return (shiny ? "Shiny " : "") + std::string(key);
  }

  // The step loop's end: what the patterns added joins the floor.
  void flush() {
    for (DungeonEnemy& e : added) crowd.push_back(std::move(e));
    added.clear();
  }
};

class BossPatterns : public ::testing::Test {
 protected:
  FakeBossHost host;
  EnemyId nextId = 1;

  // Health 1000 and attack 20 are the base for the numbers below: a factor of 1.35 means a blow of
  // 27, and setting health to 400 means 40%. Position, origin and group centre coincide.
  DungeonEnemy make(std::string type, bool boss = false, double x = 1000, double y = 1000) {
    DungeonEnemy e;
    e.id = nextId++;
    e.type = std::move(type);
    e.family = enemyFamilyOf(e.type);
    e.attackRange = getEnemyAttackRange(e.type);
    e.isBoss = boss;
    e.x = e.originalX = e.groupCenterX = x;
    e.y = e.originalY = e.groupCenterY = y;
    e.health = e.maxHealth = 1000;
    e.attack = 20;
    e.speed = 60;
    initEnemyBehaviourState(e, host.rng);
    return e;
  }
  void placeParrot(double x, double y) {
    host.parrot.x = x;
    host.parrot.y = y;
  }
  // Steps every enemy of the crowd `seconds` long in real time (combat time twice that).
  void run(double seconds, double dt = 0.01) {
    // The small margin absorbs rounding in the summed time, which could otherwise add a step.
    // run(0.5) makes 50 steps of 0.01, or 1.0 s of combat time.
    for (double t = 0; t < seconds - 1e-9; t += dt) {
      // The dead are skipped. Enemies added by a step join after the whole crowd has moved, so
      // they take their own first step in the next round.
      for (size_t i = 0; i < host.crowd.size(); ++i) {
        if (host.crowd[i].isAlive()) runEnemyBehaviour(host.crowd[i], host, dt, 2 * dt);
      }
      host.flush();
    }
  }
  // The reference holds only until the crowd grows or is cleared. When nothing matches, the test
  // is marked failed and the front enemy is returned merely to have something to return, so the
  // crowd must not be empty.
  DungeonEnemy& first(std::string_view type) {
    for (DungeonEnemy& e : host.crowd)
      if (e.type == type) return e;
    ADD_FAILURE() << "no " << type;
    return host.crowd.front();
  }
  int aliveOfType(std::string_view type) {
    int n = 0;
    for (const DungeonEnemy& e : host.crowd) n += e.type == type && e.isAlive();
    return n;
  }
  // The archivist goes in first, so it is crowd[0] and the five cultists follow it. It already
  // stands at the ritual's centre.
  void setUpRitual() {
    host.crowd.push_back(make("the-archivist", true));
    ensureArchivistCultists(
        host.crowd, {1000, 1000}, host.runBounds, [](Vec2) { return true; }, [this] { return nextId++; }, "Cultist",
        false);
  }
};

// --- floor 9's ritual ---

TEST_F(BossPatterns, TheRitualPlacesFiveCultistsOnTheRingOnceAndNothingAfterTheDefeat) {
  // Placed off the centre so that the pinning checked below has something to move.
  host.crowd.push_back(make("the-archivist", true, 900, 900));
  const auto place = [&](bool defeated) {
    ensureArchivistCultists(
        host.crowd, {1000, 1000}, host.runBounds, [](Vec2) { return true; }, [this] { return nextId++; }, "Cultist",
        defeated);
  };
  // The defeated case comes first, while no cultist exists; the size of 1 then proves that it
  // added none.
  place(true);
  EXPECT_EQ(host.crowd.size(), 1u);
  place(false);
  place(false);  // a second population adds nobody
  ASSERT_EQ(host.crowd.size(), 6u);
  EXPECT_DOUBLE_EQ(host.crowd[0].x, 1000);  // the dormant archivist is pinned to the centre
  // Y grows downward, so the angle of minus a quarter turn is the top of the ring: 1000 - 144 =
  // 856.
  const Vec2 top = archivistRingPoint({1000, 1000}, -std::numbers::pi / 2);
  EXPECT_NEAR(host.crowd[1].x, top.x, 1e-9);
  EXPECT_NEAR(host.crowd[1].y, 1000 - 144, 1e-9);
  for (size_t i = 1; i < host.crowd.size(); ++i) {
    // Each cultist is tied to its archivist by id, and none may be targeted while the ritual
    // waits.
    EXPECT_EQ(host.crowd[i].pattern.cultistArchivistId, host.crowd[0].id);
    EXPECT_EQ(host.crowd[i].groupId, "archivist-cultists-" + std::to_string(host.crowd[0].id));
    EXPECT_FALSE(isValidParrotTarget(host.crowd[i]));
  }
}

TEST_F(BossPatterns, TheArchivistWakesTakesItsFiveSacrificesTransformsAndOnlyThenCanBeHit) {
  setUpRitual();
  placeParrot(1000, 1400);  // 400 px away, out of a click's reach
  // Stays false for the whole test, so the waking further down is owed to distance alone and not
  // to the parrot being able to reach the archivist.
  host.reachable = false;
  run(1);
  EXPECT_EQ(first("the-archivist").archivistPhase, "dormant");

  placeParrot(1000, 1250);  // within 260 px
  run(0.01);
  EXPECT_EQ(first("the-archivist").archivistPhase, "sacrificing");
  EXPECT_EQ(first("cultist").state, EnemyState::Sacrifice);
  run(0.5);  // 1.0 s of combat time: the sacrifice needs 1.05
  EXPECT_EQ(aliveOfType("cultist"), 5);
  // Brings the sacrifice to at least 1.08 s of combat time, past the 1.05 it needs, and all five
  // die together.
  run(0.04);
  EXPECT_EQ(aliveOfType("cultist"), 0);
  EXPECT_EQ(first("the-archivist").pattern.archivistSacrificesReceived, 5);
  EXPECT_TRUE(first("cultist").sacrificed);

  run(0.02);
  // This reference may be kept through the runs below because nothing joins the crowd during the
  // transformation.
  DungeonEnemy& archivist = first("the-archivist");
  EXPECT_EQ(archivist.archivistPhase, "transforming");
  EXPECT_FALSE(isValidParrotTarget(archivist));
  run(1.1);  // 2.2 of the 2.32 s
  EXPECT_EQ(archivist.archivistPhase, "transforming");
  // Takes the total to about 2.36 s of combat time, just past the 2.32 of the transformation.
  run(0.08);
  EXPECT_EQ(archivist.archivistPhase, "active");
  EXPECT_TRUE(isValidParrotTarget(archivist));
}

TEST_F(BossPatterns, ACultistWhoseArchivistIsGoneDiesAtOnceUnsacrificed) {
  setUpRitual();
  // run() steps only the living, so from here on the cultists act alone and find their archivist
  // dead.
  host.crowd[0].health = 0;
  run(0.01);
  EXPECT_EQ(aliveOfType("cultist"), 0);
  EXPECT_FALSE(first("cultist").sacrificed);  // removed with the transient dead, never drawn as sacrificed
}

// The number of marks belongs to the seals spell; the cooldown, in seconds, is what follows a
// finished spell.
struct SpellCase {
  const char* name;
  bool enraged;
  int marks;
  double cooldownAfter;
};

TEST_F(BossPatterns, SpellsAlternateChainsAndSealsWithTheirMarksTimesAndCooldowns) {
  for (const SpellCase c : {SpellCase{"calm", false, 3, 5}, SpellCase{"enraged", true, 4, 3.6}}) {
    SCOPED_TRACE(c.name);
    host.crowd.clear();
    host.blows.clear();
    DungeonEnemy a = make("the-archivist", true);
    a.archivistPhase = "active";
    a.attackCooldown = 100;  // no melee blows in the way
    if (c.enraged) a.health = 400;
    host.crowd.push_back(a);
    placeParrot(1000, 1200);
    const double dt = 0.05;  // a spell runs on min(0.1, dt)
    // Like run() but for the archivist alone. Spells follow the real dt here, so their times
    // compare directly with the seconds given.
    const auto stepFor = [&](double seconds) {
      for (double t = 0; t < seconds - 1e-9; t += dt) runEnemyBehaviour(host.crowd[0], host, dt, 2 * dt);
    };
    DungeonEnemy& archivist = host.crowd[0];
    // With casting true it steps while a spell is under way, with false while there is none, and
    // returns the seconds that took. The limit of 10 s ends the loop should the change not come.
    const auto waitWhile = [&](bool casting) {
      double waited = 0;
      while (archivist.pattern.archivistSpells.spell.empty() == !casting && waited < 10) {
        runEnemyBehaviour(archivist, host, dt, 2 * dt);
        waited += dt;
      }
      return waited;
    };
    // The first cast after its delay (at most 0.8 once enraged).
    EXPECT_NEAR(waitWhile(false), c.enraged ? 0.8 : 2.4, dt + 1e-9);
    ASSERT_EQ(archivist.pattern.archivistSpells.spell, "chains");
    EXPECT_EQ(archivist.archivistAttackMode, "attack2");
    EXPECT_EQ(archivist.pattern.archivistSpells.markCount, 1);
    stepFor(1.6);
    EXPECT_TRUE(host.blows.empty());
    stepFor(0.1);  // 1.65 s: the chain lands on the parrot
    ASSERT_EQ(host.blows.size(), 1u);
    EXPECT_DOUBLE_EQ(host.blows[0].damage, 20 * 1.35);
    EXPECT_DOUBLE_EQ(host.blows[0].stun, 0.12);
    // The wait counts from 1.7 s into the cast, so the chains spell lasts about 2.35 s in all,
    // well beyond its blow.
    EXPECT_NEAR(waitWhile(true), 0.65, dt + 1e-9);
    EXPECT_NEAR(archivist.pattern.archivistSpells.cooldown, c.cooldownAfter, 1e-9);
    EXPECT_DOUBLE_EQ(archivist.attackCooldown, 0.8);
    // The end of the spell replaced the earlier 100 with 0.8. Without raising it again, melee
    // blows would mix with those of the seals and spoil the count.
    archivist.attackCooldown = 100;

    EXPECT_NEAR(waitWhile(false), c.cooldownAfter, dt + 1e-9);
    ASSERT_EQ(archivist.pattern.archivistSpells.spell, "seals");
    EXPECT_EQ(archivist.pattern.archivistSpells.markCount, c.marks);
    // The marks strike in turn at 1.4, 1.74 and 2.08 s, and at 2.42 s for the fourth one when
    // enraged.
    for (int k = 0; k < c.marks; ++k) EXPECT_NEAR(archivist.pattern.archivistSpells.marks[k].hitAt, 1.4 + 0.34 * k, 1e-9);
    // Runs past the last mark at 2.42 s, so each of them has had its chance to hit.
    stepFor(2.6);
    // Only the mark on the parrot itself hits: the others lie 100 px or more away.
    ASSERT_EQ(host.blows.size(), 2u);
    EXPECT_DOUBLE_EQ(host.blows[1].damage, 20 * 0.7);
  }
}

TEST_F(BossPatterns, SpellsAreRefusedOutOfRangeOutOfReachAndCancelledByADeadParrot) {
  DungeonEnemy a = make("the-archivist", true);
  a.archivistPhase = "active";
  a.attackCooldown = 100;
  host.crowd.push_back(a);
  DungeonEnemy& archivist = host.crowd[0];
  placeParrot(1000, 1000 + 600);  // beyond 560 px of its anchor
  // These 2.5 s outlast the first delay of 2.4, so what holds the spell back now is the distance.
  run(2.5, 0.05);
  EXPECT_EQ(archivist.pattern.archivistSpells.spell, "");
  placeParrot(1000, 1200);
  host.reachable = false;
  run(0.5, 0.05);
  EXPECT_EQ(archivist.pattern.archivistSpells.spell, "");
  host.reachable = true;
  // The delay ran out long ago, so a single step starts the cast once range and reach both allow
  // it.
  run(0.05, 0.05);
  ASSERT_EQ(archivist.pattern.archivistSpells.spell, "chains");
  // The death falls in mid-cast, before the chain lands at 1.65 s, so the spell is dropped and no
  // blow is recorded.
  host.parrotAlive = false;
  run(0.05, 0.05);
  EXPECT_EQ(archivist.pattern.archivistSpells.spell, "");
  EXPECT_TRUE(host.blows.empty());
}

TEST_F(BossPatterns, ASpellKeepsTheArchivistUnstunnedAndItsFramesFollowTheMarks) {
  ArchivistSpells s;
  s.markCount = 1;
  s.marks[0].hitAt = 1.65;
  // Pairs of elapsed time and frame. Frame 6 comes at the moment the mark strikes; the earlier
  // ones lead up to it and 11 is still shown well after.
  const std::pair<double, int> frames[] = {{0, 0}, {0.25, 2}, {1.0, 5}, {1.65, 6}, {1.86, 8}, {3, 11}};
  for (const auto& [elapsed, frame] : frames) {
    s.elapsed = elapsed;
    EXPECT_EQ(archivistSpellFrame(s), frame) << elapsed;
  }
  DungeonEnemy a = make("the-archivist", true);
  // The flag and a spell name together make up a cast in progress, set by hand so that no steps
  // are needed.
  a.pattern.hasArchivistSpells = true;
  a.pattern.archivistSpells.spell = "seals";
  a.stunTimer = 0.5;
  keepCastingArchivistUnstunned(a);
  EXPECT_EQ(a.stunTimer, 0);
}

// --- the night guardian ---

TEST_F(BossPatterns, TheGuardianCyclesSlashThrustSlashAscendWithItsHitsAndCooldowns) {
  host.crowd.push_back(make("ice-fire-guardian", true));
  DungeonEnemy& g = host.crowd[0];
  // The guardian measures from a point 90 px above its position, here y 910, and the parrot stands
  // at y 960.
  placeParrot(1000, 1000 - 90 + 50);  // 50 px from its raised anchor
  struct Expect {
    const char* attack;
    std::vector<double> factors;
    double cooldown;
  };
  // A slash comes before each of the two special attacks. Ascend is the one move with two blows,
  // 20 x 0.35 = 7 and then 20 x 1.1 = 22.
  const Expect order[] = {{"slash", {1}, 1.3}, {"thrust", {1.15}, 1.55}, {"slash", {1}, 1.3}, {"ascend", {0.35, 1.1}, 2}};
  for (const Expect& e : order) {
    SCOPED_TRACE(e.attack);
    // Clearing the cooldown lets the next attack start in the very next step, with no waiting
    // between the moves.
    g.attackCooldown = 0;
    host.blows.clear();
    runEnemyBehaviour(g, host, 0.01, 0.02);
    ASSERT_EQ(g.pattern.guardianAttack, e.attack);
    for (int i = 0; i < 200 && !g.pattern.guardianAttack.empty(); ++i) runEnemyBehaviour(g, host, 0.01, 0.02);
    ASSERT_EQ(host.blows.size(), e.factors.size());
    for (size_t k = 0; k < e.factors.size(); ++k) EXPECT_DOUBLE_EQ(host.blows[k].damage, 20 * e.factors[k]);
    EXPECT_NEAR(g.attackCooldown, e.cooldown, 1e-9);
  }
  // Below half health it rages for good: faster frames, shorter cooldowns.
  g.health = 400;
  // Four attacks have completed the cycle, so the next is a slash again: 1.3 x 0.7 = 0.91 s in
  // place of 1.3.
  g.attackCooldown = 0;
  runEnemyBehaviour(g, host, 0.01, 0.02);
  EXPECT_TRUE(g.pattern.guardianEnraged);
  for (int i = 0; i < 200 && !g.pattern.guardianAttack.empty(); ++i) runEnemyBehaviour(g, host, 0.01, 0.02);
  EXPECT_NEAR(g.attackCooldown, 1.3 * 0.7, 1e-9);
}

TEST_F(BossPatterns, AWallBetweenHandsTheGuardianToItsMeleeAndNoAttackStarts) {
  host.crowd.push_back(make("ice-fire-guardian", true));
  DungeonEnemy& g = host.crowd[0];
  placeParrot(1060, 910);
  // The raised anchor is at (1000, 910), level with the parrot at x 1060, so this wall cuts the
  // line between them. False hands the step back to the ordinary melee.
  host.walls.push_back({1020, 880, 1030, 940});
  EXPECT_FALSE(stepGuardianBoss(g, host, 0.02));
  EXPECT_EQ(g.pattern.guardianAttack, "");
}

// --- the night kinds ---

TEST_F(BossPatterns, TheAssassinBlinksBesideTheParrotAfterTwoBladeAttacksAndStrikesOnce) {
  host.crowd.push_back(make("elven-assassin"));
  DungeonEnemy& a = host.crowd[0];
  placeParrot(1120, 1000);
  // Two blade attacks are what makes the blink due; setting the count saves playing them out.
  a.pattern.bladeAttacks = 2;
  ASSERT_TRUE(stepElvenAssassin(a, host, 0.01));
  EXPECT_EQ(a.pattern.nightPhase, "disappear");
  EXPECT_FALSE(isValidParrotTarget(a));
  EXPECT_NEAR(a.pattern.nightCooldown, 5, 1e-9);
  const double landX = a.pattern.nightTargetX;
  EXPECT_LT(landX, 1120);  // on its own side of the parrot
  // While it is gone the assassin cannot be targeted. It reappears at the spot chosen at the
  // start, and the one blow of 23 lands before it returns to the hunt.
  for (int i = 0; i < 120 && a.pattern.nightPhase != "hunt"; ++i) stepElvenAssassin(a, host, 0.01);
  EXPECT_EQ(a.pattern.nightPhase, "hunt");
  EXPECT_NEAR(a.x, landX, 1e-9);
  ASSERT_EQ(host.blows.size(), 1u);
  EXPECT_DOUBLE_EQ(host.blows[0].damage, 20 * 1.15);
  EXPECT_DOUBLE_EQ(a.attackCooldown, 0.65);
}

TEST_F(BossPatterns, TheAssassinRefusesABlinkIntoAWallAndWaitsOneSecond) {
  host.crowd.push_back(make("elven-assassin"));
  DungeonEnemy& a = host.crowd[0];
  placeParrot(1120, 1000);
  a.pattern.bladeAttacks = 2;
  host.walls.push_back({1040, 940, 1110, 1060});  // all around its landing point
  EXPECT_FALSE(stepElvenAssassin(a, host, 0.01));
  EXPECT_EQ(a.pattern.nightPhase, "hunt");
  // A refused blink costs only 1 s instead of the 5 s of one carried out, so the assassin soon
  // tries again.
  EXPECT_DOUBLE_EQ(a.pattern.nightCooldown, 1);
}

// Distance is in px along x from the zombie, and lunges is what the first step must return.
struct LungeCase {
  const char* name;
  double parrotDistance;
  bool otherMidPattern;
  bool lunges;
};

TEST_F(BossPatterns, TheZombieCultistLungesOnlyInItsBandAndAloneThenLandsOneBlow) {
  const LungeCase cases[] = {{"too close", 60, false, false},
                             {"in its band", 150, false, true},
                             {"too far", 260, false, false},
                             {"another pattern near", 150, true, false}};
  for (const LungeCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.crowd.clear();
    host.blows.clear();
    host.crowd.push_back(make("zombie-cultist"));
    if (c.otherMidPattern) {
      // Stands 200 px from the zombie in the middle of its own pattern, which is enough to hold
      // back a lunge that the distance would allow.
      host.crowd.push_back(make("elven-assassin", false, 1200, 1000));
      host.crowd.back().pattern.nightPhase = "fall";
    }
    // Taken only after both enemies are in, since push_back may move the vector's contents.
    DungeonEnemy& z = host.crowd[0];
    placeParrot(1000 + c.parrotDistance, 1000);
    EXPECT_EQ(stepZombieCultist(z, host, 0.01), c.lunges);
    if (!c.lunges) continue;
    for (int i = 0; i < 100 && z.pattern.nightPhase != "hunt"; ++i) stepZombieCultist(z, host, 0.01);
    ASSERT_EQ(host.blows.size(), 1u);
    EXPECT_DOUBLE_EQ(host.blows[0].damage, 20);
    // The lunge has to end where the zombie can strike, not merely somewhere nearer to the parrot.
    EXPECT_LE(std::hypot(z.x - host.parrot.x, z.y - host.parrot.y), getEnemyRetaliationTriggerRange(z));
    EXPECT_DOUBLE_EQ(z.attackCooldown, 0.8);
  }
}

// --- Anubis ---

TEST_F(BossPatterns, AnubisCoffinRaisesAtMostThreeSummonsAndTheyVanishWithHim) {
  host.crowd.push_back(make("anubis", true));
  DungeonEnemy* anubis = &host.crowd[0];
  anubis->pattern.anubisAnkhCooldown = 100;  // only the coffin is ready
  placeParrot(1000, 1200);
  run(0.01);
  // Fetched again after each run, because mummies joining the crowd may have moved Anubis in
  // memory.
  anubis = &host.crowd[0];
  ASSERT_EQ(anubis->pattern.anubisAction, "coffin");
  // 12 emerge frames and 4 open frames of 0.09 s of combat time before the mummies rise.
  run(0.71);
  // Sixteen frames of 0.09 s are 1.44 s of combat time, or 0.72 s of run(). This check falls just
  // short of that and the next 0.02 s passes it.
  EXPECT_EQ(getAnubisActiveSummonCount(host, host.crowd[0].id), 0);
  run(0.02);
  EXPECT_EQ(getAnubisActiveSummonCount(host, host.crowd[0].id), 3);
  for (const DungeonEnemy& m : host.crowd) {
    if (m.type != "mummy") continue;
    EXPECT_TRUE(m.isMinion);
    // The host hands out mummies worth 9 each, so zero here shows that the pattern cleared the
    // rewards and summons cannot be farmed.
    EXPECT_EQ(m.xpReward, 0);
    EXPECT_EQ(m.skillPointReward, 0);
    // Mummies start with 0.35 s before their first attack; the bound of 0.31 leaves room for two
    // steps of combat time already spent.
    EXPECT_GE(m.attackCooldown, 0.35 - 2 * 0.01 * 2);
  }
  run(0.5);
  anubis = &host.crowd[0];
  EXPECT_EQ(anubis->pattern.anubisAction, "");
  EXPECT_GT(anubis->pattern.anubisCoffinCooldown, 12);  // 12.5 when the coffin closed
  // A second coffin at once still keeps three.
  anubis->pattern.anubisCoffinCooldown = 0;
  anubis->attackCooldown = 0;
  // All three mummies still live, so there is no room under the limit and nothing is raised,
  // although both cooldowns are clear.
  EXPECT_EQ(spawnAnubisMummySummons(*anubis, host), 0);
  despawnAnubisSummons(host.crowd, anubis->id);
  EXPECT_EQ(getAnubisActiveSummonCount(host, anubis->id), 0);
}

TEST_F(BossPatterns, AnAnkhHangsThenFliesAtTheParrotAndHitsOnce) {
  host.crowd.push_back(make("anubis", true));
  // Holds the coffin back so that the ankh is the attack chosen.
  host.crowd[0].pattern.anubisCoffinCooldown = 100;
  placeParrot(1200, 1000);
  run(0.01);
  ASSERT_EQ(host.crowd[0].pattern.anubisAction, "ankh");
  run(0.3);  // frame 6 at 0.54 s of combat time
  // The ankh is an enemy of type mini-fly, told apart by its projectileKind; searches by type
  // therefore find projectiles as well as real minions.
  ASSERT_EQ(aliveOfType("mini-fly"), 1);
  DungeonEnemy& ankh = first("mini-fly");
  EXPECT_EQ(ankh.pattern.projectileKind, "ankh");
  EXPECT_DOUBLE_EQ(ankh.attack, 19);  // round(0.95 x 20)
  EXPECT_NEAR(ankh.x, 1034, 1e-9);
  // Leaves the ankh at roughly 0.83 s of combat time since its release, still short of the 0.9 for
  // which it hangs in place.
  run(0.38);
  EXPECT_NEAR(first("mini-fly").x, 1034, 1e-9);  // still appearing (0.9 s)
  // Long enough to cover the rest of the way and then some, so a second hit would show up in the
  // count.
  run(1.2);
  ASSERT_EQ(host.blows.size(), 1u);
  EXPECT_DOUBLE_EQ(host.blows[0].stun, 0.2);
  EXPECT_DOUBLE_EQ(host.blows[0].hitCooldown, 0.95);
}

// --- the imp's fireball and the fly's minions ---

TEST_F(BossPatterns, AFireballThatMeetsAWallBeforeTheParrotDealsNoDamage) {
  for (const bool wall : {false, true}) {
    SCOPED_TRACE(wall ? "walled" : "open");
    host.crowd.clear();
    host.added.clear();
    host.blows.clear();
    host.walls.clear();
    if (wall) host.walls.push_back({1100, 900, 1110, 1100});
    DungeonEnemy imp = make("imp");
    imp.facingRight = true;
    // The same seed before each throw gives the open and the walled case the same random draws.
    host.rng.seed(3);
    placeParrot(1250, 990);
    spawnImpFireball(imp, host);
    host.flush();
    ASSERT_EQ(host.crowd.size(), 1u);
    // Aimed straight at the parrot (no sideways shift drawn).
    host.crowd[0].pattern.projectileVelocityX = 380;
    host.crowd[0].pattern.projectileVelocityY = 0;
    run(1.5);
    EXPECT_EQ(host.blows.size(), wall ? 0u : 1u);
    if (!wall) {
      EXPECT_DOUBLE_EQ(host.blows[0].damage, 17);  // round(0.85 x 20)
    }
    // The fireball is used up either way, by the parrot or by the wall.
    EXPECT_EQ(aliveOfType("mini-fly"), 0);
  }
}

TEST_F(BossPatterns, AGiantFlyWithThreeMinionsWaitsAndWithTwoReleasesTwoMoreToFour) {
  DungeonEnemy fly = make("giant-fly");
  host.crowd.push_back(fly);
  placeParrot(3000, 3000);
  for (int k = 0; k < 3; ++k) {
    DungeonEnemy m = make("mini-fly");
    // The parent id is what ties a minion to its fly, and the count of minions goes by it.
    m.pattern.miniFlyParentId = fly.id;
    host.crowd.push_back(m);
  }
  // With three minions the fly may not begin the attack, but a direct call to spawnMiniFlies still
  // fills the one place left, 4 - 3 = 1.
  EXPECT_FALSE(canGiantFlyStartMiniFlyAttack(host, host.crowd[0]));
  EXPECT_EQ(spawnMiniFlies(host.crowd[0], host), 1);  // 4 at most
  host.flush();
  // Removes the new minion and one of the first three, leaving two, which is few enough for the
  // attack to start.
  host.crowd.pop_back();
  host.crowd.pop_back();
  EXPECT_TRUE(canGiantFlyStartMiniFlyAttack(host, host.crowd[0]));
  EXPECT_EQ(spawnMiniFlies(host.crowd[0], host), 2);
  host.flush();
  EXPECT_EQ(countMiniFliesOf(host, fly.id), 4);
  const DungeonEnemy& minion = host.crowd.back();
  EXPECT_EQ(minion.health, 10);
  // Half of the fly's attack of 20; in the next test an attack of 30 gives 15.
  EXPECT_EQ(minion.attack, 10);
  // The fake host returns the name key as it is, so the key stands where the game would show a
  // name.
  EXPECT_EQ(minion.name, "misc.enemyMiniFlyName");
}

TEST_F(BossPatterns, AMinionSpeedsUpHomesInLandsOneBlowAndDies) {
  DungeonEnemy fly = make("giant-fly");
  fly.attack = 30;
  placeParrot(1400, 1000);
  // The fly itself is not in the crowd, so after the flush there are only minions; cutting the
  // crowd to one makes the single blow below countable.
  spawnMiniFlies(fly, host);
  host.flush();
  host.crowd.resize(1);
  run(0.5);
  EXPECT_GT(host.crowd[0].speed, 120);
  run(2);
  ASSERT_EQ(host.blows.size(), 1u);
  EXPECT_DOUBLE_EQ(host.blows[0].damage, 15);
  // The minion is spent by its own hit, which also keeps it from striking again.
  EXPECT_TRUE(host.crowd[0].isDead());
}

// --- the doppelganger ---

TEST_F(BossPatterns, TheDoppelgangerHidesAsAWandererUntilTheParrotComesNearThenTransforms) {
  DungeonEnemy d = make("doppelganger");
  d.doppelgangerForm = "human";
  d.isShiny = true;
  host.crowd.push_back(d);
  DungeonEnemy& e = host.crowd[0];
  // At 110 px the disguise holds and at 100 px it breaks, so the trigger lies between the two.
  placeParrot(1110, 1000);
  run(0.5);
  EXPECT_EQ(e.doppelgangerForm, "human");
  EXPECT_FALSE(isValidParrotTarget(e));
  placeParrot(1100, 1000);
  run(0.33);  // 0.66 of the 0.68 s
  EXPECT_EQ(e.doppelgangerForm, "transforming");
  // Brings the combat time to 0.70 s, past the 0.68 of the change. The name is set only now, with
  // the shiny prefix from the host.
  run(0.02);
  EXPECT_EQ(e.doppelgangerForm, "monster");
  EXPECT_EQ(e.name, "Shiny misc.enemyDoppelgangerName");
  EXPECT_TRUE(isValidParrotTarget(e));
}

TEST(ProjectileWallImpact, ReportsTheNearestContactOfTheGrownRectangles) {
  // The farther wall is listed first, so returning the first match instead of the nearest would
  // fail.
  const std::vector<Rect> rects{{200, -50, 220, 50}, {100, -50, 120, 50}};
  const auto hit = getProjectileWallImpact(rects, {0, 0}, {300, 0}, 6);
  ASSERT_TRUE(hit);
  // The wall grown by the margin of 6 starts at 100 - 6 = 94. Its sides reach y 56, so a path at
  // 60 misses and one at 55 touches.
  EXPECT_NEAR(hit->x, 94, 1e-9);
  EXPECT_FALSE(getProjectileWallImpact(rects, {0, 60}, {300, 60}, 6));
  EXPECT_TRUE(getProjectileWallImpact(rects, {0, 55}, {300, 55}, 6));
}


// --- the fishfolk's combos ---

TEST_F(BossPatterns, ThePugilistAlternatesLeftAndRightThenChargesAfterThreeLandedBlows) {
  host.crowd.push_back(make("fishfolk-pugilist"));
  DungeonEnemy& p = host.crowd[0];
  placeParrot(1020, 1000);
  std::vector<std::string> modes;
  for (int i = 0; i < 2000 && modes.size() < 5; ++i) {
    const std::string before(p.pattern.fishfolkAttackMode);
    runEnemyBehaviour(p, host, 0.01, 0.02);
    const std::string now(p.pattern.fishfolkAttackMode);
    // Notes only changes to a named mode; the empty spells between attacks are left out. Charge
    // and release are two modes of the same fourth attack.
    if (now != before && !now.empty()) modes.push_back(now);
  }
  EXPECT_EQ(modes, (std::vector<std::string>{"left", "right", "left", "charge", "release"}));
  for (int i = 0; i < 200 && !p.pattern.fishfolkAttackMode.empty(); ++i) runEnemyBehaviour(p, host, 0.01, 0.02);
  // Three alternating blows and the released one, which deals 20 x 1.85 = 37. The counter then
  // returns to zero, so a new charge has to be earned again.
  ASSERT_EQ(host.blows.size(), 4u);
  EXPECT_DOUBLE_EQ(host.blows[3].damage, 20 * 1.85);
  EXPECT_DOUBLE_EQ(p.attackCooldown, 2.15);
  EXPECT_EQ(p.pattern.pugilistLandedBlows, 0);
}

TEST_F(BossPatterns, TheElementalsSpecialOrbitsTheParrotHitsThriceAndWaitsSixSeconds) {
  host.crowd.push_back(make("elemental"));
  DungeonEnemy& e = host.crowd[0];
  placeParrot(1020, 1000);
  run(2.2);  // 4.4 s of combat time: its first special is not ready
  EXPECT_EQ(e.pattern.fishfolkAttackMode, "");
  for (int i = 0; i < 400 && e.pattern.fishfolkAttackMode != "special"; ++i) runEnemyBehaviour(e, host, 0.01, 0.02);
  ASSERT_EQ(e.pattern.fishfolkAttackMode, "special");
  // Ordinary attacks land while the special gets ready, so the blows of the special are counted
  // from here.
  const size_t before = host.blows.size();
  for (int i = 0; i < 200 && e.pattern.fishfolkAttackMode == "special"; ++i) runEnemyBehaviour(e, host, 0.01, 0.02);
  ASSERT_EQ(host.blows.size() - before, 3u);
  EXPECT_DOUBLE_EQ(host.blows.back().damage, 20 * 0.7);
  EXPECT_DOUBLE_EQ(e.attackCooldown, 2.4);
  EXPECT_DOUBLE_EQ(e.pattern.elementalSpecialCooldown, 6);
}


TEST_F(BossPatterns, TheBrutesBlowComesAfterItsFiveFrameWindUp) {
  host.crowd.push_back(make("fishfolk-brute"));
  DungeonEnemy& b = host.crowd[0];
  placeParrot(1020, 1000);
  runEnemyBehaviour(b, host, 0.01, 0.02);
  ASSERT_EQ(b.state, EnemyState::Attack);
  // Counting starts after the step that began the attack, so this is the combat time of the swing
  // itself.
  double combat = 0;
  while (host.blows.empty() && combat < 3) {
    runEnemyBehaviour(b, host, 0.01, 0.02);
    combat += 0.02;
  }
  // Five wind-up frames and four blow frames of 0.1 s of combat time.
  EXPECT_NEAR(combat, 0.9, 0.02 + 1e-9);
}

}  // namespace
}  // namespace qwib
