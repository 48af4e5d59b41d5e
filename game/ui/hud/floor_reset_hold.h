#pragma once
// The floor reroll button's hold: pressing starts it, releasing, cancelling or
// leaving the button drops it, and five seconds held reset the current floor.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

class Timers;

struct FloorResetHoldHost {
  std::function<bool()> mayShow;     // the button's show rule
  std::function<bool()> allowReset;  // the expedition allows a reset of the current floor
  // Rerolls the current map's floor; true on success.
  std::function<bool()> resetCurrentFloorSeed;
  std::function<void()> playClickSound;
  // "Floor reset!" 56 px above the player.
  std::function<void(const std::string& text, double raisePx)> floatTextAbovePlayer;
};

class FloorResetHold {
 public:
  static constexpr double EXPEDITION_FLOOR_RESET_HOLD_DURATION_MS = 5000;

  FloorResetHold(Dom& dom, Timers& timers, FloorResetHoldHost host);
  ~FloorResetHold();
  FloorResetHold(const FloorResetHold&) = delete;
  FloorResetHold& operator=(const FloorResetHold&) = delete;

  // Pointer events on the button start and cancel the hold.
  void installListeners();
  void startExpeditionFloorResetHold();
  void cancelExpeditionFloorResetHold();
  // The update step's check: drops the hold when the button may not show, fills the
  // bar, and at progress 1 ends the hold and resets the floor.
  void updateExpeditionFloorResetHold();
  bool isHolding() const { return holding_; }
  // elapsed / 5000 ms, 0..1; 0 when not holding.
  double progress() const;

 private:
  void writeFill(double progress, bool holding);

  Dom& dom_;
  Timers& timers_;
  FloorResetHoldHost host_;
  bool holding_ = false;
  double startedAt_ = 0;
  std::string fillTransform_;
  std::string fillOpacity_;
  std::vector<Dom::ListenerId> listeners_;
};

}  // namespace qwib
