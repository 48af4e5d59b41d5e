// The parrot's Reqwib: who may perform which, the orbs, the cinematic's timeline, the
// reset with what it keeps, and the room's clicks over a recording host.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/parrot/parrot_reqwib.h"
#include "game/parrot/parrot_reqwib_host.h"
#include "game/parrot/parrot_state.h"
#include "tests/parrot/parrot_fixture.h"

namespace qwib {
namespace {

// By default the archivist was never met or defeated, so a case that does not set both facts
// cannot reach the third Reqwib.
ParrotReqwibFacts reqwibFacts(double count, double evolution, double floor, double archivistVersion = 0,
                              bool archivistDefeated = false) {
  return {count, evolution, floor, archivistVersion, archivistDefeated};
}

// Each row is judged by three functions that must agree: the due target, the yes or no answer and,
// when nothing is due, the refusal with the floor it names.
TEST(ParrotReqwibConditions, DueTargetAndRefusalFollowTheCountAndProgress) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    ParrotReqwibFacts facts;
    int due;
    const char* refusal;  // when none is due
    int floor;
  };
  // The order of the checks shows in the first rows: evolution 3 at floor 9 is refused for the
  // evolution, and only evolution 4 gets as far as the floor. Floors are cut down before the
  // comparison, so 2.9 counts as 2 and misses floor 3.
  const Case cases[] = {
      {"evolution 3 at floor 9", reqwibFacts(0, 3, 9), 0, "misc.parrotReqwibRequiresEvolution4", 0},
      {"floor 2.9 is floor 2", reqwibFacts(0, 4, 2.9), 0, "misc.parrotReqwibReachFloor", 3},
      {"first at floor 3", reqwibFacts(0, 4, 3), 1, "", 0},
      {"second needs floor 7", reqwibFacts(1, 0, 6), 0, "misc.parrotReqwibReachFloor", 7},
      {"second at floor 7, any evolution", reqwibFacts(1, 0, 7), 2, "", 0},
      {"third needs the encounter version", reqwibFacts(2, 9, 9, 0, true), 0, "misc.parrotReqwibNeedArchivist", 0},
      {"third needs the defeat", reqwibFacts(2, 9, 9, 1, false), 0, "misc.parrotReqwibNeedArchivist", 0},
      {"third after the archivist", reqwibFacts(2, 0, 1, 1, true), 3, "", 0},
      {"after three", reqwibFacts(3, 9, 9, 1, true), 0, "misc.parrotReqwibMaxed", 0},
      {"a hostile 7 is the third", reqwibFacts(7, 9, 9, 1, true), 0, "misc.parrotReqwibMaxed", 0},
      {"a count that is no number is none", reqwibFacts(nan, 4, 3), 1, "", 0},
      {"a floor that is no number is floor 1", reqwibFacts(0, 4, nan), 0, "misc.parrotReqwibReachFloor", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dueParrotReqwibTarget(c.facts), c.due) << c.name;
    EXPECT_EQ(canPerformParrotReqwib(c.facts), c.due > 0) << c.name;
    // A due row has no refusal to compare, so its empty key is never read.
    if (c.due) continue;
    const ParrotReqwibRefusal refusal = parrotReqwibRefusal(c.facts);
    EXPECT_EQ(refusal.key, c.refusal) << c.name;
    EXPECT_EQ(refusal.floor, c.floor) << c.name;
  }
  // Only the next one: a parrot with one Reqwib cannot do the first again.
  EXPECT_FALSE(canPerformParrotReqwibTarget(reqwibFacts(1, 9, 9, 1, true), 1));
  // Skipping ahead fails as well. With one Reqwib done only the second is due, even though the
  // archivist facts for the third already hold.
  EXPECT_FALSE(canPerformParrotReqwibTarget(reqwibFacts(1, 9, 9, 1, true), 3));
}

// Covers the number of orbs, how they are split over three waves, and the arithmetic that gives
// each orb its own path without any random draw.
TEST(ParrotReqwibOrbs, CountFollowsThePointsAndWavesSplitThem) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double points;
    bool reduced;
    int count;
  };
  // Zero, negative and NaN points give no orbs. Positive amounts start at 31 and stop at 54,
  // infinity included, while reduced motion gives a flat 18 for 1 point as for a million.
  const Case cases[] = {{0, false, 0},     {-5, false, 0},    {std::nan(""), false, 0}, {1, false, 31},
                        {9, false, 36},    {1e6, false, 54},  {inf, false, 54},         {1e300, false, 54},
                        {1e6, true, 18},   {1, true, 18},     {0, true, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(parrotReqwibOrbCount(c.points, c.reduced), c.count) << c.points << " reduced " << c.reduced;
    // The builder has to return as many orbs as the count function promises, also for the odd
    // inputs.
    EXPECT_EQ(buildParrotReqwibOrbs(c.points, c.reduced).size(), static_cast<size_t>(c.count)) << c.points;
  }

  const std::vector<ParrotReqwibOrb> orbs = buildParrotReqwibOrbs(1e6, false);
  int perWave[3] = {0, 0, 0};
  for (const ParrotReqwibOrb& o : orbs) ++perWave[o.wave];
  EXPECT_EQ(perWave[0], 11);  // floor(0.22 x 54)
  EXPECT_EQ(perWave[1], 15);  // floor(0.28 x 54)
  // The last wave takes what the two floored shares leave over: 54 - 11 - 15 = 28. No orb is lost
  // to rounding.
  EXPECT_EQ(perWave[2], 28);

  const ParrotReqwibOrb& first = orbs[11];  // orb 0 of wave 1 (15 orbs)
  // The bracket is a fraction of a full turn: 0.032 + 0.09 = 0.122, or about 0.767 radians.
  EXPECT_NEAR(first.angle, (0.16 * 3 / 15 + 0.09) * 2 * M_PI, 1e-12);
  // For orb 0 the varying terms collapse: 108 + 11 % 66 = 119 here, and 50 + 13 + 0 = 63 for the
  // arc height below.
  EXPECT_EQ(first.burstDistance, 119);
  EXPECT_EQ(first.delay, 0);
  EXPECT_DOUBLE_EQ(first.duration, 1.42);
  EXPECT_EQ(first.arcHeight, 63);
  EXPECT_EQ(first.frameOffset, 1);
  const ParrotReqwibOrb& later = orbs[11 + 9];  // orb 9 of wave 1
  // Traced for orb 9: 17 * 9 + 11 = 164, and 164 % 66 = 32, so the distance is 140. The duration
  // adds 104 % 5 = 4 steps of 0.018 and becomes 1.492 s, and the arc is 63 + 171 % 68 = 98.
  EXPECT_EQ(later.burstDistance, 108 + (17 * 9 + 11) % 66);
  EXPECT_DOUBLE_EQ(later.delay, 2 * 0.012);
  EXPECT_DOUBLE_EQ(later.duration, 1.42 + ((11 * 9 + 5) % 5) * 0.018);
  EXPECT_EQ(later.arcHeight, 50 + 13 + (19 * 9) % 68);
  EXPECT_NEAR(later.lateralBend, std::sin(later.angle) * (32 + 10 + (7 * 9) % 36), 1e-12);

  // Reduced motion drops the stagger and gives every orb the same 0.27 s, which fits inside its
  // shorter wave of 0.34 s.
  for (const ParrotReqwibOrb& o : buildParrotReqwibOrbs(1e6, true)) {
    EXPECT_EQ(o.delay, 0);
    EXPECT_EQ(o.duration, 0.27);
  }
}

// Steps the cinematic by `dt` until `seconds` passed; counts the flash entries.
int runReqwibCinematic(ParrotReqwibCinematic& c, double seconds, double dt = 0.01) {
  int flashes = 0;
  // Rounding keeps a quotient that lands just under a whole number from losing a step. Keep dt at
  // or below 0.15, since the cinematic cuts longer steps and the clock would then lag behind the
  // requested seconds.
  const long steps = std::lround(seconds / dt);
  // The advance returns true on the step that enters the flash, so the sum tells how often that
  // happened.
  for (long i = 0; i < steps; ++i) flashes += advanceParrotReqwibCinematic(c, dt) ? 1 : 0;
  return flashes;
}

// One cinematic is walked along the full timeline of 1.15 s approach, 1.8 s peck and three waves
// of 1.7 s. Each run continues from where the previous one stopped, so changing one duration
// shifts all later checks.
TEST(ParrotReqwibCinematic, PhasesWhitenessAndThePlayerFollowTheTimeline) {
  ParrotReqwibCinematic c = startParrotReqwibCinematic(2, {700, 500}, 100, false);
  EXPECT_EQ(c.title, "misc.parrotReqwibTitleTwo");
  EXPECT_EQ(c.unlockText, "misc.parrotReqwibUnlockTwo");

  // The finer step makes 0.575 s a whole 115 steps. Half way from (700, 500) to (424, 320) the
  // player stands at (562, 410).
  runReqwibCinematic(c, 0.575, 0.005);  // half the approach: the ease is half way
  EXPECT_EQ(c.phase, ParrotReqwibPhase::Approach);
  EXPECT_NEAR(c.playerX, (700 + 424) / 2.0, 1e-6);
  EXPECT_NEAR(c.playerY, (500 + 320) / 2.0, 1e-6);
  EXPECT_EQ(c.parrotWhiteness, 0);

  // Stops at 2.945 s, 0.005 s before the peck ends, when the whiteness has nearly reached its 0.35
  // for this phase.
  runReqwibCinematic(c, 1.15 + 1.8 - 0.575 - 0.005);
  EXPECT_EQ(c.phase, ParrotReqwibPhase::Peck);
  EXPECT_EQ(c.playerX, 424);
  EXPECT_EQ(c.playerY, 320);
  EXPECT_NEAR(c.parrotWhiteness, 0.35, 1e-3);

  runReqwibCinematic(c, 0.005 + 1.7 + 0.2 * 1.7);  // wave 1, 20 % in
  EXPECT_EQ(c.phase, ParrotReqwibPhase::Release);
  EXPECT_EQ(c.ritualWave, 1);
  EXPECT_NEAR(c.parrotWhiteness, 0.78, 1e-3);
  EXPECT_EQ(c.arrivalGlow, 0);
  runReqwibCinematic(c, 0.7 * 1.7);  // 90 % in: the glow is full
  EXPECT_NEAR(c.arrivalGlow, 1, 1e-3);

  // What is left is the last tenth of wave 1 and all of wave 2. Stopping 0.02 s short of the end
  // shows that the flash does not come early.
  int flashes = runReqwibCinematic(c, 1.7 + 0.1 * 1.7 - 0.02);
  EXPECT_EQ(c.ritualWave, 2);
  EXPECT_EQ(flashes, 0);
  flashes = runReqwibCinematic(c, 0.5);
  EXPECT_EQ(flashes, 1);  // entered once, whatever follows
  EXPECT_EQ(c.phase, ParrotReqwibPhase::Flash);
  EXPECT_EQ(c.parrotWhiteness, 1);
  EXPECT_EQ(c.arrivalGlow, 1);
}

TEST(ParrotReqwibCinematic, StepsAreCappedAndReducedMotionIsShort) {
  ParrotReqwibCinematic c = startParrotReqwibCinematic(1, {0, 0}, 0, false);
  EXPECT_TRUE(c.orbs.empty());
  // A step of 10 s counts as 0.15 s, so one long frame cannot jump over whole phases.
  advanceParrotReqwibCinematic(c, 10);
  EXPECT_DOUBLE_EQ(c.elapsed, 0.15);
  // NaN and negative steps leave the clock alone. Had NaN been added, every later elapsed time
  // would be NaN too.
  advanceParrotReqwibCinematic(c, std::nan(""));
  advanceParrotReqwibCinematic(c, -1);
  EXPECT_DOUBLE_EQ(c.elapsed, 0.15);

  ParrotReqwibCinematic quick = startParrotReqwibCinematic(1, {0, 0}, 1e6, true);
  EXPECT_EQ(quick.orbs.size(), 18u);
  // The reduced timeline takes 0.18 + 0.28 + 3 * 0.34 = 1.48 s. The run stops at 1.46 s without a
  // flash, and the next 0.04 s crosses the end.
  EXPECT_EQ(runReqwibCinematic(quick, 0.18 + 0.28 + 3 * 0.34 - 0.02), 0);
  EXPECT_EQ(runReqwibCinematic(quick, 0.04), 1);
}

// Follows a single orb through its life, from the burst out of (528, 292) over a short hover to
// the flight that ends at (528, 161).
TEST(ParrotReqwibCinematic, OrbsBurstHoverAndFlyToTheTable) {
  ParrotReqwibCinematic c = startParrotReqwibCinematic(1, {424, 320}, 1e6, false);
  const ParrotReqwibOrb orb = c.orbs[0];  // wave 0, no delay, 1.42 s
  // Wave 0 holds 11 of the 54 orbs, so index 11 is the first orb of wave 1. It must have no sprite
  // while wave 0 plays.
  const ParrotReqwibOrb nextWave = c.orbs[11];
  runReqwibCinematic(c, 1.15 + 1.8 + 0.01);
  ASSERT_EQ(c.phase, ParrotReqwibPhase::Release);
  EXPECT_FALSE(parrotReqwibOrbSprite(c, nextWave));

  // Puts the wave clock of a copy at a fraction of the orb's duration, which leaves the shared
  // cinematic untouched. The fraction is exact only because this orb has no delay.
  const auto at = [&](double r) {
    ParrotReqwibCinematic copy = c;
    copy.ritualWaveElapsed = r * orb.duration;
    return parrotReqwibOrbSprite(copy, orb);
  };
  // The burst is an ellipse, its height being 0.82 of its width. The orb arrives there at 0.27 of
  // its duration.
  const Vec2 burst{528 + std::cos(orb.angle) * orb.burstDistance, 292 + std::sin(orb.angle) * orb.burstDistance * 0.82};
  ASSERT_TRUE(at(0));
  EXPECT_NEAR(at(0)->x, 528, 1e-9);
  EXPECT_NEAR(at(0)->y, 292, 1e-9);
  EXPECT_EQ(at(0)->size, 21);
  EXPECT_NEAR(at(0.27)->x, burst.x, 1e-6);
  EXPECT_NEAR(at(0.27)->y, burst.y, 1e-6);
  // While hovering the orb keeps its x and bobs by at most 3 in y.
  EXPECT_NEAR(at(0.35)->x, burst.x, 1e-9);
  EXPECT_LE(std::abs(at(0.35)->y - burst.y), 3 + 1e-9);
  EXPECT_NEAR(at(0.999)->x, 528, 0.5);
  EXPECT_NEAR(at(0.999)->y, 161, 0.5);
  EXPECT_LT(at(0.999)->alpha, 0.05);
  EXPECT_EQ(at(0.5)->alpha, 1);
  // The end is exclusive: at the full duration there is no sprite at all, not one with zero alpha.
  EXPECT_FALSE(at(1.0));
}

TEST(ParrotReqwibCinematic, RitualWaveShakesOnlyAtAWavesStart) {
  ParrotReqwibCinematic c = startParrotReqwibCinematic(1, {0, 0}, 10, false);
  runReqwibCinematic(c, 1.0);
  EXPECT_EQ(parrotReqwibRitualShake(c, 1).x, 0);
  // Brings the clock to 4.70 s, which is 0.05 s after wave 1 began at 4.65 s.
  runReqwibCinematic(c, 1.15 + 1.8 + 1.7 + 0.05 - 1.0);  // wave 1, 0.05 s in
  ASSERT_EQ(c.ritualWave, 1);
  const Vec2 shake = parrotReqwibRitualShake(c, 1);
  // The shake lasts 0.38 s and dies away along a cubic ease. At 0.05 s the amplitude is still
  // about 3.8 of its 7.5.
  const double eased = 1 - std::pow(1 - c.ritualWaveElapsed / 0.38, 3);
  const double amplitude = 7.5 * std::pow(1 - eased, 1.6);
  EXPECT_NEAR(shake.x, std::sin(83 * c.elapsed + 1.7) * amplitude, 1e-9);
  EXPECT_NEAR(shake.y, std::cos(107 * c.elapsed + 2.3) * amplitude * 0.72, 1e-9);
  // The second argument divides the shake, so 2 gives half the offset.
  EXPECT_NEAR(parrotReqwibRitualShake(c, 2).x, shake.x / 2, 1e-9);
  // Now 0.45 s into the same wave, past the 0.38 s, both offsets must be exactly zero.
  runReqwibCinematic(c, 0.4);
  EXPECT_EQ(parrotReqwibRitualShake(c, 1).x, 0);
  EXPECT_EQ(parrotReqwibRitualShake(c, 1).y, 0);
}

// Without a count the item's count stays unset, which is not the same as a count of 1.
ParrotItem reqwibItem(const std::string& id, const std::string& name, std::optional<double> count = std::nullopt) {
  ParrotItem item;
  item.instanceId = id;
  item.name = name;
  item.count = count;
  return item;
}

// A parrot with something in nearly every field the reset touches, so that a field it forgets
// shows up as a leftover value.
ParrotState veteranParrot() {
  ParrotState p;
  p.unlocked = true;
  p.level = 40;
  p.xp = 1234;
  p.skillPoints = 5000;
  p.skills = {12, 3, 7, {}};
  // Three stacks count as Strange Keys here, the one named "legendary key" included: 1 + 2 + 4 =
  // 7. The fang is also referenced from the layout and three kinds of slot, and none of those
  // references may outlive it.
  p.artifactInventory = {reqwibItem("k1", "Strange Key", 1),  reqwibItem("fang", "Veil Fang"),
                         reqwibItem("k2", "legendary key", 2), reqwibItem("book", std::string(ARCHIVIST_BOOK_NAME)),
                         reqwibItem("ore", "Gold Ore", 5),     reqwibItem("k3", "Strange Key", 4),
                         reqwibItem("aura", "Spirit Aura", 30)};
  p.artifactInventoryLayout = {IdRef(std::string("fang")), IdRef(std::string("k1"))};
  p.materialInventoryLayout = {IdRef(std::string("aura"))};
  p.equippedArtifacts = {IdRef(std::string("fang")), IdRef(), IdRef()};
  p.potionSlot = IdRef(std::string("fang"));
  p.relicSlot = IdRef(std::string("fang"));
  p.autoDiscardArtifactRarities = {"common"};
  p.autoDiscardDuplicateArtifacts = true;
  p.autoAuraConversion.rare_spirit_trash = true;
  p.equipmentUpgrades.beak = {"legendary", 4, {}};
  p.equipmentUpgrades.aura = {"epic", 2, {}};
  p.equipmentInventory = Json::array({Json{{"equipmentId", "basic_beak"}, {"instanceId", "equip_x"}}});
  p.rangeControlMultiplier = 1;
  p.discoveredArtifacts = {"Veil Fang"};
  return p;
}

TEST(ParrotReqwibReset, WipesTheParrotAndKeepsBooksAndOneStrangeKey) {
  ParrotState p = veteranParrot();
  double goldOre = 10;
  // The ore total is changed through the reference: 10 plus the stack of 5 makes 15, and the stack
  // itself leaves the inventory.
  applyParrotReqwibReset(p, 1, goldOre);

  EXPECT_EQ(goldOre, 15);
  ASSERT_EQ(p.artifactInventory.size(), 2u);
  EXPECT_EQ(p.artifactInventory[0].instanceId, "book");
  EXPECT_EQ(p.artifactInventory[1].instanceId, "k1");
  // The first key record survives under its own id and takes over the counts of the other two.
  EXPECT_EQ(p.artifactInventory[1].count, 7);
  EXPECT_EQ(p.reqwibCount, 1);
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.xp, 0);
  EXPECT_EQ(p.skillPoints, 0);
  EXPECT_EQ(p.skills.hp + p.skills.lifeRegen + p.skills.damage, 0);
  EXPECT_TRUE(p.artifactInventoryLayout.empty());
  EXPECT_TRUE(p.materialInventoryLayout.empty());
  EXPECT_TRUE(p.autoDiscardArtifactRarities.empty());
  EXPECT_FALSE(p.autoDiscardDuplicateArtifacts);
  EXPECT_FALSE(p.autoAuraConversion.rare_spirit_trash);
  // Three basic slots and one for the first Reqwib, each of them empty.
  ASSERT_EQ(p.equippedArtifacts.size(), 4u);
  for (const IdRef& slot : p.equippedArtifacts) EXPECT_FALSE(slot.id);
  EXPECT_FALSE(p.potionSlot.id);
  // The relic slot must be present yet hold no id. The assertion guards the dereference on the
  // next line.
  ASSERT_TRUE(p.relicSlot);
  EXPECT_FALSE(p.relicSlot->id);
  EXPECT_EQ(p.equipmentUpgrades.beak.rarity, "common");
  EXPECT_EQ(p.equipmentUpgrades.beak.level, 1);
  EXPECT_EQ(p.equipmentUpgrades.aura.rarity, "common");
  ASSERT_TRUE(p.equipmentInventory);
  ASSERT_EQ(p.equipmentInventory->size(), 2u);
  EXPECT_EQ((*p.equipmentInventory)[0]["instanceId"], "starter_beak_instance");
  EXPECT_EQ((*p.equipmentInventory)[1]["instanceId"], "starter_armor_instance");
  EXPECT_FALSE(p.rangeControlMultiplier);
  EXPECT_EQ(p.discoveredArtifacts, std::vector<std::string>{"Veil Fang"});

  // What a reload makes of it is the same parrot.
  ParrotState back;
  // The round trip through JSON and the load repair must change nothing, or a player would get a
  // different parrot back after restarting.
  readValue(toJson(p), back);
  Random random(3);
  ensureParrotState(back, std::nullopt, 0, parrot_test::kNowMs, random);
  EXPECT_EQ(back.reqwibCount, 1);
  EXPECT_EQ(back.artifactInventory.size(), 2u);
  EXPECT_EQ(back.equipmentInventory, p.equipmentInventory);
  EXPECT_EQ(back.equippedArtifacts.size(), 4u);
}

// The list grows from four slots to five. Without a key stack none is invented, and without an ore
// stack the ore total stays at 0.
TEST(ParrotReqwibReset, TheSecondGivesFiveEmptySlotsAndAKeylessParrotKeepsNothing) {
  ParrotState p;
  p.artifactInventory = {reqwibItem("fang", "Veil Fang")};
  p.equippedArtifacts = {IdRef(std::string("fang")), IdRef(), IdRef(), IdRef()};
  double goldOre = 0;
  applyParrotReqwibReset(p, 2, goldOre);
  EXPECT_TRUE(p.artifactInventory.empty());
  ASSERT_EQ(p.equippedArtifacts.size(), 5u);
  for (const IdRef& slot : p.equippedArtifacts) EXPECT_FALSE(slot.id);
  EXPECT_EQ(goldOre, 0);
}

TEST(ParrotReqwibLoad, AHostileCountLoadsNormalised) {
  struct Case {
    const char* stored;
    double count;
  };
  // Numbers are floored and held between 0 and 3. A string is no number even when it reads "2", so
  // it loads as 0.
  const Case cases[] = {{"7", 3}, {"3", 3}, {"2.9", 2}, {"-2", 0}, {"\"2\"", 0}, {"null", 0}, {"1e308", 3}};
  for (const Case& c : cases) {
    const ParrotState p = parrot_test::loadParrot(std::string(R"({"reqwibCount": )") + c.stored + "}");
    EXPECT_EQ(p.reqwibCount, c.count) << c.stored;
    // Only the first two Reqwibs add a slot, so a count of 3 gives 5 slots just as 2 does.
    EXPECT_EQ(parrotArtifactSlotCount(p), 3 + std::min(2.0, c.count)) << c.stored;
  }
  // JSON has no way to write NaN, so this case sets the field directly and runs the repair itself.
  ParrotState nan;
  nan.reqwibCount = std::nan("");
  Random random(1);
  ensureParrotState(nan, std::nullopt, 0, parrot_test::kNowMs, random);
  EXPECT_EQ(nan.reqwibCount, 0);
  EXPECT_EQ(normalizeParrotReqwibCount(std::nan("")), 0);
  EXPECT_EQ(normalizeParrotReqwibCount(7), 3);
}

// --- the room over a recording host ---

struct ReqwibRoomHost : ParrotReqwibHost {
  ParrotReqwibFacts live = reqwibFacts(0, 4, 3);
  bool room = true;
  double points = 1e6;
  bool reduced = false;
  Vec2 player{800, 500};
  bool pecking = false;
  ParrotState record;
  double ore = 0;
  std::vector<std::string> floats;  // "text@raise color"
  int clicks = 0, evolutions = 0, transitions = 0;
  std::vector<int> resets;

  ParrotReqwibFacts facts() const override { return live; }
  bool inRoom() const override { return room; }
  double spendableSkillPoints() const override { return points; }
  bool reducedMotion() const override { return reduced; }
  Vec2 playerPosition() const override { return player; }
  // Writing the held position back means the next playerPosition() returns it, as with a player
  // who is really moved.
  void holdPlayer(Vec2 at, bool peck) override {
    player = at;
    pecking = peck;
  }
  void floatText(const std::string& text, double raise, std::string_view color) override {
    floats.push_back(text + "@" + std::to_string(static_cast<int>(raise)) + " " + std::string(color));
  }
  // Returns the key itself, with the floor appended when there is one, so the checks do not depend
  // on any translation.
  std::string text(std::string_view key, int floor) const override {
    return std::string(key) + (floor > 0 ? ":" + std::to_string(floor) : "");
  }
  void playClick() override { ++clicks; }
  void playEvolution() override { ++evolutions; }
  ParrotState* parrot() override { return &record; }
  double goldOre() const override { return ore; }
  void setGoldOre(double amount) override { ore = amount; }
  std::string strangeKeyName() const override { return "Chave Estranha"; }
  // Copies the new count into the facts. Without this facts() would go on reporting the first
  // Reqwib as due after the reset.
  void afterParrotReset(int target) override {
    resets.push_back(target);
    live.reqwibCount = record.reqwibCount;
  }
  void beginHubTransition() override { ++transitions; }
};

constexpr double kButtonX = 528, kButtonY = 650;

// Steps of 0.05 s stay under the cinematic's cap of 0.15 s, so each one counts in full.
void stepReqwibRoom(ParrotReqwib& room, double seconds) {
  for (long i = std::lround(seconds / 0.05); i > 0; --i) room.update(0.05);
}

TEST(ParrotReqwibRoom, TheButtonAnswersWhatIsMissingAndTheTableSendsToIt) {
  ReqwibRoomHost host;
  host.live = reqwibFacts(0, 3, 9);
  ParrotReqwib room(host);
  // A refused press is still handled: it clicks and floats the reason, but starts nothing.
  EXPECT_TRUE(room.tryHandleCanvasInteraction(kButtonX, kButtonY));
  EXPECT_FALSE(room.isActive());
  EXPECT_EQ(host.clicks, 1);
  host.live = reqwibFacts(1, 9, 5);
  EXPECT_TRUE(room.tryHandleCanvasInteraction(418, 639));
  EXPECT_TRUE(room.tryHandleCanvasInteraction(528, 150));  // the table
  EXPECT_EQ(host.floats, (std::vector<std::string>{"misc.parrotReqwibRequiresEvolution4@64 #f8d66d",
                                                  "misc.parrotReqwibReachFloor:7@64 #f8d66d",
                                                  "misc.parrotReqwibUseButton@64 #7dd3fc"}));
  EXPECT_FALSE(room.tryHandleCanvasInteraction(300, 450));  // the floor between
  // The table's left edge lies at x = 448 and belongs to it.
  EXPECT_TRUE(room.isPointInsideCanvasInteractable(448, 61));
  EXPECT_FALSE(room.isPointInsideCanvasInteractable(447, 61));
  host.room = false;
  EXPECT_FALSE(room.tryHandleCanvasInteraction(kButtonX, kButtonY));
  EXPECT_FALSE(room.isPointInsideCanvasInteractable(kButtonX, kButtonY));
}

TEST(ParrotReqwibRoom, APressPlaysTheRitualAppliesOnceAndGoesToTheHub) {
  ReqwibRoomHost host;
  host.record = veteranParrot();
  ParrotReqwib room(host);
  ASSERT_TRUE(room.tryHandleCanvasInteraction(kButtonX, kButtonY));
  ASSERT_TRUE(room.isActive());
  EXPECT_EQ(room.cinematic()->orbs.size(), 54u);
  EXPECT_FALSE(room.start(1));  // one at a time
  EXPECT_TRUE(room.tryHandleCanvasInteraction(100, 100));  // every click is taken meanwhile
  // While the ritual plays, clicks are swallowed but no spot is reported as interactable.
  EXPECT_FALSE(room.isPointInsideCanvasInteractable(kButtonX, kButtonY));

  stepReqwibRoom(room, 2);
  EXPECT_TRUE(host.pecking);
  EXPECT_EQ(host.player.x, 424);
  EXPECT_TRUE(host.resets.empty());
  // The flash is due at 8.05 s. The run goes to 8.10 s, one step of 0.05 beyond, so rounding in
  // the summed steps cannot leave it short.
  stepReqwibRoom(room, 6.1);  // 8.05 s in all
  EXPECT_EQ(host.resets, std::vector<int>{1});
  EXPECT_EQ(host.evolutions, 1);
  EXPECT_EQ(host.transitions, 1);
  EXPECT_EQ(host.record.reqwibCount, 1);
  EXPECT_EQ(host.ore, 5);
  EXPECT_EQ(host.floats, (std::vector<std::string>{"misc.parrotReqwibTitleOne@56 #f1c40f",
                                                  "misc.parrotReqwibUnlockOne@76 #7dd3fc"}));
  // The run is over; the cinematic waits for the transition, which ends it.
  host.room = false;
  // Once the reset is applied, being outside the room no longer cancels the cinematic, and further
  // updates do not apply it again.
  stepReqwibRoom(room, 1);
  EXPECT_TRUE(room.isActive());
  EXPECT_EQ(host.resets.size(), 1u);
  room.finish();
  EXPECT_FALSE(room.isActive());
}

TEST(ParrotReqwibRoom, LeavingOrLosingTheConditionEndsItChangingNothing) {
  ReqwibRoomHost host;
  host.record = veteranParrot();
  // Without points there are no orbs, but the ritual can still start.
  host.points = 0;
  ParrotReqwib room(host);
  ASSERT_TRUE(room.start(1));
  EXPECT_TRUE(room.cinematic()->orbs.empty());
  stepReqwibRoom(room, 3);
  // Before the flash, leaving the room ends the run on the next update.
  host.room = false;
  room.update(0.05);
  EXPECT_FALSE(room.isActive());

  host.room = true;
  ASSERT_TRUE(room.start(1));
  stepReqwibRoom(room, 3);
  // The ritual must check its target again before applying it. The run reaches 9 s, past the flash
  // at 8.05 s, and the veteran parrot still has its level and all seven items.
  host.live.reqwibCount = 1;  // done elsewhere meanwhile
  stepReqwibRoom(room, 6);
  EXPECT_FALSE(room.isActive());
  EXPECT_TRUE(host.resets.empty());
  EXPECT_EQ(host.evolutions, 0);
  EXPECT_EQ(host.record.level, 40);
  EXPECT_EQ(host.record.artifactInventory.size(), 7u);

  EXPECT_FALSE(room.start(3));  // not due
}

}  // namespace
}  // namespace qwib
