#pragma once
// The run in progress (`activeRun`): created by startRun, dropped by endRun, never
// stored (a save folds its loot into the totals). What lives on a floor (enemies, the
// run parrot, pickups, numbers, effects) belongs to the run content (expedition_host.h).
#include <optional>
#include <string>
#include <vector>

#include "game/base/json.h"
#include "game/expedition/expedition_state.h"

namespace qwib {

struct ExpeditionExitPortal {
  double x = 0;
  double y = 0;
  bool active = false;
};

// beakMult, armorMult, auraMult.
struct ExpeditionEquipmentMultipliers {
  double beakMult = 1;
  double armorMult = 1;
  double auraMult = 1;
};

// The parrot's equipped artifacts and equipment multipliers a run starts with.
struct ExpeditionLoadout {
  std::vector<std::string> persistentEquippedNames;
  Json persistentEquippedInfusionLevels = Json::object();  // name -> infusion level
  ExpeditionEquipmentMultipliers equipmentMultipliers;
};

struct ExpeditionRun {
  double startTime = 0;    // wall clock (epoch ms)
  double elapsedTime = 0;  // seconds since startTime
  double currentMinute = 0;
  double spawnTimer = 0;
  double wavesCleared = 0;
  int currentFloor = 1;  // 1..9
  bool nightMode = false;
  double floorResetNonce = 0;  // re-rolls of this floor; seeds its placement
  std::optional<ExpeditionExitPortal> exitPortal;
  std::optional<int> secretRoomOriginMapId;
  std::string phase = "active";  // "active", or "returning" during a retreat
  bool isPaused = false;         // a floor transition or an intro runs
  ExpeditionResourceTotals collectedResources;
  ExpeditionChestCounts equipmentChestsCollected;
  double enemiesDefeated = 0;
  std::vector<std::string> artifacts;  // picked up in this run
  ExpeditionLoadout loadout;
  double skillPointFractionCarry = 0;
  double combatXpGained = 0;
  double endRunBonusXpGained = 0;
  std::optional<double> enemyDepthBalanceVersion;
  std::optional<double> enemySkillPointBalanceVersion;
};

}  // namespace qwib
