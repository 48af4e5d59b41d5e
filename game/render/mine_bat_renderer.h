#pragma once
// The bats of the mine room and the night forest, 16-px frames drawn at 32 px on even pixels.
#include "game/render/mine_hand_view.h"

namespace qwib {

class CanvasContext;

class MineBatRenderer {
 public:
  void draw(CanvasContext& ctx, const MineHandView& view);
};

}  // namespace qwib
