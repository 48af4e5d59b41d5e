#pragma once
// What the quest merchant adds to the expedition: its quest bonuses joined with the fish market's
// buffs, the desert nodes, the crow's gear, the mine's rivets and the golden popcorn.
namespace qwib {

struct QuestExpeditionInputs {
  // quest merchant bonuses by stat
  double questDamage = 0, questHp = 0, questSkillPoints = 0, questChestChance = 0, questChestReward = 0;
  // fish market buffs by stat
  double marketDamage = 0, marketHp = 0, marketSkillPoints = 0, marketChestReward = 0;
  double marketLifeRegen = 0, marketAttackSpeed = 0, marketMoveSpeed = 0;
  double contractChestRewardBonus = 0;
  // desert nodes
  double warpathLevels = 0;  // d_desert_warpath
  bool reqwibParrotVitality = false, guardedPlumage = false, combatRegenPenalty = false, expeditionPoints = false;
  bool salvageRights = false, duneScouts = false, blossomRoute = false;
  // elsewhere
  double flockMemoryXpMultiplier = 1, mythicAuraCopyChance = 0;
  double crowArmorFinalHpFactor = 1;      // the crow armour's factor on final health
  bool mineExpeditionRivets = false;      // x1.15 on final health
  double crowRegenTrackReduction = 0;     // capped at 0.2
  double goldenPopcornSkillPointFactor = 1;
  double communityGoalFactor = 1;
};

struct QuestExpeditionBonuses {
  double parrotXpMultiplier = 1, mythicAuraCopyChance = 0;
  double damageMult = 0, hpMult = 0, lifeRegenMult = 0;
  double finalDamageMult = 0, finalHpMult = 0, finalLifeRegenMult = 0;
  double combatRegenPenaltyReduction = 0;
  double skillPointMult = 0, attackSpeedMult = 0, moveSpeedMult = 0;
  double chestChanceFlat = 0, chestRewardMult = 0, contractChestRewardBonus = 0, lootAuraChanceFlat = 0;
};

QuestExpeditionBonuses composeQuestExpeditionBonuses(const QuestExpeditionInputs& in);

}  // namespace qwib
