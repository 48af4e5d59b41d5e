#pragma once
// What the renderer reads of an expedition each frame: the run's live lists (owned by the
// expedition's combat, borrowed for the frame), the floor's portals and the heads-up display's
// numbers. Filled by the game; the render fixture fills it by hand.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/rect.h"
#include "game/expedition/combat_number.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/expedition_host.h"
#include "game/expedition/expedition_run.h"
#include "game/expedition/parrot_rewards.h"
#include "game/expedition/run_parrot.h"
#include "game/expedition/training_dummy.h"
#include "game/render/parrot_totem_drawing.h"

namespace qwib {

struct ExpeditionRunView {
  const std::vector<DungeonEnemy>* enemies = nullptr;
  const RunParrot* parrot = nullptr;
  const std::vector<ExpeditionLootDrop>* lootDrops = nullptr;
  const std::vector<CombatNumber>* numbers = nullptr;
  std::vector<ExpeditionPortalObject> portals;  // of the floor shown
  int portalsMapId = -1;                        // the map `portals` was read from
  std::optional<ExpeditionExitPortal> exitPortal;
  int currentFloor = 1;
  bool nightMode = false;
  int nextFloorEvolutionRequired = 0;  // > 0: the exit shows the requirement in red
  Rect floorBounds;                    // the spawn area: its five depth bands are the tiers
  bool hideHealthNumbers = false;
  double nowMs = 0;  // the wall clock (epoch ms) the respawn deadlines count down to
  // The run's respawn cooldown left for a respawn key (s); unset or negative: none.
  std::function<double(std::string_view respawnKey)> respawnSecondsLeft;
  // An artifact's rarity ("common" .. "legendary"); unset: common.
  std::function<std::string_view(std::string_view itemId)> artifactRarity;
  // The parrot totem planted on this floor or being placed; none: nothing to draw.
  std::optional<ParrotTotemView> parrotTotem;
};

// The hub's intro monster, while its scene plays.
struct ExpeditionIntroMonsterView {
  enum class Phase { Appear, Idle, Disappear } phase = Phase::Appear;
  int frame = 0;
  double x = 0, y = 0;
};

struct ExpeditionHubView {
  std::optional<ExpeditionIntroMonsterView> introMonster;
  std::optional<TrainingDummyRenderState> dummy;
  std::optional<TrainingParrotRenderState> trainingParrot;
  const std::vector<CombatNumber>* dummyNumbers = nullptr;
  std::vector<ExpeditionPortalObject> portals;
  int portalsMapId = -1;
  bool floorWheelOpen = false;
  bool parrotShown = false;  // unlocked, and guarding no other map
};

struct ExpeditionHudView {
  int parrotLevel = 1;
  double xp = 0;
  double xpNeeded = 1;
  int reqwibCount = 0;
  bool floorSevenReached = false;
  double runSeconds = -1;  // < 0: no run timer
  double pointsBonus = 1;  // the level point bonus multiplier; shown above 1
  double levelPulse = 0;   // s left of the level pulse (0.26 s)
};

}  // namespace qwib
