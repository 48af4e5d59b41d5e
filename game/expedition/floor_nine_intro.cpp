/*
 * Decides when the floor-9 introduction may start, then runs its timeline. The constructor turns
 * timings and line lengths into fixed start times once. After that advance() moves a single clock,
 * and the line, its typed characters and the view weight are worked out from that clock on
 * request.
 */
#include "game/expedition/floor_nine_intro.h"

#include <algorithm>
#include <cmath>

namespace qwib {

FloorNineIntroStep FloorNineIntroGate::attempt(int floor, bool seen, bool blocked) {
  if (floor != 9 || seen) return FloorNineIntroStep::Skip;
  if (!blocked) return FloorNineIntroStep::Run;
  // GiveUp leaves the count at 32, so further blocked tries answer GiveUp until arrive() resets
  // it.
  if (retries_ >= MAX_RETRIES) return FloorNineIntroStep::GiveUp;
  ++retries_;
  return FloorNineIntroStep::Retry;
}

FloorNineIntroTimings floorNineIntroTimings(bool reducedMotion) {
  // Reduced motion shortens every wait and types nothing: each line shows whole.
  if (reducedMotion) return {0, 250, 40, 250, 350, 300, 180};
  return {38, 1000, 260, 1400, 5600, 1500, 1100};
}

namespace {

double floorNineEaseInOutCubic(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

}  // namespace

FloorNineIntroSequence::FloorNineIntroSequence(const FloorNineIntroTimings& timings,
                                               const std::array<size_t, kLines>& lineChars)
    : timings_(timings), chars_(lineChars) {
  const auto typed = [&](int i) { return timings_.charMs * double(chars_[i]); };
  lineAt_[1] = typed(0) + timings_.holdMs + timings_.gapMs;
  lineAt_[2] = std::max(lineAt_[1] + typed(1) + timings_.secondHoldMs, timings_.panMs);
  panBackAt_ = lineAt_[2] + typed(2) + timings_.finalHoldMs;
  endAt_ = panBackAt_ + timings_.panBackMs;
}

void FloorNineIntroSequence::advance(double ms) {
  // Stopping exactly at endAt_ lets done() turn true; NaN, infinite and negative steps are
  // ignored.
  if (ms > 0 && std::isfinite(ms)) elapsed_ = std::min(endAt_, elapsed_ + ms);
}

int FloorNineIntroSequence::line() const {
  int at = 0;
  for (int i = 1; i < kLines; ++i)
    if (elapsed_ >= lineAt_[i]) at = i;
  return at;
}

size_t FloorNineIntroSequence::typedChars() const {
  const int i = line();
  // Also keeps the division below from a zero charMs.
  if (timings_.charMs <= 0) return chars_[i];
  const double typed = std::floor((elapsed_ - lineAt_[i]) / timings_.charMs);
  return std::min(chars_[i], static_cast<size_t>(std::max(0.0, typed)));
}

double FloorNineIntroSequence::panWeight() const {
  if (elapsed_ < panBackAt_)
    return timings_.panMs > 0 ? floorNineEaseInOutCubic(elapsed_ / timings_.panMs) : 1;
  if (timings_.panBackMs <= 0 || elapsed_ >= endAt_) return 0;
  return 1 - floorNineEaseInOutCubic((elapsed_ - panBackAt_) / timings_.panBackMs);
}

}  // namespace qwib
