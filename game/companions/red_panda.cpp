/*
 * Drives the red panda companion: its introduction and naming, its two modes, its movement and the
 * clicks on it. Each step, run calls updateRedPanda, which ages the timers and then hands over to
 * the room wander in chill mode or to the forest work in assist mode. The saved state belongs to
 * the host; the manager itself keeps the wander target, the current forest target and the result
 * of the last step. Until a name is confirmed, introSeen stays false here and holds back the
 * modes, the controls and the nap bonus.
 */
#include "game/companions/red_panda.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/json.h"
#include "game/base/numbers.h"
#include "game/base/random.h"
#include "game/companions/red_panda_state.h"
#include "game/i18n/localization.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// 3, 6, 12 and 24 hours for tiers 1 to 4.
constexpr double kRedPandaTierOfflineSeconds[] = {10800, 21600, 43200, 86400};
constexpr double kRedPandaControlW = 78, kRedPandaControlH = 30, kRedPandaControlGap = 90, kRedPandaControlTop = 32;

bool isTwigRoom(int mapId) { return mapId == map_id::kTwigNestRoom || mapId == map_id::kTwigNestPlayRoom; }

}  // namespace

// Names not listed get the last entry, which is how "idle" is served. "play" shares its first two
// values with "idle2" and differs in the third.
RedPandaAnimation redPandaAnimation(std::string_view action) {
  if (action == "idle2") return {1, 6, 0.14};
  if (action == "walk") return {2, 8, 0.1};
  if (action == "attack") return {3, 8, 0.07};
  if (action == "sleep") return {6, 8, 0.18};
  if (action == "play") return {1, 6, 0.08};
  return {0, 6, 0.16};
}

std::array<RedPandaRoomControl, 2> redPandaRoomControls(double screenWidth) {
  // 168 is the width of the pair: the 90 offset of the second control plus its own 78. On a 400
  // wide screen the controls start at 116 and 206 and end at 284, leaving 116 on both sides.
  const double left = std::round((screenWidth - 168) / 2);
  return {{{"assist", "misc.redPandaControlHelp", left, kRedPandaControlTop, kRedPandaControlW, kRedPandaControlH},
           {"chill", "misc.redPandaControlNap", left + kRedPandaControlGap, kRedPandaControlTop, kRedPandaControlW,
            kRedPandaControlH}}};
}

// Edges count as inside. The result points to a string literal, so it stays valid after the
// temporary array is gone; null means no control was hit.
const char* redPandaRoomControlAtScreen(double screenWidth, double screenX, double screenY) {
  for (const RedPandaRoomControl& c : redPandaRoomControls(screenWidth)) {
    if (screenX >= c.x && screenX <= c.x + c.w && screenY >= c.y && screenY <= c.y + c.h) return c.mode;
  }
  return nullptr;
}

void RedPandaManager::registerSteps(UpdateStepRegistry& steps) {
  steps.add(UpdateStepId::RedPanda, *this, StepThrottle::offscreen("red-panda", [this] {
              const int map = host_.currentMap();
              return map == map_id::kNest || isTwigRoom(map);
            }));
}

bool RedPandaManager::run(double dt) {
  // Overwritten on every step, so a target from the forest does not linger once the panda naps or
  // the player leaves the nest.
  forestTarget_ = updateRedPanda(dt);
  return true;
}

RedPandaState& RedPandaManager::ensureRedPandaState() {
  RedPandaState& panda = host_.panda();
  // The host's tier already is the larger of the saved and the live one.
  qwib::ensureRedPandaState(panda, false, 0, static_cast<int>(std::floor(finiteOr(host_.nestTier(), 0))));
  return panda;
}

int RedPandaManager::getRedPandaTier() { return static_cast<int>(ensureRedPandaState().tier); }

double RedPandaManager::getRedPandaOfflineSeconds() {
  // The clamp keeps the index within the table: tier 2 reads entry 1, 21600 seconds, and tier 0 is
  // treated as tier 1.
  return kRedPandaTierOfflineSeconds[std::clamp(getRedPandaTier(), 1, 4) - 1];
}

void RedPandaManager::setRedPandaAction(RedPandaState& panda, std::string_view action) {
  // Callers set the action on every step; returning early lets the timer run on instead of
  // restarting the animation each time.
  if (panda.action == action) return;
  panda.action = std::string(action);
  panda.actionTimer = 0;
}

double redPandaNapMultiplierOf(const RedPandaState& panda) {
  return panda.introSeen && panda.mode == "chill" ? RedPandaManager::NAP_MULTIPLIER : 1;
}

bool redPandaAssistingOf(const RedPandaState& panda) { return panda.introSeen && panda.mode == "assist"; }

bool RedPandaManager::isRedPandaAssisting() { return redPandaAssistingOf(host_.panda()); }

bool RedPandaManager::isRedPandaBackgroundAssistActive() {
  // The nest map is excluded because the panda works there in person through updateForest;
  // counting both would pay the work twice.
  return host_.currentMap() != map_id::kNest && isRedPandaAssisting() && host_.nestTier() >= 1;
}

double RedPandaManager::getRedPandaNapResourceMultiplier() { return redPandaNapMultiplierOf(host_.panda()); }

bool RedPandaManager::isRedPandaShownOn(int mapId) {
  const RedPandaState& panda = host_.panda();
  if (mapId == map_id::kNest) return panda.introSeen && panda.mode == "assist";
  // Before the introduction the panda shows in the twig rooms whatever its mode, so that it can be
  // found asleep. Afterwards the mode puts it either there or in the nest, never in both.
  if (isTwigRoom(mapId)) return !panda.introSeen || panda.mode == "chill";
  return false;
}

std::optional<RedPandaForestTarget> RedPandaManager::updateRedPanda(double dt) {
  dt = atLeastZero(dt);
  RedPandaState& panda = host_.panda();
  panda.tier = redPandaTierForNestTier(std::floor(finiteOr(host_.nestTier(), 0)));
  panda.actionTimer = atLeastZero(panda.actionTimer) + dt;
  panda.petTimer = std::max(0.0, atLeastZero(panda.petTimer) - dt);
  panda.playTimer = std::max(0.0, atLeastZero(panda.playTimer) - dt);
  // Nothing past this point runs before the introduction, so the panda neither wanders nor works
  // while unnamed.
  if (!panda.introSeen) {
    setRedPandaAction(panda, "sleep");
    return std::nullopt;
  }
  // Set ahead of the branches, which leave the action alone while the play timer runs. Petting
  // therefore shows in both modes.
  const bool playing = panda.playTimer > 0;
  if (playing) setRedPandaAction(panda, "play");
  if (panda.mode != "assist") {
    // Has no map check, so the panda keeps wandering while the player is elsewhere.
    updateChill(panda, dt, playing);
    return std::nullopt;
  }
  if (host_.currentMap() != map_id::kNest) {
    if (isRedPandaBackgroundAssistActive()) host_.applyBackgroundCompanionWork(dt, BACKGROUND_SHARE);
    if (!playing) setRedPandaAction(panda, "idle");
    return std::nullopt;
  }
  return updateForest(panda, dt, playing);
}

void RedPandaManager::updateChill(RedPandaState& panda, double dt, bool playing) {
  redPandaChillRetargetTimer = std::max(0.0, redPandaChillRetargetTimer - dt);
  double dx = redPandaChillTargetX - panda.x, dy = redPandaChillTargetY - panda.y;
  // A new spot needs both an expired timer and arrival within 18 (324 is 18 squared). The panda
  // stops walking at 9, so once it rests, the timer alone decides.
  if (redPandaChillRetargetTimer <= 0 && dx * dx + dy * dy <= 324) {
    Random& random = host_.random();
    const double angle = random.next() * 2 * std::numbers::pi;
    const double d = 24 + 34 * random.next();
    redPandaChillTargetX = CHILL_X + std::cos(angle) * d;
    // Flattens the ring around the room's centre. The distance d runs from 24 to 58, and the
    // vertical reach is 0.55 of it up to 24: d = 30 gives 16.5, d = 58 gives 24 rather than 31.9.
    redPandaChillTargetY = CHILL_Y + std::sin(angle) * std::min(24.0, 0.55 * d);
    redPandaChillRetargetTimer = 1.2 + 1.8 * random.next();
    dx = redPandaChillTargetX - panda.x;
    dy = redPandaChillTargetY - panda.y;
  }
  // Petting holds the panda in place, but the retarget timer above has already counted this step.
  if (playing) return;
  const double dist = std::hypot(dx, dy);
  if (dist > 9) {
    // Capped at the distance so a long step cannot overshoot. The branch also guarantees a nonzero
    // dist for the divisions below.
    const double step = std::min(dist, CHILL_SPEED * dt);
    panda.x += dx / dist * step;
    panda.y += dy / dist * step;
    if (dx != 0) panda.facingRight = dx > 0;
    setRedPandaAction(panda, "walk");
  } else {
    setRedPandaAction(panda, "idle");
  }
}

std::optional<RedPandaForestTarget> RedPandaManager::updateForest(RedPandaState& panda, double dt, bool playing) {
  // The previous target's id goes back to the host with the positions of panda and player, so it
  // can take the earlier choice into account.
  std::optional<RedPandaForestTarget> target =
      host_.getForestCompanionMoveTarget(panda.x, panda.y, host_.playerX(), host_.playerY(), redPandaForestTargetId);
  if (!target) {
    redPandaForestTargetId.reset();
    setRedPandaAction(panda, playing ? "play" : "idle");
    return std::nullopt;
  }
  redPandaForestTargetId = target->targetId;
  const double dx = target->x - panda.x, dy = target->y - panda.y;
  const double dist = std::hypot(dx, dy);
  if (dist > 4) {
    // Follows the pigeon at 0.45 of its top speed, held between 42 and 82: a top speed of 120
    // gives 54, one of 50 gives 42, and one of 200 gives 82.
    const double speed = std::min(82.0, std::max(42.0, 0.45 * finiteOr(host_.pigeonMaxSpeed(), 0)));
    const double step = std::min(dist, speed * dt);
    panda.x += dx / dist * step;
    panda.y += dy / dist * step;
    if (dx != 0) panda.facingRight = dx > 0;
    if (!playing) setRedPandaAction(panda, "walk");
    target->working = false;
  } else {
    panda.facingRight = target->treeX >= panda.x;
    if (!playing) setRedPandaAction(panda, "attack");
    // Work counts only within 4 of the spot, and it goes on while the play animation is showing.
    target->working = true;
  }
  return target;
}

// Position and target coincide, so the panda stays at the centre until retargetSeconds have passed
// and updateChill picks a new spot.
void RedPandaManager::placeInRoom(double retargetSeconds) {
  RedPandaState& panda = host_.panda();
  panda.x = CHILL_X;
  panda.y = CHILL_Y;
  redPandaChillTargetX = CHILL_X;
  redPandaChillTargetY = CHILL_Y;
  redPandaChillRetargetTimer = retargetSeconds;
}

void RedPandaManager::setRedPandaMode(std::string_view mode) {
  RedPandaState& panda = ensureRedPandaState();
  // Anything other than "assist" means chill, so the state holds no third mode.
  panda.mode = mode == "assist" ? "assist" : "chill";
  if (panda.mode == "chill") {
    placeInRoom(3.5);
    setRedPandaAction(panda, "idle");
  }
  // Dropped in either direction, so a return to the forest starts without an old choice.
  redPandaForestTargetId.reset();
  host_.requestSave();
}

const char* RedPandaManager::getRedPandaRoomControlAt(double worldX, double worldY) {
  // The controls answer in the nest room alone, although the panda can also be seen in the play
  // room.
  if (host_.currentMap() != map_id::kTwigNestRoom || !host_.panda().introSeen) return nullptr;
  double sx = 0, sy = 0;
  // The controls are laid out in screen coordinates, so the world point is converted before the
  // hit test.
  host_.worldToScreen(worldX, worldY, sx, sy);
  return redPandaRoomControlAtScreen(host_.screenWidth(), sx, sy);
}

bool RedPandaManager::isPointInsideRedPanda(double worldX, double worldY) {
  const RedPandaState& panda = host_.panda();
  if (!isRedPandaShownOn(host_.currentMap())) return false;
  // panda.y is lifted by BODY_LIFT to centre the click circle on the body rather than on the
  // position itself.
  const double dx = worldX - panda.x, dy = worldY - (panda.y - BODY_LIFT);
  return dx * dx + dy * dy <= CLICK_RADIUS * CLICK_RADIUS;
}

// Returns true when the click was used. The controls are tried before the body, so where they
// overlap the mode switch wins over petting.
bool RedPandaManager::handleRedPandaClick(double worldX, double worldY) {
  if (!isTwigRoom(host_.currentMap())) return false;
  RedPandaState& panda = ensureRedPandaState();
  if (!panda.introSeen) return false;
  if (const char* mode = getRedPandaRoomControlAt(worldX, worldY)) {
    const bool assist = std::string_view(mode) == "assist";
    setRedPandaMode(mode);
    host_.playClick();
    host_.floatText(translateText(assist ? "misc.redPandaAssistFloat" : "misc.redPandaChillFloat"), worldX,
                    worldY - 18, assist ? "#a2d149" : "#f6d365");
    return true;
  }
  if (!isPointInsideRedPanda(worldX, worldY)) return false;
  // Keeps the play action up for 1.2 seconds; without it the next update would return to idle,
  // walk or attack.
  panda.playTimer = 1.2;
  panda.petTimer = 1.05;
  setRedPandaAction(panda, "play");
  host_.playClick();
  host_.requestSave();
  return true;
}

void RedPandaManager::handleRedPandaNestRoomArrival() {
  RedPandaState& panda = ensureRedPandaState();
  // introSeen is not set here, so leaving before a name is confirmed lets the introduction play
  // again on the next arrival.
  if (panda.introSeen || host_.namePromptOpen() || host_.dialogueActive()) return;
  placeInRoom(4);
  setRedPandaAction(panda, "sleep");
  // The callback captures this, so the manager has to outlive the dialogue.
  host_.showCinematicDialogue({translateText("misc.redPandaIntro1"), translateText("misc.redPandaIntro2"),
                               translateText("misc.redPandaIntro3")},
                              [this] { showRedPandaNamePrompt(); });
}

void RedPandaManager::showRedPandaNamePrompt() {
  // Tested again because this runs after the dialogue, when the state may have changed since the
  // arrival.
  if (host_.panda().introSeen || host_.namePromptOpen()) return;
  host_.openNamePrompt();
}

void RedPandaManager::confirmRedPandaName(const std::string& raw) {
  RedPandaState& panda = ensureRedPandaState();
  panda.name = normalizeRedPandaName(raw);
  panda.named = true;
  // Completes the introduction: from here on clicks, modes and the nap multiplier take effect. The
  // panda starts in chill, so the multiplier applies at once.
  panda.introSeen = true;
  panda.mode = "chill";
  redPandaChillTargetX = CHILL_X;
  redPandaChillTargetY = CHILL_Y;
  redPandaChillRetargetTimer = 3.5;
  panda.playTimer = 1.1;
  setRedPandaAction(panda, "play");
  host_.playClick();
  host_.requestSave();
  host_.refreshCompanionsButton();
}

}  // namespace qwib
