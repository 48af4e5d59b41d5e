#pragma once
// The mine room's area-bonus button under the area title ("mine-area-bonus"): the damage
// the area's milestones give, a bar toward the next one, and a tooltip that a click pins.
#include <string>

#include "game/browser/dom.h"

namespace qwib {

struct MineAreaBonusFacts {
  bool shown = false;  // in the mine room, outside the boss room, no trip, fade or collapse
  double area = 0;
  double damage = 0;      // ordinary ore HP mined in the area
  double milestones = 0;  // reached, 0..4
  double canvasScale = 1; // the canvas's CSS scale
  double canvasTop = 0;   // px, the canvas's top inside the game area
};

// What the button and tooltip show.
struct MineAreaBonusLook {
  int milestones = 0;
  int percent = 0;    // 4 per milestone
  double fill = 0;    // between the previous and the next threshold; 1 when all are reached
  bool complete = false;
  double current = 0, target = 0;  // toward the next milestone
  int nextPercent = 0;
  double reward = 0;  // brute ore of the next milestone
};
MineAreaBonusLook mineAreaBonusLook(double area, double damage, double milestones);

class MineAreaBonusHud {
 public:
  static constexpr std::string_view kId = "mine-area-bonus";
  static constexpr std::string_view kTooltipId = "mine-area-bonus-tooltip";

  explicit MineAreaBonusHud(Dom& dom);
  ~MineAreaBonusHud();
  MineAreaBonusHud(const MineAreaBonusHud&) = delete;
  MineAreaBonusHud& operator=(const MineAreaBonusHud&) = delete;

  // Shows, updates or hides the button (rewritten only when its text changed).
  void update(const MineAreaBonusFacts& facts);
  // Escape and blur: the tooltip goes, pinned or not. True when it was open.
  bool hideTooltip();
  bool tooltipOpen() const { return tooltipOpen_; }
  bool pinned() const { return pinned_; }

 private:
  void onPointerOver(const DomEvent& e);
  void onPointerOut(const DomEvent& e);
  void onClick(const DomEvent& e);
  void onPointerDown(const DomEvent& e);
  bool insideButton(const DomEvent& e) const;
  void showTooltip();
  void writeTooltip();

  Dom& dom_;
  std::vector<Dom::ListenerId> listeners_;
  MineAreaBonusLook look_;
  bool shown_ = false;
  bool tooltipOpen_ = false;
  bool pinned_ = false;
  std::string written_;         // the button's markup last written
  std::string tooltipWritten_;  // the tooltip's
  std::string language_;
  double placedTop_ = -1, placedScale_ = -1;
  std::string tooltipTop_;
};

}  // namespace qwib
