/*
 * Holds the rules of the collared dove's progress. Eaten kernels feed awardDaveXp, which raises
 * the level; at kReqwibLevel a Reqwib becomes possible, which takes those levels away, clears the
 * cycle's charge, skill points and upgrades, and adds a point to one instinct. Instincts and seed
 * training in turn speed up foraging. The lasting numbers live in the state that host_.dove()
 * returns, not in this object.
 */
#include "game/companions/collared_dove.h"

#include <algorithm>
#include <cmath>

#include "game/base/ascii.h"
#include "game/base/random.h"
#include "game/companions/collared_dove_state.h"
#include "game/companions/sparrow_state.h"

namespace qwib {

CollaredDove::CollaredDove(CollaredDoveHost& host) : host_(host) {}

void CollaredDove::registerSteps(UpdateStepRegistry& steps) {
  steps.add(UpdateStepId::Companions, *this, StepThrottle::offscreen("collared-dove", [this] {
              return host_.currentMap() == kDesertMeadowMap;
            }));
}

bool CollaredDove::unlocked() const { return host_.ownsSunflower(kUnlockNode); }

double CollaredDove::getDaveXpNeeded(double level) const { return sparrowXpForLevel(std::max(1.0, level)); }

// Each training level adds 2% up to level 50, where the speed stays at 2.
double CollaredDove::getDaveSeedSpeed() const { return 1 + 0.02 * std::min(50.0, host_.dove().seedTrainingLevel); }

double CollaredDove::getDaveSweepVelocityMultiplier() const { return 1 + 0.3 * host_.dove().instincts.scavenger; }

double CollaredDove::getDaveBurstPickCount() const {
  // One pick plus one for each ten points of sweep, capped at 6: sweep 25 gives 1 + 2 = 3, and 50
  // or more gives 6.
  return std::min(6.0, 1 + std::floor(host_.dove().instincts.sweep / 10));
}

double CollaredDove::getDaveForagePickDelay() const {
  const double master = isDaveMilestoneUnlocked("masterForager") ? 1.25 : 1;
  // With scavenger 10, seed training 50 and no masterForager this is 0.18 / (4 * 2) = 0.0225; the
  // lower bound stops the delay from shrinking towards zero.
  return std::max(0.0005, 0.18 / (getDaveSweepVelocityMultiplier() * getDaveSeedSpeed() * master));
}

// Grows exponentially with the level: 25000 at level 0, about 25000 * 2e5 = 5e9 at level 25 and
// about 1e15 at level 50.
double CollaredDove::getDaveSeedTrainingCost(double level) const {
  return std::floor(25000 * std::pow(4e10, std::max(0.0, level) / 50));
}

std::string CollaredDove::getDaveActivityState() const {
  if (!active_) return "";
  const std::string& s = active_->state;
  if (s == "fly") return "diving";
  if (s == "forage") return "sweeping";
  if (s == "walk") return "scouting";
  return "resting";
}

bool CollaredDove::isDaveMaxed() const { return host_.dove().reqwibCount >= kMaxReqwibs; }

bool CollaredDove::canDaveReqwib() const {
  return unlocked() && !isDaveMaxed() && host_.dove().level >= kReqwibLevel;
}

bool CollaredDove::isDaveMilestoneUnlocked(std::string_view id) const {
  for (const DaveMilestone& m : kDaveMilestones)
    if (id == m.id) return host_.dove().reqwibCount >= m.reqwibs;
  return false;
}

const DaveMilestone* CollaredDove::getDaveNextMilestone() const {
  for (const DaveMilestone& m : kDaveMilestones)
    if (host_.dove().reqwibCount < m.reqwibs) return &m;
  return nullptr;
}

bool CollaredDove::isInstinct(std::string_view name) {
  // A throwaway DoveInstincts lets the field lookup itself decide which names are valid, so no
  // second list has to be kept in step.
  DoveInstincts probe;
  return doveInstinct(probe, name) != nullptr;
}

void CollaredDove::awardDaveXp(double amount, double /*x*/, double /*y*/, int /*map*/) {
  // Written as !(amount > 0) so that NaN is turned away along with zero and negatives.
  if (!unlocked() || !(amount > 0) || !std::isfinite(amount)) return;
  CollaredDoveState& dove = host_.dove();
  const double gain = amount * stats().xpGainMultiplier * host_.flockMemoryMultiplier();
  dove.xp += gain;
  host_.reportGain("daveXP", gain);
  bool leveled = false;
  // One award can cross several levels, and the cost is worked out again for each. If 250 XP met
  // costs of 100 and 120, the dove would gain two levels and keep 30.
  for (double needed = getDaveXpNeeded(dove.level); dove.xp >= needed; needed = getDaveXpNeeded(dove.level)) {
    dove.xp -= needed;
    dove.level += 1;
    leveled = true;
  }
  if (leveled && isDaveMilestoneUnlocked("workRhythm") && dove.autoReqwibEnabled.value_or(false) &&
      dove.unspentReqwibPoints <= 0 && dove.autoReqwibInstinct && canDaveReqwib())
    performDaveReqwib(*dove.autoReqwibInstinct);
}

void CollaredDove::onKernelEaten(bool golden, const Decimal& goldenAmount, double xp) {
  CollaredDoveState& dove = host_.dove();
  dove.lifetimePopcornCollected += 1;
  if (golden) {
    const double amount = goldenAmount.toNumber();
    dove.lifetimeGoldenCollected += amount;
    dove.cycleGoldenCollected += amount;
  }
  const double x = active_ ? active_->x : 0, y = active_ ? active_->y : 0;
  // Comes after the counters because the award can trigger a Reqwib, which zeroes the cycle's
  // golden count; this kernel then belongs to the finished cycle.
  awardDaveXp(xp, x, y, kDesertMeadowMap);
}

bool CollaredDove::performDaveReqwib(std::string_view instinct) {
  if (!isInstinct(instinct) || !canDaveReqwib()) return false;
  CollaredDoveState& dove = host_.dove();
  const double gain = dove.reqwibCount >= kMaxReqwibs ? 0 : 1;
  dove.reqwibCount += gain;
  double* field = doveInstinct(dove.instincts, instinct);
  *field = std::min(100.0, *field + gain);
  // The new level keeps the fraction of its bar the old one had.
  const double needed = getDaveXpNeeded(dove.level);
  // With 40 XP of a needed 100 the fraction is 0.4; if the lower level needs 50, the dove keeps
  // 20.
  const double fraction = needed > 0 ? std::clamp(dove.xp / needed, 0.0, 1.0) : 0;
  dove.level = std::max(0.0, dove.level - kReqwibLevel);
  const double newNeeded = getDaveXpNeeded(dove.level);
  // Held just under the new level's cost, so the Reqwib does not leave a level already earned.
  dove.xp = std::max(0.0, std::min(newNeeded - 0.000001, fraction * newNeeded));
  dove.skillPoints = 0;
  dove.charge = 0;
  dove.cycleGoldenCollected = 0;
  dove.upgrades.scan = dove.upgrades.sweep = dove.upgrades.instinct = dove.upgrades.storm = 0;
  // A Reqwib from a kernel eaten during the step waits for the step's end: the step still holds the dove.
  if (updating_)
    rebuildAfterStep_ = true;
  else
    active_.reset();
  dove.autoReqwibInstinct = std::string(instinct);
  host_.requestSave();
  if (host_.currentMap() == kDesertMeadowMap) {
    std::string text = "DAVE " + asciiUpper(instinct) + " +" + std::to_string(static_cast<int>(gain));
    host_.floatText(text, anchorX_, anchorY_ - 40, "#f4d03f");
  }
  return true;
}

double CollaredDove::spendDaveReqwibPoint(std::string_view instinct, double amount) {
  CollaredDoveState& dove = host_.dove();
  double* field = isInstinct(instinct) ? doveInstinct(dove.instincts, instinct) : nullptr;
  if (!field || !std::isfinite(amount) || amount < 1) return 0;
  // Limited by the whole part of amount, the points at hand and the room left up to 100: asking
  // for 10.7 with 8 points and the instinct at 95 spends 5.
  const double spent = std::min({std::floor(amount), dove.unspentReqwibPoints, 100 - *field});
  if (!(spent > 0)) return 0;
  *field += spent;
  dove.unspentReqwibPoints -= spent;
  host_.requestSave();
  return spent;
}

void CollaredDove::refundDaveReqwibInstincts() {
  CollaredDoveState& dove = host_.dove();
  DoveInstincts& in = dove.instincts;
  dove.unspentReqwibPoints = std::min(100.0, dove.unspentReqwibPoints + in.scavenger + in.sweep + in.gilded);
  in.scavenger = in.sweep = in.gilded = 0;
  // The refunded points now wait to be assigned, and toggleDaveAutoReqwib refuses to turn on while
  // they do.
  dove.autoReqwibEnabled = false;
  host_.requestSave();
}

bool CollaredDove::toggleDaveAutoReqwib() {
  CollaredDoveState& dove = host_.dove();
  const bool on = dove.autoReqwibEnabled.value_or(false);
  // Points waiting to be assigned keep it off.
  if (!on && (!isDaveMilestoneUnlocked("workRhythm") || dove.unspentReqwibPoints > 0)) return false;
  dove.autoReqwibEnabled = !on;
  host_.requestSave();
  return true;
}

bool CollaredDove::setDaveAutoReqwibInstinct(std::string_view instinct) {
  if (!isInstinct(instinct)) return false;
  host_.dove().autoReqwibInstinct = std::string(instinct);
  host_.requestSave();
  return true;
}

// One press does the first thing that applies: spend waiting points, else Reqwib into this
// instinct, else, with workRhythm, select it for the automatic Reqwib. While points wait, a press
// goes no further than spending, even if the instinct is full and nothing is spent.
DaveInstinctPress CollaredDove::pressInstinct(std::string_view instinct, double amount) {
  if (!isInstinct(instinct) || !unlocked()) return DaveInstinctPress::Nothing;
  CollaredDoveState& dove = host_.dove();
  if (dove.unspentReqwibPoints > 0) {
    const double spent = spendDaveReqwibPoint(instinct, std::min(amount, dove.unspentReqwibPoints));
    if (dove.unspentReqwibPoints > 0) dove.autoReqwibEnabled = false;
    return spent > 0 ? DaveInstinctPress::SpentPoints : DaveInstinctPress::Nothing;
  }
  if (performDaveReqwib(instinct)) return DaveInstinctPress::Reqwib;
  if (isDaveMilestoneUnlocked("workRhythm") && setDaveAutoReqwibInstinct(instinct))
    return DaveInstinctPress::SelectedAuto;
  return DaveInstinctPress::Nothing;
}

bool CollaredDove::canAffordDaveSeedTraining() const {
  return host_.seeds() >= Decimal(getDaveSeedTrainingCost(host_.dove().seedTrainingLevel));
}

bool CollaredDove::purchaseDaveSeedTraining() {
  if (!unlocked()) return false;
  CollaredDoveState& dove = host_.dove();
  const Decimal cost(getDaveSeedTrainingCost(dove.seedTrainingLevel));
  if (!canAffordDaveSeedTraining()) return false;
  // The cost was worked out before the level rises, so the amount spent matches the one just
  // checked.
  host_.spendSeeds(cost);
  dove.seedTrainingLevel += 1;
  host_.requestSave();
  return true;
}

}  // namespace qwib
