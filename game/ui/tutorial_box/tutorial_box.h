#pragma once
// The tutorial box: one overlay near the bottom of the game area (or fixed on the
// body while an expedition runs) with a title, a body, the next button and the
// close button. At most one exists; building one removes any other.
#include <string>
#include <string_view>
#include <vector>

#include "game/ui/tutorial_box/tutorial_placement.h"

namespace qwib {

class Dom;
class Media;

class TutorialBox {
 public:
  static constexpr std::string_view kOverlayId = "tutorial-overlay";
  static constexpr std::string_view kMessageId = "tutorial-message";
  static constexpr std::string_view kTitleId = "tutorial-title";
  static constexpr std::string_view kBodyId = "tutorial-body";
  static constexpr std::string_view kNextId = "tutorial-next-btn";
  static constexpr std::string_view kDismissId = "tutorial-dismiss-btn";
  static constexpr std::string_view kGameAreaId = "game-area";
  static constexpr double kPopInMs = 260;

  TutorialBox(Dom& dom, Media* media) : dom_(dom), media_(media) {}

  // Removes any box and builds a new one with the extra classes; pops in unless the
  // player prefers reduced motion. False when there is nowhere to put it.
  bool create(bool viewportLayer, const std::vector<std::string>& classes);
  void remove();
  bool exists();
  bool viewportLayer() const { return viewportLayer_; }

  // Title (in its colour), body lines (split at "\n") and the button's label.
  void show(std::string_view title, std::string_view color, std::string_view body, std::string_view buttonLabel);
  void setButtonShown(bool shown);
  void setButtonEnabled(bool enabled);
  void setClass(std::string_view name, bool on);

  // Moves the box away from a target; clearPlacement puts it back at the bottom.
  void applyPlacement(const TutorialBoxPlacement& placement);
  void clearPlacement();

 private:
  Dom& dom_;
  Media* media_;
  bool viewportLayer_ = false;
};

}  // namespace qwib
