/*
 * Pins the rules by which a parrot companion picks an enemy, flies to it and stands beside it to
 * strike. A ParrotReach (player position, range multiplier, map bounds) limits which enemies and
 * strike points count, scanForTarget and choose pick among them, and move flies there or gives up.
 * RunParrot carries position, target ids and preferred sides, while ParrotTactics remembers the
 * commitment, ignored enemies, the stuck clock and the last strike direction. That memory outlives
 * a call and its timers run down through tick, so the table cases that use ParrotTactics build a
 * fresh one each time.
 */
#include "game/expedition/parrot_tactics.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/expedition/enemy_combat_ranges.h"
#include "tests/expedition/enemy_fixture.h"

namespace qwib {
namespace {

DungeonEnemy tacticsEnemy(EnemyId id, std::string type, double x, double y) {
  return fixtureEnemy(id, std::move(type), x, y);
}

// Puts the player in a 2000 by 2000 map. The leash is 450 px times the multiplier, so with the
// default of 1 a parrot may be up to 450 px from the player.
ParrotReach reachAround(Vec2 player, double rangeMultiplier = 1) {
  return {player, rangeMultiplier, Rect{0, 0, 2000, 2000}};
}

TEST(ParrotLeash, RangeMultiplierAndSnapDistance) {
  struct Case {
    double skill, jackpot, radius, multiplier;
  };
  // The two bonuses add up before the radius scales them: (1 + 0.5 + 0.1) * 2 = 3.2. The floor of
  // 1 applies to the final product, so (1 + 0.2) * 0.5 = 0.6 still gives 1.
  for (const Case& c : std::vector<Case>{
           {0, 0, 1, 1},
           {0.5, 0, 1, 1.5},
           {0.5, 0.1, 2, 3.2},
           {-0.5, 0, 1, 1},  // never below 1
           {0.2, 0, 0.5, 1},
       }) {
    SCOPED_TRACE(c.skill);
    EXPECT_NEAR(getEffectiveParrotRangeMultiplier(c.skill, c.jackpot, c.radius), c.multiplier, 1e-12);
  }
  // The snap distance grows by 450 for each whole step of the multiplier, the same amount as the
  // leash, so it stays 650 px beyond the leash: 450 + 650 = 1100 and 900 + 650 = 1550.
  EXPECT_DOUBLE_EQ(getParrotSafetySnapDistance(1), 1100);
  EXPECT_DOUBLE_EQ(getParrotSafetySnapDistance(2), 1550);

  const ParrotReach reach = reachAround({1000, 1000}, 2);
  // The point is exactly 900 px away, which is the full leash at multiplier 2, so the edge itself
  // counts as inside. The second argument is added to the radius: -1 leaves 899 and shuts the
  // point out.
  EXPECT_TRUE(reach.insideLeash({1900, 1000}));
  EXPECT_FALSE(reach.insideLeash({1900, 1000}, -1));
  // Strike points must pass both limits. The bottom edge at y = 2000 still counts as inside the
  // map, while one pixel further fails although it is only 101 px from the player.
  EXPECT_TRUE(reachAround({1000, 1900}).allowsStrikePoint({1000, 2000}));
  EXPECT_FALSE(reachAround({1000, 1900}).allowsStrikePoint({1000, 2001}));  // inside the leash, not the bounds
}

TEST(ParrotReachability, SomeStrikePointMustLieInsideBoundsAndLeash) {
  struct Case {
    const char* what;
    std::string type;
    Vec2 at;
    double rangeMultiplier;
    // True when at least one strike point around the enemy is allowed, even if the enemy's own
    // anchor is not.
    bool reachable;
    // Judged by the anchor itself, so it can be false for an enemy that is still reachable. A
    // ghost at 1479 has its anchor 479 px out, beyond 450, but its near strike point is at 1449,
    // only 449 px out.
    bool inCircle;
  };
  // The player stands at (1000, 1000); a ghost is struck from 30 px, a harpy from 22 px of an
  // anchor 50 px above its feet; the bounds end at y = 2000.
  for (const Case& c : std::vector<Case>{
           {"every strike point beyond the leash", "ghost", {1000 + 450 + 31, 1000}, 1, false, false},
           {"anchor beyond the leash, near point inside", "ghost", {1000 + 450 + 29, 1000}, 1, true, false},
           {"a longer leash", "ghost", {1000 + 450 + 31, 1000}, 1.2, true, true},
           {"below the bounds by more than the strike distance", "ghost", {1000, 2031}, 1, false, false},
           {"feet below the bounds, anchor inside", "harpy", {1000, 2040}, 3, true, true},
       }) {
    SCOPED_TRACE(c.what);
    const DungeonEnemy enemy = tacticsEnemy(1, c.type, c.at.x, c.at.y);
    // Only the multiplier varies here. At 1.2 the leash is 540 px, which takes in the ghost 481 px
    // away that a 450 px leash refused.
    const ParrotReach reach = reachAround({1000, 1000}, c.rangeMultiplier);
    EXPECT_EQ(isParrotTargetReachable(enemy, reach), c.reachable);
    EXPECT_EQ(isInsideParrotTargetCircle(enemy, reach, 0), c.inCircle);
  }
}

TEST(ParrotTargets, ValidTargets) {
  struct Case {
    const char* what;
    // Alters an otherwise ordinary ghost in place, so fields a case does not set keep the
    // fixture's values.
    std::function<void(DungeonEnemy&)> make;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{
           {"an ordinary enemy", [](DungeonEnemy&) {}, true},
           {"dead", [](DungeonEnemy& e) { e.health = 0; }, false},
           {"leashing home", [](DungeonEnemy& e) { e.isLeashing = true; }, false},
           {"respawning", [](DungeonEnemy& e) { e.state = EnemyState::Respawn; }, false},
           {"mini fly",
            [](DungeonEnemy& e) {
              // The family is a field of its own and does not follow the type, so this case sets
              // both to get a consistent enemy.
              e.type = "mini-fly";
              e.family = enemyFamilyOf(e.type);
            },
            false},
           {"ritual cultist",
            [](DungeonEnemy& e) {
              e.type = "cultist";
              e.family = enemyFamilyOf(e.type);
            },
            false},
           {"cultist brute", [](DungeonEnemy& e) { e.type = "cultist-brute"; }, true},
           {"dormant archivist", [](DungeonEnemy& e) { e.type = "the-archivist"; }, false},
           {"transforming archivist",
            [](DungeonEnemy& e) {
              e.type = "the-archivist";
              e.archivistPhase = "transforming";
            },
            false},
           {"active archivist",
            [](DungeonEnemy& e) {
              e.type = "the-archivist";
              e.archivistPhase = "active";
            },
            true},
           {"assassin vanishing", [](DungeonEnemy& e) { e.assassinPhase = "vanish"; }, false},
           {"assassin falling", [](DungeonEnemy& e) { e.assassinPhase = "fall"; }, false},
           {"assassin blinking", [](DungeonEnemy& e) { e.assassinPhase = "blink"; }, true},
           {"doppelganger as a human", [](DungeonEnemy& e) { e.doppelgangerForm = "human"; }, false},
           {"doppelganger transforming", [](DungeonEnemy& e) { e.doppelgangerForm = "transforming"; }, false},
           {"doppelganger as a monster", [](DungeonEnemy& e) { e.doppelgangerForm = "monster"; }, true},
       }) {
    SCOPED_TRACE(c.what);
    // The candidate stands nearer than a plain ghost; the scan takes it only when it is valid.
    std::vector<DungeonEnemy> enemies{tacticsEnemy(1, "ghost", 1100, 1000), tacticsEnemy(2, "ghost", 1200, 1000)};
    c.make(enemies[0]);
    EXPECT_EQ(isValidParrotTarget(enemies[0]), c.valid);

    // Parrot and player share one spot, so leash and distance to the edge play no part and only
    // validity decides between the ghosts 100 and 200 px away.
    RunParrot parrot;
    parrot.x = 1000;
    parrot.y = 1000;
    ParrotTactics tactics;
    EXPECT_EQ(tactics.scanForTarget(parrot, enemies, reachAround({1000, 1000}), true), c.valid ? 1u : 2u);
  }
}

TEST(ParrotTargets, ScanNeedsAutoAttackAndAParrotWellInsideTheLeash) {
  const std::vector<DungeonEnemy> enemies{tacticsEnemy(1, "ghost", 1100, 1000)};
  const ParrotReach reach = reachAround({1000, 1000});
  RunParrot parrot;
  parrot.x = 1000;
  parrot.y = 1000;
  ParrotTactics tactics;
  // An id of 0 means no target. With auto attack off, even a valid enemy 100 px away is not
  // picked.
  EXPECT_EQ(tactics.scanForTarget(parrot, enemies, reach, false), 0u);
  // The scan wants the parrot itself at least about 24 px within the leash. At 1427 it has 23 px
  // to spare and finds nothing; at 1425 it has 25 px and finds the ghost.
  parrot.x = 1000 + 450 - 23;  // inside the leash, not 24 px inside
  EXPECT_EQ(tactics.scanForTarget(parrot, enemies, reach, true), 0u);
  parrot.x = 1000 + 450 - 25;
  EXPECT_EQ(tactics.scanForTarget(parrot, enemies, reach, true), 1u);
}

// Enemy A is an ordinary melee at distance `a`; B carries the traits of the case.
TEST(ParrotTargetChoice, Scores) {
  struct Case {
    const char* what;
    // Distances handed to choose through the measuring callback. Both enemies really stand at (0,
    // 0), so positions have no influence on the result.
    double a, b;
    double bHealth;
    EnemyState bState;
    EnemyRole bRole;
    // The target held before the choice, or 0 for none.
    EnemyId current;
    bool committed;
    EnemyId winner;
  };
  constexpr EnemyId A = 1, B = 2;
  const double full = 1000;
  const EnemyState idle = EnemyState::Idle, attacking = EnemyState::Attack;
  const EnemyRole front = EnemyRole::Front, support = EnemyRole::Support;
  // The cases come in pairs that bracket how much extra distance a trait is worth. A one-blow kill
  // makes up for 70 px but not 85, attacking for 40 but not 115, being a support for 20 but not
  // 65, and being the current target for 60 but not 70.
  for (const Case& c : std::vector<Case>{
           {"the nearest wins", 100, 150, full, idle, front, 0, false, A},
           {"one blow kills it", 100, 170, 100, idle, front, 0, false, B},
           {"a kill too far to count", 100, 185, 100, idle, front, 0, false, A},
           {"it is attacking", 100, 140, full, attacking, front, 0, false, B},
           {"attacking too far to count", 100, 215, full, attacking, front, 0, false, A},
           {"a support", 100, 120, full, idle, support, 0, false, B},
           {"a support too far to count", 100, 165, full, idle, support, 0, false, A},
           {"the current target within 30 of the best", 100, 160, full, idle, front, B, false, B},
           {"the current target beaten by more than 30", 100, 170, full, idle, front, B, false, A},
           {"the commitment holds a far current target", 100, 400, full, idle, front, B, true, B},
           {"a current target that is nearest", 150, 100, full, idle, front, B, false, B},
       }) {
    SCOPED_TRACE(c.what);
    std::vector<DungeonEnemy> enemies{tacticsEnemy(A, "ghost", 0, 0), tacticsEnemy(B, "ghost", 0, 0)};
    // The blow passed to choose below is 100, so a health of 100 is exactly killed and 1000 is
    // not.
    enemies[1].health = c.bHealth;
    enemies[1].state = c.bState;
    enemies[1].role = c.bRole;
    const std::map<EnemyId, double> distances{{A, c.a}, {B, c.b}};

    ParrotTactics tactics;
    tactics.noteTarget(c.current);
    // noteTarget starts the commitment, so the uncommitted cases must let it run out first.
    // Otherwise B would be held whatever its score, as in the case with B at 400.
    if (!c.committed) tactics.tick(ParrotTactics::kCommitSeconds);
    const EnemyId chosen = tactics.choose(
        enemies, c.current, 100, [](const DungeonEnemy&, bool) { return true; },
        [&](const DungeonEnemy& e) { return distances.at(e.id); });
    EXPECT_EQ(chosen, c.winner);
  }
}

TEST(ParrotTargetChoice, CommitmentLastsFromEachTargetChange) {
  std::vector<DungeonEnemy> enemies{tacticsEnemy(1, "ghost", 0, 0), tacticsEnemy(2, "ghost", 0, 0)};
  std::map<EnemyId, double> distances{{1, 100}, {2, 300}};
  auto all = [](const DungeonEnemy&, bool) { return true; };
  auto measured = [&](const DungeonEnemy& e) { return distances.at(e.id); };
  ParrotTactics tactics;

  // With no current target the nearest wins, and choose records the change itself, so the
  // commitment starts without a call to noteTarget.
  EXPECT_EQ(tactics.choose(enemies, 0, 100, all, measured), 1u);
  distances = {{1, 300}, {2, 100}};  // the other is now far better
  // Half a second in, the commitment still holds enemy 1 although it is 200 px worse. The next
  // 0.06 s takes the total to 0.56 and past the end.
  tactics.tick(0.5);
  EXPECT_EQ(tactics.choose(enemies, 1, 100, all, measured), 1u);
  tactics.tick(0.06);
  EXPECT_EQ(tactics.choose(enemies, 1, 100, all, measured), 2u);
  // The change commits anew: even the first target at its best does not win it back at once.
  distances = {{1, 10}, {2, 100}};
  // Enemy 1 is 90 px nearer, more than a current target can normally make up for, so only the
  // fresh commitment keeps enemy 2.
  EXPECT_EQ(tactics.choose(enemies, 2, 100, all, measured), 2u);
  // A current target the filter refuses is dropped, commitment or not.
  EXPECT_EQ(tactics.choose(
                enemies, 2, 100, [](const DungeonEnemy& e, bool) { return e.id != 2; }, measured),
            1u);
}

TEST(ParrotMovement, FlyStopsShortAndStaysInBounds) {
  RunParrot parrot;
  parrot.x = 100;
  parrot.y = 100;
  const Rect bounds{0, 0, 150, 1000};
  // Arguments after the target are the stop distance, the speed, the time step and the bounds. The
  // result tells whether the parrot moved, and a flight cut short by the bounds still counts.
  EXPECT_TRUE(ParrotTactics::fly(parrot, {200, 100}, 3, 90, 1, bounds));
  EXPECT_DOUBLE_EQ(parrot.x, 150);  // 90 px wanted, the bound stops it
  parrot.x = 100;
  // The target is 40 px away and the last 3 are left out, so the parrot goes 37 px to 137 instead
  // of the 90 it could cover.
  EXPECT_TRUE(ParrotTactics::fly(parrot, {140, 100}, 3, 90, 1, bounds));
  EXPECT_DOUBLE_EQ(parrot.x, 137);
  // Only 2 px remain, already less than the stop distance, so nothing moves and the result is
  // false.
  EXPECT_FALSE(ParrotTactics::fly(parrot, {139, 100}, 3, 90, 1, bounds));
  EXPECT_DOUBLE_EQ(parrot.x, 137);
}

TEST(ParrotMovement, AParrotThatMakesNoHeadwayGivesItsTargetUp) {
  struct Case {
    const char* what;
    Vec2 start;
    Vec2 target;
  };
  // The player stands at (1000, 1000); the map ends at x = 1200.
  for (const Case& c : std::vector<Case>{
           {"against a wall", {1200, 1000}, {1300, 1000}},
           {"at the end of the leash", {1000, 1450}, {1000, 1500}},
       }) {
    SCOPED_TRACE(c.what);
    // Both starts lie exactly on a limit: x = 1200 is the map's edge, and y = 1450 is 450 px from
    // the player. The targets lie beyond, so the parrot cannot get nearer.
    const ParrotReach reach{{1000, 1000}, 1, Rect{0, 0, 1200, 2000}};
    RunParrot parrot;
    parrot.x = c.start.x;
    parrot.y = c.start.y;
    // Both ids are set to show that giving up also drops a target chosen by hand, not just the
    // automatic one.
    parrot.targetEnemyId = parrot.manualTargetEnemyId = 7;
    parrot.state = ParrotCombatState::Attack;
    ParrotTactics tactics;
    const double r = 0.02;
    // move returns true on the call that gives up. That call is not counted in steps, hence the +
    // 1 below, and the limit of 1000 keeps a failure from looping forever.
    int steps = 0;
    while (!tactics.move(parrot, c.target, 99, r, reach) && steps < 1000) ++steps;
    EXPECT_NEAR((steps + 1) * r, ParrotTactics::kStuckSeconds, 1e-9);
    EXPECT_EQ(parrot.targetEnemyId, 0u);
    EXPECT_EQ(parrot.manualTargetEnemyId, 0u);
    EXPECT_EQ(parrot.state, ParrotCombatState::Idle);

    // Ignored for 2.5 s: the choice passes it over for a worse enemy, then takes it again.
    const std::vector<DungeonEnemy> enemies{tacticsEnemy(7, "ghost", 0, 0), tacticsEnemy(8, "ghost", 0, 0)};
    auto all = [](const DungeonEnemy&, bool) { return true; };
    auto measured = [](const DungeonEnemy& e) { return e.id == 7 ? 10.0 : 300.0; };
    // The time spent ignoring an enemy starts when move gives up and runs down through tick. At
    // 2.49 s enemy 7 is still passed over although it is at 10 and enemy 8 at 300.
    tactics.tick(2.49);
    EXPECT_TRUE(tactics.isBlocked(7));
    EXPECT_EQ(tactics.choose(enemies, 0, 100, all, measured), 8u);
    tactics.tick(0.01);
    EXPECT_FALSE(tactics.isBlocked(7));
    // Without this wait enemy 8, chosen just above, would still be held by its commitment and hide
    // that enemy 7 may be picked again.
    tactics.tick(1);  // the commitment to 8 runs out too
    EXPECT_EQ(tactics.choose(enemies, 8, 100, all, measured), 7u);
  }
}

TEST(ParrotMovement, HeadwayOrArrivalKeepsTheStuckClockAtZero) {
  const ParrotReach reach{{1000, 1000}, 1, Rect{0, 0, 2000, 2000}};
  RunParrot parrot;
  parrot.x = 1000;
  parrot.y = 1000;
  parrot.targetEnemyId = 7;
  ParrotTactics tactics;
  // At 99 px per second each call covers 1.98 px, so the 297 px take about 150 calls. The
  // remaining 50 or so hover at the goal, where standing still must not count as being stuck.
  for (int i = 0; i < 200; ++i) tactics.move(parrot, {1300, 1000}, 99, 0.02, reach);
  EXPECT_EQ(tactics.stuckSeconds(), 0);  // arrived within 3 px and stays
  EXPECT_NEAR(parrot.x, 1297, 1e-9);
  EXPECT_EQ(parrot.targetEnemyId, 7u);
}

TEST(ParrotSides, FollowAndStrikeSides) {
  struct Case {
    double dx;   // parrot x - player x (follow); player x - anchor x (strike)
    int before;  // the side kept so far (0: none yet)
    bool facingRight;
    // The follow side flips once the parrot is 10 px past the player. The strike side flips once
    // the player is 12 px past the anchor, and 11 px still keeps the old side. This gap stops the
    // side from flickering near the middle.
    int follow, strikeWithPlayer, strikeWithoutPlayer;
  };
  for (const Case& c : std::vector<Case>{
           {-10, 1, true, -1, 1, -1},
           {10, -1, true, 1, -1, 1},
           {-11, 1, true, -1, 1, -1},
           {-12, 1, true, -1, -1, -1},
           {12, -1, true, 1, 1, 1},
           {9, -1, true, -1, -1, 1},
           {-8, 1, true, 1, 1, -1},
           {0, 1, true, 1, 1, 1},
           {0, 0, true, -1, -1, -1},  // none yet: opposite of facing
           {0, 0, false, 1, 1, 1},
       }) {
    SCOPED_TRACE(c.dx);
    RunParrot parrot;
    parrot.facingRight = c.facingRight;
    parrot.preferredFollowSide = parrot.preferredStrikeSide = c.before;
    // The same offset serves twice: as the parrot's place for the follow side and for the strike
    // side without a player, and below as the player's place for the strike side.
    parrot.x = 500 + c.dx;
    EXPECT_EQ(updateParrotFollowSide(parrot, {500, 300}), c.follow);
    EXPECT_EQ(parrot.preferredFollowSide, c.follow);
    EXPECT_EQ(updateParrotStrikeSide(parrot, {500, 300}, Vec2{500 + c.dx, 0}), c.strikeWithPlayer);
    // Puts the old side back so that the second call starts from the same state as the first.
    parrot.preferredStrikeSide = c.before;
    // With no player the parrot's own place relative to the anchor decides, and without the 12 px
    // gap: 9 px to the right is enough to turn -1 into 1. At exactly 0 the old side stays.
    EXPECT_EQ(updateParrotStrikeSide(parrot, {500, 300}, std::nullopt), c.strikeWithoutPlayer);
  }
}

TEST(ParrotSides, FollowTargetBesideAndAboveThePlayerInsideTheBounds) {
  RunParrot parrot;
  parrot.x = 620;
  // The goal is 40 px to the parrot's side of the player and 30 px above: 500 + 40 = 540 and 300 -
  // 30 = 270.
  EXPECT_EQ(getParrotFollowTarget(parrot, {500, 300}, Rect{0, 0, 1000, 1000}).x, 540);
  EXPECT_EQ(getParrotFollowTarget(parrot, {500, 300}, Rect{0, 0, 1000, 1000}).y, 270);
  parrot.x = 380;
  EXPECT_EQ(getParrotFollowTarget(parrot, {500, 300}, Rect{0, 0, 1000, 1000}).x, 460);
  parrot.x = 0;
  // Unclamped, the goal would be (20 - 40, 10 - 30) = (-20, -20), so both coordinates are pulled
  // back to 0.
  const Vec2 clamped = getParrotFollowTarget(parrot, {20, 10}, Rect{0, 0, 1000, 1000});
  EXPECT_EQ(clamped.x, 0);
  EXPECT_EQ(clamped.y, 0);
}

TEST(ParrotStrikeAnchor, SearchesFromTheLastDirectionThatWorked) {
  ParrotTactics tactics;
  RunParrot parrot;
  DungeonEnemy ghost = tacticsEnemy(1, "ghost", 1000, 1000);
  const double d = getParrotStrikeDistance(ghost);
  ParrotReach reach = reachAround({1200, 1000});

  // The player's side first.
  Vec2 spot = tactics.getParrotStrikeAnchor(parrot, ghost, reach);
  EXPECT_DOUBLE_EQ(spot.x, 1000 + d);
  EXPECT_DOUBLE_EQ(spot.y, 1000);
  // The player crosses over: the remembered side still works, so it stays.
  reach.player = {800, 1000};
  EXPECT_DOUBLE_EQ(tactics.getParrotStrikeAnchor(parrot, ghost, reach).x, 1000 + d);
  // A wall takes that side away: left is next; then it is remembered even when the wall goes.
  reach.bounds.right = 1010;
  EXPECT_DOUBLE_EQ(tactics.getParrotStrikeAnchor(parrot, ghost, reach).x, 1000 - d);
  reach.bounds.right = 2000;
  reach.player = {1200, 1000};
  EXPECT_DOUBLE_EQ(tactics.getParrotStrikeAnchor(parrot, ghost, reach).x, 1000 - d);
  // Walls close on both sides: straight above.
  reach.bounds = Rect{990, 0, 1010, 2000};
  spot = tactics.getParrotStrikeAnchor(parrot, ghost, reach);
  EXPECT_DOUBLE_EQ(spot.x, 1000);
  EXPECT_DOUBLE_EQ(spot.y, 1000 - d);
  // Nowhere allowed: the point on the strike side.
  reach.bounds = Rect{995, 995, 1005, 1005};
  spot = tactics.getParrotStrikeAnchor(parrot, ghost, reach);
  EXPECT_DOUBLE_EQ(spot.x, 1000 + d);
  EXPECT_DOUBLE_EQ(spot.y, 1000);
  // A reset forgets.
  tactics.reset();
  reach = reachAround({800, 1000});
  EXPECT_DOUBLE_EQ(tactics.getParrotStrikeAnchor(parrot, ghost, reach).x, 1000 - d);
}

}  // namespace
}  // namespace qwib
