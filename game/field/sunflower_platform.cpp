/*
 * Scales the offset of the feet from the platform's centre by its half axes; a squared length up
 * to 1 is inside, rim included.
 */
#include "game/field/sunflower_platform.h"

#include <algorithm>
#include <cmath>

namespace qwib {

bool isPlayerOnSunflowerPlatform(const PlatformSeat& s) {
  if (!s.machineOwned || !s.onField) return false;
  if (!s.treeView.empty() && s.treeView != "base") return false;
  // Negated so that a NaN height is refused too.
  if (!(s.flyHeight <= 5)) return false;
  const double a = std::max(1.0, s.platform.width / 2);
  const double b = std::max(1.0, s.platform.height / 2);
  const double dx = (s.playerX - (s.platform.x + s.platform.width / 2)) / a;
  // The bird's feet are 15 px below its position.
  const double dy = (s.playerY + 15 - (s.platform.y + s.platform.height / 2)) / b;
  return dx * dx + dy * dy <= 1;
}

}  // namespace qwib
