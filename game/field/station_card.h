#pragma once
// What the field's drawing needs of one station in a frame: its state and texts.
#include <string>

namespace qwib {

// One station's state for this frame.
struct StationCard {
  bool hasRow = false;
  bool visible = false;
  bool unlocked = false;
  bool affordable = false;
  double level = 0;
  double maxLevel = 1;
  std::string name, description, status;
  std::string permanentTag;  // empty: no tag
  std::string statusColour;  // the mine's cards colour their status line by state; empty: the text's
};

}  // namespace qwib
