#pragma once
// The sparrow's rules over its saved records: levels and total value, speed, XP
// from kernels and seeds, the Reqwib factors, milestones, mitosis and Reqwib,
// the seed feeder, draining into resonance and what an evolution keeps. Pure
// functions of their arguments: the flock (sparrow_flock.h) calls them each step.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/companions/sparrow_state.h"

namespace qwib {

inline constexpr double kSparrowSpeedBase = 150;
inline constexpr double kSparrowSpeedGrowth = 2;
inline constexpr double kSparrowSpeedMax = 2048;
inline constexpr double kSparrowMaxFlock = 16;

// The saved keys the sparrow owns, as references into the state.
struct SparrowRecords {
  SparrowState& bird;
  double& count;
  double& reqwibs;  // sparrowPrestigeCount
  std::optional<double>& resonance;
  double& totalDrained;
  std::optional<bool>& draining;
  bool& feeding;
  std::optional<bool>& autoMitosis;
  std::optional<bool>& autoReqwib;
  double& feedRatePercent;
};

// The sunflower nodes the sparrow reads.
struct SparrowNodes {
  bool xp2 = false;       // d_sparrow_xp_2
  bool snacks = false;    // d_sparrow_snacks
  bool wisdom = false;    // d_sparrow_wisdom
  bool hiveMind = false;  // d_hive_mind
  bool seedFeeder = false;
  bool drainPower = false;
  bool mitosis = false;
  bool legacy = false;   // d_sparrow_legacy
  bool lineage = false;  // d_sparrow_lineage
};

// xp + the XP of every level from 1 to level - 1.
double sparrowTotalValue(double level, double xp);
// px/s; the hive mind raises the cap, not the speed.
double sparrowSpeed(double level, bool hiveMind);
// The Reqwib factors of n sparrow Reqwibs.
double sparrowReqwibXpFactor(double reqwibs);
double sparrowRespawnFactor(double reqwibs);
bool sparrowRespawnMaxed(double reqwibs);
// The factor on every XP gain: the nodes, the Reqwib XP factor and Flock Memory.
double sparrowXpFactor(const SparrowNodes& nodes, double reqwibs, double flockMemory);
// XP of one eaten kernel of this kind.
double sparrowKernelXp(std::string_view kind, double xpFactor);

// --- milestones ---
struct SparrowMilestone {
  const char* id;
  enum class Need { Mitoses, BestLevel, Reqwibs } need;
  double amount;
};
std::span<const SparrowMilestone> sparrowMilestones();
// sparrowPrestigeCount x 4 + floor(log2(sparrowCount)).
double sparrowMitosisCount(double reqwibs, double count);
bool sparrowMilestoneMet(const SparrowMilestone& m, double evolutionCount, double reqwibs, double count,
                         double bestLevel);
// The reached ids in table order: `stored` (unknown ids dropped) with any newly met.
std::vector<std::string> sparrowMilestonesReached(const std::vector<std::string>& stored, double evolutionCount,
                                                  double reqwibs, double count, double bestLevel);
struct SparrowMilestoneEffects {
  double drainedXp = 1;
  double seedXp = 1;
  double mitosisNeed = 1;
  bool autoMitosis = false;
  bool autoReqwib = false;
};
SparrowMilestoneEffects sparrowMilestoneEffects(const std::vector<std::string>& reached);

// --- mitosis and Reqwib ---
double sparrowMitosisRequirement(double count, double needFactor);
bool canSparrowMitosis(const SparrowRecords& r, double needFactor);
bool canSparrowReqwib(const SparrowRecords& r, double needFactor, bool nestAllowed);
bool trySparrowMitosis(SparrowRecords& r, double needFactor);
bool trySparrowReqwib(SparrowRecords& r, double needFactor, bool nestAllowed);

// Levels gained while xp covers the current level's need (the best level follows).
int applySparrowLevelUps(SparrowState& bird);

// --- the seed feeder ---
double sparrowSeedXp(const SparrowNodes& nodes, double reqwibs, double seedXpFactor, double flockMemory);
double sparrowSeedCostFactor(const SparrowNodes& nodes);
// Seed units per second.
double sparrowSeedFeedRate(double seedIncomePerSecond, double level, double xpPerSeed, double percent);
struct SparrowFeed {
  double seedsSpent = 0;
  double xpGained = 0;
};
SparrowFeed sparrowFeedStep(double rate, double dt, double seeds, double costFactor, double level, double xpPerSeed);

// --- resonance ---
// XP lost from `bird` over dt (never below level 1 with 0 XP); answers the total value lost.
double drainSparrow(SparrowState& bird, double dt);
double sparrowDrainMultiplier(double evolutionCount, double resonance);

// What an evolution leaves: level 0 and no XP, one sparrow, no resonance, neither
// feeding nor draining; the legacy nodes keep 25 % (50 % with the lineage) of the
// total value, turned back into level and XP.
void resetSparrowForEvolution(SparrowRecords& r, const SparrowNodes& nodes);

}  // namespace qwib
