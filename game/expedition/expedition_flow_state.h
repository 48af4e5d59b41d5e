#pragma once
// The player's side of an expedition as the game keeps it between steps: the floor wheel, the
// skill-point flights, the floor-9 introduction's gate, the start overlay and the intro monster.
#include <array>
#include <optional>
#include <string>

#include "game/base/vec2.h"

#include "game/expedition/floor_nine_intro.h"
#include "game/expedition/floor_wheel.h"
#include "game/expedition/skill_point_flights.h"

namespace qwib {

// The hub's intro monster: it rises beside the player (6 frames of 0.09 s), idles (15 of 0.1 s,
// looping) through the dialogue, then sinks (6 of 0.09 s) before the portal appears.
struct ExpeditionIntroMonster {
  bool visible = false;
  std::string phase = "hidden";  // "hidden", "appear", "idle", "disappear"
  int frame = 0;
  double timer = 0;
  double x = 0, y = 0;
};

struct ExpeditionFlowState {
  FloorWheelState wheel;
  SkillPointFlights flights;
  FloorNineIntroGate floorNine;
  ExpeditionIntroMonster introMonster;
  bool startOverlayRunning = false;  // one start at a time
  bool wasShopMinimizedBeforeExpedition = false;
  bool shopRemembered = false;
  bool floorNineIntroRunning = false;
  bool floorNinePausedBefore = false;  // the run's pause state to restore
  std::optional<FloorNineIntroSequence> floorNineIntro;  // its timeline, in game time
  std::optional<Vec2> floorNinePanTarget;  // the living archivist the view goes to; none: no pan
  std::array<std::string, FloorNineIntroSequence::kLines> floorNineLines;
  std::string floorNineShown;  // the text on screen
  int floorNineSkipListener = 0;
  bool arrivalPending = false;  // a start without its overlay: the arrival runs on the next step
  int overlayCount = 0;         // ids of the descend and leave overlays
  int lastMap = -1;
  bool uiRefreshPending = false;
  double uiRefreshTimer = 0;
  int endOfContentListener = 0;
  std::string hoverCursor;
};

}  // namespace qwib
