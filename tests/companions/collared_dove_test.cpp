/*
 * These tests cover the collared dove companion: how he picks kernels, how his family shares them,
 * how he gains XP and levels, and how the Reqwib reset and its instinct points work. Each uses a
 * DoveRig, which joins the dove logic to a fake host holding the kernels, the saved record and the
 * seed count. Tests set up the host, call the logic directly or step it with updateCollaredDove,
 * then read the host back. The last tests need no rig and check how the saved state and the debug
 * hooks handle bad values.
 */
#include "game/companions/collared_dove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/base/random.h"
#include "game/companions/collared_dove_state.h"
#include "game/companions/spatial_grid.h"
#include "tests/companions/fake_dove_host.h"

namespace qwib {
namespace {

// Each case gives a Reqwib count, which decides the milestones in force, and the kernel expected
// as the patch centre. In the last two cases the row's kernels stand 110 px apart, so its middle
// counts both ends as neighbours once the patch radius reaches that far.
TEST(CollaredDovePatch, ScoresGroupsGoldAndDistanceByTheMilestones) {
  struct Case {
    const char* name;
    double reqwibs;
    std::vector<std::pair<double, double>> plain;
    std::vector<std::pair<double, double>> caramel;
    std::pair<double, double> expected;
  };
  const Case cases[] = {
      // A lone caramelised kernel beats a tight group of ten a few pixels nearer.
      {"caramel over group",
       1,
       {{110, 100}, {112, 100}, {114, 100}, {116, 100}, {118, 100}, {110, 102}, {112, 102}, {114, 102}, {116, 102},
        {118, 102}},
       {{125, 100}},
       {125, 100}},
      // Without SHARP EYES the group 100 px off costs more than its weight: the near kernel wins.
      {"near single without sharp eyes", 4, {{0, 0}, {100, 0}, {105, 0}, {110, 0}}, {}, {0, 0}},
      // With SHARP EYES the same group wins.
      {"far group with sharp eyes", 5, {{0, 0}, {100, 0}, {105, 0}, {110, 0}}, {}, {100, 0}},
      // FIELD SENSE widens the patch: the middle of a 110 px spaced row sees both ends.
      {"pair without field sense", 25, {{300, -200}, {310, -200}, {190, 200}, {300, 200}, {410, 200}}, {}, {300, -200}},
      {"row with field sense", 50, {{300, -200}, {310, -200}, {190, 200}, {300, 200}, {410, 200}}, {}, {300, 200}},
  };
  for (const Case& c : cases) {
    DoveRig rig;
    rig.reqwibs(c.reqwibs);
    for (auto [x, y] : c.plain) rig.host.add(x, y);
    for (auto [x, y] : c.caramel) rig.host.add(x, y, "golden", true);
    // The start position hangs on the first letter of the case name: names beginning with p or r
    // start at x = 305, the others at 0. Renaming a case can therefore change what it tests.
    const double fromX = c.name[0] == 'p' || c.name[0] == 'r' ? 305 : 0;
    const Popcorn* patch = rig.dove.choosePatch(fromX, 0);
    ASSERT_NE(patch, nullptr) << c.name;
    EXPECT_EQ(patch->x, c.expected.first) << c.name;
    EXPECT_EQ(patch->y, c.expected.second) << c.name;
  }
}

TEST(CollaredDovePatch, ReservedKernelsAreNeitherPatchesNorNeighbours) {
  DoveRig rig;
  const int gold = rig.host.add(0, 0, "golden");
  rig.host.add(400, 0);
  // Reserving the golden kernel takes it out of the choice though it is the nearest, which leaves
  // the plain one at 400. Once that is reserved as well, there is no patch and the result is null.
  rig.dove.reserve(gold);
  const Popcorn* patch = rig.dove.choosePatch(0, 0);
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(patch->x, 400);
  rig.dove.reserve(patch->id);
  EXPECT_EQ(rig.dove.choosePatch(0, 0), nullptr);
}

TEST(CollaredDovePatch, NextKernelIsGoldenFirstThenNearestWithinThePatch) {
  DoveRig rig;
  rig.host.add(10, 0);
  const int far = rig.host.add(60, 0);
  rig.host.add(200, 0, "golden");  // outside the 92 px patch
  // The first pair is the patch centre and the second the dove's position or the other way round;
  // both are the origin here, so distance and patch limit are measured from one point.
  const Popcorn* next = rig.dove.choosePatchKernel(0, 0, 0, 0, rig.dove.patchRadius());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->x, 10);
  // At 80 px this one is inside the patch, so it beats the plain kernel at 10 although it is
  // farther away.
  const int gold = rig.host.add(80, 0, "golden");
  EXPECT_EQ(rig.dove.choosePatchKernel(0, 0, 0, 0, rig.dove.patchRadius())->id, gold);
  rig.dove.reserve(gold);
  // Drops the kernel at 10, the first added. With the golden one reserved and the other golden one
  // out of range, the plain kernel at 60 is left.
  rig.host.kernelList.erase(rig.host.kernelList.begin());
  EXPECT_EQ(rig.dove.choosePatchKernel(0, 0, 0, 0, rig.dove.patchRadius())->id, far);
}

TEST(CollaredDovePatch, BurstTakesGoldThenNearestWithinReach) {
  struct Case {
    double sweep;
    double burst;
  };
  // The expected counts fit one pick plus one for each full ten levels of sweep, up to six: 9
  // gives 1, 10 gives 2, 30 gives 4, and 100 gives no more than 50 does.
  for (const Case c : {Case{0, 1}, Case{9, 1}, Case{10, 2}, Case{30, 4}, Case{50, 6}, Case{100, 6}}) {
    DoveRig rig;
    rig.host.record.instincts.sweep = c.sweep;
    EXPECT_EQ(rig.dove.getDaveBurstPickCount(), c.burst) << c.sweep;
  }
  DoveRig rig;
  rig.host.record.instincts.sweep = 30;  // 4 a peck
  const int chosen = rig.host.add(0, 0);
  const int near = rig.host.add(5, 0);
  const int mid = rig.host.add(20, 0);
  const int gold = rig.host.add(40, 0, "golden");
  const int taken = rig.host.add(2, 0);
  rig.host.add(49, 0);  // beyond 48 px
  rig.host.add(30, 0);  // fourth nearest plain: no room
  rig.dove.reserve(taken);
  const std::vector<int> burst = rig.dove.burstAround(rig.host.kernelList[0]);
  // Order matters as well as content: the chosen kernel, then gold at 40 px, then the plain ones
  // by distance, 5 and 20. The one at 2 px is reserved, and the four places are full before the
  // one at 30.
  EXPECT_EQ(burst, (std::vector<int>{chosen, gold, near, mid}));
}

TEST(CollaredDoveGrid, FollowsSwapRemovalsAsAFreshBuildWould) {
  // A fixed seed keeps the kernels and the removals the same on every run.
  Random random(7);
  std::vector<Popcorn> kernels;
  for (int i = 0; i < 300; ++i) kernels.push_back({i + 1, "plain", random.next() * 1267, random.next() * 855});
  SpatialGrid kept;
  kept.build(kernels);
  // 250 removals from 300 kernels leave 50, so the list never runs empty and back() stays valid.
  for (int round = 0; round < 250; ++round) {
    // Eaten as the bucket removes: the last kernel moves into the hole (the last one itself, at times).
    const size_t at = round % 7 == 0 ? kernels.size() - 1 : static_cast<size_t>(random.next() * kernels.size());
    const double x = kernels[at].x, y = kernels[at].y;
    const size_t last = kernels.size() - 1;
    kernels[at] = kernels.back();
    kernels.pop_back();
    // If the removed kernel was the last, `at` now equals the size and nothing moved into its
    // place, so zeros are passed instead of reading past the end.
    kept.removeSwapped(at, x, y, last, at < kernels.size() ? kernels[at].x : 0, at < kernels.size() ? kernels[at].y : 0);
    SpatialGrid fresh;
    fresh.build(kernels);
    for (const auto& [qx, qy, r] : {std::tuple{x, y, 48.0}, std::tuple{600.0, 400.0, 372.0}, std::tuple{0.0, 0.0, 124.2}}) {
      std::vector<size_t> a, b;
      kept.query(qx, qy, r, a);
      fresh.query(qx, qy, r, b);
      // Comparing the vectors checks the order of the indices too. A stale index left by the swap
      // would show up here as a difference from the fresh grid.
      ASSERT_EQ(a, b) << "round " << round;
    }
  }
}

TEST(CollaredDoveFamily, SonsAndWifeReserveTheirOwnTargets) {
  // The two counts lie on either side of a family milestone: 10 gives two family doves and 75
  // gives three.
  for (double reqwibs : {10.0, 75.0}) {
    DoveRig rig;
    rig.reqwibs(reqwibs);
    rig.host.map = kDesertMeadowMap;
    // Six kernels 15 px apart are enough for every dove to have its own, so a shared target cannot
    // be blamed on scarcity.
    for (int i = 0; i < 6; ++i) rig.host.add(560 + 15 * i, 380);
    rig.dove.updateCollaredDove(0.016);
    const ActiveDove& dove = *rig.dove.activeDove();
    ASSERT_EQ(dove.soons.size(), reqwibs >= 75 ? 3u : 2u);
    std::set<int> targets;
    for (const FamilyDove& f : dove.soons) {
      ASSERT_TRUE(f.targetId);
      targets.insert(*f.targetId);
    }
    // A set drops duplicates, so equal sizes mean that all the targets differ.
    EXPECT_EQ(targets.size(), dove.soons.size()) << "two family doves share a kernel";
    ASSERT_TRUE(dove.targetId);
    EXPECT_FALSE(targets.count(*dove.targetId)) << "Dave's patch is a family dove's kernel";
  }
}

TEST(CollaredDoveFamily, ForagesThePatchInBurstsAndCapsThemPerStep) {
  DoveRig rig;
  rig.host.map = 0;  // off-screen: he works without the player
  rig.host.record.instincts = {100, 100, 0, {}};
  for (int i = 0; i < 400; ++i) rig.host.add(500 + (i % 20) * 3, 300 + (i / 20) * 3);
  // Steps until he starts foraging, with a limit of 200 so that a dove who never gets there fails
  // the next check instead of hanging the test. value_or covers the steps in which no dove is
  // active yet.
  for (int i = 0; i < 200 && rig.dove.activeDove().value_or(ActiveDove{}).state != "forage"; ++i)
    rig.dove.updateCollaredDove(0.016);
  ASSERT_EQ(rig.dove.activeDove()->state, "forage");
  EXPECT_EQ(rig.host.record.lifetimeSweeps, 1);
  const size_t before = rig.host.kernelList.size();
  // One step of 30 seconds, as after a long pause, has to fit many pecks into a single update.
  rig.dove.updateCollaredDove(30);
  const size_t eaten = before - rig.host.kernelList.size();
  // Sweep 100 takes at most six kernels a peck, so more than six eaten shows that one step ran
  // several bursts.
  EXPECT_GT(eaten, 6u);
  EXPECT_LE(eaten, 128u * 6u);
  EXPECT_GT(rig.host.record.lifetimePopcornCollected, 0);
  EXPECT_GT(rig.host.record.xp + rig.host.record.level, 1);
}

TEST(CollaredDoveReqwib, KeepsTheXpFractionAndStopsWhenMaxed) {
  DoveRig rig;
  CollaredDoveState& d = rig.host.record;
  d.level = 150;
  // Half of the bar at level 150. The reset takes 100 levels off and must leave half of the much
  // different bar at level 50, not the same amount of XP.
  d.xp = rig.dove.getDaveXpNeeded(150) / 2;
  d.skillPoints = 4;
  d.cycleGoldenCollected = 9;
  rig.host.map = kDesertMeadowMap;
  ASSERT_TRUE(rig.dove.performDaveReqwib("gilded"));
  EXPECT_EQ(d.level, 50);
  EXPECT_DOUBLE_EQ(d.xp, rig.dove.getDaveXpNeeded(50) / 2);
  EXPECT_EQ(d.reqwibCount, 2);
  EXPECT_EQ(d.instincts.gilded, 1);
  EXPECT_EQ(d.skillPoints, 0);
  EXPECT_EQ(d.cycleGoldenCollected, 0);
  EXPECT_EQ(d.autoReqwibInstinct.value_or(""), "gilded");
  EXPECT_EQ(rig.host.floats, (std::vector<std::string>{"DAVE GILDED +1"}));

  // A full bar never spills into a level-up.
  d.level = 100;
  // The bar is completely full, so carrying the fraction over unchanged would fill the bar at
  // level 0 as well; the result has to stay strictly below it.
  d.xp = rig.dove.getDaveXpNeeded(100);
  ASSERT_TRUE(rig.dove.performDaveReqwib("sweep"));
  EXPECT_LT(d.xp, rig.dove.getDaveXpNeeded(0));

  struct Refusal {
    const char* why;
    double count, level;
    const char* instinct;
  };
  for (const Refusal r : {Refusal{"maxed", 100, 500, "sweep"}, Refusal{"below level 100", 5, 99, "sweep"},
                          Refusal{"unknown instinct", 5, 500, "storm"}}) {
    d.reqwibCount = r.count;
    d.level = r.level;
    // Comparing the whole record as text shows that a refusal changes nothing at all, not just the
    // fields this test knows about.
    const std::string before = toJson(d).dump();
    EXPECT_FALSE(rig.dove.performDaveReqwib(r.instinct)) << r.why;
    EXPECT_EQ(toJson(d).dump(), before) << r.why;
  }
  EXPECT_TRUE(rig.dove.isDaveMaxed() == false);
  // A count of 100 is the end: no further Reqwib is allowed and there is no next milestone to
  // point at.
  d.reqwibCount = 100;
  EXPECT_TRUE(rig.dove.isDaveMaxed());
  EXPECT_FALSE(rig.dove.canDaveReqwib());
  EXPECT_EQ(rig.dove.getDaveNextMilestone(), nullptr);
}

// The button tries its actions in a fixed order: spend waiting points, else Reqwib, else choose
// the auto instinct. Asking for ten with five unspent spends five, and a Reqwib at level 120 puts
// one level in scavenger and leaves level 20. At level 99 the result depends on the count: 30 has
// work rhythm, 12 does not.
TEST(CollaredDoveReqwib, InstinctButtonSpendsThenReqwibsThenSelectsAuto) {
  struct Case {
    const char* name;
    double count, unspent, level, amount;
    DaveInstinctPress press;
    double scavenger, unspentAfter, levelAfter;
  };
  const Case cases[] = {
      {"spends one", 12, 5, 3, 1, DaveInstinctPress::SpentPoints, 1, 4, 3},
      {"spends ten, at most what is unspent", 12, 5, 3, 10, DaveInstinctPress::SpentPoints, 5, 0, 3},
      {"reqwib when nothing is unspent", 12, 0, 120, 1, DaveInstinctPress::Reqwib, 1, 0, 20},
      {"level 99: selects the auto instinct with work rhythm", 30, 0, 99, 1, DaveInstinctPress::SelectedAuto, 0,
       0, 99},
      {"level 99 without work rhythm: nothing", 12, 0, 99, 1, DaveInstinctPress::Nothing, 0, 0, 99},
  };
  for (const Case& c : cases) {
    DoveRig rig;
    CollaredDoveState& d = rig.host.record;
    d.reqwibCount = c.count;
    d.unspentReqwibPoints = c.unspent;
    d.level = c.level;
    EXPECT_EQ(rig.dove.pressInstinct("scavenger", c.amount), c.press) << c.name;
    EXPECT_EQ(d.instincts.scavenger, c.scavenger) << c.name;
    EXPECT_EQ(d.unspentReqwibPoints, c.unspentAfter) << c.name;
    EXPECT_EQ(d.level, c.levelAfter) << c.name;
    // In the other cases the auto instinct is not checked.
    if (c.press == DaveInstinctPress::SelectedAuto) {
      EXPECT_EQ(d.autoReqwibInstinct.value_or(""), "scavenger");
    }
  }
}

TEST(CollaredDoveReqwib, UnspentPointsKeepAutoReqwibOff) {
  DoveRig rig;
  CollaredDoveState& d = rig.host.record;
  d.reqwibCount = 30;  // work rhythm
  d.unspentReqwibPoints = 2;
  // Refused because two points are waiting; spending both on sweep clears the way for the toggle
  // below.
  EXPECT_FALSE(rig.dove.toggleDaveAutoReqwib());
  EXPECT_FALSE(d.autoReqwibEnabled.value_or(false));
  rig.dove.spendDaveReqwibPoint("sweep", 2);
  ASSERT_TRUE(rig.dove.toggleDaveAutoReqwib());
  ASSERT_TRUE(rig.dove.setDaveAutoReqwibInstinct("gilded"));

  // A level-up to 100 reqwibs at once with auto on.
  d.level = 99;
  d.xp = 0;
  // Exactly the XP that level 99 needs, so he reaches 100 and the automatic Reqwib takes him
  // straight to level 0, with the point going to gilded.
  rig.dove.awardDaveXp(rig.dove.getDaveXpNeeded(99), 0, 0, 0);
  EXPECT_EQ(d.reqwibCount, 31);
  EXPECT_EQ(d.instincts.gilded, 1);
  EXPECT_EQ(d.level, 0);

  rig.dove.refundDaveReqwibInstincts();
  // Two levels of sweep and one of gilded come back as three unspent points.
  EXPECT_EQ(d.unspentReqwibPoints, 3);
  EXPECT_EQ(d.instincts.sweep + d.instincts.gilded, 0);
  // The fallback of true makes this pass only if off was actually stored, not merely left unset.
  EXPECT_FALSE(d.autoReqwibEnabled.value_or(true));
  EXPECT_FALSE(rig.dove.toggleDaveAutoReqwib());

  // Levels earned while points wait do not Reqwib.
  d.autoReqwibEnabled = true;
  d.level = 99;
  rig.dove.awardDaveXp(rig.dove.getDaveXpNeeded(99), 0, 0, 0);
  EXPECT_EQ(d.reqwibCount, 31);
  // Auto was forced on by hand, yet the three refunded points hold the Reqwib back, so he keeps
  // level 100 and the count stays at 31.
  EXPECT_EQ(d.level, 100);
}

TEST(CollaredDoveReqwib, AnAutoReqwibWhileForagingRebuildsTheDoveAfterTheStep) {
  DoveRig rig;
  CollaredDoveState& d = rig.host.record;
  rig.reqwibs(30);
  d.autoReqwibEnabled = true;
  d.autoReqwibInstinct = "sweep";
  d.level = 99;
  d.xp = rig.dove.getDaveXpNeeded(99) - 0.5;  // the first kernel levels him to 100
  for (int i = 0; i < 60; ++i) rig.host.add(500 + (i % 10) * 4, 300 + (i / 10) * 4);
  // Runs until the count changes, with a limit of 600 steps so that a missing Reqwib fails the
  // next check and does not loop forever.
  for (int i = 0; i < 600 && d.reqwibCount == 30; ++i) rig.dove.updateCollaredDove(0.016);
  ASSERT_EQ(d.reqwibCount, 31);
  EXPECT_EQ(d.instincts.sweep, 1);
  // The Reqwib happened in the middle of a step, while that dove was still in use; this further
  // step gives the rebuilt one a chance to appear.
  rig.dove.updateCollaredDove(0.016);
  ASSERT_TRUE(rig.dove.activeDove());
  EXPECT_EQ(rig.dove.activeDove()->foragePickupsRemaining, 0) << "the rebuilt dove starts afresh";
}

TEST(CollaredDoveProgress, XpGainLevelsAndSeedTraining) {
  DoveRig rig;
  CollaredDoveState& d = rig.host.record;
  d.seedTrainingLevel = 5;  // x1.4
  d.level = 1;
  const double two = rig.dove.getDaveXpNeeded(1) + rig.dove.getDaveXpNeeded(2);
  // Dividing by 1.4 cancels the training bonus, so the award is worth both bars plus 1.4. That
  // carries him from level 1 to 3 with 1.4 XP left over.
  rig.dove.awardDaveXp(two / 1.4 + 1, 0, 0, 0);
  EXPECT_EQ(d.level, 3);
  EXPECT_NEAR(d.xp, 1.4, 1e-9);
  // With the unlocked nodes cleared, awards are ignored. The node put back below makes him
  // eligible again for the rest of the test.
  rig.host.nodes.clear();
  rig.dove.awardDaveXp(1000, 0, 0, 0);
  EXPECT_NEAR(d.xp, 1.4, 1e-9);
  rig.host.nodes.insert("d_desert_collared_dove");

  struct Cost {
    double level, seeds;
  };
  // The costs run from 25000 to 1e15, so the check uses the ratio to the expected value; one
  // absolute tolerance would not suit both ends.
  for (const Cost c : {Cost{0, 25000}, Cost{25, 25000 * 2e5}, Cost{50, 1e15}})
    EXPECT_NEAR(rig.dove.getDaveSeedTrainingCost(c.level) / c.seeds, 1, 1e-12) << c.level;
  d.seedTrainingLevel = 0;
  // One seed short of the first price: the purchase fails and the level stays at 0. With 30000 it
  // goes through and leaves 5000.
  rig.host.seedCount = Decimal(24999);
  EXPECT_FALSE(rig.dove.purchaseDaveSeedTraining());
  EXPECT_EQ(d.seedTrainingLevel, 0);
  rig.host.seedCount = Decimal(30000);
  EXPECT_TRUE(rig.dove.purchaseDaveSeedTraining());
  EXPECT_EQ(d.seedTrainingLevel, 1);
  EXPECT_EQ(rig.host.seedCount.toNumber(), 5000);
}

TEST(CollaredDoveState, HostileValuesGetTheirFallbackAndNothingElse) {
  struct Case {
    const char* name;
    const char* dove;
    DoveInstincts instincts;
    std::optional<std::string> autoInstinct;
    bool autoOn;
  };
  const Case cases[] = {
      {"instincts above 100 and negative, current version",
       R"({"reqwibProgressionVersion": 3, "reqwibCount": 100, "unspentReqwibPoints": 0,
           "instincts": {"scavenger": 250, "sweep": -4, "gilded": 3}})",
       {100, 0, 3, {}}, std::nullopt, false},
      {"instincts out of range under a later version",
       R"({"reqwibProgressionVersion": 9, "reqwibCount": 50, "unspentReqwibPoints": 0,
           "instincts": {"scavenger": 1e9, "sweep": -1, "gilded": "x"}})",
       {100, 0, 0, {}}, std::nullopt, false},
      {"unknown auto instinct",
       R"({"reqwibProgressionVersion": 3, "reqwibCount": 30, "unspentReqwibPoints": 0,
           "instincts": {"sweep": 30}, "autoReqwibEnabled": true, "autoReqwibInstinct": "storm"})",
       {0, 30, 0, {}}, std::nullopt, true},
      {"known auto instinct kept",
       R"({"reqwibProgressionVersion": 3, "reqwibCount": 30, "unspentReqwibPoints": 0,
           "instincts": {"sweep": 30}, "autoReqwibEnabled": true, "autoReqwibInstinct": "gilded"})",
       {0, 30, 0, {}}, std::string("gilded"), true},
      {"auto on while points wait",
       R"({"reqwibProgressionVersion": 3, "reqwibCount": 30, "unspentReqwibPoints": 2,
           "instincts": {"sweep": 28}, "autoReqwibEnabled": true, "autoReqwibInstinct": "sweep"})",
       {0, 28, 0, {}}, std::string("sweep"), false},
  };
  // The record is read first and repaired afterwards, as two steps. Instincts are held to 0 to 100
  // (250 gives 100, -4 gives 0) and one that is not a number becomes 0. An unknown auto instinct
  // is cleared without turning auto off, whereas waiting points turn auto off and leave the chosen
  // instinct alone.
  for (const Case& c : cases) {
    CollaredDoveState dove;
    readValue(Json::parse(c.dove), dove);
    // Set after reading, as a value that is already valid: the repair must leave it as it is.
    dove.level = 42;
    ensureCollaredDoveState(dove);
    EXPECT_EQ(dove.instincts.scavenger, c.instincts.scavenger) << c.name;
    EXPECT_EQ(dove.instincts.sweep, c.instincts.sweep) << c.name;
    EXPECT_EQ(dove.instincts.gilded, c.instincts.gilded) << c.name;
    EXPECT_EQ(dove.autoReqwibInstinct, c.autoInstinct) << c.name;
    EXPECT_EQ(dove.autoReqwibEnabled.value_or(false), c.autoOn) << c.name;
    EXPECT_EQ(dove.level, 42) << c.name;
  }
}

TEST(CollaredDoveDebugHooks, RefuseUnknownInstinctsAndNonNumbersWithAReason) {
  struct SetCase {
    const char* instincts;
    const char* error;  // empty: accepted
    double scavenger;
  };
  // Accepted numbers are cut to whole levels and held to the range, so 5.7 becomes 5 and 300
  // becomes 100. A refused record is refused whole: scavenger stays at its starting 2 even when
  // its own entry was good and the bad one was storm.
  const SetCase sets[] = {
      {R"({"scavenger": 5.7, "gilded": 300})", "", 5},
      {R"({"scavenger": 5, "storm": 1})", "unknown instinct: storm", 2},
      {R"({"scavenger": null})", "instinct scavenger is not a finite number", 2},
      {R"({"sweep": "3"})", "instinct sweep is not a finite number", 2},
      {R"([1, 2])", "instincts must be a record", 2},
  };
  for (const SetCase& c : sets) {
    CollaredDoveState dove;
    dove.instincts.scavenger = 2;
    EXPECT_EQ(setCollaredDoveInstincts(dove, Json::parse(c.instincts)), c.error) << c.instincts;
    EXPECT_EQ(dove.instincts.scavenger, c.scavenger) << c.instincts;
    // An empty error string marks the accepted case, the one that also sets gilded.
    if (!*c.error) {
      EXPECT_EQ(dove.instincts.gilded, 100);
    }
  }
  struct AddCase {
    const char* instinct;
    double levels;
    const char* error;
    double sweep;
  };
  const AddCase adds[] = {
      {"sweep", 2, "", 5},
      {"sweep", -10, "", 0},
      {"storm", 1, "unknown instinct: storm", 3},
      {"sweep", std::nan(""), "levels must be a finite number", 3},
      {"sweep", INFINITY, "levels must be a finite number", 3},
  };
  // Each case starts from sweep 3: adding 2 gives 5, and adding -10 stops at 0 instead of going
  // negative. With an unknown instinct, NaN or infinity the level stays at 3.
  for (const AddCase& c : adds) {
    CollaredDoveState dove;
    dove.instincts.sweep = 3;
    EXPECT_EQ(addCollaredDoveInstinctLevels(dove, c.instinct, c.levels), c.error) << c.instinct << c.levels;
    EXPECT_EQ(dove.instincts.sweep, c.sweep) << c.instinct << c.levels;
  }
}

}  // namespace
}  // namespace qwib
