/*
 * Moves and animates the crow, picks its sheet cell and decides where it stands when the player
 * changes rooms. walkQwibsmithTo sets a target and the Walk animation, and updateQwibsmith then
 * moves the crow for as long as that animation lasts, so switching to another animation also halts
 * the walk. syncQwibsmithRoom passes the crow between the room record and the off-screen record by
 * copying one over the other.
 */
#include "game/mine/crow_qwibsmith.h"

#include <algorithm>
#include <cmath>

namespace qwib {
namespace {

bool qwibsmithFinite(const QwibsmithState& c) {
  return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.targetX) && std::isfinite(c.targetY);
}

// Target and position are set together so that no leftover walk remains. If the crow already plays
// this animation, its time runs on instead of restarting.
void standQwibsmithAt(QwibsmithState& c, int mapId, double x, double y, QwibsmithAnimation a, bool facingRight) {
  c.mapId = mapId;
  c.x = c.targetX = x;
  c.y = c.targetY = y;
  c.moveSpeed = 0;
  c.walkSeconds = 0;
  c.visible = true;
  c.facingRight = facingRight;
  setQwibsmithAnimation(c, a);
}

}  // namespace

std::string_view qwibsmithAnimationName(QwibsmithAnimation a) {
  switch (a) {
    case QwibsmithAnimation::Idle: return "idle";
    case QwibsmithAnimation::Walk: return "walk";
    case QwibsmithAnimation::Peck: return "peck";
    case QwibsmithAnimation::Surprised: return "surprised";
  }
  return "idle";
}

QwibsmithAnimationRow qwibsmithAnimationRow(QwibsmithAnimation a) {
  switch (a) {
    case QwibsmithAnimation::Idle: return {0, 8, 0.125};
    case QwibsmithAnimation::Walk: return {1, 4, 0.12};
    case QwibsmithAnimation::Peck: return {2, 5, 0.11};
    case QwibsmithAnimation::Surprised: return {3, 4, 0.13};
  }
  return {0, 8, 0.125};
}

void setQwibsmithAnimation(QwibsmithState& crow, QwibsmithAnimation a) {
  // Asking again for the current animation must not restart it, or repeated calls would hold it on
  // its first frame; a forced peck frame is kept too.
  if (crow.animation == a) return;
  crow.animation = a;
  crow.animationTime = 0;
  crow.peckFrame.reset();
}

void walkQwibsmithTo(QwibsmithState& crow, double x, double y, double speed) {
  crow.targetX = x;
  crow.targetY = y;
  // A bad speed becomes 0 and starts no walk. A crow that was already walking then jumps to the
  // new target on its next update, because that update treats speed 0 as arrival.
  crow.moveSpeed = std::isfinite(speed) && speed > 0 ? speed : 0;
  crow.walkSeconds = 0;
  if (crow.moveSpeed > 0 && (crow.x != x || crow.y != y)) {
    crow.facingRight = x > crow.x ? true : x < crow.x ? false : crow.facingRight;
    setQwibsmithAnimation(crow, QwibsmithAnimation::Walk);
  }
}

void updateQwibsmith(QwibsmithState& crow, double dt) {
  if (!qwibsmithFinite(crow)) {
    crow.x = crow.targetX = kQwibsmithHomeX;
    crow.y = crow.targetY = kQwibsmithHomeY;
    crow.moveSpeed = 0;
    setQwibsmithAnimation(crow, QwibsmithAnimation::Idle);
  }
  const double step = std::isfinite(dt) && dt > 0 ? dt : 0;
  if (crow.animation == QwibsmithAnimation::Walk) {
    crow.walkSeconds += step;
    const double dx = crow.targetX - crow.x, dy = crow.targetY - crow.y;
    const double away = std::hypot(dx, dy);
    const double travel = crow.moveSpeed * step;
    // Snapping avoids overshoot: at speed 86 and a step of 0.05 s the travel is 4.3, so a target 4
    // px away is reached exactly. It also catches a distance of 0 before the division below.
    if (away <= travel || crow.moveSpeed <= 0) {
      crow.x = crow.targetX;
      crow.y = crow.targetY;
      setQwibsmithAnimation(crow, QwibsmithAnimation::Idle);
    } else {
      crow.x += dx / away * travel;
      crow.y += dy / away * travel;
      if (dx != 0) crow.facingRight = dx > 0;
      if (crow.walkSeconds >= kQwibsmithWalkGiveUpSeconds) {
        // The target is pulled back to the crow so that the record no longer points at a place it
        // never reached.
        crow.targetX = crow.x;
        crow.targetY = crow.y;
        setQwibsmithAnimation(crow, QwibsmithAnimation::Idle);
      }
    }
  }
  if (!std::isfinite(crow.animationTime)) crow.animationTime = 0;
  crow.animationTime += step;
}

QwibsmithCell qwibsmithCell(const QwibsmithState& crow) {
  const QwibsmithAnimationRow r = qwibsmithAnimationRow(crow.animation);
  if (crow.animation == QwibsmithAnimation::Peck && crow.peckFrame) return {r.row, std::clamp(*crow.peckFrame, 0, 4)};
  const double t = std::isfinite(crow.animationTime) && crow.animationTime > 0 ? crow.animationTime : 0;
  // Idle at 1.3 s gives floor(1.3 / 0.125) = 10, and 10 mod 8 is frame 2. The remainder is taken
  // in doubles so that a huge time is reduced before the cast to int.
  return {r.row, static_cast<int>(std::fmod(std::floor(t / r.frameSeconds), r.frames))};
}

bool qwibsmithUsableOn(const QwibsmithState& crow, int mapId) {
  return crow.visible && crow.mapId == mapId && qwibsmithFinite(crow);
}

void placeQwibsmithBesidePlayer(QwibsmithState& crow, int mapId, double playerX, double playerY, bool facingRight) {
  const double x = std::isfinite(playerX) ? playerX : 528, y = std::isfinite(playerY) ? playerY : 680;
  standQwibsmithAt(crow, mapId, x + (facingRight ? -46 : 46), y + 8, QwibsmithAnimation::Idle, facingRight);
}

QwibsmithRoomResult syncQwibsmithRoom(QwibsmithState& room, QwibsmithState& offscreen, const QwibsmithRoomInputs& in) {
  QwibsmithRoomResult r;
  const bool working = in.mineOpen;
  if (in.mapId == kQwibsmithSecretRoomMap) {
    if (working) {
      // Only a visible crow is copied; a hidden room record would overwrite the off-screen one
      // with stale data.
      if (room.visible) offscreen = room;
      room.visible = false;
    } else if (in.introSeen) {
      standQwibsmithAt(room, in.mapId, kQwibsmithHomeX, kQwibsmithHomeY, QwibsmithAnimation::Idle, false);
    } else {
      standQwibsmithAt(room, in.mapId, kQwibsmithPeckSpotX, kQwibsmithPeckSpotY, QwibsmithAnimation::Peck, false);
    }
    return r;
  }
  if (in.mapId == kQwibsmithMineRoomMap) {
    r.clearTargets = true;
    r.mineRoomEntered = true;
    // The off-screen record must carry this map's id. One copied in the secret room still holds
    // map 17, so it fails here and the crow is placed beside the player instead.
    if (qwibsmithUsableOn(offscreen, in.mapId)) {
      room = offscreen;
    } else {
      placeQwibsmithBesidePlayer(room, in.mapId, in.playerX, in.playerY, in.playerFacingRight);
    }
    room.introActive = false;
    offscreen.visible = false;
    return r;
  }
  r.clearTargets = !working;
  if (working && room.visible) offscreen = room;
  room.visible = false;
  return r;
}

}  // namespace qwib
