#pragma once
// The game's short on-canvas messages (the room messages' list): each shows for its timer's seconds of
// game updates and is drawn at the canvas's lower right.
#include <string>
#include <vector>

#include "game/render/render_context.h"
#include "game/steps/update_step.h"

namespace qwib {

class GameMessages final : public UpdateStep {
 public:
  static constexpr double kDefaultSeconds = 4;

  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::ChatTimers, *this); }
  void add(std::string text, double seconds = kDefaultSeconds) {
    list_.push_back(RoomMessage{std::move(text), seconds, ""});
  }
  const std::vector<RoomMessage>& list() const { return list_; }
  // Counts every timer down and drops the messages whose time is up.
  bool run(double dt) override;

 private:
  std::vector<RoomMessage> list_;
};

}  // namespace qwib
