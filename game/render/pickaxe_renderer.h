#pragma once
// The pigeon's pickaxe in the mine room (held at its side, swung down on a strike), the
// pickaxe pointer over an ore, and the "ore-hit" sparks and "ore-break" debris at the ores.
#include "game/render/mine_hand_view.h"

namespace qwib {

class CanvasContext;

class PickaxeRenderer {
 public:
  static constexpr double kSwingSeconds = 0.18;  // a pointer click's swing
  static constexpr double kBlinkSeconds = 0.09;  // with reduced motion
  static constexpr double kStrikeSeconds = 0.22; // the held pickaxe's swing

  // The held pickaxe's angle (radians, 0 raised) this long after a strike began (−1: none).
  static double heldSwingAngle(double swingAge, bool reducedMotion);
  // The pointer's angle, and whether it shows (a reduced-motion click blinks it out).
  static double cursorSwingAngle(double swingAge, bool reducedMotion);
  static bool cursorShown(double swingAge, bool reducedMotion);
  // The spark frame of a hit at a progress (still with reduced motion), and its opacity.
  static int sparkFrame(double progress, bool reducedMotion);
  static double sparkAlpha(double progress);

  // World space, at the pigeon's feet point.
  void drawHeld(CanvasContext& ctx, const MineHandView& view, double playerX, double playerY, bool facingRight);
  void drawEffects(CanvasContext& ctx, const MineHandView& view);
  // Screen space.
  void drawCursor(CanvasContext& ctx, const MineHandView& view);
};

}  // namespace qwib
