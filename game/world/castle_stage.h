#pragma once
// The castle's interface in world pixels: the monster with what a player clicks and
// reads beside it (the satisfaction bar above it, the feed button below) and, to its
// left, the stage panel. The castle's camera and zoom keep these in view.
#include "game/base/rect.h"

namespace qwib::castle_stage {

inline constexpr double kMonsterX = 1138, kMonsterY = 425 + 128;
inline constexpr double kMonsterHalfSize = 80;  // the monster's click box around its point
// The click box, the 240 x 16 bar 115 above the monster in its 3-pixel frame, and the
// feed button (200 x 40 at y 560 on its 4-pixel base, inside the box's bottom).
inline constexpr Rect kMonsterPanel{kMonsterX - 123, kMonsterY - 126, kMonsterX + 123, kMonsterY + kMonsterHalfSize};
// With the stage panel: 448 x 280 at (monster x - 630, 290), framed 12 pixels around.
inline constexpr Rect kInterface{kMonsterX - 630 - 12, 290 - 12, kMonsterPanel.right, kMonsterPanel.bottom};
// Room kept between the interface and the view's edge.
inline constexpr double kViewMargin = 16;

}  // namespace qwib::castle_stage
