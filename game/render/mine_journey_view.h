#pragma once
// What the mine journey's drawing needs: the journey's render state and its texts.
#include <string>

#include "game/browser/canvas_types.h"
#include "game/mine/mine_journey.h"

namespace qwib {

struct MineJourneyView {
  MineJourneyRenderState state;
  std::string label;       // the cart label, translated; empty: hidden
  std::string title;       // "AREA n"
  std::string giantLabel;  // over the giant's bar
  bool reducedMotion = false;
  bool crowHidden = false;  // the crow rides in a cart out of view
  // The giant's box top and centre (world pixels) while it stands.
  bool giantStanding = false;
  double giantX = 528, giantTop = 290;
  ImageId sheet;  // cart, rails, debris and dust cells (sprites/mine_journey.png)
};

}  // namespace qwib
