/*
 * Works out what a broken ore or a defeated giant pays and records it in the mine. Ordinary ores
 * advance the area's damage milestones, while golden ones pay gold ore. A giant's defeat opens the
 * next area, starts the respawn time and may pay its first gold. Gold is added to the mine here;
 * other amounts are only returned, so the caller must pay them.
 */
#include "game/mine/mine_rewards.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/mine/mine_formulas.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_state.h"

namespace qwib {
namespace {
constexpr double kLargestReward = std::numeric_limits<double>::max();
}

MineBreakRewards settleMineOreBreak(MineState& mine, const MineOre& ore, double treasureFactor) {
  MineBreakRewards out;
  if (ore.boss) return out;
  const double factor = std::isfinite(treasureFactor) && treasureFactor > 0 ? treasureFactor : 1;
  out.breakReward = ore.breakReward;
  out.cofferReward = ore.cofferReward;
  out.legendary = !ore.golden && ore.rank == 4;
  const double area = ore.collapseLevel;
  // spawnOre stores a whole, capped area, so this cast gives the same key under which the damage
  // was counted.
  const int key = static_cast<int>(area);
  if (!ore.golden) {
    if (!mine.campaign) mine.campaign = MineCampaign{};
    const double damage = mine.campaign->areaDamage[key];
    double& reached = mine.campaign->areaMilestones[key];
    const std::array<double, 4> thresholds = mineAreaMilestones(area);
    // The stored count makes each threshold pay once, and one break may pass several: from 1,
    // damage beyond the second and third thresholds pays both and leaves 3.
    while (reached < 4 && damage >= thresholds[static_cast<size_t>(reached)]) {
      out.milestoneReward = std::min(kLargestReward, out.milestoneReward + mineMilestoneReward(area, static_cast<int>(reached)));
      reached += 1;
      ++out.milestonesReached;
    }
  } else {
    // Rounded down after the factor: a drop of 5 at 1.5 gives 7.
    out.goldOre = std::floor(std::min(kLargestReward, mineGoldDrop(area, ore.rank) * factor));
    addMineGoldOre(mine, out.goldOre);
  }
  return out;
}

MineVictory applyMineGiantVictory(MineState& mine, double attemptedArea, double nowMs, double evolution) {
  MineVictory out;
  const double area = mineHighestArea(mine);
  // Also refuses NaN, which equals nothing.
  if (!(attemptedArea == area)) return out;
  out.accepted = true;
  out.area = area;
  out.newArea = area + 1;
  mine.highestArea = out.newArea;
  mine.journeyVersion = 1;
  mine.collapseLevel = mine.milestoneLevel = std::min(6.0, out.newArea);
  mine.totalCollapses = std::max(mine.totalCollapses, mine.collapseLevel);
  mine.bossRespawnAt = std::isfinite(nowMs) ? std::max(0.0, nowMs) + 60000 : 60000;
  out.bruteOre = std::min(kLargestReward, mineGiantReward(area) * (evolution >= 6 ? 2 : 1));
  if (!mine.expeditionCycle) {
    MineExpeditionCycle cycle;
    // A new cycle treats the earlier giants as paid: at area 3 it starts at 3, so the test below
    // pays this giant alone and moves the count to 4.
    cycle.rewardedGiants = area;
    mine.expeditionCycle = cycle;
  }
  if (area + 1 > mine.expeditionCycle->rewardedGiants) {
    out.firstGold = mineGiantFirstGold(area);
    mine.expeditionCycle->rewardedGiants = area + 1;
    addMineGoldOre(mine, out.firstGold);
  }
  out.resetTreasureTutorial = area == 0;
  return out;
}

}  // namespace qwib
