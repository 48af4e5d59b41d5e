#pragma once
// The kill counters flock orders read (`questMerchant.flockProgress`, floors 1..9: normal, elite,
// deep). The expedition counts every kill that is not a boss, a mini fly or an Anubis summon.
#include "game/base/json.h"

namespace qwib {

inline constexpr double kFlockDeepDepthRatio = 0.65;

struct FlockOrderKill {
  int floor = 0;
  bool isBoss = false, isElite = false, isMiniFly = false, isSummon = false;
  double depthRatio = 0;
};

// False when the kill does not count (or the floor is outside 1..9).
bool recordFlockOrderKill(Json& questMerchant, const FlockOrderKill& kill);

}  // namespace qwib
