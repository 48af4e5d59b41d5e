#pragma once
// The bird's own speech bubble (the local chat bubble): a line over the bird that the
// chat-timer step counts down and drops at zero (the game runs it at that place, beside
// the room messages), drawn by the renderer's local chat pass.
#include <optional>
#include <string>
#include <string_view>

#include "game/steps/update_step.h"

namespace qwib {

class PigeonSpeech final : public UpdateStep {
 public:
  // `timer`: seconds left; `elapsed`: seconds shown so far.
  struct Line {
    std::string text;
    double timer = 0;
    double elapsed = 0;
  };

  // Shows `text` for `seconds` (replacing any line shown); nothing for an empty text
  // or a duration that is not a positive number.
  void say(std::string_view text, double seconds);
  bool run(double dt) override;

  const std::optional<Line>& line() const { return bubble_; }

 private:
  std::optional<Line> bubble_;
};

}  // namespace qwib
