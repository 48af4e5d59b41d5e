#pragma once
// What the mine room's hand mining shows in a frame: the pigeon's pickaxe, the pickaxe pointer,
// the ore-hit and ore-break puffs and the bats. The game's glue fills it; drawing only reads it.
#include <vector>

#include "game/browser/canvas_types.h"

namespace qwib {

struct MineBatFlight;

struct MineOreEffectView {
  bool breakPuff = false;  // "ore-break" (debris and a spark), else "ore-hit"
  double x = 0, y = 0;     // world px
  double progress = 0;     // 0..1
  double scale = 2;
};

struct MineBatDrawing {
  double x = 0, y = 0;
  int frame = 0;
  bool facingLeft = false;
  double alpha = 1;
};

struct MineHandView {
  ImageId sheet;
  bool reducedMotion = false;
  // The pickaxe in the pigeon's grip (the mine room): seconds since its last swing began, −1: none.
  bool pickaxe = false;
  double swingAge = -1;
  // The pointer over an ore (screen px, already moved 4 px up-left); its swing age, −1: none.
  bool cursor = false;
  double cursorX = 0, cursorY = 0;
  double cursorSwingAge = -1;
  std::vector<MineOreEffectView> effects;
  std::vector<MineBatDrawing> bats;
  bool caveBats = true;  // the sheet's second row; else the night row
};

}  // namespace qwib
