#pragma once
// The hub's floor wheel over the world (in world coordinates, the caller's transform set) and the
// skill-point coins on their way to the level bar (in screen coordinates).
#include <functional>
#include <string>

#include "game/expedition/floor_wheel.h"
#include "game/expedition/skill_point_flights.h"

namespace qwib {

class CanvasContext;

struct FloorWheelCardTexts {
  std::string floorLine;  // "FLOOR 3"
  std::string title;      // already in capitals
};

struct FloorWheelDrawInput {
  const FloorWheelLayout* layout = nullptr;
  int hoveredIndex = -1;  // the current mode's card under the pointer
  std::function<FloorWheelCardTexts(const FloorWheelCard&)> texts;
  std::string dayLabel, nightLabel;
};

void drawExpeditionFloorWheel(CanvasContext& ctx, const FloorWheelDrawInput& input);
// The coins at screen positions; the caller's transform maps screen pixels.
void drawExpeditionSkillPointFlights(CanvasContext& ctx, const SkillPointFlights& flights, double screenWidth);

// A title in at most two lines of at most `maxWidth`, its font shrunk 2 px at a time (not below
// 10 px) until it fits; `measure(text, fontPx)` answers a width.
struct WrappedWheelTitle {
  std::string first, second;
  double fontPx = 12;
};
WrappedWheelTitle wrapWheelTitle(const std::string& title, double maxWidth, double fontPx,
                                 const std::function<double(const std::string&, double)>& measure);

}  // namespace qwib
