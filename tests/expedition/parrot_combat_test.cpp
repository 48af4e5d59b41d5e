/*
 * Runs the parrot's combat logic against a fake host that supplies the world and records what the
 * logic reports back. Tests set up enemies and switches on the host, then either advance time
 * through updateParrot or call strike directly when only a single blow matters. The parrot and the
 * run state are plain values owned by the test, so timers, counters and targets can be set and
 * read between steps. Many expected figures rest on combat time running at twice the real step:
 * 0.01 s of real time is 0.02 s of combat.
 */
#include "game/expedition/parrot_combat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/expedition/enemy_combat_ranges.h"

#include "tests/expedition/enemy_fixture.h"

namespace qwib {
namespace {

// The arguments of one acceptHitEffect call, kept so that tests can check where an effect
// appeared, which way it pointed and whether the blow killed.
struct RecordedHitEffect {
  double x, y;
  bool lethal;
  int direction;
  EnemyId enemy;
};

// Stands in for the game around the parrot. The fields down to damageMultiplier are switches a
// test sets to shape the answers; those from gateArms on are counts and logs of the calls
// received. Nothing clears the logs between the rounds of a looping test.
class FakeCombatHost : public ParrotCombatHost {
 public:
  std::vector<DungeonEnemy> list;
  Rect bounds{0, 0, 3000, 3000};
  bool autoAttack = true;
  bool secretRoom = false;
  bool runMap = true;
  bool totemInBackground = false;
  bool mineEntrance = false;
  // The answer given to each hit effect. False plays the part of an effect merged into another,
  // which costs the blow its flash and its hit callback.
  bool acceptEffects = true;
  bool dummyTakesClicks = false;
  double damageMultiplier = 1;

  int gateArms = 0;
  int healthNotes = 0;
  int dummyClicks = 0;
  std::vector<CombatNumber> numbers;
  std::vector<RecordedHitEffect> effects;
  std::vector<Vec2> parrotHits;
  std::vector<EnemyId> kills;
  std::vector<ParrotStrikeConditions> conditions;

  // The capacity of 16 is a limit for tests: adding beyond it would move the vector and leave
  // earlier references dangling.
  FakeCombatHost() { list.reserve(16); }  // tests hold references to the enemies they add

  std::span<DungeonEnemy> enemies() override { return list; }
  // Returns dead enemies as well, so the combat code has to check for itself whether a target
  // still lives.
  DungeonEnemy* findEnemy(EnemyId id) override {
    for (DungeonEnemy& e : list) {
      if (e.id == id) return &e;
    }
    return nullptr;
  }
  Rect runBounds() const override { return bounds; }
  bool isAutoAttackEnabled() const override { return autoAttack; }
  bool isInSecretRoom() const override { return secretRoom; }
  bool isOnRunMap() const override { return runMap; }
  void armCombatGate() override { ++gateArms; }
  void pushCombatNumber(const CombatNumber& number) override { numbers.push_back(number); }
  bool acceptHitEffect(double x, double y, bool lethal, int direction, EnemyId enemy) override {
    effects.push_back({x, y, lethal, direction, enemy});
    return acceptEffects;
  }
  void onEnemyKilledByParrot(DungeonEnemy& enemy) override { kills.push_back(enemy.id); }
  void onParrotHit(double x, double y) override { parrotHits.push_back({x, y}); }
  void onParrotHealthChanged() override { ++healthNotes; }
  bool isTotemFightingInBackground() const override { return totemInBackground; }
  bool isMineEntranceActive() const override { return mineEntrance; }
  bool handleTrainingDummyCommand(double, double) override {
    ++dummyClicks;
    return dummyTakesClicks;
  }
  double conditionalDamageMultiplier(const ParrotStrikeConditions& c) override {
    // Recorded once per blow, so conditions[i] belongs to the i-th strike made since the test
    // began.
    conditions.push_back(c);
    return damageMultiplier;
  }
};

constexpr Vec2 kPlayer{1000, 1000};
constexpr double kStep = 0.01;

class ParrotCombatTest : public ::testing::Test {
 protected:
  // Declared before combat, which is built from a reference to it, so the host exists first and is
  // destroyed last.
  FakeCombatHost host;
  ParrotCombat combat{host};
  RunParrot parrot;
  ParrotCombatRun run;

  void SetUp() override {
    // 40 px left of the player and 30 px above is the spot the parrot follows to, so it starts at
    // rest. Tests that assign a fresh RunParrot lose this and place it themselves.
    parrot.x = kPlayer.x - 40;
    parrot.y = kPlayer.y - 30;
  }

  DungeonEnemy& addEnemy(EnemyId id, std::string type, double x, double y) {
    host.list.push_back(fixtureEnemy(id, std::move(type), x, y, 1e9));
    return host.list.back();
  }
  // Only for ids that were added, since the result of the lookup is dereferenced without a null
  // check.
  DungeonEnemy& enemy(EnemyId id) { return *host.findEnemy(id); }

  void step(int count = 1, Vec2 player = kPlayer) {
    for (int i = 0; i < count; ++i) combat.updateParrot(parrot, run, kStep, player);
  }
  // Puts the parrot on its strike point beside `id`, fighting it by command.
  void engage(EnemyId id) {
    const Vec2 anchor = getEnemyCombatAnchor(enemy(id));
    // Picks the side of the enemy that faces the player. For a ghost at x = 1150 and the player at
    // 1000 that is the left, so with a strike distance of 30 the parrot stands at 1120.
    const double side = kPlayer.x >= anchor.x ? 1 : -1;
    parrot.x = anchor.x + side * getParrotStrikeDistance(enemy(id));
    parrot.y = anchor.y;
    // A failed ASSERT leaves only this helper, not the test that called it, so later failures in
    // that test may just be the result of this one.
    ASSERT_TRUE(combat.handleParrotCommand(parrot, run, enemy(id).x, enemy(id).y, kPlayer));
    ASSERT_EQ(parrot.targetEnemyId, id);
  }
};

TEST_F(ParrotCombatTest, AttackLoopLastsPointFourCombatSecondsPlusAWaitOfPointSix) {
  struct Case {
    // The factor is 1 plus this value with a floor of 0.2, which is why -5 gives 0.2 and not a
    // negative speed.
    double attackSpeedMult;
    double x;  // the attack speed factor
  };
  for (const Case& c : std::vector<Case>{{0, 1}, {1, 2}, {-5, 0.2}}) {
    SCOPED_TRACE(c.attackSpeedMult);
    host.list.clear();
    parrot = RunParrot{};
    run = ParrotCombatRun{};
    ParrotCombatStats stats;
    stats.attackSpeedMult = c.attackSpeedMult;
    combat.setStats(stats);
    addEnemy(1, "ghost", 1150, 1000);
    engage(1);

    std::vector<int> strikes, attacking, waiting;
    ParrotCombatState before = parrot.state;
    double health = enemy(1).health;
    // Six real seconds suffice for the slowest case: at factor 0.2 a full cycle takes 0.5 / 0.2 =
    // 2.5 s, so two strikes fit.
    for (int i = 1; i <= 600; ++i) {
      step();
      // The blow is seen as a drop in health, and the phases as changes of state, so each list
      // holds the step at which something began.
      if (enemy(1).health < health) strikes.push_back(i);
      health = enemy(1).health;
      if (parrot.state != before && parrot.state == ParrotCombatState::Attacking) attacking.push_back(i);
      if (parrot.state != before && parrot.state == ParrotCombatState::AttackWait) waiting.push_back(i);
      before = parrot.state;
    }
    ASSERT_GE(strikes.size(), 2u);
    ASSERT_GE(waiting.size(), 1u);
    ASSERT_GE(attacking.size(), 2u);
    // Real seconds: the loop's 0.4 / x and the wait's 0.6 / x run on combat time, twice the step.
    EXPECT_NEAR((strikes[0] - attacking[0]) * kStep, 0.1 / c.x, 1e-9);
    EXPECT_NEAR((waiting[0] - attacking[0]) * kStep, 0.2 / c.x, 1e-9);
    EXPECT_NEAR((attacking[1] - waiting[0]) * kStep, 0.3 / c.x, 1e-9);
    EXPECT_NEAR((strikes[1] - strikes[0]) * kStep, 0.5 / c.x, 1e-9);
    // Each blow deals 100. Comparing the total with the number of steps that showed a drop also
    // catches two blows landing in the same step.
    EXPECT_EQ(enemy(1).maxHealth - enemy(1).health, 100.0 * strikes.size());
  }
}

TEST_F(ParrotCombatTest, OnlySmallMeleeKindsAreStaggeredAndBossesNever) {
  struct Case {
    const char* type;
    bool boss, elite;
    double stun;
  };
  for (const Case& c : std::vector<Case>{
           {"flower-monster", false, false, 0.3},
           {"flower-monster", false, true, 0.3},
           {"flower-monster", true, false, 0},
           {"cultist-brute", false, false, 0.3},
           {"cultist-brute", true, false, 0},
           {"cobra", false, false, 0},
       }) {
    SCOPED_TRACE(std::string(c.type) + (c.boss ? " boss" : "") + (c.elite ? " elite" : ""));
    host.list.clear();
    DungeonEnemy& target = addEnemy(1, c.type, 1100, 1000);
    target.isBoss = c.boss;
    target.isElite = c.elite;
    target.stunTimer = 1;  // a stun from elsewhere is replaced, not kept
    // Calling strike directly skips range, leash and timing, so the result depends on the enemy's
    // type and flags alone.
    combat.strike(parrot, run, target);
    EXPECT_DOUBLE_EQ(target.stunTimer, c.stun);
    EXPECT_DOUBLE_EQ(target.maxHealth - target.health, 100);
  }
}

TEST_F(ParrotCombatTest, StrikeNumbersShowHasteAndOpeningStrikes) {
  ParrotCombatStats stats;
  stats.copies.splitterHaste = 1;
  stats.copies.openingStrike = 1;
  combat.setStats(stats);
  DungeonEnemy& first = addEnemy(1, "ghost", 1100, 1000);
  DungeonEnemy& second = addEnemy(2, "ghost", 1200, 900);
  // With the multiplier of 1.5 each blow shows 250 * 1.5 = 375.
  parrot.damage = 250;
  host.damageMultiplier = 1.5;

  // Hits are counted across targets. Four on the first enemy make the next one the fifth, which
  // starts the haste; that blow also opens on the second enemy, and the haste colour with priority
  // 4 wins over the opening's 3.
  for (int i = 0; i < 4; ++i) combat.strike(parrot, run, first);
  combat.strike(parrot, run, second);  // the 5th hit, and the first on this enemy
  combat.strike(parrot, run, second);
  ASSERT_EQ(host.numbers.size(), 6u);

  struct Expected {
    const char* color;
    int priority;
    bool emphasis;
  };
  const Expected expected[] = {{"#facc15", 3, true},  {"#ff4444", 2, false}, {"#ff4444", 2, false},
                               {"#ff4444", 2, false}, {"#22d3ee", 4, true},  {"#ff4444", 2, false}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(host.numbers[i].color, expected[i].color);
    EXPECT_EQ(host.numbers[i].priority, expected[i].priority);
    EXPECT_EQ(host.numbers[i].emphasis, expected[i].emphasis);
  }
  EXPECT_TRUE(host.conditions[0].openingStrike);
  EXPECT_FALSE(host.conditions[1].openingStrike);
  EXPECT_TRUE(host.conditions[4].openingStrike);

  const CombatNumber& n = host.numbers[5];
  // The key is made from the enemy's id, so numbers can be merged for one enemy without mixing in
  // those of another.
  EXPECT_EQ(n.mergeKey, "damage:enemy_1765000000000_2");
  EXPECT_EQ(n.kind, CombatNumberKind::Damage);
  EXPECT_EQ(n.format, CombatNumberFormat::Damage);
  EXPECT_DOUBLE_EQ(n.amount, 375);
  EXPECT_DOUBLE_EQ(n.x, 1200);
  // The number appears 20 px above the struck enemy at y = 900.
  EXPECT_DOUBLE_EQ(n.y, 880);
  EXPECT_DOUBLE_EQ(n.timer, 0.8);
  EXPECT_DOUBLE_EQ(n.duration, 0.8);
  EXPECT_DOUBLE_EQ(n.velY, -28);
  EXPECT_DOUBLE_EQ(n.mergeTimer, 0.18);
  EXPECT_EQ(run.parrotHitCounter, 6);
  // The timer still holds its full 3 s because strike does not advance time; only updateParrot
  // runs it down.
  EXPECT_DOUBLE_EQ(run.splitterHasteTimer, 3);

  // Without copies the first hit on a target is an ordinary one.
  combat.setStats(ParrotCombatStats{});
  combat.strike(parrot, run, addEnemy(3, "ghost", 1300, 1000));
  EXPECT_EQ(host.numbers.back().color, "#ff4444");
  EXPECT_FALSE(host.conditions.back().openingStrike);
}

TEST_F(ParrotCombatTest, HasteAndMomentumSpeedTheParrotWhileTheyRun) {
  ParrotCombatStats stats;
  stats.attackSpeedMult = 0.5;
  stats.moveSpeedMult = -0.9;
  stats.copies.splitterHaste = 2;
  stats.copies.hunterMomentum = 1;
  combat.setStats(stats);
  EXPECT_DOUBLE_EQ(combat.attackSpeedFactor(run), 1.5);
  EXPECT_DOUBLE_EQ(combat.moveSpeedFactor(run), 0.25);  // floored
  run.splitterHasteTimer = 1;
  run.hunterMomentumTimer = 1;
  run.pointHoardJackpotBuffTimer = 1;
  run.pointHoardJackpotAttackSpeedBonus = 0.1;
  run.pointHoardJackpotRangeBonus = 0.05;
  // With all three timers running the bonuses are added, not multiplied: 1.5 + 0.6 + 0.2 + 0.1 =
  // 2.4.
  EXPECT_DOUBLE_EQ(combat.attackSpeedFactor(run), 1.5 + 0.6 + 0.2 + 0.1);
  // The floor applies to the finished sum. The bonus first lifts 0.1 to 0.3, which is above 0.25;
  // flooring first would have given 0.45.
  EXPECT_DOUBLE_EQ(combat.moveSpeedFactor(run), 0.3);
  EXPECT_DOUBLE_EQ(combat.rangeMultiplier(run), 1.05);

  // They run on combat time; the jackpot's bonuses go with its timer.
  step(25);
  EXPECT_NEAR(run.splitterHasteTimer, 0.5, 1e-9);
  step(25);
  EXPECT_EQ(run.splitterHasteTimer, 0);
  EXPECT_EQ(run.pointHoardJackpotAttackSpeedBonus, 0);
  EXPECT_EQ(run.pointHoardJackpotRangeBonus, 0);
  EXPECT_DOUBLE_EQ(combat.attackSpeedFactor(run), 1.5);
}

TEST_F(ParrotCombatTest, KillsFocusAndHitEffects) {
  ParrotCombatStats stats;
  stats.copies.focusedAssault = 1;
  stats.copies.hunterMomentum = 1;
  combat.setStats(stats);
  DungeonEnemy& tough = addEnemy(1, "harpy", 1100, 1000);
  tough.renderX = 1104;  // effects show where it is drawn, harpies unlifted
  parrot.facingRight = false;

  // Each blow is told the focus built up before it, so the first sees 0 and the fourth sees 3. The
  // count stops at 7, which the ninth shows.
  for (int i = 0; i < 9; ++i) combat.strike(parrot, run, tough);
  EXPECT_EQ(run.focusedAssaultTargetId, 1u);
  EXPECT_EQ(run.focusedAssaultHits, 7);
  EXPECT_DOUBLE_EQ(run.focusedAssaultTimer, 2.5);
  EXPECT_EQ(host.conditions[0].focusHits, 0);
  EXPECT_EQ(host.conditions[3].focusHits, 3);
  EXPECT_EQ(host.conditions[8].focusHits, 7);
  ASSERT_EQ(host.effects.size(), 9u);
  EXPECT_DOUBLE_EQ(host.effects[0].x, 1104);
  EXPECT_DOUBLE_EQ(host.effects[0].y, 1000);
  EXPECT_EQ(host.effects[0].direction, -1);
  EXPECT_FALSE(host.effects[0].lethal);
  EXPECT_DOUBLE_EQ(tough.hitFlash, 0.06);
  EXPECT_EQ(host.parrotHits.size(), 9u);
  EXPECT_EQ(run.hunterMomentumTimer, 0);
  EXPECT_TRUE(host.kills.empty());

  // A merged effect: no flash and no hit callback. A kill: reported once, momentum starts.
  host.acceptEffects = false;
  DungeonEnemy& weak = addEnemy(2, "cobra", 1200, 1000);
  // The blow of 100 exceeds the 60 left, and health has to stop at 0 instead of going negative.
  weak.health = 60;
  combat.strike(parrot, run, weak);
  EXPECT_EQ(weak.health, 0);
  EXPECT_TRUE(host.effects.back().lethal);
  EXPECT_EQ(weak.hitFlash, 0);
  EXPECT_EQ(host.parrotHits.size(), 9u);
  EXPECT_EQ(host.kills, std::vector<EnemyId>{2});
  EXPECT_DOUBLE_EQ(run.hunterMomentumTimer, 3);
  // Striking another enemy moves the focus to it and starts the count again at 1.
  EXPECT_EQ(run.focusedAssaultTargetId, 2u);
  EXPECT_EQ(run.focusedAssaultHits, 1);
  combat.strike(parrot, run, weak);  // a dead enemy is no target
  EXPECT_EQ(host.kills.size(), 1u);
  // Nine blows on the first enemy and one on the second; the one on the dead enemy was not
  // counted.
  EXPECT_EQ(run.parrotHitCounter, 10);

  // A negative multiplier deals nothing.
  host.damageMultiplier = -3;
  const double before = tough.health;
  combat.strike(parrot, run, tough);
  // Without a lower limit of zero, negative damage would heal the enemy.
  EXPECT_EQ(tough.health, before);
}

TEST_F(ParrotCombatTest, AKillSendsTheParrotToTheNextTargetOrHome) {
  for (const bool autoAttack : {true, false}) {
    SCOPED_TRACE(autoAttack);
    host.list.clear();
    host.autoAttack = autoAttack;
    parrot = RunParrot{};
    addEnemy(1, "ghost", 1150, 1000).health = 50;
    addEnemy(2, "ghost", 1100, 1100);
    engage(1);
    // 0.6 s of combat time covers the first blow, which falls 0.2 s into the attack and kills the
    // ghost with its 50 health.
    step(30);
    EXPECT_TRUE(enemy(1).isDead());
    if (autoAttack) {
      EXPECT_EQ(parrot.targetEnemyId, 2u);
      // The kill also ends the player's command, so the next target is an automatic choice and
      // carries no manual mark.
      EXPECT_EQ(parrot.manualTargetEnemyId, 0u);
      // Either state is accepted, since the parrot may still be on its way to the second ghost or
      // already there.
      EXPECT_TRUE(parrot.state == ParrotCombatState::Attack || parrot.state == ParrotCombatState::Attacking);
    } else {
      EXPECT_EQ(parrot.targetEnemyId, 0u);
      EXPECT_EQ(parrot.state, ParrotCombatState::Return);
    }
  }
}

TEST_F(ParrotCombatTest, AutoAttackTakesTheNearestEnemyButAManualTargetIsKept) {
  addEnemy(1, "ghost", 1300, 1000);
  addEnemy(2, "ghost", 1000, 1150);
  step();
  EXPECT_EQ(parrot.targetEnemyId, 2u);
  EXPECT_EQ(parrot.state, ParrotCombatState::Attack);

  ASSERT_TRUE(combat.handleParrotCommand(parrot, run, 1300, 1000, kPlayer));
  EXPECT_EQ(parrot.manualTargetEnemyId, 1u);
  // Three seconds with auto-attack on give the nearer ghost ample chance to take over if the
  // manual mark were ignored.
  step(300);
  EXPECT_EQ(parrot.targetEnemyId, 1u);  // the nearer one does not draw it away
  EXPECT_LT(enemy(1).health, enemy(1).maxHealth);
  EXPECT_EQ(enemy(2).health, enemy(2).maxHealth);
}

TEST_F(ParrotCombatTest, NeverChasesAnEnemyWithNoStrikePointInsideTheLeash) {
  // A ghost is struck from 30 px: at 450 + 31 px every strike point lies beyond the leash.
  DungeonEnemy& far = addEnemy(1, "ghost", kPlayer.x + 450 + 31, kPlayer.y);
  // Clicks are also tested against the drawn position, so it is kept equal to the real one
  // whenever the ghost is moved.
  far.renderX = far.x;
  step(100);
  EXPECT_EQ(parrot.targetEnemyId, 0u);
  EXPECT_LT(parrot.x, kPlayer.x);

  // A click on it is consumed and changes nothing.
  EXPECT_TRUE(combat.handleParrotCommand(parrot, run, far.x, far.y, kPlayer));
  EXPECT_EQ(parrot.targetEnemyId, 0u);
  EXPECT_EQ(parrot.manualTargetEnemyId, 0u);
  EXPECT_EQ(host.gateArms, 0);

  // Given to it anyway, it goes home rather than after it.
  parrot.targetEnemyId = parrot.manualTargetEnemyId = 1;
  parrot.state = ParrotCombatState::Attack;
  const double x = parrot.x;
  step();
  EXPECT_EQ(parrot.state, ParrotCombatState::Return);
  EXPECT_EQ(parrot.targetEnemyId, 0u);
  EXPECT_LE(parrot.x, x);

  // One pixel nearer, the click starts the fight.
  far.x = far.renderX = kPlayer.x + 450 + 29;
  EXPECT_TRUE(combat.handleParrotCommand(parrot, run, far.x, far.y, kPlayer));
  EXPECT_EQ(host.gateArms, 1);
  EXPECT_EQ(parrot.targetEnemyId, 1u);
  EXPECT_EQ(parrot.manualTargetEnemyId, 1u);
  EXPECT_EQ(parrot.state, ParrotCombatState::Attack);
}

TEST_F(ParrotCombatTest, CommandsPickTheFirstValidEnemyUnderTheClick) {
  DungeonEnemy& respawning = addEnemy(1, "ghost", 1100, 1000);
  respawning.state = EnemyState::Respawn;
  addEnemy(2, "ghost", 1110, 1000);
  DungeonEnemy& boss = addEnemy(3, "ghost", 1400, 1000);
  boss.isBoss = true;
  DungeonEnemy& harpy = addEnemy(4, "harpy", 1000, 1300);
  harpy.renderX = 1200;  // drawn elsewhere: its anchor still takes the click
  harpy.renderY = 1200;

  // Enemy 1 stands right under the click and comes first in the list, but a respawning enemy is
  // passed over and the one 10 px away is taken.
  EXPECT_EQ(combat.getParrotCommandTarget(1100, 1000), 2u);
  // An ordinary enemy is missed at 49 px and hit at 47, as the harpy shows below, while a boss is
  // still hit at 59.
  EXPECT_EQ(combat.getParrotCommandTarget(1110 + 49, 1000), 0u);
  EXPECT_EQ(combat.getParrotCommandTarget(1400 + 59, 1000), 3u);
  // The harpy's anchor sits 50 px above its position, at y = 1250, so this click is 47 px from the
  // anchor. The next one is 47 px from where it is drawn, which is not lifted.
  EXPECT_EQ(combat.getParrotCommandTarget(1000, 1250 - 47), 4u);
  EXPECT_EQ(combat.getParrotCommandTarget(1200, 1200 + 47), 4u);
  EXPECT_FALSE(combat.hasParrotCommandTarget(1700, 1700));
  EXPECT_FALSE(combat.handleParrotCommand(parrot, run, 1700, 1700, kPlayer));

  host.totemInBackground = true;
  EXPECT_FALSE(combat.hasParrotCommandTarget(1100, 1000));
  EXPECT_FALSE(combat.handleParrotCommand(parrot, run, 1100, 1000, kPlayer));
  host.totemInBackground = false;

  // Off a run map the click belongs to the training dummy.
  host.runMap = false;
  host.dummyTakesClicks = true;
  EXPECT_EQ(combat.getParrotCommandTarget(1100, 1000), 0u);
  EXPECT_TRUE(combat.handleParrotCommand(parrot, run, 1100, 1000, kPlayer));
  // The overload without parrot and run also hands the click to the dummy, hence two dummy clicks
  // in all.
  EXPECT_TRUE(combat.handleParrotCommand(1100, 1000));
  EXPECT_EQ(host.dummyClicks, 2);
  EXPECT_EQ(parrot.targetEnemyId, 0u);
  EXPECT_EQ(host.gateArms, 0);
}

TEST_F(ParrotCombatTest, SnapsBackWhenLostOrTooFar) {
  struct Case {
    const char* what;
    Vec2 at;
    double rangeMult;
    bool mineEntrance;
    bool snapped;
  };
  for (const Case& c : std::vector<Case>{
           {"never placed", {0, 0}, 0, false, true},
           {"beyond 1100 px", {kPlayer.x + 1101, kPlayer.y}, 0, false, true},
           {"within 1100 px", {kPlayer.x + 1099, kPlayer.y}, 0, false, false},
           {"a longer leash lets it drift further", {kPlayer.x + 1500, kPlayer.y}, 1, false, false},
           {"the mine entrance holds it", {kPlayer.x + 1101, kPlayer.y}, 0, true, false},
       }) {
    SCOPED_TRACE(c.what);
    ParrotCombatStats stats;
    stats.rangeMult = c.rangeMult;
    combat.setStats(stats);
    host.mineEntrance = c.mineEntrance;
    parrot = RunParrot{};
    parrot.x = c.at.x;
    parrot.y = c.at.y;
    // Idle keeps any fight out of the case, so distance and the mine entrance switch decide the
    // outcome.
    parrot.state = ParrotCombatState::Idle;
    step();
    // A snap puts the parrot 40 px above the player, not the 30 of its follow spot, so merely
    // flying home cannot be mistaken for one.
    EXPECT_EQ(parrot.x == kPlayer.x - 40 && parrot.y == kPlayer.y - 40, c.snapped);
  }
}

TEST_F(ParrotCombatTest, AFightOutsideTheLeashEnds) {
  addEnemy(1, "ghost", 1150, 1000);
  engage(1);
  step();
  // 460 px is past the 450 px leash. Moving the parrot has the same effect as the player moving
  // away, as only the distance between them counts.
  parrot.x = kPlayer.x + 460;  // the player ran off
  step();
  EXPECT_EQ(parrot.state, ParrotCombatState::Return);
  EXPECT_EQ(parrot.targetEnemyId, 0u);
  EXPECT_EQ(parrot.manualTargetEnemyId, 0u);
}

TEST_F(ParrotCombatTest, FollowsThePlayerAtItsSpeedOnCombatTime) {
  struct Case {
    double moveSpeedMult;
    double perStep;
  };
  host.autoAttack = false;
  // 90 px/s on doubled time is 2 * 90 * 0.01 = 1.8 px a step, and a bonus of 1 doubles that to
  // 3.6.
  for (const Case& c : std::vector<Case>{{0, 2 * 90 * kStep}, {1, 2 * 180 * kStep}}) {
    SCOPED_TRACE(c.moveSpeedMult);
    ParrotCombatStats stats;
    stats.moveSpeedMult = c.moveSpeedMult;
    combat.setStats(stats);
    parrot = RunParrot{};
    parrot.x = kPlayer.x - 40 - 71;  // the follow spot is 71 px to its right
    parrot.y = kPlayer.y - 30;
    step();
    EXPECT_EQ(parrot.state, ParrotCombatState::Follow);
    // Measured from the second step on, as the first one is where the parrot changes from idle to
    // following.
    const double x = parrot.x;
    step();
    EXPECT_NEAR(parrot.x - x, c.perStep, 1e-9);
    EXPECT_TRUE(parrot.facingRight);
    // Following begins beyond 70 px but ends only within 10, and this gap keeps the parrot from
    // flickering between the two states. The bound of 100 steps is ample: 61 px at 1.8 px take
    // about 34.
    for (int i = 0; i < 100 && parrot.state == ParrotCombatState::Follow; ++i) step();
    EXPECT_EQ(parrot.state, ParrotCombatState::Idle);
    EXPECT_LE(std::abs(parrot.x - (kPlayer.x - 40)), 10);
  }
  // Within 70 px it stays idle and turns to the player.
  parrot.x = kPlayer.x - 40 - 69;
  parrot.facingRight = false;
  step();
  EXPECT_EQ(parrot.state, ParrotCombatState::Idle);
  EXPECT_EQ(parrot.x, kPlayer.x - 40 - 69);
  EXPECT_TRUE(parrot.facingRight);
}

TEST_F(ParrotCombatTest, SecretRoomsOnlyFollow) {
  host.secretRoom = true;
  addEnemy(1, "ghost", 1100, 1000);
  // The parrot starts in mid-attack on its strike point, so the test shows that a secret room
  // breaks off a running fight and not just that it prevents new ones.
  parrot.state = ParrotCombatState::Attacking;
  parrot.targetEnemyId = parrot.manualTargetEnemyId = 1;
  parrot.x = 1100 - 30;
  parrot.y = 1000;
  step();
  EXPECT_EQ(parrot.state, ParrotCombatState::Return);
  EXPECT_EQ(parrot.targetEnemyId, 0u);
  step(200);
  EXPECT_EQ(parrot.state, ParrotCombatState::Idle);
  EXPECT_EQ(parrot.targetEnemyId, 0u);
  EXPECT_EQ(enemy(1).health, enemy(1).maxHealth);
}

TEST_F(ParrotCombatTest, AStaggerEndsInTheFightOrAtHome) {
  for (const bool targetLives : {true, false}) {
    SCOPED_TRACE(targetLives);
    host.list.clear();
    parrot = RunParrot{};
    parrot.x = 1050;  // short of its strike point, away from its follow spot
    parrot.y = 1000;
    DungeonEnemy& target = addEnemy(1, "ghost", 1100, 1000);
    if (!targetLives) target.health = 0;
    parrot.targetEnemyId = 1;
    parrot.state = ParrotCombatState::TakeDamage;
    parrot.stunTimer = 0.3;
    step(14);  // 0.28 s of combat time
    EXPECT_EQ(parrot.state, ParrotCombatState::TakeDamage);
    EXPECT_EQ(parrot.animFrame, 1);
    // The fifteenth step brings combat time to 15 * 0.02 = 0.30 s, the full stagger.
    step();
    EXPECT_EQ(parrot.state, targetLives ? ParrotCombatState::Attack : ParrotCombatState::Return);
    EXPECT_EQ(parrot.targetEnemyId, targetLives ? 1u : 0u);
  }
}

TEST_F(ParrotCombatTest, RegeneratesLessAfterABlowAndTellsTheHudSparingly) {
  struct Case {
    double penalty;
    double relief;
    double perStep;
  };
  host.autoAttack = false;
  // Regeneration uses real time: 10 * 0.01 = 0.1 a step. The penalty leaves a quarter of it, and
  // relief gives back its share of the lost three quarters: 0.5 yields 0.1 * (0.25 + 0.375) =
  // 0.0625. Relief above 1 restores no more than the full rate.
  for (const Case& c : std::vector<Case>{{0, 0, 0.1}, {3, 0, 0.025}, {3, 0.5, 0.0625}, {3, 2, 0.1}}) {
    SCOPED_TRACE(c.relief);
    ParrotCombatStats stats;
    stats.lifeRegen = 10;
    stats.combatRegenPenaltyReduction = c.relief;
    combat.setStats(stats);
    parrot.health = 50;
    run.combatRegenPenaltyRemaining = c.penalty;
    step();
    EXPECT_NEAR(parrot.health - 50, c.perStep, 1e-12);
  }
  // The penalty runs on real time.
  combat.setStats(ParrotCombatStats{.lifeRegen = 10});
  // 0.015 s outlasts the first step of 0.01 and reaches into the second, so two steps are reduced
  // and the third is not. On combat time, at 0.02 a step, only the first would have been.
  run.combatRegenPenaltyRemaining = 0.015;
  parrot.health = 50;
  step(3);
  EXPECT_NEAR(parrot.health - 50, 0.025 + 0.025 + 0.1, 1e-12);

  combat.setStats(ParrotCombatStats{.lifeRegen = 100});
  run = ParrotCombatRun{};
  parrot.health = 50;
  host.healthNotes = 0;
  step(10);  // 0.1 s: no note yet
  EXPECT_EQ(host.healthNotes, 0);
  // The note came somewhere between 0.1 and 0.25 s, though health rose at every step, which spares
  // the display an update per step.
  step(15);
  EXPECT_EQ(host.healthNotes, 1);
  // Reaching full health is reported at once, without waiting for the interval, and the gain of 1
  // is cut to the 0.5 that was missing. At full health no further notes follow.
  parrot.health = 99.5;
  step();  // full
  EXPECT_EQ(parrot.health, 100);
  EXPECT_EQ(host.healthNotes, 2);
  step(50);
  EXPECT_EQ(host.healthNotes, 2);
}

TEST_F(ParrotCombatTest, ResetTargetsForgetsTheFight) {
  addEnemy(1, "ghost", 1150, 1000);
  engage(1);
  // Id 9 belongs to no listed enemy; the block is set by hand to show that a reset clears the
  // tactics' memory along with the parrot's targets.
  combat.tactics().block(9, 2.5);
  combat.resetTargets(parrot);
  EXPECT_EQ(parrot.targetEnemyId, 0u);
  EXPECT_EQ(parrot.manualTargetEnemyId, 0u);
  EXPECT_FALSE(combat.tactics().isBlocked(9));
}

}  // namespace
}  // namespace qwib
