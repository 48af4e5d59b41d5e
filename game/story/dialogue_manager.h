#pragma once
// The cinematic dialogue box (`DialogueManager`): lines typed one after the
// other in a box over the game; one dialogue at a time.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "game/story/dialogue_typewriter.h"

namespace qwib {

class DialogueManager {
 public:
  static constexpr std::string_view OVERLAY_ID = "monster-dialogue-overlay";
  static constexpr std::string_view TEXT_ID = "dialogue-text";
  static constexpr std::string_view NEXT_ID = "dialogue-next-btn";
  static constexpr double TYPE_SPEED_MS = 30;

  // `onVisibilityChange`: the game's updateMapArrows.
  DialogueManager(Dom& dom, Timers& timers, std::function<void()> onVisibilityChange);
  ~DialogueManager();
  DialogueManager(const DialogueManager&) = delete;
  DialogueManager& operator=(const DialogueManager&) = delete;

  // Aborts any dialogue in progress (without its onDone), then types the lines;
  // onDone runs after the last one.
  void showCinematicDialogue(std::vector<std::string> lines, std::function<void()> onDone);
  // Removes the box without onDone.
  void abort();
  bool active() const { return active_; }

 private:
  void typeLine();
  void finish();
  void removeOverlay();

  Dom& dom_;
  Timers& timers_;
  std::function<void()> onVisibilityChange_;
  DialogueTypewriter typewriter_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::function<void()> onDone_;
  bool active_ = false;
  Timers::TimerId pending_ = 0;  // the next line's start, after the click that ended the last
};

}  // namespace qwib
