/*
 * Types one line at a time by a chain of timeouts, each showing one more character, until
 * showWhole marks the line ready. A non-empty done_ is what makes a line active. The Next click,
 * the auto-advance timer and abort all lead to resolve, which clears timers and listener before
 * running it.
 */
#include "game/story/dialogue_typewriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/base/utf8.h"

namespace qwib {

void DialogueTypewriter::type(DialogueLine line, std::function<void()> done, bool aborted) {
  // A line in progress ends here first, so its done runs before the new line is stored.
  resolve();
  if (aborted) {
    if (done) done();
    return;
  }
  line_ = std::move(line);
  if (!std::isfinite(line_.typeSpeedMs)) line_.typeSpeedMs = 30;
  line_.typeSpeedMs = std::max(MIN_TYPE_SPEED_MS, line_.typeSpeedMs);
  // The negated comparison drops NaN as well as negative delays; zero is kept.
  if (line_.autoAdvanceMs && !(*line_.autoAdvanceMs >= 0)) line_.autoAdvanceMs.reset();
  // active() tests this function, so a missing callback is replaced by one that does nothing.
  done_ = done ? std::move(done) : [] {};
  shown_ = 0;
  dom_.setText(line_.textElement, "");
  clickListener_ = dom_.addEventListener("click", [this](DomEvent& event) { onClick(event); });
  if (line_.text.empty()) {
    showWhole();
    return;
  }
  markState(false);
  typeTimer_ = timers_.setTimeout(line_.typeSpeedMs, [this] { typeNext(); });
}

void DialogueTypewriter::typeNext() {
  typeTimer_ = 0;
  uint32_t codePoint = 0;
  // Moves by the bytes of one character: a two-byte é takes shown_ from 3 to 5, so the cut never
  // splits it.
  shown_ += decodeUtf8Scalar(line_.text, shown_, codePoint);
  shown_ = std::min(shown_, line_.text.size());
  if (shown_ >= line_.text.size()) {
    showWhole();
    return;
  }
  dom_.setText(line_.textElement, std::string_view(line_.text).substr(0, shown_));
  typeTimer_ = timers_.setTimeout(line_.typeSpeedMs, [this] { typeNext(); });
}

void DialogueTypewriter::showWhole() {
  if (typeTimer_) timers_.clearTimer(typeTimer_);
  typeTimer_ = 0;
  shown_ = line_.text.size();
  dom_.setText(line_.textElement, line_.text);
  markState(true);
  if (line_.autoAdvanceMs && !advanceTimer_) {
    advanceTimer_ = timers_.setTimeout(*line_.autoAdvanceMs, [this] {
      advanceTimer_ = 0;
      resolve();
    });
  }
}

void DialogueTypewriter::markState(bool ready) {
  dom_.setAttribute(line_.nextButton, "data-dialogue-state", ready ? "ready" : "typing");
  dom_.setStyle(line_.nextButton, "opacity", ready ? "1" : "0.5");
}

void DialogueTypewriter::onClick(DomEvent& event) {
  if (!active() || event.targetId != line_.nextButton) return;
  if (typing()) {
    showWhole();
    return;
  }
  resolve();
}

void DialogueTypewriter::resolve() {
  if (!active()) return;
  // Taken out before the call, so done may type the next line at once and cannot run twice.
  std::function<void()> done = std::move(done_);
  done_ = nullptr;
  stop();
  done();
}

void DialogueTypewriter::stop() {
  if (typeTimer_) timers_.clearTimer(typeTimer_);
  if (advanceTimer_) timers_.clearTimer(advanceTimer_);
  typeTimer_ = advanceTimer_ = 0;
  if (clickListener_) dom_.removeEventListener(*clickListener_);
  clickListener_.reset();
}

}  // namespace qwib
