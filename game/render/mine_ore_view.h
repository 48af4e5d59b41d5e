#pragma once
// What the mine's ore renderer draws: one ore, or a review sheet of them.
#include <string>
#include <vector>

namespace qwib {

// What the renderer needs of one ore.
struct MineOreDrawing {
  double x = 0, y = 0;  // the foot, world pixels
  double area = 0;
  int rank = 0;
  bool golden = false;
  bool giant = false;
  double hp = 1, maxHp = 1;
  double scale = 6;       // sprite pixels to world pixels
  bool healthBar = false;
  double rarityReward = 1;
  int cofferBreaks = -1;  // with coffers: the breaks toward the next one (shown as n/6); -1: none
  const char* rarityColor = "#d3dce1";
};

// A sheet of ores laid out for review (the render fixture's "mine-ores" scene).
struct MineOreSheetView {
  std::vector<MineOreDrawing> ores;
  std::vector<std::string> labels;  // one per ore, drawn under it
};

}  // namespace qwib
