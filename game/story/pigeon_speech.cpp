/*
 * Keeps one timed speech line and counts it down on each step; run answers true in every case, so
 * it never ends the step.
 */
#include "game/story/pigeon_speech.h"

#include <cmath>

namespace qwib {

void PigeonSpeech::say(std::string_view text, double seconds) {
  if (text.empty() || !std::isfinite(seconds) || seconds <= 0) return;
  bubble_ = Line{std::string(text), seconds, 0};
}

bool PigeonSpeech::run(double dt) {
  if (!bubble_ || !std::isfinite(dt) || dt <= 0) return true;
  bubble_->timer -= dt;
  bubble_->elapsed += dt;
  if (bubble_->timer <= 0) bubble_.reset();
  return true;
}

}  // namespace qwib
