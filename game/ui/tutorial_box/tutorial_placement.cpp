/*
 * Works out, in CSS pixels, where an overlay box goes relative to a target rectangle, and what
 * ring surrounds a control. Neither function keeps state, so equal arguments give equal results.
 */
#include "game/ui/tutorial_box/tutorial_placement.h"

#include <algorithm>

namespace qwib {

TutorialBoxPlacement placeTutorialBox(const DomRect& area, const DomRect& target, double boxHeight) {
  const double m = kTutorialBoxMargin;
  const double areaBottom = area.top + area.height;
  const double targetBottom = target.top + target.height;
  const double roomAbove = std::max(0.0, target.top - area.top - 2 * m);
  const double roomBelow = std::max(0.0, areaBottom - targetBottom - 2 * m);
  TutorialBoxPlacement p;
  // Above wins whenever the box fits there; if it fits on neither side, the roomier side is taken,
  // and a tie goes above. With an area 600 high from 0, a target at 100 with height 40 and a box
  // of 120, the rooms are 76 and 436, so it goes below at 152.
  p.above = boxHeight <= roomAbove || (boxHeight > roomBelow && roomAbove >= roomBelow);
  // The minimum can exceed the room on the chosen side; the box may then overlap the target.
  p.maxHeight = std::max(kTutorialBoxMinHeight, p.above ? roomAbove : roomBelow);
  p.scrolls = boxHeight > p.maxHeight;
  const double shown = std::min(boxHeight, p.maxHeight);
  double top = p.above ? target.top - m - shown : targetBottom + m;
  // Clamped inside the area; an area too small for the box keeps its top edge.
  top = std::max(area.top + m, std::min(top, areaBottom - m - shown));
  p.top = top - area.top;
  return p;
}

TutorialFocusRing placeFocusRing(const DomRect& control, double width, double height) {
  const double in = kFocusRingInset;
  double left = std::max(in, control.left - kFocusRingPad);
  double top = std::max(in, control.top - kFocusRingPad);
  double right = std::min(width - in, control.left + control.width + kFocusRingPad);
  double bottom = std::min(height - in, control.top + control.height + kFocusRingPad);
  // A control beyond the window's right edge would give a negative width without this; the ring
  // keeps at least the minimum size.
  right = std::max(right, left + kFocusRingMinSize);
  bottom = std::max(bottom, top + kFocusRingMinSize);
  TutorialFocusRing ring;
  ring.rect = DomRect{left, top, right - left, bottom - top};
  const double freeLeft = left, freeRight = width - right;
  const double freeTop = top, freeBottom = height - bottom;
  // The horizontal sides are tried first, and ties go right, then bottom. The side stays "none"
  // when no side has enough room.
  if (std::max(freeLeft, freeRight) >= kFocusPointerRoom) {
    ring.pointerSide = freeRight >= freeLeft ? "right" : "left";
  } else if (std::max(freeTop, freeBottom) >= kFocusPointerRoom) {
    ring.pointerSide = freeBottom >= freeTop ? "bottom" : "top";
  }
  return ring;
}

}  // namespace qwib
