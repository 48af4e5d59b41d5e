#pragma once
// Feeding the castle monster from the feed buttons: a press feeds a little at
// once, holding feeds on every logic step (`isHoldingFeed`), a release stops it.
#include <functional>

#include "game/steps/update_step.h"

namespace qwib {

class MonsterManager;

class MonsterFeeding final : public UpdateStep {
 public:
  // Percent of each requirement a held button feeds per second.
  static constexpr double HOLD_PERCENT_PER_SECOND = 10;
  static constexpr double PRESS_PERCENT = 1;
  static constexpr double SAVE_CHANCE = 0.05;

  struct Host {
    std::function<int()> currentMap;
    std::function<bool()> hasTalkedToMonster;
    std::function<bool()> cinematicActive;
    std::function<double()> random01;
    std::function<void()> requestSave;
    std::function<void()> playPop;
    // Full progress on a press: the evolution's turn (false: it may not start).
    std::function<bool()> startEvolution;
  };

  MonsterFeeding(MonsterManager& manager, Host host) : manager_(manager), host_(std::move(host)) {}

  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::HoldToFeed, *this); }

  // The game's `feedMonster`: feeds, and now and then saves.
  void feedMonster(double percent = 10);
  // A feed button pressed: at full progress the evolution, else a hold begins.
  void press();
  // Pointer up or cancel, key up, blur, page hidden.
  void release() { isHoldingFeed = false; }
  // Whether feeding may happen at all now.
  bool canFeed() const;
  bool run(double dt) override;

  bool isHoldingFeed = false;

 private:
  MonsterManager& manager_;
  Host host_;
};

}  // namespace qwib
