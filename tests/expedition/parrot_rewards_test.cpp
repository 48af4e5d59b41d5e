/*
 * Runs the rewards for kills against a host that records everything: skill points, auras, chests,
 * potions, the legendary key, floor pickups and the shiny tracker. ParrotRewards asks the host for
 * modifiers, random numbers and stored counters, then reports offers, numbers and callbacks back
 * to it. Tests therefore set the host's fields before a call and read its lists afterwards. The
 * skill point fraction is kept in the run and the aura fraction in the host, so both outlast a
 * single kill. Where a roll must be predicted, a second generator with the same seed repeats it.
 */
#include "game/expedition/parrot_rewards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/base/random.h"
#include "game/expedition/expedition_run.h"
#include "game/expedition/expedition_state.h"
#include "game/expedition/run_parrot.h"

namespace qwib {
namespace {

constexpr double kRewardsNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRewardsInf = std::numeric_limits<double>::infinity();

// Owns its strings, because the host is handed views that need not outlive the call.
struct RewardsFloatText {
  std::string text;
  double x, y;
  std::string color;
  double seconds;
};

// The game's side of the rewards: records what it is told, accepts items unless told not to.
struct RecordingRewardHost : ParrotRewardHost {
  // The fixed seed makes the tests that count drops over thousands of kills come out the same on
  // each run.
  Random rng{7};
  std::vector<CombatNumber> numbers;
  std::vector<RewardsFloatText> floatTexts;
  Vec2 parrot{100, 200};
  bool acceptItems = true;
  std::vector<std::pair<std::string, double>> offers;  // every offer, taken or not
  std::vector<std::pair<std::string, double>> taken;
  std::vector<std::string> chests;
  std::vector<std::string> calls;  // chest and skill point callbacks, in order
  std::vector<double> skillPointAwards;
  std::set<std::string, std::less<>> upgrades;
  // Only the bonus part: the payout is multiplied by 1 plus this value, so the default pays the
  // plain reward.
  double spMult = 0;
  bool holdsKey = false;
  double reqwibs = 0;
  // When false, collectedResources answers null, which is how the rewards learn that there is no
  // run to pay into.
  bool inRun = true;
  ExpeditionResourceTotals resources;
  ExpeditionLootCarry carry;
  double trackerCount = 0;
  ParrotRewardModifiers modifiers;
  ParrotSkillPointRoll roll;
  struct Buff {
    double attackSpeed, range, seconds;
  };
  std::vector<Buff> buffs;

  Random& random() override { return rng; }
  void pushCombatNumber(const CombatNumber& n) override { numbers.push_back(n); }
  void showFloatText(std::string_view text, double x, double y, std::string_view color, double seconds) override {
    floatTexts.push_back({std::string(text), x, y, std::string(color), seconds});
  }
  Vec2 parrotPosition() const override { return parrot; }
  // Both kinds of item end up in the same lists, so a test tells auras from artifacts by id alone.
  // The offer is logged before the answer, which lets a test see a refused drop.
  bool offer(std::string_view id, double amount) {
    offers.emplace_back(std::string(id), amount);
    if (acceptItems) taken.emplace_back(std::string(id), amount);
    return acceptItems;
  }
  bool offerAura(std::string_view id, double amount) override { return offer(id, amount); }
  bool offerArtifact(std::string_view id, double amount) override { return offer(id, amount); }
  void addRunEquipmentChest(std::string_view rarity) override {
    chests.emplace_back(rarity);
    calls.push_back("chest");
  }
  void onChestAwarded() override { calls.push_back("awarded"); }
  void onParrotSkillPointsAwarded(double points, double, double) override { skillPointAwards.push_back(points); }
  bool ownsDesertUpgrade(std::string_view id) const override { return upgrades.count(id) > 0; }
  double skillPointMult() const override { return spMult; }
  bool hasLegendaryKeyOrDesertUnlock() const override { return holdsKey; }
  double parrotReqwibCount() const override { return reqwibs; }
  ExpeditionResourceTotals* collectedResources() override { return inRun ? &resources : nullptr; }
  ExpeditionLootCarry& lootQuantityCarry() override { return carry; }
  double commonKillsWithoutShiny() const override { return trackerCount; }
  void setCommonKillsWithoutShiny(double count) override { trackerCount = count; }
  ParrotRewardModifiers rewardModifiers() const override { return modifiers; }
  ParrotSkillPointRoll rollSkillPointArtifacts() override { return roll; }
  void startPointHoardJackpotBuff(double attackSpeed, double range, double seconds) override {
    buffs.push_back({attackSpeed, range, seconds});
  }
};

// Health and maximum start equal at 400, the base for the tracker tests' scaled values. A reward
// of 0 makes an enemy that the tracker does not count.
DungeonEnemy rewardsEnemy(EnemyId id, double reward = 1, double x = 0, double y = 0) {
  DungeonEnemy e;
  e.id = id;
  e.type = "cobra";
  e.name = "Cobra";
  e.skillPointReward = reward;
  e.x = x;
  e.y = y;
  e.health = e.maxHealth = 400;
  return e;
}

TEST(ParrotRewardsSkillPoints, TheFractionCarriesToLaterKills) {
  RecordingRewardHost host;
  host.spMult = 0.4;  // the whole multiplier is 1.4
  ParrotRewards rewards(host);
  ExpeditionRun run;
  const DungeonEnemy cobra = rewardsEnemy(1, 1.9);  // floored to 1
  // Each kill is worth 1 × 1.4. The first pays 1 and carries 0.4, the second has 1.8 and pays 1,
  // the third has 2.2 and pays 2, leaving 0.2.
  const double paid[] = {1, 1, 2};
  const double carried[] = {0.4, 0.8, 0.2};
  for (int kill = 0; kill < 3; ++kill) {
    EXPECT_EQ(rewards.grantParrotSkillPoints(cobra, run, 30, 40), paid[kill]) << kill;
    EXPECT_NEAR(run.skillPointFractionCarry, carried[kill], 1e-9) << kill;
  }
  EXPECT_EQ(host.skillPointAwards, (std::vector<double>{1, 1, 2}));
  ASSERT_EQ(host.numbers.size(), 3u);
  const CombatNumber& n = host.numbers[2];
  EXPECT_EQ(n.value, "+2 SP");
  EXPECT_EQ(n.format, CombatNumberFormat::SkillPoints);
  EXPECT_EQ(n.color, "#f1c40f");
  EXPECT_EQ(n.mergeKey, "reward:skill-points");
  EXPECT_DOUBLE_EQ(n.mergeTimer, 0.45);
  EXPECT_DOUBLE_EQ(n.duration, 1.25);
  EXPECT_DOUBLE_EQ(n.velY, -16);
  EXPECT_EQ(n.x, 30);
  EXPECT_EQ(n.y, 40);
  EXPECT_FALSE(n.emphasis);
}

TEST(ParrotRewardsSkillPoints, ShiniesPayTenfoldOrTwentyfoldWithTheEmblem) {
  // The reward is floored before the shiny factor, so 3.7 becomes 3 and then 30 or 60, not 37 or
  // 74. The emblem changes nothing for a plain enemy.
  const struct {
    double reward;
    bool shiny, emblem;
    double paid;
  } cases[] = {
      {3.7, false, false, 3}, {3.7, false, true, 3}, {3.7, true, false, 30},
      {3.7, true, true, 60},  {0.9, true, true, 0},  // floored to nothing before the shiny factor
  };
  for (const auto& c : cases) {
    RecordingRewardHost host;
    if (c.emblem) host.upgrades.insert(std::string(DESERT_GOLDEN_EMBLEM_UPGRADE));
    ParrotRewards rewards(host);
    ExpeditionRun run;
    DungeonEnemy e = rewardsEnemy(1, c.reward);
    e.isShiny = c.shiny;
    EXPECT_EQ(rewards.grantParrotSkillPoints(e, run, 0, 0), c.paid) << c.reward << " " << c.shiny << c.emblem;
    // A payout of nothing must not raise a "+0" number.
    EXPECT_EQ(host.numbers.size(), c.paid > 0 ? 1u : 0u);
  }
}

TEST(ParrotRewardsSkillPoints, BrokenMultipliersPayNothingAndKeepTheCarry) {
  // −3 is finite but makes the factor 1 − 3 = −2, so checking for NaN and infinity alone would let
  // 5 points turn into −10.
  for (double mult : {kRewardsNaN, kRewardsInf, -3.0}) {
    RecordingRewardHost host;
    host.spMult = mult;
    ParrotRewards rewards(host);
    ExpeditionRun run;
    run.skillPointFractionCarry = 0.5;
    EXPECT_EQ(rewards.grantParrotSkillPoints(rewardsEnemy(1, 5), run, 0, 0), 0) << mult;
    // The carry is added to the next kill's points, so a NaN or a negative value left here would
    // spoil the payouts that follow in the run.
    EXPECT_TRUE(std::isfinite(run.skillPointFractionCarry));
    EXPECT_GE(run.skillPointFractionCarry, 0);
    EXPECT_TRUE(host.numbers.empty());
    EXPECT_TRUE(host.skillPointAwards.empty());
  }
}

TEST(ParrotRewardsSkillPoints, AJackpotShowsCriticalPointsAndStartsTheHoardBuff) {
  // A second copy doubles both bonuses but lengthens the buff from 3 to 5 seconds only.
  const struct {
    int copies;
    double attackSpeed, range, seconds;
  } cases[] = {{1, 0.1, 0.05, 3}, {2, 0.2, 0.1, 5}};
  for (const auto& c : cases) {
    RecordingRewardHost host;
    // The roll's first value multiplies the points, 2 × 3 = 6; the flag marks the jackpot and the
    // copies set the size of the buff.
    host.roll = {3, true, c.copies};
    ParrotRewards rewards(host);
    ExpeditionRun run;
    EXPECT_EQ(rewards.grantParrotSkillPoints(rewardsEnemy(1, 2), run, 0, 0), 6);
    ASSERT_EQ(host.buffs.size(), 1u);
    EXPECT_DOUBLE_EQ(host.buffs[0].attackSpeed, c.attackSpeed);
    EXPECT_DOUBLE_EQ(host.buffs[0].range, c.range);
    EXPECT_EQ(host.buffs[0].seconds, c.seconds);
    const CombatNumber& n = host.numbers.at(0);
    EXPECT_EQ(n.mergeKey, "reward:skill-points:critical");
    EXPECT_EQ(n.color, "#fff3a3");
    EXPECT_EQ(n.priority, 5);
    EXPECT_TRUE(n.emphasis);
    EXPECT_DOUBLE_EQ(n.duration, 1.65);
    EXPECT_DOUBLE_EQ(n.velY, -20);
  }
}

TEST(ParrotRewardsAura, TheExpectedCountIsSoftCappedAboveThreeTenths) {
  // The raw count is 0.2 plus the bonus and passes unchanged up to 0.3. Above that it is
  // 2·√0.3·√raw − 0.3, which also gives 0.3 at the threshold, so there is no jump. A bonus of 1
  // gives 2·√0.36 − 0.3 = 0.9. A negative total ends at 0, and a bonus that is not finite is
  // dropped.
  const struct {
    double bonus, expected;
  } cases[] = {
      {0, 0.2}, {0.1, 0.3},         {1.0, 0.9},  // 2·√0.3·√1.2 − 0.3
      {-5, 0},  {kRewardsNaN, 0.2}, {kRewardsInf, 0.2},
  };
  for (const auto& c : cases) {
    RecordingRewardHost host;
    host.modifiers.lootAuraChanceFlat = c.bonus;
    EXPECT_NEAR(ParrotRewards(host).getLootAuraExpectedRollCount(), c.expected, 1e-12) << c.bonus;
  }
}

TEST(ParrotRewardsAura, AKillDropsTheWholeCountAndOneMoreByTheFraction) {
  // Raw 3 softens to 2·√0.9 − 0.3: one drop always, a second with the fraction.
  const double expected = 2 * std::sqrt(0.9) - 0.3;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    RecordingRewardHost host;
    // The chest chance feeds the aura count as well: 0.2 + 2.8 is the raw 3.
    host.modifiers.chestChanceFlat = 2.8;
    host.rng.seed(seed);
    Random twin(seed);
    // The expected count is about 1.597, so the second drop needs a draw below 0.597. The
    // prediction holds only while this is the first draw taken from the generator; a roll added
    // before it would break the match.
    const size_t predicted = 1 + (twin.next() < expected - 1 ? 1 : 0);
    ParrotRewards(host).handleEnemyLootDrops(rewardsEnemy(1), 1);
    EXPECT_EQ(host.offers.size(), predicted) << seed;
  }
  // The base chance: about one kill in five.
  RecordingRewardHost host;
  ParrotRewards rewards(host);
  for (int i = 0; i < 20000; ++i) rewards.handleEnemyLootDrops(rewardsEnemy(1), 1);
  // Over 20000 kills the standard deviation is about 0.003, so the tolerance is some five times
  // that and still catches a changed base chance.
  EXPECT_NEAR(host.offers.size() / 20000.0, 0.2, 0.015);
}

TEST(ParrotRewardsAura, ATakenDropRisesAboveTheParrotAndARefusedOneIsLost) {
  RecordingRewardHost host;
  ParrotRewards rewards(host);
  while (host.offers.empty()) rewards.handleEnemyLootDrops(rewardsEnemy(1), 1);
  ASSERT_EQ(host.taken, (std::vector<std::pair<std::string, double>>{{"spirit_trash", 1}}));
  ASSERT_EQ(host.numbers.size(), 1u);
  const CombatNumber& n = host.numbers[0];
  EXPECT_EQ(n.value, "+1 COMMON AURA");
  EXPECT_EQ(n.format, CombatNumberFormat::Counted);
  EXPECT_EQ(n.suffix, " COMMON AURA");
  EXPECT_EQ(n.color, "#b0b0b0");
  EXPECT_EQ(n.mergeKey, "reward:loot:aura:common");
  EXPECT_FALSE(n.showHitCount);
  EXPECT_EQ(n.kind, CombatNumberKind::Reward);
  EXPECT_DOUBLE_EQ(n.duration, 1.8);
  EXPECT_DOUBLE_EQ(n.velY, -18);
  EXPECT_DOUBLE_EQ(n.mergeTimer, 0.4);
  // The number belongs to the parrot at (100, 200), raised by 60, not to the enemy, which stands
  // at the origin.
  EXPECT_EQ(n.x, 100);
  EXPECT_EQ(n.y, 140);
  EXPECT_TRUE(host.chests.empty());

  host.acceptItems = false;
  while (host.offers.size() < 2) rewards.handleEnemyLootDrops(rewardsEnemy(2), 1);
  // The second offer was made and refused, so neither the inventory nor the screen shows anything
  // for it.
  EXPECT_EQ(host.taken.size(), 1u);
  EXPECT_EQ(host.numbers.size(), 1u);
}

TEST(ParrotRewardsAura, QuantitiesCarryTheirFractionAndPayAtLeastOne) {
  // Whole units are paid and the fraction waits: 1.5 pays 1 and keeps 0.5, then has 2.0 and pays
  // 2. With 1.25 the quarters add up until the fourth drop pays 2. The contract's share is left
  // out of the softening, so a bonus of 1.25 with 1 from the contract gives 2.25, against about
  // 1.868 without it.
  const struct {
    double quantityMult, chestRewardMult, contractBonus, storedCarry;
    std::vector<double> amounts;
  } cases[] = {
      {1.5, 0, 0, 0, {1, 2, 1, 2}},
      {0.3, 0, 0, 0, {1, 1, 1}},       // never below one, nothing carried
      {1, 0, 0, kRewardsNaN, {1, 1}},  // a broken carry counts as none
      {kRewardsNaN, 0, 0, 0, {1, 1}},
      // The reward multiplier 1 + soft(bonus − contract) + contract, softened above 0.25:
      {1, 0.25, 0, 0, {1, 1, 1, 2}},  // 1.25
      {1, 1.25, 0, 0, {1, 2, 2}},     // 1 + 2·√0.25·√1.25 − 0.25 ≈ 1.868
      {1, 1.25, 1, 0, {2, 2, 2, 3}},  // 1 + 0.25 + 1
  };
  for (const auto& c : cases) {
    RecordingRewardHost host;
    host.modifiers.sacrificeAuraQuantityMultiplier = c.quantityMult;
    host.modifiers.chestRewardMult = c.chestRewardMult;
    host.modifiers.contractChestRewardBonus = c.contractBonus;
    host.carry.aura = c.storedCarry;
    ParrotRewards rewards(host);
    std::vector<double> amounts;
    for (size_t i = 0; i < c.amounts.size(); ++i) amounts.push_back(rewards.getLootAuraQuantity());
    EXPECT_EQ(amounts, c.amounts) << c.quantityMult << " " << c.chestRewardMult;
    // The carry must stay from 0 up to but not including 1, even after a NaN or a payout lifted to
    // one. A whole unit left in it would be an item not yet paid.
    EXPECT_GE(host.carry.aura, 0);
    EXPECT_LT(host.carry.aura, 1);
  }
}

TEST(ParrotRewardsAura, MythicDropsGainTheQuestCopy) {
  RecordingRewardHost host;
  host.reqwibs = 3;  // the night floor allows mythic
  // A chance of 1 makes the extra copy certain, so a mythic drop must come as 2 and the others as
  // 1.
  host.modifiers.mythicAuraCopyChance = 1;
  ParrotRewards rewards(host);
  int mythic = 0;
  for (int i = 0; i < 600; ++i) rewards.grantLootAura(10);
  for (const auto& [id, amount] : host.taken) {
    const bool isMythic = id == "mythic_spirit_trash";
    mythic += isMythic ? 1 : 0;
    EXPECT_EQ(amount, isMythic ? 2 : 1) << id;
  }
  // Without at least one mythic among the 600 grants the loop above would pass without testing the
  // copy.
  EXPECT_GT(mythic, 0);
}

TEST(ParrotRewardsChest, BossesAndElitesGetOneChestOfTheRolledRarity) {
  const struct { bool boss, elite; } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    for (uint64_t seed : {3u, 4u, 5u, 6u}) {
      RecordingRewardHost host;
      host.rng.seed(seed);
      host.modifiers.lootAuraChanceFlat = 5;  // a regular kill would drop auras
      Random twin(seed);
      // Rolls the chest with the twin before the real call. The two agree only if the rarity is
      // the first thing drawn for the kill, on the same floor.
      const std::string rarity(dropRarityName(rollEquipmentChestRarity(4, twin)));
      DungeonEnemy e = rewardsEnemy(1);
      e.isBoss = c.boss;
      e.isElite = c.elite;
      ParrotRewards(host).handleEnemyLootDrops(e, 4);
      EXPECT_EQ(host.chests, std::vector<std::string>{rarity});
      // The chest must be in the run before the award callback is heard, so a listener that looks
      // at the chests finds it.
      EXPECT_EQ(host.calls, (std::vector<std::string>{"chest", "awarded"}));
      // With a bonus of 5 the softened aura count is about 2.2, so at least two offers would
      // appear if such a kill also took the regular path.
      EXPECT_TRUE(host.offers.empty());
      ASSERT_EQ(host.numbers.size(), 1u);
      const CombatNumber& n = host.numbers[0];
      EXPECT_EQ(n.mergeKey, "reward:equipment-chest:" + rarity);
      EXPECT_FALSE(n.showHitCount);
      EXPECT_EQ(n.y, 140);
    }
  }
  RecordingRewardHost host;
  // Here the rarity is given rather than rolled, which pins the text and colour of one known case.
  ParrotRewards(host).grantEquipmentChest(DropRarity::Rare);
  EXPECT_EQ(host.numbers.at(0).value, "+1 RARE EQUIP CHEST");
  EXPECT_EQ(host.numbers.at(0).color, "#60a5fa");
}

TEST(ParrotRewardsPotion, OneKillInFiftyOffersAPotionShownByItsRarity) {
  RecordingRewardHost host;
  ParrotRewards rewards(host);
  int dropped = 0;
  for (int i = 0; i < 20000; ++i) dropped += rewards.tryDropPotionFromEnemyKill(rewardsEnemy(1, 1, 40, 50), 1) ? 1 : 0;
  // The tolerance is about five standard deviations at this number of kills.
  EXPECT_NEAR(dropped / 20000.0, 0.02, 0.005);
  ASSERT_EQ(host.numbers.size(), static_cast<size_t>(dropped));
  // Each accepted potion adds one entry to both lists, so index i means the same drop in numbers
  // and in taken.
  for (size_t i = 0; i < host.numbers.size(); ++i) {
    const CombatNumber& n = host.numbers[i];
    const bool minor = host.taken[i].first == "minor_heal_pot";  // floor 1: minor (common) or healing (rare)
    EXPECT_EQ(n.value, minor ? "+1 common potion" : "+1 rare potion");
    EXPECT_EQ(n.suffix, minor ? " common potion" : " rare potion");
    EXPECT_EQ(n.color, minor ? "#b0b0b0" : "#3498db");
    EXPECT_EQ(n.mergeKey, minor ? "reward:potion:common" : "reward:potion:rare");
    // Potion numbers rise where the enemy died, unlike aura and chest numbers, which rise above
    // the parrot.
    EXPECT_EQ(n.x, 40);
    EXPECT_EQ(n.y, 50);
  }

  host.acceptItems = false;
  host.numbers.clear();
  int refused = 0;
  for (int i = 0; i < 2000; ++i) refused += rewards.tryDropPotionFromEnemyKill(rewardsEnemy(1), 1) ? 1 : 0;
  EXPECT_EQ(refused, 0);
  // More offers than before show that potions were still rolled; the false results come from the
  // refusals and not from a lack of drops.
  EXPECT_GT(host.offers.size(), static_cast<size_t>(dropped));
  EXPECT_TRUE(host.numbers.empty());
}

TEST(ParrotRewardsPotion, PotionsHealAShareOfTheMaximumOffCooldown) {
  // The share is taken from the maximum of 1000 and added to the current health: 100 + 500 = 600,
  // or 100 + 750 = 850 with the glass. The share does not follow the digits in the effect id;
  // instant_heal_25 adds 350.
  const struct {
    std::string_view effect;
    bool glass;
    double health, cooldown;
    bool used;
    double after;
  } cases[] = {
      {"heal_60_pct", false, 100, 0, true, 600},  // heals 0.5, not 0.6
      {"heal_60_pct", true, 100, 0, true, 850},      {"heal_20_pct", true, 100, 0, true, 400},
      {"instant_heal_25", false, 100, 0, true, 450}, {"instant_heal_full", false, 100, 0, true, 1000},
      {"heal_60_pct", true, 900, 0, true, 1000},  // capped
      {"heal_60_pct", false, 100, 0.5, false, 100},  {"speed_boost", false, 100, 0, false, 100},
      {"heal_60_pct", false, 0, 0, false, 0},  // dead
  };
  for (const auto& c : cases) {
    RecordingRewardHost host;
    if (c.glass) host.upgrades.insert(std::string(DESERT_TEMPERED_GLASS_UPGRADE));
    RunParrot parrot;
    parrot.maxHealth = 1000;
    parrot.health = c.health;
    parrot.potionCooldown = c.cooldown;
    EXPECT_EQ(ParrotRewards(host).useExpeditionPotion(parrot, c.effect), c.used) << c.effect << " " << c.health;
    EXPECT_DOUBLE_EQ(parrot.health, c.after) << c.effect;
    // A use that is turned down leaves the cooldown as it was, so trying again early does not
    // lengthen the wait.
    EXPECT_DOUBLE_EQ(parrot.potionCooldown, c.used ? 3 : c.cooldown);
    EXPECT_DOUBLE_EQ(parrot.potionEffectTimer, c.used ? 0.9 : 0);
  }
}

// Meets both conditions the key sets on the enemy, its type and the boss flag; the floor is passed
// separately by the caller.
DungeonEnemy rewardsWitchBoss() {
  DungeonEnemy witch = rewardsEnemy(9, 50, 500, 300);
  witch.type = "witch";
  witch.isBoss = true;
  return witch;
}

TEST(ParrotRewardsKey, TheFloorTwoWitchGivesTheKeyOnce) {
  RecordingRewardHost host;
  ParrotRewards rewards(host);
  EXPECT_TRUE(rewards.tryAwardLegendaryKeyFromFloor2WitchBoss(rewardsWitchBoss(), 2));
  EXPECT_EQ(host.taken, (std::vector<std::pair<std::string, double>>{{"strange_key", 1}}));
  ASSERT_EQ(host.floatTexts.size(), 1u);
  EXPECT_EQ(host.floatTexts[0].text, "LEGENDARY KEY ACQUIRED");
  EXPECT_EQ(host.floatTexts[0].color, "#ffd700");
  EXPECT_EQ(host.floatTexts[0].seconds, 2.4);
  // A key the inventory accepts goes straight in and leaves nothing to pick up.
  EXPECT_TRUE(rewards.lootDrops().empty());

  DungeonEnemy plainWitch = rewardsWitchBoss();
  plainWitch.isBoss = false;
  DungeonEnemy otherBoss = rewardsWitchBoss();
  otherBoss.type = "anubis";
  // Each of the four refusals breaks a single condition: the floor, the boss flag, the type, and
  // last the key already held.
  EXPECT_FALSE(rewards.tryAwardLegendaryKeyFromFloor2WitchBoss(rewardsWitchBoss(), 3));
  EXPECT_FALSE(rewards.tryAwardLegendaryKeyFromFloor2WitchBoss(plainWitch, 2));
  EXPECT_FALSE(rewards.tryAwardLegendaryKeyFromFloor2WitchBoss(otherBoss, 2));
  host.holdsKey = true;
  EXPECT_FALSE(rewards.tryAwardLegendaryKeyFromFloor2WitchBoss(rewardsWitchBoss(), 2));
  // The conditions are checked before anything is offered, so the only offer is still the first
  // one.
  EXPECT_EQ(host.offers.size(), 1u);
}

TEST(ParrotRewardsKey, ARefusedKeyWaitsOnTheFloorUntilTheInventoryTakesIt) {
  RecordingRewardHost host;
  host.acceptItems = false;
  ParrotRewards rewards(host);
  // The answer is true although the inventory refused, because the key was still awarded, as a
  // drop on the floor.
  EXPECT_TRUE(rewards.tryAwardLegendaryKeyFromFloor2WitchBoss(rewardsWitchBoss(), 2));
  // The host still reports no key held, so it is the drop on the floor that must block a second
  // one.
  EXPECT_FALSE(rewards.tryAwardLegendaryKeyFromFloor2WitchBoss(rewardsWitchBoss(), 2));  // one is pending
  ASSERT_EQ(rewards.lootDrops().size(), 1u);
  const ExpeditionLootDrop& key = rewards.lootDrops()[0];
  EXPECT_EQ(key.itemId, "strange_key");
  EXPECT_EQ(key.x, 500);
  // The drop lies 44 above the witch's own y of 300.
  EXPECT_EQ(key.y, 256);
  EXPECT_EQ(key.lifetime, 60);
  ASSERT_EQ(host.floatTexts.size(), 1u);
  EXPECT_EQ(host.floatTexts[0].text, "LEGENDARY KEY DROPPED");

  // Long past its lifetime, with the player standing on it and the inventory full.
  for (int i = 0; i < 100; ++i) rewards.updateLootDrops(1, {500, 256});
  // After 100 seconds against a lifetime of 60 the key is still there: it does not expire, and a
  // refused offer does not use it up.
  ASSERT_EQ(rewards.lootDrops().size(), 1u);
  host.acceptItems = true;
  rewards.updateLootDrops(0.016, {500, 256});
  EXPECT_TRUE(rewards.lootDrops().empty());
  EXPECT_EQ(host.taken, (std::vector<std::pair<std::string, double>>{{"strange_key", 1}}));
}

TEST(ParrotRewardsPickups, PickupsFlyToANearPlayerAndExpireUnlessArtifacts) {
  RecordingRewardHost host;
  ParrotRewards rewards(host);
  // This refers to the rewards' own list, so drops pushed here are live and removals show up at
  // once. Indices shift when an earlier drop goes.
  auto& drops = rewards.lootDrops();
  drops.push_back({LootDropKind::Resource, "twigs", 7, 50, 0, 10});       // 50 px away
  drops.push_back({LootDropKind::Resource, "seeds", 3, 70, 0, 10});       // out of reach
  drops.push_back({LootDropKind::Resource, "shinies", 2, -300, 0, 0.5});  // will expire
  drops.push_back({LootDropKind::Artifact, "egg", 1, 0, 400, 0.5});       // an artifact stays

  rewards.updateLootDrops(0.1, {0, 0});
  ASSERT_EQ(drops.size(), 4u);
  // 0.1 s at 300 px/s covers 30 of the 50 px. The seeds at 70 px do not move, so the reach lies
  // between the two distances.
  EXPECT_NEAR(drops[0].x, 20, 1e-9);  // 300 px/s toward the player
  EXPECT_EQ(drops[1].x, 70);
  // The twigs have 20 px left and this step covers 30, so they arrive and are paid into the run.
  rewards.updateLootDrops(0.1, {0, 0});
  EXPECT_EQ(host.resources.twigs, 7);
  ASSERT_EQ(drops.size(), 3u);
  EXPECT_EQ(drops[0].itemId, "seeds");

  // Time now stands at 1.2 s. The shinies' 0.5 s have run out and they are lost unpaid, while the
  // egg with the same lifetime stays because it is an artifact.
  rewards.updateLootDrops(1, {0, 0});
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[1].itemId, "egg");
  EXPECT_EQ(host.resources.shinies, 0);

  // Without a run a resource pickup waits.
  host.inRun = false;
  // The player stands right on the seeds, yet with no totals to pay into the drop is kept rather
  // than lost.
  rewards.updateLootDrops(0.1, {70, 0});
  EXPECT_EQ(drops.size(), 2u);
  host.inRun = true;
  rewards.updateLootDrops(0.1, {70, 0});
  EXPECT_EQ(host.resources.seeds, 3);
  EXPECT_EQ(drops.size(), 1u);
}

// The rewards hold a reference to the host, so the host must stay declared before them, and a copy
// of this struct would still point at the first one's host.
struct RewardsTrackerFloor {
  RecordingRewardHost host;
  ParrotRewards rewards{host};
  std::vector<DungeonEnemy> enemies;
  RunParrot parrot;

  RewardsTrackerFloor() {
    host.upgrades.insert(std::string(DESERT_MINERAL_TRACKER_UPGRADE));
    enemies = {rewardsEnemy(1, 4, 50, 0), rewardsEnemy(2, 4, 400, 0), rewardsEnemy(3, 4, 20, 0)};
    enemies[2].isElite = true;  // nearest, but no regular enemy
  }
  void killRegulars(int n) {
    // Ids from 100 up keep these kills apart from the three enemies standing on the floor.
    for (int i = 0; i < n; ++i) rewards.countMineralTrackerKill(rewardsEnemy(100 + i));
  }
};

TEST(ParrotRewardsTracker, NineteenRegularKillsMakeTheTargetShiny) {
  RewardsTrackerFloor f;
  f.killRegulars(18);
  DungeonEnemy boss = rewardsEnemy(90);
  boss.isBoss = true;
  // Neither the boss nor the enemy worth 0 points may raise the count, so it stays at 18 and no
  // shiny is due yet.
  f.rewards.countMineralTrackerKill(boss);
  f.rewards.countMineralTrackerKill(rewardsEnemy(91, 0));
  EXPECT_EQ(f.host.trackerCount, 18);
  EXPECT_FALSE(f.rewards.markMineralTrackerShiny(f.enemies, f.parrot));

  f.killRegulars(5);
  // 18 + 5 would be 23, but the count stops at 19 and waits there, so further kills neither
  // overshoot nor wrap it.
  EXPECT_EQ(f.host.trackerCount, 19);
  // Enemy 1 is nearer, so a shiny enemy 2 shows that the parrot's target goes before distance.
  f.parrot.targetEnemyId = 2;
  EXPECT_TRUE(f.rewards.markMineralTrackerShiny(f.enemies, f.parrot));
  const DungeonEnemy& shiny = f.enemies[1];
  EXPECT_TRUE(shiny.isShiny);
  EXPECT_TRUE(shiny.mineralTrackerShiny);
  // Health and maximum both grow by a quarter, 400 × 1.25 = 500, so an unhurt enemy stays at full
  // health.
  EXPECT_EQ(shiny.health, 500);
  EXPECT_EQ(shiny.maxHealth, 500);
  EXPECT_EQ(shiny.name, "Shiny Cobra");
  EXPECT_FALSE(f.enemies[0].isShiny);
  // The count is still 19, so it is the tracker shiny already on the floor that stops a second
  // one.
  EXPECT_FALSE(f.rewards.markMineralTrackerShiny(f.enemies, f.parrot));  // one waits

  // The 20th kill is the shiny: the count starts again.
  f.rewards.countMineralTrackerKill(shiny);
  EXPECT_EQ(f.host.trackerCount, 0);
}

TEST(ParrotRewardsTracker, WithoutATargetTheNearestRegularEnemyTurns) {
  RewardsTrackerFloor f;
  f.host.trackerCount = 19;
  f.parrot.targetEnemyId = 3;  // the elite does not qualify
  EXPECT_TRUE(f.rewards.markMineralTrackerShiny(f.enemies, f.parrot));
  // With the elite passed over, both as target and as nearest, the choice falls on the regular
  // enemy at 50 rather than the one at 400.
  EXPECT_TRUE(f.enemies[0].mineralTrackerShiny);
  EXPECT_FALSE(f.enemies[2].isShiny);

  RewardsTrackerFloor locked;
  locked.host.upgrades.clear();
  locked.host.trackerCount = 19;
  locked.killRegulars(1);
  // Without the upgrade even a full count turns nobody shiny, and the count itself is left alone.
  EXPECT_FALSE(locked.rewards.markMineralTrackerShiny(locked.enemies, locked.parrot));
  EXPECT_EQ(locked.host.trackerCount, 19);
}

TEST(ParrotRewardsTracker, AShinyDeathRevertsTheOtherTrackerShinies) {
  RewardsTrackerFloor f;
  f.host.trackerCount = 19;
  ASSERT_TRUE(f.rewards.markMineralTrackerShiny(f.enemies, f.parrot));
  DungeonEnemy& tracked = f.enemies[0];
  tracked.health = 250;  // wounded

  // This shiny did not come from the tracker, yet its death resets the count and takes back the
  // tracker's own shiny just the same.
  DungeonEnemy natural = rewardsEnemy(7);
  natural.isShiny = true;
  natural.health = 0;
  f.rewards.countMineralTrackerKill(natural);
  f.rewards.revertMineralTrackerShinies(natural, f.enemies);
  EXPECT_EQ(f.host.trackerCount, 0);
  EXPECT_FALSE(tracked.isShiny);
  EXPECT_FALSE(tracked.mineralTrackerShiny);
  EXPECT_EQ(tracked.shinyHealthMultiplier, 1);
  // The share of health is kept: 250 of 500 is half, so the enemy returns to 200 of 400. Restoring
  // only the maximum would leave it healthier than before.
  EXPECT_EQ(tracked.health, 200);
  EXPECT_EQ(tracked.maxHealth, 400);
  EXPECT_EQ(tracked.name, "Cobra");
}

}  // namespace
}  // namespace qwib
