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
  int cofferBreaks = -1;
  // The bar's motion: the HP before the last hit and the seconds since it, the seconds since the
  // last shake began (the caller starts one at most every 0.6 s) and since the break (-1: standing).
  double previousHp = -1;
  double hitAge = 1e9;
  double shakeAge = 1e9;
  double breakAge = -1;
  bool reducedMotion = false;  // with coffers: the breaks toward the next one (shown as n/6); -1: none
  const char* rarityColor = "#d3dce1";
};

// What the health bar shows at a moment: the fill, the damage trail behind it, the accent over
// the lost part, the sideways shake and the bar's opacity.
struct MineHealthBarLook {
  double fill = 1;        // current / max
  double trail = 1;       // the trail's end, as a fraction of max
  double accentAlpha = 0; // over [fill, previous fraction]
  double previous = 1;    // the fraction before the last hit
  int shake = 0;          // pixels sideways
  double alpha = 1;
};
MineHealthBarLook mineHealthBarLook(const MineOreDrawing& ore);

// A sheet of ores laid out for review (the render fixture's "mine-ores" scene).
struct MineOreSheetView {
  std::vector<MineOreDrawing> ores;
  std::vector<std::string> labels;  // one per ore, drawn under it
};

}  // namespace qwib
