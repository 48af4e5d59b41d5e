/*
 * Folds inputs from several game systems into one set of expedition bonuses, passing each number
 * through a guard first. The Mult fields hold the added share, so 0.25 means +25%, and factors
 * centred on 1 become shares by subtracting 1.
 */
#include "game/quests/quest_expedition_bonuses.h"

#include <algorithm>
#include <cmath>

namespace qwib {

namespace {
// For addends: a negative, infinite or NaN input counts as nothing.
double qebNonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
// For factors: a bad input becomes 1, which changes no product and adds no share.
double qebFactor(double v) { return std::isfinite(v) && v > 0 ? v : 1; }
}  // namespace

QuestExpeditionBonuses composeQuestExpeditionBonuses(const QuestExpeditionInputs& in) {
  QuestExpeditionBonuses out;
  out.parrotXpMultiplier = qebFactor(in.flockMemoryXpMultiplier);
  out.mythicAuraCopyChance = std::clamp(qebNonNegative(in.mythicAuraCopyChance), 0.0, 1.0);
  // Only whole warpath levels count: 3.7 adds 0.3.
  out.damageMult = qebNonNegative(in.questDamage) + qebNonNegative(in.marketDamage) +
                   0.1 * std::floor(qebNonNegative(in.warpathLevels));
  out.hpMult = qebNonNegative(in.questHp) + qebNonNegative(in.marketHp) + (in.reqwibParrotVitality ? 0.25 : 0) +
               (in.guardedPlumage ? 0.15 : 0);
  out.lifeRegenMult = qebNonNegative(in.marketLifeRegen);
  // The factors multiply before the 1 comes off: 1.2 with rivets gives 1.2 * 1.15 - 1 = 0.38.
  out.finalHpMult = qebFactor(in.crowArmorFinalHpFactor) * (in.mineExpeditionRivets ? 1.15 : 1) - 1;
  // The cap covers the crow's part only, so both together can reach 0.4.
  out.combatRegenPenaltyReduction =
      std::min(0.2, qebNonNegative(in.crowRegenTrackReduction)) + (in.combatRegenPenalty ? 0.2 : 0);
  out.skillPointMult = qebNonNegative(in.questSkillPoints) + qebNonNegative(in.marketSkillPoints) +
                       (in.expeditionPoints ? 1 : 0) + qebFactor(in.goldenPopcornSkillPointFactor) - 1 +
                       qebFactor(in.communityGoalFactor) - 1;
  out.attackSpeedMult = qebNonNegative(in.marketAttackSpeed);
  out.moveSpeedMult = qebNonNegative(in.marketMoveSpeed);
  out.chestChanceFlat = qebNonNegative(in.questChestChance);
  out.chestRewardMult = qebNonNegative(in.questChestReward) + qebNonNegative(in.marketChestReward) +
                        (in.salvageRights ? 0.25 : 0) + (in.duneScouts ? 0.5 : 0) + qebFactor(in.communityGoalFactor) - 1;
  out.contractChestRewardBonus = qebNonNegative(in.contractChestRewardBonus);
  out.lootAuraChanceFlat = in.blossomRoute ? 0.05 : 0;
  return out;
}

}  // namespace qwib
