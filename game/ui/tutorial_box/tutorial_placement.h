#pragma once
// Where the tutorial box and the focus ring go: plain geometry over rectangles in
// CSS pixels, so the rules can be checked without a page.
#include <string_view>

#include "game/browser/dom.h"

namespace qwib {

// The box placed away from the control a step points at.
struct TutorialBoxPlacement {
  bool above = false;
  double top = 0;        // from the area's top edge
  double maxHeight = 0;  // at least kTutorialBoxMinHeight; the box scrolls when taller
  bool scrolls = false;
};

inline constexpr double kTutorialBoxMargin = 12;
inline constexpr double kTutorialBoxMinHeight = 56;

// `area`: the game area (or the window for the viewport layer); `target`: the control;
// `boxHeight`: the box's natural height.
TutorialBoxPlacement placeTutorialBox(const DomRect& area, const DomRect& target, double boxHeight);

// The ring drawn around a highlighted control and the side its pointer takes.
struct TutorialFocusRing {
  DomRect rect;
  std::string_view pointerSide = "none";  // "left", "right", "top", "bottom" or "none"
};

inline constexpr double kFocusRingPad = 6;
inline constexpr double kFocusRingInset = 4;
inline constexpr double kFocusRingMinSize = 8;
inline constexpr double kFocusPointerRoom = 44;

// `control` in window coordinates; the window is `width` × `height`.
TutorialFocusRing placeFocusRing(const DomRect& control, double width, double height);

}  // namespace qwib
