#pragma once
// The parrot's skill points (a stored amount) and the three skills they buy, the
// Reqwib-derived multipliers, the parrot's progress score and its level mirror of the
// expedition progress. Plain functions over the record.
#include <functional>
#include <string_view>

#include "game/base/decimal.h"
#include "game/base/json.h"
#include "game/parrot/parrot_state.h"

namespace qwib {

enum class ParrotSkill { Hp, LifeRegen, Damage };
// "hp", "lifeRegen" or "damage"; false for anything else.
bool parseParrotSkill(std::string_view name, ParrotSkill& out);
double& parrotSkillLevel(ParrotState& parrot, ParrotSkill skill);

// floor(skillPoints) as a number: the largest finite number beyond range, 0 at or below 0.
double spendableParrotSkillPoints(const ParrotState& parrot);
// Through addAmounts; a negative or unreadable amount adds nothing.
void addParrotSkillPoints(ParrotState& parrot, const Decimal& amount);
// Clamped at 0.
void subtractParrotSkillPoints(ParrotState& parrot, const Decimal& amount);
// Invests n = min(spendable, floor(chosen)) points, n >= 1, into the skill; false when
// there is not one point to invest.
bool investParrotSkillPoints(ParrotState& parrot, ParrotSkill skill, double chosen);
// hp + lifeRegen + damage.
double investedParrotSkillPoints(const ParrotState& parrot);
// max(1, ceil(sqrt(0.01 x invested))).
double parrotSkillResetCost(const ParrotState& parrot);
// Refunds max(0, invested - cost) and zeroes the skills; false with nothing invested.
bool resetParrotSkills(ParrotState& parrot);

double parrotReqwibCount(const ParrotState& parrot);
// The level the multipliers read: the expedition progress level when positive, else the
// parrot's, at least 1.
double parrotMultiplierLevel(const ParrotState& parrot, double progressLevel);
// max(1, base x levelFactor): base 1, 2, 4, 8 for 0, 1, 2, 3+ Reqwibs; levelFactor
// 1 + 0.001 x level from 2 Reqwibs.
double parrotReqwibSkillPointMultiplier(const ParrotState& parrot, double progressLevel);
// 1 below 2 Reqwibs, else max(1, 1 + 0.001 x level).
double parrotLevelSkillPointBonusMultiplier(const ParrotState& parrot, double progressLevel);
// 0 without the field notes; else the passive multiplier x the Reqwib multiplier.
double fieldNotesSkillPointsPerSecond(bool ownsFieldNotes, double passiveSkillPointMultiplier,
                                      double reqwibSkillPointMultiplier);
// 1 without the node; else m = 1 + sqrt(golden / 1.5e8): m up to 20, then 20 + 4.4 ln(m / 20).
double muadQwibSkillPointMultiplier(bool ownsMuadQwib, const Decimal& goldenPopcorn);
// min(1, 0.01 with either node, plus the community reward).
double expeditionShinyEnemyChance(bool ownsShinyNode, double communityShinyChance);
// The parrot's range never changes.
inline double parrotRangeControlMultiplier() { return 1; }

// max(floor(totalXpEarned), floor(skillPoints) + the invested skills), a stored amount.
Json parrotProgressScore(const ParrotState& parrot, const Json& totalXpEarned);

// The expedition progress's level and XP, as the mirror reads and repairs them.
struct ParrotProgressFields {
  double& level;
  double& xp;
  double& xpToNextLevel;
};
using ParrotXpRule = std::function<double(double level)>;  // XP needed to leave a level
// The progress level becomes max(1, floor), its xpToNextLevel the rule's, its XP clamped
// to 0 .. xpToNextLevel - 1; the parrot then mirrors level and XP.
void reconcileParrotProgressWithExpedition(ParrotState& parrot, ParrotProgressFields progress,
                                           const ParrotXpRule& xpToNextLevel);
// With the expedition unlocked: `unlocked` set, the parrot's level raised to the
// progress level, its XP copied. True when anything changed.
bool syncParrotProgressFromExpedition(ParrotState& parrot, bool expeditionUnlocked, double progressLevel,
                                      double progressXp);

}  // namespace qwib
