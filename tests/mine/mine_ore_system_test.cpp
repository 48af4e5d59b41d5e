// Ores: rarity rolls and their guarantees, golden pity, damage, breaks, coffers.
#include "game/mine/mine_ore_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/base/random.h"
#include "game/mine/mine_formulas.h"
#include "game/mine/mine_state.h"
#include "game/mine/mine_tables.h"
#include "mine_test_levels.h"

namespace qwib {
namespace {

// A mine room: a campaign, the mechanics over test levels, a seeded generator.
struct Room {
  explicit Room(uint64_t seed = 7) : random(seed), system(random) { rebuild(); }
  void rebuild(double crowReqwibs = 0) {
    mechanics = buildMineMechanics(levels, crowReqwibs, &campaign);
    system.setMechanics(&mechanics);
  }
  MineOreOptions options(double area, double goldenChance = 0) {
    MineOreOptions o;
    o.mechanics = &mechanics;
    o.collapseLevel = area;
    o.goldenOreChance = goldenChance;
    return o;
  }
  // Spawns an ordinary ore of the area and breaks it with one strike.
  MineOre spawnAndBreak(double area, double goldenChance = 0) {
    EXPECT_TRUE(system.prepareNormalOre(options(area, goldenChance)));
    MineOre ore = system.ores.front();
    MineOre broken;
    MineOreCallbacks c;
    c.onOreBroken = [&](const MineOre& o) { broken = o; };
    EXPECT_TRUE(system.playerHitOreById(ore.id, 1, c, 1e300));
    system.respawnRemaining = 0;
    return broken;
  }
  MapMineLevels levels;
  MineCampaign campaign;
  MineMechanics mechanics;
  Random random;
  MineOreSystem system;
};

TEST(MineOreRarity, FirstOreOfEveryAreaIsCommonEvenWhenForced) {
  for (double area : {0.0, 3.0, 6.0, 12.0}) {
    Room room;
    room.levels.ownChain({"work_perch", "rich_vein", "deep_survey", "crown_survey"});
    room.rebuild();
    room.campaign.oreDiscoveries[static_cast<int>(area)].drought = {0, 8, 30, 100, 250};
    EXPECT_EQ(room.spawnAndBreak(area).rarity, "common") << area;
    EXPECT_EQ(room.campaign.oreDiscoveries[static_cast<int>(area)].breaks, 1);
  }
}

TEST(MineOreRarity, GuaranteesMeetWithTheDiscoveryMultiplier) {
  Room room;
  room.rebuild(2);  // two crow reqwibs: multiplier 1.2
  MineOreDiscovery& d = room.campaign.oreDiscoveries[0];
  d.breaks = 10;
  d.surveyWork = 10;
  d.drought[1] = 6 * 1.2;  // 7.2 ≥ 6.8
  d.drought[2] = 29;       // rare is locked in area 0: never forced there
  EXPECT_EQ(room.spawnAndBreak(0).rarity, "uncommon");
  EXPECT_EQ(d.drought[1], 0);
  EXPECT_NEAR(d.drought[2], 30, 1e-9);  // capped at its guarantee
}

TEST(MineOreRarity, SurveyIntervalsLiftRarity) {
  struct Case {
    std::initializer_list<const char*> nodes;
    double area, work;
    const char* atLeast;
  } cases[] = {
      {{"work_perch", "rich_vein"}, 0, 4, "uncommon"},
      {{"work_perch", "rich_vein"}, 2, 9, "rare"},
      {{"work_perch", "rich_vein", "deep_survey"}, 3, 11, "epic"},
      {{"work_perch", "rich_vein", "deep_survey", "crown_survey"}, 5, 19, "legendary"},
  };
  for (const Case& c : cases) {
    Room room;
    room.levels.ownChain(c.nodes);
    room.rebuild();
    MineOreDiscovery& d = room.campaign.oreDiscoveries[static_cast<int>(c.area)];
    d.breaks = c.work;
    d.surveyWork = c.work;
    const MineOre ore = room.spawnAndBreak(c.area);
    EXPECT_GE(ore.rank, *mineRarityRank(c.atLeast)) << c.atLeast;
    EXPECT_NEAR(d.surveyWork, c.work + 1, 1e-9);
  }
}

TEST(MineOreRarity, APendingRollSurvivesAReload) {
  Room room;
  MineOreDiscovery& d = room.campaign.oreDiscoveries[1];
  d.breaks = 5;
  d.surveyWork = 5;
  ASSERT_TRUE(room.system.prepareNormalOre(room.options(1, 0.5)));
  const MineOre first = room.system.ores.front();
  // Saved and loaded while the ore stands: ores are not saved, the rolls are.
  MineCampaign reloaded;
  ASSERT_TRUE(readValue(toJson(room.campaign), reloaded));
  ASSERT_TRUE(reloaded.oreDiscoveries[1].pending.has_value());
  for (uint64_t seed : {1u, 2u, 99u}) {
    Random other(seed);
    MineOreSystem fresh(other);
    MineCampaign copy = reloaded;
    MineMechanics m = buildMineMechanics(room.levels, 0, &copy);
    MineOreOptions o = room.options(1, 0.5);
    o.mechanics = &m;
    ASSERT_TRUE(fresh.prepareNormalOre(o));
    EXPECT_EQ(fresh.ores.front().rarity, first.rarity) << seed;
    EXPECT_EQ(fresh.ores.front().golden, first.golden) << seed;
  }
}

TEST(MineOreGolden, NeverInAreaZeroWithoutChanceAndPityForcesOne) {
  Room room;
  room.campaign.oreDiscoveries[0].goldWork = 30;
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(room.spawnAndBreak(0).golden);
  // From area 1, 30 points of gold work force one; it resets the work.
  MineOreDiscovery& d = room.campaign.oreDiscoveries[1];
  d.breaks = 3;
  d.goldWork = 29;
  const MineOre common = room.spawnAndBreak(1);
  ASSERT_FALSE(common.golden);
  EXPECT_NEAR(d.goldWork, std::min(30.0, 29 + 1.0 + 2 * common.rank), 1e-9);
  const MineOre golden = room.spawnAndBreak(1);
  EXPECT_TRUE(golden.golden);
  EXPECT_EQ(d.goldWork, 0);
  EXPECT_GE(golden.maxHits, 8);  // 4 × reserve
}

TEST(MineOreDamage, MarksChargesTransferAndAQuarterForGoldenCommons) {
  Room room;
  room.levels.ownChain({"work_perch", "precise_peck", "impact_transfer"});
  room.rebuild();
  MineOre ore;
  ore.maxHits = ore.hitsRemaining = 10;
  ore.marked = true;
  ore.rewardMult = 2;
  room.system.ores = {ore};
  double paid = -1, dealt = -1;
  MineOreCallbacks c;
  c.onOreHit = [&](const MineOre&, double brute, double hp) {
    paid = brute;
    dealt = hp;
  };
  // A marked 10-HP ore takes 4 extra: 1 + 4 = 5.
  room.system.applyOreDamage(room.system.ores[0], 1, 3, c, false, false);
  EXPECT_EQ(dealt, 5);
  EXPECT_EQ(paid, 5 * 3 * 2);
  EXPECT_FALSE(room.system.ores[0].marked);
  // The fourth crow peck is charged (× 3); 20 on 5 HP left retains 0.75 × 15.
  room.campaign.chargeHits = 3;
  const bool broke = room.system.applyOreDamage(room.system.ores[0], 20.0 / 3, 3, c, true, false);
  EXPECT_TRUE(broke);
  EXPECT_TRUE(room.system.ores[0].chargedHit);
  EXPECT_EQ(room.campaign.chargeHits, 0);
  EXPECT_NEAR(room.system.retainedDamage, 11.25, 1e-9);
  EXPECT_EQ(room.campaign.areaDamage[0], 10);
  // The retained damage never reaches a giant and is spent on the next ordinary ore.
  MineOre giant;
  giant.boss = true;
  giant.maxHits = giant.hitsRemaining = 100;
  room.system.ores = {giant};
  room.system.applyOreDamage(room.system.ores[0], 1, 3, c, false, false);
  EXPECT_EQ(dealt, 1);
  EXPECT_EQ(paid, 0);  // a giant pays nothing per hit
  MineOre golden;
  golden.golden = true;
  golden.maxHits = golden.hitsRemaining = 50;
  golden.rewardMult = 4;
  room.system.ores = {golden};
  room.system.retainedDamage = 0;
  room.system.applyOreDamage(room.system.ores[0], 2, 1, c, false, false);
  EXPECT_EQ(paid, 2 * 4 * 0.25);
  EXPECT_EQ(room.campaign.areaDamage[0], 10);  // golden HP does not count
  room.system.ores[0].rank = 1;
  room.system.applyOreDamage(room.system.ores[0], 2, 1, c, false, false);
  EXPECT_EQ(paid, 2 * 4);
  // Nothing for a NaN, negative or zero hit.
  for (double bad : {std::nan(""), -5.0, 0.0}) {
    paid = -1;
    room.system.applyOreDamage(room.system.ores[0], bad, 1, c, false, false);
    EXPECT_EQ(paid, -1);
  }
}

TEST(MineOreDamage, GiantSlayerAndEchoes) {
  Room room;
  room.levels.ownChain({"work_perch", "precise_peck", "impact_transfer", "seismic_strike", "royal_mastery",
                        "deep_mine", "royal_impact", "seismic_echo"});
  room.rebuild();
  room.system.startBoss(0);
  MineOre& giant = room.system.ores[0];
  EXPECT_DOUBLE_EQ(giant.maxHits, mineGiantHp(0));
  EXPECT_EQ(giant.rarity, "common");
  EXPECT_FALSE(giant.golden);
  giant.hitsRemaining = giant.maxHits / 2;
  double dealt = 0;
  MineOreCallbacks c;
  c.onOreHit = [&](const MineOre&, double, double hp) { dealt = hp; };
  room.system.applyOreDamage(giant, 5, 1, c, false, false);
  EXPECT_EQ(dealt, 10);
  // A charged peck (× 6) that leaves the ore standing echoes half of it 0.08 s later.
  room.campaign.chargeHits = 3;
  room.system.applyOreDamage(giant, 5, 1, c, true, false);
  EXPECT_EQ(dealt, 60);
  ASSERT_TRUE(giant.pendingEcho.has_value());
  MineCrow crow;
  MineOreOptions o = room.options(0);
  o.autoCollectEnabled = false;
  room.system.update(0.05, crow, o, c);
  EXPECT_EQ(dealt, 60);
  room.system.update(0.05, crow, o, c);
  EXPECT_EQ(dealt, 30);  // half the struck 60, not doubled again
}

TEST(MineOreBreaks, CoffersPayOnTheSixthBreak) {
  Room room;
  room.levels.ownChain({"work_perch", "deep_mine", "mineral_coffers"});
  room.rebuild();
  double reward = 0;
  double income = 0;
  for (int i = 1; i <= 6; ++i) {
    const MineOre ore = room.spawnAndBreak(0);
    if (i < 6) {
      EXPECT_EQ(room.campaign.cofferBreaks, i);
      EXPECT_EQ(ore.cofferReward, 0);
      income = room.campaign.cofferIncome;
    } else {
      reward = ore.cofferReward;
    }
  }
  EXPECT_GT(income, 0);
  EXPECT_GT(reward, income * 0.5);
  EXPECT_EQ(room.campaign.cofferBreaks, 0);
  EXPECT_EQ(room.campaign.cofferIncome, 0);
  EXPECT_EQ(room.campaign.normalBreaks, 6);
}

TEST(MineOreCrow, WalksPecksAndFinishesThePeckAfterABreak) {
  Room room;
  MineCrow crow;
  crow.x = 200;
  crow.y = 560;
  MineOreOptions o = room.options(0);
  o.oreDamageBonus = 1e6;  // one peck breaks any ore
  int hits = 0, breaks = 0;
  MineOreCallbacks c;
  c.onOreHit = [&](const MineOre&, double, double) { ++hits; };
  c.onOreBroken = [&](const MineOre&) { ++breaks; };
  room.system.update(0.1, crow, o, c);
  ASSERT_EQ(room.system.ores.size(), 1u);
  EXPECT_TRUE(crow.walking);
  for (int i = 0; i < 40 && hits == 0; ++i) room.system.update(0.1, crow, o, c);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(breaks, 1);
  EXPECT_TRUE(room.system.ores.empty());
  EXPECT_TRUE(room.system.crowPeckRecovering);
  // The pause before the next ore is 0.5 s.
  room.system.update(0.3, crow, o, c);
  EXPECT_TRUE(room.system.ores.empty());
  room.system.update(0.3, crow, o, c);
  EXPECT_EQ(room.system.ores.size(), 1u);
}

TEST(MineOreCrow, ThePigeonStaysOutOfTheFootBoxAndCommandsTheCrow) {
  Room room;
  ASSERT_TRUE(room.system.prepareNormalOre(room.options(0)));
  const MineOre& ore = room.system.ores.front();
  // Walking right into the foot: x goes back, y is kept.
  const MineOreSystem::Point kept = room.system.resolvePlayerCollision({ore.x, ore.y - 5}, {ore.x - 80, ore.y - 5});
  EXPECT_EQ(kept.x, ore.x - 80);
  EXPECT_EQ(kept.y, ore.y - 5);
  const MineOreSystem::Point free = room.system.resolvePlayerCollision({ore.x, ore.y + 20}, {ore.x, ore.y + 30});
  EXPECT_EQ(free.y, ore.y + 20);
  // A click on the ore makes it the crow's manual target; a click beside it does nothing.
  EXPECT_FALSE(room.system.commandMineOreAt(ore.x + 500, ore.y - 10));
  EXPECT_TRUE(room.system.commandMineOreAt(ore.x, ore.y - 10));
  EXPECT_EQ(room.system.activeTargetId, ore.id);
  EXPECT_EQ(room.system.ores.front().targetMode, "manual");
  // A restore keeps only ores with HP left.
  std::vector<MineOre> saved = room.system.snapshot();
  saved.push_back(saved.front());
  saved.back().id = 99;
  saved.back().hitsRemaining = 0;
  room.system.restore(saved);
  EXPECT_EQ(room.system.ores.size(), 1u);
  EXPECT_GE(room.system.nextOreId, 2);
}

TEST(MineOreValues, HpRollsAndPayPerHp) {
  Room room(42);
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(room.system.prepareNormalOre(room.options(2)));
    const MineOre ore = room.system.ores.front();
    const MineOreRarity& r = MINE_ORE_RARITIES[ore.rank];
    const double t = mineOreBaseHp(2);
    EXPECT_GE(ore.maxHits, std::round(std::ceil(0.9 * t) * r.hpFactor));
    EXPECT_LE(ore.maxHits, std::round(std::floor(1.1 * t) * r.hpFactor));
    // The pay per HP keeps the rarity's factor.
    EXPECT_NEAR(ore.rewardMult * ore.maxHits / (mineAreaRewardMult(2) * r.rewardFactor),
                ore.maxHits / r.hpFactor, ore.maxHits * 0.01);
    EXPECT_EQ(ore.tierId, "silver");
    room.system.clear();
  }
}

}  // namespace
}  // namespace qwib
