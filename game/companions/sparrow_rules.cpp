/*
 * Computes levels, XP, milestones, mitosis, Reqwibs, feeding and draining from the values passed
 * in, keeping no state between calls. Level and XP are two views of one total value:
 * sparrowTotalValue adds them up, and setSparrowTotal splits a total back into both. Level-ups and
 * the evolution reset rely on that round trip, and the mitosis and Reqwib checks compare the same
 * total with their requirement. The can functions only test; the try functions repeat the test and
 * then change the records.
 */
#include "game/companions/sparrow_rules.h"

#include <algorithm>
#include <cmath>

namespace qwib {
namespace {

// The ids are what gets saved, and sparrowMilestoneEffects matches them by text, so a changed id
// loses both its effect and its stored progress. Reached lists come out in this order.
constexpr SparrowMilestone kSparrowMilestoneTable[] = {
    {"resonance_flow", SparrowMilestone::Need::Mitoses, 1}, {"steady_feeder", SparrowMilestone::Need::BestLevel, 50},
    {"mitosis_rhythm", SparrowMilestone::Need::Mitoses, 2}, {"full_flock", SparrowMilestone::Need::Mitoses, 3},
    {"first_reqwib", SparrowMilestone::Need::Reqwibs, 1},   {"loop_engine", SparrowMilestone::Need::Reqwibs, 5},
};

bool holds(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The highest level whose total value (at 0 XP) fits in `value`, from level 1.
double sparrowLevelForTotal(double value) {
  // For a value of 0 or more, lo fits and hi does not once the doubling ends, and halving keeps it
  // so. For 100, hi stops at 4 (total 240); level 2 (40) fits and level 3 (120) does not, so the
  // answer is 2.
  double lo = 1;
  double hi = 2;
  while (sparrowTotalValue(hi, 0) <= value && hi < 1e300) hi *= 2;
  while (hi - lo > 1) {
    const double mid = std::floor((lo + hi) / 2);
    if (mid <= lo || mid >= hi) break;  // past the doubles' integers
    (sparrowTotalValue(mid, 0) <= value ? lo : hi) = mid;
  }
  return lo;
}

// Level and XP holding exactly `value` (at least level 1).
void setSparrowTotal(SparrowState& bird, double value) {
  bird.level = sparrowLevelForTotal(value);
  // The level has to be set first, as the rest is measured from it: a total of 100 becomes level 2
  // with 60 XP. The lower bound keeps rounding from leaving negative XP.
  bird.xp = std::max(0.0, value - sparrowTotalValue(bird.level, 0));
}

}  // namespace

// Closed sums instead of a loop, as levels can be huge. Levels 1 to 100 need 40 times their
// number, so level 101 starts at 202000 and level 102 at 206040. Levels 0 and 1 add nothing below
// them. These sums have to agree with sparrowXpForLevel, because applySparrowLevelUps tests with
// one and splits with the other.
double sparrowTotalValue(double level, double xp) {
  const double below = std::max(0.0, std::floor(level) - 1);  // levels 1 .. level - 1
  const double linear = std::min(below, 100.0);
  double total = 40 * linear * (linear + 1) / 2;
  if (below > 100) {
    const double k = below - 100;  // levels 101 .. level - 1: 40 (100 + j^2), j = 1 .. k
    total += 4000 * k + 40 * k * (k + 1) * (2 * k + 1) / 6;
  }
  return total + xp;
}

// Level 1 flies at 150 px/s and level 950 reaches the plain cap of 2048; with the hive mind the
// same line runs on to 3072.
double sparrowSpeed(double level, bool hiveMind) {
  const double cap = kSparrowSpeedMax * (hiveMind ? 1.5 : 1);
  return std::min(kSparrowSpeedBase + (level - 1) * kSparrowSpeedGrowth, cap);
}

double sparrowReqwibXpFactor(double reqwibs) { return 1 + 2 * std::sqrt(std::max(0.0, reqwibs)); }
// Reaches its ceiling of 10 at 36 Reqwibs, as 1 + 1.5 * 6 = 10; sparrowRespawnMaxed turns true
// there.
double sparrowRespawnFactor(double reqwibs) { return std::min(10.0, 1 + 1.5 * std::sqrt(std::max(0.0, reqwibs))); }
bool sparrowRespawnMaxed(double reqwibs) { return sparrowRespawnFactor(reqwibs) >= 10; }

// The factors multiply: all three nodes give 2.8125, and one Reqwib triples that.
double sparrowXpFactor(const SparrowNodes& nodes, double reqwibs, double flockMemory) {
  double f = 1;
  if (nodes.xp2) f *= 1.25;
  if (nodes.snacks) f *= 1.5;
  if (nodes.wisdom) f *= 1.5;
  return f * sparrowReqwibXpFactor(reqwibs) * flockMemory;
}

double sparrowKernelXp(std::string_view kind, double xpFactor) {
  // A kind not named below counts as a plain kernel with base 1.
  double base = 1;
  if (kind == "butter") base = 2;
  if (kind == "caramel") base = 3;
  if (kind == "cheese") base = 5;
  if (kind == "rainbow" || kind == "golden") base = 10;
  return base * xpFactor;
}

std::span<const SparrowMilestone> sparrowMilestones() { return kSparrowMilestoneTable; }

double sparrowMitosisCount(double reqwibs, double count) {
  // A Reqwib stands for the four doublings from 1 to 16, so 2 Reqwibs and 8 sparrows count as 8 +
  // 3 = 11. The lower bound of 1 keeps the logarithm from going below 0.
  return reqwibs * 4 + std::floor(std::log2(std::max(1.0, count)));
}

bool sparrowMilestoneMet(const SparrowMilestone& m, double evolutionCount, double reqwibs, double count,
                         double bestLevel) {
  if (evolutionCount < 2) return false;
  switch (m.need) {
    case SparrowMilestone::Need::Mitoses:
      return sparrowMitosisCount(reqwibs, count) >= m.amount;
    case SparrowMilestone::Need::BestLevel:
      return bestLevel >= m.amount;
    case SparrowMilestone::Need::Reqwibs:
      return reqwibs >= m.amount;
  }
  return false;
}

// A stored milestone stays reached even when its condition no longer holds, for instance after the
// count went back to 1.
std::vector<std::string> sparrowMilestonesReached(const std::vector<std::string>& stored, double evolutionCount,
                                                  double reqwibs, double count, double bestLevel) {
  std::vector<std::string> out;
  for (const SparrowMilestone& m : kSparrowMilestoneTable)
    if (holds(stored, m.id) || sparrowMilestoneMet(m, evolutionCount, reqwibs, count, bestLevel)) out.push_back(m.id);
  return out;
}

// Effects on the same factor multiply: both seed milestones together give 1.5 * 1.25 = 1.875.
SparrowMilestoneEffects sparrowMilestoneEffects(const std::vector<std::string>& reached) {
  SparrowMilestoneEffects e;
  if (holds(reached, "resonance_flow")) e.drainedXp *= 1.25;
  if (holds(reached, "steady_feeder")) e.seedXp *= 1.5;
  if (holds(reached, "mitosis_rhythm")) e.mitosisNeed *= 0.8;
  if (holds(reached, "full_flock")) e.seedXp *= 1.25;
  if (holds(reached, "first_reqwib")) {
    e.drainedXp *= 1.25;
    e.autoMitosis = true;
  }
  if (holds(reached, "loop_engine")) {
    e.mitosisNeed *= 0.85;
    e.autoReqwib = true;
  }
  return e;
}

double sparrowMitosisRequirement(double count, double needFactor) {
  // The fallback for counts outside the doubling row: 3 sparrows need 1.5e6. The counts 1, 2, 4, 8
  // and a full flock replace it below.
  double need = 5e5 * count;
  if (count == 1) need = 1e4;
  if (count == 2) need = 1e5;
  if (count == 4) need = 1e6;
  if (count == 8) need = 1e7;
  if (count >= kSparrowMaxFlock) need = 1.6e7;
  return std::max(1.0, std::floor(need * needFactor));
}

bool canSparrowMitosis(const SparrowRecords& r, double needFactor) {
  return r.count < kSparrowMaxFlock &&
         sparrowTotalValue(r.bird.level, r.bird.xp) >= sparrowMitosisRequirement(r.count, needFactor);
}

bool canSparrowReqwib(const SparrowRecords& r, double needFactor, bool nestAllowed) {
  return nestAllowed && r.count >= kSparrowMaxFlock &&
         sparrowTotalValue(r.bird.level, r.bird.xp) >= sparrowMitosisRequirement(r.count, needFactor);
}

bool trySparrowMitosis(SparrowRecords& r, double needFactor) {
  if (!canSparrowMitosis(r, needFactor)) return false;
  // Capped for counts that are not powers of two: 12 becomes 16, not 24.
  r.count = std::min(kSparrowMaxFlock, 2 * r.count);
  // Level 0 lies below the total value's scale, so applySparrowLevelUps has a branch of its own
  // for leaving it. The best level reached is left alone.
  r.bird.level = 0;
  r.bird.xp = 0;
  r.draining = false;
  return true;
}

bool trySparrowReqwib(SparrowRecords& r, double needFactor, bool nestAllowed) {
  if (!canSparrowReqwib(r, needFactor, nestAllowed)) return false;
  r.count = 1;
  r.reqwibs += 1;
  r.bird.level = 1;
  r.bird.xp = 0;
  // Ends the drain, so the sparrow that starts over is not emptied again at once.
  r.draining = false;
  return true;
}

int applySparrowLevelUps(SparrowState& bird) {
  const double before = bird.level;
  // Level 0 is paid for by hand, since sparrowTotalValue does not count its need.
  if (bird.level < 1 && bird.xp >= sparrowXpForLevel(bird.level)) {
    bird.xp -= sparrowXpForLevel(bird.level);
    bird.level = 1;
  }
  // Jumps over any number of levels in one go: level 1 with 100 XP ends at level 2 with 60 XP.
  if (bird.level >= 1 && bird.xp >= sparrowXpForLevel(bird.level))
    setSparrowTotal(bird, sparrowTotalValue(bird.level, bird.xp));
  if (bird.level == before) return 0;
  bird.maxLevelReached = std::max(bird.maxLevelReached.value_or(1), bird.level);
  // The cap keeps the cast within an int, as the levels themselves are doubles without such a
  // limit.
  return static_cast<int>(std::min(bird.level - before, 1e9));
}

double sparrowSeedXp(const SparrowNodes& nodes, double reqwibs, double seedXpFactor, double flockMemory) {
  return 0.01 * sparrowXpFactor(nodes, reqwibs, flockMemory) * seedXpFactor;
}

double sparrowSeedCostFactor(const SparrowNodes& nodes) { return nodes.xp2 ? 0.75 : 1; }

// Takes the smaller of the seed income and a quarter of the level's XP need per second, both
// scaled by the percentage. A need of 40 XP at 0.01 XP per seed allows 1000 units a second, so 500
// at 50 percent.
double sparrowSeedFeedRate(double seedIncomePerSecond, double level, double xpPerSeed, double percent) {
  if (!(seedIncomePerSecond > 0) || !(xpPerSeed > 0)) return 0;
  const double p = percent / 100;
  return std::min(seedIncomePerSecond * p, 0.25 * sparrowXpForLevel(level) / xpPerSeed * p);
}

SparrowFeed sparrowFeedStep(double rate, double dt, double seeds, double costFactor, double level, double xpPerSeed) {
  if (!(seeds > 0) || !(rate > 0) || !(xpPerSeed > 0) || !(costFactor > 0)) return {};
  // Units are limited by the rate, by what the seeds can pay for and by a quarter level per
  // second. With 30 seeds at a cost factor of 0.75, 40 units are affordable and spend exactly 30.
  const double units = std::min({rate * dt, seeds / costFactor, 0.25 * sparrowXpForLevel(level) * dt / xpPerSeed});
  if (!(units > 0)) return {};
  return {units * costFactor, units * xpPerSeed};
}

// Drains at least two times the current level's need per second, and more from level 20 up: level
// 50 loses five times its need.
double drainSparrow(SparrowState& bird, double dt) {
  const double before = sparrowTotalValue(bird.level, bird.xp);
  double amount = sparrowXpForLevel(bird.level) * std::max(2.0, 0.1 * bird.level) * dt;
  // A drain this large empties the sparrow: go straight to level 1.
  if (amount >= before) {
    // The minimum leaves a level 0 sparrow at 0 instead of lifting it to 1.
    bird.level = std::min(bird.level, 1.0);
    bird.xp = 0;
    return before;
  }
  // Takes the amount level by level. Draining 50 from level 3 with 10 XP uses up the 10, drops to
  // a full level 2 with 80 XP and takes the other 40, leaving level 2 with 40 XP.
  while (amount > 0) {
    if (bird.xp >= amount) {
      bird.xp -= amount;
      break;
    }
    amount -= bird.xp;
    bird.xp = 0;
    if (bird.level <= 1) break;
    // The level below starts full and is drained into.
    bird.level -= 1;
    bird.xp = sparrowXpForLevel(bird.level);
  }
  return std::max(0.0, before - sparrowTotalValue(bird.level, bird.xp));
}

double sparrowDrainMultiplier(double evolutionCount, double resonance) {
  if (evolutionCount < 2) return 1;
  // Grows with the logarithm, so early resonance counts most: 0 gives 1, 5000 about 1.47 and
  // 198000 gives 3.5.
  return 1 + 2.5 * std::log(1 + std::max(0.0, resonance) / 5000) / std::log(40.6);
}

void resetSparrowForEvolution(SparrowRecords& r, const SparrowNodes& nodes) {
  // Lineage replaces the legacy share and does not add to it. From a total of 120, legacy keeps 30
  // (level 1 with 30 XP) and lineage keeps 60 (level 2 with 20 XP).
  const double share = nodes.lineage ? 0.5 : nodes.legacy ? 0.25 : 0;
  const double kept = share * sparrowTotalValue(r.bird.level, r.bird.xp);
  // Zero needs its own branch because setSparrowTotal answers at least level 1, while a sparrow
  // that keeps nothing starts at level 0.
  if (kept > 0) {
    setSparrowTotal(r.bird, kept);
  } else {
    r.bird.level = 0;
    r.bird.xp = 0;
  }
  r.count = 1;
  r.resonance = 0;
  r.draining = false;
  r.feeding = false;
}

}  // namespace qwib
