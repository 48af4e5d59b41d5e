/*
 * Drives the behaviour of single enemies, kind by kind, through runEnemyBehaviour against a fake
 * host. The host answers where the parrot, the player and the crowd are, moves the enemy in
 * straight lines, and records the blows, moves, heals and releases the behaviour asks for. A
 * typical test makes an enemy, places the parrot at a measured distance from its combat anchor,
 * takes one step to start an attack, and then steps frame by frame while counting blows. Time
 * comes in two units: cooldowns and animation use combat time, which runs twice as fast as the
 * real time used for movement. Tests with a table of cases replace the host for each case, so that
 * no record carries over.
 */
#include "game/expedition/enemy_behaviours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/expedition/enemy_catalog.h"
#include "game/expedition/enemy_combat_ranges.h"

namespace qwib {
namespace {

// Filled by position from the arguments of queueParrotDamage(). All three are plain doubles, so a
// changed order would compile and silently swap their meanings.
struct QueuedBlow {
  double damage, stun, hitCooldown;
};

struct RecordedMove {
  Vec2 target;
  double stop, speed;
};

double straightLineDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Moves go in a straight line; blows, venom, heals, fireballs and minion releases are recorded.
class FakeBehaviourHost : public EnemyBehaviourHost {
 public:
  RunParrot parrot;
  bool parrotAlive = true;
  // Zero means the parrot is after nobody; the fixture hands out ids from 1.
  EnemyId parrotTarget = 0;
  // Far outside the map, so that kinds which react to the player stay undisturbed until a test
  // moves him.
  Vec2 player{-9000, -9000};
  Rect runBounds{0, 0, 4000, 4000};
  Random rng{11};
  double takenMultiplier = 1;
  std::vector<DungeonEnemy> crowd;

  std::vector<QueuedBlow> blows;
  std::vector<double> venoms;
  std::vector<RecordedMove> moves;   // moveToward
  std::vector<RecordedMove> chases;  // chaseParrot (stop: the range asked for)
  int homeWalks = 0;
  std::vector<std::pair<EnemyId, double>> heals;
  int fireballs = 0;
  int minionsAlive = 0;
  // A release does not raise minionsAlive. The two values are set independently, so a test can
  // pair any living count with any answer.
  int minionsReleased = 2;  // what a release answers
  int releases = 0;

  RunParrot* livingParrot() override { return parrotAlive ? &parrot : nullptr; }
  bool parrotTargets(const DungeonEnemy& enemy) const override { return parrotTarget == enemy.id; }
  Vec2 playerPosition() const override { return player; }
  const Rect& bounds() const override { return runBounds; }
  Random& random() override { return rng; }
  double damageTakenMultiplier() const override { return takenMultiplier; }
  void queueParrotDamage(double damage, double stun, double hitCooldown) override {
    blows.push_back({damage, stun, hitCooldown});
  }
  void applyCobraVenom(double damage) override { venoms.push_back(damage); }
  // The target is lowered by the enemy's anchor offset, so that its anchor, not its feet, closes
  // on the parrot. It stops 2 px inside the range asked for, which leaves the parrot within reach
  // on the next step. The recorded value is the full range, without those 2 px.
  bool chaseParrot(DungeonEnemy& enemy, double range, double speed, double dt) override {
    chases.push_back({{parrot.x, parrot.y}, range, speed});
    return stepStraight(enemy, {parrot.x, parrot.y + getEnemyCombatAnchorOffset(enemy)}, range - 2, speed, dt);
  }
  // The request is recorded even when the enemy is already close enough and does not move, so the
  // size of moves counts requests and not steps taken.
  bool moveToward(DungeonEnemy& enemy, Vec2 target, double stop, double speed, double dt) override {
    moves.push_back({target, stop, speed});
    return stepStraight(enemy, target, stop, speed, dt);
  }
  // Returns true only on arrival. Within 3 px of home the enemy is put exactly on the point and
  // set idle, so the walk cannot end a fraction short. At a speed of 40 it covers 1.1 x 40 x 0.05
  // = 2.2 px in a default step; an unset speed falls back to the caller's default.
  bool walkHome(DungeonEnemy& enemy, double dt, double defaultSpeed) override {
    ++homeWalks;
    const Vec2 home{enemy.originalX, enemy.originalY};
    stepStraight(enemy, home, 0, 1.1 * std::max(1.0, enemy.speed > 0 ? enemy.speed : defaultSpeed), dt);
    if (straightLineDistance({enemy.x, enemy.y}, home) > 3) return false;
    enemy.x = home.x;
    enemy.y = home.y;
    enemy.state = EnemyState::Idle;
    return true;
  }
  std::span<DungeonEnemy> enemies() override { return crowd; }
  void showHealNumber(const DungeonEnemy& ally, double amount) override { heals.emplace_back(ally.id, amount); }
  void throwFireball(DungeonEnemy&) override { ++fireballs; }
  int releaseMinions(DungeonEnemy&) override {
    ++releases;
    return minionsReleased;
  }
  int livingMinionsOf(const DungeonEnemy&) const override { return minionsAlive; }

 private:
  // Moves by the smaller of the step length and the gap left before the stop distance. With 100 px
  // to go, a stop of 90, 40 px/s and 0.05 s, that is min(2, 10) = 2 px.
  static bool stepStraight(DungeonEnemy& enemy, Vec2 target, double stop, double speed, double dt) {
    const double distance = straightLineDistance({enemy.x, enemy.y}, target);
    const double step = std::min(speed * dt, distance - stop);
    // Written as a negation so that a NaN also counts as no movement. With a stop of zero or more,
    // passing this check means that the distance is above zero, so the divisions below are
    // defined.
    if (!(step > 0)) return false;
    enemy.x += (target.x - enemy.x) / distance * step;
    enemy.y += (target.y - enemy.y) / distance * step;
    return true;
  }
};

// GoogleTest builds a new fixture object for each test, so host and ids start fresh there; loops
// over cases within one test have to reset the host themselves.
class EnemyBehaviours : public ::testing::Test {
 protected:
  FakeBehaviourHost host;
  EnemyId nextId = 1;

  // Home and group centre are set to the starting point, so a test that wants a strayed enemy
  // changes x afterwards. Many expected values below derive from the speed of 40 and the attack of
  // 10. The behaviour state is set up last, when kind and position are known.
  DungeonEnemy makeEnemy(std::string type, bool boss = false, double x = 1000, double y = 1000) {
    DungeonEnemy e;
    e.id = nextId++;
    e.type = std::move(type);
    e.family = enemyFamilyOf(e.type);
    e.attackRange = getEnemyAttackRange(e.type);
    e.isBoss = boss;
    e.x = e.originalX = e.groupCenterX = x;
    e.y = e.originalY = e.groupCenterY = y;
    e.speed = 40;
    e.attack = 10;
    e.health = e.maxHealth = 100;
    initEnemyBehaviourState(e, host.rng);
    return e;
  }
  // The parrot `distance` px right of the enemy's combat anchor.
  void parrotBeside(const DungeonEnemy& e, double distance) {
    const Vec2 anchor = getEnemyCombatAnchor(e);
    host.parrot.x = anchor.x + distance;
    host.parrot.y = anchor.y;
  }
  double parrotDistance(const DungeonEnemy& e) {
    return straightLineDistance(getEnemyCombatAnchor(e), {host.parrot.x, host.parrot.y});
  }
  // -1: the step brought the enemy nearer the parrot, +1 farther, 0 it stayed.
  void expectDistanceChange(const DungeonEnemy& e, double before, int change) {
    const double after = parrotDistance(e);
    if (change > 0) {
      // The margin asks for real movement, so rounding in the distance cannot pass for a step.
      EXPECT_GT(after, before + 1e-6);
    }
    if (change < 0) {
      EXPECT_LT(after, before - 1e-6);
    }
    if (change == 0) {
      EXPECT_NEAR(after, before, 1e-9);
    }
  }
  // One step of `r` combat time (dt = r / 2).
  void step(DungeonEnemy& e, double r = 0.1) { runEnemyBehaviour(e, host, r / 2, r); }
};

// ---------------------------------------------------------------------------------------------
// Melee family

TEST_F(EnemyBehaviours, MeleeBlowLandsOnceAtItsFrameAndTheAttackEndsOnItsCooldown) {
  // hitFrame and lastFrame count the steps after the one that starts the attack. With hitFrame 2
  // and lastFrame 5, the ghoul's blow is queued on the second of them and the attack is over on
  // the fifth.
  struct Case {
    const char* type;
    bool boss;
    int hitFrame, lastFrame;
    double cooldown;
    bool venom;
  };
  const Case cases[] = {
      {"cobra", false, 2, 5, 1.2, true},
      {"ghoul", false, 2, 5, 1.2, false},
      {"skeleton-warrior", false, 4, 10, 1.2, false},
      {"fishfolk-inkbender", false, 8, 16, 1.6, false},
      {"fishfolk-pugilist", false, 3, 6, 1.05, false},
      {"giant-black-pudding", false, 8, 16, 2.2, false},
      {"hell-critter", false, 3, 5, 1.05, false},
      {"frogfolk-chieftain", true, 4, 8, 2, false},  // measured from its lifted anchor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    host = FakeBehaviourHost{};
    // Turns the attack of 10 into 8, for the blow and for the cobra's venom alike.
    host.takenMultiplier = 0.8;
    DungeonEnemy e = makeEnemy(c.type, c.boss);
    parrotBeside(e, 0.5 * getEnemyRetaliationTriggerRange(e));
    step(e);
    ASSERT_EQ(e.state, EnemyState::Attack);
    for (int frame = 1; frame <= c.lastFrame; ++frame) {
      step(e);
      // These have to be ASSERTs: they end the test when no blow was queued, before blows[0] is
      // read below.
      ASSERT_EQ(host.blows.size(), frame >= c.hitFrame ? 1u : 0u) << "frame " << frame;
      if (frame < c.lastFrame) {
        ASSERT_EQ(e.state, EnemyState::Attack) << "frame " << frame;
      }
    }
    EXPECT_EQ(e.state, EnemyState::Idle);
    // The full value shows that the cooldown is set when the attack ends, not when the blow lands;
    // otherwise the frames in between would have reduced it.
    EXPECT_DOUBLE_EQ(e.attackCooldown, c.cooldown);
    EXPECT_DOUBLE_EQ(host.blows[0].damage, 8);
    EXPECT_DOUBLE_EQ(host.blows[0].stun, 0.25);
    EXPECT_DOUBLE_EQ(host.blows[0].hitCooldown, 1);
    EXPECT_EQ(host.venoms, c.venom ? std::vector<double>{8} : std::vector<double>{});
  }
}

TEST_F(EnemyBehaviours, MeleeBlowLandsOnlyWithinItsReachAtTheHitFrame) {
  struct Case {
    const char* type;
    bool boss;
    double reachOverRange;
  };
  // How far past the trigger range a blow still lands, in px. The parrot is put half a pixel to
  // either side of that limit: for a range R, the plain ghoul hits at R + 3.5 and misses at R +
  // 4.5.
  const Case cases[] = {{"ghoul", false, 4}, {"ghoul", true, 10}, {"frosty-slime", false, 22}};
  for (const Case& c : cases) {
    for (const double overshoot : {-0.5, 0.5}) {
      SCOPED_TRACE(std::string(c.type) + (c.boss ? " boss " : " ") + std::to_string(overshoot));
      host = FakeBehaviourHost{};
      DungeonEnemy e = makeEnemy(c.type, c.boss);
      const double range = getEnemyRetaliationTriggerRange(e);
      parrotBeside(e, 0.5 * range);
      // The attack must begin while the parrot is in range; only then is the parrot moved, so that
      // the reach at the hit frame is what decides.
      step(e);
      parrotBeside(e, range + c.reachOverRange + overshoot);  // the parrot steps back before the blow
      while (e.state == EnemyState::Attack) step(e, 0.02);
      EXPECT_EQ(host.blows.size(), overshoot < 0 ? 1u : 0u);
    }
  }
}

TEST_F(EnemyBehaviours, MeleeWalksHomeWhenDrawnPastItsLeashUnlessEngaged) {
  struct Case {
    const char* type;
    bool boss;
    double fromHome;        // px right of home
    double parrotDistance;  // px from the enemy's anchor
    bool targeted;
    bool attacking;  // an attack under way when the step starts
    bool walksHome;
  };
  // The leash of 280 px carries a margin of 8 %, so the limit is 302.4 px: 307.4 px from home
  // sends the ghoul back, 297.4 px does not.
  const double edge = 1.08 * 280;
  const Case cases[] = {
      {"ghoul", false, edge + 5, 600, false, true, true},   {"ghoul", false, edge - 5, 600, false, true, false},
      {"ghoul", false, edge + 5, 200, true, true, false},    // the parrot is after it
      {"ghoul", false, edge + 5, 20, false, true, false},    // the parrot is inside its range
      {"ghoul", true, edge + 5, 600, false, true, false},    // a boss leashes at 420
      {"ghoul", false, 50, 300, false, false, false},        // outside the aggro radius it just idles
      {"hell-critter", false, 50, 300, false, false, true},  // but a spawn-returning kind goes home
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.fromHome) + " " + std::to_string(c.parrotDistance));
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy(c.type, c.boss);
    // Only x moves; the home point stays at 1000. The parrot is placed after this, since its
    // distance is measured from the shifted enemy.
    e.x += c.fromHome;
    if (c.attacking) {
      e.state = EnemyState::Attack;
      e.animFrame = 1;
    }
    // Keeps a new strike from starting in the single step taken, which would hide the choice
    // between walking home and staying.
    e.attackCooldown = 5;
    if (c.targeted) host.parrotTarget = e.id;
    parrotBeside(e, c.parrotDistance);
    step(e);
    EXPECT_EQ(host.homeWalks, c.walksHome ? 1 : 0);
    if (c.walksHome) {
      EXPECT_EQ(e.state, EnemyState::Move);
      // Turning for home drops the attack under way: frame and damage flag are cleared, so no
      // half-finished blow is left to resume.
      EXPECT_FALSE(e.attackDamageApplied);
      EXPECT_EQ(e.animFrame, 0);
      EXPECT_LT(e.x, 1000 + c.fromHome);
    }
  }
}

TEST_F(EnemyBehaviours, MeleeChasesThroughTheFormationAndIdlesCloseIn) {
  DungeonEnemy e = makeEnemy("elemental");
  const double range = getEnemyRetaliationTriggerRange(e);
  // With the strike cooling down, the two steps show positioning only.
  e.attackCooldown = 5;
  parrotBeside(e, 200);
  step(e);
  ASSERT_EQ(host.chases.size(), 1u);
  EXPECT_DOUBLE_EQ(host.chases[0].stop, range);
  // Two factors stack on the base speed: 1.06 x 1.08 x 40 is about 45.8 px/s.
  EXPECT_DOUBLE_EQ(host.chases[0].speed, 1.06 * 1.08 * 40);
  EXPECT_EQ(e.state, EnemyState::Move);

  parrotBeside(e, 0.6 * range);  // inside 0.65 x range, cooling down
  step(e);
  EXPECT_EQ(host.chases.size(), 1u);
  EXPECT_EQ(e.state, EnemyState::Idle);
}

TEST_F(EnemyBehaviours, StunnedEnemiesSkipTheirBehaviourUntilTheStunRunsOut) {
  DungeonEnemy e = makeEnemy("cultist-brute");
  e.stunTimer = 0.3;
  parrotBeside(e, 10);
  // The step that uses up the last of the stun still does nothing, so the attack starts on the
  // fourth step and not on the third.
  for (int i = 0; i < 3; ++i) {
    step(e);
    EXPECT_EQ(e.state, EnemyState::Idle) << i;
  }
  // Plain subtraction of 0.1 three times from 0.3 leaves a tiny negative remainder in doubles, so
  // an exact 0 needs the timer to be held at zero.
  EXPECT_DOUBLE_EQ(e.stunTimer, 0);
  step(e);
  EXPECT_EQ(e.state, EnemyState::Attack);
}

TEST_F(EnemyBehaviours, RisenEnemiesWaitOutTheirRespawnBeforeActing) {
  DungeonEnemy e = makeEnemy("frost-wisp");
  applyRespawnedEnemyState(e);
  parrotBeside(e, 10);
  int waited = 0;
  // The limit of 20 keeps the test from hanging if the enemy never leaves its respawn state.
  while (e.state == EnemyState::Respawn && waited < 20) {
    step(e);
    ++waited;
  }
  EXPECT_EQ(waited, 6);  // 0.55 s of combat time in steps of 0.1
  EXPECT_EQ(e.state, EnemyState::Idle);
  // The step that ends the wait leaves the enemy idle. Even with the parrot in reach, the attack
  // takes one step more.
  step(e);
  EXPECT_EQ(e.state, EnemyState::Attack);
}

TEST_F(EnemyBehaviours, TheArchivistStaysStillUntilActive) {
  DungeonEnemy e = makeEnemy("the-archivist", true);
  // The parrot is well within reach, so the stillness has to come from the phase. Changing the
  // phase alone, further down, is enough to release the attack.
  parrotBeside(e, 20);
  step(e);
  EXPECT_EQ(e.state, EnemyState::Idle);
  EXPECT_EQ(host.homeWalks + host.chases.size() + host.moves.size(), 0u);
  e.archivistPhase = "active";
  step(e);
  EXPECT_EQ(e.state, EnemyState::Attack);
}

// ---------------------------------------------------------------------------------------------
// Ranged and support families: the leash

TEST_F(EnemyBehaviours, RangedFamiliesPastTheirLeashWalkStraightHomeAndDoNothingElse) {
  // unsetSpeed is the pace a kind falls back on when its speed is 0. For the plain witch, the
  // limit is 1.08 x 420 = 453.6 px, so she starts 463.6 px from home, and one step of 0.05 s at
  // 1.08 x 56 px/s takes her 3.024 px back.
  struct Case {
    const char* type;
    bool boss;
    double leash, speedFactor, unsetSpeed;
  };
  const Case cases[] = {
      {"witch", false, 420, 1.08, 56},
      {"witch", true, 560, 1.08, 56},
      {"fishfolk-archpriest", false, 470, 1.08, 56},
      {"anubis-warrior", false, 460, 1.08, 58},
      {"harpy", false, 300, 1.1, 68},
      {"anubis", true, 640, 1.08, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.boss ? " boss" : ""));
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy(c.type, c.boss);
    // The heal is ready as well, so going home has to win over healing just as it wins over
    // striking.
    e.archpriestHealCooldown = 0;
    e.speed = 0;  // unset
    const double startX = 1000 + 1.08 * c.leash + 10;
    e.x = startX;
    e.state = EnemyState::Attack;
    e.animFrame = 2;
    parrotBeside(e, 10);  // within every reach: it would strike if it stayed
    step(e, 0.1);
    EXPECT_EQ(e.state, EnemyState::Move);
    EXPECT_EQ(e.animFrame, 0);
    EXPECT_NEAR(startX - e.x, c.speedFactor * c.unsetSpeed * 0.05, 1e-9);
    EXPECT_DOUBLE_EQ(e.y, 1000);
    EXPECT_TRUE(host.blows.empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Witch

TEST_F(EnemyBehaviours, WitchKeepsHerCastingDistance) {
  const double cast = 220;  // max(130, range)
  // This comes to 149.6 px, and the witch backs off inside 0.76 of it, about 113.7 px. The first
  // two cases stand 4 px to either side of that line.
  const double preferred = 0.68 * cast;
  struct Case {
    double distance;
    bool coolingDown;
    EnemyState state;
    int distanceChange;  // -1 closer, 0 still, +1 farther
    double speed;
  };
  // At 200 px the cooldown alone decides: ready, she casts where she stands; cooling down, she
  // closes in. At 430 px the parrot is too far away to be followed.
  const Case cases[] = {
      {0.76 * preferred - 4, true, EnemyState::Move, +1, 0.82 * 40},
      {0.76 * preferred + 4, true, EnemyState::Idle, 0, 0},
      {200, true, EnemyState::Move, -1, 1.04 * 40},
      {200, false, EnemyState::Attack, 0, 0},
      {cast + 10, false, EnemyState::Move, -1, 1.04 * 40},
      {430, false, EnemyState::Idle, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + (c.coolingDown ? " cooling down" : ""));
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy("witch");
    e.attackCooldown = c.coolingDown ? 5 : 0;
    parrotBeside(e, c.distance);
    step(e);
    EXPECT_EQ(e.state, c.state);
    expectDistanceChange(e, c.distance, c.distanceChange);
    if (c.speed > 0) {
      // Requires exactly one move before moves[0] is read. Cases with a speed of 0 make no claim
      // about a move.
      ASSERT_EQ(host.moves.size(), 1u);
      EXPECT_DOUBLE_EQ(host.moves[0].speed, c.speed);
    }
  }
}

TEST_F(EnemyBehaviours, WitchHexLandsAtFrameFourWithinItsReach) {
  for (const double over : {-1.0, 1.0}) {
    SCOPED_TRACE(over);
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy("witch");
    parrotBeside(e, 200);
    // A step of 0.09 s advances the hex by one frame, so the loop below can count frames. The
    // parrot is moved to the limit of 220 + 28 = 248 px only once the cast has begun.
    step(e, 0.09);
    ASSERT_EQ(e.state, EnemyState::Attack);
    parrotBeside(e, 220 + 28 + over);
    for (int frame = 1; frame <= 8; ++frame) {
      step(e, 0.09);
      EXPECT_EQ(host.blows.size(), frame >= 4 && over < 0 ? 1u : 0u) << frame;
    }
    EXPECT_EQ(e.state, EnemyState::Idle);
    EXPECT_DOUBLE_EQ(e.attackCooldown, 1.6);
    if (over < 0) {
      EXPECT_DOUBLE_EQ(host.blows[0].stun, 0.22);
      EXPECT_DOUBLE_EQ(host.blows[0].hitCooldown, 1);
      // The hex landed on frame 4, yet the full 0.75 s is still there on frame 8: the enemy's own
      // steps do not count this timer down.
      EXPECT_DOUBLE_EQ(host.parrot.witchHexEffectTimer, 0.75);
    } else {
      EXPECT_DOUBLE_EQ(host.parrot.witchHexEffectTimer, 0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Archpriest

class EnemyBehavioursArchpriestHeal : public EnemyBehaviours {
 protected:
  // The priest first, then wounded allies around it; names point into the crowd.
  void fill(bool boss) {
    host.parrotAlive = false;  // heals need no parrot
    host.crowd.push_back(makeEnemy("fishfolk-archpriest", boss));
    // The heal is ready from the start, so the first step can already choose it.
    host.crowd[0].archpriestHealCooldown = 0;
    addAlly("ghoul", 150, 200, 100, 0);   // a: missing 50
    addAlly("ghoul", 70, 100, 0, 60);     // b: missing 30, nearest of the tie
    addAlly("ghoul", 20, 50, -120, 0);    // c: missing 30
    addAlly("ghoul", 70, 100, 0, -150);   // d: missing 30, farthest of the tie
    addAlly("ghoul", 20, 100, 190, 0);    // e: missing 80, outside 180 (inside a boss's 210)
    addAlly("mini-fly", 10, 100, 20, 0);  // never healed
    addAlly("ghoul", 0, 100, 10, 10);     // dead
    addAlly("ghoul", 99.5, 100, 0, 10);   // missing less than 1
  }
  void addAlly(const char* type, double health, double maxHealth, double dx, double dy) {
    // Each ally is at home where it stands. The health from makeEnemy() is replaced afterwards, so
    // both values can be chosen freely, even 0 for a dead one.
    DungeonEnemy ally = makeEnemy(type, false, 1000 + dx, 1000 + dy);
    ally.health = health;
    ally.maxHealth = maxHealth;
    host.crowd.push_back(ally);
  }
  // Looked up on each call instead of being stored, because adding allies may reallocate the crowd
  // and move the priest.
  DungeonEnemy& priest() { return host.crowd[0]; }
  // The heal numbers shown, in order: (index in the crowd, amount).
  void expectHeals(std::initializer_list<std::pair<size_t, double>> rows) {
    // Stops this helper when the counts differ, before the loop could read past the end of the
    // recorded heals.
    ASSERT_EQ(host.heals.size(), rows.size());
    size_t i = 0;
    for (const auto& [index, amount] : rows) {
      EXPECT_EQ(host.heals[i].first, host.crowd[index].id) << i;
      EXPECT_NEAR(host.heals[i].second, amount, 1e-9) << i;
      ++i;
    }
  }
};

TEST_F(EnemyBehavioursArchpriestHeal, MendsTheMostWoundedUpToThreeTiesToTheNearest) {
  // The missing health is 50 for a and 30 for b, c and d. With three places, a comes first, then b
  // at 60 px and c at 120 px, and d at 150 px is left out. The amounts are 0.14 x 200 = 28, 0.14 x
  // 100 = 14, and for c the minimum of 12, because 0.14 x 50 is only 7.
  fill(false);
  step(priest());
  ASSERT_EQ(priest().state, EnemyState::Attack);
  EXPECT_EQ(priest().archpriestAttackMode, "heal");
  for (int frame = 1; frame <= 9; ++frame) {
    step(priest());
    EXPECT_EQ(host.heals.empty(), frame < 4) << frame;
  }
  // min(missing, max(12, 0.14 x max)) each
  expectHeals({{1, 28}, {2, 14}, {3, 12}});
  EXPECT_NEAR(host.crowd[1].health, 178, 1e-9);
  // Ally d still has its 70 health: it lost the tie on distance.
  EXPECT_DOUBLE_EQ(host.crowd[4].health, 70);
  EXPECT_NEAR(priest().archpriestHealCooldown, 9 - 0.5, 1e-9);  // set at frame 4, five steps ago
  EXPECT_EQ(priest().state, EnemyState::Idle);
  EXPECT_DOUBLE_EQ(priest().attackCooldown, 1.4);
}

TEST_F(EnemyBehavioursArchpriestHeal, ABossMendsFourInItsWiderRadiusAndMore) {
  fill(true);
  // One step to start and four frames, ending exactly on the heal. The cooldown checked below
  // therefore still has its full 7.8 s.
  for (int i = 0; i <= 4; ++i) step(priest());
  // min(missing, max(20, 0.2 x max)) each
  expectHeals({{5, 20}, {1, 40}, {2, 20}, {3, 20}});
  EXPECT_DOUBLE_EQ(priest().archpriestHealCooldown, 7.8);
}

TEST_F(EnemyBehavioursArchpriestHeal, AHealThatFindsNobodyStillWoundedRetriesSooner) {
  fill(false);
  step(priest());
  // The heal has been chosen by now. Leaving everybody only 0.2 short, under the 1 point that
  // counts as wounded, takes its patients away before the heal frame.
  for (DungeonEnemy& ally : host.crowd) ally.health = ally.maxHealth - 0.2;
  for (int i = 1; i <= 4; ++i) step(priest());
  EXPECT_TRUE(host.heals.empty());
  // A heal that reached nobody costs 3.2 s in place of the usual 9.
  EXPECT_DOUBLE_EQ(priest().archpriestHealCooldown, 3.2);
}

TEST_F(EnemyBehaviours, ArchpriestWithNobodyToHealCastsAtTheParrot) {
  DungeonEnemy e = makeEnemy("fishfolk-archpriest");
  host.crowd.push_back(e);
  // The steps must run on the copy inside the crowd, since that is the one enemies() exposes. The
  // reference holds because nothing is added to the crowd after this.
  DungeonEnemy& priest = host.crowd[0];
  priest.archpriestHealCooldown = 0;
  parrotBeside(priest, 150);
  step(priest);
  ASSERT_EQ(priest.state, EnemyState::Attack);
  EXPECT_EQ(priest.archpriestAttackMode, "damage");
  for (int frame = 1; frame <= 7; ++frame) {
    step(priest);
    EXPECT_EQ(host.blows.size(), frame >= 3 ? 1u : 0u) << frame;
  }
  EXPECT_DOUBLE_EQ(host.blows[0].stun, 0.22);
  EXPECT_DOUBLE_EQ(priest.attackCooldown, 1.2);
}

// ---------------------------------------------------------------------------------------------
// Anubis warrior

TEST_F(EnemyBehaviours, AnubisWarriorStrikesCloseOrFromRange) {
  // rangeEffect is the timer left on the parrot. It stays 0 for the close strike, which tells the
  // two strikes apart along with the state and the mode.
  struct Case {
    double distance;
    EnemyState state;
    const char* mode;
    int hitFrame, lastFrame;
    double stun, cooldown, rangeEffect;
  };
  const Case cases[] = {
      {30, EnemyState::Hitting, "close", 2, 4, 0.25, 1.15, 0},
      {150, EnemyState::Attack, "range", 3, 5, 0.22, 1.45, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy("anubis-warrior");
    parrotBeside(e, c.distance);
    step(e);
    ASSERT_EQ(e.state, c.state);
    EXPECT_EQ(e.anubisWarriorAttackMode, c.mode);
    for (int frame = 1; frame <= c.lastFrame; ++frame) {
      step(e);
      EXPECT_EQ(host.blows.size(), frame >= c.hitFrame ? 1u : 0u) << frame;
    }
    EXPECT_EQ(e.state, EnemyState::Idle);
    EXPECT_DOUBLE_EQ(e.attackCooldown, c.cooldown);
    EXPECT_DOUBLE_EQ(host.blows[0].stun, c.stun);
    EXPECT_DOUBLE_EQ(host.parrot.anubisWarriorRangeEffectTimer, c.rangeEffect);
  }
}

TEST_F(EnemyBehaviours, AnubisWarriorPositionsBetweenItsStrikes) {
  struct Case {
    double distance;
    int distanceChange;
    double speed;
  };
  // The warrior backs off inside 0.9 x 42 = 37.8 px and closes in beyond 0.62 x 180 = 111.6 px.
  // The three distances are 34.8, 80 and 131.6 px, one for each zone.
  const Case cases[] = {
      {0.9 * 42 - 3, +1, 0.86 * 40},
      {80, 0, 0},
      {0.62 * 180 + 20, -1, 1.05 * 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy("anubis-warrior");
    e.attackCooldown = 5;
    parrotBeside(e, c.distance);
    step(e);
    expectDistanceChange(e, c.distance, c.distanceChange);
    if (c.distanceChange == 0) {
      EXPECT_EQ(e.state, EnemyState::Idle);
    } else {
      ASSERT_EQ(host.moves.size(), 1u);
      EXPECT_DOUBLE_EQ(host.moves[0].speed, c.speed);
    }
  }
}

TEST_F(EnemyBehaviours, AStunDoesNotInterruptTheAnubisWarriorsStrike) {
  DungeonEnemy e = makeEnemy("anubis-warrior");
  parrotBeside(e, 30);
  step(e);
  // This is frame 1, before the blow. The stun is then set so that it is active on frame 2, when
  // the blow is due.
  step(e);
  ASSERT_EQ(e.state, EnemyState::Hitting);
  e.stunTimer = 0.5;
  step(e);  // frame 2
  EXPECT_EQ(host.blows.size(), 1u);
  // The stun still runs down by 0.1 during the strike, although it does not hold the strike back.
  EXPECT_DOUBLE_EQ(e.stunTimer, 0.4);
}

// ---------------------------------------------------------------------------------------------
// Harpy

TEST_F(EnemyBehaviours, HarpyMeasuresFromItsLiftedAnchor) {
  DungeonEnemy e = makeEnemy("harpy");
  const double range = getEnemyRetaliationTriggerRange(e);
  host.parrot.x = e.x + 5;  // at its feet, 50 px under the anchor
  host.parrot.y = e.y;
  step(e);
  EXPECT_EQ(e.state, EnemyState::Move);
  ASSERT_EQ(host.chases.size(), 1u);
  EXPECT_DOUBLE_EQ(host.chases[0].stop, range);

  // The second half starts over with a clean host, so blows are counted from zero.
  host = FakeBehaviourHost{};
  e = makeEnemy("harpy");
  parrotBeside(e, 0.5 * range);
  step(e);
  ASSERT_EQ(e.state, EnemyState::Attack);
  // Three pixels past the trigger range still counts as a hit, so the blow reaches a little
  // farther than the range that starts it.
  parrotBeside(e, range + 3);
  for (int frame = 1; frame <= 5; ++frame) {
    step(e);
    EXPECT_EQ(host.blows.size(), frame >= 2 ? 1u : 0u) << frame;
  }
  EXPECT_EQ(e.state, EnemyState::Idle);
  EXPECT_DOUBLE_EQ(e.attackCooldown, 1);
}

// ---------------------------------------------------------------------------------------------
// Cacodaemon

TEST_F(EnemyBehaviours, CacodaemonChargeHitsOnceAlongItsPathAndStopsBesideTheParrot) {
  DungeonEnemy e = makeEnemy("cacodaemon");
  host.parrot = {};
  host.parrot.x = 1100;
  host.parrot.y = 1000;
  // Even a long step only starts the charge and fixes its direction; the enemy does not travel
  // until the next one.
  step(e, 0.5);
  ASSERT_EQ(e.state, EnemyState::Attack);
  host.parrot.x = 1040;  // steps aside; the charge keeps its line
  host.parrot.y = 1020;
  step(e, 0.5);  // 285 px/s for 0.25 s: the path runs to x 1071
  ASSERT_EQ(host.blows.size(), 1u);
  EXPECT_DOUBLE_EQ(host.blows[0].stun, 0.25);
  EXPECT_DOUBLE_EQ(host.blows[0].hitCooldown, 1);
  // The full path would end at 1000 + 285 x 0.25 = 1071.25. The charge stops at the point of its
  // line level with the parrot, and the 20 px sideways are still close enough to hit.
  EXPECT_DOUBLE_EQ(e.x, 1040);
  EXPECT_DOUBLE_EQ(e.y, 1000);
  EXPECT_EQ(e.state, EnemyState::Idle);
  EXPECT_DOUBLE_EQ(e.attackCooldown, 1.45);
}

TEST_F(EnemyBehaviours, CacodaemonChargeEndsAtTheBoundsOrWhenItsTimeRunsOutWithoutDamage) {
  struct Case {
    double rightBound;
    int steps;
    double endX;
  };
  // Each step covers 285 x 0.05 = 14.25 px. Three reach 1042.75 and the fourth would reach 1057,
  // so it is cut off at 1050. Without the bound, 0.75 s lasts seven and a half steps, so the
  // eighth moves for only half its time and ends at 1106.875.
  const Case cases[] = {
      {1050, 4, 1050},                // the fourth step would cross the bound
      {4000, 8, 1000 + 285 * 0.375},  // 0.75 s of combat time at 285 px per real second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rightBound);
    host = FakeBehaviourHost{};
    host.runBounds.right = c.rightBound;
    DungeonEnemy e = makeEnemy("cacodaemon");
    // The parrot lies straight to the right when the charge begins, which fixes a horizontal line.
    // Moving it 200 px away afterwards leaves nothing on that line to hit.
    host.parrot.x = 1040;
    host.parrot.y = 1000;
    step(e);
    ASSERT_EQ(e.state, EnemyState::Attack);
    host.parrot.y = 1200;  // off the line
    for (int i = 1; i < c.steps; ++i) {
      step(e);
      ASSERT_EQ(e.state, EnemyState::Attack) << i;
    }
    step(e);
    EXPECT_EQ(e.state, EnemyState::Idle);
    EXPECT_NEAR(e.x, c.endX, 1e-9);
    EXPECT_DOUBLE_EQ(e.attackCooldown, 1.45);
    EXPECT_TRUE(host.blows.empty());
  }
}

TEST_F(EnemyBehaviours, CacodaemonApproachesOutsideItsChargeRangeAndGoesHomeBeyondItsChase) {
  DungeonEnemy e = makeEnemy("cacodaemon");
  // The charge range is at least 230 px whatever the kind's own range is, so the approach stops no
  // nearer than 0.72 x 230 = 165.6 px.
  const double chargeRange = std::max(230.0, getEnemyRetaliationTriggerRange(e));
  parrotBeside(e, chargeRange + 20);
  step(e);
  ASSERT_EQ(host.moves.size(), 1u);
  EXPECT_DOUBLE_EQ(host.moves[0].stop, 0.72 * chargeRange);
  EXPECT_DOUBLE_EQ(host.moves[0].speed, 1.04 * 40);
  EXPECT_EQ(host.homeWalks, 0);
  parrotBeside(e, 430);
  step(e);
  EXPECT_EQ(host.homeWalks, 1);
}

// ---------------------------------------------------------------------------------------------
// Imp

TEST_F(EnemyBehaviours, ImpKitesInsideItsCastingBand) {
  // band 105 .. max(220, range 260); approaches beyond 185
  struct Case {
    double distance;
    bool coolingDown;
    EnemyState state;
    int distanceChange;
    double speed;
    bool walksHome;
  };
  // Casting wins over closing in: at 250 px a ready imp attacks although it is beyond 185, while
  // at 200 px a cooling one approaches. The speed of 0 in the last row means unchecked, since
  // walking home does not pass through moveToward().
  const Case cases[] = {
      {90, false, EnemyState::Move, +1, 1.12 * 40, false}, {150, false, EnemyState::Attack, 0, 0, false},
      {150, true, EnemyState::Idle, 0, 0, false},          {200, true, EnemyState::Move, -1, 1.02 * 40, false},
      {250, false, EnemyState::Attack, 0, 0, false},       {270, false, EnemyState::Move, -1, 1.02 * 40, false},
      {440, false, EnemyState::Move, +1, 0, true},  // home lies away from the parrot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + (c.coolingDown ? " cooling down" : ""));
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy("imp");
    e.x += 50;  // off its spawn point, so a walk home takes steps
    e.attackCooldown = c.coolingDown ? 5 : 0;
    parrotBeside(e, c.distance);
    step(e);
    EXPECT_EQ(e.state, c.state);
    EXPECT_EQ(host.homeWalks, c.walksHome ? 1 : 0);
    expectDistanceChange(e, c.distance, c.distanceChange);
    if (c.speed > 0) {
      ASSERT_EQ(host.moves.size(), 1u);
      EXPECT_DOUBLE_EQ(host.moves[0].speed, c.speed);
    }
  }
}

TEST_F(EnemyBehaviours, ImpThrowsOneFireballAtFrameThree) {
  DungeonEnemy e = makeEnemy("imp");
  parrotBeside(e, 150);
  // Steps of 0.088 s advance the throw by one frame each, so the fireball can be tied to frame 3
  // and seen not to repeat on frames 4 to 6.
  step(e, 0.088);
  ASSERT_EQ(e.state, EnemyState::Attack);
  for (int frame = 1; frame <= 6; ++frame) {
    step(e, 0.088);
    EXPECT_EQ(host.fireballs, frame >= 3 ? 1 : 0) << frame;
  }
  EXPECT_EQ(e.state, EnemyState::Idle);
  EXPECT_DOUBLE_EQ(e.attackCooldown, 1.55);
}

// ---------------------------------------------------------------------------------------------
// Flower monster

TEST_F(EnemyBehaviours, FlowerHidesEmergesBitesAndHidesAgain) {
  DungeonEnemy e = makeEnemy("flower-monster");
  applyRespawnedEnemyState(e);
  // The parrot is placed at 171 px and then at 169 px, one pixel to either side of the emergence
  // radius of 170.
  parrotBeside(e, 171);
  step(e);
  EXPECT_EQ(e.state, EnemyState::Hide);

  parrotBeside(e, 169);
  step(e);
  EXPECT_TRUE(e.flowerEmerged);
  EXPECT_EQ(e.state, EnemyState::Attack);
  // Emerging shows the attack state but deals no damage. After four more steps 0.4 s have passed,
  // and the fifth step goes beyond 0.45.
  for (int i = 0; i < 4; ++i) step(e);
  EXPECT_EQ(e.state, EnemyState::Attack);
  step(e);  // 0.45 s of emergence done
  EXPECT_EQ(e.state, EnemyState::Idle);
  EXPECT_TRUE(host.blows.empty());

  parrotBeside(e, 20);  // inside its reach of 22
  // The bite has no wind-up: blow and cooldown come in the very step that finds the parrot within
  // reach.
  step(e);
  ASSERT_EQ(host.blows.size(), 1u);
  EXPECT_DOUBLE_EQ(host.blows[0].stun, 0.25);
  EXPECT_DOUBLE_EQ(host.blows[0].hitCooldown, 1);
  EXPECT_DOUBLE_EQ(e.attackCooldown, 1);
  // The cooldown alone holds back a second bite here, as the parrot has not moved.
  step(e);
  EXPECT_EQ(host.blows.size(), 1u);

  parrotBeside(e, 200);
  step(e);
  ASSERT_FALSE(host.moves.empty());
  EXPECT_DOUBLE_EQ(host.moves.back().stop, 0.65 * 22);
  EXPECT_DOUBLE_EQ(host.moves.back().speed, 1.1 * 40);

  // At 200 px the flower still gave chase; at 261 px it gives up and has to emerge anew.
  parrotBeside(e, 261);
  step(e);
  EXPECT_EQ(e.state, EnemyState::Hide);
  EXPECT_FALSE(e.flowerEmerged);
}

TEST_F(EnemyBehaviours, FlowerEmergenceRadiusAndHidingWithoutAParrot) {
  for (const bool boss : {false, true}) {
    SCOPED_TRACE(boss);
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy("flower-monster", boss);
    applyRespawnedEnemyState(e);
    parrotBeside(e, 230);  // inside a boss's 240, outside 170
    step(e);
    EXPECT_EQ(e.flowerEmerged, boss);
    if (!boss) continue;
    // Five steps complete the emergence, so the hiding that follows is caused by the loss of the
    // parrot and not by an unfinished rise.
    for (int i = 0; i < 5; ++i) step(e);
    host.parrotAlive = false;
    step(e);
    EXPECT_EQ(e.state, EnemyState::Hide);
    EXPECT_FALSE(e.flowerEmerged);
  }
}

// ---------------------------------------------------------------------------------------------
// Masked forest spirits

TEST_F(EnemyBehaviours, MaskedSpiritStrikesAtFrameTwoInsideItsHitRadius) {
  // The hit radius is 55 px. The attack starts at 40 px, then the parrot is moved to 54 or 56 px
  // before frame 2, and only the first is struck.
  for (const double over : {-1.0, 1.0}) {
    SCOPED_TRACE(over);
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy("masked-forest-spirit");
    parrotBeside(e, 40);
    step(e, 0.08);
    ASSERT_EQ(e.state, EnemyState::Attack);
    parrotBeside(e, 55 + over);
    for (int frame = 1; frame <= 4; ++frame) {
      step(e, 0.08);
      EXPECT_EQ(host.blows.size(), frame >= 2 && over < 0 ? 1u : 0u) << frame;
    }
    EXPECT_EQ(e.state, EnemyState::Idle);
    EXPECT_DOUBLE_EQ(e.attackCooldown, 1.2);
    if (over < 0) {
      EXPECT_DOUBLE_EQ(host.blows[0].hitCooldown, 0.8);
    }
  }
}

TEST_F(EnemyBehaviours, MaskedSpiritBossStrikesInsideItsBox) {
  struct Case {
    double dx, dy;
    bool attacks;
  };
  // The box is measured from the enemy's own position, not its combat anchor, and reaches farther
  // up than down: 185 px above is inside, 130 px below is outside. Across, 115 px is inside and
  // 125 px is not.
  const Case cases[] = {{0, -185, true}, {0, 120, true}, {0, 130, false}, {125, 0, false}, {-115, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy("masked-forest-spirit", true);
    host.parrot.x = e.x + c.dx;
    host.parrot.y = e.y + c.dy;
    step(e);
    EXPECT_EQ(e.state == EnemyState::Attack, c.attacks);
  }
}

TEST_F(EnemyBehaviours, MaskedSpiritFleesThePlayerThenRestsAndRoams) {
  DungeonEnemy e = makeEnemy("masked-forest-spirit");
  // Without a parrot, only the player's position and the spirit's own timers decide what it does.
  host.parrotAlive = false;
  host.player = {e.x - 50, e.y};
  step(e);
  EXPECT_EQ(e.state, EnemyState::Scared);
  ASSERT_EQ(host.moves.size(), 1u);
  EXPECT_DOUBLE_EQ(host.moves[0].speed, 1.4 * 40);
  EXPECT_GT(e.x, 1000);

  host.player = {e.x - 150, e.y};  // still scared until 200 px away
  step(e);
  EXPECT_EQ(e.state, EnemyState::Scared);
  // Fear starts at 50 px here, holds at 150 px and ends at exactly 200 px. The gap keeps the
  // spirit from flickering between fleeing and resting.
  host.player = {e.x - 200, e.y};
  step(e);
  EXPECT_EQ(e.state, EnemyState::Idle);
  EXPECT_DOUBLE_EQ(e.roamTimer, 1);

  host.player = {-9000, -9000};
  for (int i = 0; i < 9; ++i) step(e);  // rests 1 s of combat time, then picks a point
  EXPECT_FALSE(e.roamWalking);
  // Taking 0.1 from 1 ten times leaves a tiny positive remainder in doubles, so the pick may come
  // on the tenth or the eleventh step.
  for (int i = 0; i < 2 && !e.roamWalking; ++i) step(e);
  ASSERT_TRUE(e.roamWalking);
  EXPECT_LE(std::abs(e.targetX - e.groupCenterX), 120);
  EXPECT_LE(std::abs(e.targetY - e.groupCenterY), 120);
  int walked = 0;
  // The cap ends the test if the spirit never arrives. On arrival it rests again, for 1 to 3
  // seconds.
  while (e.roamWalking && walked < 1000) {
    step(e);
    ++walked;
  }
  EXPECT_DOUBLE_EQ(host.moves.back().speed, 0.8 * 40);
  EXPECT_EQ(e.state, EnemyState::Idle);
  EXPECT_GE(e.roamTimer, 1);
  EXPECT_LE(e.roamTimer, 3);
}

// ---------------------------------------------------------------------------------------------
// Twig blight and giant fly

TEST_F(EnemyBehaviours, TwigBlightClosesInAndStrikesAtFrameThree) {
  // Unlike a melee enemy that stands still to strike, this kind goes on walking during its attack,
  // so both distance and speed are checked afterwards.
  DungeonEnemy e = makeEnemy("twig-blight");
  const double reach = getEnemyRetaliationTriggerRange(e);
  parrotBeside(e, 100);
  step(e);
  EXPECT_EQ(e.state, EnemyState::Walk);
  EXPECT_DOUBLE_EQ(host.moves.back().stop, 30);

  parrotBeside(e, reach - 1);
  step(e);
  ASSERT_EQ(e.state, EnemyState::Hitting);
  parrotBeside(e, 69);  // backing off, still inside max(70, reach + 18)
  for (int frame = 1; frame <= 6; ++frame) {
    step(e);
    EXPECT_EQ(host.blows.size(), frame >= 3 ? 1u : 0u) << frame;
  }
  EXPECT_LT(parrotDistance(e), 69);  // it kept closing in
  // While striking it advances at little more than half its pace, 0.55 x 40 = 22 px/s.
  EXPECT_DOUBLE_EQ(host.moves.back().speed, 0.55 * 40);
  EXPECT_DOUBLE_EQ(host.blows[0].stun, 0.3);
  EXPECT_EQ(e.state, EnemyState::Idle);
  EXPECT_DOUBLE_EQ(e.attackCooldown, 1);
}

TEST_F(EnemyBehaviours, GiantFlyReleasesMinionsOnlyWithFewAlive) {
  struct Case {
    int alive;
    int released;
    bool attacks;
    double cooldownAfter;
  };
  // Three living minions block the attack and two still allow it. A release that yields 2 costs 3
  // s, while one that yields none is tried again after only 0.35 s.
  const Case cases[] = {{3, 2, false, 0}, {2, 2, true, 3}, {0, 0, true, 0.35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alive);
    host = FakeBehaviourHost{};
    host.minionsAlive = c.alive;
    host.minionsReleased = c.released;
    DungeonEnemy e = makeEnemy("giant-fly");
    parrotBeside(e, 120);
    step(e);
    EXPECT_EQ(e.state == EnemyState::Attack, c.attacks);
    if (!c.attacks) continue;
    // The loop ends with the attack, because a further step would already run down the cooldown
    // that is compared below.
    for (int frame = 1; frame <= 4 && e.state == EnemyState::Attack; ++frame) step(e);
    EXPECT_EQ(host.releases, 1);
    EXPECT_EQ(e.state, EnemyState::Idle);
    EXPECT_NEAR(e.attackCooldown, c.cooldownAfter, 1e-9);
  }
}

TEST_F(EnemyBehaviours, GiantFlyHoversBetweenItsDistances) {
  struct Case {
    double distance;
    int distanceChange;
    double speed;
  };
  // Under its preferred band the fly backs off at half speed, 20 px/s; inside the band it hovers;
  // beyond it, it returns at the full 40.
  const Case cases[] = {{90, +1, 20}, {120, 0, 0}, {170, -1, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    host = FakeBehaviourHost{};
    DungeonEnemy e = makeEnemy("giant-fly");
    e.attackCooldown = 5;
    parrotBeside(e, c.distance);
    step(e);
    expectDistanceChange(e, c.distance, c.distanceChange);
    if (c.speed > 0) {
      EXPECT_DOUBLE_EQ(host.moves.back().speed, c.speed);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Respawn state

TEST_F(EnemyBehaviours, RespawnStateByKind) {
  // For the kinds that rise in the respawn state, the cooldown doubles as the length of the wait:
  // the frost wisp's 0.55 is what takes six steps of 0.1 in the risen enemies test.
  struct Case {
    const char* type;
    EnemyState state;
    double cooldown;
  };
  const Case cases[] = {
      {"zombie-cultist", EnemyState::Respawn, 1.1},
      {"frost-wisp", EnemyState::Respawn, 0.55},
      {"ghost", EnemyState::Respawn, 0.55},
      {"giant-black-pudding", EnemyState::Respawn, 1.35},
      {"flower-monster", EnemyState::Hide, 0},
      {"the-archivist", EnemyState::Idle, 0},
      {"cacodaemon", EnemyState::Idle, 0},
      {"fishfolk-archpriest", EnemyState::Idle, 0},
      {"cobra", EnemyState::Idle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DungeonEnemy e = makeEnemy(c.type);
    // The fields are first filled with leftovers from a former life, so each check below shows a
    // real reset and not an initial value. The drawn position has to jump to the new place.
    e.x = 1234;
    e.y = 567;
    e.state = EnemyState::Attack;
    e.animFrame = 5;
    e.animTimer = 0.05;
    e.attackCooldown = 3;
    e.attackDamageApplied = true;
    e.isLeashing = true;
    e.flowerEmerged = true;
    e.archivistPhase = "active";
    e.assassinPhase = "vanish";
    e.cacodaemonChargeTimer = 0.4;
    e.archpriestAttackMode = "heal";
    e.archpriestHealTargetCount = 2;
    applyRespawnedEnemyState(e);
    EXPECT_EQ(e.state, c.state);
    EXPECT_DOUBLE_EQ(e.attackCooldown, c.cooldown);
    EXPECT_DOUBLE_EQ(e.renderX, 1234);
    EXPECT_DOUBLE_EQ(e.renderY, 567);
    EXPECT_EQ(e.animFrame, 0);
    EXPECT_DOUBLE_EQ(e.animTimer, 0);
    EXPECT_FALSE(e.attackDamageApplied);
    EXPECT_FALSE(e.isLeashing);
    EXPECT_EQ(e.assassinPhase, "");
    EXPECT_DOUBLE_EQ(e.cacodaemonChargeTimer, 0);
    EXPECT_EQ(e.archpriestHealTargetCount, 0);
    // Wrapped in a string_view to compare the text; two C strings compared with == would compare
    // their addresses.
    if (std::string_view(c.type) == "flower-monster") {
      EXPECT_FALSE(e.flowerEmerged);
    }
    if (std::string_view(c.type) == "the-archivist") {
      EXPECT_EQ(e.archivistPhase, "dormant");
      EXPECT_EQ(e.archivistAttackMode, "attack1");
    }
    if (std::string_view(c.type) == "fishfolk-archpriest") {
      EXPECT_EQ(e.archpriestAttackMode, "damage");
    }
  }
}

}  // namespace
}  // namespace qwib
