#pragma once
// What a broken ore and a defeated giant pay, settled on the mine's record. The
// brute ore goes to the caller (it pays `state.resources`); gold ore is added here.
#include "game/mine/mine_ore_system.h"

namespace qwib {

struct MineState;

struct MineBreakRewards {
  double breakReward = 0;
  double cofferReward = 0;
  int milestonesReached = 0;  // just now
  double milestoneReward = 0;
  double goldOre = 0;
  bool legendary = false;  // a non-golden legendary ore (the hat progress counts it)
};

// An ordinary ore's break. `treasureFactor`: the abyssal treasure factor.
MineBreakRewards settleMineOreBreak(MineState& mine, const MineOre& ore, double treasureFactor);

struct MineVictory {
  bool accepted = false;
  double area = 0;  // the area won
  double bruteOre = 0;
  double firstGold = 0;
  double newArea = 0;                  // shown as newArea + 1
  bool resetTreasureTutorial = false;  // winning area 0
};

// A giant of `attemptedArea` defeated; refused unless that is still the highest area.
MineVictory applyMineGiantVictory(MineState& mine, double attemptedArea, double nowMs, double evolution);

}  // namespace qwib
