// The quest texts and the expedition terms.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "game/base/random.h"
#include "game/expedition/expedition_state.h"
#include "game/quests/quest_expedition_bonuses.h"
#include "game/quests/quest_texts.h"

namespace qwib {
namespace {

// Rows at the edges of three formatters: nothing to show, bad input, and values so small or large
// that the number of decimals has to change.
TEST(QuestTexts, GainMultiplierAndCountdownFormats) {
  // A gain is a factor, so 1.015 reads as +1.5%. Small gains get more decimals instead of rounding
  // to nothing: 1.00012 is 0.012% and shows 0.01, while 1.00004 is 0.004% and keeps three. A
  // factor below 1 and NaN both read as +0%, with no minus sign.
  const std::pair<double, std::string_view> gains[] = {
      {1.015, "+1.5%"}, {1.02, "+2%"}, {1.1, "+10%"},    {1.005, "+0.5%"}, {1.00012, "+0.01%"}, {1.00004, "+0.004%"},
      {1.0, "+0%"},     {0.9, "+0%"},  {std::nan(""), "+0%"}, {1.0000000001, "+0.00000001%"}};
  for (const auto& [gain, text] : gains) EXPECT_EQ(formatQuestGainPercent(gain), text) << gain;
  // Trailing zeros are dropped, and the decimals shrink as the value grows: two for 1.256, one for
  // 12.34.
  const std::pair<double, std::string_view> mults[] = {{1.5, "x1.5"}, {1.256, "x1.26"}, {2, "x2"}, {12.34, "x12.3"}};
  for (const auto& [v, text] : mults) EXPECT_EQ(formatQuestMultiplier(v), text) << v;
  // The input is in milliseconds: 3723 s is 1 h, 2 min and 3 s.
  EXPECT_EQ(formatQuestMerchantCountdown(3723000), "01:02:03");
  // A time already past stops at zero, as does NaN on the next line.
  EXPECT_EQ(formatQuestMerchantCountdown(-5), "00:00:00");
  EXPECT_EQ(formatQuestMerchantCountdown(std::nan("")), "00:00:00");
}

// Stands in for the game's translator. The placeholders stay in the returned text, since filling
// them is the job of the code under test.
std::string fakeTranslate(std::string_view key) {
  // The transparent comparator lets find take a string_view without building a string.
  static const std::map<std::string, std::string, std::less<>> texts = {
      {"questMerchant.orders.patrolObjective", "Defeat {count} enemies. Eligible floors: {floors}."},
      {"questMerchant.orders.bossObjective", "Defeat {count} bosses. Eligible floors: {floors}."},
      {"questMerchant.orders.deepObjective", "Deep {count} on {floors}."},
      {"questMerchant.quests.daily_hunt_cobra.description", "Defeat 12 cobras on any floor. They bite."},
      {"questMerchant.rewards.popcorn_gain_mult.reward", "{amount} Popcorn"},
      {"questMerchant.rewards.expedition_chest_reward_mult.reward", "{amount} Loot Value"},
      {"questMerchant.rewards.expedition_damage_mult.bonus", "Expedition DMG {amount}"},
      {"questMerchant.orders.auras", "Auras"},
      {"questMerchant.orders.personal", "Personal reward · not linked"},
      {"questMerchant.orders.contribution", "+1 flock contribution"},
      {"questMerchant.orders.referenceStage", "{minutes} min · Floor {floor} · stage"}};
  auto it = texts.find(key);
  // A missing text comes back as its own key, so a wrong key shows up in the compared string.
  return it == texts.end() ? std::string(key) : it->second;
}

TEST(QuestTexts, ObjectivesAndRewardLines) {
  ExpeditionState ex = createDefaultExpeditionState();
  ex.highestFloorReached = 9;
  Random random(3);
  // The callback answers 0.25 whatever name it is asked for.
  QuestMerchantManager m(ex, random, nullptr, [](std::string_view) { return 0.25; });
  const QuestTranslate t = fakeTranslate;
  QuestView v = m.viewOf(*findQuest("daily_floor3_recon"));
  EXPECT_EQ(questObjectiveText(v, t), "Defeat 20 enemies. Eligible floors: 3.");  // the legacy target
  v = m.viewOf(*findQuest("daily_hunt_cobra"));
  // This description has no {count}. The expected text shows the view's target in place of the
  // written 12, and the second sentence cut off.
  v.target = 30;
  EXPECT_EQ(questObjectiveText(v, t), "Defeat 30 cobras on any floor.");
  FlockOrder order;
  order.eligibleFloors = {4, 5};
  order.target = 160;
  // The skill points are a string here and a number further down; both must be read. The floor
  // alone adds nothing to the reward line.
  order.reward = {{"skillPoints", "75"}, {"floor", 5}, {"auras", {{{"id", "rare_spirit_trash"}, {"amount", 3}}}}};
  order.ticket = "tk";
  order.ticketUserId = "acc-1";
  v = m.viewOf(*findQuest("daily_flock_deep"));
  // The view holds a pointer, so order must outlive it, and the later edits to order are seen
  // without setting it again.
  v.order = &order;
  v.target = 160;
  EXPECT_EQ(questObjectiveText(v, t), "Deep 160 on 4, 5.");
  // The reward counts for the flock only if the given user is the ticket's own. An empty user gets
  // the personal line.
  EXPECT_EQ(questRewardText(v, m, t, ""), "+75 SP · +3 Auras · Personal reward · not linked");
  EXPECT_EQ(questRewardText(v, m, t, "acc-1"), "+75 SP · +3 Auras · +1 flock contribution");
  // A rejection by the community outweighs a matching user.
  order.communityRejected = true;
  EXPECT_EQ(questRewardText(v, m, t, "acc-1"), "+75 SP · +3 Auras · Personal reward · not linked");
  // With minutes and a source present, the floor now appears, through the referenceStage text. The
  // word "stage" at the end belongs to that text.
  order.reward = {{"skillPoints", 9}, {"floor", 2}, {"referenceMinutes", 10}, {"referenceSource", "stage"}};
  EXPECT_EQ(questRewardText(v, m, t, ""), "+9 SP · 10 min · Floor 2 · stage · Personal reward · not linked");

  // A plain quest's relative gain; loot value diminishes past 0.25 with the contracts undiminished.
  v = m.viewOf(*findQuest("daily_floor1_clearance"));
  EXPECT_EQ(questRewardText(v, m, t, ""), "+1% Popcorn");
  v = m.viewOf(*findQuest("main_floor4_whipline_collapse"));  // 0.25 loot value
  // The gain is measured against what is already held: 1.5 / 1.25 = 1.2, so a quest worth 0.25
  // shows as +20%, not +25%.
  EXPECT_NEAR(m.getQuestRewardGain(*v.definition), 1.5 / 1.25, 1e-12);
  EXPECT_EQ(questRewardText(v, m, t, ""), "+20% Loot Value");
  // A bonus is written at its own size, not relative to others: 0.35 gives +35%.
  EXPECT_EQ(questBonusText({"expedition_damage_mult", 0.35, 0}, t), "Expedition DMG +35%");
}

// The numeric inputs all differ, so a term that lands in the wrong field changes a sum by far more
// than the tolerance.
TEST(QuestExpeditionTerms, EachTermReachesItsField) {
  QuestExpeditionInputs in;
  in.questDamage = 0.01, in.marketDamage = 0.002, in.warpathLevels = 3;
  in.questHp = 0.03, in.marketHp = 0.004, in.reqwibParrotVitality = true, in.guardedPlumage = true;
  in.questSkillPoints = 0.05, in.marketSkillPoints = 0.006, in.expeditionPoints = true;
  in.goldenPopcornSkillPointFactor = 1.07, in.communityGoalFactor = 1;
  in.questChestChance = 0.08, in.questChestReward = 0.09, in.marketChestReward = 0.0011;
  in.salvageRights = true, in.duneScouts = true, in.contractChestRewardBonus = 0.012;
  in.marketLifeRegen = 0.013, in.marketAttackSpeed = 0.014, in.marketMoveSpeed = 0.015;
  in.flockMemoryXpMultiplier = 1.16, in.mythicAuraCopyChance = 0.017;
  in.crowArmorFinalHpFactor = 1.1, in.mineExpeditionRivets = true;
  in.crowRegenTrackReduction = 0.5, in.combatRegenPenalty = true, in.blossomRoute = true;
  const QuestExpeditionBonuses b = composeQuestExpeditionBonuses(in);
  // Three warpath levels make 0.3, which is 0.1 a level.
  EXPECT_NEAR(b.damageMult, 0.01 + 0.002 + 0.3, 1e-12);
  EXPECT_NEAR(b.hpMult, 0.03 + 0.004 + 0.25 + 0.15, 1e-12);
  // Factors join the sum as their excess over 1: 1.07 adds 0.07, and a community goal of 1 adds
  // nothing.
  EXPECT_NEAR(b.skillPointMult, 0.05 + 0.006 + 1 + 0.07, 1e-12);
  // The contract bonus of 0.012 is left out of this sum and travels in its own field, checked
  // below.
  EXPECT_NEAR(b.chestRewardMult, 0.09 + 0.0011 + 0.25 + 0.5, 1e-12);
  EXPECT_NEAR(b.chestChanceFlat, 0.08, 1e-12);
  EXPECT_NEAR(b.contractChestRewardBonus, 0.012, 1e-12);
  EXPECT_NEAR(b.lifeRegenMult, 0.013, 1e-12);
  EXPECT_NEAR(b.attackSpeedMult, 0.014, 1e-12);
  EXPECT_NEAR(b.moveSpeedMult, 0.015, 1e-12);
  EXPECT_NEAR(b.parrotXpMultiplier, 1.16, 1e-12);
  EXPECT_NEAR(b.mythicAuraCopyChance, 0.017, 1e-12);
  // Final HP factors multiply instead of adding, and the field holds the excess over 1: 1.1 * 1.15
  // - 1 = 0.265.
  EXPECT_NEAR(b.finalHpMult, 1.1 * 1.15 - 1, 1e-12);
  // The input of 0.5 counts as 0.2, and another 0.2 is added after the cap, so the total can
  // exceed it.
  EXPECT_NEAR(b.combatRegenPenaltyReduction, 0.4, 1e-12);  // the track capped at 0.2
  EXPECT_NEAR(b.lootAuraChanceFlat, 0.05, 1e-12);
  // The community goal's factor joins points and loot value.
  in.communityGoalFactor = 1.3;
  // Only the goal's factor has changed, so subtracting the first result leaves its share alone:
  // 1.3 - 1 = 0.3.
  const QuestExpeditionBonuses c = composeQuestExpeditionBonuses(in);
  EXPECT_NEAR(c.skillPointMult - b.skillPointMult, 0.3, 1e-12);
  EXPECT_NEAR(c.chestRewardMult - b.chestRewardMult, 0.3, 1e-12);
  // Nothing owned: all neutral, NaN inputs too.
  QuestExpeditionInputs none;
  none.questDamage = std::nan("");
  const QuestExpeditionBonuses n = composeQuestExpeditionBonuses(none);
  // NaN equals nothing, so this also fails if the NaN gets through to the result.
  EXPECT_EQ(n.damageMult, 0);
  EXPECT_EQ(n.finalHpMult, 0);
  EXPECT_EQ(n.skillPointMult, 0);
}

}  // namespace
}  // namespace qwib
