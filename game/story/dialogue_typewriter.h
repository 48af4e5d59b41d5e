#pragma once
// One dialogue line typed out into a text element (`typeDialogueText`): a
// character every `typeSpeedMs`; the Next button completes the line while it
// types and moves on once it shows whole.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "game/browser/dom.h"
#include "game/browser/timers.h"

namespace qwib {

struct DialogueLine {
  std::string textElement;
  std::string nextButton;
  std::string text;
  double typeSpeedMs = 30;  // never below 10
  std::optional<double> autoAdvanceMs;
};

class DialogueTypewriter {
 public:
  static constexpr double MIN_TYPE_SPEED_MS = 10;

  DialogueTypewriter(Dom& dom, Timers& timers) : dom_(dom), timers_(timers) {}
  ~DialogueTypewriter() { stop(); }
  DialogueTypewriter(const DialogueTypewriter&) = delete;
  DialogueTypewriter& operator=(const DialogueTypewriter&) = delete;

  // Types the line; `done` runs once, when the reader moves on or on abort. A
  // line in progress is aborted first. With `aborted` set it resolves at once.
  void type(DialogueLine line, std::function<void()> done, bool aborted = false);
  // Resolves at once, leaving the text as it is.
  void abort() { resolve(); }
  bool active() const { return static_cast<bool>(done_); }
  bool typing() const { return active() && shown_ < line_.text.size(); }

 private:
  void typeNext();
  void showWhole();
  void markState(bool ready);
  void onClick(DomEvent& event);
  void resolve();
  void stop();

  Dom& dom_;
  Timers& timers_;
  DialogueLine line_;
  std::function<void()> done_;
  std::size_t shown_ = 0;  // bytes of the text shown, always at a character boundary
  Timers::TimerId typeTimer_ = 0;
  Timers::TimerId advanceTimer_ = 0;
  std::optional<Dom::ListenerId> clickListener_;
};

}  // namespace qwib
