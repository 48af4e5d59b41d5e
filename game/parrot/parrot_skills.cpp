/*
 * Moves the parrot's skill points between the unspent pool and its three skills, and works out the
 * multipliers that scale how fast points come in. The pool is a stored amount handled through
 * Decimal, while skill levels are plain doubles capped at the largest finite value, so reads floor
 * and bound the numbers before they are mixed. The Reqwib multipliers depend on the record's
 * Reqwib count and on a level taken from the expedition when it has one. The last two functions
 * copy expedition progress onto the parrot, one repairing the progress first and the other only
 * reporting whether the record changed.
 */
#include "game/parrot/parrot_skills.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/amounts.h"
#include "game/base/numbers.h"

namespace qwib {
namespace {

constexpr double kLargestSkillValue = std::numeric_limits<double>::max();

double reqwibBase(double reqwibs) {
  if (reqwibs >= 3) return 8;
  if (reqwibs >= 2) return 4;
  if (reqwibs >= 1) return 2;
  return 1;
}

}  // namespace

bool parseParrotSkill(std::string_view name, ParrotSkill& out) {
  if (name == "hp") {
    out = ParrotSkill::Hp;
  } else if (name == "lifeRegen") {
    out = ParrotSkill::LifeRegen;
  } else if (name == "damage") {
    out = ParrotSkill::Damage;
  } else {
    // The output is left untouched here, so callers must check the result before using it.
    return false;
  }
  return true;
}

double& parrotSkillLevel(ParrotState& parrot, ParrotSkill skill) {
  switch (skill) {
    case ParrotSkill::Hp:
      return parrot.skills.hp;
    case ParrotSkill::LifeRegen:
      return parrot.skills.lifeRegen;
    case ParrotSkill::Damage:
      // Leaves the switch so that the final return covers damage and gives the function a result
      // on every path.
      break;
  }
  return parrot.skills.damage;
}

double spendableParrotSkillPoints(const ParrotState& parrot) {
  const Decimal points = readAmount(parrot.skillPoints).floor();
  // The test follows the floor, so 0.7 points count as none.
  if (points.isNaN() || points.sign() <= 0) return 0;
  const double number = points.toNumber();
  return std::isfinite(number) ? number : kLargestSkillValue;
}

void addParrotSkillPoints(ParrotState& parrot, const Decimal& amount) {
  if (amount.isNaN() || amount.sign() <= 0) return;
  parrot.skillPoints = toStoredAmount(addAmounts(parrot.skillPoints, amount));
}

void subtractParrotSkillPoints(ParrotState& parrot, const Decimal& amount) {
  // Without this guard a negative amount would add points.
  if (amount.isNaN() || amount.sign() <= 0) return;
  parrot.skillPoints = subtractAmounts(parrot.skillPoints, amount, true);
}

bool investParrotSkillPoints(ParrotState& parrot, ParrotSkill skill, double chosen) {
  // Needed before the min below: std::min returns its first argument when the second is NaN, which
  // would invest everything. An infinite choice does invest all spendable points.
  if (std::isnan(chosen)) return false;
  // With 10.7 points and 3.9 chosen, 3 are invested and 7.7 remain; the fraction stays in the
  // pool.
  const double points = std::min(spendableParrotSkillPoints(parrot), std::floor(chosen));
  if (!(points >= 1)) return false;
  double& level = parrotSkillLevel(parrot, skill);
  level = std::min(kLargestSkillValue, level + points);
  subtractParrotSkillPoints(parrot, points);
  return true;
}

double investedParrotSkillPoints(const ParrotState& parrot) {
  const ParrotSkills& s = parrot.skills;
  return std::min(kLargestSkillValue,
                  floorAtLeastZero(s.hp) + floorAtLeastZero(s.lifeRegen) + floorAtLeastZero(s.damage));
}

double parrotSkillResetCost(const ParrotState& parrot) {
  // 250 invested points cost ceil(1.58) = 2. The minimum of 1 applies even with nothing invested.
  return std::max(1.0, std::ceil(std::sqrt(0.01 * investedParrotSkillPoints(parrot))));
}

bool resetParrotSkills(ParrotState& parrot) {
  const double invested = investedParrotSkillPoints(parrot);
  if (invested <= 0) return false;
  // Both the refund and its cost are derived from the skill levels, so this must run before they
  // are zeroed. With 250 invested 248 come back; with 1 invested the cost takes it all and the
  // reset still succeeds.
  addParrotSkillPoints(parrot, std::max(0.0, invested - parrotSkillResetCost(parrot)));
  parrot.skills.hp = 0;
  parrot.skills.lifeRegen = 0;
  parrot.skills.damage = 0;
  return true;
}

// Not capped at 3, unlike normalizeParrotReqwibCount; reqwibBase treats higher counts as 3.
double parrotReqwibCount(const ParrotState& parrot) { return floorAtLeastZero(parrot.reqwibCount); }

double parrotMultiplierLevel(const ParrotState& parrot, double progressLevel) {
  const double level = std::isfinite(progressLevel) && progressLevel > 0 ? progressLevel : parrot.level;
  return std::isfinite(level) ? std::max(1.0, level) : 1;
}

double parrotReqwibSkillPointMultiplier(const ParrotState& parrot, double progressLevel) {
  const double reqwibs = parrotReqwibCount(parrot);
  // Two Reqwibs at level 50 give 4 * 1.05 = 4.2.
  const double levelFactor = reqwibs >= 2 ? 1 + 0.001 * parrotMultiplierLevel(parrot, progressLevel) : 1;
  return std::max(1.0, reqwibBase(reqwibs) * levelFactor);
}

double parrotLevelSkillPointBonusMultiplier(const ParrotState& parrot, double progressLevel) {
  if (parrotReqwibCount(parrot) < 2) return 1;
  // The level factor alone, without the Reqwib base; parrotReqwibSkillPointMultiplier already
  // contains the same factor.
  return std::max(1.0, 1 + 0.001 * parrotMultiplierLevel(parrot, progressLevel));
}

double fieldNotesSkillPointsPerSecond(bool ownsFieldNotes, double passiveSkillPointMultiplier,
                                      double reqwibSkillPointMultiplier) {
  if (!ownsFieldNotes) return 0;
  return 1 * passiveSkillPointMultiplier * reqwibSkillPointMultiplier;
}

double muadQwibSkillPointMultiplier(bool ownsMuadQwib, const Decimal& goldenPopcorn) {
  if (!ownsMuadQwib) return 1;
  if (goldenPopcorn.isNaN() || goldenPopcorn.sign() <= 0) return 1;
  const Decimal m = Decimal(1).add(goldenPopcorn.div(Decimal(1.5e8)).sqrt());
  // Compared as Decimal, because m may be too large for a double. 1.5e8 popcorn gives m = 2; at m
  // = 20 the logarithm is 0, so both formulas meet, and m = 40 yields only about 23.05.
  if (!Decimal(20).lessThan(m)) return std::max(1.0, m.toNumber());
  return 20 + 4.4 * m.div(Decimal(20)).ln();
}

double expeditionShinyEnemyChance(bool ownsShinyNode, double communityShinyChance) {
  const double community = std::isfinite(communityShinyChance) ? communityShinyChance : 0;
  return std::min(1.0, (ownsShinyNode ? 0.01 : 0) + community);
}

Json parrotProgressScore(const ParrotState& parrot, const Json& totalXpEarned) {
  // Investing whole points moves them from one term to the other, so it does not change the score.
  const Json fromPoints = addAmounts(floorAmount(parrot.skillPoints), investedParrotSkillPoints(parrot));
  return maxAmount(floorAmount(totalXpEarned), fromPoints);
}

void reconcileParrotProgressWithExpedition(ParrotState& parrot, ParrotProgressFields progress,
                                           const ParrotXpRule& xpToNextLevel) {
  // The fields are references, so these repairs reach the caller's progress even though the struct
  // is passed by value. The level is repaired first because the rule is asked about it.
  progress.level = std::isfinite(progress.level) ? std::max(1.0, std::floor(progress.level)) : 1;
  const double needed = xpToNextLevel ? xpToNextLevel(progress.level) : progress.xpToNextLevel;
  // At least 1, so the upper bound of the XP clamp never falls below 0. If 100 XP are needed, a
  // stored 250 becomes 99.
  progress.xpToNextLevel = std::isfinite(needed) && needed >= 1 ? needed : 1;
  progress.xp = std::isfinite(progress.xp) ? clampNumber(progress.xp, 0, progress.xpToNextLevel - 1) : 0;
  // Plain assignment, so the parrot's level can also drop here; syncParrotProgressFromExpedition
  // only raises it.
  parrot.level = progress.level;
  parrot.xp = progress.xp;
}

bool syncParrotProgressFromExpedition(ParrotState& parrot, bool expeditionUnlocked, double progressLevel,
                                      double progressXp) {
  if (!expeditionUnlocked) return false;
  bool changed = !parrot.unlocked;
  parrot.unlocked = true;
  if (std::isfinite(progressLevel) && progressLevel > parrot.level) {
    parrot.level = progressLevel;
    changed = true;
  }
  // Unlike the level, XP is copied whenever it differs, up or down, since it can fall when a level
  // is gained.
  if (std::isfinite(progressXp) && progressXp != parrot.xp) {
    parrot.xp = progressXp;
    changed = true;
  }
  return changed;
}

}  // namespace qwib
