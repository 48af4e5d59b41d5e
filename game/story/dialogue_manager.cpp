/*
 * Plays a list of lines in a box built inside the game area, or in the body when there is none.
 * typeLine hands one line at a time to the typewriter, whose callback starts the next through a
 * zero timeout, and finish runs after the last. The callbacks test active_, so clearing it breaks
 * the chain.
 */
#include "game/story/dialogue_manager.h"

#include "game/browser/markup.h"
#include "game/i18n/localization.h"

namespace qwib {

DialogueManager::DialogueManager(Dom& dom, Timers& timers, std::function<void()> onVisibilityChange)
    : dom_(dom), timers_(timers), onVisibilityChange_(std::move(onVisibilityChange)), typewriter_(dom, timers) {}

DialogueManager::~DialogueManager() {
  if (pending_) timers_.clearTimer(pending_);
}

void DialogueManager::showCinematicDialogue(std::vector<std::string> lines, std::function<void()> onDone) {
  abort();
  removeOverlay();
  const std::string parent = dom_.exists("game-area") ? "game-area" : std::string(Dom::kBody);
  if (!dom_.createElement(parent, "div", OVERLAY_ID)) return;
  dom_.setAttribute(OVERLAY_ID, "class", "monster-dialogue-overlay");
  MarkupBuilder m;
  m.open("div").attr("class", "dialogue-box");
  m.open("div").attr("class", "dialogue-content");
  m.open("p").attr("id", TEXT_ID).attr("class", "dialogue-text").attr("aria-live", "polite").close();
  m.open("button")
      .attr("type", "button")
      .attr("id", NEXT_ID)
      .attr("class", "dialogue-next-btn")
      .attr("aria-label", translateText("tutorial.next"))
      .text(translateText("misc.dialogueNext"))
      .close();
  m.close().close();
  dom_.setMarkup(OVERLAY_ID, m.build());
  lines_ = std::move(lines);
  next_ = 0;
  onDone_ = std::move(onDone);
  active_ = true;
  if (onVisibilityChange_) onVisibilityChange_();
  typeLine();
}

// next_ moves on as a line is handed over: with two lines it goes 0, 1, 2 and the third call
// finishes. An empty list finishes on the first call, still inside showCinematicDialogue.
void DialogueManager::typeLine() {
  pending_ = 0;
  if (!active_) return;
  if (next_ >= lines_.size()) {
    finish();
    return;
  }
  DialogueLine line{std::string(TEXT_ID), std::string(NEXT_ID), lines_[next_++], TYPE_SPEED_MS, std::nullopt};
  typewriter_.type(std::move(line), [this] {
    // The click that ended this line must not reach the next one.
    if (active_ && !pending_) pending_ = timers_.setTimeout(0, [this] { typeLine(); });
  });
}

void DialogueManager::finish() {
  dom_.setAttribute(NEXT_ID, "disabled", "");
  dom_.setStyle(NEXT_ID, "opacity", "0.5");
  // Moved out and run last, so onDone finds the box gone and may start another dialogue.
  std::function<void()> done = std::move(onDone_);
  onDone_ = nullptr;
  active_ = false;
  removeOverlay();
  if (onVisibilityChange_) onVisibilityChange_();
  if (done) done();
}

void DialogueManager::abort() {
  if (pending_) timers_.clearTimer(pending_);
  pending_ = 0;
  const bool was = active_;
  // Cleared before the typewriter aborts, because that abort runs the line's callback, which would
  // otherwise schedule another typeLine.
  active_ = false;
  onDone_ = nullptr;
  typewriter_.abort();
  if (!was) return;
  removeOverlay();
  if (onVisibilityChange_) onVisibilityChange_();
}

void DialogueManager::removeOverlay() {
  if (dom_.exists(OVERLAY_ID)) dom_.removeElement(OVERLAY_ID);
}

}  // namespace qwib
