#pragma once
// What the nest workshop's drawing reads for a frame: the game's glue fills it from the
// sawmill; tests and the render fixture fill it by hand. Texts are already translated.
#include <string>
#include <vector>

#include "game/browser/canvas_types.h"

namespace qwib {

struct WorkshopView {
  ImageId sheet;  // assets/sprites/workshop.png; none while it loads
  int benchStage = 1;
  // The saw over the bench: shown while cutting, at this frame (0..28).
  bool sawing = false;
  int sawFrame = 0;
  // Seconds since each plank in flight was cut (0 .. 1).
  std::vector<double> flightAges;
  // Working at the bench with nothing to cut: a "!" over it.
  bool missing = false;
  std::string levelText;  // "Lv. 7" or "MASTER"
  std::string woodText;   // "Wood 12"
  std::string plankText;  // "Planks 30"
  std::string autoText;   // "AUTO · 1 cut / s" while the automation runs; else empty
  // The pointer's saw over the bench, world pixels.
  bool cursorShown = false;
  double cursorX = 0;
  double cursorY = 0;
  double zoom = 1;  // the camera's, so that the pointer's saw keeps its screen size
  // The hover tooltip's lines (the first is its title) at the pointer; empty: none.
  std::vector<std::string> tooltip;
  double tooltipX = 0;
  double tooltipY = 0;
};

}  // namespace qwib
