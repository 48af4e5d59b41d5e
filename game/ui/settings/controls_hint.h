#pragma once
// The key hints ("controls-hint" in the settings window, "onboarding-controls-hint" over
// the game area for a new bird): the movement mode, then each shortcut with its key.
#include <map>
#include <string>
#include <string_view>

#include "game/browser/markup.h"
#include "game/input/movement_mode.h"

namespace qwib {

class Dom;

struct ControlsHintFacts {
  MovementMode movementMode = MovementMode::Wasd;
  double evolutionCount = 0;
  bool profileEnabled = false;
};

class ControlsHint {
 public:
  explicit ControlsHint(Dom& dom) : dom_(dom) {}

  static Markup buildControlsHint(const ControlsHintFacts& facts);
  // A translated text without its own key and " - " in front ("C - CHANGE MODE" is "CHANGE MODE").
  static std::string stripKeyPrefix(std::string_view key, std::string_view text);
  // Writes the list into the element when its markup changed; false when it is missing.
  bool updateControlsHint(std::string_view elementId, const ControlsHintFacts& facts);
  // Forgets what an element showed (it was rebuilt).
  void forget(std::string_view elementId) { written_.erase(std::string(elementId)); }

 private:
  Dom& dom_;
  std::map<std::string, std::string, std::less<>> written_;
};

}  // namespace qwib
